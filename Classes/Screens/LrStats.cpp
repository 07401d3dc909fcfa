/*
 * Builds the race display in code and holds it for the race layer: initLayer() creates and places
 * the labels and pause image, shows the layer, then hides the time and pause until show(true).
 * tick() copies the current race time into the time label, and updateCountdown() writes the
 * countdown digit and, in a connected race, the opponent's name.
 */
#include "LrStats.h"

#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineScene.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "Multiplayer.h"
#include "Prefetch.h"
#include "Support/CCArray.h"

void LrStats::initLayer() {
    setInitialZOrder(10);
    _gh = GameHelper::Instance();
    // Stays null when there is no scene delegate or no layer named LrGame.
    _lrGame = sceneDelegate() ? dynamic_cast<LrGame*>(sceneDelegate()->getLayerWithName("LrGame")) : nullptr;
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGSize screen = device->logicalScreenSize();
    const CGPoint center = device->logicalScreenCenter();
    const ccColor3B white{255, 255, 255};

    _spPause = CCSprite::spriteWithFile("pause.png");
    if (_spPause) {
        _spPause->setAnchorPoint(CGPoint{0, 1});
        // Anchored at its top-left corner, 10 units in from the screen's top-left; the time label
        // mirrors this at the top-right.
        _spPause->setPosition(CGPoint{10, screen.height - 10});
        _spPause->setScale(0.9f);
    }
    _labelTime = GameEngineScoreLabelBMFont::labelWithString("", kFont, 50, 1);
    if (_labelTime) {
        _labelTime->setColor(white);
        _labelTime->setAnchorPoint(CGPoint{1, 1});
        _labelTime->setScale(1.5f);
        _labelTime->setPosition(CGPoint{screen.width - 10, screen.height - 10});
    }
    _labelPlayer = CCLabelBMFont::labelWithString("", kFont, 200, 1);
    if (_labelPlayer) {
        _labelPlayer->setColor(white);
        // The name sits 100 above the centre and the countdown digit 70 above; both start hidden
        // and appear only through showCountdown().
        _labelPlayer->setPosition(CGPoint{center.x, center.y + 100});
        addChild(_labelPlayer.get());
        _labelPlayer->setVisible(false);
    }
    _labelCountdown = CCLabelBMFont::labelWithString("", kFont, 200, 1);
    if (_labelCountdown) {
        _labelCountdown->setColor(white);
        _labelCountdown->setPosition(CGPoint{center.x, center.y + 70});
        addChild(_labelCountdown.get());
        _labelCountdown->setVisible(false);
    }
    if (_spPause) addChild(_spPause.get());
    if (_labelTime) addChild(_labelTime.get());

    // Shows the layer itself, then hides the time and pause and empties the texts, so nothing
    // shows before the race turns it on.
    GameEngineMenuLayer::show();
    show(false);
    reset();
}

void LrStats::show(bool visible) {
    if (_labelTime) _labelTime->setVisible(visible);
    if (_spPause) _spPause->setVisible(visible && GameEngineDevice::Instance()->isTouchDevice());
}

void LrStats::reset() {
    if (_labelTime) _labelTime->setScore(0);
    if (_labelPlayer) _labelPlayer->setString("");
    if (_labelCountdown) _labelCountdown->setString("");
}

VM_TICK_CODE void LrStats::tick(double /*dt*/) {
    if (_labelTime && _gh) _labelTime->setScore(float(_gh->currentTime()));
}

VM_TICK_CODE void LrStats::collectTickData(Prefetch::LineList& lines) const {
    lines.addObject(this);
    const GameEngineScoreLabelBMFont* label = _labelTime.get();
    if (!label) return;
    label->collectTickData(lines);
}

void LrStats::showCountdown(bool visible) {
    if (_labelPlayer) _labelPlayer->setVisible(visible);
    if (_labelCountdown) _labelCountdown->setVisible(visible);
}

void LrStats::updateCountdown(double secondsLeft) {
    Multiplayer* multiplayer = Multiplayer::Instance();
    if (multiplayer->isConnected() && _labelPlayer)
        _labelPlayer->setString("Race against '" + multiplayer->peerNameShort() + "'");
    // Example: 2.4 s left gives 3, and 0.3 s gives 1. Since _lastTime starts at 0, the first call
    // always clicks and writes the digit.
    const int32_t n = int32_t(secondsLeft) + 1;
    if (n != _lastTime) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        ++_countdownClicks;
        if (_labelCountdown) _labelCountdown->setString(std::to_string(n));
    }
    _lastTime = n;
}
