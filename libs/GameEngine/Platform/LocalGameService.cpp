/*
 * Keeps the local player's achievements and scores in one property-list dictionary, _data, read
 * from a documents file when the service is built. Each report changes _data and then saves the
 * whole file again. Every answer is posted to the main-thread queue, and each queued task holds a
 * weak reference so that it does nothing if the service has gone. Achievement and leaderboard
 * definitions come from a bundle file, and reports for ids they lack are rejected. A network
 * invitation listener is made only on request; a scheduler update polls it, and its callbacks
 * reach the same invite handler used for hand-over players.
 */
#include "LocalGameService.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>

#include "AppPaths.h"
#include "CCDirector.h"
#include "Clock.h"
#include "EngineSingleton.h"
#include "FileIO.h"
#include "LanInviteListener.h"
#include "Log.h"
#include "PropertyList.h"
#include "TaskQueue.h"

namespace {

// Uses the USER environment variable first, then the password database entry for the current user,
// and finally the fixed name "Player".
std::string loginName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    return "Player";
}

// Two random_device draws are combined, the first shifted into the high 32 bits, and printed as 16
// zero-padded hex digits after "L:". For example, id 0x1f gives "L:000000000000001f".
std::string randomPlayerID() {
    std::random_device rd;
    uint64_t id = (uint64_t(rd()) << 32) ^ uint64_t(rd());
    char buf[32];
    std::snprintf(buf, sizeof buf, "L:%016llx", static_cast<unsigned long long>(id));
    return buf;
}

// Gives UTC time to the whole second as YYYYmmdd-HHMMSS, which names the aside copy of a damaged
// file.
std::string timestampText() {
    std::time_t t = static_cast<std::time_t>(std::floor(Clock::unixTime()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Returns null when the key is missing or its value is not a string. The pointer stays valid only
// while the dictionary is unchanged.
const std::string* stringAt(const Value& dict, std::string_view key) {
    const Value* v = dict.find(key);
    return v && v->isString() ? &v->asString() : nullptr;
}

Value::Date now() { return Value::Date::fromUnix(Clock::unixTime()); }

// Answers a caller a frame later, on the main thread.
void later(std::function<void()> task) { MainThreadQueue::shared().post(std::move(task)); }

}  // namespace

LocalGameService* LocalGameService::Instance() {
    return EngineSingleton<LocalGameService>::instance("LocalGameService");
}

LocalGameService::LocalGameService() { reload(); }

// The scheduler holds this object as an update target, so it is removed first; the weak reference
// skips this step when the scheduler has already gone.
LocalGameService::~LocalGameService() {
    if (CCScheduler* s = _scheduler.get()) s->unscheduleUpdateForTarget(this);
}

// Turning listening off drops the listener and the per-frame update. Turning it on does nothing
// when a listener is already listening, and otherwise builds a new one.
bool LocalGameService::listenForInvitations(bool on) {
    if (!on) {
        _inviteListener.reset();
        if (CCScheduler* s = _scheduler.get()) s->unscheduleUpdateForTarget(this);
        _scheduler = nullptr;
        return true;
    }
    if (listeningForInvitations()) return true;
    WeakRef<LocalGameService> weak(this);
    // The listener's callback holds only a weak reference and passes each invitation on as an
    // accepted invite with no chosen players.
    _inviteListener = std::make_unique<LanInviteListener>([weak](const LanWire::Invitation& invitation) {
        LocalGameService* self = weak.get();
        if (!self || !self->_inviteHandler) return;
        self->_inviteHandler(LocalInvite{invitation.inviterPlayerID, invitation.inviterName, invitation.matchName},
                             std::nullopt);
    });
    // If the socket cannot be opened, the listener is dropped and nothing is scheduled, so
    // listeningForInvitations stays false.
    if (!_inviteListener->start(_player.playerID)) {
        _inviteListener.reset();
        return false;
    }
    // Scheduling happens only when no scheduler is recorded, so turning listening on again does
    // not add a second update.
    if (!_scheduler.get())
        if (CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler()) {
            scheduler->scheduleUpdateForTarget(this, 0, false);
            _scheduler = scheduler;
        }
    return true;
}

bool LocalGameService::listeningForInvitations() const { return _inviteListener && _inviteListener->listening(); }

// Polling once a frame is what delivers queued invitations to the handler.
void LocalGameService::update(double) {
    if (_inviteListener) _inviteListener->poll();
}

// Datagrams that arrive while no listener exists are dropped.
void LocalGameService::receiveInvitationDatagram(const uint8_t* data, size_t size, uint32_t source) {
    if (_inviteListener) _inviteListener->receive(data, size, source);
}

// The player list is copied into the task, so the caller's vector may change right away.
void LocalGameService::handOverPlayersToInvite(const std::vector<std::string>& players) {
    WeakRef<LocalGameService> weak(this);
    later([weak, players] {
        LocalGameService* self = weak.get();
        if (self && self->_inviteHandler) self->_inviteHandler(std::nullopt, players);
    });
}

std::string LocalGameService::filePath() const { return AppPaths::documentPath(kFileName); }

// Each loader clears its own state first, so a reload replaces what was held instead of merging
// with it.
void LocalGameService::reload() {
    loadDefinitions();
    loadFile();
}

// Without the bundle file, both lists stay empty, so every reportAchievement and reportScore
// answers "unknown". Entries that are not dictionaries are skipped, and any Order other than
// "LowFirst" or Format other than "Hundredths" leaves the flag false.
void LocalGameService::loadDefinitions() {
    _achievementDefs.clear();
    _boardDefs.clear();
    _defaultBoard.clear();
    std::string path = AppPaths::bundlePath(kDefinitionsFile);
    if (!fileExists(path)) return;
    std::string error;
    std::optional<Value> root = PropertyList::readFile(path, &error);
    if (!root || !root->isDictionary()) {
        VMLog("LocalGameService: cannot read '%s' (%s)", kDefinitionsFile, root ? "not a dictionary" : error.c_str());
        return;
    }
    for (const auto& [id, entry] : (*root)["Achievements"].asDictionary()) {
        if (!entry.isDictionary()) continue;
        LocalAchievementDescription d;
        d.identifier = id;
        if (auto* s = stringAt(entry, "Title")) d.title = *s;
        if (auto* s = stringAt(entry, "AchievedDescription")) d.achievedDescription = *s;
        if (auto* s = stringAt(entry, "UnachievedDescription")) d.unachievedDescription = *s;
        if (auto* s = stringAt(entry, "Image")) d.image = *s;
        _achievementDefs.push_back(std::move(d));
    }
    for (const auto& [id, entry] : (*root)["Leaderboards"].asDictionary()) {
        if (!entry.isDictionary()) continue;
        LocalLeaderboardDefinition b;
        b.identifier = id;
        if (auto* s = stringAt(entry, "Title")) b.title = *s;
        if (auto* s = stringAt(entry, "Order")) b.lowFirst = *s == "LowFirst";
        if (auto* s = stringAt(entry, "Format")) b.hundredths = *s == "Hundredths";
        _boardDefs.push_back(std::move(b));
    }
    if (auto* s = stringAt(*root, "DefaultLeaderboard")) _defaultBoard = *s;
}

// Starts from an empty dictionary, so a missing file, or a damaged one that has been moved aside,
// leaves an empty record. A new player id is saved at once; a missing display name alone only
// falls back to the login name in memory.
void LocalGameService::loadFile() {
    _data = Value::dictionary();
    std::string path = filePath();
    for (const std::string& leftover : removeAtomicWriteLeftovers(path)) (void)leftover;
    if (fileExists(path)) {
        std::string error;
        std::optional<Value> root = PropertyList::readFile(path, &error);
        if (root && root->isDictionary()) {
            _data = std::move(*root);
        } else {
            // The player's records are not overwritten: the damaged file is
            // kept beside the new one.
            std::string kept = path + ".damaged-" + timestampText();
            // Name clashes add a counter: "<stamp>", then "<stamp>-2", "<stamp>-3", and so on
            // until a free name is found.
            for (int n = 2; fileExists(kept); ++n) kept = path + ".damaged-" + timestampText() + "-" + std::to_string(n);
            std::rename(path.c_str(), kept.c_str());
            VMLog("LocalGameService: cannot read '%s' (%s); kept it as '%s' and started empty", kFileName,
                  root ? "the root is not a dictionary" : error.c_str(), kept.c_str());
        }
    }
    const Value& player = _data["Player"];
    const std::string* id = stringAt(player, "PlayerID");
    const std::string* name = stringAt(player, "DisplayName");
    if (id && !id->empty()) {
        _player.playerID = *id;
        _player.displayName = name && !name->empty() ? *name : loginName();
    } else {
        _player.playerID = randomPlayerID();
        _player.displayName = loginName();
        _data.set("Player", Value::dictionary({{"PlayerID", _player.playerID}, {"DisplayName", _player.displayName}}));
        save();
    }
}

// Writes all of _data. On failure it only logs, and the in-memory records stay as they are.
void LocalGameService::save() {
    std::string error;
    if (!PropertyList::writeXMLFile(filePath(), _data, &error))
        VMLog("LocalGameService: cannot save '%s': %s", kFileName, error.c_str());
}

// The flag is set inside the queued task, so two calls in the same frame queue two tasks. The
// check inside the task lets only the first one run the handler.
void LocalGameService::authenticate() {
    if (_authenticated) return;
    WeakRef<LocalGameService> weak(this);
    later([weak] {
        LocalGameService* self = weak.get();
        if (!self || self->_authenticated) return;
        self->_authenticated = true;
        if (self->_authChanged) self->_authChanged();
    });
}

// An absent or non-array "Friends" gives nothing, while an empty array gives an empty list;
// entries that are not strings are dropped.
std::optional<std::vector<std::string>> LocalGameService::friends() const {
    const Value* list = _data.find("Friends");
    if (!list || !list->isArray()) return std::nullopt;
    std::vector<std::string> ids;
    for (const Value& v : list->asArray())
        if (v.isString()) ids.push_back(v.asString());
    return ids;
}

// The list is read now and delivered a frame later; the error is always empty.
void LocalGameService::loadFriends(
    std::function<void(std::optional<std::vector<std::string>>, const std::string&)> done) {
    auto list = friends();
    later([done = std::move(done), list] {
        if (done) done(list, "");
    });
}

// Names come from the local player first, then from leaderboard entries, where the first name seen
// for an id wins. Ids with no known name are left out, and the error is set only when none were
// found.
void LocalGameService::loadPlayers(const std::vector<std::string>& playerIDs,
                                   std::function<void(std::vector<LocalGamePlayer>, const std::string&)> done) {
    std::map<std::string, std::string> names;
    names[_player.playerID] = _player.displayName;
    for (const auto& [board, entries] : _data["Leaderboards"].asDictionary())
        for (const Value& e : entries.asArray()) {
            const std::string* id = stringAt(e, "PlayerID");
            const std::string* name = stringAt(e, "Name");
            if (id && name && !names.count(*id)) names[*id] = *name;
        }
    std::vector<LocalGamePlayer> players;
    for (const std::string& id : playerIDs)
        if (auto it = names.find(id); it != names.end()) players.push_back({id, it->second});
    later([done = std::move(done), players = std::move(players)] {
        if (done) done(players, players.empty() ? "no such player" : "");
    });
}

// An entry without a numeric Percent counts as no achievement. Values are clamped to 0..100, so
// 150 becomes 100, and a non-finite value becomes 0: clamping infinity gives 100, which the next
// line then resets.
std::optional<LocalAchievement> LocalGameService::achievement(const std::string& identifier) const {
    const Value& entry = _data["Achievements"][identifier];
    if (!entry.isDictionary()) return std::nullopt;
    const Value* percent = entry.find("Percent");
    if (!percent || !percent->isNumber()) return std::nullopt;
    LocalAchievement a;
    a.identifier = identifier;
    a.percentComplete = std::clamp(percent->doubleValue(), 0.0, 100.0);
    if (!std::isfinite(percent->doubleValue())) a.percentComplete = 0;
    if (const Value* d = entry.find("Date"); d && d->isDate()) a.lastReportedDate = d->asDate();
    return a;
}

// Goes through achievement() for each id, so stored entries without a usable Percent are left out.
void LocalGameService::loadAchievements(std::function<void(std::vector<LocalAchievement>, const std::string&)> done) {
    std::vector<LocalAchievement> list;
    for (const auto& [id, entry] : _data["Achievements"].asDictionary())
        if (auto a = achievement(id)) list.push_back(*a);
    later([done = std::move(done), list = std::move(list)] {
        if (done) done(list, "");
    });
}

// Sends a copy of the definitions, so a reload before the task runs does not change the answer.
void LocalGameService::loadAchievementDescriptions(
    std::function<void(std::vector<LocalAchievementDescription>, const std::string&)> done) {
    later([done = std::move(done), list = _achievementDefs] {
        if (done) done(list, list.empty() ? "no achievement descriptions" : "");
    });
}

// Only a percentage above the stored one is written and saved. With 50 stored, a report of 40 or
// 50 keeps the old entry and date but still answers with an empty error.
void LocalGameService::reportAchievement(const std::string& identifier, double percent, ErrorHandler done) {
    std::string error;
    bool known = std::any_of(_achievementDefs.begin(), _achievementDefs.end(),
                             [&](const LocalAchievementDescription& d) { return d.identifier == identifier; });
    if (!known) {
        error = "unknown achievement " + identifier;
    } else if (!std::isfinite(percent)) {
        error = "invalid percentage";
    } else {
        percent = std::clamp(percent, 0.0, 100.0);
        auto old = achievement(identifier);
        if (!old || percent > old->percentComplete) {
            Value entry = Value::dictionary({{"Percent", percent}, {"Date", now()}});
            _data.mutableDictionary()["Achievements"].set(identifier, std::move(entry));
            save();
        }
    }
    later([done = std::move(done), error] {
        if (done) done(error);
    });
}

// Replaces every stored achievement, including ids not in the definitions, and always answers with
// no error.
void LocalGameService::resetAchievements(ErrorHandler done) {
    _data.set("Achievements", Value::dictionary());
    save();
    later([done = std::move(done)] {
        if (done) done("");
    });
}

const LocalLeaderboardDefinition* LocalGameService::leaderboardDefinition(const std::string& board) const {
    for (const auto& b : _boardDefs)
        if (b.identifier == board) return &b;
    return nullptr;
}

// Hundredths values are centiseconds. 12345 gives 12345/6000 = 2 minutes, 12345/100 % 60 = 3
// seconds and 12345 % 100 = 45, shown as "2:03.45". Negating in unsigned arithmetic also covers
// the most negative int64, and -150 gives "-0:01.50".
std::string LocalGameService::formatValue(const LocalLeaderboardDefinition& board, int64_t value) {
    if (!board.hundredths) return std::to_string(value);
    bool negative = value < 0;
    uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu:%02llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(v / 6000), static_cast<unsigned long long>(v / 100 % 60),
                  static_cast<unsigned long long>(v % 100));
    return buf;
}

// Keeps one entry per player on each board and replaces it only with a strictly better value, so
// an equal score keeps the earlier date. A stored value that is not an integer counts as no score
// and is replaced.
void LocalGameService::reportScore(const std::string& board, int64_t value, ErrorHandler done) {
    std::string error;
    const LocalLeaderboardDefinition* def = leaderboardDefinition(board);
    if (!def) {
        error = "unknown leaderboard " + board;
    } else {
        Value& entries = _data.mutableDictionary()["Leaderboards"].mutableDictionary()[board];
        // A missing board, or one that is not an array, becomes an empty array, so the first score
        // on it is always stored.
        if (!entries.isArray()) entries = Value::array();
        Value::Array& list = entries.mutableArray();
        auto mine = std::find_if(list.begin(), list.end(), [&](const Value& e) {
            const std::string* id = stringAt(e, "PlayerID");
            return id && *id == _player.playerID;
        });
        bool better = true;
        if (mine != list.end() && (*mine)["Value"].isInteger()) {
            int64_t old = (*mine)["Value"].intValue();
            better = def->lowFirst ? value < old : value > old;
        }
        if (better) {
            Value entry = Value::dictionary(
                {{"PlayerID", _player.playerID}, {"Name", _player.displayName}, {"Value", value}, {"Date", now()}});
            if (mine != list.end())
                *mine = std::move(entry);
            else
                list.push_back(std::move(entry));
            save();
        }
    }
    later([done = std::move(done), error] {
        if (done) done(error);
    });
}

// Keeps each player's best entry: bestOf maps an id to its slot in scores. Entries are ordered by
// the board's order and then by earlier date, and stable_sort keeps file order for full ties.
// Ranks run 1, 2, 3 with no shared places. With high-first values 50 at t1, 50 at t2 and 30, the
// ranks are 1, 2 and 3.
std::vector<LocalScore> LocalGameService::rankedScores(const std::string& board) const {
    std::vector<LocalScore> scores;
    const LocalLeaderboardDefinition* def = leaderboardDefinition(board);
    if (!def) return scores;
    std::map<std::string, size_t> bestOf;
    auto beats = [def](const LocalScore& a, const LocalScore& b) {
        if (a.value != b.value) return def->lowFirst ? a.value < b.value : a.value > b.value;
        return a.date.seconds < b.date.seconds;
    };
    for (const Value& e : _data["Leaderboards"][board].asArray()) {
        const std::string* id = stringAt(e, "PlayerID");
        const Value* value = e.find("Value");
        if (!id || id->empty() || !value || !value->isInteger()) continue;  // wrong-typed entries are skipped
        LocalScore s;
        s.playerID = *id;
        if (const std::string* name = stringAt(e, "Name")) s.name = *name;
        s.value = value->intValue();
        if (const Value* d = e.find("Date"); d && d->isDate()) s.date = d->asDate();
        auto it = bestOf.find(s.playerID);
        if (it == bestOf.end()) {
            bestOf[s.playerID] = scores.size();
            scores.push_back(std::move(s));
        } else if (beats(s, scores[it->second])) {
            scores[it->second] = std::move(s);
        }
    }
    std::stable_sort(scores.begin(), scores.end(), beats);
    for (size_t i = 0; i < scores.size(); ++i) {
        scores[i].rank = int(i) + 1;
        scores[i].formattedValue = formatValue(*def, scores[i].value);
    }
    return scores;
}

// With player ids, the range is ignored, and the ranks from the full ranking are kept. Otherwise
// rangeStart 3 and rangeLength 2 select ranks 3 and 4. The sum is taken in int64 so a very large
// length cannot overflow, and a length of zero or less gives no scores.
void LocalGameService::loadScores(const std::string& board, const std::optional<std::vector<std::string>>& playerIDs,
                                  int rangeStart, int rangeLength,
                                  std::function<void(std::vector<LocalScore>, const std::string&)> done) {
    std::string error;
    std::vector<LocalScore> answer;
    if (!leaderboardDefinition(board)) {
        error = "unknown leaderboard " + board;
    } else {
        for (LocalScore& s : rankedScores(board)) {
            if (playerIDs) {
                if (std::find(playerIDs->begin(), playerIDs->end(), s.playerID) != playerIDs->end())
                    answer.push_back(std::move(s));
            } else if (s.rank >= rangeStart && int64_t(s.rank) < int64_t(rangeStart) + rangeLength) {
                answer.push_back(std::move(s));
            }
        }
    }
    later([done = std::move(done), answer = std::move(answer), error] {
        if (done) done(answer, error);
    });
}
