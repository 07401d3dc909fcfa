#pragma once
// One condition that opens a pack or a bike: collect stars, open another
// bike, perform a flip or a wheelie, watch videos, play or win live races, or
// open the maker's social page. The condition itself is data, looked up by
// the owner's key and the condition's index: first in the app
// configuration's "Unlocks", then in the bundle's "unlockDescription.plist".
// Nothing is cached: every check evaluates afresh against the current
// configuration, store and star totals.

#include <cstdint>
#include <optional>
#include <string>

#include "Ref.h"
#include "Value.h"

class PackUnlock : public Object {
public:
    static constexpr const char* kDescriptionFile = "unlockDescription.plist";

    // A new condition; also reads the bundle's unlock description when it
    // has not been read yet.
    static Ref<PackUnlock> unlockWithKey(const std::string& key, int32_t index);

    // The condition dictionary, or null.
    const Value* getDictionary() const;
    // The condition's text, nothing for a condition that cannot be read.
    // When `unlocked` is given it first becomes NO and then tells whether the
    // condition is met; a condition that cannot be read counts as met.
    std::optional<std::string> getUnlockText(bool* unlocked) const;
    bool checkUnlocked() const;

    const std::string& key() const { return _key; }
    void setKey(const std::string& key) { _key = key; }
    int32_t index() const { return _index; }
    void setIndex(int32_t index) { _index = index; }
    int32_t packUnlockType() const { return _packUnlockType; }

    // Reads the bundle's unlock description unless it was read already. A
    // missing or damaged file is logged once; only the app configuration's
    // conditions count then.
    static void loadUnlockDescription();
    // The unlock description in use, or null while none could be read.
    static const Value* unlockDescription();
    // Replaces the unlock description (the fuzz target feeds it this way).
    static void setUnlockDescription(std::optional<Value> description);

private:
    std::string _key;
    int32_t _index = 0;
    int32_t _packUnlockType = 0;
};
