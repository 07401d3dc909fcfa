/*
 * Sets z order 0, then runs the engine's more-games layer setup.
 */
#include "LrMoreGames.h"

void LrMoreGames::initLayer() {
    setInitialZOrder(0);
    GameEngineMenuMoreGamesLayer::initLayer();
}
