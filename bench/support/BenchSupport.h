// What the benchmark programs share: a count of the heap allocations made
// through the global operator new (which every benchmark program replaces by
// linking BenchSupport.cpp), and one offscreen view and GLES 2.0 context for
// the engine, set up for 2D drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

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

// A figure checked against its limit (the figure must not exceed it): printed
// as "limit: WHAT VALUE (limit LIMIT) ok|OVER", and appended as a line
// "PROGRAM<TAB>WHAT<TAB>VALUE<TAB>LIMIT<TAB>ok|over|missing" to the file
// $VM_BENCH_LIMITS names, from which scripts/bench makes its table. A value
// that is not a number (the benchmark did not run) counts as missing.
void limit(const std::string& what, double value, double limit);

// What every benchmark of a run measured, by benchmark name: its time per
// iteration (real and CPU, in milliseconds) and its counters.
struct Results {
    struct Run {
        double realMs = 0, cpuMs = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Run> runs;
    // NaN where the benchmark or its counter is missing (filtered out, skipped
    // with an error).
    double realMs(const std::string& name) const;
    double cpuMs(const std::string& name) const;
    double counter(const std::string& name, const std::string& counter) const;
};

// Runs the benchmarks of a program that has called benchmark::Initialize
// (console output as usual) and returns what they measured.
Results runCollecting();

// The main of a program whose limits are worked out from its results: runs
// the benchmarks as BENCHMARK_MAIN does (console output, the usual flags),
// then hands the results to check, which calls limit().
int runAndCheck(int argc, char** argv, const std::function<void(const Results&)>& check);

}  // namespace bench
