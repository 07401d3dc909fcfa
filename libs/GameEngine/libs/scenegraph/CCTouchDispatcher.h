#pragma once
// Hands the view's touch sets to the registered delegates by priority:
// targeted delegates one touch at a time (claiming and optionally swallowing
// them), then standard delegates the touches nobody swallowed. Additions and
// removals made during a dispatch wait for its end: an addition cancels a
// waiting removal of the same delegate and a removal a waiting addition; the
// additions are applied first, then the removals, then a waiting removal of
// every delegate. A priority change applies at once, so it must not be made
// while a dispatch runs.

#include <cstdint>
#include <vector>

#include "CCTouchHandler.h"

class CCTouchDispatcher : public Object, public CCTouchDelegate {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;

    // The delegate must implement CCTouchOneByOneDelegate.
    void addTargetedDelegate(Object* delegate, int32_t priority, bool swallowsTouches);
    // The delegate must implement CCTouchAllAtOnceDelegate.
    void addStandardDelegate(Object* delegate, int32_t priority);
    void removeDelegate(Object* delegate);
    void removeAllDelegates();
    void setPriority(int32_t priority, Object* delegate);

    void touchesBegan(const CCTouchSet& touches, CCEvent* event) override;
    void touchesMoved(const CCTouchSet& touches, CCEvent* event) override;
    void touchesEnded(const CCTouchSet& touches, CCEvent* event) override;
    void touchesCancelled(const CCTouchSet& touches, CCEvent* event) override;
    void touches(const CCTouchSet& touches, CCEvent* event, uint32_t phase);

    bool dispatchEvents() const { return _dispatchEvents; }
    void setDispatchEvents(bool dispatch) { _dispatchEvents = dispatch; }
    bool isLocked() const { return _locked; }

    CCTouchHandler* findHandler(Object* delegate) const;
    // Takes the first entry out of the queue that is the delegate or a
    // handler of it; true when one was taken out.
    bool removeDelegate(Object* delegate, std::vector<Ref<Object>>& queue) const;

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static CCTouchDispatcher* sharedDispatcher();
    const std::vector<Ref<CCTargetedTouchHandler>>& targetedHandlers() const { return _targetedHandlers; }
    const std::vector<Ref<CCStandardTouchHandler>>& standardHandlers() const { return _standardHandlers; }

private:
    template <class H>
    void forceAddHandler(H* handler, std::vector<Ref<H>>& array);
    void addHandler(Ref<CCTouchHandler> handler);
    void forceRemoveDelegate(Object* delegate);
    void forceRemoveAllDelegates();
    void rearrangeHandlers();
    void applyDeferredChanges();

    std::vector<Ref<CCTargetedTouchHandler>> _targetedHandlers;
    std::vector<Ref<CCStandardTouchHandler>> _standardHandlers;
    bool _locked = false;
    bool _toAdd = false;
    bool _toRemove = false;
    bool _toQuit = false;
    bool _dispatchEvents = true;
    // Handlers to add and delegates to remove once the dispatch ends.
    std::vector<Ref<Object>> _handlersToAdd;
    std::vector<Ref<Object>> _handlersToRemove;
    // Reused copy of a touch set from which swallowed touches are taken.
    CCTouchSet _mutableTouches;
};
