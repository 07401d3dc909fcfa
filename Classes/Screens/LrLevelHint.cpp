/*
 * Binds the hint panel's named nodes from its description, fills the star-time labels from a level
 * and stretches the background on each show. Any label or the sprite may be absent, and every step
 * skips a missing one.
 */
#include "LrLevelHint.h"

#include "GameEngineDevice.h"
#include "GameEngineMisc.h"
#include "Landscape.h"

void LrLevelHint::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("lbTime1", &LrLevelHint::lbTime1),
        menuMember("lbTime2", &LrLevelHint::lbTime2),
        menuMember("lbTime3", &LrLevelHint::lbTime3),
        menuMember("spBack", &LrLevelHint::spBack),
    };
    // Names outside these four go to the base layer.
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrLevelHint::initLayer() {
    // The z order is set before the base init runs.
    setInitialZOrder(3000);
    GameEngineMenuLayer::initLayer();
}

void LrLevelHint::updateWithLandscape(Landscape* landscape) {
    if (!landscape) return;
    GameEngineMisc* misc = GameEngineMisc::Instance();
    if (lbTime1) lbTime1->setString(misc->convertTimeToFixedTimeStringShort(landscape->seconds1Stars()));
    if (lbTime2) lbTime2->setString(misc->convertTimeToFixedTimeStringShort(landscape->seconds2Stars()));
    if (lbTime3) lbTime3->setString(misc->convertTimeToFixedTimeStringShort(landscape->seconds3Stars()));
}

void LrLevelHint::show() {
    GameEngineMenuLayer::show();
    if (!spBack) return;
    GameEngineDevice* device = GameEngineDevice::Instance();
    // A 4-inch device stretches the panel only vertically, by 1.25; any other device gets 1.2
    // across and 1.1 down.
    if (device->is4InchDevice()) {
        spBack->setScaleY(1.25f);
    } else {
        spBack->setScaleX(1.2f);
        spBack->setScaleY(1.1f);
    }
}
