/*
 * Creates the shared services object on first use and hands address opening to the platform's
 * opener.
 */
#include "GameEngineAppServices.h"

#include "EngineSingleton.h"
#include "URLOpener.h"

GameEngineAppServices* GameEngineAppServices::Instance() {
    return EngineSingleton<GameEngineAppServices>::instance("GameEngineAppServices");
}

bool GameEngineAppServices::openURL(const std::string& url) { return URLOpener::open(url); }
