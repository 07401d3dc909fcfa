#include "GameEngineReachabilityManager.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "EngineSingleton.h"
#include "Log.h"

GameEngineReachabilityManager* GameEngineReachabilityManager::Instance() {
    return EngineSingleton<GameEngineReachabilityManager>::instance("GameEngineReachabilityManager");
}

GameEngineReachabilityManager::GameEngineReachabilityManager() { updateReachabilityStatus(); }

void GameEngineReachabilityManager::updateReachabilityStatus() {
    _online = false;
    std::string via;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || !a->ifa_name) continue;
            int family = a->ifa_addr->sa_family;
            if (family != AF_INET && family != AF_INET6) continue;
            unsigned flags = a->ifa_flags;
            if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
            _online = true;
            via = a->ifa_name;
            break;
        }
        freeifaddrs(list);
    }
    _description = _online ? "internet: reachable (" + via + ")" : std::string("internet: not reachable");
    VMLog("GameEngineReachabilityManager: %s", _description.c_str());
}
