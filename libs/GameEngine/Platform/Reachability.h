#pragma once
// Whether the internet, or one host, can be reached, read from the
// system's network interfaces and routes:
// - the internet: an interface other than loopback is up and running with
//   an IPv4 or IPv6 address;
// - a host given by number: the system has a route to it (a UDP socket is
//   connected to it, which sends nothing);
// - "localhost": always;
// - a host given by name: as the internet (resolving the name here would
//   block; it is resolved when used).
//
// A started monitor is checked again whenever the kernel reports a change
// of links, addresses or routes (a route netlink socket polled once a frame
// on the main thread), or every 2 s when that socket cannot be had. Only a
// monitor whose reading changed is reported, to a copy of the observer list
// taken before the first call, so observers may come and go meanwhile.

#include <functional>
#include <string>

#include "Ref.h"

class Reachability : public Object {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void reachabilityChanged(Reachability* monitor) = 0;
    };

    static Ref<Reachability> reachabilityForInternetConnection();
    static Ref<Reachability> reachabilityWithHostName(const std::string& hostName);
    ~Reachability() override;

    // Joins the monitors that are checked on every change; false when the
    // checks cannot run (no main loop yet: they start with the next monitor
    // started once there is one).
    bool startNotifier();
    void stopNotifier();

    // A fresh reading.
    bool isReachable() const;
    // Nothing has to be dialled or signed into first on this platform.
    bool connectionRequired() const { return false; }
    // The online flag its owner keeps.
    bool online() const { return _online; }
    void setOnline(bool online) { _online = online; }
    // "internet: reachable" or "host 'NAME': not reachable" (a fresh reading).
    std::string description() const override;
    // Empty for the internet monitor.
    const std::string& hostName() const { return _hostName; }

    // Change notifications: every observer hears every started monitor.
    static void addObserver(Observer* observer);
    static void removeObserver(Observer* observer);
    // Reads every started monitor again and reports those that changed.
    static void checkForChanges();
    // Tests replace the reading of the system (null restores it).
    static void setReader(std::function<bool(const Reachability&)> reader);

    // The system's reading for a monitor of this kind.
    static bool readInternet();
    static bool readHost(const std::string& hostName);

private:
    bool _internet = true;
    std::string _hostName;
    bool _online = false;
    bool _started = false;
    bool _lastReading = false;
};
