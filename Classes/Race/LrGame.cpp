// The race layer's set-up: building the layer, menu mode on and off, the
// level, the bike at the start and the race reset.

#include "LrGame.h"
#include "Prefetch.h"

#include <cctype>
#include <cmath>

#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCActionInterval.h"
#include "CCActionInstant.h"
#include "DirtParticleManager.h"
#include "GameEngineAccelerometer.h"
#include "GameEngineAds.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAppConfig.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineGameController.h"
#include "GameEngineKamcord.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Ghost.h"
#include "Landscape.h"
#include "Log.h"
#include "LrLevelHint.h"
#include "LrStats.h"
#include "MetalSoundPlayer.h"
#include "Multiplayer.h"
#include "ScGame.h"
#include "ThemeManager.h"
#include "TrackManager.h"
#include "box2d/box2d.h"

namespace {
// The layer that last ran initLayer; the destructor clears it only if it still points at that
// layer.
LrGame* g_current = nullptr;

// Level settings of every race level.
constexpr int32_t kBezierBaseZOrder = 3;
// Lower bounds on friction and density, and an upper bound on restitution, handed to each level
// before it loads.
constexpr float kBezierMinimumFriction = 0.9f;
constexpr float kBezierMaximumRestitution = 0.25f;
constexpr float kMinimumSpritePhysicsFriction = 0.7f;
constexpr float kMinimumSpritePhysicsDensity = 0.5f;
// The terrain's physic type and a negative filter group index; Box2D never lets two fixtures that
// share a negative group collide.
constexpr int32_t kTerrainPhysicType = 3;
constexpr int32_t kTerrainFilterGroup = -7;
// The race layer's draw order: the scenery sheet (level sheet 1), the level's
// texts (-4), the terrain (kBezierBaseZOrder + its zOrder, 0 by default),
// then the default sheet (level sheet 0) with the bike, level objects and
// particles.
constexpr int64_t kScenerySheetZ = -5;
// Above the scenery sheet (-5), the texts (-4) and the terrain (3 or more), so the bike and level
// objects draw in front of them.
constexpr int64_t kDefaultSheetZ = 1;

// Whether a text starts with a number as the platform's text-to-number
// reading takes it: blanks, a sign, then a digit or a point and a digit.
bool startsWithNumber(const std::string& text) {
    // Examples: "  -.5" skips the blanks, the sign and the point, then finds '5' and returns true;
    // "-." or "abc" returns false, as does an empty text.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}
}  // namespace

LrGame* LrGame::current() { return g_current; }

LrGame::LrGame() = default;

// Clearing g_current only when it still points here keeps a newer race layer registered.
LrGame::~LrGame() {
    if (g_current == this) g_current = nullptr;
    // The live race holds its listener by a plain pointer: a race layer that
    // goes with its scene takes itself off.
    if (GameEngineMultiplayer* live = GameEngineMultiplayer::existingInstance(); live && live->delegate() == this)
        live->setDelegate(nullptr);
}

ScGame* LrGame::scene() const { return dynamic_cast<ScGame*>(sceneDelegate()); }

// Both checks are false when the layer has no scene delegate.
VM_TICK_CODE bool LrGame::isMenuMode() const { return sceneDelegate() && sceneDelegate()->isMenuActive(); }

VM_TICK_CODE bool LrGame::isPaused() const { return sceneDelegate() && sceneDelegate()->isPause(); }

bool LrGame::isPausableState() const {
    return _gameState == kStateReady || _gameState == kStateStartSync || _gameState == kStateRacing ||
           _gameState == kStateCountdown;
}

void LrGame::setGameState(int32_t state) {
    // Only a real change of state is logged; setting the same state again stays silent.
    if (state != _gameState) VMLog("race: state %d", state);
    _gameState = state;
}

void LrGame::setBike(Bike* bike) {
    // The old bike is destroyed only when a different bike (or null) replaces it, so setting the
    // same bike again keeps it alive.
    if (_bike && _bike.get() != bike) _bike->destroy();
    _bike = bike;
}

void LrGame::setLandscape(Landscape* landscape) { _landscape = landscape; }

void LrGame::initLayer() {
    // Set first, so current() already finds this layer while the steps below run.
    g_current = this;
    setTouchEnabled(true);
    if (sceneDelegate()) {
        // The hint layer is fetched once and hidden right away; showLevelHint slides it in later.
        _lrLevelHint = dynamic_cast<LrLevelHint*>(sceneDelegate()->showLayerWithName("LrLevelHint"));
        if (_lrLevelHint) _lrLevelHint->hide();
    }
    initResources();
    initLayout();
    initVariables();
    initPhysics();
    initEditorServer();
    if (sceneDelegate()) sceneDelegate()->showMenu("LrMenu");

    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    // Touch areas in logical points from the bottom left: lean back covers x 0–80 and lean fore x
    // 80–200, both 140 high; accelerate covers the bottom 80 of a 140-wide column at the right
    // edge, and brake covers the 160 above it.
    _controlRectLeanBack = CGRect{{0, 0}, {80, 140}};
    _controlRectLeanFore = CGRect{{80, 0}, {120, 140}};
    _controlRectAccel = CGRect{{screen.width - 140, 0}, {140, 80}};
    _controlRectBrake = CGRect{{screen.width - 140, 80}, {140, 160}};

    GameEngineAccelerometer::Instance()->setUpdateIntervalToDevicePerformance();
}

void LrGame::initResources() {
    _gh = GameHelper::Instance();
    _gh->setGameLayer(this);
    _metalSoundPlayer = MetalSoundPlayer::Instance();
}

void LrGame::initLayout() {
    setInitialZOrder(1);
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    sheet->addToLayer(this, kDefaultSheetZ);
    // Scenery that stands behind the ground comes from the default sheet's
    // texture through a second batch, drawn before the terrain.
    _scenerySheet = GameEngineSpriteSheet::spriteSheetWithTexture(sheet->spriteBatchNode()->texture());
    _scenerySheet->addToLayer(this, kScenerySheetZ);
    if (sceneDelegate()) _stats = dynamic_cast<LrStats*>(sceneDelegate()->showLayerWithName("LrStats"));
    setAnchorPoint(CGPointZero);
}

void LrGame::initVariables() {
    _tickDelta = 1.0f / 60.0f;
    // Only sets the ghost type when none is stored yet, so a choice the player made is kept.
    GameEngineStorage::Instance()->initValueForKeyIntValue("ghostType", GameHelper::kGhostBestRun);
}

void LrGame::initPhysics() {
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    // Three physics steps per game tick; continuous collision is off, so fast bodies are stepped
    // without sweep tests.
    world->setStepsPerTick(3);
    world->setVelocityIterations(5);
    world->setPositionIterations(8);
    if (b2World* w = world->world()) {
        w->SetWarmStarting(true);
        w->SetContinuousPhysics(false);
    }
}

void LrGame::onEnter() {
    // The guard keeps a second onEnter from scheduling tick twice.
    if (!_scheduled) {
        schedule(schedule_selector(LrGame::tick), 0);
        _scheduled = true;
    }
    GameEngineMenuLayer::onEnter();
}

void LrGame::onExit() {
    GameEngineMenuLayer::onExit();
}

void LrGame::draw() {
    GameEngineMenuLayer::draw();
    GameEnginePhysicWorld::Instance()->draw();
}

void LrGame::setPoTestLine(GameEnginePhysicObject* object) { _poTestLine = object; }

// true enters the menu: the live race is closed, the level is dropped before reset(), and reset()
// in menu mode then builds no bike and an empty dirt list. false leaves it: the track is built
// before reset() so that reset() finds the level.
void LrGame::onMenuShow(bool show) {
    ScGame* game = scene();
    if (show) {
        if (game) game->hideTutorial();
        if (Multiplayer::Instance()->isConnected()) Multiplayer::Instance()->close();
        if (game) game->resetBackground(false);
        GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
        if (_stats) _stats->show(false);
        GameEngineAudio* audio = GameEngineAudio::Instance();
        audio->playBackgroundMusic("soundtrack.mp3", true);
        audio->setBackgroundMusicVolume(1.0f);
        _landscape = nullptr;
        reset();
        GameEngineAds::Instance()->setLocation("MainMenu");
        if (_bike) _bike->show(false);
        if (_ghost) _ghost->show(false);
        return;
    }

    GameEngineStorage* store = GameEngineStorage::Instance();
    // A connected game controller forces lean control on.
    if (GameEngineGameController::Instance()->connectedController() != 0) store->setValueForKeyBoolValue("Lean", true);
    if (Multiplayer::Instance()->isConnected()) Multiplayer::Instance()->setDelegate(this);
    if (_stats) _stats->show(true);
    GameEngineAudio::Instance()->postloadEffects();
    createTrack();
    if (Track* track = TrackManager::Instance()->selectedTrack(); track && track->theme()) {
        _gh->setAmbienceSound(track->theme()->ambience());
        _gh->setAmbienceVolume(track->theme()->ambienceVolume());
    }
    _gh->stopIngameMusic();
    reset();
    GameEngineStatistics::Instance()->incSpecialRatingCounter();
    GameEngineAds::Instance()->setLocation("Game");

    // With lean control the tutorial is always shown and its flags stay as they are. Otherwise it
    // is shown outside a live race when the lean setting changed, when it was never shown, or when
    // the track has no previous track; the flags then record that it was seen.
    const bool lean = store->getBoolValueForKey("Lean", false);
    Track* track = TrackManager::Instance()->selectedTrack();
    if (game) {
        if (lean) {
            game->showTutorial();
        } else if ((store->getBoolValueForKey("LeanChanged", false) || !store->getBoolValueForKey("TutorialShown", false) ||
                    (track && !track->previousTrack())) &&
                   !Multiplayer::Instance()->isConnected()) {
            game->showTutorial();
            store->setValueForKeyBoolValue("TutorialShown", true);
            store->setValueForKeyBoolValue("LeanChanged", false);
        }
    }
    if (_bike) _bike->show(true);
}

// This runs after the level has loaded, so configured times replace the ones the level's "Keys"
// set; the entry is found by the level's file path.
void LrGame::applyConfiguredStarTimes(Landscape* landscape) {
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    if (!config || !config->isDictionary()) return;
    const Value* levels = config->find("Levels");
    if (!levels || !levels->isDictionary()) return;
    const Value* entry = levels->find(landscape->filePath());
    if (!entry || !entry->isDictionary()) return;
    struct Key {
        const char* name;
        void (Landscape::*set)(float);
    };
    for (const Key& key : {Key{"seconds1Stars", &Landscape::setSeconds1Stars},
                           Key{"seconds2Stars", &Landscape::setSeconds2Stars},
                           Key{"seconds3Stars", &Landscape::setSeconds3Stars}}) {
        const Value* v = entry->find(key.name);
        if (!v) continue;
        const double seconds = v->doubleValue();
        // Rejects anything that is not a number or a text with a leading number, and NaN.
        if (!(v->isNumber() || (v->isString() && startsWithNumber(v->asString()))) || std::isnan(seconds)) {
            VMLog("Levels: %s of %s is not a number; the level's own is kept", key.name,
                  landscape->filePath().c_str());
            continue;
        }
        // Beyond the range of a float the time is an infinite one.
        (landscape->*key.set)(std::fabs(seconds) > double(FLT_MAX) ? float(std::copysign(INFINITY, seconds))
                                                                    : float(seconds));
    }
}

void LrGame::createTrack() {
    Track* track = TrackManager::Instance()->selectedTrack();
    _gh->setVehicleCount(0);
    // The previous level is released before the new one is built.
    _landscape = nullptr;
    Ref<Landscape> level = Landscape::landscape();
    level->setFilePath(track ? track->landscapePath() : std::string());
    if (track && track->data()) level->setData(*track->data());
    level->setLayer(this);
    level->setBezierBaseZOrder(kBezierBaseZOrder);
    level->setBezierMinimumFriction(kBezierMinimumFriction);
    level->setBezierMaximumRestitution(kBezierMaximumRestitution);
    level->setMinimumSpritePhysicsFriction(kMinimumSpritePhysicsFriction);
    level->setMinimumSpritePhysicsDensity(kMinimumSpritePhysicsDensity);
    level->setPhysicType(kTerrainPhysicType);
    level->setPhysicFilterGroupIndex(kTerrainFilterGroup);
    // Sheet order matters: index 0 is the default sheet and index 1 is the scenery sheet.
    level->spriteSheets().emplace_back(GameEngineSpriteSheet::defaultSpriteSheet());
    level->spriteSheets().emplace_back(_scenerySheet);
    _landscape = level;
    level->load();
    if (level->count() == 0) VMLog("race: the level \"%s\" has no nodes", level->filePath().c_str());
    DirtParticleManager::Instance()->remapSpritePhysicsForLandscape(level.get());

    // A scale of 0 means the level set none; it becomes 1 before the camera reads it.
    if (level->cameraStartScale() == 0) level->setCameraStartScale(1.0f);
    setCameraStartScale();
    setCameraStartPos();

    applyConfiguredStarTimes(level.get());
    _gh->setTime3Stars(level->seconds3Stars());
    _gh->setTime2Stars(level->seconds2Stars());
    _gh->setTime1Stars(level->seconds1Stars());

    _cinematicTimeLeft = 0;
    _cinematicTime = 0;
    setGameState(kStateLevelBuilt);

    GameEngineAnalytics* analytics = GameEngineAnalytics::Instance();
    analytics->logEvent("Tracks", "Track", track ? track->name() : std::string());
    BikeInfo* selected = BikeInfoManager::Instance()->selectedBike();
    analytics->logEvent("Bikes", "Bike", selected ? selected->name() : std::string());

    // A userData of 1 marks a level that starts on an up-elevator; any other value does not.
    _gh->setLevelStartsOnUpElevator(level->userData() == 1);
    _gh->setParticleBatchSize(level->particleBatchSize());
}

void LrGame::setCameraStartScale() {
    // Without a level the camera starts at scale 1. All three scale values and the camera are set
    // so no smoothing runs from an old scale.
    const float s = _landscape ? _landscape->cameraStartScale() : 1.0f;
    _gh->setCameraOverallScale(s);
    _gh->setCameraOverallScaleDestination(s);
    _gh->setCameraOverallScaleLastDynamic(s);
    GameEngineCamera::Instance()->setScale(s);
}

void LrGame::setCameraStartPos() {
    if (!_landscape) return;
    if (GameEngineLandscapeNode* start = _landscape->getNodeWithName("startPos"))
        GameEngineCamera::Instance()->setPosition(start->position());
}

// In menu mode the bike is removed, which destroys any previous one.
void LrGame::initBike() {
    if (isMenuMode()) {
        setBike(nullptr);
        return;
    }
    setBike(Bike::bikeWithDefinition(BikeInfoManager::Instance()->selectedBike(), CGPoint{200, 200}, this).get());
    // The bike takes its shape definitions from the level, or none without one.
    if (_bike) _bike->setPhysicShapeDefintionStorage(_landscape ? _landscape->physicShapeDefinitionStorage() : nullptr);
}

// The bike is placed h away from the start node along the node's rotated downward axis, then
// raised by the bike's spawn offset. Example: node at (300,100), rotation 0, height 40 gives a =
// -π/2 and a position of (300, 60 + offset). With rotation 90, a = -π, the bike goes to (260, 100
// + offset) and is turned by -90.
void LrGame::setBikeToStartPosition() {
    if (!_bike) return;
    GameEngineLandscapeNode* start = _landscape ? _landscape->getNodeWithName("startPos") : nullptr;
    if (!start) {
        _bike->setPosition(kDefaultStartPosition);
        return;
    }
    const CGPoint p = start->position();
    const double r = start->rotation();
    const double h = start->size().height;
    const double a = -(r + 90.0) * M_PI / 180.0;
    const int32_t spawnYOffset = _bike->spawnYOffset();
    _bike->setPosition(CGPoint{p.x + std::cos(a) * h, p.y + std::sin(a) * h + spawnYOffset});
    if (r != 0) _bike->setRotation(float(-r));
}

void LrGame::createBike() {
    setBikeToStartPosition();
    if (_ghost) _ghost->createGhost();
    createGhosts();
    // Ghost playback and recording belong to the ghost files, which this game
    // keeps by track name; the recorder stores under the track's name.
    GameEngineStorage* store = GameEngineStorage::Instance();
    _controlLean = store->getBoolValueForKey("Lean", false);
    // Accelerometer control and the accelerometer itself run only when lean control is off.
    if (_bike) _bike->setUseAccel(!_controlLean);
    GameEngineAccelerometer* accelerometer = GameEngineAccelerometer::Instance();
    if (!_controlLean)
        accelerometer->start();
    else
        accelerometer->stop();
}

// The menu flag is read once at the start, so every step below treats this reset as a menu reset
// or a race reset alike.
void LrGame::reset() {
    const bool menu = isMenuMode();
    GameEngineAds::Instance()->setLocation("Game");
    // The bike is made before the level is reset and before it is placed; createBike places it
    // again and then adds the ghosts.
    initBike();
    setBikeToStartPosition();
    _timeSinceOutOfScreen = 0;
    _touchBrake = nullptr;
    _touchAccel = nullptr;
    if (_landscape) _landscape->reset();
    if (!menu) createBike();
    if (_stats) {
        _stats->reset();
        _stats->show(!menu);
    }
    _gh->reset();
    setCameraStartScale();
    if (sceneDelegate()) {
        sceneDelegate()->setIsNewLevelRequested(false);
        sceneDelegate()->setIsRestartRequested(false);
    }
    GameEngineCamera::Instance()->reset();
    setCameraStartScale();
    setCameraStartPos();
    if (!menu) {
        GameEngineKamcord::Instance()->startRecording();
        if (_stats) _stats->show();
    }
    // Ready by default; a live race then moves on to start synchronisation.
    setGameState(kStateReady);
    _transitionTime = 0;
    _prevPlayerSightX = kNoCameraValue;
    _prevPlayerCamY = kNoCameraValue;
    allowBirdsToPerch();
    if (!menu) showLevelHint();
    if (_bike) _bike->reset();
    if (_ghost) _ghost->reset();
    if (!menu) {
        if (Multiplayer::Instance()->isConnected()) setGameState(kStateStartSync);
        if (ScGame* game = scene()) game->resetBackground(true);
    }
    BikeInfoManager::Instance()->markUnlockBikes();
    TrackManager::Instance()->markUnlockPacks();
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    if (b2World* w = world->world()) {
        w->SetGravity(b2Vec2(0, float(GameEnginePhysicWorld::kGravityY)));
        w->SetAllowSleeping(true);
        w->ClearForces();
    }
    // The level's dirt textures; without a level (the menu) the list is empty.
    DirtParticleManager* dirt = DirtParticleManager::Instance();
    // Example: the names "a", "", "c" give the list ["a"].
    std::vector<std::string> textures;
    if (_landscape) {
        for (const std::string* t : {&_landscape->particle1(), &_landscape->particle2(), &_landscape->particle3()}) {
            if (t->empty()) break;  // the list ends at the first missing name
            textures.push_back(*t);
        }
    }
    dirt->setParticleTextures(textures);
    MetalSoundPlayer::Instance()->reset();
    // The sound stream is created only when the vehicle count is nonzero; createTrack sets it to
    // 0.
    if (_gh->vehicleCount() != 0) MetalSoundPlayer::Instance()->createStream();
    dirt->reset();
}

// The hint starts 80 points up and slides to 0 in 0.4 s. Stopping earlier actions cancels a hide
// that is still running, so its hideHint call cannot fire after the show.
void LrGame::showLevelHint() {
    if (!_lrLevelHint) return;
    _lrLevelHint->updateWithLandscape(_landscape.get());
    _lrLevelHint->show();
    _lrLevelHint->setPosition(CGPoint{0, 80});
    _lrLevelHint->stopAllActions();
    _lrLevelHint->runAction(CCMoveTo::actionWithDuration(0.4, CGPoint{0, 0}).get());
    GameEngineAds::Instance()->setForceHide(true);
}

// Animated, the hint slides up 80 points in 0.8 s and then hides itself. Ads are let out of
// force-hide either way, even without a hint.
void LrGame::hideLevelHint(bool animated) {
    if (_lrLevelHint && _lrLevelHint->visible()) {
        _lrLevelHint->stopAllActions();
        if (animated) {
            _lrLevelHint->runAction(
                CCSequence::actionOne(CCMoveTo::actionWithDuration(0.8, CGPoint{0, 80}).get(),
                                      CCCallFunc::actionWithTarget(_lrLevelHint, callfunc_selector(LrLevelHint::hideHint)).get())
                    .get());
        } else {
            _lrLevelHint->hide();
        }
    }
    GameEngineAds::Instance()->setForceHide(false);
}

void LrGame::onPause(bool pause) {
    ScGame* game = scene();
    if (pause) {
        hideLevelHint(false);
        GameEngineKamcord::Instance()->pauseRecording();
        if (game) game->tutorialVisability(false);
        if (_bike) _bike->onGamePause();
        GameEngineAds::Instance()->setLocation("Pause");
        return;
    }
    if (game) game->tutorialVisability(true);
    if (_bike) _bike->onGameContinue();
    GameEngineKamcord::Instance()->resumeRecording();
    GameEngineAds::Instance()->setLocation("Game");
}

void LrGame::onApplicationSuspend() {
    // Only a race in a pausable state is paused; in the menu, or after the run has ended,
    // suspending does nothing.
    if (isMenuMode() || !isPausableState()) return;
    if (ScGame* game = scene()) game->fadeOutTutorial();
    if (sceneDelegate()) sceneDelegate()->pauseGame("LrPause");
}

// Returns false to leave the key to others: in the menu, or when the race cannot be paused. While
// paused, the key closes the pause layer and resumes.
bool LrGame::onBackKey() {
    if (isMenuMode()) return false;
    if (!isPaused()) {
        if (!isPausableState()) return false;
        onApplicationSuspend();
        GameEngineAudio::Instance()->playEffect("click.wav");
        return true;
    }
    sceneDelegate()->hideLayerWithName("LrPause");
    sceneDelegate()->resumeGame();
    return true;
}

// Loads the selected bike's model file anew. It is true when either wheel is held by a Box2D wheel
// joint, and false with no selected bike, when the model fails to load, or when neither joint is a
// wheel joint.
bool LrGame::hasCurrentBikeAnySuspension() const {
    BikeInfo* info = BikeInfoManager::Instance()->selectedBike();
    if (!info) return false;
    Ref<GameEnginePhysicModel> model = makeRef<GameEnginePhysicModel>();
    if (!model->initFromFile(info->model())) return false;
    for (const char* name : {"jtWheelRear", "jtWheelFront"}) {
        if (b2Joint* joint = model->getJoint(name); joint && joint->GetType() == e_wheelJoint) return true;
    }
    return false;
}
