#pragma once
// A sensor zone that switches the dirt the bike throws up to other images:
// the first rider part to touch it hands `texture1` to `texture3` to the
// dirt particles as their alternate images and turns the race's
// alternate-texture flag on (off when `texture1` is not given). A plain
// emitter is a switch that stays on; an area (`isArea` non-zero) turns the
// flag off again once the last rider part has left it. Without a default
// sheet frame named `texture1` the emitter makes no sensor.

#include <string>

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class DirtParticleManager;
class GameHelper;

class Emitter : public GameEngineLandscapeGameObject {
public:
    static constexpr int kEmitterPhysicType = 13;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& emitterParameters();
    const LandscapeParameterTable& parameters() const override { return emitterParameters(); }

    void onCreate() override;
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    bool isInvoked() const { return _isInvoked; }
    int32_t isArea() const { return _isArea; }
    const std::string& texture1() const { return _texture1; }
    const std::string& texture2() const { return _texture2; }
    const std::string& texture3() const { return _texture3; }
    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    int32_t cntContacts() const { return _cntContacts; }
    bool validTextures() const { return _validTextures; }

private:
    GameHelper* _gh = nullptr;
    bool _isInvoked = false;
    int32_t _isArea = 0;
    std::string _texture1, _texture2, _texture3;
    DirtParticleManager* _dirtParticleManager = nullptr;
    Ref<GameEnginePhysicObject> _physicObject;
    int32_t _cntContacts = 0;
    bool _validTextures = true;
    // The alternate images in order, up to the first missing name.
    std::vector<std::string> _textures;
};
