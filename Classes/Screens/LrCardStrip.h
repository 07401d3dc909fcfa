#pragma once
// The paged strips of the menu screens: a scroll layer whose pages sit
// closer together than a screen width by a distance per device class, page
// dots centred 50 points above the bottom in the given colour, the margin,
// the strip raised by the given points, and pages away from the centre
// shrinking to the given scale. The garage and the race summary share one
// form of it: 350 points on a 4-inch phone, 300 on an iPad, grey dots and a
// margin of half the screen.

#include <cstdint>
#include <vector>

#include "GameEngineScrollLayer.h"

class LrCardStrip {
public:
    // How much closer together than a screen width the pages sit.
    struct Spacing {
        int32_t fourInch, iPad, phone;
    };

    static Ref<GameEngineScrollLayer> make(const std::vector<Ref<CCNode>>& pages, Spacing spacing, ccColor4B dots,
                                           double margin, double raise, float scaleMin);
    // The garage's and the summary's form, with their distance on other phones.
    static Ref<GameEngineScrollLayer> make(const std::vector<Ref<CCNode>>& pages, int32_t phoneOffset, double raise,
                                           float scaleMin);
};
