#include "GameEngineAds.h"

#include "EngineSingleton.h"

GameEngineAds* GameEngineAds::Instance() { return EngineSingleton<GameEngineAds>::instance("GameEngineAds"); }
