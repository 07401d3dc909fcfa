#pragma once
// The finish: a waving flag on a socket and an 8 by 60 point sensor box.
// The first touch of a wheel or rider part in a run (unless the bike has
// crashed) marks the race's goal as reached, plays the finish sounds and
// the applause (louder and higher for a fast time), and sets the flag
// swinging.

#include "CCSprite.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEnginePhysicObject.h"
#include "GameEngineWavingSprite.h"

class GameHelper;

class Goal : public GameEngineLandscapeSprite {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Goal() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    void onCreate() override;
    void onRemove() override;
    void tick(double dt) override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEngineWavingSprite* wavingSprite() const { return _wavingSprite.get(); }
    CGPoint positionIntern() const { return _positionIntern; }
    CCSprite* spSocket() const { return _spSocket.get(); }
    float timeSincePlayerTouch() const { return _timeSincePlayerTouch; }

private:
    Ref<GameEngineWavingSprite> _wavingSprite;
    CGPoint _positionIntern{0, 0};
    Ref<CCSprite> _spSocket;
    float _timeSincePlayerTouch = 0;
    GameHelper* _gh = nullptr;
};
