/*
 * Draws the three statistics labels: frames per second, seconds per frame and draw calls. They
 * come from one built-in digit image that is decoded into a texture under a fixed cache key.
 * createStatsLabel must run before showStats draws anything, and calculateMPF supplies the
 * seconds-per-frame figure that showStats prints. showStats updates the label texts about every
 * tenth of a second but draws the labels on each call.
 */
#include "CCStatsDisplay.h"

#include <cstdio>

#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCLabelAtlas.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Clock.h"
#include "Log.h"
#include "ccTypes.h"

CCStatsDisplay::CCStatsDisplay() = default;
CCStatsDisplay::~CCStatsDisplay() = default;

// The pad retina image uses the same bytes as the phone retina image.
const unsigned char* const cc_fps_images_ipadhd_png = cc_fps_images_hd_png;
const size_t cc_fps_images_ipadhd_len = cc_fps_images_hd_len;

void ccStatsImageForDevice(int64_t runningDevice, const unsigned char** data, size_t* length) {
    switch (runningDevice) {
        case kCCDevicePhoneRetina:
        case kCCDevicePhoneTallRetina:
            *data = cc_fps_images_hd_png;
            *length = cc_fps_images_hd_len;
            break;
        case kCCDevicePadRetina:
            *data = cc_fps_images_ipadhd_png;
            *length = cc_fps_images_ipadhd_len;
            break;
        default:
            *data = cc_fps_images_png;
            *length = cc_fps_images_len;
            break;
    }
}

void CCStatsDisplay::releaseLabels() {
    _FPSLabel = nullptr;
    _SPFLabel = nullptr;
    _drawsLabel = nullptr;
}

void CCStatsDisplay::createStatsLabel(const unsigned char* data, size_t length) {
    if (_FPSLabel && _SPFLabel) {
        releaseLabels();
        // When recreating, the old labels, the cached texture of that key and the file lookup
        // cache are all dropped first, so the new image is decoded fresh.
        CCTextureCache::sharedTextureCache()->removeTextureForKey(kCCStatsTextureKey);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    CCTexture2DPixelFormat currentFormat = CCTexture2D::defaultAlphaPixelFormat();
    // The texture is built in RGBA4444, and the previous default format is put back below, whether
    // or not decoding succeeded.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    std::string error;
    Ref<CCImage> image = data ? CCImage::imageWithData(data, length, &error) : nullptr;
    Ref<CCTexture2D> texture =
        image ? CCTextureCache::sharedTextureCache()->addCGImage(image.get(), kCCStatsTextureKey) : nullptr;
    if (texture) {
        _FPSLabel = makeRef<CCLabelAtlas>();
        _SPFLabel = makeRef<CCLabelAtlas>();
        _drawsLabel = makeRef<CCLabelAtlas>();
        // Each label uses 12 x 32 pixel glyphs starting at the character '.'; if any of the three
        // fails, all are dropped, so showStats draws none.
        if (!_FPSLabel->initWithString("00.0", texture.get(), 12, 32, '.') ||
            !_SPFLabel->initWithString("0.000", texture.get(), 12, 32, '.') ||
            !_drawsLabel->initWithString("000", texture.get(), 12, 32, '.')) {
            releaseLabels();
        }
    }
    CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);
    if (!_FPSLabel) {
        VMLog("scenegraph: The statistics' digit image could not be decoded (%s); statistics are not shown",
              error.empty() ? "no texture" : error.c_str());
        return;
    }

    _drawsLabel->setPosition(CGPointMake(0, 34));
    _SPFLabel->setPosition(CGPointMake(0, 17));
    // The labels stack 17 points apart, frame rate at the bottom and draw calls at the top.
    _FPSLabel->setPosition(CGPointMake(0, 0));
}

void CCStatsDisplay::showStats(double dt) {
    _frames++;
    _accumDt += dt;

    if (_FPSLabel && _SPFLabel && _drawsLabel) {
        // Short texts: formatting and setting them allocates nothing.
        if (_accumDt > double(0.1f)) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", _secondsPerFrame);
            _SPFLabel->setString(text);
            // For example, 7 frames over 0.116 seconds give 60.3 frames per second.
            _frameRate = double(_frames) / _accumDt;
            _frames = 0;
            _accumDt = 0;
            std::snprintf(text, sizeof text, "%.1f", _frameRate);
            _FPSLabel->setString(text);
            std::snprintf(text, sizeof text, "%4lu", static_cast<unsigned long>(ccDrawCallCount));
            _drawsLabel->setString(text);
        }
        _drawsLabel->visit();
        _FPSLabel->visit();
        _SPFLabel->visit();
    }

    // The counter is reset after every call, so the draws label shows the count from the frame in
    // which it was updated.
    ccDrawCallCount = 0;
}

double CCStatsDisplay::calculateMPF(double lastUpdate) {
    // The difference is rounded through float before it is stored.
    _secondsPerFrame = double(float(Clock::now() - lastUpdate));
    return _secondsPerFrame;
}
