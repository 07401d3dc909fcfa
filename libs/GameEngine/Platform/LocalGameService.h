#pragma once
// The game service of this platform: a local player who is always signed
// in, achievements and leaderboards kept in "LocalGameService.plist" in the
// documents folder. The file is written whole and atomically after every
// change; a damaged file is kept aside with one log line and the service
// starts empty.
//
// The file holds:
//   "Player":       { "PlayerID": text, "DisplayName": text }
//   "Achievements": { identifier: { "Percent": real, "Date": date } }
//   "Leaderboards": { board: [ { "PlayerID", "Name", "Value" (int64), "Date" } ] }
//   "Friends":      [ player id, ... ]            (optional)
// The game writes only its own player's entries; other players' entries and
// the friend list come from elsewhere (test fixtures).
//
// Achievement and leaderboard definitions come from the bundle's
// "gameServiceDefinitions.plist": "Achievements" (id -> "Title",
// "AchievedDescription", "UnachievedDescription", "Image"), "Leaderboards"
// (id -> "Title", "Order" "HighFirst"/"LowFirst", "Format"
// "Integer"/"Hundredths") and "DefaultLeaderboard".
//
// Every answer reaches the caller on the main thread a frame later (through
// the main-thread queue), as the platform's completion handlers do.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CCScheduler.h"
#include "Ref.h"
#include "Value.h"

class LanInviteListener;

struct LocalGamePlayer {
    std::string playerID;
    std::string displayName;
};

struct LocalAchievement {
    std::string identifier;
    double percentComplete = 0;
    std::optional<Value::Date> lastReportedDate;
};

struct LocalAchievementDescription {
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    std::string image;
};

struct LocalLeaderboardDefinition {
    std::string identifier;
    std::string title;
    bool lowFirst = false;    // "LowFirst": smaller values rank better
    bool hundredths = false;  // "Hundredths": shown as minutes:seconds.hundredths
};

// An invitation of another player on the local network to join the match
// it waits in.
struct LocalInvite {
    std::string inviterPlayerID;
    std::string inviterName;
    std::string matchName;
};

struct LocalScore {
    std::string playerID;
    std::string name;
    int64_t value = 0;
    Value::Date date;
    int rank = 0;  // 1 is the best
    std::string formattedValue;
};

class LocalGameService : public Object, public CCUpdatable {
public:
    static constexpr const char* kFileName = "LocalGameService.plist";
    static constexpr const char* kDefinitionsFile = "gameServiceDefinitions.plist";

    using ErrorHandler = std::function<void(const std::string& error)>;
    // An accepted invitation, or the players the player chose to play with.
    using InviteHandler = std::function<void(const std::optional<LocalInvite>& invite,
                                             const std::optional<std::vector<std::string>>& playersToInvite)>;
    ~LocalGameService() override;

    static LocalGameService* Instance();
    LocalGameService();

    // The local player (made once, then kept in the file).
    const LocalGamePlayer& localPlayer() const { return _player; }
    bool isAuthenticated() const { return _authenticated; }
    // Signs the player in; a frame later the sign-in handler runs.
    void authenticate();
    void setAuthenticationChangedHandler(std::function<void()> handler) { _authChanged = std::move(handler); }

    // The friend list; nothing when the file has none.
    std::optional<std::vector<std::string>> friends() const;
    void loadFriends(std::function<void(std::optional<std::vector<std::string>>, const std::string& error)> done);
    // Display names of the players with those ids (those known).
    void loadPlayers(const std::vector<std::string>& playerIDs,
                     std::function<void(std::vector<LocalGamePlayer>, const std::string& error)> done);

    // Achievements of the local player, and their descriptions.
    void loadAchievements(std::function<void(std::vector<LocalAchievement>, const std::string& error)> done);
    void loadAchievementDescriptions(
        std::function<void(std::vector<LocalAchievementDescription>, const std::string& error)> done);
    // Keeps the highest percentage reported; unknown identifiers give an error.
    void reportAchievement(const std::string& identifier, double percent, ErrorHandler done);
    void resetAchievements(ErrorHandler done);

    // Stores the score when it beats the player's best on that board (by
    // the board's order; an equal score keeps the earlier one). Unknown
    // boards give an error.
    void reportScore(const std::string& board, int64_t value, ErrorHandler done);
    // Ranked scores of a board: the best per player, by the board's order,
    // ties earlier first. With player ids, those players' scores; otherwise
    // the ranks from rangeStart (1-based), rangeLength long.
    void loadScores(const std::string& board, const std::optional<std::vector<std::string>>& playerIDs,
                    int rangeStart, int rangeLength,
                    std::function<void(std::vector<LocalScore>, const std::string& error)> done);
    // The same ranking, answered at once (the screens draw from it).
    std::vector<LocalScore> rankedScores(const std::string& board) const;

    // Definitions from the bundle.
    const std::vector<LocalAchievementDescription>& achievementDefinitions() const { return _achievementDefs; }
    const LocalLeaderboardDefinition* leaderboardDefinition(const std::string& board) const;
    const std::vector<LocalLeaderboardDefinition>& leaderboardDefinitions() const { return _boardDefs; }
    const std::string& defaultLeaderboard() const { return _defaultBoard; }
    std::optional<LocalAchievement> achievement(const std::string& identifier) const;

    static std::string formatValue(const LocalLeaderboardDefinition& board, int64_t value);

    // Matchmaking. The handler hears invitations and chosen players.
    void setInviteHandler(InviteHandler handler) { _inviteHandler = std::move(handler); }
    // While on, invitations on the local network that name the local player
    // count as accepted and reach the handler, each once (read once a frame;
    // there is nobody to ask first). Off at start: nothing listens on the
    // network unless asked to. False when the socket cannot be had.
    bool listenForInvitations(bool on);
    bool listeningForInvitations() const;
    // The players the player chose to play with, as the service's own
    // application hands them over: to the handler a frame later.
    void handOverPlayersToInvite(const std::vector<std::string>& players);
    // One invitation datagram from the network (host-order address).
    void receiveInvitationDatagram(const uint8_t* data, size_t size, uint32_t source);
    void update(double dt) override;

    // Reads the file and the definitions again (tests change them between runs).
    void reload();
    std::string filePath() const;

private:
    void loadDefinitions();
    void loadFile();
    void save();

    LocalGamePlayer _player;
    bool _authenticated = false;
    std::function<void()> _authChanged;
    Value _data = Value::dictionary();
    std::vector<LocalAchievementDescription> _achievementDefs;
    std::vector<LocalLeaderboardDefinition> _boardDefs;
    std::string _defaultBoard;
    InviteHandler _inviteHandler;
    std::unique_ptr<LanInviteListener> _inviteListener;
    WeakRef<CCScheduler> _scheduler;
};
