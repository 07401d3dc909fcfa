// velmoratrix: opens the window, starts the director and runs the frames.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCConfiguration.h"
#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCEventPump.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCScene.h"
#include "CCScreenshot.h"
#include "CCTexture2D.h"
#include "Clock.h"
#include "DeviceProfile.h"
#include "GameEngineStorage.h"
#include "GameControllerInput.h"
#include "InputScript.h"
#include "TestScene.h"
#include "ccTypes.h"

namespace {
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
    "                      X Y are points from the view's top-left corner; NAME is a key name (Left, Escape, A);\n"
    "                      an event at frame N arrives before frame N (the first frame is 1) is drawn;\n"
    "                      lines starting with # are comments\n"
    "  --screenshot FILE   write the last frame as a PNG image\n"
    "  --scene NAME        first scene until the game exists: layers (default), actions or text\n"
    "  --level NAME        the level a scene loads (e.g. --scene LandscapeTest --level devFlat)\n"
    "  --stats             show frame rate, frame time and draw calls in the bottom-left corner\n"
    "  --help              show this text\n";

struct Options {
    std::string device = "iphone5";
    std::string input;
    std::string screenshot;
    std::string scene = "layers";
    long long frames = -1;
    bool fixedStep = false;
    bool stats = false;
};

int usageError(const std::string& message) {
    fprintf(stderr, "velmoratrix: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The root view controller's part: once the view has its size, the first
// scene starts.
class RootViewController : public CCDirectorDelegate, public CCDirectorReshapeObserver {
public:
    explicit RootViewController(std::string scene) : _scene(std::move(scene)) {}
    void directorDidReshapeProjection(CCDirector* director) override {
        if (!director->runningScene()) director->runWithScene(makeTestScene(_scene));
    }

private:
    std::string _scene;
};
}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--device") {
            if (!value(options.device)) return usageError("--device needs a name");
            if (!DeviceProfile::named(options.device)) return usageError("unknown device \"" + options.device + "\"");
        } else if (arg == "--bundle") {
            if (!value(v)) return usageError("--bundle needs a folder");
            AppPaths::setBundleDirectory(v);
        } else if (arg == "--documents") {
            if (!value(v)) return usageError("--documents needs a folder");
            AppPaths::setDocumentsDirectory(v);
        } else if (arg == "--frames") {
            if (!value(v)) return usageError("--frames needs a number");
            char* end = nullptr;
            options.frames = strtoll(v.c_str(), &end, 10);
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
            setTestSceneLevel(level);
        } else if (arg == "--scene") {
            if (!value(options.scene)) return usageError("--scene needs a name");
            if (!isTestSceneName(options.scene)) return usageError("unknown scene \"" + options.scene + "\"");
        } else {
            return usageError("unknown option \"" + arg + "\"");
        }
    }

    std::vector<InputEvent> script;
    if (!options.input.empty()) {
        std::string error;
        if (!readInputScript(options.input, script, error)) {
            fprintf(stderr, "velmoratrix: %s\n", error.c_str());
            return 2;
        }
    }

    // The player's store opens at start-up and is written when the program
    // ends, as the application does when it terminates.
    GameEngineStorage::Instance();

    DeviceProfile::setCurrent(options.device);
    const DeviceProfile& device = DeviceProfile::current();
    if (options.fixedStep) Clock::setManual();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "velmoratrix: cannot start the video system: %s\n", SDL_GetError());
        return 1;
    }

    // The view spans the device's screen: in points on phones (2 pixels each
    // once retina is on), in pixels on the tablet, whose drawing runs at
    // scale 2 over a director at scale 1.
    CGSize bounds = device.isPad ? device.windowPixels
                                 : CGSize{device.windowPixels.width / device.screenScale,
                                          device.windowPixels.height / device.screenScale};
    Ref<CCGLView> view = CCGLView::viewWithFrame(CGRect{CGPointZero, bounds}, kEAGLColorFormatRGB565, 0);
    if (!view) {
        fprintf(stderr, "velmoratrix: cannot start: no usable OpenGL ES 2.0 window (see the log above)\n");
        SDL_Quit();
        return 1;
    }
    view->setMultipleTouchEnabled(true);

    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    director->setDisplayStats(options.stats);
    director->setAnimationInterval(1.0 / 60);
    director->setView(view);
    director->setDepthTest(false);
    director->set2DProjection();
    if (device.isPad) {
        ccSharedScaleFactor = 2.0f;
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    } else
        director->enableRetinaDisplay(true);
    // Asset rules: textures default to RGBA8888; retina phones and the tablet
    // take the "-hd" files, with no fallback to other variants; PVR images
    // count as premultiplied.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    fileUtils->setiPhoneRetinaDisplaySuffix("-hd");
    fileUtils->setiPadSuffix("-hd");
    fileUtils->setiPadRetinaDisplaySuffix("-hd");
    fileUtils->setEnableFallbackSuffixes(false);
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    RootViewController root(options.scene);
    director->setDelegate(&root);
    // The view's layout ends with the director's reshape, which starts the
    // first scene; then the frames start.
    director->reshapeProjection(view->surfaceSize());
    director->startAnimation();

    CCEventPump pump(view.get());
    // Keyboard and game controllers become the game controller's keys.
    pump.setKeyListener(GameControllerInput::handleKeyName);
    GameControllerInput::start();
    bool vsync = SDL_GL_GetSwapInterval() == 1 && strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0;
    SDL_DisplayMode mode;
    double refreshRate = 60;
    if (SDL_GetWindowDisplayMode(view->window(), &mode) == 0 && mode.refresh_rate > 0) refreshRate = mode.refresh_rate;
    size_t nextEvent = 0;
    double lastFire = Clock::now();
    int exitCode = 0;

    while (options.frames < 0 || director->totalFrames() < uint64_t(options.frames)) {
        if (!pump.pump()) break;
        uint64_t frame = director->totalFrames() + 1;
        for (; nextEvent < script.size() && script[nextEvent].frame <= frame; ++nextEvent) {
            const InputEvent& e = script[nextEvent];
            switch (e.kind) {
                case InputEvent::TouchBegin: pump.touch(kCCTouchBegan, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::TouchMove: pump.touch(kCCTouchMoved, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::TouchEnd: pump.touch(kCCTouchEnded, 1, CGPointMake(e.x, e.y), Clock::now()); break;
                case InputEvent::KeyDown: pump.key(e.key, true); break;
                case InputEvent::KeyUp: pump.key(e.key, false); break;
            }
        }
        CCDisplayLink* link = CCDisplayLink::active();
        if (!link) {
            // Stopped (minimised or ended): wait for the next event.
            if (!director->view()) break;
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (options.fixedStep) {
            Clock::advance(link->frameInterval() / 60.0);
        } else if (!(vsync && link->frameInterval() == 1)) {
            // Without a display to wait for, keep to the link's period.
            double due = lastFire + link->period(refreshRate);
            double now = Clock::now();
            if (now < due) SDL_Delay(Uint32((due - now) * 1000));
        }
        lastFire = Clock::now();
        link->fire(lastFire);
    }

    if (!options.screenshot.empty() && director->view()) {
        if (!ccSaveViewToPNG(director->view(), options.screenshot)) exitCode = 1;
    }
    GameControllerInput::stop();
    GameEngineStorage::Instance()->save();
    if (director->view()) director->end();
    view = nullptr;
    SDL_Quit();
    return exitCode;
}
