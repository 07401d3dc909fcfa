// One quad particle system of 16,384 particles updated and drawn per frame,
// offscreen at 1136 x 640, in steady state: the pool is full and particles
// die and are replaced every frame. Two variants: the simulation alone
// (update, including the upload of the quads) and the whole frame (update,
// draw, glFinish). Heap allocations per frame are counted by replacing
// operator new (the engine's per-frame paths should make none).

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <vector>

#include "BenchSupport.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCNode.h"
#include "CCParticleSystemQuad.h"
#include "CCScheduler.h"
#include "CCTexture2D.h"

namespace {

constexpr int kWidth = bench::kViewWidth, kHeight = bench::kViewHeight;
constexpr uint64_t kParticles = 16384;
constexpr double kFrame = 1.0 / 60;

// A fountain in the middle of the screen: 2-second lives, emitted at the
// rate that keeps the pool full, so every frame kills and replaces ~1/120 of it.
Ref<CCParticleSystemQuad> makeFountain() {
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
    Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(kParticles);
    s->setTexture(texture);
    s->setPosition(CGPointMake(kWidth / 2, kHeight / 4));
    s->setDuration(kCCParticleDurationInfinity);
    s->setLife(2);
    s->setLifeVar(0.5f);
    s->setEmissionRate(float(kParticles) / 1.5f);
    s->setAngle(90);
    s->setAngleVar(30);
    s->setSpeed(300);
    s->setSpeedVar(60);
    s->setGravity(CGPointMake(0, -200));
    s->setRadialAccel(10);
    s->setTangentialAccel(5);
    s->setStartSize(8);
    s->setStartSizeVar(4);
    s->setEndSize(2);
    s->setStartSpin(0);
    s->setEndSpin(360);
    s->setStartColor(ccc4f(1, 0.6f, 0.2f, 1));
    s->setStartColorVar(ccc4f(0, 0.2f, 0.2f, 0));
    s->setEndColor(ccc4f(1, 0.1f, 0, 0));
    s->setBlendAdditive(true);
    return s;
}

void run(benchmark::State& state, bool draw) {
    const bench::EngineView& ev = bench::engineView();
    if (!ev.view) {
        state.SkipWithError("no GLES 2.0 context");
        return;
    }
    Ref<CCNode> root = CCNode::node();
    Ref<CCParticleSystemQuad> system = makeFountain();
    root->addChild(system);
    auto frame = [&] {
        system->update(kFrame);
        if (draw) {
            glClear(GL_COLOR_BUFFER_BIT);
            root->visit();
        }
        glFinish();
    };
    for (int i = 0; i < 240; ++i) frame();  // four seconds: the pool is full and turning over

    uint64_t allocations = bench::allocationCount();
    uint64_t draws = ccDrawCallCount;
    uint64_t particles = 0;
    for (auto _ : state) {
        frame();
        particles += system->particleCount();
    }
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(double(bench::allocationCount() - allocations) / frames);
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(ccDrawCallCount - draws) / frames);
    state.counters["live_particles"] = benchmark::Counter(double(particles) / frames);
    system->cleanup();
}

void BM_ParticlesUpdate(benchmark::State& state) { run(state, false); }
void BM_ParticlesUpdateAndDraw(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticlesUpdateAndDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
