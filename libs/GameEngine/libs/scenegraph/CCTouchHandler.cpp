/*
 * Builds and initialises the handlers the touch dispatcher keeps per registered delegate, and
 * forwards touches to their delegates. Each factory creates a handler and runs initWithDelegate,
 * which stores the delegate and priority and then calls setDelegate. The subclasses' setDelegate
 * resolve the delegate's callback interfaces once with dynamic_cast and record the ones found as
 * phase bits in _enabledSelectors. sendTouches and sendTouch test the phase's bit before calling
 * the delegate. A targeted handler also keeps the touches it has claimed, without duplicates,
 * until they are removed.
 */
#include "CCTouchHandler.h"

#include <algorithm>

#include "Assert.h"

// ---------------------------------------------------------------------------
// CCTouchHandler

Ref<CCTouchHandler> CCTouchHandler::handlerWithDelegate(Object* delegate, int32_t priority) {
    Ref<CCTouchHandler> handler(new CCTouchHandler());
    // The base initWithDelegate returns true in every case, so this null return is not reached for
    // a plain handler.
    if (!handler->initWithDelegate(delegate, priority)) return nullptr;
    return handler;
}

bool CCTouchHandler::initWithDelegate(Object* delegate, int32_t priority) {
    VM_ASSERT(delegate != nullptr, "Touch delegate may not be nil");
    _delegate = delegate;
    _priority = priority;
    // A plain handler looks up no callbacks, so its bits stay 0 unless setEnabledSelectors sets
    // them.
    _enabledSelectors = 0;
    return true;
}

// ---------------------------------------------------------------------------
// CCStandardTouchHandler

Ref<CCStandardTouchHandler> CCStandardTouchHandler::handlerWithDelegate(Object* delegate, int32_t priority) {
    Ref<CCStandardTouchHandler> handler(new CCStandardTouchHandler());
    if (!handler->initWithDelegate(delegate, priority)) return nullptr;
    return handler;
}

bool CCStandardTouchHandler::initWithDelegate(Object* delegate, int32_t priority) {
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    // Stores the delegate again and also resolves its all-at-once callbacks.
    setDelegate(delegate);
    return true;
}

void CCStandardTouchHandler::setDelegate(Object* delegate) {
    CCTouchHandler::setDelegate(delegate);
    // The callbacks are looked up once, here, not per dispatch.
    _enabledSelectors = 0;
    // Each cast is null when the delegate lacks that interface, so any subset of the four may be
    // found; with none, _enabledSelectors is 0 and sendTouches does nothing.
    _began = dynamic_cast<CCTouchAllAtOnceBegan*>(delegate);
    _moved = dynamic_cast<CCTouchAllAtOnceMoved*>(delegate);
    _ended = dynamic_cast<CCTouchAllAtOnceEnded*>(delegate);
    _cancelled = dynamic_cast<CCTouchAllAtOnceCancelled*>(delegate);
    if (_began) _enabledSelectors |= kCCTouchSelectorBeganBit;
    if (_moved) _enabledSelectors |= kCCTouchSelectorMovedBit;
    if (_ended) _enabledSelectors |= kCCTouchSelectorEndedBit;
    if (_cancelled) _enabledSelectors |= kCCTouchSelectorCancelledBit;
}

void CCStandardTouchHandler::sendTouches(uint32_t phase, const CCTouchSet& touches, CCEvent* event) {
    // The phase is the shift count: CCTOUCHMOVED (1) tests 1 << 1, kCCTouchSelectorMovedBit. The
    // null checks below cover bits set through setEnabledSelectors without a matching callback.
    if (!(_enabledSelectors & (1 << phase))) return;
    switch (phase) {
        case CCTOUCHBEGAN: if (_began) _began->ccTouchesBegan(touches, event); break;
        case CCTOUCHMOVED: if (_moved) _moved->ccTouchesMoved(touches, event); break;
        case CCTOUCHENDED: if (_ended) _ended->ccTouchesEnded(touches, event); break;
        case CCTOUCHCANCELLED: if (_cancelled) _cancelled->ccTouchesCancelled(touches, event); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// CCTargetedTouchHandler

Ref<CCTargetedTouchHandler> CCTargetedTouchHandler::handlerWithDelegate(Object* delegate, int32_t priority,
                                                                        bool swallowsTouches) {
    Ref<CCTargetedTouchHandler> handler(new CCTargetedTouchHandler());
    if (!handler->initWithDelegate(delegate, priority, swallowsTouches)) return nullptr;
    return handler;
}

bool CCTargetedTouchHandler::initWithDelegate(Object* delegate, int32_t priority) {
    return initWithDelegate(delegate, priority, false);
}

bool CCTargetedTouchHandler::initWithDelegate(Object* delegate, int32_t priority, bool swallowsTouches) {
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    // A second init drops the touches claimed before.
    _claimedTouches.clear();
    _claimedTouches.reserve(2);
    _swallowsTouches = swallowsTouches;
    setDelegate(delegate);
    return true;
}

void CCTargetedTouchHandler::setDelegate(Object* delegate) {
    // sendBegan calls _began without a null check and relies on this requirement.
    VM_ASSERT(dynamic_cast<CCTouchOneByOneDelegate*>(delegate) != nullptr,
              "Touch delegate must implement ccTouchBegan:withEvent:");
    CCTouchHandler::setDelegate(delegate);
    _enabledSelectors = 0;
    _began = dynamic_cast<CCTouchOneByOneDelegate*>(delegate);
    _moved = dynamic_cast<CCTouchOneByOneMoved*>(delegate);
    _ended = dynamic_cast<CCTouchOneByOneEnded*>(delegate);
    _cancelled = dynamic_cast<CCTouchOneByOneCancelled*>(delegate);
    if (_began) _enabledSelectors |= kCCTouchSelectorBeganBit;
    if (_moved) _enabledSelectors |= kCCTouchSelectorMovedBit;
    if (_ended) _enabledSelectors |= kCCTouchSelectorEndedBit;
    if (_cancelled) _enabledSelectors |= kCCTouchSelectorCancelledBit;
}

// Compares by pointer identity, in a linear scan.
bool CCTargetedTouchHandler::claims(CCTouch* touch) const {
    for (const Ref<CCTouch>& t : _claimedTouches)
        if (t.get() == touch) return true;
    return false;
}

void CCTargetedTouchHandler::addClaimed(CCTouch* touch) {
    // No duplicates: a touch claimed twice is held once, so one removeClaimed releases it.
    if (!claims(touch)) _claimedTouches.emplace_back(touch);
}

void CCTargetedTouchHandler::removeClaimed(CCTouch* touch) {
    auto it = std::find_if(_claimedTouches.begin(), _claimedTouches.end(),
                           [touch](const Ref<CCTouch>& t) { return t.get() == touch; });
    // Only the first match is erased, which is the only one because addClaimed avoids duplicates;
    // an unknown touch is ignored.
    if (it != _claimedTouches.end()) _claimedTouches.erase(it);
}

// The delegate's answer tells whether it claims the touch; this call does not record the claim,
// addClaimed does.
bool CCTargetedTouchHandler::sendBegan(CCTouch* touch, CCEvent* event) { return _began->ccTouchBegan(touch, event); }

void CCTargetedTouchHandler::sendTouch(uint32_t phase, CCTouch* touch, CCEvent* event) {
    if (!(_enabledSelectors & (1 << phase))) return;
    // There is no began case: that phase goes through sendBegan, so sendTouch with CCTOUCHBEGAN
    // does nothing even with its bit set.
    switch (phase) {
        case CCTOUCHMOVED: if (_moved) _moved->ccTouchMoved(touch, event); break;
        case CCTOUCHENDED: if (_ended) _ended->ccTouchEnded(touch, event); break;
        case CCTOUCHCANCELLED: if (_cancelled) _cancelled->ccTouchCancelled(touch, event); break;
        default: break;
    }
}
