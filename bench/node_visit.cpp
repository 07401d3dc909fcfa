// Per-frame cost of the node tree: a visit of 10,000 nodes whose transforms
// change every frame, with the heap allocations counted per frame; and, for
// the other per-frame paths, a scheduler pass and a touch dispatch.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "CCScheduler.h"
#include "CCTouchDispatcher.h"
#include "matrix.h"

namespace {

// A root with 100 children of 99 children each: 10,000 nodes below the root.
struct Tree {
    // root owns the tree. nodes holds plain pointers whose Ref locals end with each loop pass, so
    // they stay valid only while the tree holds its children.
    Ref<CCNode> root = CCNode::node();
    std::vector<CCNode*> nodes;

    Tree() {
        // 100 branches plus 100 * 99 leaves is exactly 10,000, so push_back never reallocates.
        nodes.reserve(10000);
        for (int i = 0; i < 100; ++i) {
            Ref<CCNode> branch = CCNode::node();
            branch->setContentSize(CGSizeMake(20, 20));
            branch->setAnchorPoint(CGPointMake(0.5, 0.5));
            // Branch z orders cycle through -1..1 and leaf z orders through -2..2, so the children
            // are not all at one z order.
            root->addChild(branch, i % 3 - 1);
            nodes.push_back(branch);
            for (int j = 0; j < 99; ++j) {
                Ref<CCNode> leaf = CCNode::node();
                leaf->setContentSize(CGSizeMake(4, 4));
                leaf->setAnchorPoint(CGPointMake(0.5, 0.5));
                branch->addChild(leaf, j % 5 - 2);
                nodes.push_back(leaf);
            }
        }
    }

    // Moves every node each frame and then visits the tree. Node i is placed at (i%100 +
    // phase*0.01, i/100); for example, i = 250 at n = 10 lands at (50.1, 2). Its rotation is phase
    // + i, and every 7th node is also rescaled.
    void frame(int n) {
        // phase repeats through 0..359 as n grows.
        const float phase = float(n % 360);
        for (size_t i = 0; i < nodes.size(); ++i) {
            CCNode* node = nodes[i];
            node->setPosition(CGPointMake(double(i % 100) + phase * 0.01, double(i / 100)));
            node->setRotation(phase + float(i));
            if (i % 7 == 0) node->setScale(1.0f + phase * 0.001f);
        }
        root->visit();
    }
};

void BM_NodeVisit10000(benchmark::State& state) {
    // Sets the modelview matrix to identity, so every visit starts from the same transform.
    kmGLMatrixMode(kmGLModeModelView);
    kmGLLoadIdentityCurrent();
    Tree tree;
    int n = 0;
    for (int i = 0; i < 3; ++i) tree.frame(n++);  // warm-up: first sort, stacks grown
    uint64_t frames = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        tree.frame(n++);
        ++frames;
    }
    const uint64_t allocations = bench::allocationCount() - before;
    // With zero iterations the counter is 0 instead of a division by zero.
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["nodes"] = double(tree.nodes.size());
}
BENCHMARK(BM_NodeVisit10000)->Unit(benchmark::kMicrosecond);

class Ticker : public Object, public CCUpdatable {
public:
    // Both the update and the selector add dt, so each target is called through two scheduler
    // paths.
    void update(double dt) override { sum += dt; }
    void tick(double dt) { sum += dt; }
    double sum = 0;
};

void BM_SchedulerPass(benchmark::State& state) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    std::vector<Ref<Ticker>> targets;
    for (int i = 0; i < 1000; ++i) {
        Ref<Ticker> t = makeRef<Ticker>();
        // Update priorities cycle through -2..2 across the 1000 targets.
        scheduler->scheduleUpdateForTarget(t, i % 5 - 2, false);
        // Selector intervals cycle through 0, 0.01 and 0.02 s.
        scheduler->scheduleSelector(schedule_selector(Ticker::tick), t, (i % 3) * 0.01, false);
        targets.push_back(t);
    }
    // One pass before the baseline, so one-time work is not counted.
    scheduler->update(0.016);
    uint64_t frames = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        scheduler->update(0.016);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(bench::allocationCount() - before) / double(frames) : 0;
    // The scheduler belongs to the shared director, so these targets are removed before returning.
    scheduler->unscheduleAll();
}
BENCHMARK(BM_SchedulerPass)->Unit(benchmark::kMicrosecond);

// Claims a touch at began only if constructed with true. Here 5 of the 20 claim (i = 0, 4, 8, 12,
// 16).
class Claimer : public Object, public CCTouchOneByOneDelegate, public CCTouchOneByOneMoved {
public:
    explicit Claimer(bool claim) : claim(claim) {}
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return claim; }
    void ccTouchMoved(CCTouch*, CCEvent*) override { ++moves; }
    bool claim;
    int moves = 0;
};

class Watcher : public Object, public CCTouchAllAtOnceDelegate, public CCTouchAllAtOnceMoved {
public:
    // Adds up the touches in each moved set, which here is 2 per dispatch.
    void ccTouchesMoved(const CCTouchSet& touches, CCEvent*) override { seen += touches.size(); }
    size_t seen = 0;
};

void BM_TouchDispatch(benchmark::State& state) {
    Ref<CCTouchDispatcher> dispatcher = makeRef<CCTouchDispatcher>();
    std::vector<Ref<Object>> delegates;
    for (int i = 0; i < 20; ++i) {
        Ref<Claimer> c = makeRef<Claimer>(i % 4 == 0);
        // Each claimer gets priority i, from 0 to 19.
        dispatcher->addTargetedDelegate(c, i, false);
        delegates.push_back(c);
        Ref<Watcher> w = makeRef<Watcher>();
        dispatcher->addStandardDelegate(w, i);
        delegates.push_back(w);
    }
    Ref<CCTouch> a = makeRef<CCTouch>(1, CGPointMake(1, 1)), b = makeRef<CCTouch>(2, CGPointMake(2, 2));
    Ref<CCEvent> event = makeRef<CCEvent>();
    const CCTouchSet touches{a.get(), b.get()};
    // touchesBegan comes first, so the claimers that returned true are tracking the touches. One
    // moved dispatch then runs before the baseline.
    dispatcher->touchesBegan(touches, event);
    dispatcher->touchesMoved(touches, event);
    uint64_t frames = 0;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        dispatcher->touchesMoved(touches, event);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(bench::allocationCount() - before) / double(frames) : 0;
}
BENCHMARK(BM_TouchDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
