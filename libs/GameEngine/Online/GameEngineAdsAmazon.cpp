/*
 * Gives the provider without a banner one shared instance, created by name.
 */
#include "GameEngineAdsAmazon.h"

#include "EngineSingleton.h"

GameEngineAdsAmazon* GameEngineAdsAmazon::Instance() {
    return EngineSingleton<GameEngineAdsAmazon>::instance("GameEngineAdsAmazon");
}
