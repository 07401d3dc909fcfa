/*
 * Evaluates one unlock condition found by key and index. The condition dictionary comes from the
 * app configuration's "Unlocks" when present there, else from the bundle's description. That
 * description is read lazily into shared state, which the Singletons reset empties. getUnlockText
 * reads the condition's "Type" and builds the text and the met flag from the store, the star
 * total, the bike list or the device; checkUnlocked is that call without the text.
 */
#include "PackUnlock.h"

#include <algorithm>
#include <cctype>

#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "GameEngineAppConfig.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"
#include "TrackManager.h"

namespace {
// The bundle's unlock description, read once it can be read.
struct DescriptionState {
    std::optional<Value> description;
    bool failureLogged = false;
};

DescriptionState& descriptionState() {
    static DescriptionState state;
    // The reset is registered on the first call only; it puts back an empty state, so the next
    // load reads the file again and a failure is logged again.
    static bool registered = [] {
        Singletons::registerReset("PackUnlock", [] { descriptionState() = DescriptionState(); });
        return true;
    }();
    (void)registered;
    return state;
}

// The condition under key and index of a source of conditions, or null.
const Value* conditionIn(const Value* source, const std::string& key, int32_t index) {
    if (!source || !source->isDictionary()) return nullptr;
    const Value* entries = source->find(key);
    if (!entries || !entries->isDictionary()) return nullptr;
    // The index is looked up as a decimal string: index 2 reads the entry "2" under the key.
    const Value* condition = entries->find(std::to_string(index));
    return condition && condition->isDictionary() ? condition : nullptr;
}

std::string lowercase(std::string text) {
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A number parameter of a condition read as a 32-bit int (missing: 0).
int64_t intParameter(const Value& condition, const char* key) {
    // Only the low 32 bits are kept and read as signed: 4294967297 becomes 1 and 4294967295
    // becomes -1.
    return int32_t(uint32_t(uint64_t(condition[key].intValue())));
}

// A counter of the shared store that must be above 0.
bool counterReached(const char* key) { return GameEngineStorage::Instance()->getIntValueForKey(key) > 0; }

// Texts and counters of the flips and wheelies a condition may ask for.
struct Skill {
    int64_t amount;
    const char* counter;
    const char* text;
};
const Skill kFlips[] = {
    {360, "FrontFlip360", "Make a 360 front flip"},
    {720, "FrontFlip720", "Make a 720 front flip"},
    {-360, "BackFlip360", "Make a 360 back flip"},
    {-720, "BackFlip720", "Make a 720 back flip"},
};
const Skill kWheelies[] = {
    {50, "Wheelie50", "Make a 50m Wheelie"},
    {100, "Wheelie100", "Make a 100m Wheelie"},
    {200, "Wheelie200", "Make a 200m Wheelie"},
};

// Matches the amount exactly: a rotation of 540 or a distance of 75 finds nothing, and the
// condition is then treated as unreadable.
const Skill* skillFor(const Skill* begin, const Skill* end, int64_t amount) {
    for (const Skill* s = begin; s != end; ++s)
        if (s->amount == amount) return s;
    return nullptr;
}
}  // namespace

Ref<PackUnlock> PackUnlock::unlockWithKey(const std::string& key, int32_t index) {
    loadUnlockDescription();
    Ref<PackUnlock> unlock = makeRef<PackUnlock>();
    unlock->setKey(key);
    unlock->setIndex(index);
    return unlock;
}

void PackUnlock::loadUnlockDescription() {
    DescriptionState& state = descriptionState();
    // A description once read is never reread; a failed read leaves the state empty, so every
    // later call tries the file again.
    if (state.description) return;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(kDescriptionFile);
    std::string error;
    std::optional<Value> read = PropertyList::readFile(path, &error);
    if (read && read->isDictionary()) {
        state.description = std::move(read);
        return;
    }
    // A file that parses but has no dictionary at its root is rejected with its own message.
    if (read) error = "the root is not a dictionary";
    if (!state.failureLogged) {
        state.failureLogged = true;
        VMLog("PackUnlock: cannot read %s (%s); only the app configuration's unlock conditions count",
              kDescriptionFile, error.c_str());
    }
}

const Value* PackUnlock::unlockDescription() {
    DescriptionState& state = descriptionState();
    return state.description ? &*state.description : nullptr;
}

void PackUnlock::setUnlockDescription(std::optional<Value> description) {
    descriptionState().description = std::move(description);
}

const Value* PackUnlock::getDictionary() const {
    if (const Value* config = GameEngineAppConfig::Instance()->appConfig())
        if (const Value* condition = conditionIn(config->find("Unlocks"), _key, _index)) return condition;
    return conditionIn(unlockDescription(), _key, _index);
}

std::optional<std::string> PackUnlock::getUnlockText(bool* unlocked) const {
    if (unlocked) *unlocked = false;
    // A condition that cannot be read counts as met and has no text.
    auto unreadable = [unlocked]() -> std::optional<std::string> {
        if (unlocked) *unlocked = true;
        return std::nullopt;
    };
    auto result = [unlocked](bool met, std::string text) -> std::optional<std::string> {
        if (unlocked) *unlocked = met;
        return text;
    };

    const Value* condition = getDictionary();
    if (!condition) return unreadable();
    const Value& typeValue = (*condition)["Type"];
    if (!typeValue.isString()) return unreadable();
    // Types are compared lowercased, so "Stars" and "stars" both match.
    const std::string type = lowercase(typeValue.asString());
    GameEngineStorage* store = GameEngineStorage::Instance();

    if (type == "stars") {
        const int64_t required = intParameter(*condition, "RequiredStars");
        // Required 10 with 7 collected leaves 3, giving "Collect 10 stars, 3 left"; with 12
        // collected the remainder is -2 and the condition is met.
        const int64_t left = required - TrackManager::Instance()->totalCollectedStars();
        if (left < 1) return result(true, stringWithFormat("Collect %lld stars", (long long)required));
        return result(false, stringWithFormat("Collect %lld stars, %lld left", (long long)required, (long long)left));
    }
    // Met when the store's flag is set; the flag reads false when absent.
    if (type == "likefacebook") return result(store->getBoolValueForKey("LikedQuorvantis", false), "Like us on Facebook");
    if (type == "bike") {
        const Value& name = (*condition)["Bike"];
        BikeInfo* bike = name.isString() ? BikeInfoManager::Instance()->getBikeWithName(name.asString()) : nullptr;
        // A missing name, or one the bike manager does not know, makes the condition unreadable
        // and so met.
        if (!bike) return unreadable();
        return result(bike->isUnlocked(), "Unlock " + name.asString());
    }
    if (type == "watchvideos") {
        const int64_t count = intParameter(*condition, "Count");
        const Value* key = condition->find("Key");
        // A "Key" parameter selects a separate counter, VideosWatchedKey_ followed by its string;
        // without it the shared VideosWatched counter is used.
        const std::string counter = key ? "VideosWatchedKey_" + key->stringValue() : std::string("VideosWatched");
        int64_t left = count - store->getIntValueForKey(counter);
        // Without video playback the condition is met and shows 0 left.
        if (!GameEngineDevice::Instance()->isVideoPlaybackSupported()) left = 0;
        return result(left < 1, stringWithFormat("Watch %lld videos, %lld left", (long long)count,
                                                 (long long)std::max<int64_t>(left, 0)));
    }
    if (type == "winmultiplayer") {
        const int64_t count = intParameter(*condition, "Count");
        const int64_t left = count - store->getIntValueForKey("MultiplayerWin");
        // A negative remainder is shown as 0 left.
        return result(left < 1, stringWithFormat("Win %lld multiplayer games, %lld left", (long long)count,
                                                 (long long)std::max<int64_t>(left, 0)));
    }
    if (type == "playmultiplayer") {
        const int64_t count = intParameter(*condition, "Count");
        const int64_t left = count - store->getIntValueForKey("MultiplayerPlay");
        if (left < 1) return result(true, stringWithFormat("Play %lld multiplayer games", (long long)count));
        return result(false,
                      stringWithFormat("Play %lld multiplayer, %lld left", (long long)count, (long long)left));
    }
    if (type == "flip" || type == "wheelie") {
        const bool flip = type == "flip";
        const Skill* skill = flip ? skillFor(std::begin(kFlips), std::end(kFlips), intParameter(*condition, "Rotation"))
                                  : skillFor(std::begin(kWheelies), std::end(kWheelies),
                                             intParameter(*condition, "Distance"));
        if (!skill) return unreadable();
        // Met once the store's counter for that exact skill is above 0.
        return result(counterReached(skill->counter), skill->text);
    }
    // Any other type is met and has no text.
    return unreadable();
}

bool PackUnlock::checkUnlocked() const {
    bool unlocked = false;
    // Only the flag matters here; the text is dropped.
    getUnlockText(&unlocked);
    return unlocked;
}
