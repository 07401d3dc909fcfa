#pragma once
// A curve terrain's strips and fill as worked out from its outline and
// position, before any GL buffer exists: what its drawing is made from.

#include <array>

#include "GameEngineLandscapeShapeBezierFrame.h"
#include "GameEngineLandscapeShapeFill.h"

struct GameEngineLandscapeShapeBezierGeometry {
    std::array<bool, 3> hasStrip{};
    std::array<GameEngineLandscapeShapeBezierFrame, 3> frames;
    GameEngineLandscapeShapeFill fill;
};
