#pragma once
// The base of scene transitions: a scene that holds the incoming scene and the
// outgoing one (the director's running scene when it was made) and drives
// their enter and exit messages itself. Touch dispatch is off while it runs.

#include "CCScene.h"

class CCTransitionScene : public CCScene {
public:
    static Ref<CCTransitionScene> transitionWithDuration(double duration, CCScene* scene);
    virtual bool initWithDuration(double duration, CCScene* scene);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Ends the transition: on the next frame the director replaces it by the
    // incoming scene.
    virtual void finish();

    double duration() const { return _duration; }
    CCScene* inScene() const { return _inScene; }
    CCScene* outScene() const { return _outScene; }

protected:
    void setNewScene(double dt);

    Ref<CCScene> _inScene;
    Ref<CCScene> _outScene;
    double _duration = 0;
    bool _sendCleanupToScene = false;
};
