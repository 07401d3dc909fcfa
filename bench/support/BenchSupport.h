// What the benchmark programs share: a count of the heap allocations made
// through the global operator new (which every benchmark program replaces by
// linking BenchSupport.cpp), and one offscreen view and GLES 2.0 context for
// the engine, set up for 2D drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CCGLView.h"
#include "Ref.h"

namespace bench {

constexpr int kViewWidth = 1136, kViewHeight = 640;

// Heap allocations made so far by this program.
uint64_t allocationCount();

// The engine's view at kViewWidth x kViewHeight, handed to the director with
// a 2D projection; view is empty where no GLES 2.0 context could be made.
struct EngineView {
    Ref<CCGLView> view;
    EngineView();
    void makeCurrent() const;
};

// The one view of this program, made on first use.
EngineView& engineView();

// A figure checked against its limit (the figure must not exceed it), from
// several measurements of it taken in one run: the median is what is held
// to the limit, so one slow or fast measurement cannot decide the verdict.
// Printed as "limit: WHAT median M (least L, greatest G, of N) (limit X)
// ok|OVER", and appended as a line
// "PROGRAM<TAB>WHAT<TAB>MEDIAN<TAB>LIMIT<TAB>ok|over|missing<TAB>LEAST<TAB>GREATEST<TAB>N"
// to the file $VM_BENCH_LIMITS names, from which scripts/bench makes its
// table. Samples that are not numbers (a repetition that did not run) are
// left out; with none left the figure counts as missing.
void limit(const std::string& what, const std::vector<double>& samples, double limit);

// The median of the finite samples (the mean of the middle two for an even
// count); NaN when there are none.
double median(const std::vector<double>& samples);

// What every benchmark of a run measured, by benchmark name, each
// repetition on its own (in repetition order): its time per iteration (real
// and CPU, in milliseconds) and its counters.
struct Results {
    struct Run {
        double realMs = std::numeric_limits<double>::quiet_NaN();
        double cpuMs = std::numeric_limits<double>::quiet_NaN();
        std::map<std::string, double> counters;
    };
    std::map<std::string, std::vector<Run>> runs;
    // One sample per repetition; empty where the benchmark is missing
    // (filtered out), NaN for a repetition that stopped with an error or
    // lacks the counter.
    std::vector<double> realMs(const std::string& name) const;
    std::vector<double> cpuMs(const std::string& name) const;
    std::vector<double> counter(const std::string& name, const std::string& counter) const;
};

// Repetition i of a over repetition i of b, for every repetition both have:
// the two benchmarks' figures as a ratio per repetition.
std::vector<double> pairedRatios(const std::vector<double>& a, const std::vector<double>& b);

// Runs the benchmarks of a program that has called benchmark::Initialize
// (console output as usual) and returns what they measured.
Results runCollecting();

// The main of a program whose limits are worked out from its results: runs
// the benchmarks as BENCHMARK_MAIN does (console output, the usual flags),
// then hands the results to check, which calls limit().
int runAndCheck(int argc, char** argv, const std::function<void(const Results&)>& check);

}  // namespace bench
