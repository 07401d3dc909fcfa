/*
 * Runs the game in this process and rides one track at a time through it. start brings up the
 * video system and the app delegate, then pumps frames until the game scene shows; stop releases
 * the keys and tears it all down, and the destructor calls it. ride runs rideOnce once per tuning
 * variant of the mode and keeps the best result. rideOnce selects the track and bike, leaves the
 * menu, waits for the bike to settle, then each tick sends the pilot's keys as controller key
 * events and advances a fixed clock. It classifies the end from the death reason and returns to
 * the menu for the next ride.
 */
#include "TrackBot.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCDirector.h"
#include "CCDisplayLink.h"
#include "CCGLView.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCScreenshot.h"
#include "Clock.h"
#include "GameClasses.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineGameController.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameTestDriver.h"
#include "Landscape.h"
#include "LrGame.h"
#include "ScGame.h"
#include "TaskQueue.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {
// Each step advances the clock, and the scheduler when not drawing, by this amount, so race time
// moves 1/60 s per frame.
constexpr double kStep = 1.0 / 60.0;
// Frames the bike may take to settle on its start.
constexpr int kSettleFrames = 120;
// Frames the game may take to show its game scene.
constexpr int kStartFrames = 3000;
// A ride without star times stops after this long.
constexpr double kNoStarTimesLimit = 150;

// Null while the running scene is not the game scene, as during the start-up screens.
ScGame* gameScene() { return dynamic_cast<ScGame*>(CCDirector::sharedDirector()->runningScene()); }
}  // namespace

// Returns "?" for a value outside the four modes.
const char* modeName(PilotMode mode) {
    switch (mode) {
        case PilotMode::Standard: return "standard";
        case PilotMode::Fast: return "fast";
        case PilotMode::Careful: return "careful";
        case PilotMode::Stunt: return "stunt";
    }
    return "?";
}

TrackBot::TrackBot(TrackBotOptions options) : _options(std::move(options)) {}

// stop returns at once unless start got as far as setting _started.
TrackBot::~TrackBot() { stop(); }

bool TrackBot::start(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    GameRegisterClasses();
    _app = makeRef<GameEngineAppDelegate>();
    if (!_app->applicationDidFinishLaunching()) {
        error = "no usable OpenGL ES 2.0 window";
        return false;
    }
    // Set before the wait so that stop also tears down a game whose scene never showed.
    _started = true;
    // The start-up screens run drawn until the game scene shows.
    for (int i = 0; i < kStartFrames && !gameScene(); ++i) {
        MainThreadQueue::shared().drain();
        Clock::advance(kStep);
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
    }
    if (!gameScene() || !LrGame::current()) {
        error = "the game scene did not show";
        return false;
    }
    // A connected controller: the race takes its lean from keys.
    GameEngineGameController::Instance()->setConnectedController(kGameEngineControllerPlatform);
    return true;
}

void TrackBot::stop() {
    if (!_started) return;
    _started = false;
    // Releases all four controller keys so none stays held through shutdown.
    for (int key : {1, 2, 11, 14}) GameEngineGameController::Instance()->notifyKeyEvent(key, false);
    if (_app) _app->applicationWillTerminate();
    CCDirector::sharedDirector()->end();
    _app = nullptr;
    SDL_Quit();
}

// When drawing, the display link fires the frame; otherwise only the scheduler is updated, with
// nothing drawn.
void TrackBot::step() {
    MainThreadQueue::shared().drain();
    Clock::advance(kStep);
    CCDirector* director = CCDirector::sharedDirector();
    if (_options.draw) {
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
        return;
    }
    director->scheduler()->update(kStep);
}

// Hides a shown summary and brings back the menu, with one step so the change takes effect before
// the next ride.
void TrackBot::backToMenu() {
    ScGame* scene = gameScene();
    if (!scene) return;
    if (scene->getLayerWithName("LrSummary")) scene->hideLayerWithName("LrSummary");
    if (!scene->isMenuActive()) scene->showMenu("LrMenu");
    step();
}

// Variant 0 is always taken. A later one replaces it only if it finished and the best so far did
// not, or finished faster: v0 crashed, v1 finished in 40 s, v2 in 38 s gives v2. Unloadable,
// not-in-table and no-bike end the loop early, since every variant would give the same.
TrackBotResult TrackBot::ride(const std::string& pack, const std::string& file) {
    const int variants = TrackPilot::variantCount(_options.mode);
    TrackBotResult best;
    for (int v = 0; v < variants; ++v) {
        TrackBotResult r = rideOnce(pack, file, TrackPilot::tuningFor(_options.mode, v));
        const bool better = v == 0 || (r.result == "finished" && (best.result != "finished" || r.time < best.time));
        if (better) best = r;
        if (r.result == "unloadable" || r.result == "not-in-table" || r.result == "no-bike") break;
    }
    return best;
}

TrackBotResult TrackBot::rideOnce(const std::string& pack, const std::string& file, const PilotTuning& tuning) {
    TrackBotResult r;
    TrackManager* manager = TrackManager::Instance();
    // The result keeps its default "not-in-table" here.
    if (!manager->setCurrentPack(pack, file)) {
        r.problem = "no track \"" + file + "\" in the pack \"" + pack + "\"";
        return r;
    }
    Track* track = manager->selectedTrack();
    r.number = track->name();
    TrackPack* trackPack = track->trackPack();
    // A pack's required bike wins over the option.
    r.bike = trackPack && !trackPack->requiredBike().empty() ? trackPack->requiredBike() : _options.bike;
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    BikeInfo* bike = bikes->getBikeWithName(r.bike);
    if (!bike) {
        r.result = "no-bike";
        r.problem = "no bike named \"" + r.bike + "\"";
        return r;
    }
    bikes->setSelectedBike(bike);
    // Reseeded with 1 before every ride, so variants and reruns start from the same seed.
    GameTestDriver::seed(1);
    // The stunt counters the bike writes, to tell which ones this ride raised.
    static const char* kCounters[] = {"FrontFlip360", "FrontFlip720", "BackFlip360", "BackFlip720",
                                      "Wheelie50",    "Wheelie100",   "Wheelie200"};
    GameEngineStorage* store = GameEngineStorage::Instance();
    // Counter values before the ride, compared at its end to list the ones raised.
    int before[7];
    for (int i = 0; i < 7; ++i) before[i] = store->getIntValueForKey(kCounters[i], 0);

    ScGame* scene = gameScene();
    LrGame* game = LrGame::current();
    if (!scene || !game) {
        r.result = "unloadable";
        r.problem = "the game scene is gone";
        return r;
    }
    if (!scene->isMenuActive()) backToMenu();
    // As the track selection does: the menu hides and the race is built.
    scene->hideLayerWithNameCreateIfNonExist("LrMenu", false);
    scene->hideMenu();
    step();
    Landscape* level = game->landscape();
    // A landscape with no nodes counts as not loaded.
    if (!level || level->nodesDict().empty()) {
        r.result = "unloadable";
        r.problem = "the level \"" + file + "\" did not load";
        backToMenu();
        return r;
    }
    GameHelper* gh = game->gh();
    // A star time of 0 means the track has none.
    r.seconds3 = gh->time3Stars(), r.seconds2 = gh->time2Stars(), r.seconds1 = gh->time1Stars();
    int settle = 0;
    // Waits until a bike exists with a nonzero state, at most 120 frames (2 s).
    while ((!game->bike() || game->bike()->state() == 0) && settle < kSettleFrames) {
        step();
        ++settle;
    }
    if (!game->bike() || game->bike()->state() == 0) {
        r.result = "unsettled";
        r.problem = "the bike was not ready within " + std::to_string(kSettleFrames) + " frames";
        backToMenu();
        return r;
    }

    GameEngineGameController* keys = GameEngineGameController::Instance();
    PilotKeys held;
    // Sends a key event only where the wanted state differs from the held one, then records it as
    // held.
    auto apply = [&](const PilotKeys& want) {
        auto change = [&](int code, bool now, bool before) {
            if (now != before) keys->notifyKeyEvent(code, now);
        };
        change(1, want.throttle, held.throttle);
        change(2, want.brake, held.brake);
        change(11, want.leanBack, held.leanBack);
        change(14, want.leanFore, held.leanFore);
        held = want;
    };
    // The first press starts the run.
    PilotKeys go;
    go.throttle = true;
    apply(go);
    step();

    // With a one-star time of 60 s the ride stops at 90 s; with none at 150 s.
    const double limit = r.seconds1 > 0 ? 1.5 * r.seconds1 : kNoStarTimesLimit;
    TrackPilot pilot(_options.mode, tuning);
    pilot.learnLevel(*level);
    b2World* world = GameEnginePhysicWorld::Instance()->world();
    bool shot = false;
    // Ends when the race leaves the racing state, the time reaches the limit, or the bike is gone.
    while (game->gameState() == LrGame::kStateRacing && gh->currentTime() < limit) {
        Bike* b = game->bike();
        if (!b) break;
        apply(pilot.decide(b, world, kStep));
        step();
        ++r.frames;
        r.longestAir = std::max(r.longestAir, double(b->airTime()));
        // At most one screenshot per ride, and only when frames are drawn.
        if (_options.draw && !shot && _options.screenshotAt >= 0 && gh->currentTime() >= _options.screenshotAt) {
            shot = true;
            if (!ccSaveViewToPNG(CCDirector::sharedDirector()->view(), _options.screenshotFile))
                r.problem = "cannot write " + _options.screenshotFile;
        }
    }
    // Releases every held key before the result is read.
    apply(PilotKeys{});
    r.backFlips = pilot.backFlips();
    switch (gh->deathReason()) {
        case GameHelper::kDeathGoal: {
            r.result = "finished";
            r.time = gh->currentTime();
            const double t = r.time;
            // Checked from three stars down, skipping zero times: with times 30, 40 and 60 s, a
            // ride of 35 s gets 2.
            r.stars = r.seconds3 > 0 && t < r.seconds3 ? 3 : r.seconds2 > 0 && t < r.seconds2 ? 2 : r.seconds1 > 0 && t < r.seconds1 ? 1 : 0;
            // The summary records the result as after a played race.
            for (int i = 0; i < 60 && game->gameState() != LrGame::kStateSummary; ++i) step();
            break;
        }
        case GameHelper::kDeathCrash: r.result = "crashed"; r.time = gh->currentTime(); break;
        case GameHelper::kDeathFellOut: r.result = "fell"; r.time = gh->currentTime(); break;
        default:
            // A bike that crashed without a death reason (a hard landing)
            // ends the run too: that is no timeout.
            r.result = game->bike() && game->bike()->isCrashed() ? "crashed" : "timeout";
            r.time = gh->currentTime();
            break;
    }
    // Unfinished rides note the bike's end position, truncated to whole points.
    if (game->bike() && r.result != "finished") {
        const CGPoint p = game->bike()->getPosition();
        r.problem = "ended at x " + std::to_string(int(p.x)) + " y " + std::to_string(int(p.y));
    }
    // Lists the counters whose value rose during this ride, in table order.
    for (int i = 0; i < 7; ++i)
        if (store->getIntValueForKey(kCounters[i], 0) > before[i])
            r.counters += (r.counters.empty() ? "" : ",") + std::string(kCounters[i]);
    backToMenu();
    return r;
}
