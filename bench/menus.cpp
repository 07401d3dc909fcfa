// The menus' frame, offscreen: the game starts as the program does (splash,
// game scene, main menu) and shows the pack selection; the race's display
// is shown over it. Frames are the program's own (the director's scheduler
// and draw, glFinish), in two kinds, alternated in blocks in one run:
//   at rest: the pack selection stands still and the display's time is set
//     to the same value every frame (no change to lay out);
//   coasting: the pack row coasts after a flick (a new flick, between
//     frames, whenever it has come to rest) and the display's time grows by
//     1/60 s every frame.
// Measured per repetition (10 blocks of 60 frames of each kind): the main
// thread's CPU time per frame of each kind (the draw's own work, without
// waiting for the software rasteriser's threads), their ratio, and heap
// allocations (operator new, any thread) per frame. The benchmark is
// repeated 5 times; the ratio is held to its limit by its median over the
// repetitions.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "AppPaths.h"
#include "BenchSupport.h"
#include "CCDisplayLink.h"
#include "Clock.h"
#include "GameClasses.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineDevice.h"
#include "GameEngineScene.h"
#include "GameEngineScrollLayer.h"
#include "GameTestDriver.h"
#include "Log.h"
#include "LrGame.h"
#include "LrPackSelect.h"
#include "LrStats.h"

namespace {

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

constexpr double kFrame = 1.0 / 60;
constexpr int kBlockFrames = 60;
constexpr int kBlocks = 10;

struct Menus {
    Ref<GameEngineAppDelegate> app;
    LrPackSelect* packs = nullptr;
    LrStats* stats = nullptr;
    double hudTime = 0;
    bool flickLeft = true;
    bool ok = false;

    Menus() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setLogSink([](const std::string& line) {
            if (line.find("Unable") != std::string::npos || line.find("cannot") != std::string::npos)
                fprintf(stderr, "%s\n", line.c_str());
        });
        char pattern[] = "/tmp/vmbench-menus-XXXXXX";
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        AppPaths::setDocumentsDirectory(mkdtemp(pattern));
        Clock::setManual();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
        GameRegisterClasses();
        GameTestDriver::seed(1);
        app = makeRef<GameEngineAppDelegate>();
        if (!app->applicationDidFinishLaunching()) return;
        SDL_GL_SetSwapInterval(0);
        // The splash, then the game scene with its main menu.
        GameEngineScene* scene = nullptr;
        for (int i = 0; i < 2000 && !scene; ++i) {
            frame();
            if (LrGame* game = LrGame::current(); game && game->sceneDelegate() &&
                                                  game->sceneDelegate()->getLayerWithName("LrMenu"))
                scene = game->sceneDelegate();
        }
        if (!scene) return;
        for (int i = 0; i < 120; ++i) frame();
        packs = dynamic_cast<LrPackSelect*>(scene->showLayerWithNameHideLayersWithName("LrPackSelect", {"LrMenu"}));
        stats = dynamic_cast<LrStats*>(scene->getLayerWithName("LrStats"));
        if (!packs || !packs->scrollLayer() || !stats) return;
        stats->show();
        stats->show(true);
        // The display makes a glyph sprite for a cell the first time it
        // shows one (at 10 s, 100 s, ...): made here once, as a race that
        // has run that long has.
        stats->labelTime()->setScore(8888.88f);
        stats->labelTime()->setScore(0);
        for (int i = 0; i < 120; ++i) frame();
        ok = true;
    }

    // One frame of the program's loop.
    static void frame() {
        Clock::advance(kFrame);
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
        glFinish();
    }

    // A flick over the pack row (between frames), alternately leftwards and
    // rightwards, so that it coasts over several pages.
    void flick() {
        GameEngineScrollLayer* row = packs->scrollLayer();
        const double cy = GameEngineDevice::Instance()->logicalScreenCenter().y;
        const double sign = flickLeft ? -1 : 1;
        const double x0 = GameEngineDevice::Instance()->logicalScreenCenter().x - sign * 90;
        const double t = Clock::now();
        row->setEventTimeStamp(t);
        row->ccDown(CGPoint{x0, cy});
        row->setEventTimeStamp(t + kFrame / 3);
        row->ccMove(CGPoint{x0 + sign * 60, cy});
        row->setEventTimeStamp(t + 2 * kFrame / 3);
        row->ccMove(CGPoint{x0 + sign * 120, cy});
        row->setEventTimeStamp(t + kFrame);
        row->ccUp(CGPoint{x0 + sign * 120, cy});
        // Turn at the ends of the row.
        const int32_t page = row->currentScreen();
        if (flickLeft && page >= row->totalScreens() - 3) flickLeft = false;
        if (!flickLeft && page <= 2) flickLeft = true;
    }

    bool coasting() const {
        GameEngineScrollLayer* row = packs->scrollLayer();
        return row->state() != GameEngineScrollLayer::kIdle || row->allowAutoMove();
    }

    struct Totals {
        double cpuUs = 0;
        uint64_t allocations = 0;
        int frames = 0, moving = 0;
    };

    void measuredFrame(bool moving, Totals& t) {
        if (moving && !coasting()) flick();
        if (moving) hudTime += kFrame;
        const uint64_t before = bench::allocationCount();
        const double cpu0 = threadCpuUs();
        stats->labelTime()->setScore(float(hudTime));
        frame();
        t.cpuUs += threadCpuUs() - cpu0;
        t.allocations += bench::allocationCount() - before;
        ++t.frames;
        t.moving += coasting() ? 1 : 0;
    }
};

Menus& menus() {
    static Menus m;
    return m;
}

void BM_PackSelectCoastingWithHudTime(benchmark::State& state) {
    Menus& m = menus();
    if (!m.ok) {
        state.SkipWithError("the game did not show the pack selection (is the test bundle built?)");
        return;
    }
    Menus::Totals rest, coast;
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            // Let the row come to rest before a block at rest.
            for (int i = 0; i < 600 && m.coasting(); ++i) Menus::frame();
            for (int i = 0; i < kBlockFrames; ++i) m.measuredFrame(false, rest);
            for (int i = 0; i < kBlockFrames; ++i) m.measuredFrame(true, coast);
        }
    }
    state.counters["rest_cpu_us"] = rest.cpuUs / rest.frames;
    state.counters["coast_cpu_us"] = coast.cpuUs / coast.frames;
    state.counters["coast_over_rest"] = (coast.cpuUs / coast.frames) / (rest.cpuUs / rest.frames);
    state.counters["coast_allocs_per_frame"] = double(coast.allocations) / coast.frames;
    state.counters["rest_allocs_per_frame"] = double(rest.allocations) / rest.frames;
    state.counters["coasting_share"] = double(coast.moving) / coast.frames;
    state.counters["rest_moving_frames"] = rest.moving;
}
BENCHMARK(BM_PackSelectCoastingWithHudTime)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        bench::limit("menus coasting / at rest (CPU per frame)",
                     r.counter("BM_PackSelectCoastingWithHudTime", "coast_over_rest"), 1.3);
    });
}
