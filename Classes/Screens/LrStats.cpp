#include "LrStats.h"

#include <cmath>

#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineMisc.h"
#include "GameHelper.h"

namespace {
constexpr const char* kFont = "Arial20.fnt";
}

void LrStats::initLayer() {
    setInitialZOrder(10);
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    _lbTime = CCLabelBMFont::labelWithString("0.00", kFont);
    if (_lbTime) {
        _lbTime->setAnchorPoint(CGPoint{1, 1});
        _lbTime->setPosition(CGPoint{screen.width - 10, screen.height - 8});
        addChild(_lbTime.get());
    }
    _lbCountdown = CCLabelBMFont::labelWithString(" ", kFont);
    if (_lbCountdown) {
        _lbCountdown->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());
        _lbCountdown->setVisible(false);
        addChild(_lbCountdown.get());
    }
}

void LrStats::show(bool visible) {
    if (_lbTime) _lbTime->setVisible(visible);
}

void LrStats::hide() { GameEngineMenuLayer::hide(); }

void LrStats::reset() {
    _shownHundredths = -1;
    showTime(0);
    _countdownShown = -1;
    if (_lbCountdown) _lbCountdown->setString(" ");
}

void LrStats::tick(double /*dt*/) { showTime(GameHelper::Instance()->currentTime()); }

void LrStats::showTime(double seconds) {
    const int64_t hundredths = int64_t(std::floor(seconds * 100.0));
    if (hundredths == _shownHundredths || !_lbTime) return;
    _shownHundredths = hundredths;
    _lbTime->setString(GameEngineMisc::Instance()->convertTimeToFixedTimeStringShort(float(seconds)));
}

void LrStats::showCountdown(bool visible) {
    if (_lbCountdown) _lbCountdown->setVisible(visible);
}

void LrStats::updateCountdown(double secondsLeft) {
    const int shown = int(secondsLeft) + 1;
    if (shown == _countdownShown) return;
    _countdownShown = shown;
    if (_lbCountdown) _lbCountdown->setString(std::to_string(shown));
    GameEngineAudio::Instance()->playEffect("click.wav");
}
