/*
 * Keeps a dictionary Value in memory that the typed getters and setters read and change, and that
 * save writes as an XML property list only for a store opened with initWithFile. Instance builds
 * the shared store lazily and registers a Singletons reset that drops it. reset deletes the shared
 * file and swaps in a fresh store. initWithFile clears leftovers of interrupted saves and loads a
 * dictionary root; otherwise it starts empty and marks the unreadable file to be renamed aside
 * before the first write. Every read goes through stored, so a null value behaves like a missing
 * key.
 */
#include "GameEngineStorage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "AppPaths.h"
#include "Clock.h"
#include "FileIO.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {
const char* const kSharedFile = "gamedata.plist";

// A function-local static holds the one shared store; the registered reset clears it through this
// same reference, so the next Instance call builds a new store and rereads the file.
Ref<GameEngineStorage>& sharedStore() {
    static Ref<GameEngineStorage> store;
    return store;
}

// "20260131-235959" in UTC, for the names of kept files.
std::string timestampText(double unixSeconds) {
    // Flooring rounds fractional times down, including before 1970: 1.7 gives 1 and -0.5 gives -1.
    std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

int32_t toInt32(const Value& v) {
    // Wider integers wrap to 32 bits, as a 32-bit read of a number does.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.intValue())));
}
}  // namespace

GameEngineStorage* GameEngineStorage::Instance() {
    // The lambda runs once, on the first call, so the reset is registered before any shared store
    // exists.
    static bool registered = [] {
        Singletons::registerReset("GameEngineStorage", [] { sharedStore() = nullptr; });
        return true;
    }();
    (void)registered;
    Ref<GameEngineStorage>& store = sharedStore();
    if (!store) {
        store = makeRef<GameEngineStorage>();
        store->initWithFile(kSharedFile);
    }
    return store.get();
}

void GameEngineStorage::reset() {
    VMLog("***** Remove settings...\n");
    // The result is ignored: a file that is already missing is what reset wants.
    std::remove(AppPaths::documentPath(kSharedFile).c_str());
    Ref<GameEngineStorage>& store = sharedStore();
    if (store) {
        // A shared store that was never created stays uncreated; the next Instance call then finds
        // no file and starts empty.
        Ref<GameEngineStorage> fresh = makeRef<GameEngineStorage>();
        fresh->initWithFile(kSharedFile);
        store = fresh;
    }
}

GameEngineStorage* GameEngineStorage::initWithFile(const std::string& fileName) {
    // Every field is set again, so calling init a second time on the same object leaves no state
    // from the earlier file.
    _serializable = true;
    _storageFile = fileName;
    _existed = false;
    _unreadableFileToKeep = false;
    _preferences = Value::dictionary();

    std::string path = dataFilePath();
    // A save cut short (the game killed mid-write) leaves its temporary file
    // beside the store; the store itself is whole, the leftover is garbage.
    for (const std::string& leftover : removeAtomicWriteLeftovers(path))
        VMLog("GameEngineStorage: removed '%s' left by an unfinished save", leftover.c_str());
    // A missing file gives an empty store with existed false and nothing to keep aside.
    if (!fileExists(path)) return this;
    std::string error;
    std::optional<Value> root = PropertyList::readFile(path, &error);
    if (root && root->isDictionary()) {
        _preferences = std::move(*root);
        _existed = true;
        return this;
    }
    // A file that parses but whose root is not a dictionary gets its own error text in the log.
    if (root) error = "the root is not a dictionary";
    // The player's data must not vanish silently: the file is kept aside at
    // the first save.
    _unreadableFileToKeep = true;
    VMLog("GameEngineStorage: cannot read '%s' (%s); starting empty, the file will be kept as '%s.unreadable-<time>'",
          path.c_str(), error.c_str(), fileName.c_str());
    return this;
}

GameEngineStorage* GameEngineStorage::initWithDictionary(Value dictionary) {
    _serializable = false;
    _storageFile.clear();
    _existed = false;
    _unreadableFileToKeep = false;
    // A non-dictionary argument is replaced by an empty dictionary, so the getters and setters
    // always work on a dictionary.
    _preferences = dictionary.isDictionary() ? std::move(dictionary) : Value::dictionary();
    return this;
}

std::string GameEngineStorage::dataFilePath() const { return AppPaths::documentPath(_storageFile); }

void GameEngineStorage::keepUnreadableFile(const std::string& path) {
    std::string base = path + ".unreadable-" + timestampText(Clock::unixTime());
    std::string kept = base;
    // Names already taken, for example by two kept files in the same second, get -2, -3 and so on
    // appended.
    for (int n = 2; fileExists(kept); ++n) kept = base + "-" + std::to_string(n);
    // ENOENT counts as success: the file is already gone, so there is nothing left to protect and
    // the flag is cleared.
    if (std::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
        VMLog("GameEngineStorage: cannot keep unreadable '%s' as '%s': %s", path.c_str(), kept.c_str(),
              std::strerror(errno));
        return;
    }
    VMLog("GameEngineStorage: kept unreadable '%s' as '%s'", path.c_str(), kept.c_str());
    _unreadableFileToKeep = false;
}

void GameEngineStorage::save() {
    // Stores made by initWithDictionary never write.
    if (!_serializable || !_preferences.isDictionary()) return;
    std::string path = dataFilePath();
    if (_unreadableFileToKeep) {
        keepUnreadableFile(path);
        // Writing now would destroy the file that could not be kept.
        if (_unreadableFileToKeep) return;
    }
    std::string error;
    if (!PropertyList::writeXMLFile(path, _preferences, &error))
        VMLog("GameEngineStorage: cannot save '%s': %s", path.c_str(), error.c_str());
}

const Value* GameEngineStorage::stored(const std::string& key) const {
    const Value* v = _preferences.find(key);
    // Treating null as missing makes hasKey false for it, so the init setters overwrite it and the
    // getters return their defaults.
    return v && !v->isNull() ? v : nullptr;
}

bool GameEngineStorage::hasKey(const std::string& key) const { return stored(key) != nullptr; }

bool GameEngineStorage::getBoolValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    return v ? v->boolValue() : false;
}
bool GameEngineStorage::getBoolValueForKey(const std::string& key, bool defaultVal) const {
    const Value* v = stored(key);
    return v ? v->boolValue() : defaultVal;
}
int32_t GameEngineStorage::getIntValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    return v ? toInt32(*v) : 0;
}
int32_t GameEngineStorage::getIntValueForKey(const std::string& key, int32_t defaultVal) const {
    const Value* v = stored(key);
    return v ? toInt32(*v) : defaultVal;
}
float GameEngineStorage::getFloatValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    return v ? v->floatValue() : 0.0f;
}
float GameEngineStorage::getFloatValueForKey(const std::string& key, float defaultVal) const {
    const Value* v = stored(key);
    return v ? v->floatValue() : defaultVal;
}
double GameEngineStorage::getDoubleValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    return v ? v->doubleValue() : 0.0;
}
std::optional<std::string> GameEngineStorage::getStringValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    // A value of another type is not converted; the caller sees nothing.
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}
std::optional<std::string> GameEngineStorage::getStringValueForKey(const std::string& key,
                                                                   std::optional<std::string> defaultVal) const {
    std::optional<std::string> s = getStringValueForKey(key);
    // The default is also returned when the stored value is not a string.
    return s ? s : defaultVal;
}
std::optional<Value::Date> GameEngineStorage::getDateValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    if (!v || !v->isDate()) return std::nullopt;
    return v->asDate();
}
const Value* GameEngineStorage::getDictValueForKey(const std::string& key) const {
    const Value* v = stored(key);
    return v && v->isDictionary() ? v : nullptr;
}
int32_t GameEngineStorage::getPreferredOnlineService() const { return getIntValueForKey("OnlineService"); }

void GameEngineStorage::setValueForKeyBoolValue(const std::string& key, bool value) { _preferences.set(key, value); }
void GameEngineStorage::setValueForKeyIntValue(const std::string& key, int32_t value) {
    _preferences.set(key, Value(value));
}
void GameEngineStorage::setValueForKeyFloatValue(const std::string& key, float value) {
    _preferences.set(key, Value(value));
}
void GameEngineStorage::setValueForKeyDoubleValue(const std::string& key, double value) {
    _preferences.set(key, Value(value));
}
void GameEngineStorage::setValueForKeyStringValue(const std::string& key, const std::optional<std::string>& value) {
    // Erasing first makes nothing delete the key, and it drops a value of another type before the
    // string is set.
    _preferences.erase(key);
    if (value) _preferences.set(key, Value(*value));
}
void GameEngineStorage::setValueForKeyDateValue(const std::string& key, const std::optional<Value::Date>& value) {
    _preferences.erase(key);
    if (value) _preferences.set(key, Value(*value));
}
void GameEngineStorage::setValueForKeyDict(const std::string& key, const Value& dict, bool merge) {
    // A merge example: stored {a:1, b:2} merged with {b:3, c:4} gives {a:1, b:3, c:4}. With merge
    // but no stored dictionary, the old value is kept unless the new argument is a dictionary,
    // which then replaces it.
    const Value* old = getDictValueForKey(key);
    if (merge && old) {
        // New entries win; nested dictionaries are replaced whole.
        Value copy = *old;
        if (dict.isDictionary())
            for (const auto& [k, v] : dict.asDictionary()) copy.set(k, v);
        _preferences.set(key, std::move(copy));
        return;
    }
    if (!merge) _preferences.erase(key);
    if (dict.isDictionary()) _preferences.set(key, dict);
}

void GameEngineStorage::initValueForKeyBoolValue(const std::string& key, bool value) {
    if (!hasKey(key)) setValueForKeyBoolValue(key, value);
}
void GameEngineStorage::initValueForKeyIntValue(const std::string& key, int32_t value) {
    if (!hasKey(key)) setValueForKeyIntValue(key, value);
}
void GameEngineStorage::initValueForKeyFloatValue(const std::string& key, float value) {
    if (!hasKey(key)) setValueForKeyFloatValue(key, value);
}
void GameEngineStorage::initValueForKeyStringValue(const std::string& key, const std::optional<std::string>& value) {
    // Nothing is never stored, so the key stays missing.
    if (!hasKey(key) && value) setValueForKeyStringValue(key, value);
}

int32_t GameEngineStorage::addToValueForKeyAddInt(const std::string& key, int32_t delta) {
    // The addition is unsigned, so it wraps instead of overflowing: 2147483647 plus 1 stores
    // -2147483648.
    int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(getIntValueForKey(key)) + static_cast<uint32_t>(delta));
    setValueForKeyIntValue(key, sum);
    return sum;
}
float GameEngineStorage::addToValueForKeyAddFloat(const std::string& key, float delta) {
    float sum = getFloatValueForKey(key) + delta;
    setValueForKeyFloatValue(key, sum);
    return sum;
}
bool GameEngineStorage::updateValueIfGreaterForKeyIntValue(const std::string& key, int32_t value) {
    // A missing key compares as 0, so a negative value is neither stored nor reported for a
    // missing key: -5 returns NO and leaves the key missing.
    if (getIntValueForKey(key) < value) {
        setValueForKeyIntValue(key, value);
        return true;
    }
    return false;
}
bool GameEngineStorage::updateValueIfGreaterForKeyFloatValue(const std::string& key, float value) {
    // A NaN value fails the comparison, so it is never stored.
    if (getFloatValueForKey(key) < value) {
        setValueForKeyFloatValue(key, value);
        return true;
    }
    return false;
}

// Uses the same "OnlineService" key that getPreferredOnlineService reads.
void GameEngineStorage::setPreferredOnlineService(int32_t service) { setValueForKeyIntValue("OnlineService", service); }
void GameEngineStorage::setFullScreen(bool fullScreen) { setValueForKeyBoolValue("optionFullScreen", fullScreen); }
