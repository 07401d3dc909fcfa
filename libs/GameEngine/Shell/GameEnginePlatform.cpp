/*
 * Returns the instance EngineSingleton keeps under the name "GameEnginePlatform".
 */
#include "GameEnginePlatform.h"

#include "EngineSingleton.h"

GameEnginePlatform* GameEnginePlatform::Instance() {
    return EngineSingleton<GameEnginePlatform>::instance("GameEnginePlatform");
}
