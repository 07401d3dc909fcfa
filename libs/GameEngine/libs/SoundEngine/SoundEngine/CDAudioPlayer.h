#pragma once
// Plays one sound file through an OpenAL source of its own: the music player
// of the audio manager's channels. The file is streamed, never decoded whole:
// a ring of short buffers, refilled by update() (which the audio manager's
// per-frame update runs), keeps more than a second queued ahead. Repeated
// passes are decoded straight after one another into the same buffers, so a
// loop has no gap. The end of playback is found by update() as well.

#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Ref.h"

struct sf_private_tag;

class CDAudioPlayer;

class CDAudioPlayerDelegate {
public:
    virtual ~CDAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(CDAudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(CDAudioPlayer*) {}
    virtual void audioPlayerEndInterruption(CDAudioPlayer*) {}
};

class CDAudioPlayer : public Object {
public:
    // Buffers in the ring and the length of each: together 1.5 s ahead.
    static constexpr int kBufferCount = 6;
    static constexpr double kBufferSeconds = 0.25;

    // Null when the file cannot be opened or holds no sound, or no OpenAL
    // context is current.
    static Ref<CDAudioPlayer> playerWithContentsOfFile(const std::string& path);
    ~CDAudioPlayer() override;
    CDAudioPlayer(const CDAudioPlayer&) = delete;
    CDAudioPlayer& operator=(const CDAudioPlayer&) = delete;

    bool prepareToPlay() { return _source != 0; }
    // Starts, or continues after pause or stop; after the last pass ended it
    // starts again from the beginning.
    bool play();
    void pause();
    // Halts playback; like pause, the position is kept.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const { return _duration; }
    float volume() const { return _volume; }
    void setVolume(float volume);
    // -1 repeats forever, 0 plays once, n plays n further passes. Set while
    // playing, the count runs from the pass being heard, whatever the decoder
    // has queued ahead of it.
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);

    CDAudioPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(CDAudioPlayerDelegate* delegate) { _delegate = delegate; }

    // Refills the buffers that have been played, restarts a source that ran
    // dry, and tells the delegate once the last pass has ended.
    void update();

    // For tests and diagnostics: the OpenAL source, and the seconds of sound
    // queued that the source has not played yet.
    ALuint sourceId() const { return _source; }
    double queuedSeconds() const;

private:
    CDAudioPlayer() = default;
    ALint sourceState() const;
    // Decodes the next stretch into the buffer; false when there is nothing
    // left to decode.
    bool fillBuffer(ALuint buffer, int slot);
    // Takes back the played buffers and queues new sound in them.
    void refill();
    // Empties the queue and moves the decoder to the frame.
    void resetStream(int64_t frame);
    // The pass being heard (counted as the decoder counts them) and the frame
    // of the file being heard.
    void heardPosition(int64_t& pass, int64_t& frame) const;

    sf_private_tag* _file = nullptr;
    int _channels = 0;
    int _rate = 0;
    int _format = 0;
    int64_t _frames = 0;
    int _chunkFrames = 0;
    std::vector<short> _scratch;

    ALuint _source = 0;
    ALuint _buffers[kBufferCount] = {};
    // The queue in play order: the ring's slots from _head, _queued of them;
    // each slot remembers its buffer, the file frame it starts at, the pass
    // that frame belongs to and its length in frames (which may run on into
    // later passes).
    int _ringBuffer[kBufferCount] = {};
    int64_t _ringStart[kBufferCount] = {};
    int64_t _ringPass[kBufferCount] = {};
    int _ringFrames[kBufferCount] = {};
    int _head = 0;
    int _queued = 0;
    std::vector<ALuint> _free;

    int64_t _readPos = 0;     // next frame the decoder reads
    int64_t _decodePass = 0;  // passes the decoder has begun since the stream was reset
    int64_t _passFrames = 0;  // frames of one pass (as decoded, once a pass has ended)
    bool _endOfData = false;  // the last pass is decoded
    bool _passesUsed = false; // the decoder stopped because the loop count ran out
    bool _started = false;    // a play began and has not ended or been rewound

    double _duration = 0.0;
    float _volume = 1.0f;
    int64_t _numberOfLoops = 0;
    int64_t _passesLeft = 0;
    bool _playing = false;
    CDAudioPlayerDelegate* _delegate = nullptr;  // not retained
};
