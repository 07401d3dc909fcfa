#pragma once
// The one object that runs the scene graph: the running scene and the stack
// below it, the scheduler, the GL view, window sizes, projection, pause state
// and frame counting. The concrete director is CCDirectorDisplayLink
// (Platforms/SDL), which adds the frame loop; sharedDirector() makes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Geometry.h"
#include "Ref.h"

class CCActionManager;
class CCStatsDisplay;
class CCGLView;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouch;
class CCTouchDispatcher;
class CCDirector;

// Projection kinds.
enum ccDirectorProjection {
    kCCProjectionOrtho2D = 0,
    kCCProjectionPerspective3D = 1,
    kCCProjectionCustom = 2,
    kCCProjectionDefault = kCCProjectionPerspective3D,
};

// The director's delegate; each optional callback is an interface of its own.
class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() = default;
};
class CCDirectorUpdateProjection {
public:
    virtual ~CCDirectorUpdateProjection() = default;
    // Sets up the projection and model-view matrices of a custom projection.
    virtual void updateProjection() = 0;
};
class CCDirectorAutorotation {
public:
    virtual ~CCDirectorAutorotation() = default;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) = 0;
};
class CCDirectorReshapeObserver {
public:
    virtual ~CCDirectorReshapeObserver() = default;
    // The view's size changed and the projection was set anew.
    virtual void directorDidReshapeProjection(CCDirector* director) = 0;
};

// Called once per frame with the frame delta when set; nothing sets it.
extern void (*ccFrameHook)(double dt);

class CCDirector : public Object {
public:
    // The one director, created on first use as a CCDirectorDisplayLink.
    static CCDirector* sharedDirector();
    // The class of the director that sharedDirector() makes.
    static const std::type_info& defaultDirector();
    ~CCDirector() override;

    std::string description() const override;

    // Thread that created the director; GL work belongs there.
    std::thread::id runningThread() const { return _runningThread; }
    CCScene* runningScene() const { return _runningScene.get(); }
    double animationInterval() const { return _animationInterval; }
    virtual void setAnimationInterval(double interval);
    bool displayStats() const { return _displayStats; }
    void setDisplayStats(bool display) { _displayStats = display; }
    bool nextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }
    bool isPaused() const { return _isPaused; }
    bool isAnimating() const { return _isAnimating; }
    int projection() const { return _projection; }
    uint64_t totalFrames() const { return _totalFrames; }
    double secondsPerFrame() const { return _secondsPerFrame; }
    bool sendCleanupToScene() const { return _sendCleanupToScene; }
    // Delta time of the current frame, seconds.
    double dt() const { return _dt; }
    CCNode* notificationNode() const { return _notificationNode.get(); }
    void setNotificationNode(CCNode* node);
    CCDirectorDelegate* delegate() const { return _delegate; }
    void setDelegate(CCDirectorDelegate* delegate) { _delegate = delegate; }
    CCScheduler* scheduler() const { return _scheduler.get(); }
    void setScheduler(CCScheduler* scheduler);
    CCActionManager* actionManager() const { return _actionManager.get(); }
    void setActionManager(CCActionManager* actionManager);
    virtual CCTouchDispatcher* touchDispatcher() const { return nullptr; }
    virtual void setTouchDispatcher(CCTouchDispatcher*) {}

    // The view and GL defaults.
    CCGLView* view() const { return _view.get(); }

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    bool getIsPaused() const;
    void setDisplayFPS(bool display);
    void setOpenGLView(CCGLView* view);
    CCGLView* openGLView() const;
    virtual void setView(CCGLView* view);
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

    // Window size in points and in pixels.
    CGSize winSize() const { return _winSizeInPoints; }
    CGSize winSizeInPixels() const { return _winSizeInPixels; }
    virtual void setViewport() {}
    virtual void setProjection(int projection);
    void set2DProjection() { setProjection(kCCProjectionOrtho2D); }
    void set3DProjection() { setProjection(kCCProjectionPerspective3D); }
    float getZEye() const;
    virtual void reshapeProjection(const CGSize& newWindowSize);
    virtual double contentScaleFactor() const { return 1.0; }
    virtual void setContentScaleFactor(double) {}

    // Coordinate conversion between the view (points, origin top-left) and GL
    // (points, origin bottom-left, under the current projection).
    virtual CGPoint convertToGL(const CGPoint&) { return CGPointZero; }
    virtual CGPoint convertToUI(const CGPoint&) { return CGPointZero; }
    CGPoint convertTouchToGL(CCTouch* touch);

    // The scene stack.
    virtual void runWithScene(CCScene* scene);
    void pushScene(CCScene* scene);
    void replaceScene(CCScene* scene);
    void popScene();
    void popToRootScene();
    // Switches to the next scene; the frame calls it when one is set.
    void setNextScene();
    virtual void end();
    // Scenes on the stack, bottom first.
    const std::vector<Ref<CCScene>>& scenesStack() const { return _scenesStack; }

    // Pause and the frame source.
    void pause();
    void resume();
    virtual void startAnimation();
    virtual void stopAnimation() {}
    virtual void drawScene() {}
    virtual void calculateDeltaTime();

    void purgeCachedData();
    void setInterfaceOrientationDelegate(Object*) {}

    // The statistics: three labels over a digit image built into the
    // program, kept by a CCStatsDisplay the director owns.
    // The digit image (PNG bytes): here always the standard one.
    virtual void getFPSImageData(const unsigned char** datapointer, size_t* length) const;
    // Builds the labels from getFPSImageData's image.
    void createStatsLabel();
    // Counts the frame, refreshes the labels at most ten times a second,
    // draws them and sets the draw-call count back to 0.
    void showStats();
    // Stores the time since _lastUpdate in secondsPerFrame.
    void calculateMPF();
    CCStatsDisplay* statsDisplay() const { return _stats.get(); }

protected:
    CCDirector();
    // Stamps _lastUpdate with the current time.
    void stampLastUpdate();

    double _animationInterval;
    double _oldAnimationInterval;
    bool _displayStats = false;
    uint64_t _totalFrames = 0;
    double _secondsPerFrame = 0;
    bool _isPaused = false;
    bool _isAnimating = false;
    Ref<CCScene> _runningScene;
    Ref<CCNode> _notificationNode;
    CCScene* _nextScene = nullptr;  // held by the stack
    bool _sendCleanupToScene = false;
    std::vector<Ref<CCScene>> _scenesStack;
    double _lastUpdate = 0;  // Clock::now() seconds
    double _dt = 0;
    bool _nextDeltaTimeZero = false;
    int _projection = kCCProjectionDefault;
    CCDirectorDelegate* _delegate = nullptr;
    CGSize _winSizeInPoints;
    CGSize _winSizeInPixels;
    std::thread::id _runningThread;
    Ref<CCScheduler> _scheduler;
    Ref<CCActionManager> _actionManager;
    Ref<CCStatsDisplay> _stats;
    Ref<CCGLView> _view;
};
