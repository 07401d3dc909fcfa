/*
 * Caches scenes by name and switches the director to them. The first request for a name creates
 * the scene through the class registry and initialises it from the "menu" description; later
 * requests reuse the cached object. How a scene is shown depends on whether the director is
 * already running a scene and whether a transition was asked for.
 */
#include "GameEngineController.h"

#include "CCDirector.h"
#include "CCTransition.h"
#include "ClassRegistry.h"
#include "EngineSingleton.h"
#include "GameEngineSceneDefault.h"
#include "Log.h"

GameEngineController* GameEngineController::Instance() {
    return EngineSingleton<GameEngineController>::instance("GameEngineController");
}

void GameEngineController::showScene(const std::string& name, bool transition) {
    Ref<GameEngineScene> scene;
    // A cached scene is reused as it is and is not initialised again.
    if (auto it = _scenes.find(name); it != _scenes.end()) {
        scene = it->second;
    } else {
        scene = ClassRegistry::createAs<GameEngineScene>(name);
        if (!scene) {
            VMLog("showScene: scene '%s' not found", name.c_str());
            return;
        }
        // Caching only after a successful creation means an unknown name is looked up again on
        // every call and logged each time.
        scene->initFromDict("menu", name);
        _scenes[name] = scene;
    }
    CCDirector* director = CCDirector::sharedDirector();
    if (!transition) {
        // The director needs runWithScene for its very first scene and replaceScene after that.
        if (director->runningScene()) director->replaceScene(scene.get());
        else director->runWithScene(scene.get());
    } else if (director->runningScene()) {
        // The fade lasts one second and passes through white (255, 255, 255).
        director->replaceScene(CCTransitionFade::transitionWithDuration(1.0, scene.get(), ccColor3B{255, 255, 255}).get());
    } else {
        Ref<GameEngineSceneDefault> splash = makeRef<GameEngineSceneDefault>();
        // With no scene running yet there is nothing to fade from, so the splash scene is run
        // first and is handed the real scene to run after it.
        splash->setRunScene(scene.get());
        director->runWithScene(splash.get());
    }
}

GameEngineScene* GameEngineController::getSceneWithName(const std::string& name, bool /*create*/) const {
    auto it = _scenes.find(name);
    // Looks only in the cache; a name not shown yet returns null.
    return it == _scenes.end() ? nullptr : it->second.get();
}
