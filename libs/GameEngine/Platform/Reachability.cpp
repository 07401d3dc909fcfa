/*
 * Monitors register with one shared watcher, made lazily and dropped by the test reset, which
 * holds the started monitors, the observers and an optional test reader. Once a scheduler exists,
 * the watcher is updated every frame: it drains route netlink events, or without that socket
 * counts elapsed time, then calls checkForChanges. That call rereads every started monitor and
 * tells observers about each one whose reading flipped. A monitor is only rechecked after
 * startNotifier. The watcher holds raw pointers, so the destructor's stopNotifier removes them.
 */
#include "Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Log.h"
#include "Singletons.h"

namespace {

constexpr double kFallbackInterval = 2.0;

// The started monitors, their observers and the source of change events,
// polled once a frame by the scheduler.
class ReachabilityWatcher : public Object, public CCUpdatable {
public:
    // Raw pointers; each monitor removes itself in stopNotifier.
    std::vector<Reachability*> monitors;
    std::vector<Reachability::Observer*> observers;
    // When set, replaces every system reading in isReachable.
    std::function<bool(const Reachability&)> reader;

    ~ReachabilityWatcher() override { shutdown(); }

    // Stops polling and closes the event socket.
    void shutdown() {
        if (_netlink >= 0) ::close(_netlink);
        _netlink = -1;
        // Skipped when the weak reference yields no scheduler.
        if (CCScheduler* s = _scheduler.get()) s->unscheduleUpdateForTarget(this);
        _scheduler = WeakRef<CCScheduler>();
    }

    // Starts polling once there is a main loop.
    bool schedule() {
        // Already polling: a second start changes nothing.
        if (_scheduler.get()) return true;
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        // No scheduler yet: false is returned, and the next startNotifier tries again.
        if (!scheduler) return false;
        // Opened at most once per watcher; on failure update falls back to the timed check.
        if (_netlink < 0) openNetlink();
        scheduler->scheduleUpdateForTarget(this, 0, false);
        _scheduler = WeakRef<CCScheduler>(scheduler);
        return true;
    }

    void update(double dt) override {
        if (monitors.empty()) return;
        if (_netlink < 0) {
            // Fallback timing: with dt of 0.016 s, a check runs about every 125 frames, and the
            // count then starts again from zero.
            _sinceCheck += dt;
            if (_sinceCheck < kFallbackInterval) return;
            _sinceCheck = 0;
            Reachability::checkForChanges();
            return;
        }
        // The messages are never parsed; reading them only drains the socket, and any kernel
        // message marks a possible change.
        bool changed = false;
        // Bounded: a burst of events is read over a few frames.
        for (int i = 0; i < 64; ++i) {
            sockaddr_nl from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(_netlink, _buffer, sizeof _buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            // A drained socket also lands here (no data waiting), which ends the loop without a
            // change.
            if (got < 0) {
                // Events were lost: read the state afresh all the same.
                if (errno == ENOBUFS) changed = true;
                break;
            }
            if (from.nl_pid == 0) changed = true;  // only the kernel's events count
        }
        // At most one full recheck per frame, however many events arrived.
        if (changed) Reachability::checkForChanges();
    }

private:
    void openNetlink() {
        // Non-blocking, so update never waits in recvfrom.
        _netlink = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (_netlink < 0) {
            VMLog("Reachability: no route events (%s), checking every 2 s", strerror(errno));
            return;
        }
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        // Link, address and route changes for both IPv4 and IPv6, the events that can alter either
        // kind of reading.
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                            RTMGRP_IPV6_ROUTE;
        if (bind(_netlink, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            VMLog("Reachability: no route events (%s), checking every 2 s", strerror(errno));
            ::close(_netlink);
            _netlink = -1;
        }
    }

    int _netlink = -1;
    WeakRef<CCScheduler> _scheduler;
    double _sinceCheck = 0;
    // Only a receive area; each message is discarded once read.
    uint8_t _buffer[8192];
};

// Kept apart from watcher() so that stopNotifier, removeObserver and checkForChanges can look
// without creating one.
Ref<ReachabilityWatcher>& watcherSlot() {
    static Ref<ReachabilityWatcher> watcher;
    return watcher;
}

ReachabilityWatcher& watcher() {
    static bool registered = [] {
        Singletons::registerReset("Reachability", [] {
            // The socket is closed and polling stopped before the reference is dropped.
            if (watcherSlot()) watcherSlot()->shutdown();
            watcherSlot() = nullptr;
        });
        return true;
    }();
    (void)registered;
    // After a reset, the next call makes a new watcher with empty monitor and observer lists.
    if (!watcherSlot()) watcherSlot() = makeRef<ReachabilityWatcher>();
    return *watcherSlot();
}

bool routeTo(const sockaddr* address, socklen_t length) {
    // A socket that cannot be opened counts as unreachable.
    const int fd = socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Connecting a datagram socket only looks the route up.
    const bool ok = connect(fd, address, length) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

Ref<Reachability> Reachability::reachabilityForInternetConnection() {
    Ref<Reachability> r = makeRef<Reachability>();
    // A baseline reading, so that only a later change is reported.
    r->_lastReading = r->isReachable();
    return r;
}

Ref<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    Ref<Reachability> r = makeRef<Reachability>();
    r->_internet = false;
    r->_hostName = hostName;
    r->_lastReading = r->isReachable();
    return r;
}

// Removes the raw pointer from the watcher before it would dangle.
Reachability::~Reachability() { stopNotifier(); }

bool Reachability::startNotifier() {
    ReachabilityWatcher& w = watcher();
    // Repeated starts neither add the monitor twice nor take a new baseline.
    if (!_started) {
        w.monitors.push_back(this);
        _started = true;
        // Reread at start so that a change made before starting is not reported.
        _lastReading = isReachable();
    }
    // Also runs for a monitor already started, so a start made before any main loop existed can be
    // retried.
    return w.schedule();
}

void Reachability::stopNotifier() {
    if (!_started) return;
    _started = false;
    // Without a watcher there is nothing to remove.
    if (ReachabilityWatcher* w = watcherSlot().get()) std::erase(w->monitors, this);
}

bool Reachability::isReachable() const {
    // The test reader, when set, decides the reading of every monitor.
    if (ReachabilityWatcher* w = watcherSlot().get(); w && w->reader) return w->reader(*this);
    return _internet ? readInternet() : readHost(_hostName);
}

std::string Reachability::description() const {
    const char* state = isReachable() ? "reachable" : "not reachable";
    return _internet ? std::string("internet: ") + state : "host '" + _hostName + "': " + state;
}

void Reachability::addObserver(Observer* observer) {
    ReachabilityWatcher& w = watcher();
    // Null and duplicates are ignored, so each observer hears each change once.
    if (observer && std::find(w.observers.begin(), w.observers.end(), observer) == w.observers.end())
        w.observers.push_back(observer);
}

void Reachability::removeObserver(Observer* observer) {
    if (ReachabilityWatcher* w = watcherSlot().get()) std::erase(w->observers, observer);
}

void Reachability::checkForChanges() {
    ReachabilityWatcher* w = watcherSlot().get();
    if (!w) return;
    // Monitors kept alive through the reports; observers from a copy.
    std::vector<Ref<Reachability>> changed;
    // _lastReading is updated before any observer runs, so a recheck from inside an observer does
    // not report the same change again.
    for (Reachability* m : w->monitors) {
        const bool now = m->isReachable();
        if (now == m->_lastReading) continue;
        m->_lastReading = now;
        changed.emplace_back(m);
    }
    if (changed.empty()) return;
    const std::vector<Observer*> observers = w->observers;
    for (const Ref<Reachability>& m : changed) {
        // A monitor stopped by an earlier observer is skipped.
        if (!m->_started) continue;
        for (Observer* o : observers) {
            // One that left during an earlier call is not told.
            ReachabilityWatcher* current = watcherSlot().get();
            // Checked against the live list, which after a reset belongs to a new watcher.
            if (!current || std::find(current->observers.begin(), current->observers.end(), o) == current->observers.end())
                continue;
            o->reachabilityChanged(m.get());
        }
    }
}

void Reachability::setReader(std::function<bool(const Reachability&)> reader) { watcher().reader = std::move(reader); }

bool Reachability::readInternet() {
    bool online = false;
    ifaddrs* list = nullptr;
    // A failing interface query reads as offline.
    if (getifaddrs(&list) != 0) return false;
    // Stops at the first qualifying address: loopback is skipped, and any other interface that is
    // up and running with an IPv4 or IPv6 address makes the result true.
    for (ifaddrs* a = list; a && !online; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        online = !(flags & IFF_LOOPBACK) && (flags & IFF_UP) && (flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return online;
}

bool Reachability::readHost(const std::string& hostName) {
    // Only this exact spelling counts; "LOCALHOST" fails both parses below and reads as the
    // internet.
    if (hostName == "localhost") return true;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(9);
    if (inet_pton(AF_INET, hostName.c_str(), &v4.sin_addr) == 1)
        return routeTo(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(9);
    if (inet_pton(AF_INET6, hostName.c_str(), &v6.sin6_addr) == 1)
        return routeTo(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    // Names are not resolved; an empty name is never reachable.
    return !hostName.empty() && readInternet();
}
