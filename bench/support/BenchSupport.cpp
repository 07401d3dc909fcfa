/*
 * Counts heap allocations by replacing the global new and delete with malloc and free. It also
 * keeps one lazily made engine view and collects each benchmark's repetitions, by name and in
 * repetition order, through a console reporter. median, pairedRatios and limit turn those samples
 * into printed and file-recorded verdicts. runAndCheck initialises the library, rejects unknown
 * flags, runs everything, then hands the results to the caller's check.
 */
#include "BenchSupport.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>

#include "CCDirector.h"

namespace {
// Relaxed ordering is enough here, since the counter is only ever a total and orders no other
// memory.
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the
// inlined operators and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still asks malloc for one byte, so that new returns a distinct non-null
    // pointer. A failed malloc throws bad_alloc, as throwing new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Array new forwards to scalar new, so each array allocation is counted exactly once.
void* operator new[](std::size_t size) { return operator new(size); }
// All deletes go to free because both forms of new come from malloc; the sized forms ignore the
// size.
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
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // so every benchmark shares the same view and context.
    static EngineView v;
    return v;
}

namespace {

std::string programName() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The executable's file name identifies which program wrote each limits line. "bench" is used
    // when /proc/self/exe cannot be read.
    return ec ? std::string("bench") : exe.filename().string();
}

// NaN marks a value that was never measured; finite() removes it before any statistic is taken.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The console table as usual, and every repetition's times and counters.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    Results results;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The aggregates (mean, median, ...) are worked out here from
            // the repetitions themselves.
            if (run.run_type != Run::RT_Iteration) continue;
            // By function and arguments: the iteration, time and repetition
            // settings that the full name adds are the program's own.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            std::vector<Results::Run>& repetitions = results.runs[name];
            // Resizing fills any gap with NaN runs, so repetition i keeps index i even when an
            // earlier one failed. This keeps pairedRatios aligned: if repetition 2 errors, its
            // ratio is NaN and limit drops it.
            const size_t index = run.repetition_index >= 0 ? size_t(run.repetition_index) : repetitions.size();
            if (repetitions.size() <= index) repetitions.resize(index + 1);
            // A repetition that stopped with an error keeps its place, unmeasured.
            if (run.error_occurred) continue;
            Results::Run& r = repetitions[index];
            // GetTimeUnitMultiplier gives units per second, so kMillisecond yields 1000/1000 = 1
            // and kNanosecond yields 1e−6.
            const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            r.realMs = run.GetAdjustedRealTime() * toMs;
            r.cpuMs = run.GetAdjustedCPUTime() * toMs;
            for (const auto& [counterName, counter] : run.counters) r.counters[counterName] = counter.value;
        }
    }
};

std::vector<double> finite(const std::vector<double>& samples) {
    std::vector<double> out;
    for (double v : samples)
        if (std::isfinite(v)) out.push_back(v);
    return out;
}

}  // namespace

double median(const std::vector<double>& samples) {
    std::vector<double> v = finite(samples);
    if (v.empty()) return kMissing;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // For example, {3, 1, 2} gives 2, and {4, 1, 3, 2} gives (2 + 3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void limit(const std::string& what, const std::vector<double>& samples, double limit) {
    const std::vector<double> v = finite(samples);
    const bool missing = v.empty();
    const double mid = median(v);
    const double least = missing ? kMissing : *std::min_element(v.begin(), v.end());
    const double greatest = missing ? kMissing : *std::max_element(v.begin(), v.end());
    // A median exactly equal to the limit passes. The verdict is only printed and recorded;
    // runAndCheck still returns 0.
    const bool within = !missing && mid <= limit;
    const char* verdict = missing ? "missing" : within ? "ok" : "over";
    if (missing)
        std::printf("limit: %s not measured (limit %g) MISSING\n", what.c_str(), limit);
    else
        std::printf("limit: %s median %.3f (least %.3f, greatest %.3f, of %zu) (limit %g) %s\n", what.c_str(), mid,
                    least, greatest, v.size(), limit, within ? "ok" : "OVER");
    std::fflush(stdout);
    const char* file = std::getenv("VM_BENCH_LIMITS");
    if (!file || !*file) return;
    // The file is opened in append mode on each call, so limits from several programs accumulate
    // in one file. For a missing figure, the numeric fields print as nan.
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\t%s\t%.4g\t%g\t%s\t%.4g\t%.4g\t%zu\n", programName().c_str(), what.c_str(), mid, limit,
                     verdict, least, greatest, v.size());
        std::fclose(f);
    }
}

namespace {

// Returns one value per stored repetition, or an empty vector when no benchmark of that name ran.
std::vector<double> each(const std::map<std::string, std::vector<Results::Run>>& runs, const std::string& name,
                         const std::function<double(const Results::Run&)>& field) {
    std::vector<double> out;
    if (auto it = runs.find(name); it != runs.end())
        for (const Results::Run& r : it->second) out.push_back(field(r));
    return out;
}

}  // namespace

std::vector<double> Results::realMs(const std::string& name) const {
    return each(runs, name, [](const Run& r) { return r.realMs; });
}

std::vector<double> Results::cpuMs(const std::string& name) const {
    return each(runs, name, [](const Run& r) { return r.cpuMs; });
}

std::vector<double> Results::counter(const std::string& name, const std::string& counter) const {
    return each(runs, name, [&](const Run& r) {
        auto c = r.counters.find(counter);
        return c == r.counters.end() ? kMissing : c->second;
    });
}

std::vector<double> pairedRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    // The result is as long as the shorter input, so a = {3, 4} with b = {2} gives {1.5}. A NaN on
    // either side carries through as NaN.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(a[i] / b[i]);
    return out;
}

Results runCollecting() {
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Shutdown runs after the benchmarks finish, and the results are moved out of the reporter
    // before it is destroyed.
    return std::move(reporter.results);
}

int runAndCheck(int argc, char** argv, const std::function<void(const Results&)>& check) {
    benchmark::Initialize(&argc, argv);
    // Unrecognised flags end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    check(runCollecting());
    return 0;
}

}  // namespace bench
