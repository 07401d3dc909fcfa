/*
 * Keeps the internet monitor and refreshes each monitor's online flag when it reports. The
 * constructor registers as observer, starts the internet monitor and reads its status at once;
 * later change reports run the same update. Host monitors take the same start-then-read path but
 * are returned, not kept.
 */
#include "GameEngineReachabilityManager.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineReachabilityManager* GameEngineReachabilityManager::Instance() {
    return EngineSingleton<GameEngineReachabilityManager>::instance("GameEngineReachabilityManager");
}

GameEngineReachabilityManager::GameEngineReachabilityManager() {
    Reachability::addObserver(this);
    _reachabilityInternet = Reachability::reachabilityForInternetConnection();
    _reachabilityInternet->startNotifier();
    updateReachabilityStatusFor(_reachabilityInternet.get());
}

// Stops change reports reaching this object once it is gone.
GameEngineReachabilityManager::~GameEngineReachabilityManager() { Reachability::removeObserver(this); }

void GameEngineReachabilityManager::updateReachabilityStatusFor(Reachability* monitor) {
    if (!monitor) return;
    // Online only when the target is reachable and no connection must first be set up.
    monitor->setOnline(monitor->isReachable() && !monitor->connectionRequired());
    VMLog("GameEngineReachabilityManager: %s", monitor->description().c_str());
}

void GameEngineReachabilityManager::reachabilityChanged(Reachability* monitor) { updateReachabilityStatusFor(monitor); }

Ref<Reachability> GameEngineReachabilityManager::addHostObserver(const std::string& hostName) {
    Ref<Reachability> monitor = Reachability::reachabilityWithHostName(hostName);
    monitor->startNotifier();
    updateReachabilityStatusFor(monitor.get());
    return monitor;
}
