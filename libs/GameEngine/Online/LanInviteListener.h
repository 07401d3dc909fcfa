#pragma once
// Listens on the live race's beacon port (see LanMatchLink) for invitations
// that name one player, and hands each invitation over once, however often
// the inviter repeats it. Every other datagram on the port is ignored: the
// beacons silently, anything broken with a log line at most once a minute
// per sender.
//
// The socket is non-blocking and polled on the main thread with bounded
// work per poll; reading allocates nothing unless an invitation is new.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LanWire.h"

class LanInviteListener {
public:
    using Handler = std::function<void(const LanWire::Invitation& invitation)>;

    explicit LanInviteListener(Handler handler) : _handler(std::move(handler)) {}
    ~LanInviteListener() { stop(); }
    LanInviteListener(const LanInviteListener&) = delete;
    LanInviteListener& operator=(const LanInviteListener&) = delete;

    // Opens the socket for invitations naming the player; false (logged)
    // when it cannot be had.
    bool start(const std::string& playerID);
    void stop();
    bool listening() const { return _udp >= 0; }
    // Reads what has arrived.
    void poll();
    // One datagram from the source address (host order).
    void receive(const uint8_t* data, size_t size, uint32_t source);

private:
    struct Seen {
        uint32_t source = 0;
        uint64_t nonce = 0;
        std::string matchName;
    };
    struct LoggedSource {
        uint32_t address = 0;
        double when = 0;
    };

    Handler _handler;
    std::string _playerID;
    int _udp = -1;
    std::vector<Seen> _seen;
    std::vector<LoggedSource> _logged;
};
