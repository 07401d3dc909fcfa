/*
 * Drives the main menu layer. show slides the logo down and the button row up from kSlide points
 * off their rest, schedules tick for the demo ride and registers with the ads service and the
 * multiplayer singleton; hide undoes the schedule, the ad observer and the demo objects. Button
 * handlers either change state and call updateButtonState, which shows or hides the buttons from
 * _optionsVisible and _googlePlusVisible, or go through clickAnimation, which locks touch until
 * the feedback ends and then calls play, showMoreGames, showOptions or showScores. tick builds the
 * floor on demand and spawns, steps and releases one bike at a time.
 */
#include "LrMenu.h"

#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineAds.h"
#include "GameEngineAppServices.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineFacebook.h"
#include "GameEngineGameCenter.h"
#include "GameEngineInterstitial.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineScene.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "CCTextureCache.h"
#include "GameHelper.h"
#include "LrClickFeedback.h"
#include "LrGame.h"
#include "Log.h"
#include "Multiplayer.h"

namespace {

// Wrapper over the engine's shared random source, used for the demo timings.
int randomFrom(int a, int b) { return GameEngineMath::Instance()->getRandomFrom(a, b); }

// The distance in points that the logo and the buttons start off their rest before sliding in, and
// that the buttons slide away on Play.
constexpr float kSlide = 150;
// The logo's slides, found again when the banner's visibility changes.
constexpr int64_t kLogoSlideIn = 0x4C6F676F;
// The out slide has its own tag, so adVisabilityChanged and btnPlayClicked can tell the two
// directions apart.
constexpr int64_t kLogoSlideOut = kLogoSlideIn + 1;

}  // namespace

void LrMenu::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("btnPlay", &LrMenu::btnPlay),
        menuMember("btnOptions", &LrMenu::btnOptions),
        menuMember("btnMultiplayer", &LrMenu::btnMultiplayer),
        menuMember("btnMoreGames", &LrMenu::btnMoreGames),
        menuMember("spLogo", &LrMenu::spLogo),
        menuMember("btnWebsite", &LrMenu::btnWebsite),
        menuMember("btnFacebook", &LrMenu::btnFacebook),
        menuMember("btnTwitter", &LrMenu::btnTwitter),
        menuMember("btnMusic", &LrMenu::btnMusic),
        menuMember("btnSound", &LrMenu::btnSound),
        menuMember("btnGhost", &LrMenu::btnGhost),
        menuMember("btnBack", &LrMenu::btnBack),
        menuMember("btnGooglePlus", &LrMenu::btnGooglePlus),
        menuMember("btnGooglePlusSignIn", &LrMenu::btnGooglePlusSignIn),
        menuMember("btnGooglePlusLeaderboard", &LrMenu::btnGooglePlusLeaderboard),
        menuMember("btnGooglePlusAchievement", &LrMenu::btnGooglePlusAchievement),
        menuMember("btnControl", &LrMenu::btnControl),
    };
    // Names not in the table fall to LrBase.
    if (!members.bind(*this, name, node)) LrBase::setProperty(name, node);
}

SEL_CallFuncO LrMenu::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{
        {"btnPlayClicked:", callfuncO_selector(LrMenu::btnPlayClicked)},
        {"btnOptionsClicked:", callfuncO_selector(LrMenu::btnOptionsClicked)},
        {"btnBackClicked:", callfuncO_selector(LrMenu::btnBackClicked)},
        {"btnMultiplayerClicked:", callfuncO_selector(LrMenu::btnMultiplayerClicked)},
        {"btnMoreGamesClicked:", callfuncO_selector(LrMenu::btnMoreGamesClicked)},
        {"btnMusicClicked:", callfuncO_selector(LrMenu::btnMusicClicked)},
        {"btnSoundClicked:", callfuncO_selector(LrMenu::btnSoundClicked)},
        {"btnGhostClicked:", callfuncO_selector(LrMenu::btnGhostClicked)},
        {"btnControlClicked:", callfuncO_selector(LrMenu::btnControlClicked)},
        {"btnFacebookClicked:", callfuncO_selector(LrMenu::btnFacebookClicked)},
        {"btnGooglePlusClicked:", callfuncO_selector(LrMenu::btnGooglePlusClicked)},
        {"btnGooglePlusSignInClicked:", callfuncO_selector(LrMenu::btnGooglePlusSignInClicked)},
        {"btnGooglePlusLeaderboardClicked:", callfuncO_selector(LrMenu::btnGooglePlusLeaderboardClicked)},
        {"btnGooglePlusAchievementClicked:", callfuncO_selector(LrMenu::btnGooglePlusAchievementClicked)},
    };
    // Selectors not listed here are resolved by LrBase.
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrBase::clickHandler(selector);
}

void LrMenu::initLayer() {
    // The race layer is looked up by name once; when it is absent, hide and onBackKey fall back to
    // LrGame::current().
    if (GameEngineScene* scene = sceneDelegate()) _lrGame = dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"));
    _gh = GameHelper::Instance();
    // Every button that slides with the menu, in this order; the list ends
    // at the first button missing from the description.
    _bottomNodes.clear();
    for (GameEngineImageButton* button :
         {btnPlay, btnOptions, btnMultiplayer, btnMoreGames, btnFacebook, btnTwitter, btnWebsite, btnGooglePlus,
          btnGooglePlusSignIn, btnGooglePlusAchievement, btnGooglePlusLeaderboard, btnControl, btnGhost, btnMusic,
          btnSound}) {
        if (!button) break;
        _bottomNodes.push_back(button);
    }
    // The bike count is read once here and bounds every spawnBike pick.
    _bikesCount = BikeInfoManager::Instance()->getBikesCount();
}

void LrMenu::onEnter() {
    setTouchEnabled(true);
    LrBase::onEnter();
}

void LrMenu::show() {
    _gh->setMenuLayer(this);
    // The first demo bike waits 0.8 to 1.5 s: randomFrom(80, 150) scaled by 0.01.
    _delayBeforeBikeRespawn = float(randomFrom(80, 150)) * 0.01f;
    _timeAfterCrash = 0;
    _bikeLifeTime = 0;
    _firstSpawn = true;
    // At z 3 the sprite sheet's demo bikes draw under the buttons, which are raised to z 5 further
    // down.
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) sheet->addToLayer(this, 3);
    _touchLocked = false;
    _optionsVisible = false;
    GameEngineInterstitial::Instance()->show(this, "Menu", 100);
    // tick runs every frame until hide unschedules it.
    schedule(schedule_selector(LrMenu::tick));
    LrBase::show();

    // The logo's rest height is read before it slides, so that it slides to
    // it on every show, the first one included.
    _logoOffset = GameEngineAds::Instance()->adsVisible() ? 200 : 150;
    if (spLogo) {
        // Stopping both tagged slides keeps a show that follows a quick hide from stacking moves
        // on the logo.
        spLogo->stopActionByTag(kLogoSlideIn);
        spLogo->stopActionByTag(kLogoSlideOut);
        const CGPoint start = spLogo->initialPosition();
        // Worked example: with a banner the logo starts 150 above its initial position and moves
        // down 200, resting 50 below it; without a banner it rests exactly at its initial
        // position.
        spLogo->setPosition(CGPoint{start.x, start.y + kSlide});
        Ref<CCAction> slide =
            CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(0.3, CGPoint{0, -double(_logoOffset)}).get());
        slide->setTag(kLogoSlideIn);
        spLogo->runAction(slide.get());
        // After 0.4 s, just past the 0.3 s slide, the banner state is checked again in case it
        // changed while the logo moved.
        spLogo->runAction(CCSequence::actionOne(
                              CCDelayTime::actionWithDuration(0.4).get(),
                              CCCallFunc::actionWithTarget(this, callfunc_selector(LrMenu::adVisabilityChanged)).get())
                              .get());
    }
    for (GameEngineImageButton* node : _bottomNodes) {
        const CGPoint at = node->initialPosition();
        // Each button starts 150 below its initial position and eases back up to it over 0.3 s.
        node->setPosition(CGPoint{at.x, at.y - kSlide});
        node->runAction(CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(0.3, CGPoint{0, kSlide}).get()).get());
    }

    GameEngineAudio* audio = GameEngineAudio::Instance();
    if (btnMusic) btnMusic->setToggled(audio->backgroundMusicInGameEnabled());
    if (btnSound) btnSound->setToggled(!audio->disabled());
    updateGhostButton();
    const bool touch = GameEngineDevice::Instance()->isTouchDevice();
    // Only touch devices read the stored Lean choice; any other device always shows Control as on.
    if (btnControl) btnControl->setToggled(touch ? GameEngineStorage::Instance()->getBoolValueForKey("Lean", false) : true);
    updateButtonState();
    GameEngineAds* ads = GameEngineAds::Instance();
    ads->registerObserver(this);
    ads->setLocation("MainMenu");
    // The menu becomes the multiplayer delegate on every show; the LrMatchListener destructor
    // takes it off.
    Multiplayer::Instance()->setDelegate(this);
    // z 5 keeps the sliding buttons above the sprite sheet batch added at z 3.
    for (GameEngineImageButton* node : _bottomNodes) reorderChild(node, 5);
    // Without touch, the website, Facebook and Twitter buttons are hidden; updateButtonState never
    // shows them again.
    if (!touch) {
        for (GameEngineImageButton* button : {btnTwitter, btnFacebook, btnWebsite})
            if (button) button->hide();
    }
}

void LrMenu::hide() {
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) {
        // The batch goes back to the race layer at z 1; with no race layer found, it stays where
        // it is.
        if (LrGame* game = _lrGame ? _lrGame : LrGame::current()) sheet->addToLayer(game, 1);
    }
    // The helper's menu layer is cleared only if it still points here.
    if (_gh && _gh->menuLayer() == this) _gh->setMenuLayer(nullptr);
    // Dropping the bike and the floor makes the next show's first tick build a fresh floor.
    _bike = nullptr;
    _poFloor = nullptr;
    GameEngineInterstitial::Instance()->hide();
    unschedule(schedule_selector(LrMenu::tick));
    GameEngineAds::Instance()->unregisterObserver(this);
    LrBase::hide();
}

void LrMenu::onMenuShow(bool show) {
    // Leaving menu mode with the menu still up (a race started directly)
    // takes the menu away.
    if (!show && isAdded() && visible() && sceneDelegate()) sceneDelegate()->hideLayerWithName(layerName());
}

// --- Buttons ---------------------------------------------------------------

void LrMenu::btnPlayClicked(Object* sender) {
    // Play closes the Google+ panel and sends the logo up and the buttons down before the press
    // feedback; play itself runs 0.3 s later.
    _googlePlusVisible = false;
    updateButtonState();
    if (spLogo) {
        spLogo->stopActionByTag(kLogoSlideOut);
        // The logo rises by the same _logoOffset it fell, which returns it to 150 above its
        // initial position.
        Ref<CCAction> slide =
            CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(0.3, CGPoint{0, double(_logoOffset)}).get());
        slide->setTag(kLogoSlideOut);
        spLogo->runAction(slide.get());
    }
    for (GameEngineImageButton* node : _bottomNodes)
        node->runAction(CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(0.2, CGPoint{0, -kSlide}).get()).get());
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrMenu::play), 1.2f);
}

void LrMenu::btnOptionsClicked(Object* sender) {
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrMenu::showOptions), 1.2f);
}

void LrMenu::btnBackClicked(Object* sender) {
    // Back calls the same toggle as Options, so from the open panel it closes the panel.
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrMenu::showOptions), 1.2f);
}

void LrMenu::btnMultiplayerClicked(Object* sender) {
    // This button opens the leaderboards after its press feedback.
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrMenu::showScores), 1.2f);
}

void LrMenu::btnMoreGamesClicked(Object* sender) {
    _googlePlusVisible = false;
    updateButtonState();
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrMenu::showMoreGames), 1.2f);
}

void LrMenu::btnMusicClicked(Object*) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setBackgroundMusicInGameEnabled(!audio->backgroundMusicInGameEnabled());
    updateButtonState();
}

void LrMenu::btnSoundClicked(Object*) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setDisabled(!audio->disabled());
    // Turning sound back on restarts the looping soundtrack.
    if (!audio->disabled()) audio->playBackgroundMusic("soundtrack.mp3", true);
    updateButtonState();
}

void LrMenu::btnGhostClicked(Object*) {
    // The next of 0, 1, 2; a stored value outside them starts again at 0.
    const int32_t type = _gh->ghostType();
    // Example: 1 gives 2, then 2 gives 0.
    _gh->setGhostType(type >= 0 && type < 2 ? type + 1 : 0);
    updateGhostButton();
    updateButtonState();
}

void LrMenu::btnControlClicked(Object*) {
    GameEngineStorage* store = GameEngineStorage::Instance();
    if (GameEngineDevice::Instance()->isTouchDevice()) {
        // On touch devices the stored Lean flag flips; on any other device it is forced on and the
        // button stays toggled.
        store->setValueForKeyBoolValue("Lean", !store->getBoolValueForKey("Lean", false));
    } else {
        if (btnControl) btnControl->setToggled(true);
        store->setValueForKeyBoolValue("Lean", true);
    }
    // LeanChanged records that Control was pressed, whatever the result.
    store->setValueForKeyBoolValue("LeanChanged", true);
    updateButtonState();
}

void LrMenu::btnFacebookClicked(Object*) { GameEngineFacebook::Instance()->initiateLike("Quorvantis"); }

void LrMenu::btnGooglePlusClicked(Object*) {
    // This toggles the leaderboard and achievement buttons that updateButtonState shows.
    _googlePlusVisible = !_googlePlusVisible;
    updateButtonState();
}

void LrMenu::btnGooglePlusSignInClicked(Object*) {
    _googlePlusVisible = false;
    updateButtonState();
    GameEngineAppServices::Instance()->signInGooglePlus();
}

void LrMenu::btnGooglePlusLeaderboardClicked(Object*) {
    // Opening the leaderboards also toggles the Google+ panel, so pressing it from the open panel
    // closes the panel.
    _googlePlusVisible = !_googlePlusVisible;
    updateButtonState();
    GameEngineGameCenter::Instance()->showLeaderboards();
}

void LrMenu::btnGooglePlusAchievementClicked(Object*) {
    _googlePlusVisible = !_googlePlusVisible;
    updateButtonState();
    GameEngineGameCenter::Instance()->showAchievements();
}

void LrMenu::play() {
    // Pack selection is shown and this menu hidden in one scene call.
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrPackSelect", {layerName()});
}

void LrMenu::showMoreGames() {
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrMoreGames", {layerName()});
}

void LrMenu::showOptions() {
    // Opening or closing the options always closes the Google+ panel.
    _optionsVisible = !_optionsVisible;
    _googlePlusVisible = false;
    updateButtonState();
}

void LrMenu::showScores() { GameEngineGameCenter::Instance()->showLeaderboards(); }

void LrMenu::clickAnimation(CCNode* node, SEL_CallFunc method, float scale) {
    // A press during another press's feedback, or with no node, is dropped without locking.
    if (_touchLocked || !node) return;
    // unlockTouch, called from the feedback sequence just before method runs, clears this lock.
    _touchLocked = true;
    LrClickFeedback::run(node, this, scale, callfunc_selector(LrMenu::unlockTouch), method);
}

void LrMenu::updateButtonState() {
    auto showIf = [](GameEngineImageButton* button, bool visible) {
        if (!button) return;
        if (visible) button->show();
        else button->hide();
    };
    const bool options = _optionsVisible;
    GameEngineDevice* device = GameEngineDevice::Instance();
    // The main buttons and the options panel swap on _optionsVisible; More games also stays hidden
    // on consoles.
    showIf(btnPlay, !options);
    showIf(btnOptions, !options);
    showIf(btnMultiplayer, !options);
    showIf(btnMoreGames, !options && !device->isConsole());
    for (GameEngineImageButton* button : {btnBack, btnMusic, btnSound, btnGhost, btnControl}) showIf(button, options);
    if (options) {
        // Without touch, Control is dimmed to opacity 80 and its controller glyph is hidden.
        if (!device->isTouchDevice() && btnControl) {
            if (CCSprite* glyph = btnControl->gameControllerButtonImage()) glyph->setVisible(false);
            btnControl->setOpacity(80);
        }
        // The ghost image is refreshed each time the panel is laid out open.
        updateGhostButton();
    }
    showIf(btnGooglePlusAchievement, _googlePlusVisible);
    showIf(btnGooglePlusLeaderboard, _googlePlusVisible);
    // Every call ends by hiding the Google+ and sign-in buttons.
    checkGoogleSignIn(0);
}

void LrMenu::updateGhostButton() {
    if (!btnGhost) return;
    const int32_t type = _gh ? _gh->ghostType() : GameHelper::Instance()->ghostType();
    Ref<CCTexture2D> texture;
    // A type outside 0..2 leaves the texture empty, and that empty texture is passed to both
    // button states.
    if (type >= 0 && type <= 2) texture = CCTextureCache::sharedTextureCache()->addImage(kGhostImages[type]);
    btnGhost->setImageTexture(texture.get());
    btnGhost->setImageAlternateTexture(texture.get());
    btnGhost->update();
}

void LrMenu::checkGoogleSignIn(float) {
    // Both are hidden on every call; nothing in this file shows them.
    if (btnGooglePlus) btnGooglePlus->hide();
    if (btnGooglePlusSignIn) btnGooglePlusSignIn->hide();
}

void LrMenu::adVisabilityChanged() {
    const int32_t previous = _logoOffset;
    // Example: a banner appearing changes the offset from 150 to 200, which lowers the logo's rest
    // by 50.
    _logoOffset = GameEngineAds::Instance()->adsVisible() ? 200 : 150;
    if (!spLogo) return;
    // Leaving with the menu: it goes on up; the next show uses the new height.
    if (spLogo->getActionByTag(kLogoSlideOut)) return;
    if (spLogo->getActionByTag(kLogoSlideIn)) {
        // Still sliding in. A slide carries along what moves the logo
        // meanwhile, so shifting it by the change of its rest height ends
        // the slide at the new rest; placing it at the rest now would add
        // the rest of the slide below it.
        const CGPoint at = spLogo->position();
        // Worked case: a previous offset of 150 and a new one of 200 shift the logo down 50
        // mid-slide.
        spLogo->setPosition(CGPoint{at.x, at.y + double(previous - _logoOffset)});
        return;
    }
    const CGPoint at = spLogo->initialPosition();
    // A settled logo goes to initial y + 150 - offset: initial y - 50 under a banner and initial y
    // without one.
    spLogo->setPosition(CGPoint{at.x, at.y + kSlide - _logoOffset});
}

// --- Live race -------------------------------------------------------------

void LrMenu::multiplayerConnected() { btnPlayClicked(btnPlay); }

void LrMenu::multiplayerCancelled() { setTouchEnabled(true); }

void LrMenu::multiplayerDisconnected() { setTouchEnabled(true); }

// --- Back key --------------------------------------------------------------

bool LrMenu::onBackKey() {
    GameEngineScene* scene = sceneDelegate();
    // Outside menu mode the back key belongs to the race layer; with no race layer it is not
    // handled.
    if (!scene || !scene->isMenuActive()) {
        if (LrGame* game = _lrGame ? _lrGame : LrGame::current()) return game->onBackKey();
        return false;
    }
    // An open Google+ panel closes but does not consume the key, so the steps below still run.
    if (_googlePlusVisible) {
        _googlePlusVisible = false;
        updateButtonState();
    }
    if (_optionsVisible) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        _optionsVisible = false;
        updateButtonState();
        return true;
    }
    // The other screens are asked in this order; the first that handles the key ends the search.
    for (const char* name : {"LrPackSelect", "LrMoreGames", "LrShop"}) {
        GameEngineMenuLayer* layer = scene->getLayerWithName(name);
        if (layer && layer->onBackKey()) return true;
    }
    // With nothing else to close, the app asks to exit, and the key counts as handled.
    GameEngineAppServices::Instance()->askExit();
    return true;
}

bool LrMenu::onControllerKeyDown(int key) {
    GameEngineScene* scene = sceneDelegate();
    // Controller key 2 acts as back only while the menu is active and shown with the options
    // closed; otherwise LrBase decides.
    if (scene && scene->isMenuActive() && visible() && !_optionsVisible && key == 2) {
        onBackKey();
        return true;
    }
    return LrBase::onControllerKeyDown(key);
}

// --- Demo ride -------------------------------------------------------------

void LrMenu::buildFloor() {
    _poFloor = GameEnginePhysicObject::objectWithDelegate(this);
    // If body creation fails, the floor stays null and the next tick tries again.
    if (!_poFloor->createRawBodyInWorld(GameEnginePhysicWorld::Instance(), CGPointZero) || !_poFloor->body()) {
        _poFloor = nullptr;
        return;
    }
    _poFloor->body()->SetType(b2_staticBody);
    // Off iPad the whole floor sits 25 points lower.
    const double c = GameEngineDevice::Instance()->isIPad() ? 0 : -25;
    _poFloor->addEdgeFrom(CGPoint{-100, 97 + c}, CGPoint{320, 52 + c}, false, 1.0f, 0.5f, 0.15f, false);
    // Each step extends from the last edge's end. Off iPad the first edge ends at (320, 27), then
    // the steps reach (324, 26), (328, 26), (392, 39), (402, 40), (412, 40.75) and (712, 40.75).
    static const CGPoint steps[] = {{4, -1}, {4, 0}, {64, 13}, {10, 1}, {10, 0.75}, {300, 0}};
    for (const CGPoint& step : steps) {
        const CGPoint from = _poFloor->lastAddedEdgeEndPoint();
        _poFloor->addEdgeFrom(from, CGPoint{from.x + step.x, from.y + step.y}, false, 1.0f, 0.5f, 0.15f, false);
    }
}

void LrMenu::releaseBike(float nextDelay) {
    _bike = nullptr;
    _delayBeforeBikeRespawn = nextDelay;
}

void LrMenu::spawnBike() {
    GameEngineMath* math = GameEngineMath::Instance();
    // An empty bike table has nothing to ride.
    if (_bikesCount < 1) return;
    BikeInfo* definition = BikeInfoManager::Instance()->getBikeAt(math->getRandomFrom(0, _bikesCount - 2));
    Ref<Bike> bike = definition ? Bike::bikeWithDefinition(definition, CGPoint{-100, 300}, this) : nullptr;
    // Either failure retries after 1.0 to 2.8 s.
    if (!bike) {
        // Waits for the next spawn.
        _delayBeforeBikeRespawn = float(math->getRandomFrom(100, 280)) * 0.01f;
        return;
    }
    _bike = bike;
    // The demo power ranges from 4.0 to 8.0: 40..80 times 0.1.
    bike->setDemoAccelerationPower(float(math->getRandomFrom(40, 80)) * 0.1f);
    bike->reset();
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    // Bikes enter just left of the screen, at a height from 180 up to the screen height.
    bike->setPosition(CGPoint{-70, double(math->getRandomFrom(180, int(screen.height)))});
    // Start speed: 10 to 60 across and -2 to 7 up.
    const double vx = math->getRandomFrom(100, 600) * 0.1, vy = math->getRandomFrom(-20, 70) * 0.1;
    bike->applyLinearVelocity(CGPoint{vx, vy});
    bike->setState(Bike::kStateRiding);
    bike->setDemoType(math->getRandomFrom(1, 3));
    const bool spin = math->getRandomBoolWithChance(20);
    const bool tilt = math->getRandomBoolWithChance(15);
    // The first bike after a show always gets the -45..-20 rotation. Later bikes may spin instead
    // (chance 20) or take a -40..10 tilt (chance 15).
    if (spin && !_firstSpawn) bike->applyAngularVelocity(float(math->getRandomFrom(-100, 100)) * 0.1f);
    else if (tilt && !_firstSpawn) bike->setRotation(float(math->getRandomFrom(-40, 10)));
    else bike->setRotation(float(math->getRandomFrom(-45, -20)));
    _firstSpawn = false;
    // The counters reset so the crash and lifetime limits count from this spawn.
    _timeAfterCrash = 0;
    _bikeLifeTime = 0;
}

void LrMenu::tick(double dt) {
    // The floor is built on the first tick after each show, because hide drops it.
    if (!_poFloor) buildFloor();
    const float step = float(dt);
    if (_bike) {
        _bikeLifeTime += step;
        _bike->setControlState(Bike::kControlAccelerate);
        _bike->tick(dt);
        const CGPoint at = _bike->getPosition();
        const double width = GameEngineDevice::Instance()->logicalScreenSize().width;
        // A bike is released once it is 100 past the right edge, 100 below the bottom or 16 s old,
        // and the next one waits 1.0 to 2.8 s.
        if (at.x > width + 100 || at.y < -100 || _bikeLifeTime > 16) {
            releaseBike(float(randomFrom(100, 280)) * 0.01f);
            // Returning here skips the crash check for the released bike.
            return;
        }
    } else {
        _delayBeforeBikeRespawn -= step;
        if (_delayBeforeBikeRespawn <= 0) {
            spawnBike();
            // The physics world is stepped here only on the spawn frame.
            if (_bike) GameEnginePhysicWorld::Instance()->tick(dt);
        }
    }
    if (!_bike) return;
    if (_bike->isCrashed()) {
        _timeAfterCrash += step;
        // A crashed bike stays 6 s before release, and the next one comes after 0.5 to 1.0 s.
        if (_timeAfterCrash > 6) {
            _timeAfterCrash = 0;
            releaseBike(float(randomFrom(50, 100)) * 0.01f);
        }
    } else {
        // postTick runs only for bikes that have not crashed.
        _bike->postTick(dt);
    }
}
