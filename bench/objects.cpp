// The level objects' cost per frame, offscreen: the game starts as the
// program does (`--level testObjectsBenchBare --bike "Dirt Bike"`), and the
// race is switched between two levels of one terrain: testObjectsBenchBare
// (no objects) and testObjectsBench (60 birds in 12 flocks, 6 waters of 1300
// points, 4 bridges of 16 planks, 16 loose planks, 24 plant movers, 8 waving
// images, 6 sound sources, 4 emitters, 8 triggers with 16 DynamicEx, 12
// crumbles, 4 animations, 4 chamois, every one persistant so all tick).
// The bike stands at the start. After 300 settling frames, 1000 frames are
// measured: the update (the race layer's tick: bike, level tick with every
// object, 3 physics sub-steps), its heap allocations (every malloc and
// operator new of the main thread) and the offscreen draw. The levels take
// turns, so both meet the same machine load.
// A repetition of BM_Objects is two such turns of both levels (2000
// measured frames of each) and reports the full level's update time over
// the bare level's from its own frames; the ratio is held to its limit by
// its median over the 5 repetitions. BM_ObjectsBare and BM_ObjectsFull then
// show each level's figures over all repetitions.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "AppPaths.h"
#include "BenchSupport.h"
#include "Bike.h"
#include "CCDirector.h"
#include "CCDisplayLink.h"
#include "CCTransition.h"
#include "Clock.h"
#include "GameClasses.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineLandscape.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineScene.h"
#include "GameTestDriver.h"
#include "Log.h"
#include "Landscape.h"
#include "LrGame.h"

// --- every malloc of the main thread while counting ---
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
std::atomic<uint64_t> gMallocs{0};
thread_local bool tCounting = false;
}  // namespace
extern "C" void* malloc(size_t n) {
    if (tCounting) gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    if (tCounting) gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    if (tCounting) gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

namespace {

using Clk = std::chrono::steady_clock;

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}
double us(Clk::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

constexpr double kStep = GameEnginePhysicWorld::kFixedStep;
constexpr int kSettlingFrames = 300;
constexpr int kMeasuredFrames = 1000;
// VM_BENCH_FRAMES measures more frames (for a profiler).
int measuredFrames() {
    const char* n = getenv("VM_BENCH_FRAMES");
    return n ? std::max(1, atoi(n)) : kMeasuredFrames;
}
constexpr const char* kBare = "testObjectsBenchBare";
constexpr const char* kFull = "testObjectsBench";

struct Totals {
    double updateUs = 0, updateCpuUs = 0, drawUs = 0, drawCpuUs = 0;
    uint64_t allocations = 0, framesWithAllocations = 0, frames = 0;
    size_t nodes = 0, bodies = 0, awake = 0;
    // Adds another measurement's frames; the level's counts are the latest.
    void add(const Totals& o) {
        updateUs += o.updateUs, updateCpuUs += o.updateCpuUs, drawUs += o.drawUs, drawCpuUs += o.drawCpuUs;
        allocations += o.allocations, framesWithAllocations += o.framesWithAllocations, frames += o.frames;
        nodes = o.nodes, bodies = o.bodies, awake = o.awake;
    }
};

struct Game {
    Ref<GameEngineAppDelegate> app;
    std::string documents;
    bool ok = false;

    Game() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setLogSink([](const std::string& line) {
            if (line.find("Unable") != std::string::npos || line.find("cannot") != std::string::npos)
                fprintf(stderr, "%s\n", line.c_str());
        });
        char pattern[] = "/tmp/vmbench-objects-XXXXXX";
        documents = mkdtemp(pattern);
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        AppPaths::setDocumentsDirectory(documents);
        Clock::setManual();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
        GameRegisterClasses();
        GameTestDriver::seed(1);
        GameTestDriver::requestRace(kBare, "Dirt Bike");
        app = makeRef<GameEngineAppDelegate>();
        if (!app->applicationDidFinishLaunching()) return;
        SDL_GL_SetSwapInterval(0);
        // The splash, then the transition into the game scene with the race
        // built, until the game scene runs on its own.
        for (int i = 0; i < 2000 && !(race() && inGameScene()); ++i) {
            Clock::advance(1.0 / 60);
            fireDisplayLink();
        }
        LrGame* game = race();
        if (!game || !inGameScene()) return;
        // From here the benchmark calls the race layer's tick itself.
        game->unschedule(schedule_selector(LrGame::tick));
        ok = true;
    }

    static bool inGameScene() {
        CCScene* running = CCDirector::sharedDirector()->runningScene();
        return running && !dynamic_cast<CCTransitionScene*>(running);
    }

    // The director's frame as the program runs it: the display link's
    // timestamp gives the scheduler its time step, so actions and
    // transitions go on (drawScene alone would see no time pass).
    static void fireDisplayLink() {
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
    }

    static LrGame* race() {
        LrGame* game = LrGame::current();
        return game && game->bike() && game->landscape() ? game : nullptr;
    }

    // The race on another level: the track is selected and the race layer
    // builds it at its next tick, as the summary's next-track does.
    bool switchTo(const std::string& level) {
        LrGame* game = race();
        GameEngineScene* scene = game ? game->sceneDelegate() : nullptr;
        if (!scene) return false;
        GameTestDriver::selectTrackForLevel(level);
        scene->setIsNewLevelRequested(true);
        scene->setIsRestartRequested(true);
        Totals ignored;
        for (int i = 0; i < kSettlingFrames; ++i) frame(ignored);
        return race() != nullptr;
    }

    void frame(Totals& t) {
        LrGame* game = race();
        const uint64_t mallocsBefore = gMallocs.load(std::memory_order_relaxed);
        const double c0 = threadCpuUs();
        tCounting = true;
        const auto t0 = Clk::now();
        game->tick(kStep);
        const auto t1 = Clk::now();
        tCounting = false;
        const double c1 = threadCpuUs();
        const uint64_t made = gMallocs.load(std::memory_order_relaxed) - mallocsBefore;
        t.allocations += made;
        t.framesWithAllocations += made ? 1 : 0;

        Clock::advance(kStep);
        const double c2 = threadCpuUs();
        const auto t2 = Clk::now();
        fireDisplayLink();
        glFinish();
        const auto t3 = Clk::now();
        const double c3 = threadCpuUs();
        t.updateUs += us(t1 - t0);
        t.updateCpuUs += c1 - c0;
        t.drawUs += us(t3 - t2);
        t.drawCpuUs += c3 - c2;
        ++t.frames;
    }
};

Game& game() {
    static Game g;
    return g;
}

// Every repetition's frames of each level, for BM_ObjectsBare and BM_ObjectsFull.
Totals gBare, gFull;

void report(benchmark::State& state, const Totals& t) {
    const double n = double(t.frames);
    state.counters["update_us"] = t.updateUs / n;
    state.counters["update_cpu_us"] = t.updateCpuUs / n;
    state.counters["draw_us"] = t.drawUs / n;
    state.counters["draw_cpu_us"] = t.drawCpuUs / n;
    state.counters["allocs_per_frame"] = double(t.allocations) / n;
    state.counters["frames_with_allocs"] = double(t.framesWithAllocations);
    state.counters["level_nodes"] = double(t.nodes);
    state.counters["bodies"] = double(t.bodies);
    state.counters["awake_bodies"] = double(t.awake);
}

// One iteration: the bare level, then the full one, each settled and
// measured. A repetition reports the ratios of its own frames.
void BM_Objects(benchmark::State& state) {
    Game& g = game();
    if (!g.ok) {
        state.SkipWithError("the game did not start a race (is the test bundle built?)");
        return;
    }
    Totals bare, full;
    for (auto _ : state) {
        for (Totals* t : {&bare, &full}) {
            state.PauseTiming();
            const bool switched = g.switchTo(t == &bare ? kBare : kFull);
            state.ResumeTiming();
            if (!switched) {
                state.SkipWithError("the race did not build the level");
                return;
            }
            for (int i = 0, n = measuredFrames(); i < n; ++i) g.frame(*t);
            LrGame* race = Game::race();
            t->nodes = race->landscape()->nodes().size();
            b2World* world = GameEnginePhysicWorld::Instance()->world();
            t->bodies = size_t(world->GetBodyCount());
            t->awake = 0;
            for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
                if (b->GetType() != b2_staticBody && b->IsAwake()) ++t->awake;
        }
    }
    const double bareFrames = double(bare.frames), fullFrames = double(full.frames);
    state.counters["bare_update_us"] = bare.updateUs / bareFrames;
    state.counters["full_update_us"] = full.updateUs / fullFrames;
    state.counters["update_over_bare"] = (full.updateUs / fullFrames) / (bare.updateUs / bareFrames);
    state.counters["update_cpu_over_bare"] = (full.updateCpuUs / fullFrames) / (bare.updateCpuUs / bareFrames);
    gBare.add(bare);
    gFull.add(full);
}
BENCHMARK(BM_Objects)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

void BM_ObjectsBare(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (gBare.frames) report(state, gBare);
}
BENCHMARK(BM_ObjectsBare)->Iterations(1);

void BM_ObjectsFull(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (gFull.frames) report(state, gFull);
}
BENCHMARK(BM_ObjectsFull)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        bench::limit("objects level update / bare level", r.counter("BM_Objects", "update_over_bare"), 2.0);
    });
}
