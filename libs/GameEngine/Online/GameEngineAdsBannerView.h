#pragma once
// The banner-ad service's view on this platform. It takes a frame and an ad
// unit id, can be attached to the game's view, shown, hidden, moved and asked
// to load; there is no ad network behind it, so it never gets an ad and
// draws nothing. It counts the loads it was asked for.

#include <cstdint>
#include <string>

#include "Geometry.h"
#include "Ref.h"

class GameEngineAdsBannerView : public Object {
public:
    explicit GameEngineAdsBannerView(const CGRect& frame) : _frame(frame) {}

    const CGRect& frame() const { return _frame; }
    void setFrame(const CGRect& frame) { _frame = frame; }
    bool hidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }
    const std::string& adUnitID() const { return _adUnitID; }
    void setAdUnitID(const std::string& id) { _adUnitID = id; }
    // Whether the view sits on the game's view.
    bool attached() const { return _attached; }
    void attach() { _attached = true; }
    void removeFromSuperview() { _attached = false; }
    // Asks the service for an ad; none ever arrives.
    void loadRequest();
    int32_t loadRequests() const { return _loadRequests; }
    bool hasAd() const { return false; }

private:
    CGRect _frame;
    bool _hidden = false;
    bool _attached = false;
    std::string _adUnitID;
    int32_t _loadRequests = 0;
};
