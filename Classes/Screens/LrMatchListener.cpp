/*
 * Takes a menu screen off the live race when it is destroyed, and hides it when a match starts.
 */
#include "LrMatchListener.h"

#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"

LrMatchListener::~LrMatchListener() {
    // Only a delegate that is still this one is cleared, so a screen that took over stays
    // registered.
    if (GameEngineMultiplayer* live = GameEngineMultiplayer::existingInstance(); live && live->delegate() == this)
        live->setDelegate(nullptr);
}

void LrMatchListener::multiplayerStartGame() {
    // A listener that is not a menu layer, or has no scene, does nothing.
    auto* layer = dynamic_cast<GameEngineMenuLayer*>(this);
    GameEngineScene* scene = layer ? layer->sceneDelegate() : nullptr;
    if (!scene) return;
    scene->hideLayerWithName(layer->layerName());
    scene->hideMenu();
}
