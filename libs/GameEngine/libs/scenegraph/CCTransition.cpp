#include "CCTransition.h"

#include "Assert.h"
#include "CCDirector.h"
#include "CCTouchDispatcher.h"

Ref<CCTransitionScene> CCTransitionScene::transitionWithDuration(double duration, CCScene* scene) {
    Ref<CCTransitionScene> transition(new CCTransitionScene());
    if (!transition->initWithDuration(duration, scene)) return nullptr;
    return transition;
}

bool CCTransitionScene::initWithDuration(double duration, CCScene* scene) {
    VM_ASSERT(scene != nullptr, "Argument scene must be non-nil");
    if (!CCScene::init()) return false;
    _duration = duration;
    _inScene = scene;
    _outScene = CCDirector::sharedDirector()->runningScene();
    VM_ASSERT(_inScene.get() != _outScene.get(), "Incoming scene must be different from the outgoing scene");
    return true;
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->setDispatchEvents(false);
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->setDispatchEvents(true);
    if (_outScene) _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    if (_sendCleanupToScene && _outScene) _outScene->cleanup();
}

void CCTransitionScene::finish() {
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(double) {
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    _sendCleanupToScene = director->sendCleanupToScene();
    director->replaceScene(_inScene);
}
