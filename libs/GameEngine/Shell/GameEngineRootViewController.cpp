#include "GameEngineRootViewController.h"

#include "CCScene.h"
#include "GameEngineBase.h"

void GameEngineRootViewController::directorDidReshapeProjection(CCDirector* director) {
    // The first scene starts once; it runs from the next frame on.
    if (director->runningScene() || _started) return;
    _started = true;
    GameEngineBase* engine = GameEngineBase::Instance();
    if (_firstSceneMaker) {
        if (Ref<CCScene> scene = _firstSceneMaker()) director->runWithScene(scene.get());
        return;
    }
    engine->runGame();
}
