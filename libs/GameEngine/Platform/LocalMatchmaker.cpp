/*
 * Prepares the match a two-player race looks for and whom it invites. Each init replaces the name,
 * the invite list and the stored invitation, so the last successful call decides.
 */
#include "LocalMatchmaker.h"

#include <cstdio>
#include <random>

bool LocalMatchmaker::initWithMatchRequest(const LocalMatchRequest& request, const std::string& matchName) {
    if (request.minPlayers != 2 || request.maxPlayers != 2) return false;
    _invite.reset();
    _playersToInvite = request.playersToInvite;
    _matchName = matchName;
    if (!_playersToInvite.empty()) {
        std::random_device device;
        char name[32];
        // Two random 32-bit draws are printed as eight hex digits each, giving "invite-" plus
        // sixteen hex digits. The caller's matchName is then discarded.
        std::snprintf(name, sizeof name, "invite-%08x%08x", unsigned(device()), unsigned(device()));
        _matchName = name;
    }
    return true;
}

bool LocalMatchmaker::initWithInvite(const LocalInvite& invite) {
    if (invite.matchName.empty()) return false;
    _invite = invite;
    _playersToInvite.clear();
    _matchName = invite.matchName;
    return true;
}
