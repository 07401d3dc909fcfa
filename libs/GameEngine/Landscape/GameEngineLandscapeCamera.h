#pragma once
// An object node that describes a camera framing: where the camera would sit
// and how it would scale to show the node's rectangle.

#include "GameEngineLandscapeGameObject.h"

class GameEngineLandscapeCamera : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    // The lower-left corner of the framing (88 points further left on a
    // 4-inch phone).
    CGPoint cameraPosition() const;
    // 480 divided by the framing's width.
    float cameraScale() const;
    double cameraMoveDuration() const { return _cameraMoveDuration; }
    void setCameraMoveDuration(double d) { _cameraMoveDuration = d; }

private:
    double _cameraMoveDuration = 0;
};
