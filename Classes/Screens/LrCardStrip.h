#pragma once
// The paged strip of cards that the garage and the race summary share:
// pages 350 points apart on a 4-inch phone, 300 on an iPad and the given
// distance elsewhere; grey page dots centred 50 points above the bottom; a
// margin of half the screen; the strip raised by the given points; pages
// away from the centre shrink to the given scale.

#include <cstdint>
#include <vector>

#include "GameEngineScrollLayer.h"

class LrCardStrip {
public:
    static Ref<GameEngineScrollLayer> make(const std::vector<Ref<CCNode>>& pages, int32_t phoneOffset, double raise,
                                           float scaleMin);
};
