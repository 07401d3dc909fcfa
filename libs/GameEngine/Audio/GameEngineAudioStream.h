#pragma once
// One sound that its owner keeps and controls for as long as it lives: the
// stream holds one locked source of the sound engine, so short effects never
// take it away. A stream without a source stays silent and answers NO or 0.

#include <string>

#include "Ref.h"

class CDSoundSource;

class GameEngineAudioStream : public Object {
public:
    static Ref<GameEngineAudioStream> streamWithFile(const std::string& file);
    // Takes a locked source for the file from the audio facade.
    bool initWithFile(const std::string& file);
    ~GameEngineAudioStream() override;

    bool play();
    bool stop();
    bool pause();
    bool rewind();
    bool isPlaying();

    void setPitch(float pitch);
    float pitch();
    void setGain(float gain);
    float gain();
    void setPan(float pan);
    float pan();
    // The stored value answers looping, whatever the source holds.
    void setLooping(bool loop);
    bool looping() const { return _loop; }
    void mute(bool mute);

    void systemPaused() {}
    void normalizeStreamId() {}
    void normalizeSoundId() {}
    void systemResumedWithSoundId(int) {}

    const std::string& path() const { return _path; }
    void setPath(const std::string& path) { _path = path; }
    const std::string& recordingFile() const { return _recordingFile; }
    void setRecordingFile(const std::string& file) { _recordingFile = file; }
    Object* recordId() const { return _recordId.get(); }
    void setRecordId(Object* recordId) { _recordId = recordId; }
    CDSoundSource* sndSource() const { return _sndSource.get(); }
    void setSndSource(CDSoundSource* source);

private:
    std::string _path;
    Ref<CDSoundSource> _sndSource;
    bool _loop = false;
    std::string _recordingFile;
    Ref<Object> _recordId;
};
