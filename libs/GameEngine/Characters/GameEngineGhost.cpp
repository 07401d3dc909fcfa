/*
 * Keeps one run as a malloc'd buffer of 8-byte-aligned records and moves it between memory, a gzip
 * file and a live peer. Recording appends zero-filled records stamped with the current tick
 * through append, which grows the buffer with enlargeBuffer. Playback walks the same buffer from
 * _dataReadPos, hands each due record to a subclass hook and, for update records, looks ahead to
 * the object's next record to set per-tick deltas. save writes header, property list and records
 * as one gzip stream; loading inflates, checks every field and record, then copies the records in.
 */
#include "GameEngineGhost.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "AppPaths.h"
#include "DataExtension.h"
#include "GameEngineGhostRecordValidator.h"
#include "GameEngineMultiplayer.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// Reads four bytes in host byte order; memcpy allows an unaligned source such as an offset into
// the inflated bytes.
int32_t readInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes v in host order at the offset, which the buffer already holds.
void putInt32(Bytes& out, size_t offset, int32_t v) { std::memcpy(out.data() + offset, &v, sizeof v); }

// Inflates one gzip stream into at most maxOutput bytes; nothing for a
// damaged, truncated or larger stream. Quiet: the caller names the file.
std::optional<Bytes> inflateGhostFile(const Bytes& data, size_t maxOutput) {
    // zlib counts input in uInt, so a larger input cannot be handed over in one piece.
    if (data.empty() || data.size() > UINT_MAX) return std::nullopt;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    // Adding 16 to the window bits makes zlib expect a gzip wrapper rather than a raw zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    // The first guess is four times the input, at least 4096 bytes, never over maxOutput + 1: a
    // 1000-byte file starts with 4096 bytes. The extra byte tells an over-long stream from one of
    // exactly maxOutput bytes.
    Bytes out(std::min(maxOutput + 1, std::max<size_t>(data.size() * 4, 4096)));
    int status = Z_OK;
    while (status == Z_OK) {
        // Output full: above maxOutput the loop stops with status still Z_OK, which the final
        // check rejects; otherwise the buffer doubles, capped at maxOutput + 1.
        if (stream.total_out == out.size()) {
            if (out.size() > maxOutput) break;
            out.resize(std::min(maxOutput + 1, out.size() * 2));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        // With output room left, Z_BUF_ERROR means the input ended before the gzip trailer, so the
        // stream is refused as truncated.
        if (status == Z_BUF_ERROR && stream.avail_out != 0) break;  // input ran out
        // With no room left the error only means the output is full, so the loop goes on and grows
        // the buffer.
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced > maxOutput) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace

Ref<GameEngineGhost> GameEngineGhost::ghost() { return makeRef<GameEngineGhost>(); }

GameEngineGhost::GameEngineGhost() { reset(); }

// reset also clears the multiplayer delegate if it is this ghost, so the multiplayer object is not
// left pointing at it.
GameEngineGhost::~GameEngineGhost() {
    reset();
    _interpolationObjects.clear();
}

// Refuses a negative n or any total past kMaxDataBytes, summed in 64 bits. The first allocation is
// exactly max(n, 8) bytes; later growth adds kBufferSlack, capped at the limit: with 100 bytes
// used, 104 held and n = 40, the buffer becomes 8332 bytes.
bool GameEngineGhost::enlargeBuffer(int32_t n) {
    if (n < 0 || int64_t(_dataSize) + n > kMaxDataBytes) {
        VMLog("GameEngine: unable to enlarge ghost data buffer");
        return false;
    }
    if (!_data) {
        void* p = std::malloc(size_t(std::max(n, 8)));
        if (!p) {
            VMLog("GameEngine: unable to enlarge ghost data buffer");
            return false;
        }
        _data = static_cast<uint8_t*>(p);
        _dataBufferSize = std::max(n, 8);
        return true;
    }
    if (_dataBufferSize >= _dataSize + n) return true;
    const int32_t size = int32_t(std::min<int64_t>(int64_t(_dataSize) + n + kBufferSlack, kMaxDataBytes));
    void* p = std::realloc(_data, size_t(size));
    if (!p) {
        VMLog("GameEngine: unable to enlarge ghost data buffer");
        return false;
    }
    _data = static_cast<uint8_t*>(p);
    _dataBufferSize = size;
    return true;
}

// The new bytes are zeroed so unset fields and padding read as 0. The pointer stays valid only
// until the buffer next grows, since realloc may move it.
uint8_t* GameEngineGhost::append(int32_t length) {
    if (!enlargeBuffer(length)) return nullptr;
    uint8_t* p = _data + _dataSize;
    std::memset(p, 0, size_t(length));
    _dataSize += length;
    return p;
}

GameEngineGhostRecordAnimationUpdate* GameEngineGhost::newAnimationUpdate() {
    auto* r = reinterpret_cast<GameEngineGhostRecordAnimationUpdate*>(append(sizeof(GameEngineGhostRecordAnimationUpdate)));
    if (!r) return nullptr;
    r->base.type = kTypeAnimationUpdate;
    r->base.length = sizeof(GameEngineGhostRecordAnimationUpdate);
    r->base.tick = _tick;
    r->interpolationValue = _interpolationValue;
    return r;
}

GameEngineGhostRecordAnimationChange* GameEngineGhost::newAnimationChange() {
    auto* r = reinterpret_cast<GameEngineGhostRecordAnimationChange*>(append(sizeof(GameEngineGhostRecordAnimationChange)));
    if (!r) return nullptr;
    r->base.type = kTypeAnimationChange;
    r->base.length = sizeof(GameEngineGhostRecordAnimationChange);
    r->base.tick = _tick;
    return r;
}

GameEngineGhostRecordSpriteUpdate* GameEngineGhost::newSpriteUpdate(int32_t count) {
    // Caps count so 32 + 40 × count stays within kMaxDataBytes without int32 overflow: the largest
    // count is 419429, a 16777192-byte record.
    if (count < 0 || count > (kMaxDataBytes - 32) / 40) {
        VMLog("GameEngine: unable to enlarge ghost data buffer");
        return nullptr;
    }
    // (40 n + 39) rounded down to a multiple of 8 is 32 + 40 n.
    const int32_t length = GameEngineGhostRecordSpriteUpdate::lengthForCount(count);
    auto* r = reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(append(length));
    if (!r) return nullptr;
    r->base.type = kTypeSpriteUpdate;
    r->base.length = length;
    r->base.tick = _tick;
    r->count = count;
    return r;
}

// Refuses null or a record shorter than a header. The space taken is the length rounded up to 8 in
// 64 bits (27 bytes take 32), so the next record stays aligned; the padding stays zero from
// append.
GameEngineGhostRecordBase* GameEngineGhost::newRecordCopy(const GameEngineGhostRecordBase* record) {
    if (!record || record->length < int32_t(sizeof(GameEngineGhostRecordBase))) return nullptr;
    const int32_t length = int32_t((int64_t(record->length) + 7) / 8 * 8);
    uint8_t* p = append(length);
    if (!p) return nullptr;
    std::memcpy(p, record, size_t(record->length));
    return reinterpret_cast<GameEngineGhostRecordBase*>(p);
}

// force is ignored: every call asks the subclass for records, then clears the ghost's own
// interpolation counter.
void GameEngineGhost::record(bool /*force*/) {
    recordUpdate();
    _interpolationCount = 0;
}

// Only a peer-fed ghost skips, and only records whose gameId differs from the one set by
// newMultiplayerGameWithGameId.
bool GameEngineGhost::skipsRecord(const GameEngineGhostRecordBase* record) const {
    if (!_recvMultiplayerData || record->gameId == _multiplayerGameId) return false;
    VMLog("GameEngineGhost: skip ghost packet from last game");
    return true;
}

// Steps _dataReadPos by each record's length field while a whole header remains; skipped records
// are consumed too. It stops at the first record not yet due even if a later one is due, so
// records play strictly in buffer order.
GameEngineGhostRecordBase* GameEngineGhost::getNextRecordUntilTick(int32_t tick) {
    while (_dataReadPos + int32_t(sizeof(GameEngineGhostRecordBase)) <= _dataSize) {
        GameEngineGhostRecordBase* r = recordAt(_dataReadPos);
        if (skipsRecord(r)) {
            _dataReadPos += r->length;
            continue;
        }
        if (r->tick > tick) return nullptr;
        _dataReadPos += r->length;
        return r;
    }
    return nullptr;
}

// Looks ahead without moving the read position; playback has already stepped past the current
// record, so it is never found as its own successor.
GameEngineGhostRecordBase* GameEngineGhost::getNextRecordOfType(int32_t type, uint32_t identifier, int32_t afterTick) {
    for (int32_t pos = _dataReadPos; pos + int32_t(sizeof(GameEngineGhostRecordBase)) <= _dataSize;) {
        GameEngineGhostRecordBase* r = recordAt(pos);
        pos += r->length;
        if (skipsRecord(r)) continue;
        if (r->type == type && r->identifier == identifier && r->tick > afterTick) return r;
    }
    return nullptr;
}

void GameEngineGhost::interpolate(GameEngineGhostRecordBase* record, int64_t playbackTick) {
    // One object per key, made from the first record of that object and reused later, so its
    // header and sprite count stay those of that first record.
    Ref<GameEngineGhostInterpolation>& slot = _interpolationObjects[objectKey(record)];
    if (!slot) {
        slot = record->type == kTypeSpriteUpdate
                   ? GameEngineGhostInterpolation::interpolationWithSpriteUpdate(
                         reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(record))
                   : GameEngineGhostInterpolation::interpolationWithAnimationUpdate(
                         reinterpret_cast<GameEngineGhostRecordAnimationUpdate*>(record));
    }
    GameEngineGhostInterpolation* io = slot.get();
    const int32_t after = int32_t(std::clamp<int64_t>(playbackTick, INT32_MIN, INT32_MAX));
    GameEngineGhostRecordBase* next = getNextRecordOfType(record->type, record->identifier, after);
    // Without a later record for the object, interpolation stops: playback skips objects that are
    // not valid.
    if (!next) {
        io->setValid(false);
        return;
    }
    // n is the ticks until the next record, at least 1 so no division is by zero: played at 120
    // with the next record at 130, n = 10 and a 50-point move becomes 5 points per tick.
    const int32_t n = int32_t(std::clamp<int64_t>(int64_t(next->tick) - playbackTick, 1, INT32_MAX));
    io->setInterpolationCountPlayback(n);
    if (record->type == kTypeSpriteUpdate) {
        auto* d = io->interpolationDataSpriteUpdate();
        const auto* a = reinterpret_cast<const GameEngineGhostRecordSpriteUpdate*>(record);
        const auto* b = reinterpret_cast<const GameEngineGhostRecordSpriteUpdate*>(next);
        if (d) {
            // Only sprites present in the stored copy and in both records get deltas.
            const int32_t count = std::min({d->count, a->count, b->count});
            for (int32_t i = 0; i < count; ++i) {
                const GameEngineGhostSprite& sa = a->sprites()[i];
                const GameEngineGhostSprite& sb = b->sprites()[i];
                GameEngineGhostSprite& sd = d->sprites()[i];
                sd.position.x = (sb.position.x - sa.position.x) / n;
                sd.position.y = (sb.position.y - sa.position.y) / n;
                sd.rotation = (sb.rotation - sa.rotation) / float(n);
                sd.scaleX = (sb.scaleX - sa.scaleX) / float(n);
                sd.scaleY = (sb.scaleY - sa.scaleY) / float(n);
            }
        }
    } else if (auto* d = io->interpolationDataAnimationUpdate()) {
        const auto* a = reinterpret_cast<const GameEngineGhostRecordAnimationUpdate*>(record);
        const auto* b = reinterpret_cast<const GameEngineGhostRecordAnimationUpdate*>(next);
        d->point.x = (b->point.x - a->point.x) / n;
        d->point.y = (b->point.y - a->point.y) / n;
        d->value1 = (b->value1 - a->value1) / float(n);
        d->value2 = (b->value2 - a->value2) / float(n);
        d->value3 = (b->value3 - a->value3) / float(n);
    }
    io->setInterpolationCount(0);
    io->setValid(true);
}

void GameEngineGhost::playback() {
    // A file ghost plays on its own tick; a peer-fed ghost plays nothing until the first peer
    // record, then on tick + offset: tick 50 with offset 4800 plays records up to 4850.
    int64_t b = _tick;
    if (_recvMultiplayerData) {
        if (!_peerTimelineKnown) return;
        b = int64_t(_tick) + _peerFirstGhostTickDifference;
    }
    const int32_t due = int32_t(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
    // Drains every due record; the two update kinds also get new deltas toward their next record.
    while (GameEngineGhostRecordBase* r = getNextRecordUntilTick(due)) {
        switch (r->type) {
            case kTypeAnimationChange:
                playbackAnimationChange(reinterpret_cast<GameEngineGhostRecordAnimationChange*>(r));
                break;
            case kTypeSpriteUpdate:
                playbackSpriteUpdate(reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(r));
                interpolate(r, b);
                break;
            case kTypeAnimationUpdate:
                playbackAnimationUpdate(reinterpret_cast<GameEngineGhostRecordAnimationUpdate*>(r));
                interpolate(r, b);
                break;
            default: break;
        }
    }
    // Each object steps once per tick. At count 0 the record itself was just applied, so the hook
    // runs from the next tick on; the warning fires when more ticks passed than there were to the
    // next record, and the key's upper 32 bits are the identifier.
    for (auto& [key, io] : _interpolationObjects) {
        if (io->valid() && io->interpolationCount() != 0) {
            if (io->interpolationCountPlayback() < io->interpolationCount())
                VMLog("interpolation too much, next position update record should have been available already (id %d)",
                      int(key >> 32));
            if (io->interpolationDataAnimationUpdate())
                playbackAnimationInterpolationUpdate(io.get());
            else if (io->interpolationDataSpriteUpdate())
                playbackSpriteInterpolationUpdate(io.get());
        }
        io->setInterpolationCount(io->interpolationCount() + 1);
    }
}

std::string GameEngineGhost::getStoragePath() const {
    return AppPaths::documentPath(_storageName + "_ghost.bin");
}

// Builds the file in memory: five int32 header fields in host order, the property list at 20, the
// records at 20 + L. A 300-byte configuration and 4800 record bytes give 5120 bytes before
// compression.
bool GameEngineGhost::save() {
    Value configuration = Value::dictionary();
    saveGhostConfiguration(configuration);
    std::optional<Bytes> plist = PropertyList::toBinary(configuration);
    if (!plist) {
        VMLog("GameEngineGhost: unable to save ghost record");
        return false;
    }
    const int32_t L = int32_t(plist->size());
    Bytes file;
    file.reserve(size_t(kHeaderBytes) + plist->size() + size_t(_dataSize));
    file.resize(size_t(kHeaderBytes));
    putInt32(file, 0, kFileVersion);
    putInt32(file, 4, kHeaderBytes);
    putInt32(file, 8, L);
    putInt32(file, 12, kHeaderBytes + L);
    putInt32(file, 16, _dataSize);
    file.insert(file.end(), plist->begin(), plist->end());
    if (_dataSize > 0) file.insert(file.end(), _data, _data + _dataSize);
    const std::string path = getStoragePath();
    std::optional<Bytes> compressed = gzipDeflate(file);
    if (!compressed || compressed->empty()) {
        VMLog("GameEngineGhost: unable to compress ghost data for %s", path.c_str());
        return false;
    }
    VMLog("saving ghost '%s' with %d byte (%d compressed)...", path.c_str(), int(file.size()), int(compressed->size()));
    std::string error;
    if (!writeFileAtomically(path, *compressed, &error)) {
        VMLog("unable to save ghost data to %s", path.c_str());
        return false;
    }
    return true;
}

// Logs once, empties the ghost and returns false, so each check can end with return
// loadFailed(...).
bool GameEngineGhost::loadFailed(const std::string& name, const std::string& reason) {
    VMLog("GameEngineGhost: unable to load ghost '%s': %s", name.c_str(), reason.c_str());
    reset();
    return false;
}

// A missing file fails quietly; kMaxFileBytes is passed to the read as its limit.
bool GameEngineGhost::loadGhostDataFromStorage() {
    reset();
    const std::string path = getStoragePath();
    if (!fileExists(path)) return false;
    std::string error;
    std::optional<Bytes> bytes = readFileBytes(path, &error, kMaxFileBytes);
    if (!bytes) return loadFailed(path, error.empty() ? "unreadable" : error);
    return loadGhostDataFromFileBytes(*bytes, path);
}

// reset runs first, so a failed load leaves the ghost empty rather than holding a previous run.
// Checks go from size to inflation, header fields, lengths and every record; only a file passing
// all of them fills the buffer.
bool GameEngineGhost::loadGhostDataFromFileBytes(const Bytes& file, const std::string& name) {
    reset();
    if (file.empty()) return loadFailed(name, "empty file");
    std::optional<Bytes> inflated = inflateGhostFile(file, kMaxFileBytes);
    if (!inflated) return loadFailed(name, "not a gzip stream, or larger than the ghost file limit");
    const Bytes& d = *inflated;
    if (d.size() < size_t(kHeaderBytes))
        return loadFailed(name, stringWithFormat("%zu bytes, shorter than the 20-byte header", d.size()));
    const int32_t version = readInt32(&d[0]);
    const int32_t configurationOffset = readInt32(&d[4]);
    const int32_t L = readInt32(&d[8]);
    const int32_t recordsOffset = readInt32(&d[12]);
    const int32_t R = readInt32(&d[16]);
    if (version != kFileVersion) return loadFailed(name, stringWithFormat("version %d, not 1", version));
    if (configurationOffset != kHeaderBytes)
        return loadFailed(name, stringWithFormat("configuration offset %d, not 20", configurationOffset));
    if (L < 0 || R < 0) return loadFailed(name, stringWithFormat("negative length (%d, %d)", L, R));
    if (int64_t(recordsOffset) != int64_t(kHeaderBytes) + L)
        return loadFailed(name, stringWithFormat("records offset %d, not 20 + %d", recordsOffset, L));
    // Summed in 64 bits and matched exactly, so no bytes trail: with L = 300 and R = 4800 the
    // records start at 320 and the data is 5120 bytes.
    if (int64_t(kHeaderBytes) + L + R != int64_t(d.size()))
        return loadFailed(name, stringWithFormat("lengths 20 + %d + %d do not add up to %zu bytes", L, R, d.size()));
    if (R > kMaxDataBytes) return loadFailed(name, stringWithFormat("records of %d bytes, over the limit", R));
    const uint8_t* records = d.data() + recordsOffset;
    // Every record sound; their ticks may come in any order: playback takes
    // them in buffer order, each once it is due.
    for (int32_t pos = 0; pos < R;) {
        std::string reason;
        // The validator returns the record's length, or 0 with a reason; the walk steps by that
        // length, checking each record where playback will later read it.
        const int32_t length = GameEngineGhostRecordValidator::validate(records + pos, size_t(R - pos), &reason);
        if (length == 0) return loadFailed(name, stringWithFormat("record at byte %d: %s", pos, reason.c_str()));
        pos += length;
    }

    // A bad configuration does not fail the load: the subclass receives an empty dictionary.
    Value configuration = Value::dictionary();
    std::string error;
    std::optional<Value> parsed = PropertyList::parse(d.data() + kHeaderBytes, size_t(L), &error);
    if (!parsed)
        VMLog("GameEngineGhost: configuration of ghost '%s' does not parse, read as empty: %s", name.c_str(),
              error.c_str());
    else if (!parsed->isDictionary())
        VMLog("GameEngineGhost: configuration of ghost '%s' is no dictionary, read as empty", name.c_str());
    else
        configuration = std::move(*parsed);

    if (R > 0) {
        // Allocated at exactly R bytes, with no slack; a later append grows it through
        // enlargeBuffer. With R = 0, _data stays null.
        _data = static_cast<uint8_t*>(std::malloc(size_t(R)));
        if (!_data) return loadFailed(name, "out of memory");
        std::memcpy(_data, records, size_t(R));
    }
    _dataSize = _dataBufferSize = R;
    _ghostConfiguration = configuration;
    playbackConfigurationChange(_ghostConfiguration);
    return true;
}

// Copies only the records, at exact size; configuration, tick and read position are not copied. A
// null or empty source, or a failed allocation, leaves this ghost empty.
void GameEngineGhost::copyGhostDataFrom(const GameEngineGhost* other) {
    freeBuffer();
    if (!other || other->_dataSize <= 0) return;
    _data = static_cast<uint8_t*>(std::malloc(size_t(other->_dataSize)));
    if (!_data) {
        VMLog("GameEngine: unable to enlarge ghost data buffer");
        return;
    }
    std::memcpy(_data, other->_data, size_t(other->_dataSize));
    _dataSize = _dataBufferSize = other->_dataSize;
}

void GameEngineGhost::freeBuffer() {
    std::free(_data);
    _data = nullptr;
    _dataSize = 0;
    _dataBufferSize = 0;
}

// The delegate is cleared only when a multiplayer instance exists and this ghost is its delegate,
// so another ghost's registration stays; _recvMultiplayerData is left as it was.
void GameEngineGhost::reset() {
    _ghostConfiguration = Value::dictionary();
    _peerFirstGhostTick = -1;
    _peerFirstGhostTickDifference = 0;
    _peerTimelineKnown = false;
    GameEngineMultiplayer* mp = GameEngineMultiplayer::existingInstance();
    if (mp && mp->delegateGhostData() == this) mp->setDelegateGhostData(nullptr);
    freeBuffer();
}

void GameEngineGhost::sendMultiplayerRecord(GameEngineGhostRecordBase* record) {
    if (!_sendMultiplayerData || !record) return;
    GameEngineMultiplayer* mp = GameEngineMultiplayer::Instance();
    if (mp->isConnected()) mp->sendGhostRecord(record);
}

void GameEngineGhost::receiveMultiplayerData() {
    _recvMultiplayerData = true;
    GameEngineMultiplayer::Instance()->setDelegateGhostData(this);
}

// A peer record is kept only when the validator accepts it and its length equals the bytes
// received, so one packet carries exactly one record.
void GameEngineGhost::receiveGhostData(const void* record, size_t bytes) {
    if (!record) return;
    std::string reason;
    const int32_t length =
        GameEngineGhostRecordValidator::validate(static_cast<const uint8_t*>(record), bytes, &reason);
    if (length == 0 || size_t(length) != bytes) {
        VMLog("GameEngineGhost: dropped ghost record from peer: %s",
              length == 0 ? reason.c_str() : "length differs from the bytes received");
        return;
    }
    // Copied byte-wise: the peer's bytes need not be aligned; the copy is.
    uint8_t* p = append(length);
    if (!p) return;
    std::memcpy(p, record, size_t(length));
    const GameEngineGhostRecordBase* r = reinterpret_cast<const GameEngineGhostRecordBase*>(p);
    // The first peer record fixes the timeline until reset: a first tick of 5000 arriving at local
    // tick 200 gives a difference of 4800.
    if (!_peerTimelineKnown) {
        // The peer's ticks may be any number: the difference is taken wide
        // and held to what an int32 carries.
        _peerTimelineKnown = true;
        _peerFirstGhostTick = r->tick;
        _peerFirstGhostTickDifference =
            int32_t(std::clamp<int64_t>(int64_t(r->tick) - _tick, INT32_MIN, INT32_MAX));
    }
}
