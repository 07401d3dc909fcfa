#pragma once
// Gameplay recording. The game records nothing: every call is empty,
// recording is never available and never starts.

#include "Ref.h"

class GameEngineKamcord : public Object {
public:
    static GameEngineKamcord* Instance();

    bool isAvailable() const { return false; }
    // Always NO, whatever was stored.
    bool isEnabled() const { return false; }
    void setIsEnabled(bool enabled) { _isEnabled = enabled; }
    bool isRecording() const { return _isRecording; }
    void setIsRecording(bool recording) { _isRecording = recording; }
    bool useRootController() const { return _useRootController; }
    void setUseRootController(bool use) { _useRootController = use; }

    bool initializeKamcord() { return false; }
    bool startRecording() { return false; }
    bool showRecordingView() { return false; }
    void pauseRecording() {}
    void resumeRecording() {}
    void stopRecording() {}
    void stopRecordingAndDiscardVideo() {}
    void appConfigReady() {}
    void setLevelScore(int, int) {}
    // Logs that recording is "Disabled" for this device.
    void appConfigurationChanged();

private:
    bool _isEnabled = false;
    bool _isRecording = false;
    bool _useRootController = false;
};
