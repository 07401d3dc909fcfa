#pragma once
// The platform director: viewport, projection, content scale, coordinate
// conversion and the touch dispatcher, and one frame of drawing.

#include "CCDirector.h"

class CCDirectorSDL : public CCDirector {
public:
    CCTouchDispatcher* touchDispatcher() const override { return _touchDispatcher.get(); }
    void setTouchDispatcher(CCTouchDispatcher* dispatcher) override;

    void setView(CCGLView* view) override;
    void setViewport() override;
    void setProjection(int projection) override;
    void reshapeProjection(const CGSize& newWindowSize) override;
    double contentScaleFactor() const override { return _contentScaleFactor; }
    void setContentScaleFactor(double scaleFactor) override;
    void updateContentScaleFactor();
    // Switches the view to 2 pixels per point (or back); false where the
    // screen has no such pixels.
    bool enableRetinaDisplay(bool enabled);
    // The digit image of the running device (CCConfiguration).
    void getFPSImageData(const unsigned char** datapointer, size_t* length) const override;

    // What the window system tells the director's view: the delegate's
    // answer (yes without one), the status bar stays hidden, the frames
    // start when the view appears and stop when it has gone, and a memory
    // warning purges the caches.
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    bool prefersStatusBarHidden() const { return true; }
    void viewWillAppear(bool animated);
    void viewDidAppear(bool) {}
    void viewWillDisappear(bool) {}
    void viewDidDisappear(bool animated);
    void didReceiveMemoryWarning();
    void viewDidLoad() {}
    void viewDidUnload() {}

    CGPoint convertToGL(const CGPoint& uiPoint) override;
    CGPoint convertToUI(const CGPoint& glPoint) override;

    // Enters the scene and draws it once at once; the frame loop starts
    // with startAnimation.
    void runWithScene(CCScene* scene) override;
    void drawScene() override;
    void end() override;

protected:
    CCDirectorSDL();
    ~CCDirectorSDL() override;

    bool _isContentScaleSupported = false;
    double _contentScaleFactor = 1.0;
    Ref<CCTouchDispatcher> _touchDispatcher;
};
