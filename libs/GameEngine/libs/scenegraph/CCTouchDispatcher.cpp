/*
 * Routes one touch phase to two handler lists, each kept in ascending priority order. Targeted
 * handlers get touches one at a time and may claim them and swallow them. Standard handlers then
 * get the set of touches nobody swallowed. During a dispatch _locked is set, so add, remove and
 * remove-all requests are queued instead of applied. The outermost dispatch applies those queued
 * requests after the walk, in the order additions, removals, then remove-all.
 */
#include "CCTouchDispatcher.h"

#include <algorithm>

#include "Assert.h"

CCTouchDispatcher::CCTouchDispatcher() {
    _targetedHandlers.reserve(8);
    _standardHandlers.reserve(4);
    _handlersToAdd.reserve(8);
    _handlersToRemove.reserve(8);
}

CCTouchDispatcher::~CCTouchDispatcher() = default;

// --- registration -----------------------------------------------------------

template <class H>
void CCTouchDispatcher::forceAddHandler(H* handler, std::vector<Ref<H>>& array) {
    // index counts the handlers with strictly lower priority. For example, with priorities [-5, 0,
    // 0, 3], a new handler of priority 0 gets index 1 and lands ahead of both existing 0s. The
    // assert rejects a delegate registered twice in the same array.
    size_t index = 0;
    for (const Ref<H>& h : array) {
        VM_ASSERT(h->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
        if (h->priority() < handler->priority()) ++index;
    }
    // Before every handler of an equal or greater priority.
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), Ref<H>(handler));
}

void CCTouchDispatcher::addHandler(Ref<CCTouchHandler> handler) {
    Object* delegate = handler->delegate();
    if (!_locked) {
        // The list is chosen by the handler's dynamic type; anything that is not targeted is
        // treated as standard.
        if (auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get()))
            forceAddHandler(targeted, _targetedHandlers);
        else
            forceAddHandler(static_cast<CCStandardTouchHandler*>(handler.get()), _standardHandlers);
        return;
    }
    // Adding back a delegate whose removal waits only cancels that removal.
    if (removeDelegate(delegate, _handlersToRemove)) return;
    _handlersToAdd.push_back(std::move(handler));
    _toAdd = true;
}

void CCTouchDispatcher::addTargetedDelegate(Object* delegate, int32_t priority, bool swallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches));
}

void CCTouchDispatcher::addStandardDelegate(Object* delegate, int32_t priority) {
    addHandler(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

void CCTouchDispatcher::forceRemoveDelegate(Object* delegate) {
    // The handler is released only once the array is consistent again: its
    // delegate's destruction may call back into the dispatcher.
    Ref<CCTargetedTouchHandler> targeted;
    // Only the first match in each array is removed; the addition assert keeps a delegate at most
    // once per array.
    auto t = std::find_if(_targetedHandlers.begin(), _targetedHandlers.end(),
                          [delegate](const Ref<CCTargetedTouchHandler>& h) { return h->delegate() == delegate; });
    if (t != _targetedHandlers.end()) {
        targeted = std::move(*t);
        _targetedHandlers.erase(t);
    }
    Ref<CCStandardTouchHandler> standard;
    auto s = std::find_if(_standardHandlers.begin(), _standardHandlers.end(),
                          [delegate](const Ref<CCStandardTouchHandler>& h) { return h->delegate() == delegate; });
    if (s != _standardHandlers.end()) {
        standard = std::move(*s);
        _standardHandlers.erase(s);
    }
}

void CCTouchDispatcher::removeDelegate(Object* delegate) {
    // A null delegate is ignored.
    if (!delegate) return;
    if (!_locked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // Removing a delegate whose addition waits only cancels that addition.
    if (removeDelegate(delegate, _handlersToAdd)) return;
    _handlersToRemove.emplace_back(delegate);
    _toRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    // Both arrays are emptied before the old handlers are released, for the same re-entrancy
    // reason as forceRemoveDelegate.
    std::vector<Ref<CCStandardTouchHandler>> standard;
    standard.swap(_standardHandlers);
    std::vector<Ref<CCTargetedTouchHandler>> targeted;
    targeted.swap(_targetedHandlers);
    standard.clear();
    targeted.clear();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (!_locked)
        forceRemoveAllDelegates();
    else
        _toQuit = true;
}

CCTouchHandler* CCTouchDispatcher::findHandler(Object* delegate) const {
    for (const auto& h : _targetedHandlers)
        if (h->delegate() == delegate) return h.get();
    for (const auto& h : _standardHandlers)
        if (h->delegate() == delegate) return h.get();
    // Handlers still waiting to be added are searched too, so setPriority works on them; every
    // entry of _handlersToAdd is a handler because only addHandler appends to it.
    if (_toAdd)
        for (const auto& entry : _handlersToAdd) {
            auto* handler = static_cast<CCTouchHandler*>(entry.get());
            if (handler->delegate() == delegate) return handler;
        }
    return nullptr;
}

bool CCTouchDispatcher::removeDelegate(Object* delegate, std::vector<Ref<Object>>& queue) const {
    auto it = std::find_if(queue.begin(), queue.end(), [delegate](const Ref<Object>& entry) {
        if (entry.get() == delegate) return true;
        auto* handler = dynamic_cast<CCTouchHandler*>(entry.get());
        return handler && handler->delegate() == delegate;
    });
    if (it == queue.end()) return false;
    queue.erase(it);
    return true;
}

void CCTouchDispatcher::rearrangeHandlers() {
    auto byPriority = [](const auto& a, const auto& b) { return a->priority() < b->priority(); };
    // A stable sort keeps registration order among equal priorities, which matches the insertion
    // rule of forceAddHandler.
    std::stable_sort(_targetedHandlers.begin(), _targetedHandlers.end(), byPriority);
    std::stable_sort(_standardHandlers.begin(), _standardHandlers.end(), byPriority);
}

void CCTouchDispatcher::setPriority(int32_t priority, Object* delegate) {
    VM_ASSERT(delegate != nullptr, "Got nil touch delegate!");
    CCTouchHandler* handler = findHandler(delegate);
    VM_ASSERT(handler != nullptr, "Delegate not found!");
    handler->setPriority(priority);
    rearrangeHandlers();
}

void CCTouchDispatcher::applyDeferredChanges() {
    // Each queue is taken out before it is applied: a delegate released here
    // may call back into the dispatcher, which is no longer locked.
    if (_toAdd) {
        _toAdd = false;
        std::vector<Ref<Object>> handlers;
        handlers.swap(_handlersToAdd);
        for (const Ref<Object>& entry : handlers) {
            if (auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(entry.get()))
                forceAddHandler(targeted, _targetedHandlers);
            else
                forceAddHandler(static_cast<CCStandardTouchHandler*>(entry.get()), _standardHandlers);
        }
        handlers.clear();
        // The old storage is reused only if nothing was queued in the meantime.
        if (_handlersToAdd.empty()) _handlersToAdd.swap(handlers);  // keep the storage
    }
    if (_toRemove) {
        _toRemove = false;
        std::vector<Ref<Object>> delegates;
        delegates.swap(_handlersToRemove);
        for (const Ref<Object>& delegate : delegates) forceRemoveDelegate(delegate.get());
        delegates.clear();
        if (_handlersToRemove.empty()) _handlersToRemove.swap(delegates);
    }
    if (_toQuit) {
        _toQuit = false;
        forceRemoveAllDelegates();
    }
}

// --- dispatch ---------------------------------------------------------------

void CCTouchDispatcher::touchesBegan(const CCTouchSet& touches, CCEvent* event) {
    // While _dispatchEvents is false, the whole phase is dropped.
    if (_dispatchEvents) this->touches(touches, event, CCTOUCHBEGAN);
}

void CCTouchDispatcher::touchesMoved(const CCTouchSet& touches, CCEvent* event) {
    if (_dispatchEvents) this->touches(touches, event, CCTOUCHMOVED);
}

void CCTouchDispatcher::touchesEnded(const CCTouchSet& touches, CCEvent* event) {
    if (_dispatchEvents) this->touches(touches, event, CCTOUCHENDED);
}

void CCTouchDispatcher::touchesCancelled(const CCTouchSet& touches, CCEvent* event) {
    if (_dispatchEvents) this->touches(touches, event, CCTOUCHCANCELLED);
}

void CCTouchDispatcher::touches(const CCTouchSet& touches, CCEvent* event, uint32_t phase) {
    VM_ASSERT(phase < ccTouchMax, "Invalid idx value");

    // A dispatch started from inside a callback runs under the outer lock;
    // only the outermost one applies the queued changes.
    const bool outermost = !_locked;
    // Clears the lock on any exit from the outermost call. The normal path clears it earlier, at
    // the end, so that queued changes are applied unlocked.
    struct Unlock {
        CCTouchDispatcher* self;
        bool outermost;
        ~Unlock() {
            if (outermost) self->_locked = false;
        }
    } unlock{this, outermost};
    _locked = true;

    const size_t targetedCount = _targetedHandlers.size();
    const size_t standardCount = _standardHandlers.size();
    // A private copy is needed only when both kinds of handler exist; otherwise either nothing
    // swallows touches or nothing reads the remainder.
    const bool needsMutableSet = targetedCount && standardCount;

    CCTouchSet nestedCopy;
    // A nested dispatch uses a local set, so it does not overwrite the outer call's copy held in
    // _mutableTouches.
    CCTouchSet& mutableTouches = outermost ? _mutableTouches : nestedCopy;
    if (needsMutableSet) mutableTouches.assign(touches.begin(), touches.end());
    const CCTouchSet& remaining = needsMutableSet ? mutableTouches : touches;

    // For example, phase 2 gives bit 4, which is tested against each handler's enabledSelectors.
    const int32_t phaseBit = 1 << phase;

    // Targeted handlers, one touch at a time. Additions and removals wait
    // while locked; the walk goes by index, so a handler array stays valid.
    if (targetedCount) {
        // The loop walks the original set, so erasing from the copy does not disturb it.
        for (CCTouch* touch : touches) {
            for (size_t i = 0; i < _targetedHandlers.size(); ++i) {
                CCTargetedTouchHandler* handler = _targetedHandlers[i].get();
                bool claimed = false;
                // In the began phase the return value decides the claim. In later phases only
                // handlers that already claim the touch see it, and ended or cancelled drops the
                // claim even when that callback is not enabled.
                if (phase == CCTOUCHBEGAN) {
                    claimed = handler->sendBegan(touch, event);
                    if (claimed) handler->addClaimed(touch);
                } else if (handler->claims(touch)) {
                    claimed = true;
                    if (handler->enabledSelectors() & phaseBit) handler->sendTouch(phase, touch, event);
                    if (phase == CCTOUCHENDED || phase == CCTOUCHCANCELLED) handler->removeClaimed(touch);
                }
                // A swallowing claimant stops lower-priority handlers and removes the touch for
                // standard handlers. For example, if {A, B} comes in and A is swallowed, standard
                // handlers get {B}. A claim without swallowing lets the touch go on down the list.
                if (claimed && handler->swallowsTouches()) {
                    if (needsMutableSet) {
                        auto it = std::find(mutableTouches.begin(), mutableTouches.end(), touch);
                        if (it != mutableTouches.end()) mutableTouches.erase(it);
                    }
                    break;
                }
            }
        }
    }

    // Standard handlers, the touches nobody swallowed.
    if (standardCount && !remaining.empty()) {
        for (size_t i = 0; i < _standardHandlers.size(); ++i) {
            CCStandardTouchHandler* handler = _standardHandlers[i].get();
            if (handler->enabledSelectors() & phaseBit) handler->sendTouches(phase, remaining, event);
        }
    }

    // Cleared so the copy keeps no pointers to touches after the dispatch.
    if (needsMutableSet) mutableTouches.clear();
    // A nested dispatch leaves the queued changes for the outermost one to apply.
    if (!outermost) return;
    _locked = false;
    applyDeferredChanges();
}
