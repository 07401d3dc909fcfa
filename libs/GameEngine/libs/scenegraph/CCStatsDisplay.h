#pragma once
// The statistics in the bottom-left corner of the screen: frame rate,
// seconds spent on a frame and GL draw calls of the last frame, as three
// atlas labels over a digit image (cells ".", "/", "0"..."9" from the left).
//
// The director owns one, builds its labels when it gets a view and, while
// its statistics are on, calls showStats after visiting the scene and
// calculateMPF after presenting.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ref.h"

class CCLabelAtlas;

// Key of the digit texture in the texture cache.
inline constexpr const char* kCCStatsTextureKey = "cc_fps_images";

// The digit images are part of the program, PNG bytes drawn at build time
// from the same drawing as the bundle's statistics digits: 256 x 32 pixels
// with 12 x 32 cells, and 512 x 64 with 24 x 64 cells for high-resolution
// screens (the tablet's high-resolution image is the same bytes).
extern const unsigned char cc_fps_images_png[];
extern const size_t cc_fps_images_len;
extern const unsigned char cc_fps_images_hd_png[];
extern const size_t cc_fps_images_hd_len;
extern const unsigned char* const cc_fps_images_ipadhd_png;
extern const size_t cc_fps_images_ipadhd_len;

// The digit image for a running device (CCConfiguration's kCCDevice...).
void ccStatsImageForDevice(int64_t runningDevice, const unsigned char** data, size_t* length);

class CCStatsDisplay : public Object {
public:
    CCStatsDisplay();
    ~CCStatsDisplay() override;

    // Builds the three labels anew from a digit image (PNG bytes), dropping
    // earlier ones and their texture. An image that cannot be decoded is
    // logged and nothing is shown.
    void createStatsLabel(const unsigned char* data, size_t length);
    // Drops the three labels (the director's end).
    void releaseLabels();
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
