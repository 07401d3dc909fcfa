// Steps 10,000 running actions per frame through the action manager and
// reports the CPU time per frame and per action, and the heap allocations
// per frame once the actions run in steady state (counted by the replaced
// global operator new).

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCNode.h"

namespace {

constexpr int kNodes = 1000;
constexpr int kActionsPerNode = 10;
constexpr double kFrame = 1.0 / 60.0;

// Ten endless actions per node of the kinds screens run: moves, rotations,
// scales, eased and composed.
void addActions(CCActionManager* manager, CCNode* node, int seed) {
    double d = 0.5 + (seed % 7) * 0.1;
    auto forever = [&](CCActionInterval* a) {
        manager->addAction(CCRepeatForever::actionWithAction(a), node, false);
    };
    auto move = CCMoveBy::actionWithDuration(d, CGPoint{10, 5});
    forever(static_cast<CCActionInterval*>(CCSequence::actionOne(move, ccReverseInterval(move)).get()));
    forever(CCRotateBy::actionWithDuration(d, 90));
    auto scale = CCScaleBy::actionWithDuration(d, 1.5f);
    forever(CCEaseInOut::actionWithAction(
        static_cast<CCActionInterval*>(CCSequence::actionOne(scale, ccReverseInterval(scale)).get()), 2));
    forever(CCEaseBackOut::actionWithAction(CCMoveBy::actionWithDuration(d, CGPoint{0, 1})));
    forever(CCEaseSineInOut::actionWithAction(CCSkewBy::actionWithDuration(d, 5, 5)));
    forever(CCJumpBy::actionWithDuration(d, CGPoint{2, 0}, 4, 2));
    forever(CCRepeat::actionWithAction(CCRotateBy::actionWithDuration(d / 3, 10), 3));
    forever(static_cast<CCActionInterval*>(
        CCSpawn::actionOne(CCMoveBy::actionWithDuration(d, CGPoint{1, 1}), CCDelayTime::actionWithDuration(d / 2)).get()));
    forever(CCEaseBounceOut::actionWithAction(CCMoveBy::actionWithDuration(d, CGPoint{-1, 0})));
    forever(CCEaseElasticOut::actionWithAction(CCRotateBy::actionWithDuration(d, -45)));
}

void BM_StepRunningActions(benchmark::State& state) {
    auto manager = makeRef<CCActionManager>();
    std::vector<Ref<CCNode>> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(CCNode::node());
        addActions(manager, nodes.back(), i);
    }
    // Warm up: every action through its first steps and a few restarts.
    for (int i = 0; i < 120; ++i) manager->update(kFrame);

    uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        manager->update(kFrame);
        benchmark::ClobberMemory();
    }
    uint64_t allocations = bench::allocationCount() - allocationsBefore;

    const double actions = double(kNodes) * kActionsPerNode;
    state.counters["actions"] = actions;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    // Seconds of CPU time per action stepped.
    state.counters["cpu_per_action"] =
        benchmark::Counter(actions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepRunningActions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
