#pragma once
// The engine's gateway to the game service (the local one of this platform,
// `LocalGameService`): signs the player in, keeps a local record of the
// achievements completed on this device and reports it again at every
// sign-in, reports achievements and scores, shows the leaderboard and
// achievement screens, and builds the short score table around the player
// that the race summary shows.
//
// The local completion record is "GameCenterAchievements.data" in the
// documents folder: achievement id -> true. An unreadable record file is
// kept aside (not overwritten) at the next unlock.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AlertView.h"
#include "GameEngineStorage.h"
#include "LocalGameService.h"
#include "Ref.h"

// One row of the score table. Tables hold the rows themselves, so a name
// that arrives later shows up in a table already handed out.
class GameEngineGameCenterLeaderboardTableEntry : public Object {
public:
    enum Type { kLocalPlayer = 0, kFriend = 1, kNearMe = 2 };

    // A row with the score's rank and formatted value and no name; the name
    // is asked of the service and filled in when it arrives.
    static Ref<GameEngineGameCenterLeaderboardTableEntry> entryFromScore(const LocalScore& score, int type);

    // -1 when this row ranks better, 1 when worse, 0 when equal.
    int compare(const GameEngineGameCenterLeaderboardTableEntry& other) const;

    const std::optional<std::string>& name() const { return _name; }
    void setName(const std::optional<std::string>& name) { _name = name; }
    const std::string& formattedValue() const { return _formattedValue; }
    void setFormattedValue(const std::string& value) { _formattedValue = value; }
    int rank() const { return _rank; }
    void setRank(int rank) { _rank = rank; }
    int type() const { return _type; }
    void setType(int type) { _type = type; }

private:
    std::optional<std::string> _name;
    std::string _formattedValue;
    int _rank = 0;
    int _type = 0;
};

using LeaderboardTable = std::vector<Ref<GameEngineGameCenterLeaderboardTableEntry>>;

class GameEngineGameCenter : public Object {
public:
    static constexpr const char* kAchievementFile = "GameCenterAchievements.data";
    static constexpr const char* kLeaderboardFile = "GameCenterLeaderboards.data";

    // The shared object, made and started (`init`) on first use.
    static GameEngineGameCenter* Instance();
    // Opens the two record files.
    GameEngineGameCenter();
    // When the service is available: listens for sign-in changes and asks
    // the service to sign the player in; otherwise stays signed out.
    void init();

    // Sign-in.
    // The local service is always there; virtual so that tests can take it away.
    virtual bool isGameCenterAPIAvailable() const { return true; }
    void gameCenterAuthenticate();
    void gameCenterAuthenticationChanged();
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    // Achievements.
    void loadAchievements();
    bool achievementLocallyCompleted(const std::string& identifier) const;
    void setAchievementLocallyCompleted(const std::string& identifier, bool completed);
    LocalAchievement& getAchievementForIdentifier(const std::string& identifier);
    const LocalAchievementDescription* getAchievementDescriptionForIdentifier(const std::string& identifier) const;
    // Completes the achievement: recorded locally (banner on the first
    // local completion, when its description has arrived) and reported when
    // below 100 percent. Nothing while signed out or for nil.
    void unlockAchievement(const std::optional<std::string>& identifier);
    void resetAllAchievements();

    // Scores: reported when signed in; a successful report marks the score
    // table for renewal.
    void submitScore(int64_t score, const std::string& leaderboard);

    // Screens (the not-available notice while signed out).
    void showAchievements();
    void showLeaderboard(const std::optional<std::string>& leaderboard);
    void showLeaderboards() { showLeaderboard(std::nullopt); }
    void achievementViewControllerDidFinish();
    void leaderboardViewControllerDidFinish();
    // Shows the not-available alert and waits for the player's choice; it
    // offers to sign in to a player who is not signed in.
    void showGameCenterNotAvailable();
    // The alert's buttons: 1 is "Sign In", which signs in; 0 "Cancel" does
    // nothing. Either way the alert is gone after.
    void alertViewClickedButtonAtIndex(int buttonIndex);
    // The alert while it is up, or null.
    AlertView* alert() const { return _alert.get(); }

    void loadLeaderboards() { getFriends(); }
    void getFriends();

    // The local player's world rank on the board (0 when the player has no
    // score there), told to the target a frame later unless it is gone by
    // then; a failed load calls the failure method when there is one.
    // Nothing while signed out.
    using WorldRankingHandler = std::function<void(int rank, const std::string& leaderboard)>;
    void getWorldRankingForLeaderboard(const std::string& leaderboard, Object* target, WorldRankingHandler selector,
                                       std::function<void()> selectorFailed = nullptr);
    // With methods of the target: one taking the rank, or the rank and the board.
    template <class T>
    void getWorldRankingForLeaderboard(const std::string& leaderboard, T* target, void (T::*selector)(int),
                                       void (T::*selectorFailed)() = nullptr) {
        getWorldRankingForLeaderboard(
            leaderboard, target, selector ? WorldRankingHandler([target, selector](int rank, const std::string&) {
                (target->*selector)(rank);
            }) : nullptr,
            failureCall(target, selectorFailed));
    }
    template <class T>
    void getWorldRankingForLeaderboard(const std::string& leaderboard, T* target,
                                       void (T::*selector)(int, const std::string&),
                                       void (T::*selectorFailed)() = nullptr) {
        getWorldRankingForLeaderboard(
            leaderboard, target,
            selector ? WorldRankingHandler([target, selector](int rank, const std::string& board) {
                (target->*selector)(rank, board);
            }) : nullptr,
            failureCall(target, selectorFailed));
    }

    // The invitation the service handed over last (the player accepted it)
    // and the players it asked to invite; the live race's matchmaking takes
    // them and clears them.
    const std::optional<LocalInvite>& pendingInvite() const { return _pendingInvite; }
    void setPendingInvite(const std::optional<LocalInvite>& invite) { _pendingInvite = invite; }
    const std::optional<std::vector<std::string>>& pendingPlayersToInvite() const { return _pendingPlayersToInvite; }
    void setPendingPlayersToInvite(const std::optional<std::vector<std::string>>& players) {
        _pendingPlayersToInvite = players;
    }
    void clearInvites() {
        _pendingInvite.reset();
        _pendingPlayersToInvite.reset();
    }

    // The score table around the player.
    void queryScoreTableForLeaderboard(const std::string& leaderboard);
    void queryScoreLocalScore();
    void queryScoreFriends();
    void queryScoreNearMe();
    // A table of at most n rows sorted by rank; nothing when signed out.
    std::optional<LeaderboardTable> getScoreTable(int n);
    static GameEngineGameCenterLeaderboardTableEntry* getEntryWithBetterRankThan(int rank, const LeaderboardTable& from,
                                                                                 const LeaderboardTable* exclude);
    static GameEngineGameCenterLeaderboardTableEntry* getEntryWithWorseRankThan(int rank, const LeaderboardTable& from,
                                                                                const LeaderboardTable* exclude);
    static bool arrayHasEntryForPlayer(const std::optional<std::string>& name, const LeaderboardTable* array);

    const std::map<std::string, LocalAchievement>& achievementsDictionary() const { return _achievements; }
    const std::map<std::string, LocalAchievementDescription>& achievementsDescriptionDictionary() const {
        return _descriptions;
    }
    GameEngineStorage* achievementStorage() const { return _achievementStorage.get(); }
    GameEngineStorage* leaderboardStorage() const { return _leaderboardStorage.get(); }
    const std::string& queryScoreLeaderboard() const { return _queryScoreLeaderboard; }
    const LeaderboardTable& scoresLocalPlayer() const { return _scoresLocalPlayer; }
    const LeaderboardTable& scoresFriends() const { return _scoresFriends; }
    const LeaderboardTable& scoresNearMe() const { return _scoresNearMe; }
    const LeaderboardTable& queryScoresTable() const { return _queryScoresTable; }
    bool queryBecauseOfSubmitDirty() const { return _queryBecauseOfSubmitDirty; }
    // Which query the lists belong to; answers of an older one are dropped.
    uint64_t queryGeneration() const { return _queryGeneration; }

private:
    void reportAchievementComplete(const std::string& identifier);
    template <class T>
    static std::function<void()> failureCall(T* target, void (T::*selectorFailed)()) {
        if (!selectorFailed) return nullptr;
        return [target, selectorFailed] { (target->*selectorFailed)(); };
    }

    bool _enabled = false;
    Ref<AlertView> _alert;
    std::map<std::string, LocalAchievement> _achievements;
    std::map<std::string, LocalAchievementDescription> _descriptions;
    Ref<GameEngineStorage> _achievementStorage;
    Ref<GameEngineStorage> _leaderboardStorage;

    std::string _queryScoreLeaderboard;
    LeaderboardTable _scoresLocalPlayer;
    LeaderboardTable _scoresFriends;
    LeaderboardTable _scoresNearMe;
    Ref<GameEngineGameCenterLeaderboardTableEntry> _queryLocalScoreEntry;
    bool _queryBecauseOfSubmitDirty = false;
    LeaderboardTable _queryScoresTable;
    uint64_t _queryGeneration = 0;
    std::optional<LocalInvite> _pendingInvite;
    std::optional<std::vector<std::string>> _pendingPlayersToInvite;
};
