/*
 * Describes the device the game runs on, built once from the current DeviceProfile. The
 * constructor sorts the screen into a family by its native pixel size, reads model and performance
 * from the hardware name, and picks the logical screen size and background scale factors that the
 * rest of the engine lays out against. Two hooks, a touch converter and a clear-colour setter, can
 * be installed from outside and are shared under one mutex. The configured graphic quality is
 * stored in GameEngineStorage, loaded lazily, and announced to observers. A reset registered with
 * Singletons discards the device, the bounds cache and both hooks.
 */
#include "GameEngineDevice.h"
#include "Prefetch.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "AppPaths.h"
#include "DeviceProfile.h"
#include "GameEngineMath.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "Singletons.h"

namespace {
Ref<GameEngineDevice>& sharedDevice() {
    // Held as a Ref, so the registered reset can drop the device by assigning null.
    static Ref<GameEngineDevice> device;
    return device;
}

struct Hooks {
    // Guards only the two hook functions; the device's own fields are not protected by it.
    std::mutex mutex;
    GameEngineDevice::TouchConverter touchConverter;
    GameEngineDevice::ClearColorSetter clearColorSetter;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}

// The screen bounds are read once per process, as the screen does not turn.
struct BoundsCache {
    bool valid = false;
    CGRect rect;
    bool rotationDepended = false;
};
BoundsCache& boundsCache() {
    static BoundsCache c;
    return c;
}

void registerReset() {
    // The lambda in a static initialiser runs once per process, so the reset is registered a
    // single time however often this is called.
    static bool registered = [] {
        Singletons::registerReset("GameEngineDevice", [] {
            sharedDevice() = nullptr;
            // Clearing the cache makes the next bounds() call read the profile again after a
            // reset.
            boundsCache() = BoundsCache{};
            std::lock_guard<std::mutex> lock(hooks().mutex);
            hooks().touchConverter = nullptr;
            hooks().clearColorSetter = nullptr;
        });
        return true;
    }();
    (void)registered;
}

// rfind with position 0 only checks the start of the string, so it is a prefix test.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The whole decimal number at `at` (0 when there is none), and the position
// after it. Very long digit runs saturate instead of overflowing.
int readNumber(const std::string& s, size_t& at) {
    int n = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
        // Digits past the cap are still consumed but no longer added. Example: "123," read from 0
        // gives 123 and leaves at on the comma; a string that starts with no digit gives 0 and
        // leaves at unchanged.
        if (n < 100000) n = n * 10 + (s[at] - '0');
        ++at;
    }
    return n;
}

const char* screenFamilyName(int32_t family) {
    switch (family) {
        // Indexes 0 to 5 match the _deviceScreenFamily values the constructor assigns; any other
        // value has no name and gives null.
        case 0: return "iPhone3G";
        case 1: return "iPhone4";
        case 2: return "iPad";
        case 3: return "iPhone5";
        case 4: return "iPhone6";
        case 5: return "iPhone6Plus";
        default: return nullptr;
    }
}

std::string lowerWithoutBlanks(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (!std::isspace(c)) out += char(std::tolower(c));
    return out;
}

const char* qualityName(int32_t q) {
    switch (q) {
        // Only 1, 3 and 4 have their own names; 2, the unset 0 and any other value all read as
        // "Medium".
        case 1: return "Low";
        case 3: return "High";
        case 4: return "VeryHigh";
        default: return "Medium";
    }
}
}  // namespace

namespace {
// The path taken once (registering the reset, making the device) stays out
// of line: the tick's calls of Instance() then run only the check.
[[gnu::noinline, gnu::cold]] GameEngineDevice* makeSharedDevice() {
    // The reset is registered before the device exists, so a reset can never miss a device created
    // here.
    registerReset();
    sharedDevice() = makeRef<GameEngineDevice>();
    return sharedDevice().get();
}
}  // namespace

VM_TICK_CODE GameEngineDevice* GameEngineDevice::Instance() {
    // Only Instance() makes the device, after registering the reset.
    if (GameEngineDevice* device = sharedDevice().get()) return device;
    return makeSharedDevice();
}

void GameEngineDevice::setTouchConverter(TouchConverter converter) {
    // Registering here as well means installed hooks are cleared on reset even if the device
    // itself was never created.
    registerReset();
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().touchConverter = std::move(converter);
}

void GameEngineDevice::setClearColorSetter(ClearColorSetter setter) {
    registerReset();
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().clearColorSetter = std::move(setter);
}

GameEngineDevice::GameEngineDevice() {
    registerReset();
    const DeviceProfile profile = DeviceProfile::current();
    // The bounds are in points and the scale converts them to pixels, so w * scale is the native
    // width.
    const double w = profile.screenBounds.width, h = profile.screenBounds.height, scale = profile.screenScale;

    VMLog("GameEngineDevice: Device physical properties: Resolution %dx%d, scale %.2f", int(w), int(h), scale);
    _isIPad = profile.isPad;
    _isRetinaDevice = scale >= 2.0;
    // Each later test can overwrite the family. Example: 320x568 points at scale 2 gives 1136
    // pixels, so the family becomes 3 and the device counts as 4-inch.
    if (scale >= 2.0) _deviceScreenFamily = 1;
    if (w * scale == 1136 || h * scale == 1136) {
        _deviceScreenFamily = 3;
        _is4InchDevice = true;
    }
    // 1704 native pixels on either side gives family 5, which is also counted as 4-inch.
    if (w * scale == 1704 || h * scale == 1704) {
        _deviceScreenFamily = 5;
        _is4InchDevice = true;
    }
    _deviceModelExact = profile.machineName;
    if (_isIPad) {
        // On an iPad these values are set before parsing; parsing an "iPad" hardware name then
        // overwrites the model and family, while the exact model stays "iPad3,6".
        _deviceScreenFamily = 2;
        _deviceModelExact = "iPad3,6";
        _deviceModel = "iPad4";
        _deviceFamily = "iPad";
    }
    parseMachineName(profile.machineName);

    if (_isIPad) {
        // Every layout factor below derives from this choice: the iPad uses 512x384, 4-inch
        // screens and macOS use 568x320, all others 480x320.
        _logicalScreenSize = CGSize{512, 384};
        _backgroundImageScaleFactor = 1.2f;
        // On the iPad, 512 / 480 ≈ 1.0667 horizontally and 384 / 320 = 1.2 vertically; on 4-inch
        // screens, 568 / 480 ≈ 1.1833.
        _backgroundImageScaleFactorX = 1.0666667f;
        _backgroundImageScaleFactorY = 1.2f;
    } else if (_is4InchDevice || isMacOS()) {
        _logicalScreenSize = CGSize{568, 320};
        _backgroundImageScaleFactor = 1.1833333f;
        _backgroundImageScaleFactorX = 1.1833333f;
        _backgroundImageScaleFactorY = 1.0f;
    } else {
        _logicalScreenSize = CGSize{480, 320};
        _backgroundImageScaleFactor = _backgroundImageScaleFactorX = _backgroundImageScaleFactorY = 1.0f;
    }
    _glDrawRatio = 1.0f;
    _logicalScreenCenter = CGPoint{_logicalScreenSize.width / 2, _logicalScreenSize.height / 2};

    VMLog("GameEngineDevice: DeviceModel '%s' , DeviceFamily '%s', DeviceModelExact '%s'", _deviceModel.c_str(),
          _deviceFamily.c_str(), _deviceModelExact.c_str());
    VMLog("GameEngineDevice: Performance Indicator %d", int(_devicePerformance));
    const char* familyName = screenFamilyName(_deviceScreenFamily);
    VMLog("GameEngineDevice: Device Screen Family '%s'", familyName ? familyName : "Unknown");
    VMLog("GameEngineDevice: Logical screen size: %d x %d", int(_logicalScreenSize.width),
          int(_logicalScreenSize.height));
    // Called here so that _areBoundsRotationDepended is filled in before it is logged.
    CGRect b = bounds();
    VMLog("GameEngineDevice: Logical screen bounds: %d x %d, rotation depended: %d", int(b.size.width),
          int(b.size.height), _areBoundsRotationDepended ? 1 : 0);
    // 0 means not yet loaded; reloadGraphicQualityIfUnset then reads the stored value on first
    // use.
    _graphicQuality = 0;
}

// Hardware names look like "iPhone7,2": a prefix, the major number, a comma
// and the minor number. Both numbers are read whole ("iPad11,1" is major 11).
void GameEngineDevice::parseMachineName(const std::string& name) {
    std::string prefix;
    // The prefix order matters only in principle, since "iPhone", "iPad" and "iPod" cannot be
    // prefixes of one another.
    if (startsWith(name, "iPhone")) prefix = "iPhone";
    else if (startsWith(name, "iPad")) prefix = "iPad";
    else if (startsWith(name, "iPod")) prefix = "iPod";

    if (prefix.empty()) {
        // Simulator names carry no model number, so the family comes from the iPad flag and the
        // model from the screen family's name, if it has one.
        if (startsWith(name, "x86") || startsWith(name, "i386")) {
            _deviceFamily = _isIPad ? "iPad" : "iPhone";
            if (const char* model = screenFamilyName(_deviceScreenFamily)) _deviceModel = model;
        }
        // An unknown hardware name returns here and leaves the model, family and performance as
        // the constructor set them.
        return;
    }

    size_t at = prefix.size();
    // Example: "iPhone7,2" gives major 7; at then points at the comma, so minor becomes 2.
    int major = readNumber(name, at);
    int minor = 0;
    if (at < name.size() && name[at] == ',') {
        ++at;
        minor = readNumber(name, at);
    }
    _deviceFamily = prefix;
    // Until a case below matches, the model is just the prefix, and the performance keeps its
    // earlier value.
    _deviceModel = prefix;
    auto set = [this](const char* model, uint32_t performance) {
        _deviceModel = model;
        _devicePerformance = performance;
    };
    if (prefix == "iPhone") {
        switch (major) {
            case 1:
                if (minor == 1) set("iPhone2G", 3);
                else if (minor == 2) set("iPhone3G", 3);
                break;
            case 2: set("iPhone3GS", 1); break;
            case 3: set("iPhone4", 2); break;
            case 4: set("iPhone4S", 3); break;
            case 5: set("iPhone5", 3); break;
            case 6: set("iPhone5S", 4); break;
            case 7:
                // Example: "iPhone7,1" gives "iPhone6Plus" with performance 3, while any other
                // minor of major 7 gives "iPhone6 (Unknown)".
                if (minor == 1) set("iPhone6Plus", 3);
                else if (minor == 2) set("iPhone6", 3);
                else set("iPhone6 (Unknown)", 3);
                break;
            default: break;
        }
    } else if (prefix == "iPad") {
        switch (major) {
            case 1: set("iPad1", 2); break;
            case 2:
                // Minor ranges pick the model: "iPad2,5" is past 4, so it gives "iPadMini"; minors
                // above 7 leave the model as "iPad".
                if (minor <= 4) set("iPad2", 3);
                else if (minor <= 7) set("iPadMini", 3);
                break;
            case 3:
                if (minor <= 3) set("iPad3", 3);
                else if (minor <= 6) set("iPad4", 3);
                break;
            case 4:
                if (minor <= 3) set("iPadAir", 4);
                else if (minor <= 6) set("iPadMini Retina", 4);
                break;
            default: break;
        }
    } else {
        switch (major) {
            case 1: set("iPod1", 1); break;
            case 2: set("iPod2", 1); break;
            case 3: set("iPod3", 1); break;
            case 4: set("iPod4", 2); break;
            case 5: set("iPod5", 3); break;
            default: break;
        }
    }
}

CGPoint GameEngineDevice::convertTouchToLogical(CGPoint point) const {
    TouchConverter converter;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        // The converter is copied under the lock and called outside it, so a converter that
        // installs hooks itself cannot deadlock on the non-recursive mutex.
        converter = hooks().touchConverter;
    }
    return converter ? converter(point) : point;
}

CGPoint GameEngineDevice::normalizeTouchPoint(CGPoint point) const {
    // Only the iPad's 512x384 logical space is mapped onto the 480x320 range; other devices pass
    // the point through unchanged.
    if (!_isIPad) return point;
    GameEngineMath* math = GameEngineMath::Instance();
    return CGPoint{math->scaleValueWithSource(float(point.x), 0, 512, 0, 480),
                   math->scaleValueWithSource(float(point.y), 0, 384, 0, 320)};
}

float GameEngineDevice::fixAspectRatioPositionForX(float x) const {
    // Positions are authored for 960x640, that is 480x320 doubled. Example: with a width of 568, x
    // = 100 gives 100 × 2 × 568 / 960 ≈ 118.33; with a width of 480 the value is unchanged.
    return float(x * 2 * _logicalScreenSize.width / 960.0);
}
float GameEngineDevice::fixAspectRatioPositionForY(float y) const {
    return float(y * 2 * _logicalScreenSize.height / 640.0);
}
CGPoint GameEngineDevice::fixAspectRatioPositionForPoint(CGPoint p) const {
    return CGPoint{p.x * 2 * _logicalScreenSize.width / 960.0, p.y * 2 * _logicalScreenSize.height / 640.0};
}
CGPoint GameEngineDevice::fixAspectRatioPositionForPointX(CGPoint p) const {
    return CGPoint{p.x * 2 * _logicalScreenSize.width / 960.0, p.y};
}
CGPoint GameEngineDevice::fixAspectRatioPositionForPointY(CGPoint p) const {
    return CGPoint{p.x, p.y * 2 * _logicalScreenSize.height / 640.0};
}

const Value* GameEngineDevice::getDeviceSpecificDictionaryFromArray(const Value& array, const std::string&,
                                                                   const std::string& match) {
    if (!array.isArray()) return nullptr;
    std::string wanted = lowerWithoutBlanks(match);
    for (const Value& entry : array.asArray()) {
        const Value* types = entry.isDictionary() ? entry.find("DeviceTypes") : nullptr;
        // Entries that are not dictionaries, or that lack a "DeviceTypes" string, are skipped.
        if (!types || !types->isString()) continue;
        const std::string& list = types->asString();
        size_t start = 0;
        for (;;) {
            size_t comma = list.find(',', start);
            // When no comma is left, substr takes the rest of the string, so the last name in the
            // list is compared too. Example: "iPhone6, iPhone6Plus" matches "iphone6plus"; the
            // first matching entry wins.
            if (lowerWithoutBlanks(list.substr(start, comma - start)) == wanted) return &entry;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return nullptr;
}

const Value* GameEngineDevice::getDeviceSpecificDictionaryFromDictionary(const Value& dictionary,
                                                                        const std::string& key) const {
    const Value& array = dictionary[key];
    // Most specific first: the exact model, then the family, then an entry listed as "default". A
    // key that is not an array yields null for all three.
    for (const std::string& match : {_deviceModel, _deviceFamily, std::string("default")})
        if (const Value* found = getDeviceSpecificDictionaryFromArray(array, key, match)) return found;
    return nullptr;
}

void GameEngineDevice::setBackgroundColor(ccColor4B color) {
    _backgroundColor = color;
    ClearColorSetter setter;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        setter = hooks().clearColorSetter;
    }
    // Channels go from 0..255 to 0..1: 255 becomes 1.0 and 128 about 0.502. As with the touch
    // converter, the setter is called outside the lock.
    if (setter) setter(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

CGRect GameEngineDevice::bounds() {
    BoundsCache& cache = boundsCache();
    if (!cache.valid) {
        const DeviceProfile profile = DeviceProfile::current();
        double w = profile.screenBounds.width, h = profile.screenBounds.height;
        // Always in landscape: the longer side is the width. Example: a profile of 320x568 gives
        // 568x320 with rotationDepended false.
        cache.rect = CGRect{{0, 0}, {std::max(w, h), std::min(w, h)}};
        cache.rotationDepended = w >= h;
        cache.valid = true;
    }
    // The flag is copied on every call, so each device object learns it even when the cache was
    // filled earlier.
    _areBoundsRotationDepended = cache.rotationDepended;
    return cache.rect;
}

std::optional<std::string> GameEngineDevice::getCurrentCountryCode() const {
    // The first non-empty variable decides. Example: "en_US.UTF-8" gives "US"; a value without
    // '_', such as "C", gives nothing without looking at the later variables.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale = value;
        size_t underscore = locale.find('_');
        if (underscore == std::string::npos) return std::nullopt;
        std::string code;
        for (size_t i = underscore + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
            code += char(std::toupper(static_cast<unsigned char>(locale[i])));
        if (code.empty()) return std::nullopt;
        return code;
    }
    return std::nullopt;
}

std::string GameEngineDevice::getDocumentRelativePath(const std::string& name) const {
    return AppPaths::documentPath(name);
}

bool GameEngineDevice::isIOSVersionOrGreater(const std::string& version) const {
    const std::string& system = DeviceProfile::current().systemVersion;
    size_t a = 0, b = 0;
    while (a < system.size() || b < version.size()) {
        int mine = readNumber(system, a), wanted = readNumber(version, b);
        // Parts are compared numerically, and a missing part counts as 0. Example: system "10.0"
        // against "9.3" gives 10 > 9, so true; "9.3" against "9.3.0" is equal throughout, so true.
        if (mine != wanted) return mine > wanted;
        // Past the number and its dot; anything else in a part is ignored.
        a = std::min(system.find('.', a), system.size());
        b = std::min(version.find('.', b), version.size());
        if (a < system.size()) ++a;
        if (b < version.size()) ++b;
    }
    return true;
}

bool GameEngineDevice::isIOS9OrHigher() const {
    size_t at = 0;
    // Only the major number counts; "9.0" and anything above pass.
    return readNumber(DeviceProfile::current().systemVersion, at) > 8;
}

void GameEngineDevice::setConfiguredGraphicQuality(int32_t quality) {
    _graphicQuality = quality;
    // Persisted first, so a later launch, through reloadGraphicQualityIfUnset, and
    // setDefaultGraphicQuality both see the choice.
    GameEngineStorage::Instance()->setValueForKeyIntValue("GraphicQuality", quality);
    VMLog("GameEngineDevice: Switched graphic quality to %s", qualityName(quality));
    notifyGraphicQualityChangeObservers();
}

void GameEngineDevice::setConfiguredGraphicQualityByName(const std::string& name) {
    static const char* const names[] = {"low", "medium", "high", "veryhigh"};
    std::string lower;
    for (unsigned char c : name) lower += char(std::tolower(c));
    for (int i = 0; i < 4; ++i) {
        if (lower == names[i]) {
            // Names map to 1..4 without regard to case: "High" gives 3.
            setConfiguredGraphicQuality(i + 1);
            return;
        }
    }
    VMLog("GameEngineDevice: Invalid graphic quality in setConfiguredGraphicQualityByName");
}

void GameEngineDevice::setDefaultGraphicQuality(int32_t quality) {
    // The default is applied only while nothing is stored, so a quality the user picked is never
    // overwritten.
    if (!GameEngineStorage::Instance()->hasKey("GraphicQuality")) setConfiguredGraphicQuality(quality);
}

void GameEngineDevice::reloadGraphicQualityIfUnset() {
    if (_graphicQuality == 0) _graphicQuality = GameEngineStorage::Instance()->getIntValueForKey("GraphicQuality");
}

bool GameEngineDevice::configuredGraphicQualityMeets(int32_t level) {
    reloadGraphicQualityIfUnset();
    // Example: with quality 3 configured, level 3 passes and level 4 does not.
    return level <= _graphicQuality;
}

std::string GameEngineDevice::configuredGraphicQualityName() {
    reloadGraphicQualityIfUnset();
    return qualityName(_graphicQuality);
}

void GameEngineDevice::registerGraphicQualityChangeObserver(Object* observer) {
    if (!observer) return;
    {
        std::lock_guard<std::mutex> lock(_observersMutex);
        _targetsGraphicQualityChanged.emplace_back(observer);
    }
    // The new observer is told at once, outside the lock, so it starts from the current quality.
    // Registering the same object twice keeps two entries.
    if (auto* o = dynamic_cast<GraphicQualityChangeObserver*>(observer)) o->graphicQualityChanged();
}

void GameEngineDevice::unRegisterGraphicQualityChangeObserver(Object* observer) {
    std::lock_guard<std::mutex> lock(_observersMutex);
    // Removes every entry for the object, including duplicates.
    std::erase_if(_targetsGraphicQualityChanged, [observer](const Ref<Object>& t) { return t.get() == observer; });
}

void GameEngineDevice::notifyGraphicQualityChangeObservers() {
    std::vector<Ref<Object>> snapshot;
    {
        std::lock_guard<std::mutex> lock(_observersMutex);
        // Observers are called on a copy taken under the lock, so one can register or unregister
        // during the call without invalidating the loop or deadlocking on the non-recursive mutex.
        snapshot = _targetsGraphicQualityChanged;
    }
    for (const Ref<Object>& t : snapshot)
        if (auto* o = dynamic_cast<GraphicQualityChangeObserver*>(t.get())) o->graphicQualityChanged();
}
