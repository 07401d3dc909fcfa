// ghostrun record|play LEVEL BIKE BUNDLE DOCUMENTS FRAMES KEYS POSES [SHOT-TICK SHOT-FILE]
//
// Rides LEVEL on BIKE headless with a fixed step and seed 1. KEYS is a
// script of "FRAME down|up NAME" lines. POSES gets one line per race tick in
// states 3 and 4: the tick, then x y rotation scale-x scale-y of three
// sprites (%.17g).
//   record: the race's ghost recorder records each such tick; the lines are
//           the bike's frame, front wheel and rear wheel sprites. At the end
//           the recorder is saved ("<track>_ghost.bin").
//   play:   the player's bike is hidden; a ghost bike plays the track's
//           "<track>_ghost.bin" tick by tick; the lines are its three ghost
//           sprites. SHOT-FILE gets a screenshot of the frame after
//           the ghost's tick SHOT-TICK was played.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Bike.h"
#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCEventPump.h"
#include "CCGLView.h"
#include "CCScreenshot.h"
#include "CCSprite.h"
#include "Clock.h"
#include "DeviceProfile.h"
#include "GameClasses.h"
#include "GameControllerInput.h"
#include "GameEngineAppDelegate.h"
#include "GameEnginePhysicObject.h"
#include "GameTestDriver.h"
#include "Ghost.h"
#include "LrGame.h"
#include "Track.h"
#include "TrackManager.h"

namespace {

struct KeyEvent {
    uint64_t frame;
    bool down;
    std::string key;
};

void writePose(FILE* out, const CCSprite* s) {
    if (!s) {
        fprintf(out, " - - - - -");
        return;
    }
    fprintf(out, " %.17g %.17g %.9g %.9g %.9g", s->position().x, s->position().y, double(s->rotation()),
            double(s->scaleX()), double(s->scaleY()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9 && argc != 11) {
        fprintf(stderr, "usage: ghostrun record|play LEVEL BIKE BUNDLE DOCUMENTS FRAMES KEYS POSES [SHOT-TICK SHOT-FILE]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const bool play = mode == "play";
    if (!play && mode != "record") return 2;
    const uint64_t frames = strtoull(argv[6], nullptr, 10);
    const int32_t shotTick = argc == 11 ? int32_t(strtol(argv[9], nullptr, 10)) : -1;
    bool shotDue = false;
    const std::string shotFile = argc == 11 ? argv[10] : "";
    std::vector<KeyEvent> keys;
    {
        std::ifstream in(argv[7]);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            KeyEvent e{};
            std::string kind;
            if (fields >> e.frame >> kind >> e.key) {
                e.down = kind == "down";
                keys.push_back(e);
            }
        }
    }
    FILE* poses = fopen(argv[8], "w");
    if (!poses) return 1;

    AppPaths::setBundleDirectory(argv[4]);
    AppPaths::setDocumentsDirectory(argv[5]);
    DeviceProfile::setCurrent("iphone5");
    Clock::setManual();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    GameRegisterClasses();
    GameTestDriver::seed(1);
    GameTestDriver::requestRace(argv[2], argv[3]);
    Ref<GameEngineAppDelegate> app = makeRef<GameEngineAppDelegate>();
    if (!app->applicationDidFinishLaunching()) return 1;
    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    Ref<CCGLView> view(app->window());
    CCEventPump pump(view.get());
    pump.setApplicationDelegate(app.get());
    pump.setKeyListener(GameControllerInput::handleKeyName);
    GameControllerInput::start();

    Ref<Bike> ghostBike;
    Ref<Ghost> player;
    Ref<Ghost> recorder;
    size_t nextKey = 0;
    int exitCode = 0;
    while (director->totalFrames() < frames) {
        if (!pump.pump()) break;
        const uint64_t frame = director->totalFrames() + 1;
        for (; nextKey < keys.size() && keys[nextKey].frame <= frame; ++nextKey)
            pump.key(keys[nextKey].key, keys[nextKey].down);
        CCDisplayLink* link = CCDisplayLink::active();
        if (!link) break;
        Clock::advance(link->frameInterval() / 60.0);
        link->fire(Clock::now());

        LrGame* game = LrGame::current();
        if (!game || !game->bike()) continue;
        if (play && !player) {
            // The ghost bike and its player, made once the race stands.
            ghostBike = Bike::ghost();
            Track* track = TrackManager::Instance()->selectedTrack();
            player = Ghost::ghostWithBikeFromStorage(ghostBike.get(), track ? track->name() : "");
            if (!player->hasData() || !ghostBike->spGhostBody()) {
                fprintf(stderr, "ghostrun: no ghost to play\n");
                exitCode = 1;
                break;
            }
        }
        if (play) game->bike()->setVisible(false);
        const int32_t state = game->gameState();
        const bool running = state == LrGame::kStateRacing || state == LrGame::kStateRunEnded;
        if (running && !play) {
            recorder = game->ghostRecord();
            if (!recorder) continue;
            recorder->record(false);
            Bike* bike = game->bike();
            fprintf(poses, "%d", recorder->tick());
            writePose(poses, bike->poBikeFrame() ? bike->poBikeFrame()->sprite() : nullptr);
            writePose(poses, bike->poWheelFront() ? bike->poWheelFront()->sprite() : nullptr);
            writePose(poses, bike->poWheelRear() ? bike->poWheelRear()->sprite() : nullptr);
            fprintf(poses, "\n");
        } else if (running && play) {
            // In step with the race's own ghosts, which tick in these states.
            player->newTick();
            player->playback();
            fprintf(poses, "%d", player->tick());
            writePose(poses, ghostBike->spGhostBody());
            writePose(poses, ghostBike->spGhostWheelFront());
            writePose(poses, ghostBike->spGhostWheelRear());
            fprintf(poses, "\n");
        }
        if (shotDue) {
            // This frame drew the ghost as played after the frame before.
            shotDue = false;
            if (!ccSaveViewToPNG(view.get(), shotFile)) exitCode = 1;
        }
        if (play && running && player->tick() == shotTick && !shotFile.empty()) shotDue = true;
    }
    if (recorder && !recorder->save()) exitCode = 1;
    fclose(poses);
    GameControllerInput::stop();
    if (!pump.quitRequested()) app->applicationWillTerminate();
    pump.setApplicationDelegate(nullptr);
    player = nullptr;
    ghostBike = nullptr;
    recorder = nullptr;
    view = nullptr;
    app = nullptr;
    SDL_Quit();
    return exitCode;
}
