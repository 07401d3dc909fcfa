#include "GameEngineAds.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineAds* GameEngineAds::Instance() { return EngineSingleton<GameEngineAds>::instance("GameEngineAds"); }

void GameEngineAds::setLocation(const std::string& location) {
    if (location != _location) VMLog("ads: location %s", location.c_str());
    _location = location;
}

void GameEngineAds::setForceHide(bool forceHide) {
    if (forceHide != _forceHide) VMLog("ads: force hide %s", forceHide ? "YES" : "NO");
    _forceHide = forceHide;
}
