#include "CCDisplayLink.h"

#include <SDL.h>

#include "Singletons.h"
#include "TaskQueue.h"

namespace {
Ref<CCDisplayLink>& activeLink() {
    static Ref<CCDisplayLink> link;
    static bool registered = [] {
        Singletons::registerReset("CCDisplayLink", [] { link = nullptr; });
        return true;
    }();
    (void)registered;
    return link;
}

// The window-system event that wakes a run loop asleep in waitWhileStopped
// when another thread hands work to the main thread. It carries nothing;
// the event pump ignores it.
Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void wakeMainThread() {
    if (!SDL_WasInit(SDL_INIT_EVENTS) || wakeEventType() == Uint32(-1)) return;
    SDL_Event event{};
    event.type = wakeEventType();
    SDL_PushEvent(&event);
}
}  // namespace

Ref<CCDisplayLink> CCDisplayLink::displayLinkWithTarget(Target target) {
    return Ref<CCDisplayLink>(new CCDisplayLink(std::move(target)));
}

CCDisplayLink::~CCDisplayLink() = default;

void CCDisplayLink::addToRunLoop() {
    if (_valid) activeLink() = this;
}

void CCDisplayLink::invalidate() {
    _valid = false;
    if (activeLink().get() == this) activeLink() = nullptr;
}

CCDisplayLink* CCDisplayLink::active() { return activeLink().get(); }

void CCDisplayLink::fire(double timestamp) {
    if (!_valid) return;
    _timestamp = timestamp;
    Ref<CCDisplayLink> keep(this);
    _target(this);
}

void CCDisplayLink::waitWhileStopped(int timeoutMs) {
    MainThreadQueue& queue = MainThreadQueue::shared();
    // Set before the first drain, so work handed over after it wakes the wait.
    static const bool wakeupSet = [&queue] {
        queue.setWakeup(wakeMainThread);
        return true;
    }();
    (void)wakeupSet;
    queue.drain();
    SDL_WaitEventTimeout(nullptr, timeoutMs);
    // A wake-up has done its work once the queue is drained; window events
    // stay for the event pump.
    if (wakeEventType() != Uint32(-1)) SDL_FlushEvent(wakeEventType());
    queue.drain();
}
