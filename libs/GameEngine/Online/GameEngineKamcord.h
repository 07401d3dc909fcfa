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

    // --- What the summary asks (least forms: the recorder is inert). ---
    bool isAvailable() const { return false; }
    bool isEnabled() const { return false; }
};
