#pragma once
// The banner manager. No ad service yet: the location and the forced hiding
// are kept, and no banner is ever shown.

#include <string>

#include "Ref.h"

class GameEngineAds : public Object {
public:
    static GameEngineAds* Instance();

    // Names the current screen for the ad rules.
    // A change of location is logged as "ads: location NAME".
    void setLocation(const std::string& location);
    const std::string& location() const { return _location; }
    // YES keeps the banner hidden until set NO.
    void setForceHide(bool forceHide);
    bool forceHide() const { return _forceHide; }

    // Used by the main menu's logo: no banner is ever shown here.
    bool adsVisible() const { return false; }

private:
    std::string _location;
    bool _forceHide = false;
};
