#pragma once
// Whether the internet is reachable, read from the system's network
// interfaces: reachable when an interface other than loopback is up and
// running with an IPv4 or IPv6 address. The game does not create it.

#include <string>

#include "Ref.h"

class GameEngineReachabilityManager : public Object {
public:
    static GameEngineReachabilityManager* Instance();
    GameEngineReachabilityManager();

    // Reads the interfaces again and logs the status.
    void updateReachabilityStatus();
    bool isInternetReachable() const { return _online; }
    // What the last reading found, e.g. "internet: reachable (eth0)".
    const std::string& statusText() const { return _description; }

private:
    bool _online = false;
    std::string _description;
};
