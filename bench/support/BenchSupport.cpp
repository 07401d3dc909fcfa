#include "BenchSupport.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>

#include "CCDirector.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the
// inlined operators and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

uint64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

EngineView::EngineView() {
    view = CCGLView::viewWithFrame(CGRectMake(0, 0, kViewWidth, kViewHeight), kEAGLColorFormatRGBA8);
    if (!view) return;
    CCDirector::sharedDirector()->setView(view);
    CCDirector::sharedDirector()->set2DProjection();
}

void EngineView::makeCurrent() const { SDL_GL_MakeCurrent(view->window(), view->context()); }

EngineView& engineView() {
    static EngineView v;
    return v;
}

namespace {

std::string programName() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("bench") : exe.filename().string();
}

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The console table as usual, and every iteration run's times and counters.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    Results results;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // By function and arguments: the iteration, time and repetition
            // settings that the full name adds are the program's own.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Results::Run& r = results.runs[name];
            r.realMs = run.GetAdjustedRealTime() * toMs;
            r.cpuMs = run.GetAdjustedCPUTime() * toMs;
            for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
        }
    }
};

}  // namespace

void limit(const std::string& what, double value, double limit) {
    const bool missing = !std::isfinite(value);
    const char* verdict = missing ? "missing" : value <= limit ? "ok" : "over";
    if (missing)
        std::printf("limit: %s not measured (limit %g) MISSING\n", what.c_str(), limit);
    else
        std::printf("limit: %s %.3f (limit %g) %s\n", what.c_str(), value, limit, value <= limit ? "ok" : "OVER");
    std::fflush(stdout);
    const char* file = std::getenv("VM_BENCH_LIMITS");
    if (!file || !*file) return;
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\t%s\t%.4g\t%g\t%s\n", programName().c_str(), what.c_str(), value, limit, verdict);
        std::fclose(f);
    }
}

double Results::realMs(const std::string& name) const {
    auto it = runs.find(name);
    return it == runs.end() ? kMissing : it->second.realMs;
}

double Results::cpuMs(const std::string& name) const {
    auto it = runs.find(name);
    return it == runs.end() ? kMissing : it->second.cpuMs;
}

double Results::counter(const std::string& name, const std::string& counter) const {
    auto it = runs.find(name);
    if (it == runs.end()) return kMissing;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? kMissing : c->second;
}

Results runCollecting() {
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return std::move(reporter.results);
}

int runAndCheck(int argc, char** argv, const std::function<void(const Results&)>& check) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    check(runCollecting());
    return 0;
}

}  // namespace bench
