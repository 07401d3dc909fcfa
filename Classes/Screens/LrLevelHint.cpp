#include "LrLevelHint.h"

#include "GameEngineDevice.h"
#include "GameEngineMisc.h"
#include "Landscape.h"

void LrLevelHint::initLayer() {
    setInitialZOrder(3000);
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    _label = CCLabelBMFont::labelWithString(" ", "Arial20.fnt");
    if (_label) {
        _label->setAnchorPoint(CGPoint{0.5, 1});
        _label->setPosition(CGPoint{screen.width / 2, screen.height - 8});
        addChild(_label.get());
    }
}

void LrLevelHint::updateWithLandscape(Landscape* landscape) {
    _text.clear();
    if (landscape) {
        GameEngineMisc* misc = GameEngineMisc::Instance();
        _text = "3: " + misc->convertTimeToFixedTimeStringShort(landscape->seconds3Stars()) +
                "   2: " + misc->convertTimeToFixedTimeStringShort(landscape->seconds2Stars()) +
                "   1: " + misc->convertTimeToFixedTimeStringShort(landscape->seconds1Stars());
    }
    if (_label) _label->setString(_text.empty() ? " " : _text);
}
