#pragma once
// Keeps a pool of scrolling objects and spawns the next one whenever the
// screen's right edge comes within a set distance of the rightmost object.
// A base: subclasses fill the frames and the pool and place what spawns.

#include <string>
#include <vector>

#include "GameEngineScrollingObject.h"

class GameEngineScrollingObjectManager : public Object {
public:
    static constexpr float kNoObjectX = -1000;

    virtual bool init();

    // Appends the names for 1, 2, 3 ... while the frame cache knows them.
    void addFrameNamesFromPattern(const std::string& format);
    void spawnObject();
    void spawnObjectAt(const CGPoint& at);
    virtual void tick(double dt);
    void reset(bool flag);
    GameEngineScrollingObject* getRightestActiveObject() const;
    float getRightestObjectX() const;
    GameEngineScrollingObject* getInactiveObject() const;

    virtual void populateFrames() {}
    virtual void populateObjects() {}
    virtual void activateObject(GameEngineScrollingObject*) {}
    virtual void activateObject(GameEngineScrollingObject*, const CGPoint&) {}
    virtual void updateNextObjectDistance() {}

    std::vector<std::string>& frameNames() { return _frameNames; }
    std::vector<Ref<GameEngineScrollingObject>>& objects() { return _objects; }
    float rightestObjectX() const { return _rightestObjectX; }
    float nextObjectDistance() const { return _nextObjectDistance; }
    void setNextObjectDistance(float d) { _nextObjectDistance = d; }

protected:
    std::vector<std::string> _frameNames;
    std::vector<Ref<GameEngineScrollingObject>> _objects;
    float _rightestObjectX = kNoObjectX;
    float _nextObjectDistance = 0;
    int32_t _maxObjects = 0;
};
