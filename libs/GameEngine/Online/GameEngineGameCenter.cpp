/*
 * Connects the game to a local game service for sign-in, achievements, scores and a merged score
 * table. Instance builds the object once and runs init, which installs a sign-in change handler
 * and asks to sign in. Only a successful sign-in sets the enabled flag that most other methods
 * check. Achievements are remembered in their own store, so a banner shows once and completions
 * are reported again on each sign-in. queryScoreTableForLeaderboard starts asynchronous loads
 * stamped with a generation, and getScoreTable later merges what has arrived around the local
 * player's row.
 */
#include "GameEngineGameCenter.h"

#include <algorithm>

#include "EngineSingleton.h"
#include "GameEngineNotificationCenter.h"
#include "GameServiceScreen.h"
#include "Log.h"

// ---- score table rows ----

Ref<GameEngineGameCenterLeaderboardTableEntry> GameEngineGameCenterLeaderboardTableEntry::entryFromScore(
    const LocalScore& score, int type) {
    // The player's name is loaded asynchronously, and until it arrives the row has no name and the
    // table search skips it. The weak reference lets the row die before the answer comes, and a
    // name already set is kept.
    Ref<GameEngineGameCenterLeaderboardTableEntry> entry = makeRef<GameEngineGameCenterLeaderboardTableEntry>();
    entry->_rank = score.rank;
    entry->_formattedValue = score.formattedValue;
    entry->_type = type;
    WeakRef<GameEngineGameCenterLeaderboardTableEntry> weak(entry.get());
    LocalGameService::Instance()->loadPlayers(
        {score.playerID}, [weak](std::vector<LocalGamePlayer> players, const std::string&) {
            GameEngineGameCenterLeaderboardTableEntry* self = weak.get();
            if (self && !players.empty() && !self->_name) self->_name = players.front().displayName;
        });
    return entry;
}

// Orders rows by ascending rank only. Equal ranks compare equal, so the stable sort keeps their
// insertion order.
int GameEngineGameCenterLeaderboardTableEntry::compare(const GameEngineGameCenterLeaderboardTableEntry& other) const {
    if (_rank < other._rank) return -1;
    if (_rank > other._rank) return 1;
    return 0;
}

// ---- sign-in ----

GameEngineGameCenter* GameEngineGameCenter::Instance() {
    // init runs only on the call that found no instance, so the handlers are installed once.
    if (GameEngineGameCenter* existing = EngineSingleton<GameEngineGameCenter>::existing()) return existing;
    GameEngineGameCenter* gc = EngineSingleton<GameEngineGameCenter>::instance("GameEngineGameCenter");
    gc->init();
    return gc;
}

GameEngineGameCenter::GameEngineGameCenter() {
    // Achievements and leaderboards each get a store backed by their own file.
    _achievementStorage = makeRef<GameEngineStorage>();
    _achievementStorage->initWithFile(kAchievementFile);
    _leaderboardStorage = makeRef<GameEngineStorage>();
    _leaderboardStorage->initWithFile(kLeaderboardFile);
}

void GameEngineGameCenter::init() {
    // Without the service nothing listens for sign-in changes, and the
    // player stays signed out for the whole process.
    if (!isGameCenterAPIAvailable()) {
        _enabled = false;
        return;
    }
    WeakRef<GameEngineGameCenter> weak(this);
    LocalGameService::Instance()->setAuthenticationChangedHandler([weak] {
        if (GameEngineGameCenter* self = weak.get()) self->gameCenterAuthenticationChanged();
    });
    gameCenterAuthenticate();
}

void GameEngineGameCenter::gameCenterAuthenticate() {
    LocalGameService* service = LocalGameService::Instance();
    // Asks to sign in only when not already signed in; the outcome arrives through the
    // authentication changed handler.
    if (!service->isAuthenticated()) service->authenticate();
}

void GameEngineGameCenter::gameCenterAuthenticationChanged() {
    if (LocalGameService::Instance()->isAuthenticated()) {
        VMLog("GameEngineGameCenter: Authentication changed: player authenticated.");
        // Only here does the enabled flag turn on. The lists are loaded anew, and an incoming
        // invite is stored for later, replacing any earlier one.
        _enabled = true;
        loadAchievements();
        loadLeaderboards();
        WeakRef<GameEngineGameCenter> weak(this);
        LocalGameService::Instance()->setInviteHandler(
            [weak](const std::optional<LocalInvite>& invite, const std::optional<std::vector<std::string>>& players) {
                GameEngineGameCenter* self = weak.get();
                if (!self) return;
                VMLog("gameCenterAuthenticationChanged: Received invite");
                self->_pendingInvite = invite;
                self->_pendingPlayersToInvite = players;
            });
    } else {
        // Signing out disables later requests until the next sign-in.
        VMLog("GameEngineGameCenter: Authentication changed: player not authenticated");
        _enabled = false;
    }
}

// ---- achievements ----

void GameEngineGameCenter::loadAchievements() {
    LocalGameService* service = LocalGameService::Instance();
    WeakRef<GameEngineGameCenter> weak(this);
    service->loadAchievements([weak](std::vector<LocalAchievement> list, const std::string& error) {
        GameEngineGameCenter* self = weak.get();
        if (!self || !error.empty()) return;
        // Results overwrite earlier entries with the same identifier. An answer with an error, or
        // one arriving after this object is gone, changes nothing.
        for (LocalAchievement& a : list) self->_achievements[a.identifier] = a;
    });
    service->loadAchievementDescriptions(
        [weak](std::vector<LocalAchievementDescription> list, const std::string& error) {
            GameEngineGameCenter* self = weak.get();
            if (!self || !error.empty()) return;
            for (LocalAchievementDescription& d : list) self->_descriptions[d.identifier] = d;
        });
    // Every sign-in reports again what this device completed, so an unlock
    // made offline or whose report failed reaches the service.
    for (const auto& [identifier, value] : _achievementStorage->preferences().asDictionary())
        if (value.isBoolean() && value.boolValue()) {
            VMLog("GameEngineGameCenter: reporting '%s' again", identifier.c_str());
            service->reportAchievement(identifier, 100.0, nullptr);
        }
}

bool GameEngineGameCenter::achievementLocallyCompleted(const std::string& identifier) const {
    return _achievementStorage->getBoolValueForKey(identifier);
}

void GameEngineGameCenter::setAchievementLocallyCompleted(const std::string& identifier, bool completed) {
    _achievementStorage->setValueForKeyBoolValue(identifier, completed);
    // The store is saved at once, so the completion outlives the process even if the report to the
    // service fails.
    _achievementStorage->save();
}

LocalAchievement& GameEngineGameCenter::getAchievementForIdentifier(const std::string& identifier) {
    // An unknown identifier gets a fresh entry, so callers always receive an entry they can mark.
    auto it = _achievements.find(identifier);
    if (it == _achievements.end()) {
        LocalAchievement fresh;
        fresh.identifier = identifier;
        it = _achievements.emplace(identifier, fresh).first;
    }
    return it->second;
}

const LocalAchievementDescription* GameEngineGameCenter::getAchievementDescriptionForIdentifier(
    const std::string& identifier) const {
    auto it = _descriptions.find(identifier);
    return it == _descriptions.end() ? nullptr : &it->second;
}

void GameEngineGameCenter::unlockAchievement(const std::optional<std::string>& identifier) {
    if (!identifier) return;
    // Every unlock the game asks for is logged, whether or not it is new.
    VMLog("game service: achievement %s", identifier->c_str());
    // The log line above comes first, so unlocks are logged even while signed out; nothing is
    // stored or reported then.
    if (!_enabled) return;
    LocalAchievement& achievement = getAchievementForIdentifier(*identifier);
    // The banner shows only on the first local completion, and only when the service's description
    // has loaded.
    if (!achievementLocallyCompleted(*identifier)) {
        if (const LocalAchievementDescription* d = getAchievementDescriptionForIdentifier(*identifier)) {
            GameEngineAchievementDescription banner{d->title, d->achievedDescription, d->image};
            GameEngineNotificationCenter::defaultCenter()->notifyWithAchievementDescription(banner);
        }
        setAchievementLocallyCompleted(*identifier, true);
    }
    // The report goes out only while the in-memory entry is below 100, so an achievement the
    // service already lists as complete is not reported again. Setting it before reporting keeps
    // repeated unlocks to one report.
    if (achievement.percentComplete != 100.0) {
        achievement.percentComplete = 100.0;
        reportAchievementComplete(*identifier);
    }
}

void GameEngineGameCenter::reportAchievementComplete(const std::string& identifier) {
    LocalGameService::Instance()->reportAchievement(identifier, 100.0, nullptr);
}

void GameEngineGameCenter::resetAllAchievements() {
    if (!_enabled) return;
    // Clears the local store, the in-memory list and the service's record, so each later unlock
    // shows its banner again.
    _achievementStorage->preferences() = Value::dictionary();
    _achievementStorage->save();
    _achievements.clear();
    LocalGameService::Instance()->resetAchievements(nullptr);
}

// ---- scores ----

void GameEngineGameCenter::submitScore(int64_t score, const std::string& leaderboard) {
    VMLog("game service: score %lld for %s", static_cast<long long>(score), leaderboard.c_str());
    if (!_enabled) return;
    WeakRef<GameEngineGameCenter> weak(this);
    LocalGameService::Instance()->reportScore(leaderboard, score, [weak](const std::string& error) {
        GameEngineGameCenter* self = weak.get();
        // A successful report marks the table stale, and the next getScoreTable then starts a new
        // query.
        if (self && error.empty()) self->_queryBecauseOfSubmitDirty = true;
    });
}

// ---- screens ----

void GameEngineGameCenter::showAchievements() {
    // When signed out or without the service, an explanatory alert appears instead of the screen.
    if (!_enabled) {
        showGameCenterNotAvailable();
        return;
    }
    WeakRef<GameEngineGameCenter> weak(this);
    GameServiceScreen::showAchievements([weak] {
        if (GameEngineGameCenter* self = weak.get()) self->achievementViewControllerDidFinish();
    });
}

void GameEngineGameCenter::showLeaderboard(const std::optional<std::string>& leaderboard) {
    if (!_enabled) {
        showGameCenterNotAvailable();
        return;
    }
    WeakRef<GameEngineGameCenter> weak(this);
    // With no leaderboard given, the service's default leaderboard is shown.
    GameServiceScreen::showLeaderboard(leaderboard ? *leaderboard : LocalGameService::Instance()->defaultLeaderboard(),
                                       [weak] {
                                           if (GameEngineGameCenter* self = weak.get())
                                               self->leaderboardViewControllerDidFinish();
                                       });
}

void GameEngineGameCenter::achievementViewControllerDidFinish() {
    VMLog("GameEngineGameCenter: achievement screen closed");
    GameServiceScreen::closeShown();
}

void GameEngineGameCenter::leaderboardViewControllerDidFinish() {
    VMLog("GameEngineGameCenter: leaderboard screen closed");
    GameServiceScreen::closeShown();
}

void GameEngineGameCenter::showGameCenterNotAvailable() {
    // Only a player who is not signed in can do something about it: that
    // alert offers to sign in. Without the service, or while the player is
    // signed in, the service is simply not there for this request.
    const bool offerSignIn = isGameCenterAPIAvailable() && !LocalGameService::Instance()->isAuthenticated();
    Ref<AlertView> alert = makeRef<AlertView>();
    WeakRef<GameEngineGameCenter> weak(this);
    // The button handler holds only a weak reference, since the object may be gone by the time the
    // alert answers.
    auto clicked = [weak](int buttonIndex) {
        if (GameEngineGameCenter* self = weak.get()) self->alertViewClickedButtonAtIndex(buttonIndex);
    };
    if (offerSignIn)
        alert->initWithTitle("Game Center Disabled", "Sign in with the Game Center application to enable.", clicked,
                             std::string("Cancel"), {"Sign In"});
    else
        alert->initWithTitle("Game Center not available", "Game Center is not available on your device", clicked,
                             std::string("Cancel"), {});
    VMLog("GameEngineGameCenter: %s: %s", alert->title().c_str(), alert->message().c_str());
    // The alert is kept until a button is handled.
    _alert = alert;
    // Waits for the choice; this object may be gone when it returns.
    alert->show();
}

void GameEngineGameCenter::alertViewClickedButtonAtIndex(int buttonIndex) {
    // Index 1 asks to sign in again; any button releases the alert.
    if (buttonIndex == 1) gameCenterAuthenticate();
    _alert = nullptr;
}

void GameEngineGameCenter::getFriends() {
    // Loads the friends list without a handler; queryScoreFriends reads it later from the service.
    LocalGameService::Instance()->loadFriends(nullptr);
}

void GameEngineGameCenter::getWorldRankingForLeaderboard(const std::string& leaderboard, Object* target,
                                                         WorldRankingHandler selector,
                                                         std::function<void()> selectorFailed) {
    // While signed out, neither handler runs.
    if (!_enabled) return;
    LocalGameService* service = LocalGameService::Instance();
    WeakRef<Object> weakTarget(target);
    service->loadScores(leaderboard, std::vector<std::string>{service->localPlayer().playerID}, 1, 1,
                        [weakTarget, leaderboard, selector = std::move(selector),
                         selectorFailed = std::move(selectorFailed)](std::vector<LocalScore> scores,
                                                                     const std::string& error) {
                            // The target only guards the callback: if it is gone, neither handler
                            // runs. A player with no score is reported with rank 0.
                            if (!weakTarget.get()) return;
                            if (!error.empty()) {
                                if (selectorFailed) selectorFailed();
                                return;
                            }
                            if (selector) selector(scores.empty() ? 0 : scores.front().rank, leaderboard);
                        });
}

// ---- score table ----

void GameEngineGameCenter::queryScoreTableForLeaderboard(const std::string& leaderboard) {
    // Every list and the local row are cleared before the leaderboard is remembered, so the next
    // table holds only rows from this query as their answers arrive.
    _queryBecauseOfSubmitDirty = false;
    _scoresLocalPlayer.clear();
    _scoresFriends.clear();
    _scoresNearMe.clear();
    _queryLocalScoreEntry = nullptr;
    _queryScoresTable.clear();
    _queryScoreLeaderboard = leaderboard;
    // Answers carry the generation of their query; those of an older query
    // are dropped instead of mixing stale rows into the new lists.
    ++_queryGeneration;
    // While disabled, the lists stay empty and no load is made.
    if (!_enabled) return;
    // The local score loads first and the nearby scores only after it answers, because the nearby
    // window is placed around the local rank; friends load alongside.
    queryScoreLocalScore();
    queryScoreFriends();
}

void GameEngineGameCenter::queryScoreLocalScore() {
    LocalGameService* service = LocalGameService::Instance();
    WeakRef<GameEngineGameCenter> weak(this);
    uint64_t generation = _queryGeneration;
    service->loadScores(
        _queryScoreLeaderboard, std::vector<std::string>{service->localPlayer().playerID}, 1, 1,
        [weak, generation](std::vector<LocalScore> scores, const std::string& error) {
            GameEngineGameCenter* self = weak.get();
            // An answer from an older query, an error or a vanished object is ignored, and after
            // an error the nearby scores are not loaded either. With no score, the local row stays
            // unset.
            if (!self || generation != self->_queryGeneration || !error.empty()) return;
            if (!scores.empty()) {
                Ref<GameEngineGameCenterLeaderboardTableEntry> entry =
                    makeRef<GameEngineGameCenterLeaderboardTableEntry>();
                entry->setRank(scores.front().rank);
                entry->setFormattedValue(scores.front().formattedValue);
                entry->setType(GameEngineGameCenterLeaderboardTableEntry::kLocalPlayer);
                // The local row's name comes straight from the signed-in player rather than from
                // an asynchronous load.
                entry->setName(LocalGameService::Instance()->localPlayer().displayName);
                self->_queryLocalScoreEntry = entry;
                self->_scoresLocalPlayer.push_back(entry);
            }
            self->queryScoreNearMe();
        });
}

void GameEngineGameCenter::queryScoreFriends() {
    LocalGameService* service = LocalGameService::Instance();
    std::optional<std::vector<std::string>> friends = service->friends();
    // Without a known friends list, no friend rows are loaded.
    if (!friends) return;
    WeakRef<GameEngineGameCenter> weak(this);
    uint64_t generation = _queryGeneration;
    service->loadScores(_queryScoreLeaderboard, *friends, 1, 100,
                        [weak, generation](std::vector<LocalScore> scores, const std::string& error) {
                            GameEngineGameCenter* self = weak.get();
                            if (!self || generation != self->_queryGeneration || !error.empty()) return;
                            for (const LocalScore& s : scores)
                                self->_scoresFriends.push_back(GameEngineGameCenterLeaderboardTableEntry::entryFromScore(
                                    s, GameEngineGameCenterLeaderboardTableEntry::kFriend));
                        });
}

void GameEngineGameCenter::queryScoreNearMe() {
    // The window opens 10 ranks above the local rank but never below 1: rank 50 gives 40, rank 5
    // gives 1, and no local row gives 1.
    int start = _queryLocalScoreEntry ? std::max(1, _queryLocalScoreEntry->rank() - 10) : 1;
    WeakRef<GameEngineGameCenter> weak(this);
    uint64_t generation = _queryGeneration;
    LocalGameService::Instance()->loadScores(
        _queryScoreLeaderboard, std::nullopt, start, 20,
        [weak, generation](std::vector<LocalScore> scores, const std::string& error) {
            GameEngineGameCenter* self = weak.get();
            if (!self || generation != self->_queryGeneration || !error.empty()) return;
            for (const LocalScore& s : scores)
                self->_scoresNearMe.push_back(GameEngineGameCenterLeaderboardTableEntry::entryFromScore(
                    s, GameEngineGameCenterLeaderboardTableEntry::kNearMe));
        });
}

bool GameEngineGameCenter::arrayHasEntryForPlayer(const std::optional<std::string>& name,
                                                  const LeaderboardTable* array) {
    // No name equals a row's name, not even the missing name of a row whose
    // name has not arrived yet.
    if (!array || !name) return false;
    // Names compare as optionals, so a row with no name never matches the name given here.
    return std::any_of(array->begin(), array->end(), [&](const auto& e) { return e->name() == name; });
}

// Picks the named row ranked strictly better (lower) than rank that is closest to it, skipping
// names found in exclude. From ranks 10, 30 and 45 with rank 50 it returns 45; it returns null
// when none qualifies.
GameEngineGameCenterLeaderboardTableEntry* GameEngineGameCenter::getEntryWithBetterRankThan(
    int rank, const LeaderboardTable& from, const LeaderboardTable* exclude) {
    GameEngineGameCenterLeaderboardTableEntry* best = nullptr;
    for (const auto& e : from) {
        if (!e->name() || e->rank() >= rank || arrayHasEntryForPlayer(e->name(), exclude)) continue;
        if (!best || e->rank() > best->rank()) best = e.get();
    }
    return best;
}

// The mirror of the search above: the closest named row ranked strictly worse, so from ranks 60
// and 80 with rank 50 it returns 60.
GameEngineGameCenterLeaderboardTableEntry* GameEngineGameCenter::getEntryWithWorseRankThan(
    int rank, const LeaderboardTable& from, const LeaderboardTable* exclude) {
    GameEngineGameCenterLeaderboardTableEntry* best = nullptr;
    for (const auto& e : from) {
        if (!e->name() || e->rank() <= rank || arrayHasEntryForPlayer(e->name(), exclude)) continue;
        if (!best || e->rank() < best->rank()) best = e.get();
    }
    return best;
}

std::optional<LeaderboardTable> GameEngineGameCenter::getScoreTable(int n) {
    // A table that went stale after a submitted score starts a new query, which clears the lists,
    // so rows reappear only as the answers arrive.
    if (_queryBecauseOfSubmitDirty && _enabled) queryScoreTableForLeaderboard(_queryScoreLeaderboard);
    if (!_enabled) return std::nullopt;
    LeaderboardTable friends = _scoresFriends;
    LeaderboardTable nearMe = _scoresNearMe;
    LeaderboardTable table;
    // With no local row the search starts at 0, so the better-rank searches find only rows ranked
    // below 0.
    int start = 0;
    if (_queryLocalScoreEntry) {
        table.push_back(_queryLocalScoreEntry);
        start = _queryLocalScoreEntry->rank();
    }
    int betterFriend = start, worseFriend = start, betterNear = start, worseNear = start;
    // One slot is reserved for the local row even when there is none, so without it the table
    // holds at most n - 1 rows.
    int toAdd = n - 1;
    if (n > 1) {
        // Each round takes the next better and the next worse friend, moving outward from the
        // local rank. Nearby players, excluding friends by name, fill in only in rounds where no
        // friend was found, one per round, better first. Example: with local rank 50, n of 4 and
        // friends at 10, 45 and 60, round one adds 45 and 60, round two adds 10 and stops, and the
        // sort gives 10, 45, 50, 60.
        while (toAdd > 0) {
            bool friendFound = false, found = false;
            if (auto* e = getEntryWithBetterRankThan(betterFriend, friends, nullptr)) {
                table.emplace_back(e);
                betterFriend = e->rank();
                friendFound = found = true;
                if (--toAdd == 0) break;
            }
            if (auto* e = getEntryWithWorseRankThan(worseFriend, friends, nullptr)) {
                table.emplace_back(e);
                worseFriend = e->rank();
                friendFound = found = true;
                if (--toAdd == 0) break;
            }
            if (!friendFound) {
                // The nearby search keeps its own cursors, separate from the friend cursors.
                if (auto* e = getEntryWithBetterRankThan(betterNear, nearMe, &friends)) {
                    table.emplace_back(e);
                    betterNear = e->rank();
                    found = true;
                    --toAdd;
                } else if (auto* w = getEntryWithWorseRankThan(worseNear, nearMe, &friends)) {
                    table.emplace_back(w);
                    worseNear = w->rank();
                    found = true;
                    --toAdd;
                }
            }
            // A round that finds nothing ends the loop, so the table may be shorter than n.
            if (!found) break;
        }
    }
    // Rows are returned sorted by rank, and a copy is kept as the last table built.
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    _queryScoresTable = table;
    return table;
}
