/*
 * Hands out the one shared reward-service object, made on first request.
 */
#include "GameEngineKiip.h"

#include "EngineSingleton.h"

GameEngineKiip* GameEngineKiip::Instance() { return EngineSingleton<GameEngineKiip>::instance("GameEngineKiip"); }
