#pragma once
// Plays one whole sound file through an OpenAL source of its own: the music
// player of the audio manager's channels. The file is decoded in full into
// one buffer; the end of playback is found by polling (update), which the
// audio manager's update runs once per frame.

#include <AL/al.h>

#include <cstdint>
#include <string>

#include "Ref.h"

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
    // Null when the file cannot be read or decoded, or no OpenAL context is
    // current.
    static Ref<CDAudioPlayer> playerWithContentsOfFile(const std::string& path);
    ~CDAudioPlayer() override;
    CDAudioPlayer(const CDAudioPlayer&) = delete;
    CDAudioPlayer& operator=(const CDAudioPlayer&) = delete;

    bool prepareToPlay() { return _source != 0; }
    // Starts, or continues after pause or stop.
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
    // -1 repeats forever, 0 plays once, n plays n further passes.
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);

    CDAudioPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(CDAudioPlayerDelegate* delegate) { _delegate = delegate; }

    // Restarts the pass when further passes remain and tells the delegate
    // once the last pass has ended.
    void update();

private:
    CDAudioPlayer() = default;
    ALint sourceState() const;

    ALuint _source = 0;
    ALuint _buffer = 0;
    double _duration = 0.0;
    float _volume = 1.0f;
    int64_t _numberOfLoops = 0;
    int64_t _passesLeft = 0;
    bool _playing = false;
    CDAudioPlayerDelegate* _delegate = nullptr;  // not retained
};
