/*
 * Implements the game scene. initFromDict builds the fixed particle layer, registers it with
 * GameHelper and loads the seven tutorial images once. onEnter shows the race layer and adds the
 * particle layer before the engine's onEnter, then starts any command-line race. The tutorial runs
 * through showTutorial, fadeOutTutorial and hideTutorial. _tutorialShowing guards each step, and
 * _controlLean, read from storage at show time, picks the image set every later step uses.
 * resetBackground rebuilds the theme background only when its configuration name changes.
 */
#include "ScGame.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineAds.h"
#include "GameEngineDevice.h"
#include "GameEngineGameController.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameTestDriver.h"
#include "LrGame.h"
#include "TrackManager.h"

namespace {
// Tutorial images draw above children of lower z. The background, at -9, draws below those at 0,
// such as the fixed particle layer.
constexpr int64_t kTutorialZ = 100;
constexpr int64_t kBackgroundZ = -9;
constexpr double kTutorialFadeIn = 0.3;
constexpr double kTutorialFadeOut = 0.5;

Ref<CCSprite> tutorialImage(const char* file) { return CCSprite::spriteWithFile(file); }

// A missing image gives a zero size, so the placements below fall back to their fixed offsets,
// such as 10 points from the edge.
CGSize textureSize(const CCSprite* sprite) { return sprite ? sprite->textureRect().size : CGSize{}; }

void removeHint(Ref<CCSprite>& hint) {
    if (hint) hint->removeFromParentAndCleanup(true);
}
}  // namespace

ScGame::ScGame() = default;
ScGame::~ScGame() = default;

GameEngineScene* ScGame::initFromDict(const std::string& fileName, const std::string& sceneName) {
    GameEngineScene::initFromDict(fileName, sceneName);
    _fixedParticleLayer = CCLayer::node();
    GameHelper::Instance()->setFixedParticleLayer(_fixedParticleLayer.get());
    _spTilt = tutorialImage("tutorialTilt.png");
    _spBrake = tutorialImage("tutorialBrake.png");
    _spAccel = tutorialImage("tutorialAccel.png");
    _spLeanBrake = tutorialImage("tutorialLeanBrake.png");
    _spLeanAccel = tutorialImage("tutorialLeanAccel.png");
    _spLeanFore = tutorialImage("tutorialLeanFore.png");
    _spLeanBack = tutorialImage("tutorialLeanBack.png");
    return this;
}

void ScGame::onEnter() {
    // Forgetting the name makes the next visible resetBackground rebuild the background even when
    // the theme is unchanged.
    _prevBackground.clear();
    showLayerWithName("LrGame");
    applyBackground();
    // Added once only; when the scene enters again, the layer is already parented.
    if (_fixedParticleLayer && !_fixedParticleLayer->parent()) addChild(_fixedParticleLayer.get(), 0);
    GameEngineScene::onEnter();
    // A race asked for on the command line starts once the scene is up.
    GameTestDriver::startRequestedRace(this);
}

void ScGame::resetBackground(bool visible) {
    if (visible) {
        Track* track = TrackManager::Instance()->selectedTrack();
        const std::string name =
            track && track->theme() ? track->theme()->backgroundConfiguration() : std::string();
        // Rebuilds only on a new non-empty name. The same theme twice keeps the existing
        // background, and a track without a theme keeps whatever was shown.
        if (!name.empty() && (_prevBackground.empty() || _prevBackground != name)) {
            if (_background) _background->removeFromParentAndCleanup(true);
            _background = GameEngineBackground::backgroundFromFile(name);
            if (_background) addChild(_background.get(), kBackgroundZ);
            _prevBackground = name;
        }
    }
    // This runs even when nothing was rebuilt, so hiding never drops the background, only its
    // visibility.
    if (_background) _background->setVisible(visible);
}

// Lean mode yields the four touch-area images; the other mode yields tilt, brake and accel.
std::vector<CCSprite*> ScGame::tutorialImages() const {
    std::vector<CCSprite*> out;
    auto add = [&](const Ref<CCSprite>& s) {
        if (s) out.push_back(s.get());
    };
    if (_controlLean) {
        add(_spLeanAccel), add(_spLeanBrake), add(_spLeanBack), add(_spLeanFore);
    } else {
        add(_spTilt), add(_spBrake), add(_spAccel);
    }
    return out;
}

void ScGame::showTutorial() {
    if (_tutorialShowing) return;
    // Re-read at each show, so a changed "Lean" setting takes effect on the next tutorial. The
    // fade and hide steps follow this value, not the stored one.
    _controlLean = GameEngineStorage::Instance()->getBoolValueForKey("Lean", false) ? 1 : 0;

    // Hints from an earlier show are detached before new ones are fetched, so repeated shows do
    // not stack hints on the images.
    removeHint(_spButtonHintAccel);
    removeHint(_spButtonHintBrake);
    removeHint(_spButtonHintFore);
    removeHint(_spButtonHintBack);
    GameEngineGameController* controller = GameEngineGameController::Instance();
    // The controller may return no image for a button, and attach then skips that hint.
    _spButtonHintAccel = controller->getImageForButton(1);
    _spButtonHintBrake = controller->getImageForButton(2);
    _spButtonHintFore = controller->getImageForButton(14);
    _spButtonHintBack = controller->getImageForButton(11);
    auto attach = [](Ref<CCSprite>& hint, CCSprite* image, const CGPoint& at) {
        if (!hint) return;
        hint->setPosition(at);
        if (image) image->addChild(hint.get());
    };
    // The fore and back hints sit at the right edge of their image and the accel and brake hints
    // at the left, all 30 points up. As children of the lean images, they move with them.
    attach(_spButtonHintBack, _spLeanBack.get(), CGPoint{textureSize(_spLeanBack.get()).width, 30});
    attach(_spButtonHintFore, _spLeanFore.get(), CGPoint{textureSize(_spLeanFore.get()).width, 30});
    attach(_spButtonHintAccel, _spLeanAccel.get(), CGPoint{0, 30});
    attach(_spButtonHintBrake, _spLeanBrake.get(), CGPoint{0, 30});

    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    const double W = screen.width, H = screen.height;
    // The image is parented once only. Earlier actions are stopped, and the fade runs from the
    // current opacity, so a show during a fade-out brings the image back to full.
    auto place = [&](const Ref<CCSprite>& image, const CGPoint& at) {
        if (!image) return;
        if (!image->parent()) addChild(image.get(), kTutorialZ);
        image->stopAllActions();
        image->setPosition(at);
        image->setVisible(true);
        image->runAction(CCFadeTo::actionWithDuration(kTutorialFadeIn, 255).get());
    };
    if (_controlLean) {
        const CGSize accel = textureSize(_spLeanAccel.get()), brake = textureSize(_spLeanBrake.get());
        const CGSize back = textureSize(_spLeanBack.get()), fore = textureSize(_spLeanFore.get());
        // Lean layout example: with W 480 and a 100x60 accel image, accel sits at (420, 40) in the
        // bottom right corner, and brake stacks above it at x 420, y brake.height/2 + 80.
        place(_spLeanAccel, CGPoint{W - accel.width / 2 - 10, accel.height / 2 + 10});
        place(_spLeanBrake, CGPoint{W - brake.width / 2 - 10, brake.height / 2 + accel.height + 20});
        place(_spLeanBack, CGPoint{back.width / 2 + 10, back.height / 2 + 10});
        // Fore's x assumes back is as wide as fore. The left edge comes out at fore.width + 20,
        // which is 10 points right of back's right edge, and both use back's height for y.
        place(_spLeanFore, CGPoint{1.5 * fore.width + 20, back.height / 2 + 10});
    } else {
        const CGSize accel = textureSize(_spAccel.get()), tilt = textureSize(_spTilt.get());
        // Brake mirrors accel on the left and uses accel's size, so the two halves line up.
        place(_spBrake, CGPoint{accel.width / 2 + 10, accel.height / 2 + 10});
        place(_spAccel, CGPoint{W - accel.width / 2 - 10, accel.height / 2 + 10});
        place(_spTilt, CGPoint{GameEngineDevice::Instance()->logicalScreenCenter().x, H - tilt.height / 2 - 50});
    }
    _tutorialShowing = true;
    // Ads stay hidden while the tutorial shows; hideTutorial lifts this.
    GameEngineAds::Instance()->setForceHide(true);
}

void ScGame::fadeOutTutorial() {
    if (!_tutorialShowing) return;
    if (_controlLean) {
        // Lean mode never removes its images here. The images and hints dim to opacity 100 of 255,
        // or to 0 when a controller is connected, and the tutorial stays flagged as showing.
        const uint8_t target = GameEngineGameController::Instance()->connectedController() != 0 ? 0 : 100;
        for (CCSprite* image : tutorialImages()) image->runAction(CCFadeTo::actionWithDuration(kTutorialFadeOut, target).get());
        for (const Ref<CCSprite>* hint : {&_spButtonHintAccel, &_spButtonHintBrake, &_spButtonHintFore, &_spButtonHintBack})
            if (*hint) (*hint)->runAction(CCFadeTo::actionWithDuration(kTutorialFadeOut, target).get());
        return;
    }
    // In tilt mode, the tilt image's fade ends by calling hideTutorial, which removes every image.
    // Without a tilt image, the hide happens at once.
    if (_spTilt) {
        _spTilt->runAction(CCSequence::actionOne(CCFadeTo::actionWithDuration(kTutorialFadeOut, 0).get(),
                                                 CCCallFunc::actionWithTarget(this, callfunc_selector(ScGame::hideTutorial)).get())
                               .get());
    }
    for (const Ref<CCSprite>* image : {&_spBrake, &_spAccel})
        if (*image) (*image)->runAction(CCFadeTo::actionWithDuration(kTutorialFadeOut, 0).get());
    if (!_spTilt) hideTutorial();
}

void ScGame::hideTutorial() {
    // Guarded so that a second call, whether from the fade callback or a direct call, does
    // nothing.
    if (!_tutorialShowing) return;
    for (CCSprite* image : tutorialImages()) {
        // Actions are stopped before removal, so no fade keeps running on a detached image.
        image->stopAllActions();
        if (image->parent()) image->removeFromParentAndCleanup(true);
    }
    _tutorialShowing = false;
    GameEngineAds::Instance()->setForceHide(false);
}

void ScGame::tutorialVisability(bool visible) {
    // Covers only the current mode's images. The button hints follow as children of the lean
    // images.
    for (CCSprite* image : tutorialImages()) image->setVisible(visible);
}

void ScGame::reset() {
    if (_lrGame) _lrGame->reset();
}
