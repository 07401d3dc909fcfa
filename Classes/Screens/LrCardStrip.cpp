#include "LrCardStrip.h"

#include "GameEngineDevice.h"

Ref<GameEngineScrollLayer> LrCardStrip::make(const std::vector<Ref<CCNode>>& pages, int32_t phoneOffset, double raise,
                                             float scaleMin) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const int32_t offset = device->is4InchDevice() ? 350 : device->isIPad() ? 300 : phoneOffset;
    Ref<GameEngineScrollLayer> strip = GameEngineScrollLayer::nodeWithLayers(pages, offset);
    strip->setShowPagesIndicator(true);
    strip->setPagesIndicatorPosition(CGPoint{device->logicalScreenCenter().x, 50});
    strip->setPagesIndicatorNormalColor(ccColor4B{140, 140, 140, 255});
    strip->setMarginOffset(device->logicalScreenSize().width / 2);
    strip->setScaleMinValue(scaleMin);
    strip->setPosition(CGPoint{strip->position().x, strip->position().y + raise});
    return strip;
}
