/*
 * Tests how GameEngineDevice answers from the current DeviceProfile. Most tests call
 * DeviceProfile::setCurrent and then build a fresh device, so that device sees that profile. Other
 * tests use the process-wide GameEngineDevice::Instance(), whose bounds, graphic quality and
 * renderer hooks carry across calls. Table-driven tests label each row with SCOPED_TRACE so a
 * failure names its case. The checks cover machine names, logical screen sizes and scale factors,
 * aspect-ratio fixes, lookup of device-specific config, stored graphic quality with its observers,
 * system version comparisons, and renderer hooks.
 */
#include <gtest/gtest.h>

#include "AppPaths.h"
#include "DeviceProfile.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "TestSupport.h"

namespace {

// Builds a test profile whose pixel size is bounds times scale. With the defaults, 480 x 320 at
// scale 2 gives 960 x 640.
DeviceProfile phone(const std::string& machine, CGSize bounds = {480, 320}, double scale = 2.0) {
    return DeviceProfile{"test", machine, false, bounds, scale, {bounds.width * scale, bounds.height * scale}};
}

// The profile must be made current before the device is built. A device built earlier would not be
// using this profile.
Ref<GameEngineDevice> deviceFor(const DeviceProfile& profile) {
    DeviceProfile::setCurrent(profile);
    return makeRef<GameEngineDevice>();
}

// Machine strings must match on the whole major number, so "iPhone61,1" is not an iPhone6 and
// "iPad4,10" is not iPad4,1; unmatched ones get the family's generic model at performance 3. Names
// that match no family fall back to iPhone5. "x86_64" instead takes its model from the screen
// family, so a 480 x 320 screen gives iPhone4. deviceModelExact must echo the machine string
// unchanged.
TEST(Device, MachineNamesGiveModelFamilyAndPerformance) {
    struct Case {
        const char* machine;
        const char* model;
        const char* family;
        uint32_t performance;
    };
    // Rows hold the machine string, then the expected model, family and performance value.
    const Case cases[] = {
        {"iPhone1,1", "iPhone2G", "iPhone", 3},
        {"iPhone1,2", "iPhone3G", "iPhone", 3},
        {"iPhone1,3", "iPhone", "iPhone", 3},
        {"iPhone2,1", "iPhone3GS", "iPhone", 1},
        {"iPhone3,1", "iPhone4", "iPhone", 2},
        {"iPhone4,1", "iPhone4S", "iPhone", 3},
        {"iPhone5,2", "iPhone5", "iPhone", 3},
        {"iPhone6,1", "iPhone5S", "iPhone", 4},
        {"iPhone7,1", "iPhone6Plus", "iPhone", 3},
        {"iPhone7,2", "iPhone6", "iPhone", 3},
        {"iPhone7,5", "iPhone6 (Unknown)", "iPhone", 3},
        {"iPhone8,1", "iPhone", "iPhone", 3},
        {"iPhone61,1", "iPhone", "iPhone", 3},  // not iPhone6,x
        {"iPad1,1", "iPad1", "iPad", 2},
        {"iPad2,4", "iPad2", "iPad", 3},
        {"iPad2,5", "iPadMini", "iPad", 3},
        {"iPad2,8", "iPad", "iPad", 3},
        {"iPad3,3", "iPad3", "iPad", 3},
        {"iPad3,4", "iPad4", "iPad", 3},
        {"iPad4,2", "iPadAir", "iPad", 4},
        {"iPad4,6", "iPadMini Retina", "iPad", 4},
        {"iPad4,7", "iPad", "iPad", 3},
        {"iPad11,1", "iPad", "iPad", 3},  // not iPad1,x
        {"iPad4,10", "iPad", "iPad", 3},  // not iPad4,1
        {"iPod1,1", "iPod1", "iPod", 1},
        {"iPod3,1", "iPod3", "iPod", 1},
        {"iPod4,1", "iPod4", "iPod", 2},
        {"iPod5,1", "iPod5", "iPod", 3},
        {"iPod9,1", "iPod", "iPod", 3},
        {"iPhone", "iPhone", "iPhone", 3},
        {"iPh", "iPhone5", "iPhone", 3},  // shorter than the prefix: no match
        {"Pixel7", "iPhone5", "iPhone", 3},
        {"", "iPhone5", "iPhone", 3},
        {"x86_64", "iPhone4", "iPhone", 3},  // simulator: model by screen family
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        Ref<GameEngineDevice> d = deviceFor(phone(c.machine));
        EXPECT_EQ(d->deviceModel(), c.model);
        EXPECT_EQ(d->deviceFamily(), c.family);
        EXPECT_EQ(d->devicePerformance(), c.performance);
        EXPECT_EQ(d->deviceModelExact(), c.machine);
    }
}

// The expected factors are the logical size divided by 480 x 320. For iPad, X is 512/480 =
// 1.0666667 and Y is 384/320 = 1.2. The overall factor is the larger of the two, so 1.2 for iPad
// and 568/480 = 1.1833333 for iphone5.
TEST(Device, ProfilesGiveLogicalSizesAndBackgroundFactors) {
    struct Case {
        const char* name;
        DeviceProfile profile;
        int32_t screenFamily;
        bool fourInch, pad;
        CGSize logical;
        float factor, factorX, factorY;
        const char* model;
        const char* modelExact;
    };
    // A portrait profile of 320 x 568 at scale 3 must still give a landscape logical size of 568 x
    // 320. A scale-1 phone must give screen family 0.
    const Case cases[] = {
        {"iphone5", *DeviceProfile::named("iphone5"), 3, true, false, {568, 320}, 1.1833333f, 1.1833333f, 1.0f,
         "iPhone5", "iPhone5,2"},
        {"iphone4", *DeviceProfile::named("iphone4"), 1, false, false, {480, 320}, 1, 1, 1, "iPhone4", "iPhone3,1"},
        {"ipad", *DeviceProfile::named("ipad"), 2, false, true, {512, 384}, 1.2f, 1.0666667f, 1.2f, "iPad4",
         "iPad3,6"},
        {"ipad of a later generation",
         DeviceProfile{"t", "iPad7,3", true, {1024, 768}, 2.0, {2048, 1536}}, 2, false, true, {512, 384}, 1.2f,
         1.0666667f, 1.2f, "iPad", "iPad3,6"},
        {"portrait 320 x 568 at scale 3", phone("iPhone7,1", {320, 568}, 3.0), 5, true, false, {568, 320},
         1.1833333f, 1.1833333f, 1.0f, "iPhone6Plus", "iPhone7,1"},
        {"non-retina", phone("iPhone1,2", {480, 320}, 1.0), 0, false, false, {480, 320}, 1, 1, 1, "iPhone3G",
         "iPhone1,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<GameEngineDevice> d = deviceFor(c.profile);
        EXPECT_EQ(d->deviceScreenFamily(), c.screenFamily);
        EXPECT_EQ(d->is4InchDevice(), c.fourInch);
        EXPECT_EQ(d->isIPad(), c.pad);
        // Retina is expected exactly when the profile's scale is at least 2.
        EXPECT_EQ(d->isRetinaDevice(), c.profile.screenScale >= 2.0);
        EXPECT_EQ(d->logicalScreenSize(), c.logical);
        EXPECT_EQ(d->logicalScreenCenter(), (CGPoint{c.logical.width / 2, c.logical.height / 2}));
        EXPECT_FLOAT_EQ(d->backgroundImageScaleFactor(), c.factor);
        EXPECT_FLOAT_EQ(d->backgroundImageScaleFactorX(), c.factorX);
        EXPECT_FLOAT_EQ(d->backgroundImageScaleFactorY(), c.factorY);
        // glDrawRatio is expected to be 1 for every profile in the table.
        EXPECT_EQ(d->glDrawRatio(), 1.0f);
        EXPECT_EQ(d->deviceModel(), c.model);
        EXPECT_EQ(d->deviceModelExact(), c.modelExact);
        EXPECT_FALSE(d->appConfigPlatformKey());
    }
}

// The capture starts before Instance(), so it holds the lines logged as the instance starts up.
// Those lines show the default profile: an iPhone5,2 at 568 x 320, scale 2. Because its bounds are
// already landscape, they count as rotation dependent.
TEST(Device, StartUpLogAndLandscapeBounds) {
    LogCapture log;
    GameEngineDevice* d = GameEngineDevice::Instance();
    EXPECT_TRUE(log.contains("GameEngineDevice: Device physical properties: Resolution 568x320, scale 2.00"));
    EXPECT_TRUE(log.contains("GameEngineDevice: DeviceModel 'iPhone5' , DeviceFamily 'iPhone', DeviceModelExact 'iPhone5,2'"));
    EXPECT_TRUE(log.contains("GameEngineDevice: Performance Indicator 3"));
    EXPECT_TRUE(log.contains("GameEngineDevice: Device Screen Family 'iPhone5'"));
    EXPECT_TRUE(log.contains("GameEngineDevice: Logical screen size: 568 x 320"));
    EXPECT_TRUE(log.contains("GameEngineDevice: Logical screen bounds: 568 x 320, rotation depended: 1"));
    EXPECT_EQ(d->bounds(), CGRectMake(0, 0, 568, 320));
    EXPECT_TRUE(d->areBoundsRotationDepended());
}

// Portrait bounds are turned to 568 x 320 and count as not rotation dependent. Switching the
// current profile to ipad afterwards must not change what this device reports.
TEST(Device, PortraitBoundsAreTurnedAndCachedForTheProcess) {
    Ref<GameEngineDevice> d = deviceFor(phone("iPhone5,2", {320, 568}));
    EXPECT_EQ(d->bounds(), CGRectMake(0, 0, 568, 320));
    EXPECT_FALSE(d->areBoundsRotationDepended());
    DeviceProfile::setCurrent("ipad");
    EXPECT_EQ(d->bounds(), CGRectMake(0, 0, 568, 320));
}

// The fixes scale a 480 x 320 design point by the logical size. On iphone5, 240 becomes 240 * 568
// / 480 = 284; on ipad, {240, 160} becomes {256, 192}. Touch normalising maps iPad's 512 x 384
// back to 480 x 320 and leaves phone points as they are.
TEST(Device, AspectRatioFixesAndTouchNormalising) {
    struct Case {
        const char* profile;
        CGPoint fixed;
        CGPoint normalized;
    };
    const Case cases[] = {
        {"iphone5", {284, 160}, {512, 384}},
        {"iphone4", {240, 160}, {512, 384}},
        {"ipad", {256, 192}, {480, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        DeviceProfile::setCurrent(c.profile);
        auto d = makeRef<GameEngineDevice>();
        EXPECT_EQ(d->fixAspectRatioPositionForPoint({240, 160}), c.fixed);
        // The X and Y variants fix only their own coordinate and keep the other as given.
        EXPECT_EQ(d->fixAspectRatioPositionForPointX({240, 160}), (CGPoint{c.fixed.x, 160}));
        EXPECT_EQ(d->fixAspectRatioPositionForPointY({240, 160}), (CGPoint{240, c.fixed.y}));
        EXPECT_FLOAT_EQ(d->fixAspectRatioPositionForX(240), float(c.fixed.x));
        EXPECT_FLOAT_EQ(d->fixAspectRatioPositionForY(160), float(c.fixed.y));
        EXPECT_EQ(d->normalizeTouchPoint({512, 384}), c.normalized);
    }
}

// DeviceTypes holds a comma-separated list, and the spaces around each name must not matter. The
// entry with no DeviceTypes (id 0) is never chosen. iphone4 matches neither phone name, so it
// falls to the " Default" entry (id 2).
TEST(Device, DeviceSpecificEntries) {
    Value config = Value::dictionary(
        {{"DeviceConfigurations",
          Value::array({Value::dictionary({{"id", 0}}),
                        Value::dictionary({{"DeviceTypes", "iPhone5 , iPad"}, {"id", 1}}),
                        Value::dictionary({{"DeviceTypes", " Default"}, {"id", 2}})})}});
    struct Case {
        const char* profile;
        int id;
    };
    for (const Case& c : {Case{"iphone5", 1}, Case{"ipad", 1}, Case{"iphone4", 2}}) {
        SCOPED_TRACE(c.profile);
        DeviceProfile::setCurrent(c.profile);
        auto d = makeRef<GameEngineDevice>();
        const Value* found = d->getDeviceSpecificDictionaryFromDictionary(config, "DeviceConfigurations");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ((*found)["id"].intValue(), c.id);
        // A key missing from the dictionary yields nullptr, not a default.
        EXPECT_EQ(d->getDeviceSpecificDictionaryFromDictionary(config, "Missing"), nullptr);
    }
    Value noDefault = Value::dictionary(
        {{"List", Value::array({Value::dictionary({{"DeviceTypes", "iPad"}})})}});
    DeviceProfile::setCurrent("iphone4");
    // If no entry matches and none is marked default, the lookup yields nullptr.
    EXPECT_EQ(makeRef<GameEngineDevice>()->getDeviceSpecificDictionaryFromDictionary(noDefault, "List"), nullptr);
    // "IPAD" must find the "iPad" entry, so names compare without regard to case. The result must
    // point into the given value itself, not to a copy.
    EXPECT_EQ(GameEngineDevice::getDeviceSpecificDictionaryFromArray(noDefault["List"], "", "IPAD"),
              &noDefault["List"][0]);
}

// Counts how many times the device notifies it of a graphic quality change.
struct QualityObserver : Object, GraphicQualityChangeObserver {
    int calls = 0;
    void graphicQualityChanged() override { ++calls; }
};

// The documents directory is set to an empty temp dir first, so no stored "GraphicQuality" value
// exists yet and the default Medium applies.
TEST(Device, GraphicQuality) {
    TempDir dir;
    AppPaths::setDocumentsDirectory(dir.path());
    GameEngineDevice* d = GameEngineDevice::Instance();
    EXPECT_EQ(d->configuredGraphicQualityName(), "Medium");
    EXPECT_FALSE(d->configuredGraphicQualityMeets(1));

    auto observer = makeRef<QualityObserver>();
    // Registering the observer notifies it once straight away, which is why calls is 1 before any
    // change.
    d->registerGraphicQualityChangeObserver(observer);
    EXPECT_EQ(observer->calls, 1);

    LogCapture log;
    d->setDefaultGraphicQuality(3);
    EXPECT_TRUE(log.contains("GameEngineDevice: Switched graphic quality to High"));
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("GraphicQuality"), 3);
    EXPECT_EQ(observer->calls, 2);
    // A default is ignored once a level has been configured, so the level stays High.
    d->setDefaultGraphicQuality(1);  // already configured
    EXPECT_EQ(d->configuredGraphicQualityName(), "High");
    EXPECT_TRUE(d->configuredGraphicQualityMeets(3));
    EXPECT_FALSE(d->configuredGraphicQualityMeets(4));

    // Quality names match without regard to case. An unknown name is logged, leaves the level
    // unchanged and notifies no one, so calls stays at 3.
    d->setConfiguredGraphicQualityByName("veryHIGH");
    EXPECT_EQ(d->configuredGraphicQualityName(), "VeryHigh");
    d->setConfiguredGraphicQualityByName("Ultra");
    EXPECT_TRUE(log.contains("GameEngineDevice: Invalid graphic quality in setConfiguredGraphicQualityByName"));
    EXPECT_EQ(d->configuredGraphicQualityName(), "VeryHigh");
    EXPECT_EQ(observer->calls, 3);
    d->unRegisterGraphicQualityChangeObserver(observer);
    // After unregistering, changes no longer reach the observer.
    d->setConfiguredGraphicQuality(2);
    EXPECT_EQ(observer->calls, 3);

    // A new device reads the stored level when first asked.
    GameEngineStorage::Instance()->setValueForKeyIntValue("GraphicQuality", 1);
    // The fresh device reads the stored value 1 and reports it as Low.
    auto fresh = makeRef<GameEngineDevice>();
    EXPECT_EQ(fresh->configuredGraphicQualityName(), "Low");
}

// Versions compare number by number, not as text: 10.3.4 is above 9.0, and 8.4 is below 8.10.
// Missing parts count as zero, so "9" equals "9.0.0". An empty version asked for is always met.
TEST(Device, SystemVersionQuestionsAnswerFromTheProfile) {
    struct Case {
        const char* system;
        const char* asked;
        bool orGreater;
        bool nineOrHigher;
    };
    const Case cases[] = {
        {"7.1.2", "7.0", true, false},    {"7.1.2", "7.1.2", true, false}, {"7.1.2", "7.1.3", false, false},
        {"7.1.2", "8", false, false},     {"10.3.4", "9.0", true, true},  // 10 is above 9, not below it
        {"10.3.4", "10.3.10", false, true}, {"9", "9.0.0", true, true},    {"8.4", "8.10", false, false},
        {"9.0", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " vs " + c.asked);
        DeviceProfile profile = phone("iPhone5,2");
        profile.systemVersion = c.system;
        Ref<GameEngineDevice> d = deviceFor(profile);
        EXPECT_EQ(d->isIOSVersionOrGreater(c.asked), c.orGreater);
        EXPECT_EQ(d->isIOS9OrHigher(), c.nineOrHigher);
    }
    // The profiles a player picks report the versions their hardware ran.
    for (auto [name, nine] : {std::pair{"iphone4", false}, std::pair{"iphone5", true}, std::pair{"ipad", true}}) {
        DeviceProfile::setCurrent(name);
        EXPECT_TRUE(makeRef<GameEngineDevice>()->isIOSVersionOrGreater("7.0")) << name;
        EXPECT_EQ(makeRef<GameEngineDevice>()->isIOS9OrHigher(), nine) << name;
    }
}

// With no converter installed, touch points pass through unchanged. The installed lambda flips y
// against 320, so 20 becomes 300.
TEST(Device, RendererHooks) {
    GameEngineDevice* d = GameEngineDevice::Instance();
    EXPECT_EQ(d->convertTouchToLogical({10, 20}), (CGPoint{10, 20}));
    GameEngineDevice::setTouchConverter([](CGPoint p) { return CGPoint{p.x, 320 - p.y}; });
    EXPECT_EQ(d->convertTouchToLogical({10, 20}), (CGPoint{10, 300}));

    // The array starts at -1 so a call that never reached the setter would show.
    float rgba[4] = {-1, -1, -1, -1};
    GameEngineDevice::setClearColorSetter([&](float r, float g, float b, float a) {
        rgba[0] = r, rgba[1] = g, rgba[2] = b, rgba[3] = a;
    });
    // The byte colour is stored as given and handed to the clear-colour setter divided by 255. For
    // example, 51 becomes 0.2.
    d->setBackgroundColor(ccColor4B{255, 0, 51, 255});
    EXPECT_EQ(d->backgroundColor(), (ccColor4B{255, 0, 51, 255}));
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[1], 0.0f);
    EXPECT_FLOAT_EQ(rgba[2], 0.2f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}

}  // namespace
