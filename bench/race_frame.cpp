// One race frame of the game itself, offscreen: the game starts as the
// program does (splash, game scene, `--level raceFlat --bike "Dirt Bike"`),
// the bike rides the flat test track on a held throttle, and every frame is
//   the race layer's tick (3 physics sub-steps, bike, level, dirt, smoke,
//   sounds, camera), on every other frame preceded by raw Box2D stepping
//   the same world by 3 x Step(1/180, 5, 8) with our contact listener
//   detached (the floor), then
//   the director's frame as the program runs it (the display link fires:
//   scheduler, actions, the offscreen draw of the scene, glFinish).
// In the game the tick is the first work after the last frame's draw, which
// has left the world out of the caches; a game that did nothing but step
// its world would meet the same caches. So the tick is timed on the frames
// where it runs first after the draw, and the raw steps on the others,
// where they run first after the draw. The raw steps move the bodies and
// put them back, which leaves the broadphase to catch up on the next step;
// the tick that follows them on the same frame takes that (its time is
// shown as tick_after_raw_us, with caches the raw steps have warmed, and is
// not compared). VM_BENCH_TRACE_ALLOCS=1 prints the call stack of each
// allocation in a measured tick; VM_BENCH_NO_DRAW and VM_BENCH_EVICT replace
// the draw for a diagnosis (see frame()); VM_BENCH_NO_LEAVE_OUT=1 has the
// background draw the rows that opaque art drawn later covers, for a
// comparison (bg_area: the area in square points of the background's parts
// in the last frame).
// A run is a restart, the bike standing ready and 120 warm-up frames, then
// 600 measured frames. A repetition of the benchmark is 3 runs, and
// reports over its 1800 frames: tick against raw, tick plus draw against
// the 16.7 ms frame, heap allocations per tick (every malloc and operator
// new of the main thread, in all its ticks), operator new calls in the draw
// and GL draw calls per frame (draw_calls). The benchmark is repeated 5
// times, and the two ratios are held to their limits by their median over
// the repetitions: one repetition that meets a busy stretch of the machine
// does not decide the verdict.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <execinfo.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Bike.h"
#include "BenchSupport.h"
#include "CCDirector.h"
#include "CCDisplayLink.h"
#include "CCTransition.h"
#include "Clock.h"
#include "GameClasses.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineGameController.h"
#include "GameEnginePhysicContactListener.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineScene.h"
#include "GameTestDriver.h"
#include "Log.h"
#include "LrGame.h"
#include "ScGame.h"
#include "ccTypes.h"

// --- every malloc of the main thread while counting ---
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
std::atomic<uint64_t> gMallocs{0};
thread_local bool tCounting = false;
bool gTrace = false;
bool gMeasuring = false;
void traceAllocation() {
    if (!gTrace || !gMeasuring) return;
    tCounting = false;
    void* frames[24];
    const int n = backtrace(frames, 24);
    fprintf(stderr, "--- allocation in the tick\n");
    backtrace_symbols_fd(frames, n, 2);
    tCounting = true;
}
}  // namespace
extern "C" void* malloc(size_t n) {
    if (tCounting) {
        gMallocs.fetch_add(1, std::memory_order_relaxed);
        traceAllocation();
    }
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

// CPU time of this thread: the draw's own work, without the wait for the
// rasteriser's threads (software GL on a shared machine).
double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}
constexpr double kStep = GameEnginePhysicWorld::kFixedStep;
constexpr int kWarmUpFrames = 120;
constexpr int kMeasuredFrames = 600;
constexpr int kThrottleKey = 6;
constexpr double kFrameBudgetUs = 16.7e3;

struct Game {
    Ref<GameEngineAppDelegate> app;
    std::string documents;
    // Our listener, installed in place of the world's own (the same class),
    // so the raw steps can detach it and put it back.
    std::unique_ptr<GameEnginePhysicContactListener> listener;
    bool ok = false;

    Game() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (getenv("VM_BENCH_TRACE_ALLOCS")) {
            void* warm[2];
            backtrace(warm, 2);
            gTrace = true;
        }
        setLogSink([](const std::string& line) {
            // Only what says something went wrong.
            if (line.find("Unable") != std::string::npos || line.find("cannot") != std::string::npos)
                fprintf(stderr, "%s\n", line.c_str());
        });
        char pattern[] = "/tmp/vmbench-race-XXXXXX";
        documents = mkdtemp(pattern);
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        AppPaths::setDocumentsDirectory(documents);
        Clock::setManual();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
        GameRegisterClasses();
        GameTestDriver::seed(1);
        GameTestDriver::requestRace("raceFlat", "Dirt Bike");
        app = makeRef<GameEngineAppDelegate>();
        if (!app->applicationDidFinishLaunching()) return;
        // Frames are drawn as fast as they come; the swap waits for nothing.
        SDL_GL_SetSwapInterval(0);
        // The splash, then the transition into the game scene with the race
        // built, until the game scene runs on its own.
        for (int i = 0; i < 2000 && !(race() && inGameScene()); ++i) runFrame();
        LrGame* game = race();
        if (!game || !inGameScene()) return;
        // From here the benchmark calls the race layer's tick itself.
        game->unschedule(schedule_selector(LrGame::tick));
        GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
        listener = std::make_unique<GameEnginePhysicContactListener>(world);
        world->world()->SetContactListener(listener.get());
        ok = true;
    }

    static bool inGameScene() {
        CCScene* running = CCDirector::sharedDirector()->runningScene();
        return running && !dynamic_cast<CCTransitionScene*>(running);
    }

    static LrGame* race() {
        LrGame* game = LrGame::current();
        return game && game->bike() && game->landscape() ? game : nullptr;
    }

    // One frame of the program's own loop (before the benchmark takes over).
    static void runFrame() {
        Clock::advance(1.0 / 60);
        fireDisplayLink();
    }
    // The director's frame as the program runs it: the display link's
    // timestamp gives the scheduler its time step, so actions and the
    // transition into the game scene go on (drawScene alone would see no
    // time pass).
    static void fireDisplayLink() {
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
    }

    // The game scene's race background.
    static GameEngineBackground* background() {
        auto* scene = dynamic_cast<ScGame*>(CCDirector::sharedDirector()->runningScene());
        return scene ? scene->background() : nullptr;
    }

    // A fresh run: restart, wait for the bike to stand ready, hold the
    // throttle (its press starts the run).
    bool restart() {
        const char* noLeaveOut = getenv("VM_BENCH_NO_LEAVE_OUT");
        if (GameEngineBackground* bg = background(); bg && noLeaveOut && *noLeaveOut) bg->setLeavesOutCovered(false);
        LrGame* game = race();
        GameEngineGameController* keys = GameEngineGameController::Instance();
        keys->notifyKeyEvent(kThrottleKey, false);
        if (GameEngineScene* scene = game->sceneDelegate()) scene->setIsRestartRequested(true);
        FrameTimes ignored;
        for (int i = 0; i < 600; ++i) {
            frame(ignored);
            if (game->bike() && game->bike()->state() == Bike::kStateReady) break;
        }
        keys->notifyKeyEvent(kThrottleKey, true);
        for (int i = 0; i < kWarmUpFrames; ++i) frame(ignored);
        if (game->gameState() == LrGame::kStateRacing) return true;
        fprintf(stderr, "race state %d, bike state %d, crashed %d after the warm-up\n", game->gameState(),
                game->bike()->state(), int(game->bike()->isCrashed()));
        return false;
    }

    struct BodyState {
        b2Body* body;
        b2Transform transform;
        b2Vec2 velocity;
        float spin;
        bool awake;
    };
    std::vector<BodyState> saved = std::vector<BodyState>(4096);

    struct FrameTimes {
        // The tick's and the raw steps' times, each as the first work after
        // the draw; the tick's time when it follows the raw steps.
        double tickUs = 0, rawUs = 0, tickAfterRawUs = 0;
        int tickFrames = 0, rawFrames = 0;
        double drawUs = 0, drawCpuUs = 0, tickCpuUs = 0;
        int drawFrames = 0;
        uint64_t tickAllocations = 0, drawNews = 0, drawCalls = 0;
        void add(const FrameTimes& o) {
            tickUs += o.tickUs, rawUs += o.rawUs, tickAfterRawUs += o.tickAfterRawUs;
            tickFrames += o.tickFrames, rawFrames += o.rawFrames;
            drawUs += o.drawUs, drawCpuUs += o.drawCpuUs, tickCpuUs += o.tickCpuUs, drawFrames += o.drawFrames;
            tickAllocations += o.tickAllocations, drawNews += o.drawNews, drawCalls += o.drawCalls;
        }
    };

    static double us(Clk::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

    // The race layer's tick, timed, with the heap allocations it makes; the
    // thread's CPU time is added to cpuUs when given.
    double tick(FrameTimes& t, double* cpuUs) {
        LrGame* game = race();
        const uint64_t mallocsBefore = gMallocs.load(std::memory_order_relaxed);
        tCounting = true;
        const double c0 = threadCpuUs();
        const auto t0 = Clk::now();
        game->tick(kStep);
        const auto t1 = Clk::now();
        if (cpuUs) *cpuUs += threadCpuUs() - c0;
        tCounting = false;
        t.tickAllocations += gMallocs.load(std::memory_order_relaxed) - mallocsBefore;
        return us(t1 - t0);
    }

    // The raw steps move the world on by another frame without the bike's
    // control and with our listener detached; every body is put back
    // afterwards, so the race rides on as if they had not run.
    double raw() {
        b2World* world = GameEnginePhysicWorld::Instance()->world();
        saved.clear();
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            saved.push_back({b, b->GetTransform(), b->GetLinearVelocity(), b->GetAngularVelocity(), b->IsAwake()});
        world->SetContactListener(nullptr);
        const auto t0 = Clk::now();
        for (int i = 0; i < 3; ++i) world->Step(1.0f / 180.0f, 5, 8);
        const auto t1 = Clk::now();
        world->SetContactListener(listener.get());
        for (const BodyState& b : saved) {
            b.body->SetTransform(b.transform.p, b.transform.q.GetAngle());
            b.body->SetLinearVelocity(b.velocity);
            b.body->SetAngularVelocity(b.spin);
            b.body->SetAwake(b.awake);
        }
        return us(t1 - t0);
    }

    // One frame: the tick alone, or the raw steps and then the tick, in
    // turns (each timed one first after the draw), then the offscreen draw
    // of the scene.
    void frame(FrameTimes& t) {
        if (frameCount++ % 2 == 0) {
            t.tickUs += tick(t, &t.tickCpuUs);
            ++t.tickFrames;
        } else {
            t.rawUs += raw();
            ++t.rawFrames;
            t.tickAfterRawUs += tick(t, nullptr);
        }

        Clock::advance(kStep);
        const uint64_t newsBefore = bench::allocationCount();
        const unsigned int callsBefore = ccDrawCallCount;
        const auto t4 = Clk::now();
        const double cpu4 = threadCpuUs();
        // VM_BENCH_NO_DRAW leaves the draw out: tick and raw steps then find
        // the world in the caches (a diagnosis, not the game's frame).
        static const bool noDraw = getenv("VM_BENCH_NO_DRAW") != nullptr;
        // VM_BENCH_EVICT=MB replaces the draw by writing that many megabytes
        // (a diagnosis: how much of the tick's cost after a draw is the
        // caches the draw empties).
        static const size_t evictBytes = getenv("VM_BENCH_EVICT") ? size_t(atoi(getenv("VM_BENCH_EVICT"))) << 20 : 0;
        static std::vector<char> evict(evictBytes);
        if (evictBytes) {
            for (size_t i = 0; i < evict.size(); i += 64) evict[i] = char(evict[i] + 1);
        } else if (!noDraw) {
            fireDisplayLink();
            glFinish();
        }
        const double cpu5 = threadCpuUs();
        const auto t5 = Clk::now();
        t.drawCpuUs += cpu5 - cpu4;
        t.drawNews += bench::allocationCount() - newsBefore;
        t.drawCalls += ccDrawCallCount - callsBefore;
        t.drawUs += us(t5 - t4);
        ++t.drawFrames;
    }
    uint64_t frameCount = 0;
};

Game& game() {
    static Game g;
    return g;
}

// Each iteration is one run: a restart, warm-up, then 600 measured frames;
// the counters are a repetition's own, over its iterations.
void BM_RaceFrame(benchmark::State& state) {
    Game& g = game();
    if (!g.ok) {
        state.SkipWithError("the game did not show a race on raceFlat (is the test bundle built?)");
        return;
    }
    Game::FrameTimes total;
    double startX = 0, endX = 0;
    bool racing = true;
    for (auto _ : state) {
        state.PauseTiming();
        racing = g.restart() && racing;
        startX = Game::race()->bike()->getPosition().x;
        state.ResumeTiming();
        Game::FrameTimes run;
        gMeasuring = true;
        for (int i = 0; i < kMeasuredFrames; ++i) g.frame(run);
        gMeasuring = false;
        endX = Game::race()->bike()->getPosition().x;
        total.add(run);
    }
    if (!racing) state.SkipWithError("the bike was not racing after the warm-up");
    const double frames = double(state.iterations()) * kMeasuredFrames;
    const double tickUs = total.tickUs / total.tickFrames, rawUs = total.rawUs / total.rawFrames;
    const double drawUs = total.drawUs / total.drawFrames, drawCpuUs = total.drawCpuUs / total.drawFrames;
    state.counters["tick_us"] = tickUs;
    state.counters["raw_box2d_us"] = rawUs;
    state.counters["tick_over_raw"] = tickUs / rawUs;
    state.counters["tick_after_raw_us"] = total.tickAfterRawUs / total.rawFrames;
    state.counters["tick_thread_cpu_us"] = total.tickCpuUs / total.tickFrames;
    state.counters["draw_us"] = drawUs;
    state.counters["draw_thread_cpu_us"] = drawCpuUs;
    state.counters["tick_plus_draw_us"] = tickUs + drawUs;
    state.counters["tick_plus_draw_cpu_share"] = (tickUs + drawCpuUs) / kFrameBudgetUs;
    state.counters["frame_share"] = (tickUs + drawUs) / kFrameBudgetUs;
    state.counters["allocs_per_tick"] = double(total.tickAllocations) / frames;
    state.counters["news_in_draw"] = double(total.drawNews);
    state.counters["draw_calls"] = double(total.drawCalls) / total.drawFrames;
    if (GameEngineBackground* bg = Game::background()) {
        double area = 0;
        const GLFloatPoint* v = bg->drawnPositions();
        for (size_t i = 0; v && i + 6 <= bg->drawnVertexCount(); i += 6)
            area += double(v[i + 1].x - v[i].x) * double(v[i].y - v[i + 2].y);
        state.counters["bg_area"] = area;
    }
    state.counters["ridden_points"] = endX - startX;
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        bench::limit("race tick / raw Box2D", r.counter("BM_RaceFrame", "tick_over_raw"), 1.5);
        bench::limit("race tick + draw / 16.7 ms frame", r.counter("BM_RaceFrame", "frame_share"), 0.125);
    });
}
