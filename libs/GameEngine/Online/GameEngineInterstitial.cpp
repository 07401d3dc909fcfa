#include "GameEngineInterstitial.h"

#include "EngineSingleton.h"

GameEngineInterstitial* GameEngineInterstitial::Instance() {
    return EngineSingleton<GameEngineInterstitial>::instance("GameEngineInterstitial");
}
