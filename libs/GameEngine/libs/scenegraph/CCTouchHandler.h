#pragma once
// One registration with the touch dispatcher: a delegate (kept alive by the
// handler), its priority (lower values are served first) and the phases for
// which the delegate implements a callback.

#include <cstdint>
#include <vector>

#include "CCTouchDelegateProtocol.h"
#include "Ref.h"

// Phase bits of enabledSelectors().
enum : int32_t {
    kCCTouchSelectorBeganBit = 1 << 0,
    kCCTouchSelectorMovedBit = 1 << 1,
    kCCTouchSelectorEndedBit = 1 << 2,
    kCCTouchSelectorCancelledBit = 1 << 3,
    kCCTouchSelectorAllBits = 0xF,
};
// Phases of a touch set.
enum : uint32_t {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED = 1,
    CCTOUCHENDED = 2,
    CCTOUCHCANCELLED = 3,
    ccTouchMax = 4,
};

class CCTouchHandler : public Object {
public:
    static Ref<CCTouchHandler> handlerWithDelegate(Object* delegate, int32_t priority);
    virtual bool initWithDelegate(Object* delegate, int32_t priority);

    Object* delegate() const { return _delegate; }
    // Takes the new delegate and looks up which callbacks it implements.
    virtual void setDelegate(Object* delegate) { _delegate = delegate; }
    int32_t priority() const { return _priority; }
    void setPriority(int32_t priority) { _priority = priority; }
    int32_t enabledSelectors() const { return _enabledSelectors; }
    void setEnabledSelectors(int32_t bits) { _enabledSelectors = bits; }

protected:
    Ref<Object> _delegate;
    int32_t _priority = 0;
    int32_t _enabledSelectors = 0;
};

// A delegate that receives all touches of a phase at once.
class CCStandardTouchHandler : public CCTouchHandler {
public:
    static Ref<CCStandardTouchHandler> handlerWithDelegate(Object* delegate, int32_t priority);
    bool initWithDelegate(Object* delegate, int32_t priority) override;
    void setDelegate(Object* delegate) override;

    // Sends the delegate the callback of the phase, when it implements it.
    void sendTouches(uint32_t phase, const CCTouchSet& touches, CCEvent* event);

private:
    CCTouchAllAtOnceBegan* _began = nullptr;
    CCTouchAllAtOnceMoved* _moved = nullptr;
    CCTouchAllAtOnceEnded* _ended = nullptr;
    CCTouchAllAtOnceCancelled* _cancelled = nullptr;
};

// A delegate that receives one touch at a time and keeps the touches it
// claimed until they end.
class CCTargetedTouchHandler : public CCTouchHandler {
public:
    static Ref<CCTargetedTouchHandler> handlerWithDelegate(Object* delegate, int32_t priority,
                                                           bool swallowsTouches);
    bool initWithDelegate(Object* delegate, int32_t priority, bool swallowsTouches);
    void setDelegate(Object* delegate) override;

    bool swallowsTouches() const { return _swallowsTouches; }
    void setSwallowsTouches(bool swallows) { _swallowsTouches = swallows; }
    const std::vector<Ref<CCTouch>>& claimedTouches() const { return _claimedTouches; }

    bool claims(CCTouch* touch) const;
    void addClaimed(CCTouch* touch);
    void removeClaimed(CCTouch* touch);

    // Asks the delegate whether it claims the touch.
    bool sendBegan(CCTouch* touch, CCEvent* event);
    // Sends the delegate the callback of a later phase, when it implements it.
    void sendTouch(uint32_t phase, CCTouch* touch, CCEvent* event);

private:
    bool initWithDelegate(Object* delegate, int32_t priority) override;

    bool _swallowsTouches = false;
    std::vector<Ref<CCTouch>> _claimedTouches;
    CCTouchOneByOneDelegate* _began = nullptr;
    CCTouchOneByOneMoved* _moved = nullptr;
    CCTouchOneByOneEnded* _ended = nullptr;
    CCTouchOneByOneCancelled* _cancelled = nullptr;
};
