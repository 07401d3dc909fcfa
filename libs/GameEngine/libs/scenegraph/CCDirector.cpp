/*
 * Runs the scene graph's lifecycle: it creates the single director, applies GL defaults when a
 * view is attached, keeps the scene stack and times frames. pushScene, replaceScene and popScene
 * only change the stack and record _nextScene. The frame then calls setNextScene, which sends the
 * exit, cleanup and enter messages, so a scene change takes effect on the next frame. end tears
 * everything down and purges the shared caches. Delta time comes from Clock::now() stamps in
 * _lastUpdate, which pause, resume and startAnimation adjust.
 */
#include "CCDirector.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "Assert.h"
#include "CCActionManager.h"
#include "CCAnimationCache.h"
#include "CCFileUtils.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CCConfiguration.h"
#include "CCDrawingPrimitives.h"
#include "CCLabelBMFont.h"
#include "CCStatsDisplay.h"
#include "CCDirectorDisplayLink.h"
#include "CCGLView.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCShaderCache.h"
#include "CCTouch.h"
#include "CCTransition.h"
#include "Clock.h"
#include "Singletons.h"
#include "ccGLStateCache.h"

void (*ccFrameHook)(double dt) = nullptr;

namespace {
Ref<CCDirector>& sharedInstance() {
    static Ref<CCDirector> instance;
    return instance;
}

// Whether the scene is a transition, which enters and exits its scenes itself.
bool isTransition(CCScene* scene) { return dynamic_cast<CCTransitionScene*>(scene) != nullptr; }
}  // namespace

// Creates the display-link subclass, not a plain CCDirector. The registered reset also clears
// ccFrameHook, so a new director starts without a hook.
CCDirector* CCDirector::sharedDirector() {
    Ref<CCDirector>& instance = sharedInstance();
    if (!instance) {
        static bool registered = [] {
            Singletons::registerReset("CCDirector", [] {
                ccFrameHook = nullptr;
                sharedInstance() = nullptr;
            });
            return true;
        }();
        (void)registered;
        instance = Ref<CCDirector>(new CCDirectorDisplayLink());
    }
    return instance.get();
}

const std::type_info& CCDirector::defaultDirector() { return typeid(CCDirectorDisplayLink); }

// This runs inside new, before the result is stored, so the assert fails only when a director
// already exists.
CCDirector::CCDirector() {
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    _animationInterval = _oldAnimationInterval = 1.0 / 60;
    _scenesStack.reserve(10);
    _scheduler = makeRef<CCScheduler>();
    // Actions step before every other update of the frame.
    _actionManager = makeRef<CCActionManager>();
    _scheduler->scheduleUpdateForTarget(_actionManager.get(), kCCPrioritySystem, false);
    _stats = makeRef<CCStatsDisplay>();
    _runningThread = std::this_thread::get_id();
}

CCDirector::~CCDirector() {
    _runningScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.clear();
    _scheduler = nullptr;
    _actionManager = nullptr;
    _view = nullptr;
}

std::string CCDirector::description() const {
    return stringWithFormat("<%s = %p | Size: %0.f x %0.f, view = %s>", className().c_str(),
                            static_cast<const void*>(this), _winSizeInPoints.width, _winSizeInPoints.height,
                            _view ? _view->description().c_str() : "(null)");
}

void CCDirector::setNotificationNode(CCNode* node) { _notificationNode = node; }
void CCDirector::setScheduler(CCScheduler* scheduler) { _scheduler = scheduler; }
void CCDirector::setActionManager(CCActionManager* actionManager) { _actionManager = actionManager; }
void CCDirector::setAnimationInterval(double interval) { _animationInterval = interval; }

// Setting the same view again returns early, so the stats labels are not rebuilt and GL state is
// not reset. Pixel size is taken as equal to point size.
void CCDirector::setView(CCGLView* view) {
    if (view == _view.get()) return;
    _view = view;
    if (view) {
        _winSizeInPoints = view->bounds().size;
        _winSizeInPixels = _winSizeInPoints;
        createStatsLabel();
        setGLDefaultValues();
    } else {
        _winSizeInPoints = _winSizeInPixels = CGSizeZero;
    }
    CCConfiguration::sharedConfiguration()->dumpInfo();
}

void CCDirector::setGLDefaultValues() {
    VM_ASSERT(_view, "__view must be initialized");
    setAlphaBlending(true);
    // Depth testing is turned on only when the view has a depth buffer format.
    setDepthTest(_view->depthFormat() != 0);
    setProjection(_projection);
    glClearColor(0, 0, 0, 1);
}

// When on, the destination is scaled by one minus the source alpha, which suits premultiplied
// alpha. When off, the source replaces the destination.
void CCDirector::setAlphaBlending(bool on) {
    if (on)
        ccGLBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        ccGLBlendFuncCached(GL_ONE, GL_ZERO);
}

void CCDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// The platform director sets the projection up; here there is nothing to set.
void CCDirector::setProjection(int) {}

float CCDirector::getZEye() const {
    return float(_winSizeInPixels.height / 1.156599998474121 / ccSharedScaleFactor);
}

void CCDirector::reshapeProjection(const CGSize& newWindowSize) {
    _winSizeInPoints = _winSizeInPixels = newWindowSize;
    setProjection(_projection);
}

CGPoint CCDirector::convertTouchToGL(CCTouch* touch) { return convertToGL(touch->locationInView()); }

// The scene becomes the running scene only when the frame calls setNextScene. startAnimation makes
// that frame's delta time 0.
void CCDirector::runWithScene(CCScene* scene) {
    VM_ASSERT(scene != nullptr, "Argument must be non-nil");
    VM_ASSERT(!_runningScene,
              "This command can only be used to start the CCDirector. There is already a scene present.");
    pushScene(scene);
    startAnimation();
}

// No cleanup is sent, because the scene beneath stays on the stack to be shown again.
void CCDirector::pushScene(CCScene* scene) {
    VM_ASSERT(scene != nullptr, "Argument must be non-nil");
    _sendCleanupToScene = false;
    _scenesStack.emplace_back(scene);
    _nextScene = scene;
}

// Overwrites the top slot. The old scene stays alive through _runningScene until setNextScene
// exits it and cleans it up.
void CCDirector::replaceScene(CCScene* scene) {
    VM_ASSERT(_runningScene, "Use runWithScene: instead to start the director");
    VM_ASSERT(scene != nullptr, "Argument must be non-nil");
    _sendCleanupToScene = true;
    _scenesStack.back() = scene;
    _nextScene = scene;
}

// Popping the last scene ends the director. Otherwise the scene below becomes next, and the popped
// scene, still running, is cleaned up at the switch.
void CCDirector::popScene() {
    VM_ASSERT(_runningScene, "A running Scene is needed");
    _scenesStack.pop_back();
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back().get();
    }
}

// Every scene above the root is exited, if running, and cleaned up here at once.
// _sendCleanupToScene is set to false so that setNextScene does not clean the running scene a
// second time.
void CCDirector::popToRootScene() {
    VM_ASSERT(_runningScene, "A running Scene is needed");
    if (_scenesStack.size() == 1) {
        _scenesStack.pop_back();
        end();
        return;
    }
    while (_scenesStack.size() > 1) {
        Ref<CCScene> current = _scenesStack.back();
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        _scenesStack.pop_back();
    }
    _nextScene = _scenesStack.back().get();
    _sendCleanupToScene = false;
}

// Traced: with A running and transition T next, A is not exited, because T exits it, and T is
// entered. When T is done and B is next, T is exited, but B is not entered, because the running
// scene was a transition, which entered B itself.
void CCDirector::setNextScene() {
    bool runningIsTransition = _runningScene && isTransition(_runningScene.get());
    bool newIsTransition = _nextScene && isTransition(_nextScene);
    // A transition sends the enter and exit messages of its scenes itself.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    _runningScene = _nextScene;
    _nextScene = nullptr;
    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void CCDirector::end() {
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.clear();
    stopAnimation();
    _stats->releaseLabels();
    _delegate = nullptr;
    // This also zeros both window sizes.
    setView(nullptr);
    // Shared state goes in a fixed order: animations and frames refer to
    // textures, which the shaders draw.
    CCLabelBMFont::purgeCachedData();
    ccDrawReleaseShader();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    ccGLResetStateCache();
    // Reports any GL error left over from the teardown.
    GLenum error = glGetError();
    if (error) printf("OpenGL error 0x%04X in %s %d\n", error, "-[CCDirector end]", 492);
}

void CCDirector::pause() {
    if (_isPaused) return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(1 / 4.0);
    _isPaused = true;
}

// Stamping the time again keeps the paused time out of the next delta.
void CCDirector::resume() {
    if (!_isPaused) return;
    setAnimationInterval(_oldAnimationInterval);
    stampLastUpdate();
    _isPaused = false;
    _dt = 0;
}

void CCDirector::startAnimation() { _nextDeltaTimeZero = true; }

void CCDirector::stampLastUpdate() { _lastUpdate = Clock::now(); }

// The first frame after startAnimation gets 0. Otherwise the delta is now minus _lastUpdate,
// rounded through float and clamped at 0 if the clock went back; for example, last 10.000 and now
// 10.016 give about 0.016.
void CCDirector::calculateDeltaTime() {
    double now = Clock::now();
    if (_nextDeltaTimeZero) {
        _dt = 0;
        _nextDeltaTimeZero = false;
    } else {
        _dt = double(float(now - _lastUpdate));
        if (_dt < 0) _dt = 0;
    }
    _lastUpdate = now;
}

void CCDirector::getFPSImageData(const unsigned char** datapointer, size_t* length) const {
    *datapointer = cc_fps_images_png;
    *length = cc_fps_images_len;
}

void CCDirector::createStatsLabel() {
    const unsigned char* data = nullptr;
    size_t length = 0;
    getFPSImageData(&data, &length);
    _stats->createStatsLabel(data, length);
}

void CCDirector::showStats() { _stats->showStats(_dt); }

void CCDirector::calculateMPF() { _secondsPerFrame = _stats->calculateMPF(_lastUpdate); }

// Unused textures are removed only while a view is set.
void CCDirector::purgeCachedData() {
    CCLabelBMFont::purgeCachedData();
    if (_view) CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}
