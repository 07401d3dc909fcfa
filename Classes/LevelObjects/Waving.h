#pragma once
// A level image that ripples like cloth or a flag: the node's own image is
// hidden and a waving sprite of the same image file (drawn in columns moved
// by a travelling wave) takes its place in the level layer at the node's z
// order. `cntSegments` columns (at least 2), of which the first `skipSegments`
// hold still; the peak is halved on retina devices and pads and quartered
// elsewhere, the speed takes the factor 0.8.

#include "GameEngineLandscapeSprite.h"
#include "GameEngineWavingSprite.h"

class Waving : public GameEngineLandscapeSprite {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Waving() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& wavingParameters();
    const LandscapeParameterTable& parameters() const override { return wavingParameters(); }

    void onCreate() override;
    void onRemove() override;

    GameEngineWavingSprite* wavingSprite() const { return _wavingSprite.get(); }
    int32_t cntSegments() const { return _cntSegments; }
    int32_t skipSegments() const { return _skipSegments; }
    int32_t peak() const { return _peak; }
    int32_t speed() const { return _speed; }
    float offsetY() const { return _offsetY; }

private:
    void releaseWavingSprite();

    Ref<GameEngineWavingSprite> _wavingSprite;
    int32_t _cntSegments = 10;
    int32_t _skipSegments = 4;
    int32_t _peak = 50;
    int32_t _speed = 20;
    float _offsetY = 0;
};
