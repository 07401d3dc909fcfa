#pragma once
// The record of one run, its file and its playback.
//
// A ghost holds a buffer of records, each stamped with the ghost's tick (see
// the record structs). A recording ghost appends records whenever `record`
// asks its subclass for them; a playback ghost, ticking in step with the
// race, hands every record that has become due to its subclass's hooks and
// keeps per-object deltas toward each object's next record, so a subclass
// can interpolate between records. A ghost is saved to and loaded from a
// file in the documents folder, "<storageName>_ghost.bin": one gzip stream
// of a 20-byte header (version 1, configuration offset 20, configuration
// length L, records offset 20 + L, records length R; little-endian int32), a
// binary property list (the subclass's configuration) and the records.
//
// In a live race the recording ghost offers each record to the peer and the
// playback ghost is fed by the peer's records, which it plays on the peer's
// timeline: its own tick plus the difference seen at the first record.
//
// Records from outside (files, peers) are checked by
// GameEngineGhostRecordValidator before they enter the buffer, and the buffer
// never grows beyond kMaxDataBytes.

#include <cstdint>
#include <map>
#include <string>

#include "FileIO.h"
#include "GameEngineAnimatedCharacterGhostRecorder.h"
#include "GameEngineGhostInterpolation.h"
#include "GameEngineGhostRecordAnimationChange.h"
#include "GameEngineGhostRecordAnimationUpdate.h"
#include "GameEngineGhostRecordBase.h"
#include "GameEngineGhostRecordSpriteUpdate.h"
#include "GameEngineMultiplayerDelegateGhostData.h"
#include "Object.h"
#include "Ref.h"
#include "Value.h"

class GameEngineGhost : public Object,
                        public GameEngineAnimatedCharacterGhostRecorder,
                        public GameEngineMultiplayerDelegateGhostData {
public:
    // Record types.
    static constexpr int32_t kTypeAnimationUpdate = 0;
    static constexpr int32_t kTypeAnimationChange = 1;
    static constexpr int32_t kTypeSpriteUpdate = 2;
    // Largest record buffer: beyond it no record is made or taken.
    static constexpr int32_t kMaxDataBytes = 16 << 20;
    // Largest ghost file, compressed or inflated: the records and room for
    // the header and a configuration.
    static constexpr size_t kMaxFileBytes = size_t(kMaxDataBytes) + (1 << 20);
    static constexpr int32_t kFileVersion = 1;
    static constexpr int32_t kHeaderBytes = 20;
    // Slack added whenever the buffer grows.
    static constexpr int32_t kBufferSlack = 8192;

    static Ref<GameEngineGhost> ghost();
    GameEngineGhost();
    ~GameEngineGhost() override;
    GameEngineGhost(const GameEngineGhost&) = delete;
    GameEngineGhost& operator=(const GameEngineGhost&) = delete;

    // Room for n more bytes; NO, logged, with the buffer unchanged when it
    // cannot grow.
    bool enlargeBuffer(int32_t n);
    // A new record of that kind at the current tick, zero-filled but for its
    // header (and count); null when the buffer cannot grow.
    GameEngineGhostRecordAnimationUpdate* newAnimationUpdate();
    GameEngineGhostRecordAnimationChange* newAnimationChange() override;
    GameEngineGhostRecordSpriteUpdate* newSpriteUpdate(int32_t count);
    // A copy of a record of `length` bytes (the caller made sure it holds
    // them); null when the buffer cannot grow.
    GameEngineGhostRecordBase* newRecordCopy(const GameEngineGhostRecordBase* record);

    void newTick() { ++_tick; }
    // Asks the subclass for its records (recordUpdate), forced or not.
    void record(bool force) override;
    // Plays the records that are due at this tick (once per tick).
    void playback();
    // The record at the read position when its tick is at most `tick` (the
    // position then moves past it); null otherwise. A peer-fed ghost passes
    // over records of another game.
    GameEngineGhostRecordBase* getNextRecordUntilTick(int32_t tick);
    // The first record of that type and identifier after the read position
    // with a tick above `tick`; the read position stays.
    GameEngineGhostRecordBase* getNextRecordOfType(int32_t type, uint32_t identifier, int32_t afterTick);

    // Writes the ghost file atomically. NO, logged, when the configuration
    // cannot be serialized, the data cannot be compressed or the file cannot
    // be written.
    bool save();
    // Reads the ghost file: NO without a file (silently) or for a damaged
    // one (one log line naming the file and the reason), leaving an empty
    // buffer and configuration.
    bool loadGhostDataFromStorage();
    // The same for the bytes of a ghost file; `name` names it in the log.
    bool loadGhostDataFromFileBytes(const Bytes& file, const std::string& name);
    std::string getStoragePath() const;
    void copyGhostDataFrom(const GameEngineGhost* other);
    bool hasData() const { return _dataSize > 0; }
    // Empties the buffer and the configuration and forgets the peer; the
    // tick, the read position and the interpolation objects stay.
    void reset();

    // --- live race
    void sendMultiplayerRecord(GameEngineGhostRecordBase* record) override;
    // Feeds this ghost from the peer's records.
    void receiveMultiplayerData();
    // A record from the peer: checked (its length must be the bytes given),
    // then appended; the first one fixes the peer's timeline.
    void receiveGhostData(const void* record, size_t bytes) override;
    void newMultiplayerGameWithGameId(int32_t gameId) override { _multiplayerGameId = gameId; }

    // --- hooks for subclasses
    virtual void recordUpdate() {}
    virtual void playbackAnimationChange(const GameEngineGhostRecordAnimationChange*) {}
    virtual void playbackSpriteUpdate(const GameEngineGhostRecordSpriteUpdate*) {}
    virtual void playbackAnimationUpdate(const GameEngineGhostRecordAnimationUpdate*) {}
    virtual void playbackAnimationInterpolationUpdate(GameEngineGhostInterpolation*) {}
    virtual void playbackSpriteInterpolationUpdate(GameEngineGhostInterpolation*) {}
    virtual void playbackConfigurationChange(const Value&) {}
    virtual void saveGhostConfiguration(Value& /*configuration*/) {}

    // --- accessors
    const uint8_t* data() const { return _data; }
    int32_t dataSize() const { return _dataSize; }
    int32_t dataBufferSize() const { return _dataBufferSize; }
    int32_t dataReadPos() const { return _dataReadPos; }
    int32_t tick() const { return _tick; }
    void setTick(int32_t t) { _tick = t; }
    int32_t interpolationValue() const { return _interpolationValue; }
    const std::map<uint64_t, Ref<GameEngineGhostInterpolation>>& interpolationObjects() const {
        return _interpolationObjects;
    }
    const std::string& storageName() const { return _storageName; }
    void setStorageName(const std::string& name) { _storageName = name; }
    bool sendMultiplayerData() const { return _sendMultiplayerData; }
    void setSendMultiplayerData(bool v) { _sendMultiplayerData = v; }
    bool recvMultiplayerData() const { return _recvMultiplayerData; }
    int32_t peerFirstGhostTick() const { return _peerFirstGhostTick; }
    int32_t peerFirstGhostTickDifference() const { return _peerFirstGhostTickDifference; }
    const Value& ghostConfiguration() const { return _ghostConfiguration; }
    void setGhostConfiguration(const Value& configuration) { _ghostConfiguration = configuration; }
    int32_t multiplayerGameId() const { return _multiplayerGameId; }

    // The key of a record's object in interpolationObjects: type +
    // identifier x 2^32.
    static uint64_t objectKey(const GameEngineGhostRecordBase* record) {
        return uint64_t(uint32_t(record->type)) | (uint64_t(record->identifier) << 32);
    }

private:
    // Appends `length` zero bytes at the end; null when the buffer cannot grow.
    uint8_t* append(int32_t length);
    GameEngineGhostRecordBase* recordAt(int32_t pos) const {
        return reinterpret_cast<GameEngineGhostRecordBase*>(_data + pos);
    }
    bool skipsRecord(const GameEngineGhostRecordBase* record) const;
    void interpolate(GameEngineGhostRecordBase* record, int64_t playbackTick);
    void freeBuffer();
    bool loadFailed(const std::string& name, const std::string& reason);

    uint8_t* _data = nullptr;
    int32_t _dataSize = 0;
    int32_t _dataBufferSize = 0;
    int32_t _dataReadPos = 0;
    int32_t _tick = 0;
    int32_t _interpolationCount = 0;
    int32_t _interpolationValue = 8;
    std::map<uint64_t, Ref<GameEngineGhostInterpolation>> _interpolationObjects;
    std::string _storageName;
    bool _sendMultiplayerData = false;
    bool _recvMultiplayerData = false;
    int32_t _peerFirstGhostTick = -1;
    int32_t _peerFirstGhostTickDifference = 0;
    // A first record has come from the peer (its tick may be -1 too).
    bool _peerTimelineKnown = false;
    Value _ghostConfiguration;
    int32_t _multiplayerGameId = 0;
};
