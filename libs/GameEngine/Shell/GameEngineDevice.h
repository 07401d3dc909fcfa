#pragma once
// The description of the device, made once at engine start from the device
// profile: model, family, a performance level (1 slowest to 4) that scales
// effects, the pad, retina and 4-inch flags, the logical screen size every
// layout is made for and the background scale factors. Also converts touches
// and layout positions, picks device-specific configuration entries, keeps
// the clear colour and the configured graphic quality.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"
#include "Value.h"
#include "ccTypes.h"

// Objects that want to hear of a graphic-quality change implement this.
class GraphicQualityChangeObserver {
public:
    virtual ~GraphicQualityChangeObserver() = default;
    virtual void graphicQualityChanged() = 0;
};

class GameEngineDevice : public Object {
public:
    // The shared instance, made from the current device profile on first use.
    static GameEngineDevice* Instance();

    // Hooks of the renderer: the director's conversion of a view point to GL
    // coordinates, and the GL clear colour. Until the renderer installs them
    // a touch converts unchanged and the colour is only kept.
    using TouchConverter = std::function<CGPoint(CGPoint)>;
    using ClearColorSetter = std::function<void(float r, float g, float b, float a)>;
    static void setTouchConverter(TouchConverter converter);
    static void setClearColorSetter(ClearColorSetter setter);

    // Describes the device of the current profile.
    GameEngineDevice();

    float backgroundImageScaleFactor() const { return _backgroundImageScaleFactor; }
    float backgroundImageScaleFactorX() const { return _backgroundImageScaleFactorX; }
    float backgroundImageScaleFactorY() const { return _backgroundImageScaleFactorY; }
    CGSize logicalScreenSize() const { return _logicalScreenSize; }
    CGPoint logicalScreenCenter() const { return _logicalScreenCenter; }
    float glDrawRatio() const { return _glDrawRatio; }
    bool isIPad() const { return _isIPad; }
    bool isRetinaDevice() const { return _isRetinaDevice; }
    bool is4InchDevice() const { return _is4InchDevice; }
    bool isAndroid() const { return false; }
    bool isAmazon() const { return false; }
    bool isMacOS() const { return false; }
    bool isSamsung() const { return false; }
    bool isConsole() const { return false; }
    bool isTouchDevice() const { return true; }
    bool isExternalLinkSupported() const { return true; }
    bool isRateSupported() const { return false; }
    bool isVideoPlaybackSupported() const { return false; }
    // A desktop always runs other programs beside the game.
    bool hasDeviceMultitasking() const { return true; }
    uint32_t devicePerformance() const { return _devicePerformance; }
    const std::string& deviceModelExact() const { return _deviceModelExact; }
    const std::string& deviceModel() const { return _deviceModel; }
    const std::string& deviceFamily() const { return _deviceFamily; }
    const std::optional<std::string>& appConfigPlatformKey() const { return _appConfigPlatformKey; }
    const std::optional<std::string>& versionIOS() const { return _versionIOS; }
    const std::optional<std::string>& versionAndroid() const { return _versionAndroid; }
    ccColor4B backgroundColor() const { return _backgroundColor; }
    int32_t deviceScreenFamily() const { return _deviceScreenFamily; }
    bool areBoundsRotationDepended() const { return _areBoundsRotationDepended; }
    double fpsLast100msec() const { return 0; }
    double fpsLast1sec() const { return 0; }
    double fpsLast3secs() const { return 0; }

    CGPoint convertTouchToLogical(CGPoint point) const;
    // On a pad, maps the 512 x 384 layout to 480 x 320; elsewhere unchanged.
    CGPoint normalizeTouchPoint(CGPoint point) const;
    // Stretch positions authored for the 480 x 320 layout to the logical size.
    CGPoint fixAspectRatioPositionForPoint(CGPoint point) const;
    CGPoint fixAspectRatioPositionForPointX(CGPoint point) const;
    CGPoint fixAspectRatioPositionForPointY(CGPoint point) const;
    float fixAspectRatioPositionForX(float x) const;
    float fixAspectRatioPositionForY(float y) const;

    // The first dictionary whose "DeviceTypes" list names the match text
    // (blanks ignored, any case), or null. The key is not used.
    static const Value* getDeviceSpecificDictionaryFromArray(const Value& array, const std::string& key,
                                                             const std::string& match);
    // The entry for the model, else the family, else "default", else null,
    // from the array stored under the key.
    const Value* getDeviceSpecificDictionaryFromDictionary(const Value& dictionary, const std::string& key) const;

    void setBackgroundColor(ccColor4B color);
    // The screen in landscape: width the larger side. Computed once per process.
    CGRect bounds();
    // The locale's country code ("DE" of "de_DE.UTF-8"), nil when unknown.
    std::optional<std::string> getCurrentCountryCode() const;
    std::string getDocumentRelativePath(const std::string& name) const;
    // The system version of the device profile against a version text such
    // as "8.1": true unless the system's is lower, compared number by number
    // (a missing number counts as 0, so "8" and "8.0" are the same).
    bool isIOSVersionOrGreater(const std::string& version) const;
    // True when the system version's first number is above 8.
    bool isIOS9OrHigher() const;

    // Graphic quality: 1 Low, 2 Medium, 3 High, 4 VeryHigh; 0 until set or read.
    void setConfiguredGraphicQuality(int32_t quality);
    void setConfiguredGraphicQualityByName(const std::string& name);
    void setDefaultGraphicQuality(int32_t quality);
    bool configuredGraphicQualityMeets(int32_t level);
    std::string configuredGraphicQualityName();
    void registerGraphicQualityChangeObserver(Object* observer);
    void unRegisterGraphicQualityChangeObserver(Object* observer);
    void notifyGraphicQualityChangeObservers();

private:
    void parseMachineName(const std::string& name);
    void reloadGraphicQualityIfUnset();

    float _backgroundImageScaleFactor = 1, _backgroundImageScaleFactorX = 1, _backgroundImageScaleFactorY = 1;
    CGSize _logicalScreenSize{480, 320};
    CGPoint _logicalScreenCenter{240, 160};
    float _glDrawRatio = 1;
    bool _isIPad = false, _isRetinaDevice = false, _is4InchDevice = false;
    uint32_t _devicePerformance = 3;
    std::string _deviceModelExact = "iPhone5", _deviceModel = "iPhone5", _deviceFamily = "iPhone";
    std::optional<std::string> _appConfigPlatformKey, _versionIOS, _versionAndroid;
    ccColor4B _backgroundColor{0, 0, 0, 0};
    int32_t _deviceScreenFamily = 0;
    int32_t _graphicQuality = 0;
    std::mutex _observersMutex;
    std::vector<Ref<Object>> _targetsGraphicQualityChanged;
    bool _areBoundsRotationDepended = false;
};
