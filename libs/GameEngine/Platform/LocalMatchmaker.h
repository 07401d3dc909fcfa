#pragma once
// The local service's matchmaking for a live race, in place of the
// platform's matchmaking screen: made for a request of two players, which
// may name players to invite, or for an invitation the player accepted. It
// settles which match the local-network link looks for and whom it invites:
// a request that invites players gets a match name of its own, drawn at
// random, so that only the invited join it; an invitation joins the
// inviter's match.

#include <optional>
#include <string>
#include <vector>

#include "LocalGameService.h"

struct LocalMatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    std::vector<std::string> playersToInvite;
};

class LocalMatchmaker {
public:
    // False for a request other than two players (a live race has two).
    bool initWithMatchRequest(const LocalMatchRequest& request, const std::string& matchName);
    bool initWithInvite(const LocalInvite& invite);

    const std::string& matchName() const { return _matchName; }
    const std::vector<std::string>& playersToInvite() const { return _playersToInvite; }
    const std::optional<LocalInvite>& invite() const { return _invite; }

private:
    std::string _matchName;
    std::vector<std::string> _playersToInvite;
    std::optional<LocalInvite> _invite;
};
