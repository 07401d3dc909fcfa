// Loading devLarge (from reading the file to the GL uploads) beside parsing
// the same XML plist alone, both in milliseconds in the same run; and
// devLarge's per-frame pass with no node changing state, counting heap
// allocations per tick.
//
// The load and the parse are each measured in 5 repetitions; repetition i of
// the load over repetition i of the parse is one measurement of their
// ratio, held to its limit by the median over the repetitions.
//
// The level is read from the build's test bundle; $VM_TEST_BUNDLE names
// another test bundle folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "CCFileUtils.h"
#include "CCLayer.h"
#include "DataExtension.h"
#include "GameEngineCamera.h"
#include "GameEngineDataKeys.h"
#include "GameEngineLandscape.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

std::string bundleDir() {
    const char* env = std::getenv("VM_TEST_BUNDLE");
    return env && *env ? env : VM_TEST_BUNDLE;
}

Bytes levelBytes() {
    std::optional<Bytes> bytes = readFileBytes(bundleDir() + "/devLarge.landscape");
    if (!bytes) {
        std::fprintf(stderr, "level_load: no devLarge.landscape in %s\n", bundleDir().c_str());
        std::exit(1);
    }
    return *bytes;
}

void configure(GameEngineLandscape& l, CCLayer* layer) {
    l.setLayer(layer);
    l.setBezierBaseZOrder(3);
    l.setBezierMinimumFriction(0.9f);
    l.setBezierMaximumRestitution(0.25f);
    l.setMinimumSpritePhysicsFriction(0.7f);
    l.setMinimumSpritePhysicsDensity(0.5f);
    l.setPhysicType(3);
    l.setPhysicFilterGroupIndex(-7);
}

void BM_LoadDevLarge(benchmark::State& state) {
    bench::engineView();
    setLogSink([](const std::string&) {});
    auto layer = CCLayer::node();
    for (auto _ : state) {
        auto l = GameEngineLandscape::landscape();
        configure(*l, layer.get());
        l->setData(levelBytes());  // reading the file is part of the load
        l->load();
        benchmark::DoNotOptimize(l->nodes().size());
        // Not part of the load: the world steps once (as a race would before
        // the level goes away; Box2D's broad phase then forgets the new
        // bodies' moves, and freeing them is quick) and the level is freed.
        state.PauseTiming();
        GameEnginePhysicWorld::Instance()->tick(double(1.0f / 60.0f));
        l = nullptr;
        state.ResumeTiming();
    }
    setLogSink({});
}
BENCHMARK(BM_LoadDevLarge)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ParseDevLargeXMLOnly(benchmark::State& state) {
    const DataFileTypeInfo& info = dataFileTypeInfo(DataFileType::Landscape);
    const Bytes xml = *gzipInflate(*encrypt(levelBytes(), info.key));
    for (auto _ : state) benchmark::DoNotOptimize(PropertyList::parse(xml));
}
BENCHMARK(BM_ParseDevLargeXMLOnly)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_DevLargeFramePass(benchmark::State& state) {
    bench::engineView();
    setLogSink([](const std::string&) {});
    auto layer = CCLayer::node();
    auto l = GameEngineLandscape::landscape();
    configure(*l, layer.get());
    l->setData(levelBytes());
    l->load();
    GameEngineCamera::Instance()->setPosition({5000, 100});
    const double step = double(1.0f / 60.0f);
    for (int i = 0; i < 120; ++i) l->tick(step);  // settle: the nodes in view are active
    const uint64_t before = bench::allocationCount();
    uint64_t ticks = 0;
    for (auto _ : state) {
        l->tick(step);
        ++ticks;
    }
    state.counters["allocs_per_tick"] = double(bench::allocationCount() - before) / double(ticks ? ticks : 1);
    state.counters["active"] = l->activeObjects();
    setLogSink({});
}
BENCHMARK(BM_DevLargeFramePass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        bench::limit("devLarge load / its XML parse alone",
                     bench::pairedRatios(r.realMs("BM_LoadDevLarge"), r.realMs("BM_ParseDevLargeXMLOnly")), 3.0);
    });
}
