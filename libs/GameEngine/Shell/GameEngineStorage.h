#pragma once
// The engine's typed key-value store: a dictionary in memory that a store
// opened on a file writes back, as an XML property list in the documents
// folder, whenever its owner calls `save`. Writes change memory only.
//
//     auto store = makeRef<GameEngineStorage>();
//     store->initWithFile("Track01.data");
//
// The shared store ("gamedata.plist") is `GameEngineStorage::Instance()`.

#include <cstdint>
#include <optional>
#include <string>

#include "Ref.h"
#include "Value.h"

class GameEngineStorage : public Object {
public:
    // The shared store over "gamedata.plist", created on the first call.
    static GameEngineStorage* Instance();
    // Deletes "gamedata.plist" and gives the shared store (when it exists) a
    // fresh, empty start.
    static void reset();

    // Opens the documents folder's file of that name. A missing, unreadable
    // or malformed file gives an empty store; an unreadable one is kept aside
    // at the first save instead of being overwritten. Temporary files that
    // unfinished saves of this file left in the folder are removed.
    GameEngineStorage* initWithFile(const std::string& fileName);
    // A store over the given dictionary that never writes a file.
    GameEngineStorage* initWithDictionary(Value dictionary);

    std::string dataFilePath() const;
    // Writes the whole dictionary atomically when the store has a file.
    // A failed write is logged; the values stay in memory and the old file
    // stays as it was.
    void save();

    Value& preferences() { return _preferences; }
    const Value& preferences() const { return _preferences; }
    const std::string& storageFile() const { return _storageFile; }
    bool existed() const { return _existed; }
    bool serializable() const { return _serializable; }

    // Reads. A missing key gives NO, 0, 0.0, nil or the caller's default.
    bool getBoolValueForKey(const std::string& key) const;
    bool getBoolValueForKey(const std::string& key, bool defaultVal) const;
    int32_t getIntValueForKey(const std::string& key) const;
    int32_t getIntValueForKey(const std::string& key, int32_t defaultVal) const;
    float getFloatValueForKey(const std::string& key) const;
    float getFloatValueForKey(const std::string& key, float defaultVal) const;
    double getDoubleValueForKey(const std::string& key) const;
    // nil (nothing) when missing or when the stored value is not a string.
    std::optional<std::string> getStringValueForKey(const std::string& key) const;
    std::optional<std::string> getStringValueForKey(const std::string& key,
                                                    std::optional<std::string> defaultVal) const;
    // nil when missing or of another type.
    std::optional<Value::Date> getDateValueForKey(const std::string& key) const;
    const Value* getDictValueForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    int32_t getPreferredOnlineService() const;
    bool isFullScreen() const { return true; }

    // Writes.
    void setValueForKeyBoolValue(const std::string& key, bool value);
    void setValueForKeyIntValue(const std::string& key, int32_t value);
    void setValueForKeyFloatValue(const std::string& key, float value);
    void setValueForKeyDoubleValue(const std::string& key, double value);
    // nil deletes the key.
    void setValueForKeyStringValue(const std::string& key, const std::optional<std::string>& value);
    void setValueForKeyDateValue(const std::string& key, const std::optional<Value::Date>& value);
    // Without merge the dictionary replaces the stored value (null deletes
    // it); with merge its entries are set into the stored dictionary.
    void setValueForKeyDict(const std::string& key, const Value& dict, bool merge);

    // Store the value only when the key is missing.
    void initValueForKeyBoolValue(const std::string& key, bool value);
    void initValueForKeyIntValue(const std::string& key, int32_t value);
    void initValueForKeyFloatValue(const std::string& key, float value);
    void initValueForKeyStringValue(const std::string& key, const std::optional<std::string>& value);

    // Read, add (32-bit wrap-around / single precision), store, return the sum.
    int32_t addToValueForKeyAddInt(const std::string& key, int32_t delta);
    float addToValueForKeyAddFloat(const std::string& key, float delta);
    // Stores the value and answers YES when it is greater than the stored one
    // (0 when missing).
    bool updateValueIfGreaterForKeyIntValue(const std::string& key, int32_t value);
    bool updateValueIfGreaterForKeyFloatValue(const std::string& key, float value);

    void setPreferredOnlineService(int32_t service);
    void setFullScreen(bool fullScreen);

private:
    const Value* stored(const std::string& key) const;
    void keepUnreadableFile(const std::string& path);

    Value _preferences = Value::dictionary();
    std::string _storageFile;
    bool _existed = false;
    bool _serializable = false;
    // Set when the file existed but could not be read: the first save moves
    // it aside rather than overwrite the player's data.
    bool _unreadableFileToKeep = false;
};
