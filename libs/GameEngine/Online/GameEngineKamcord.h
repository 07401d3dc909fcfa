#pragma once
// Gameplay recording. The game records nothing: every call is empty and
// recording never starts.

#include "Ref.h"

class GameEngineKamcord : public Object {
public:
    static GameEngineKamcord* Instance();

    bool startRecording() { return false; }
    void pauseRecording() {}
    void resumeRecording() {}
    void stopRecording() {}
    void stopRecordingAndDiscardVideo() {}
    void appConfigReady() {}
};
