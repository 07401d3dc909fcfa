#pragma once
// The statistics in the bottom-left corner of the screen: frame rate,
// seconds spent on a frame and GL draw calls of the last frame, as three
// atlas labels over a digit image (cells ".", "/", "0"..."9" from the left).
//
// The director owns one and, while its statistics are on, calls
// showStats after visiting the scene and calculateMPF after presenting.

#include <cstdint>
#include <string>

#include "Ref.h"

class CCLabelAtlas;

// Key of the digit texture in the texture cache.
inline constexpr const char* kCCStatsTextureKey = "cc_fps_images";
// Digit images in the resource bundle: 256 x 32 pixels with 12 x 32 cells,
// and 512 x 64 with 24 x 64 cells for high-resolution screens.
inline constexpr const char* kCCStatsImageFile = "cc_fps_images.png";
inline constexpr const char* kCCStatsImageFileHD = "cc_fps_images-hd.png";

class CCStatsDisplay : public Object {
public:
    CCStatsDisplay();
    ~CCStatsDisplay() override;

    // The digit image for a running device (CCConfiguration's kCCDevice...).
    static const char* imageFileForDevice(int64_t runningDevice);

    // Builds the three labels anew from the digit image of the running
    // device, dropping earlier ones and their texture. Without the image
    // the failure is logged and nothing is shown.
    void createStatsLabel();
    // Counts a frame of dt seconds; refreshes the labels at most ten times a
    // second, draws them and sets the draw-call count back to 0.
    void showStats(double dt);
    // Stores and returns the seconds from lastUpdate (a Clock::now() stamp
    // taken when the frame started) to now, in single precision.
    double calculateMPF(double lastUpdate);

    double frameRate() const { return _frameRate; }
    double secondsPerFrame() const { return _secondsPerFrame; }
    CCLabelAtlas* FPSLabel() const { return _FPSLabel.get(); }
    CCLabelAtlas* SPFLabel() const { return _SPFLabel.get(); }
    CCLabelAtlas* drawsLabel() const { return _drawsLabel.get(); }

private:
    uint64_t _frames = 0;
    double _accumDt = 0;
    double _frameRate = 0;
    double _secondsPerFrame = 0;
    Ref<CCLabelAtlas> _FPSLabel;
    Ref<CCLabelAtlas> _SPFLabel;
    Ref<CCLabelAtlas> _drawsLabel;
};
