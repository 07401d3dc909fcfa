#pragma once
// Hands the view's touch sets to the registered delegates by priority:
// targeted delegates one touch at a time (claiming and optionally swallowing
// them), then standard delegates the touches nobody swallowed. Registrations
// and priority changes made during a dispatch take effect when it ends, in the
// order they were made.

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
    // A change made while a dispatch runs, applied after it in order.
    struct PendingChange {
        enum Kind { Add, Remove, Priority, RemoveAll } kind;
        Ref<CCTouchHandler> handler;  // Add
        Ref<Object> delegate;         // Remove, Priority
        int32_t priority = 0;         // Priority
    };

    template <class H>
    void forceAddHandler(H* handler, std::vector<Ref<H>>& array);
    void forceRemoveDelegate(Object* delegate);
    void forceRemoveAllDelegates();
    void applyPriority(int32_t priority, Object* delegate);
    void rearrangeHandlers();
    void applyPendingChanges();

    std::vector<Ref<CCTargetedTouchHandler>> _targetedHandlers;
    std::vector<Ref<CCStandardTouchHandler>> _standardHandlers;
    bool _locked = false;
    bool _dispatchEvents = true;
    std::vector<PendingChange> _pending;
    // Reused copy of a touch set from which swallowed touches are taken.
    CCTouchSet _mutableTouches;
};
