/*
 * Implements the director's platform side: window and pixel sizes, the projection, content scale,
 * conversion between window and GL points, and the per-frame drawScene. Pixel sizes are recomputed
 * as points times the content scale when the view, the scale or the bounds change. drawScene
 * computes the delta, advances the scheduler and swaps in a pending scene. It then visits the
 * running scene, the notification node and the statistics under a pushed matrix before swapping
 * buffers. Optional delegate interfaces are found by dynamic_cast, so a delegate may implement any
 * subset of them.
 */
#include "CCDirectorSDL.h"

#include <GLES2/gl2.h>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCGLView.h"
#include "CCProfiling.h"
#include "CCScene.h"
#include "CCFileUtils.h"
#include "CCScheduler.h"
#include "CCStatsDisplay.h"
#include "CCTouchDispatcher.h"
#include "DeviceProfile.h"
#include "TaskQueue.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"
#include "mat4.h"
#include "matrix.h"
#include "vec3.h"

namespace {
// Projection times modelview, mapping GL points to clip space under the current matrices.
kmMat4 currentClipMatrix() {
    kmMat4 projection, modelview, clip;
    kmGLCopyTopOfMode(kmGLModeProjection, &projection);
    kmGLCopyTopOfMode(kmGLModeModelView, &modelview);
    kmMat4Product(&clip, &projection, &modelview);
    return clip;
}
}  // namespace

CCDirectorSDL::CCDirectorSDL() { _touchDispatcher = makeRef<CCTouchDispatcher>(); }

CCDirectorSDL::~CCDirectorSDL() = default;

void CCDirectorSDL::setTouchDispatcher(CCTouchDispatcher* dispatcher) {
    // The same pointer is ignored; a different one, null included, replaces the held dispatcher.
    if (dispatcher != _touchDispatcher.get()) _touchDispatcher = dispatcher;
}

void CCDirectorSDL::setView(CCGLView* view) {
    // Compared before the base call, which replaces the held view.
    bool changed = view != _view.get();
    CCDirector::setView(view);
    if (changed && view) {
        // Example: a 480 x 320 point window at scale 2 is 960 x 640 pixels.
        _winSizeInPixels = CGSize{_winSizeInPoints.width * _contentScaleFactor,
                                  _winSizeInPoints.height * _contentScaleFactor};
        if (_contentScaleFactor != 1.0) updateContentScaleFactor();
        view->setTouchDelegate(_touchDispatcher.get());
        // Touch dispatch is switched on only once a view is attached and wired to it.
        if (_touchDispatcher) _touchDispatcher->setDispatchEvents(true);
    }
}

void CCDirectorSDL::setViewport() {
    glViewport(0, 0, GLsizei(_winSizeInPixels.width), GLsizei(_winSizeInPixels.height));
}

void CCDirectorSDL::setProjection(int projection) {
    CGSize size = _winSizeInPixels;
    CGSize sizePoint = _winSizeInPoints;
    setViewport();
    switch (projection) {
        case kCCProjectionOrtho2D: {
            kmGLMatrixMode(kmGLModeProjection);
            kmGLLoadIdentityCurrent();
            kmMat4 ortho;
            // Dividing by the shared scale makes the box span the window in points: 960 pixels at
            // scale 2 gives 480.
            kmMat4MakeOrtho(&ortho, 0, float(size.width / ccSharedScaleFactor), 0,
                            float(size.height / ccSharedScaleFactor), -1024, 1024);
            kmGLMultiplyCurrent(&ortho);
            kmGLMatrixMode(kmGLModeModelView);
            kmGLLoadIdentityCurrent();
            break;
        }
        case kCCProjectionPerspective3D: {
            float zeye = getZEye();
            kmMat4 perspective, lookAt;
            kmGLMatrixMode(kmGLModeProjection);
            kmGLLoadIdentityCurrent();
            // 60 degree field and far plane at twice the eye distance; if the matrix can't be
            // made, the projection stays identity.
            if (kmMat4MakePerspective(&perspective, 60, float(size.width) / float(size.height), 0.1f, zeye * 2))
                kmGLMultiplyCurrent(&perspective);
            kmGLMatrixMode(kmGLModeModelView);
            kmGLLoadIdentityCurrent();
            kmVector3 eye, center, up;
            // The eye sits zeye in front of the window's centre looking down the z axis, so the z
            // = 0 plane fills the view.
            kmVec3Set(&eye, float(sizePoint.width / 2), float(sizePoint.height / 2), zeye);
            kmVec3Set(&center, float(sizePoint.width / 2), float(sizePoint.height / 2), 0);
            kmVec3Set(&up, 0, 1, 0);
            kmMat4MakeLookAt(&lookAt, &eye, &center, &up);
            kmGLMultiplyCurrent(&lookAt);
            break;
        }
        case kCCProjectionCustom:
            // Without a delegate that implements this hook, the matrices are left as they were and
            // only the viewport is set.
            if (auto* custom = dynamic_cast<CCDirectorUpdateProjection*>(_delegate)) custom->updateProjection();
            break;
        default:
            break;
    }
    _projection = projection;
    ccGLMarkProjectionDirty();
}

void CCDirectorSDL::reshapeProjection(const CGSize&) {
    if (!_view) return;
    // The argument is ignored; the view's bounds give the new size.
    _winSizeInPoints = _view->bounds().size;
    _winSizeInPixels = CGSize{_winSizeInPoints.width * _contentScaleFactor,
                              _winSizeInPoints.height * _contentScaleFactor};
    setProjection(_projection);
    if (auto* observer = dynamic_cast<CCDirectorReshapeObserver*>(_delegate))
        observer->directorDidReshapeProjection(this);
}

void CCDirectorSDL::setContentScaleFactor(double scaleFactor) {
    // An unchanged scale does nothing, not even a projection update.
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    // The shared factor is the one the ortho projection divides by.
    ccSharedScaleFactor = float(scaleFactor);
    _winSizeInPixels = CGSize{_winSizeInPoints.width * scaleFactor, _winSizeInPoints.height * scaleFactor};
    if (_view) updateContentScaleFactor();
    setProjection(_projection);
}

void CCDirectorSDL::updateContentScaleFactor() {
    _view->setContentScaleFactor(_contentScaleFactor);
    _isContentScaleSupported = true;
}

bool CCDirectorSDL::enableRetinaDisplay(bool enabled) {
    // Already at the asked scale: success with no change.
    if (enabled && _contentScaleFactor == 2.0) return true;
    if (!enabled && _contentScaleFactor == 1.0) return true;
    // Without a view there is nothing to take the scale.
    if (!_view) return false;
    // A device reporting a screen scale of 1 can neither enable nor disable it here.
    if (DeviceProfile::current().screenScale == 1.0) return false;
    setContentScaleFactor(enabled ? 2.0 : 1.0);
    // File lookup and the statistics follow the new scale.
    CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    createStatsLabel();
    return true;
}

void CCDirectorSDL::getFPSImageData(const unsigned char** datapointer, size_t* length) const {
    ccStatsImageForDevice(CCConfiguration::sharedConfiguration()->runningDevice(), datapointer, length);
}

bool CCDirectorSDL::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (auto* autorotation = dynamic_cast<CCDirectorAutorotation*>(_delegate))
        return autorotation->shouldAutorotateToInterfaceOrientation(orientation);
    return true;
}

void CCDirectorSDL::viewWillAppear(bool) { startAnimation(); }

void CCDirectorSDL::viewDidDisappear(bool) { stopAnimation(); }

void CCDirectorSDL::didReceiveMemoryWarning() { purgeCachedData(); }

CGPoint CCDirectorSDL::convertToGL(const CGPoint& uiPoint) {
    kmMat4 transform = currentClipMatrix();
    kmMat4 inverse;
    // A singular clip matrix yields the origin.
    if (!kmMat4Invert(&inverse, &transform)) return CGPointZero;
    // The clip-space depth of the GL origin, so the unprojected point lands on the z = 0 plane.
    float zClip = transform.mat[14] / transform.mat[15];
    CGSize glSize = _view ? _view->bounds().size : _winSizeInPoints;
    // Window y grows downward and GL y upward: on a 320-point-high window, y 0 maps to clip 1 and
    // y 320 to clip -1.
    kmVector3 clipCoord{float(2.0 * uiPoint.x / glSize.width - 1.0), float(1.0 - 2.0 * uiPoint.y / glSize.height),
                        zClip};
    kmVector3 glCoord;
    kmVec3ProjectByMat4(&glCoord, &clipCoord, &inverse);
    return CGPoint{glCoord.x, glCoord.y};
}

CGPoint CCDirectorSDL::convertToUI(const CGPoint& glPoint) {
    kmMat4 transform = currentClipMatrix();
    kmVector3 clipCoord;
    kmVector3 glCoord{float(glPoint.x), float(glPoint.y), 0};
    kmVec3ProjectByMat4(&clipCoord, &glCoord, &transform);
    CGSize glSize = _view ? _view->bounds().size : _winSizeInPoints;
    // The inverse mapping: clip (-1, 1) comes back as the window's top-left (0, 0).
    return CGPoint{glSize.width * (clipCoord.x * 0.5 + 0.5), glSize.height * (-clipCoord.y * 0.5 + 0.5)};
}

void CCDirectorSDL::runWithScene(CCScene* scene) {
    VM_ASSERT(scene != nullptr, "Argument must be non-nil");
    // Together these allow the call only once, before any scene is running.
    VM_ASSERT(!_runningScene,
              "This command can only be used to start the CCDirector. There is already a scene present.");
    pushScene(scene);
    // The first frame is drawn at once on the running thread; the caller
    // waits for it.
    performBlock(_runningThread, [this] { drawScene(); }, true);
}

void CCDirectorSDL::drawScene() {
    calculateDeltaTime();
    if (_view) _view->renderer()->makeCurrent();
    // While paused the scheduler is not advanced, but the frame is still drawn.
    if (!_isPaused && _scheduler) _scheduler->update(_dt);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scene change comes after the scheduler step and before drawing, so the new scene is
    // drawn this same frame.
    if (_nextScene) setNextScene();
    // Pushed so the scenes' transforms don't carry into the next frame; popped before the buffers
    // are swapped.
    kmGLPushCopy();
    if (_runningScene) _runningScene->visit();
    if (_notificationNode) _notificationNode->visit();
    if (_displayStats) showStats();
    if (ccFrameHook) ccFrameHook(_dt);
    kmGLPopMatrix();
    _totalFrames++;
    if (_view) _view->swapBuffers();
    // Measured after the swap, so the frame time includes presenting.
    if (_displayStats) calculateMPF();
}

void CCDirectorSDL::end() {
    // Touch delegates are dropped before the base end.
    if (_touchDispatcher) _touchDispatcher->removeAllDelegates();
    CCDirector::end();
}
