#pragma once
// Gameplay recording. The game records nothing: every call is empty,
// recording is never available and never starts.

#include <string>

#include "Ref.h"

class CCGLView;
struct SDL_Window;

// Told when the recorder's replay player comes and goes.
class GameEngineKamcordDelegate {
public:
    virtual ~GameEngineKamcordDelegate() = default;
    virtual void moviePlayerDidAppear() {}
    virtual void moviePlayerDidDisappear() {}
};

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
    void initializeWithView(CCGLView*, SDL_Window*) {}
    // The replay's share text and the level and score it names.
    void setMessageText(const std::string&) {}
    void setLevelScore(const std::string&, double) {}
    // No delegate is kept: nil whatever was set.
    GameEngineKamcordDelegate* getDelegate() const { return nullptr; }
    void setDelegate(GameEngineKamcordDelegate*) {}
    // Logs that recording is "Disabled" for this device.
    void appConfigurationChanged();

private:
    bool _isEnabled = false;
    bool _isRecording = false;
    bool _useRootController = false;
};
