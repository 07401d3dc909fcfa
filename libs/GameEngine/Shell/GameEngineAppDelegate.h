#pragma once
// The application delegate: launches the game (window, GL view, director,
// asset rules, the engine services) and turns the application's life into
// the engine's: resigning and becoming active pause and resume, the
// background and foreground stop and restart the frames and remove and write
// the crash mark, termination saves the store, and each new app
// configuration reschedules the reminder notification.

#include <string>

#include "GameEngineAppConfig.h"
#include "CCApplicationDelegate.h"
#include "GameEngineRootViewController.h"
#include "Ref.h"

class CCDirector;
class CCGLView;

class GameEngineAppDelegate : public Object, public CCApplicationDelegate, public AppConfigurationObserver {
public:
    GameEngineAppDelegate();
    ~GameEngineAppDelegate() override;

    // The launch steps, in order. False (logged) when no GL view can be
    // made; nothing else stops the launch.
    bool applicationDidFinishLaunching();
    // Makes the GL view over the window's bounds; false when it cannot.
    bool initializeOpenGL();

    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
    void applicationDidReceiveMemoryWarning() override;

    // Reschedules the reminder notification from the configuration.
    void appConfigurationChanged() override;

    CCGLView* window() const { return _view.get(); }
    GameEngineRootViewController* viewController() const { return _viewController.get(); }
    CCDirector* director() const;

private:
    Ref<CCGLView> _view;
    Ref<GameEngineRootViewController> _viewController;
};
