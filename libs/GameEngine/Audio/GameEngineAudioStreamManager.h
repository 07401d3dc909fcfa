/*
 * Declares small reference-counted records and the manager that would hold them. Each record
 * carries plain fields with getters and setters and is filled by its factory and init, while the
 * container keeps a bare pointer to a stream. The manager is a process-wide singleton whose only
 * state is an optional music record, and its lookups answer null.
 */
#pragma once
// Hooks through which the audio service reports music starts, stops and
// volume changes, and the records that tracking streams and looped effects
// across a system pause would use. The hooks do nothing.

#include <string>

#include "Ref.h"

class GameEngineAudioStream;

class GameEngineAudioBackgroundMusicInfo : public Object {
public:
    // Gain 1.0, not playing, no path, no loop.
    static Ref<GameEngineAudioBackgroundMusicInfo> info();

    void startedWithPath(const std::string& path, bool loop, float gain);
    // Clears only the playing flag; path, loop and gain stay for a later look.
    void stopped() { isPlaying_ = false; }

    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool isPlaying) { isPlaying_ = isPlaying; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    float gain() const { return gain_; }
    void setGain(float gain) { gain_ = gain; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

private:
    bool isPlaying_ = false;
    std::string path_;
    float gain_ = 1.0f;
    bool loop_ = false;
};

// Describes one looped effect by its path, pitch and gain together with an old and a new sound id
// and a stream id.
class GameEngineAudioLoopedEffectInfo : public Object {
public:
    static Ref<GameEngineAudioLoopedEffectInfo> infoWithPath(const std::string& path, int soundId, int streamId,
                                                             float pitch, float gain);
    bool initWithPath(const std::string& path, int soundId, int streamId, float pitch, float gain);

    int oldSoundId() const { return oldSoundId_; }
    void setOldSoundId(int v) { oldSoundId_ = v; }
    int newSoundId() const { return newSoundId_; }
    void setNewSoundId(int v) { newSoundId_ = v; }
    int streamId() const { return streamId_; }
    void setStreamId(int v) { streamId_ = v; }
    float pitch() const { return pitch_; }
    void setPitch(float v) { pitch_ = v; }
    float gain() const { return gain_; }
    void setGain(float v) { gain_ = v; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& v) { path_ = v; }
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool v) { isLoaded_ = v; }
    bool stopped() const { return stopped_; }
    void setStopped(bool v) { stopped_ = v; }

private:
    int oldSoundId_ = 0;
    // -1 here and after initWithPath until a new id is set.
    int newSoundId_ = -1;
    int streamId_ = 0;
    float pitch_ = 0.0f;
    float gain_ = 0.0f;
    std::string path_;
    bool isLoaded_ = false;
    bool stopped_ = false;
};

// Holds a sound id with the path, pitch and gain of an effect tied to it, plus a loaded flag.
class GameEngineAudioPlayAfterEffectInfo : public Object {
public:
    static Ref<GameEngineAudioPlayAfterEffectInfo> infoWithSoundId(int soundId, const std::string& path, float pitch,
                                                                   float gain);
    bool initWithSoundId(int soundId, const std::string& path, float pitch, float gain);

    int soundId() const { return soundId_; }
    void setSoundId(int v) { soundId_ = v; }
    float pitch() const { return pitch_; }
    void setPitch(float v) { pitch_ = v; }
    float gain() const { return gain_; }
    void setGain(float v) { gain_ = v; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& v) { path_ = v; }
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool v) { isLoaded_ = v; }

private:
    int soundId_ = 0;
    float pitch_ = 0.0f;
    float gain_ = 0.0f;
    std::string path_;
    bool isLoaded_ = false;
};

// Carries a new sound id and a path with two flags, can-handle-load and loaded.
class GameEngineAudioStreamResumeInfo : public Object {
public:
    static Ref<GameEngineAudioStreamResumeInfo> streamInfoWithNewSoundID(int newSoundID, const std::string& path);
    bool initWithNewSoundID(int newSoundID, const std::string& path);

    int newSoundID() const { return newSoundID_; }
    void setNewSoundID(int v) { newSoundID_ = v; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& v) { path_ = v; }
    bool canHandleLoad() const { return canHandleLoad_; }
    void setCanHandleLoad(bool v) { canHandleLoad_ = v; }
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool v) { isLoaded_ = v; }

private:
    int newSoundID_ = 0;
    std::string path_;
    bool canHandleLoad_ = false;
    bool isLoaded_ = false;
};

// Wraps a stream pointer in a reference-counted object.
class GameEngineAudioStreamContainer : public Object {
public:
    static Ref<GameEngineAudioStreamContainer> containerWithStream(GameEngineAudioStream* stream);
    bool initWithAudioStream(GameEngineAudioStream* stream);
    // Only forgets the pointer; the stream is not released because it was never retained.
    ~GameEngineAudioStreamContainer() override { stream_ = nullptr; }

    GameEngineAudioStream* stream() const { return stream_; }
    void setStream(GameEngineAudioStream* stream) { stream_ = stream; }

private:
    GameEngineAudioStream* stream_ = nullptr;  // not retained
};

// Reached through Instance; all of its hooks return at once.
class GameEngineAudioStreamManager : public Object {
public:
    static GameEngineAudioStreamManager* Instance();

    // Ids of 500000 or more are reduced by 500000.
    int normalizeSoundId(int soundId) const;

    // Static and null whatever the index.
    static GameEngineAudioStream* getStreamAt(int) { return nullptr; }
    // Null even for a stream that was passed to registerStream.
    GameEngineAudioStreamContainer* getContainerForStream(GameEngineAudioStream*) const { return nullptr; }

    void tick(double) {}
    void registerStream(GameEngineAudioStream*) {}
    void unregisterStream(GameEngineAudioStream*) {}
    void systemPaused() {}
    void systemResumed() {}
    void startedBackgroundMusicWithPath(const std::string&, bool, float) {}
    void stoppedBackgroundMusic() {}
    void changedBackgroundMusicVolumeTo(float) {}
    void afterPlayEffectWithSoundId(int, const std::string&, float, float) {}
    void registerLoopedEffectWithPath(const std::string&, int, int, float, float) {}
    void unregisterLoopedEffectWithStreamId(int) {}

    GameEngineAudioBackgroundMusicInfo* musicInfo() const { return musicInfo_.get(); }
    void setMusicInfo(GameEngineAudioBackgroundMusicInfo* info) { musicInfo_ = info; }

private:
    // Empty until setMusicInfo hands one in; musicInfo() returns it without building one.
    Ref<GameEngineAudioBackgroundMusicInfo> musicInfo_;
};
