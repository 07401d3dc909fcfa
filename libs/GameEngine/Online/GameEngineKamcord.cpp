/*
 * Hands out the recorder's shared object and logs on each configuration change; isEnabled always
 * reports Disabled.
 */
#include "GameEngineKamcord.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineKamcord* GameEngineKamcord::Instance() {
    return EngineSingleton<GameEngineKamcord>::instance("GameEngineKamcord");
}

void GameEngineKamcord::appConfigurationChanged() {
    VMLog("GameEngineKamcord: %s for this device", isEnabled() ? "Enabled" : "Disabled");
}
