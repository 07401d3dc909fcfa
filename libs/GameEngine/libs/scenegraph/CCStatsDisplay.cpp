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

const char* CCStatsDisplay::imageFileForDevice(int64_t runningDevice) {
    switch (runningDevice) {
        case kCCDevicePhoneRetina:
        case kCCDevicePhoneTallRetina:
        case kCCDevicePadRetina:
            return kCCStatsImageFileHD;
        default:
            return kCCStatsImageFile;
    }
}

void CCStatsDisplay::createStatsLabel() {
    if (_FPSLabel && _SPFLabel) {
        _FPSLabel = nullptr;
        _SPFLabel = nullptr;
        _drawsLabel = nullptr;
        CCTextureCache::sharedTextureCache()->removeTextureForKey(kCCStatsTextureKey);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    const char* file = imageFileForDevice(CCConfiguration::sharedConfiguration()->runningDevice());
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(file);
    Ref<CCImage> image = path.empty() ? nullptr : CCImage::imageWithContentsOfFile(path);
    if (!image) {
        VMLog("scenegraph: Statistics image %s could not be loaded; statistics are not shown", file);
        return;
    }

    CCTexture2DPixelFormat currentFormat = CCTexture2D::defaultAlphaPixelFormat();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addCGImage(image.get(), kCCStatsTextureKey);
    if (texture) {
        _FPSLabel = makeRef<CCLabelAtlas>();
        _SPFLabel = makeRef<CCLabelAtlas>();
        _drawsLabel = makeRef<CCLabelAtlas>();
        if (!_FPSLabel->initWithString("00.0", texture.get(), 12, 32, '.') ||
            !_SPFLabel->initWithString("0.000", texture.get(), 12, 32, '.') ||
            !_drawsLabel->initWithString("000", texture.get(), 12, 32, '.')) {
            _FPSLabel = _SPFLabel = _drawsLabel = nullptr;
        }
    }
    CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);
    if (!_FPSLabel) {
        VMLog("scenegraph: Statistics image %s could not be loaded; statistics are not shown", file);
        return;
    }

    _drawsLabel->setPosition(CGPointMake(0, 34));
    _SPFLabel->setPosition(CGPointMake(0, 17));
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

    ccDrawCallCount = 0;
}

double CCStatsDisplay::calculateMPF(double lastUpdate) {
    _secondsPerFrame = double(float(Clock::now() - lastUpdate));
    return _secondsPerFrame;
}
