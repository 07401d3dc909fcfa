#include "BenchSupport.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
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

}  // namespace bench
