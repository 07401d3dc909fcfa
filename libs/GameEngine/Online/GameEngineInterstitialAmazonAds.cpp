/*
 * Provides the single process-wide AmazonAds framework through the engine's named singleton
 * holder.
 */
#include "GameEngineInterstitialAmazonAds.h"

#include "EngineSingleton.h"

GameEngineInterstitialAmazonAds* GameEngineInterstitialAmazonAds::Instance() {
    return EngineSingleton<GameEngineInterstitialAmazonAds>::instance("GameEngineInterstitialAmazonAds");
}
