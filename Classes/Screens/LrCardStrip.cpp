/*
 * Builds the menus' paged strips: picks the page offset for the device class, turns on grey or
 * given-colour page dots, sets margin and minimum scale, and lifts the strip. The short form only
 * fills in the shared spacing, colour and half-screen margin.
 */
#include "LrCardStrip.h"

#include "GameEngineDevice.h"

Ref<GameEngineScrollLayer> LrCardStrip::make(const std::vector<Ref<CCNode>>& pages, Spacing spacing, ccColor4B dots,
                                             double margin, double raise, float scaleMin) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    // The 4-inch test comes first; any device that is neither gets the phone offset.
    const int32_t offset = device->is4InchDevice() ? spacing.fourInch : device->isIPad() ? spacing.iPad : spacing.phone;
    Ref<GameEngineScrollLayer> strip = GameEngineScrollLayer::nodeWithLayers(pages, offset);
    strip->setShowPagesIndicator(true);
    strip->setPagesIndicatorPosition(CGPoint{device->logicalScreenCenter().x, 50});
    strip->setPagesIndicatorNormalColor(dots);
    strip->setMarginOffset(margin);
    strip->setScaleMinValue(scaleMin);
    // The raise is added to the position the scroll layer already has, so 0 leaves it where it
    // was.
    strip->setPosition(CGPoint{strip->position().x, strip->position().y + raise});
    return strip;
}

Ref<GameEngineScrollLayer> LrCardStrip::make(const std::vector<Ref<CCNode>>& pages, int32_t phoneOffset, double raise,
                                             float scaleMin) {
    // The margin is half the logical width, e.g. 160 on a 320-point-wide screen.
    return make(pages, Spacing{350, 300, phoneOffset}, ccColor4B{140, 140, 140, 255},
                GameEngineDevice::Instance()->logicalScreenSize().width / 2, raise, scaleMin);
}
