#pragma once
// Whether the internet is reachable (see Reachability for how that is read
// on this platform), kept current through the monitors' change reports.
// Host monitors can be added; their owners keep them and observe their
// reports themselves. The game does not create it.

#include <string>

#include "Reachability.h"
#include "Ref.h"

class GameEngineReachabilityManager : public Object, public Reachability::Observer {
public:
    static GameEngineReachabilityManager* Instance();
    GameEngineReachabilityManager();
    ~GameEngineReachabilityManager() override;

    // Sets the monitor's online flag from a fresh reading and logs it.
    void updateReachabilityStatusFor(Reachability* monitor);
    // A monitor reported a change.
    void reachabilityChanged(Reachability* monitor) override;
    // A started monitor for the host, with its status read; the caller keeps it.
    Ref<Reachability> addHostObserver(const std::string& hostName);
    bool isInternetReachable() const { return _reachabilityInternet && _reachabilityInternet->online(); }

    Reachability* reachabilityInternet() const { return _reachabilityInternet.get(); }
    void setReachabilityInternet(const Ref<Reachability>& monitor) { _reachabilityInternet = monitor; }

private:
    Ref<Reachability> _reachabilityInternet;
};
