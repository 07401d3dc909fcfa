/*
 * Runs the spawning loop of the scrolling manager. init lets a subclass list frames and then fill
 * the pool. tick spawns at most one object per call, once the screen's right edge passes the
 * rightmost object's end plus the next distance. Each spawn records the new object's end x and
 * asks the subclass for the next distance. reset deactivates the pool so the next tick spawns at
 * once.
 */
#include "GameEngineScrollingObjectManager.h"

#include "CCSpriteFrameCache.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "Log.h"

bool GameEngineScrollingObjectManager::init() {
    _frameNames.clear();
    // Frames are filled before objects so populateObjects can use them.
    populateFrames();
    _objects.clear();
    populateObjects();
    return true;
}

void GameEngineScrollingObjectManager::addFrameNamesFromPattern(const std::string& format) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Stops at the first number the cache lacks: with frames 1, 2 and 4, only two names are added.
    // stringWithFormat receives i as an int.
    for (int i = 1;; ++i) {
        std::string name = stringWithFormat(format.c_str(), i);
        if (!cache->spriteFrameByName(name)) break;
        _frameNames.push_back(std::move(name));
    }
}

void GameEngineScrollingObjectManager::spawnObject() {
    GameEngineScrollingObject* object = getInactiveObject();
    if (!object) return;
    activateObject(object);
    // The spawned object's end is taken as the rightmost x without checking the others.
    _rightestObjectX = object->getWorldEndX();
    updateNextObjectDistance();
}

void GameEngineScrollingObjectManager::spawnObjectAt(const CGPoint& at) {
    GameEngineScrollingObject* object = getInactiveObject();
    if (!object) return;
    activateObject(object, at);
    _rightestObjectX = object->getWorldEndX();
    updateNextObjectDistance();
}

void GameEngineScrollingObjectManager::tick(double dt) {
    const double right =
        GameEngineCamera::Instance()->position().x + GameEngineDevice::Instance()->logicalScreenSize().width;
    // Example: camera x 1000 and screen width 480 give a right edge of 1480; with the rightmost
    // end at 1400 and a distance of 50, 1480 > 1450 spawns. kNoObjectX means nothing has spawned
    // since reset, so one spawns at once.
    if (_rightestObjectX == kNoObjectX || right > _rightestObjectX + _nextObjectDistance) spawnObject();
    for (const Ref<GameEngineScrollingObject>& object : _objects) object->tick(dt);
}

void GameEngineScrollingObjectManager::reset(bool) {
    for (const Ref<GameEngineScrollingObject>& object : _objects) object->deactivate();
    // Back to kNoObjectX, so the next tick spawns without a distance check.
    _rightestObjectX = kNoObjectX;
    updateNextObjectDistance();
}

GameEngineScrollingObject* GameEngineScrollingObjectManager::getRightestActiveObject() const {
    GameEngineScrollingObject* best = nullptr;
    for (const Ref<GameEngineScrollingObject>& object : _objects)
        if (object->isActive() && (!best || object->getWorldEndX() > best->getWorldEndX())) best = object;
    return best;
}

float GameEngineScrollingObjectManager::getRightestObjectX() const {
    GameEngineScrollingObject* object = getRightestActiveObject();
    // Returns -1000 (kNoObjectX) when no object is active.
    return object ? object->getWorldEndX() : kNoObjectX;
}

GameEngineScrollingObject* GameEngineScrollingObjectManager::getInactiveObject() const {
    for (const Ref<GameEngineScrollingObject>& object : _objects)
        if (!object->isActive()) return object;
    return nullptr;
}
