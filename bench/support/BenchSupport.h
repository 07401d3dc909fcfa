// What the benchmark programs share: a count of the heap allocations made
// through the global operator new (which every benchmark program replaces by
// linking BenchSupport.cpp), and one offscreen view and GLES 2.0 context for
// the engine, set up for 2D drawing.
#pragma once

#include <cstdint>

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

}  // namespace bench
