/*
 * Builds scenes: init gives a scene the director's window size, with a centred anchor that
 * positioning ignores.
 */
#include "CCScene.h"

#include "CCDirector.h"

Ref<CCScene> CCScene::node() {
    Ref<CCScene> scene(new CCScene());
    if (!scene->init()) return nullptr;
    return scene;
}

bool CCScene::init() {
    if (!CCNode::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(CGPointMake(0.5, 0.5));
    setContentSize(CCDirector::sharedDirector()->winSize());
    return true;
}
