/*
 * Receives invitation datagrams on the shared beacon port and hands each new one that names this
 * player to the handler. start() reopens the socket, and poll() drains datagrams into receive().
 * receive() filters them by shape, decodes them, checks the invitee and suppresses repeats. Two
 * small first-in-first-out tables bound the state: recent invitations for deduplication and recent
 * senders for rate-limited logging.
 */
#include "LanInviteListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "LanMatchLink.h"
#include "Log.h"

namespace {

constexpr size_t kSeenInvitations = 16;
constexpr size_t kLoggedSources = 64;
constexpr double kLogInterval = 60;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool LanInviteListener::start(const std::string& playerID) {
    // Any earlier socket is closed first, so start can be called again for another player.
    stop();
    _playerID = playerID;
    const uint16_t port = LanMatchLink::configuredPort();
    _udp = LanMatchLink::openBeaconSocket(port);
    if (_udp < 0) return false;
    VMLog("LAN: listening for invitations on port %u", unsigned(port));
    return true;
}

void LanInviteListener::stop() {
    if (_udp >= 0) ::close(_udp);
    _udp = -1;
}

void LanInviteListener::poll() {
    uint8_t bytes[LanWire::kMaxInvitationBytes + 1];
    // At most 32 datagrams per call keep each poll's work bounded; a negative result, including
    // would-block on the non-blocking socket, ends the poll.
    for (int i = 0; i < 32 && _udp >= 0; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            recvfrom(_udp, bytes, sizeof bytes, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;
        // A datagram longer than the buffer is cut; its size tells.
        receive(bytes, size_t(got), ntohl(from.sin_addr.s_addr));
    }
}

void LanInviteListener::receive(const uint8_t* data, size_t size, uint32_t source) {
    if (!LanWire::looksLikeInvitation(data, size)) return;  // beacons and the like
    std::string reason;
    std::optional<LanWire::Invitation> invitation = LanWire::decodeInvitation(data, size, &reason);
    if (!invitation) {
        const double now = steadySeconds();
        auto logged = std::find_if(_logged.begin(), _logged.end(), [&](const LoggedSource& s) { return s.address == source; });
        // A sender logged within the last 60 seconds is not logged again; the table keeps at most
        // 64 senders and drops the earliest added when it is full.
        if (logged != _logged.end() && now - logged->when < kLogInterval) return;
        if (logged == _logged.end()) {
            if (_logged.size() >= kLoggedSources) _logged.erase(_logged.begin());
            _logged.push_back({source, now});
        } else {
            logged->when = now;
        }
        in_addr a{};
        a.s_addr = htonl(source);
        char text[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &a, text, sizeof text);
        VMLog("LAN: ignoring a bad invitation from %s: %s", text, reason.c_str());
        return;
    }
    // Invitations for other players are dropped before the duplicate check, so they take no slot
    // in the table.
    if (invitation->inviteePlayerID != _playerID) return;
    for (const Seen& s : _seen)
        if (s.source == source && s.nonce == invitation->nonce && s.matchName == invitation->matchName) return;
    if (_seen.size() >= kSeenInvitations) _seen.erase(_seen.begin());
    _seen.push_back({source, invitation->nonce, invitation->matchName});
    VMLog("LAN: invitation from \"%s\" to match \"%s\"", LanWire::printable(invitation->inviterName).c_str(),
          LanWire::printable(invitation->matchName).c_str());
    if (_handler) _handler(*invitation);
}
