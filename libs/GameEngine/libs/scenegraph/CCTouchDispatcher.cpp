#include "CCTouchDispatcher.h"

#include <algorithm>

#include "Assert.h"

CCTouchDispatcher::CCTouchDispatcher() {
    _targetedHandlers.reserve(8);
    _standardHandlers.reserve(4);
    _pending.reserve(8);
}

CCTouchDispatcher::~CCTouchDispatcher() = default;

// --- registration -----------------------------------------------------------

template <class H>
void CCTouchDispatcher::forceAddHandler(H* handler, std::vector<Ref<H>>& array) {
    size_t index = 0;
    for (const Ref<H>& h : array) {
        VM_ASSERT(h->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
        if (h->priority() < handler->priority()) ++index;
    }
    // Before every handler of an equal or greater priority.
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), Ref<H>(handler));
}

void CCTouchDispatcher::addTargetedDelegate(Object* delegate, int32_t priority, bool swallowsTouches) {
    Ref<CCTargetedTouchHandler> handler =
        CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    if (!_locked)
        forceAddHandler(handler.get(), _targetedHandlers);
    else
        _pending.push_back(PendingChange{PendingChange::Add, handler, nullptr, 0});
}

void CCTouchDispatcher::addStandardDelegate(Object* delegate, int32_t priority) {
    Ref<CCStandardTouchHandler> handler = CCStandardTouchHandler::handlerWithDelegate(delegate, priority);
    if (!_locked)
        forceAddHandler(handler.get(), _standardHandlers);
    else
        _pending.push_back(PendingChange{PendingChange::Add, handler, nullptr, 0});
}

void CCTouchDispatcher::forceRemoveDelegate(Object* delegate) {
    // The handler is released only once the array is consistent again: its
    // delegate's destruction may call back into the dispatcher.
    Ref<CCTargetedTouchHandler> targeted;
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
    if (!delegate) return;
    if (!_locked)
        forceRemoveDelegate(delegate);
    else
        _pending.push_back(PendingChange{PendingChange::Remove, nullptr, delegate, 0});
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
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
        _pending.push_back(PendingChange{PendingChange::RemoveAll, nullptr, nullptr, 0});
}

CCTouchHandler* CCTouchDispatcher::findHandler(Object* delegate) const {
    for (const auto& h : _targetedHandlers)
        if (h->delegate() == delegate) return h.get();
    for (const auto& h : _standardHandlers)
        if (h->delegate() == delegate) return h.get();
    for (const auto& change : _pending)
        if (change.kind == PendingChange::Add && change.handler->delegate() == delegate) return change.handler.get();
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
    std::stable_sort(_targetedHandlers.begin(), _targetedHandlers.end(), byPriority);
    std::stable_sort(_standardHandlers.begin(), _standardHandlers.end(), byPriority);
}

void CCTouchDispatcher::applyPriority(int32_t priority, Object* delegate) {
    // A delegate removed earlier in the same batch of changes is gone.
    CCTouchHandler* handler = findHandler(delegate);
    if (!handler) return;
    handler->setPriority(priority);
    rearrangeHandlers();
}

void CCTouchDispatcher::setPriority(int32_t priority, Object* delegate) {
    VM_ASSERT(delegate != nullptr, "Got nil touch delegate!");
    VM_ASSERT(findHandler(delegate) != nullptr, "Delegate not found!");
    // Re-sorting the arrays while a dispatch walks them would skip or repeat
    // handlers; during a dispatch the change waits for its end.
    if (!_locked)
        applyPriority(priority, delegate);
    else
        _pending.push_back(PendingChange{PendingChange::Priority, nullptr, delegate, priority});
}

void CCTouchDispatcher::applyPendingChanges() {
    if (_pending.empty()) return;
    // Changes made by the changes themselves (a delegate's destruction) are
    // applied at once, as the dispatcher is no longer locked.
    std::vector<PendingChange> changes;
    changes.swap(_pending);
    for (PendingChange& change : changes) {
        switch (change.kind) {
            case PendingChange::Add:
                if (auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(change.handler.get()))
                    forceAddHandler(targeted, _targetedHandlers);
                else
                    forceAddHandler(static_cast<CCStandardTouchHandler*>(change.handler.get()), _standardHandlers);
                break;
            case PendingChange::Remove:
                forceRemoveDelegate(change.delegate.get());
                break;
            case PendingChange::Priority:
                applyPriority(change.priority, change.delegate.get());
                break;
            case PendingChange::RemoveAll:
                forceRemoveAllDelegates();
                break;
        }
    }
    changes.clear();
    // Keep the storage for the next dispatch.
    if (_pending.empty()) _pending.swap(changes);
}

// --- dispatch ---------------------------------------------------------------

void CCTouchDispatcher::touchesBegan(const CCTouchSet& touches, CCEvent* event) {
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
    const bool needsMutableSet = targetedCount && standardCount;

    CCTouchSet nestedCopy;
    CCTouchSet& mutableTouches = outermost ? _mutableTouches : nestedCopy;
    if (needsMutableSet) mutableTouches.assign(touches.begin(), touches.end());
    const CCTouchSet& remaining = needsMutableSet ? mutableTouches : touches;

    const int32_t phaseBit = 1 << phase;

    // Targeted handlers, one touch at a time. The arrays do not change while
    // locked: every change is queued.
    if (targetedCount) {
        for (CCTouch* touch : touches) {
            for (size_t i = 0; i < _targetedHandlers.size(); ++i) {
                CCTargetedTouchHandler* handler = _targetedHandlers[i].get();
                bool claimed = false;
                if (phase == CCTOUCHBEGAN) {
                    claimed = handler->sendBegan(touch, event);
                    if (claimed) handler->addClaimed(touch);
                } else if (handler->claims(touch)) {
                    claimed = true;
                    if (handler->enabledSelectors() & phaseBit) handler->sendTouch(phase, touch, event);
                    if (phase == CCTOUCHENDED || phase == CCTOUCHCANCELLED) handler->removeClaimed(touch);
                }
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

    if (needsMutableSet) mutableTouches.clear();
    if (!outermost) return;
    _locked = false;
    applyPendingChanges();
}
