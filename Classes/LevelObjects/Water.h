#pragma once
// A translucent water over the node's rectangle: one or more rippling
// surfaces and a static sensor (physic type 6) that makes the rider's splash
// once per creation. It exerts no force; the bike reacts to the type.

#include <vector>

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"
#include "WaterNode.h"

class Water : public GameEngineLandscapeGameObject {
public:
    static constexpr int kPhysicType = 6;
    static constexpr int kMaxWaterCount = 8;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& waterParameters();
    const LandscapeParameterTable& parameters() const override { return waterParameters(); }

    void onCreate() override;
    void tick(double dt) override;
    void checkPlayerCollision() {}
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void endCollisionWith(GameEnginePhysicObject*, b2Contact*) override {}
    void onRemove() override;

    // The column count of a surface: the width over 1300 points times the
    // density, kept within 2 to 2048.
    int columnCount();

    const std::vector<Ref<WaterNode>>& waterNodes() const { return _waterNodes; }
    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    bool collided() const { return _collided; }
    double nextSplashIn() const { return _nextSplashIn; }
    ccColor4B color() const { return _color; }

    // Keys.
    void setWaterDensity(int v) { _waterDensity = v; }
    void setSplashMinHeight(int v) { _splashMinHeight = v; }
    void setSplashMaxHeight(int v) { _splashMaxHeight = v; }
    void setWaterCount(int v) { _waterCount = v; }
    void setWaterDiffusion(int v) { _waterDiffusion = v; }
    void setWaterDamping(int v) { _waterDamping = v; }
    void setColorR(int v) { _colorR = v; }
    void setColorG(int v) { _colorG = v; }
    void setColorB(int v) { _colorB = v; }
    void setColorA(int v) { _colorA = v; }
    void setWaterDisabled(int v) { _waterDisabled = v; }
    void setWaterZ(int v) { _waterZ = v; }
    int waterDensity() const { return _waterDensity; }
    int splashMinHeight() const { return _splashMinHeight; }
    int splashMaxHeight() const { return _splashMaxHeight; }
    int waterCount() const { return _waterCount; }
    int waterDisabled() const { return _waterDisabled; }
    int waterZ() const { return _waterZ; }

private:
    double _nextSplashIn = 0;
    Ref<GameEnginePhysicObject> _physicObject;
    bool _collided = false;
    int _waterDensity = 100;
    int _splashMinHeight = 300;
    int _splashMaxHeight = 500;
    int _waterCount = 1;
    int _waterDiffusion = 9900;
    int _waterDamping = 9900;
    int _colorR = 105, _colorG = 193, _colorB = 212, _colorA = 153;
    ccColor4B _color{105, 193, 212, 153};
    std::vector<Ref<WaterNode>> _waterNodes;
    int _waterDisabled = 0;
    int _waterZ = 2;
    // Column count logged once when it had to be moved into range.
    bool _loggedColumns = false;
};
