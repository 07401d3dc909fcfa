// velmoratrix: reads the command line, hands the launch to the application
// delegate and runs the frames.

#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ctime>
#include <unistd.h>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCEventPump.h"
#include "CCGLView.h"
#include "CCScene.h"
#include "CCScreenshot.h"
#include "Clock.h"
#include "DeviceProfile.h"
#include "GameClasses.h"
#include "GameControllerInput.h"
#include "GameTestDriver.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineScene.h"
#include "LiveRaceDriver.h"
#include "InputScript.h"
#include "LrGame.h"
#include "NodeDump.h"
#include "SoundDump.h"
#include "TestScene.h"

namespace {
// A printf format, not plain text: printUsage fills its one %s, on the --scene line, with the
// registered scene names. Any literal percent sign added to this text must be written as %% or it
// will consume an argument that is not there.
const char* kUsage =
    "usage: velmoratrix [options]\n"
    "  --device NAME       device to pretend to be: iphone5 (default, 1136x640), iphone4 (960x640), ipad (1024x768)\n"
    "  --bundle DIR        resource folder\n"
    "  --documents DIR     folder for saved data\n"
    "  --frames N          quit after N frames\n"
    "  --fixed-step        every frame advances exactly 1/60 s (repeatable runs)\n"
    "  --input FILE        play a script of touches and keys, one event a line:\n"
    "                        FRAME touch-begin X Y\n"
    "                        FRAME touch-move X Y\n"
    "                        FRAME touch-end X Y\n"
    "                        FRAME key-down NAME\n"
    "                        FRAME key-up NAME\n"
    "                        FRAME screenshot FILE   (save that frame as a PNG image)\n"
    "                        FRAME dump FILE         (write that frame's visible nodes)\n"
    "                        FRAME sounds FILE       (write the sounds playing after that frame)\n"
    "                        FRAME wait LAYER        (later frames count from when that menu layer shows)\n"
    "                        FRAME wait-racing       (later frames count from when a run's clock starts)\n"
    "                      X Y are points from the view's top-left corner; NAME is a key name (Left, Escape, A);\n"
    "                      an event at frame N arrives before frame N (the first frame is 1) is drawn, a\n"
    "                      screenshot or dump is taken once it is drawn; lines starting with # are comments\n"
    "  --screenshot FILE   write the last frame as a PNG image\n"
    "  --scene NAME        start an engine test scene in place of the game: %s\n"
    "  --exit-at-scene NAME  quit after the first frame that shows the scene NAME (a class name,\n"
    "                      such as ScGame); fail when --frames runs out first\n"
    "  --level NAME        the level a scene loads (e.g. --scene LandscapeTest --level devFlat); without\n"
    "                      --scene the game rides that level at once: the first track of the table with\n"
    "                      that level file, else a test track named after it; a name that is neither a\n"
    "                      track of the table nor a level file of the bundle is refused\n"
    "  --bike NAME         the bike to ride (e.g. \"Dirt Bike\"); without --scene the race starts at once;\n"
    "                      a name the bike table lacks is refused\n"
    "  --seed N            seed the random numbers (repeatable runs)\n"
    "  --live-race NAME    from the first main menu on, look for a live race on the local network with\n"
    "                      a copy started with the same NAME (input scripts: \"FRAME wait LAYER\")\n"
    "  --live-invite ID    from the first main menu on, invite the player with that player id (see\n"
    "                      LocalGameService.plist) to a live race on the local network\n"
    "  --live-accept       from the first main menu on, join the live race of a player on the local\n"
    "                      network who invites this copy's player\n"
    "  --stats             show frame rate, frame time and draw calls in the bottom-left corner\n"
    "  --help              show this text\n"
    "keys: Up/W throttle, Down/S brake, Left/A lean back, Right/D lean forward, Enter/Space start or\n"
    "      retry (A), Backspace back (B), R (X), G next track (Y), Escape pause\n";

// The parsed command line, with the defaults used when an option is absent. --bundle and
// --documents are not kept here because parsing hands them straight to AppPaths, and --level goes
// both here and to setTestSceneLevel.
struct Options {
    std::string device = "iphone5";
    std::string input;
    std::string screenshot;
    std::string scene;  // empty: the game
    std::string exitAtScene;
    // Negative means no frame limit. Parsing accepts only 1 or more, so the main loop's frames < 0
    // test picks out exactly the case where --frames was not given.
    long long frames = -1;
    bool fixedStep = false;
    bool stats = false;
    std::string level;
    std::string liveRace;
    std::string liveInvite;
    bool liveAccept = false;
    std::string bike;
    // Stays empty unless --seed is given. In that case GameTestDriver::seed runs before the
    // application delegate is created.
    std::optional<uint32_t> seed;
};

// The scene list comes from testSceneNames() at call time, so the help text shows whatever scenes
// have registered by then, sorted.
void printUsage(FILE* out) { fprintf(out, kUsage, testSceneNames().c_str()); }

// Prints the message and then the full usage text to stderr. Callers return its 2 at once, the
// same exit status main uses for a bad bundle, level, bike or input script.
int usageError(const std::string& message) {
    fprintf(stderr, "velmoratrix: %s\n", message.c_str());
    printUsage(stderr);
    return 2;
}

// Why the folder cannot serve as the bundle, or nothing when it can.
std::string bundleProblem(const std::string& dir) {
    // The error_code overloads keep a missing or unreadable path from throwing. Such an error
    // makes the check false, which reports the folder as missing or as lacking Info.plist.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return "bundle folder \"" + dir + "\" does not exist";
    if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / "Info.plist", ec))
        return "bundle folder \"" + dir + "\" holds no Info.plist";
    return {};
}

// Seconds since the process started, from the kernel's record of its start.
double secondsSinceProcessStart() {
    // Returns -1 when the stat file cannot be opened or holds no ')'. logLastFrame prints that -1
    // as it is.
    FILE* f = fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buffer[1024];
    // Reads at most one byte less than the buffer holds, so the terminator written next always
    // fits.
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    // The start time is field 22; the command name (field 2) may hold spaces,
    // so count from its closing parenthesis.
    const char* p = strrchr(buffer, ')');
    if (!p) return -1;
    unsigned long long startTicks = 0;
    // The ')' closes field 2, so each later space starts the next field. For example, in ") S 1
    // ..." the space after ')' opens field 3, the state letter, and the twentieth space opens
    // field 22.
    int field = 2;
    for (const char* c = p + 1; *c; ++c) {
        if (*c == ' ') {
            ++field;
            if (field == 22) {
                // The start time is in clock ticks counted from boot.
                startTicks = strtoull(c + 1, nullptr, 10);
                break;
            }
        }
    }
    struct timespec now;
    // Both CLOCK_BOOTTIME and the stat start time count from boot, so their difference is the run
    // time. Start ticks are turned into seconds with the tick rate: 250 ticks at 100 per second is
    // 2.5 s after boot.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

// The run's last frame: how long the process has run and its peak memory.
void logLastFrame(uint64_t frame) {
    struct rusage usage {};
    // On Linux ru_maxrss is given in kilobytes, which is why the message says kB.
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "velmoratrix: last frame %llu, %.3f s since start, peak RSS %ld kB\n",
            static_cast<unsigned long long>(frame), secondsSinceProcessStart(), usage.ru_maxrss);
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are read in order, and a value-taking option consumes the argument after it. The
    // first missing value, bad value or unknown option ends the program with status 2, before SDL
    // is started.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // On success this moves i onto the consumed value, so the for loop's ++i lands on the next
        // option. It returns false when the option is the last argument, as with a lone
        // "--frames".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--device") {
            if (!value(options.device)) return usageError("--device needs a name");
            // The name is checked here so a bad one fails before any window opens, but
            // DeviceProfile::setCurrent is applied only after every option has been read.
            if (!DeviceProfile::named(options.device)) return usageError("unknown device \"" + options.device + "\"");
        } else if (arg == "--bundle") {
            if (!value(v)) return usageError("--bundle needs a folder");
            // Applied immediately, so a later --bundle overrides an earlier one. The folder itself
            // is only checked after the loop.
            AppPaths::setBundleDirectory(v);
        } else if (arg == "--documents") {
            if (!value(v)) return usageError("--documents needs a folder");
            AppPaths::setDocumentsDirectory(v);
        } else if (arg == "--frames") {
            if (!value(v)) return usageError("--frames needs a number");
            char* end = nullptr;
            options.frames = strtoll(v.c_str(), &end, 10);
            // strtoll leaves end at the first character it did not use. So "10x" is refused by
            // *end, "" by v.empty(), and 0 or a negative count by the < 1 test.
            if (v.empty() || *end || options.frames < 1) return usageError("bad frame count \"" + v + "\"");
        } else if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--input") {
            if (!value(options.input)) return usageError("--input needs a file");
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return usageError("--screenshot needs a file");
        } else if (arg == "--level") {
            std::string level;
            if (!value(level) || level.empty()) return usageError("--level needs a level name");
            // The name is stored twice: test scenes read it through testSceneLevel(), and
            // options.level drives the immediate race when no --scene is given.
            setTestSceneLevel(level);
            options.level = level;
        } else if (arg == "--bike") {
            if (!value(options.bike) || options.bike.empty()) return usageError("--bike needs a bike name");
        } else if (arg == "--live-race") {
            if (!value(options.liveRace) || options.liveRace.empty()) return usageError("--live-race needs a name");
        } else if (arg == "--live-invite") {
            if (!value(options.liveInvite) || options.liveInvite.empty())
                return usageError("--live-invite needs a player id");
        } else if (arg == "--live-accept") {
            options.liveAccept = true;
        } else if (arg == "--seed") {
            if (!value(v)) return usageError("--seed needs a number");
            char* end = nullptr;
            unsigned long long seed = strtoull(v.c_str(), &end, 10);
            // strtoull accepts a leading minus and would turn "-1" into a huge value, so the v[0]
            // check refuses it. Values above 4294967295 are refused because the stored seed is 32
            // bits.
            if (v.empty() || *end || v[0] == '-' || seed > 0xFFFFFFFFull) return usageError("bad seed \"" + v + "\"");
            options.seed = uint32_t(seed);
        } else if (arg == "--scene") {
            if (!value(options.scene)) return usageError("--scene needs a name");
            // Only names that isTestSceneName accepts pass, so makeTestScene later receives a name
            // it knows.
            if (!isTestSceneName(options.scene)) return usageError("unknown scene \"" + options.scene + "\"");
        } else if (arg == "--exit-at-scene") {
            if (!value(options.exitAtScene) || options.exitAtScene.empty())
                return usageError("--exit-at-scene needs a scene name");
        } else {
            return usageError("unknown option \"" + arg + "\"");
        }
    }

    // Without its bundle the game would open a black window and fail at
    // every file it reads; a folder with no "Info.plist" is not a bundle.
    if (std::string problem = bundleProblem(AppPaths::bundleDirectory()); !problem.empty()) {
        fprintf(stderr, "velmoratrix: %s\n", problem.c_str());
        return 2;
    }

    // Without a scene the level and the bike are ridden at once: a name of
    // neither would start a race on an empty level or on another bike.
    if (options.scene.empty()) {
        // Checked only without --scene, because only then do the level and bike start a race at
        // once. Both problems are computed, and the first non-empty one is printed with status 2.
        for (const std::string& problem : {GameTestDriver::levelProblem(options.level),
                                           GameTestDriver::bikeProblem(options.bike)}) {
            if (problem.empty()) continue;
            fprintf(stderr, "velmoratrix: %s\n", problem.c_str());
            return 2;
        }
    }

    // The script is read and checked before SDL starts, so a malformed file fails without opening
    // a window.
    std::vector<InputEvent> script;
    if (!options.input.empty()) {
        std::string error;
        if (!readInputScript(options.input, script, error)) {
            fprintf(stderr, "velmoratrix: %s\n", error.c_str());
            return 2;
        }
    }

    // Counted after parsing, so the exclusion holds in any order on the command line. Any two of
    // the three options give status 2.
    if (int(!options.liveRace.empty()) + int(!options.liveInvite.empty()) + int(options.liveAccept) > 1)
        return usageError("--live-race, --live-invite and --live-accept exclude each other");
    DeviceProfile::setCurrent(options.device);
    // With a manual clock, time moves only when the loop calls Clock::advance. That is what makes
    // --fixed-step runs repeatable.
    if (options.fixedStep) Clock::setManual();

    // Reached only after every option, the bundle, the level, the bike and the script have passed
    // their checks.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "velmoratrix: cannot start the video system: %s\n", SDL_GetError());
        return 1;
    }

    GameRegisterClasses();
    // The seed and the race request are set before the delegate is created and launched.
    if (options.seed) GameTestDriver::seed(*options.seed);
    // A race is requested only without --scene and only when a level or a bike was named.
    if (options.scene.empty() && (!options.level.empty() || !options.bike.empty()))
        GameTestDriver::requestRace(options.level, options.bike);
    Ref<GameEngineAppDelegate> app = makeRef<GameEngineAppDelegate>();
    if (!options.scene.empty()) {
        std::string scene = options.scene;
        // The maker runs later, at launch, so it captures its own copy of the scene name.
        app->viewController()->setFirstSceneMaker([scene] { return makeTestScene(scene); });
    }
    // A false launch ends the run with status 1 after shutting SDL down again.
    if (!app->applicationDidFinishLaunching()) {
        fprintf(stderr, "velmoratrix: cannot start: no usable OpenGL ES 2.0 window (see the log above)\n");
        SDL_Quit();
        return 1;
    }
    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    director->setDisplayStats(options.stats);
    // Held in a Ref so the view can be released explicitly before SDL_Quit at the end.
    Ref<CCGLView> view(app->window());

    CCEventPump pump(view.get());
    // The pump is given the delegate here, and it is cleared again before the delegate is released
    // at the end.
    pump.setApplicationDelegate(app.get());
    // Keyboard and game controllers become the game controller's keys.
    pump.setKeyListener([](const std::string& key, bool down) {
        // The live-race driver sees every key first. Only keys it does not take go on to
        // GameControllerInput.
        if (!LiveRaceDriver::handleKey(key, down)) GameControllerInput::handleKeyName(key, down);
    });
    if (!options.liveRace.empty()) LiveRaceDriver::start(options.liveRace);
    if (!options.liveInvite.empty()) LiveRaceDriver::startInviting(options.liveInvite);
    if (options.liveAccept) LiveRaceDriver::startAccepting();
    GameControllerInput::start();
    // Vsync is trusted only when the swap interval is 1 and the video driver is not "offscreen".
    // Otherwise the loop paces frames itself with SDL_Delay.
    bool vsync = SDL_GL_GetSwapInterval() == 1 && strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0;
    SDL_DisplayMode mode;
    double refreshRate = 60;
    // Falls back to 60 Hz when the display mode cannot be read or reports a rate of 0.
    if (SDL_GetWindowDisplayMode(view->window(), &mode) == 0 && mode.refresh_rate > 0) refreshRate = mode.refresh_rate;
    size_t nextEvent = 0;
    // Frames spent at a "wait" line: the script's clock runs that much behind.
    uint64_t stalled = 0;
    // Only a GameEngineScene can report its layers. Any other running scene, or none, counts as
    // not showing the layer.
    auto layerShown = [&](const std::string& name) {
        auto* scene = dynamic_cast<GameEngineScene*>(director->runningScene());
        return scene && scene->isLayerShown(name);
    };
    // Whether a run's clock counts (the race layer races).
    auto racing = [] {
        LrGame* game = LrGame::current();
        return game && game->gameState() == LrGame::kStateRacing;
    };
    double lastFire = Clock::now();
    int exitCode = 0;
    bool sceneReached = false;

    // After each drawn frame (the first is drawn by the launch): the
    // screenshots and dumps of that frame; true once the awaited scene shows.
    auto afterFrame = [&] {
        // The script's frame number. For example, after 50 drawn frames of which 10 were spent at
        // wait lines, drawn is 40, so a screenshot line for frame 40 is taken now.
        uint64_t drawn = director->totalFrames() - stalled;
        // Handles only lines that belong after a frame is drawn. The loop stops at the first line
        // that does not, which leaves it for the next pass of the input loop and keeps the
        // script's order.
        for (; nextEvent < script.size() && script[nextEvent].frame <= drawn && script[nextEvent].afterFrame();
             ++nextEvent) {
            const InputEvent& e = script[nextEvent];
            // Any after-frame kind other than Screenshot or Sounds writes the visible nodes. A
            // failed write sets the exit status to 1, but the run continues.
            bool ok = e.kind == InputEvent::Screenshot ? ccSaveViewToPNG(view.get(), e.file)
                      : e.kind == InputEvent::Sounds   ? writePlayingSounds(e.file)
                                                       : writeVisibleNodes(director->runningScene(), e.file);
            if (!ok) exitCode = 1;
        }
        CCScene* running = director->runningScene();
        // The check compares the running scene's class name, so it is met on the first drawn frame
        // that shows that class.
        if (!options.exitAtScene.empty() && running && running->className() == options.exitAtScene) {
            sceneReached = true;
            return true;
        }
        return false;
    };

    // The launch has already drawn the first frame, so its screenshots, dumps and scene check run
    // before anything is pumped.
    bool done = afterFrame();
    // With a frame limit, the loop ends once the director's total reaches it. An awaited scene, a
    // false pump or a view gone while stopped also end it.
    while (!done && (options.frames < 0 || director->totalFrames() < uint64_t(options.frames))) {
        if (!pump.pump()) break;
        // The script number of the frame about to be drawn. Stalled frames are taken off, so lines
        // after a wait keep their distance from it.
        uint64_t frame = director->totalFrames() + 1 - stalled;
        for (; nextEvent < script.size() && script[nextEvent].frame <= frame && !script[nextEvent].afterFrame();
             ++nextEvent) {
            const InputEvent& e = script[nextEvent];
            // A wait whose condition holds is passed over, and later lines can still fire in this
            // same frame. Otherwise stalled grows by one and the loop stops at the wait line, so
            // it is tried again before the next frame and everything behind it is held back.
            if (e.kind == InputEvent::Wait || e.kind == InputEvent::WaitRacing) {
                if (e.kind == InputEvent::Wait ? layerShown(e.layer) : racing()) continue;
                ++stalled;
                break;
            }
            switch (e.kind) {
                // Each touch is sent as touch 1 and stamped with the current clock time.
                case InputEvent::TouchBegin: pump.touch(kCCTouchBegan, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::TouchMove: pump.touch(kCCTouchMoved, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::TouchEnd: pump.touch(kCCTouchEnded, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::KeyDown: pump.key(e.key, true); break;
                case InputEvent::KeyUp: pump.key(e.key, false); break;
                default: break;
            }
        }
        CCDisplayLink* link = CCDisplayLink::active();
        if (!link) {
            // Stopped (minimised or ended): wait for the next event, running
            // the work other threads hand to the main thread meanwhile.
            if (!director->view()) break;
            CCDisplayLink::waitWhileStopped(100);
            continue;
        }
        if (options.fixedStep) {
            // The manual clock moves by whole 1/60 s steps: an interval of 2 advances it by 2/60 s
            // per fired frame.
            Clock::advance(link->frameInterval() / 60.0);
        } else if (!(vsync && link->frameInterval() == 1)) {
            // Without a display to wait for, keep to the link's period.
            double due = lastFire + link->period(refreshRate);
            double now = Clock::now();
            if (now < due) SDL_Delay(Uint32((due - now) * 1000));
        }
        // Taken right before firing, so the next due time counts from this frame's start.
        lastFire = Clock::now();
        link->fire(lastFire);
        if (afterFrame()) break;
    }

    // Runs limited by --frames or --exit-at-scene end by logging their frame count, run time and
    // peak memory.
    if (options.frames > 0 || !options.exitAtScene.empty()) logLastFrame(director->totalFrames());
    // The run fails when the awaited scene never showed, whether the frames ran out or the window
    // was closed first.
    if (!options.exitAtScene.empty() && !sceneReached) {
        fprintf(stderr, "velmoratrix: the scene %s was not shown within %llu frames\n", options.exitAtScene.c_str(),
                static_cast<unsigned long long>(director->totalFrames()));
        exitCode = 1;
    }
    // Skipped when the director no longer has a view to read from.
    if (!options.screenshot.empty() && director->view()) {
        if (!ccSaveViewToPNG(director->view(), options.screenshot)) exitCode = 1;
    }
    GameControllerInput::stop();
    // A run that ends without the window system asking ends as the game
    // would be terminated: the store is saved and the crash mark removed.
    if (!pump.quitRequested()) app->applicationWillTerminate();
    // The delegate is detached and the view and app references are dropped before SDL_Quit, so
    // they are released while SDL is still running.
    pump.setApplicationDelegate(nullptr);
    view = nullptr;
    app = nullptr;
    SDL_Quit();
    return exitCode;
}
