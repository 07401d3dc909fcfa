// The banner manager: where the banner shows (configuration x location x
// overlay x temporary disable), its size and place per device, the provider
// choice, the disable window and the visibility observers.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "GameEngineAds.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "Log.h"

using namespace ads_test;

namespace {

// Any ads dictionary without an AdmobID gets "unit-1", which the size test expects as the banner's
// unit id.
Value adsConfig(Value::Dictionary ads) {
    Value a(std::move(ads));
    if (!a.contains("AdmobID")) a.set("AdmobID", "unit-1");
    return Value::dictionary({{"Ads", a}});
}

// What the player sees: no banner view at all, a hidden one, or one on
// screen at the top or the bottom.
std::string seen(GameEngineAds* ads) {
    GameEngineAdsAdmob* admob = ads->bannerAdmob();
    // The answer is "none" when the active provider is not the banner service or it has no banner
    // view.
    if (ads->bannerActive() != admob || !admob->bannerView()) return "none";
    if (!ads->adsVisible()) return "hidden";
    return admob->adPosition() == GameEngineAdsBase::kPositionBottom ? "bottom" : "top";
}

// Counts visibility callbacks and runs an optional hook from inside each one, so the hook can
// change the observer list during notification.
struct Observer : Object, GameEngineAdsObserver {
    int calls = 0;
    std::function<void(Observer*)> hook;
    void adVisabilityChanged() override {
        ++calls;
        if (hook) hook(this);
    }
};

}  // namespace

TEST(AdsTest, BannerFollowsConfigurationLocationOverlayAndDisable) {
    const Value::Dictionary placed{{"ShowAlways", true},
                                   {"ShowLocations", "MainMenu, Pause"},
                                   {"ShowLocationsBottom", "Game"}};
    Value::Dictionary excluded = placed;
    // Exclusions are compared without regard to case, so "mainmenu" excludes "MainMenu" even
    // though it is also listed for inclusion.
    excluded["ShowLocationsExclude"] = "Shop,mainmenu";
    excluded["ShowLocations"] = "MainMenu,Pause,Shop";
    const Value::Dictionary everywhere{{"ShowAlways", true}, {"ShowLocationsExclude", "Shop"}};
    const Value::Dictionary never{{"ShowNever", true}, {"ShowLocations", "all"}};
    const Value::Dictionary amazonOnly{{"AdmobID", Value()}, {"AmazonID", "a-1"}, {"ShowAlways", true}};
    // Versions compare part by part as numbers. The running 1.9.10 is below 1.10 because 9 < 10,
    // and above 1.9.9 because 10 > 9.
    const Value::Dictionary tooOld{{"ShowAlways", true}, {"MinAppVersion", "1.10"}};
    const Value::Dictionary tooNew{{"ShowAlways", true}, {"MaxAppVersion", "1.9.9"}};
    const Value::Dictionary allBottom{{"ShowAlways", true}, {"ShowLocationsBottom", "all"}, {"ShowLocations", "x"}};
    const Value::Dictionary bannerOnly{{"ShowAlways", true}, {"TemporarlyDisable", "Interstitial"}};

    struct Case {
        const char* what;
        Value::Dictionary ads;
        const char* location;  // nullptr: never set
        bool forceHide;
        bool disabled;  // "AdsDisabledUntil" in the future
        const char* expected;
    };
    const Case cases[] = {
        {"listed top", placed, "MainMenu", false, false, "top"},
        {"space after comma", placed, "Pause", false, false, "top"},
        {"listed bottom", placed, "Game", false, false, "bottom"},
        {"not listed", placed, "Shop", false, false, "hidden"},
        {"no location yet", placed, nullptr, false, false, "top"},
        {"overlay", placed, "MainMenu", true, false, "hidden"},
        {"disabled for a while", placed, "Game", false, true, "hidden"},
        {"disable leaves banners out", bannerOnly, "Game", false, true, "top"},
        {"exclude wins, any case", excluded, "MainMenu", false, false, "hidden"},
        {"exclude wins over include", excluded, "Shop", false, false, "hidden"},
        {"no include list: everywhere", everywhere, "Shop", false, false, "top"},
        {"bottom all", allBottom, "Summary", false, false, "bottom"},
        {"never", never, "MainMenu", false, false, "none"},
        {"provider without banner", amazonOnly, "MainMenu", false, false, "none"},
        {"version below range", tooOld, "MainMenu", false, false, "none"},
        {"version above range", tooNew, "MainMenu", false, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case on the iphone5 running 1.9.10, so no manager state carries
        // over between cases.
        AdsWorld world("iphone5", "1.9.10");
        Value::Dictionary ads = c.ads;
        Value config = adsConfig(ads);
        if (ads.count("AdmobID") && ads.at("AdmobID").isNull()) config.mutableDictionary()["Ads"].erase("AdmobID");
        configure(config);
        // The disable date lies 60 s ahead of the clock, so the window is still open when the
        // banner is checked.
        if (c.disabled)
            GameEngineStorage::Instance()->setValueForKeyDateValue("AdsDisabledUntil",
                                                                   Value::Date::fromUnix(Clock::unixTime() + 60));
        GameEngineAds* ads_ = GameEngineAds::Instance();
        // A null location leaves the manager with no location set, and that case still shows the
        // banner at the top.
        if (c.location) ads_->setLocation(c.location);
        ads_->setForceHide(c.forceHide);
        EXPECT_EQ(seen(ads_), c.expected);
    }
}

TEST(AdsTest, BannerSizeComesFromTheDeviceAndIsCentred) {
    struct Case {
        const char* device;
        const char* sizeKey;  // nullptr: the device's default
        const char* sizeText;
        CGRect top;
    };
    // Each banner is centred on the screen's width. On the 480-point iphone4, (480 - 320) / 2 =
    // 80. On the 568-point iphone5, (568 - 468) / 2 = 50. On the 1024-point ipad, (1024 - 728) / 2
    // = 148. A banner wider than the screen gets a negative x: (568 - 728) / 2 = -80. The unknown
    // "huge" gives the same 320 x 50 as "Smart".
    const Case cases[] = {
        {"iphone4", nullptr, nullptr, {{80, 0}, {320, 50}}},
        {"iphone5", nullptr, nullptr, {{50, 0}, {468, 60}}},
        {"ipad", nullptr, nullptr, {{148, 0}, {728, 90}}},
        {"iphone5", "AdSizeForIPhone5", "LARGE", {{-80, 0}, {728, 90}}},
        {"iphone5", "AdSizeForIPhone5", "Smart", {{124, 0}, {320, 50}}},
        {"iphone5", "AdSizeForIPhone5", "huge", {{124, 0}, {320, 50}}},
        {"iphone4", "AdSizeForIPhone", "Normal", {{6, 0}, {468, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + (c.sizeText ? c.sizeText : "default"));
        AdsWorld world(c.device);
        Value::Dictionary ads{{"ShowAlways", true}, {"ShowLocations", "MainMenu"}, {"ShowLocationsBottom", "Game"}};
        if (c.sizeKey) ads[c.sizeKey] = c.sizeText;
        configure(adsConfig(ads));
        GameEngineAds* manager = GameEngineAds::Instance();
        manager->setLocation("MainMenu");
        ASSERT_NE(manager->bannerAdmob()->bannerView(), nullptr);
        EXPECT_EQ(manager->bannerAdmob()->bannerView()->frame(), c.top);
        EXPECT_EQ(manager->getAdRect(), c.top);
        EXPECT_EQ(manager->bannerAdmob()->bannerView()->adUnitID(), "unit-1");
        EXPECT_TRUE(manager->bannerAdmob()->bannerView()->attached());
        // At the bottom the same banner moves down to the screen's edge.
        manager->setLocation("Game");
        const CGRect bottom = manager->bannerAdmob()->bannerView()->frame();
        const double height = GameEngineDevice::Instance()->bounds().size.height;
        EXPECT_EQ(bottom.origin.x, c.top.origin.x);
        // At the bottom, y is the screen height minus the banner's height, and x and size stay as
        // they were.
        EXPECT_EQ(bottom.origin.y, height - c.top.size.height);
        EXPECT_EQ(bottom.size, c.top.size);
    }
}

TEST(AdsTest, FreeInstallsAloneGetTheBannerWhenTheConfigurationSaysSo) {
    for (bool free : {true, false}) {
        AdsWorld world;
        // The banner depends on the app being free. A paid install gets no banner view, not just a
        // hidden one.
        Value config = adsConfig({{"ShowIfAppWasInstalledAsFree", true}});
        config.set("Pricing", Value::dictionary({{"AppIsFreeOnAppStore", free}}));
        configure(config);
        GameEngineAds* ads = GameEngineAds::Instance();
        ads->setLocation("MainMenu");
        EXPECT_EQ(seen(ads), free ? "top" : "none") << (free ? "free" : "paid");
        EXPECT_EQ(ads->adsActive(), free);
    }
}

TEST(AdsTest, ADisableWindowEndsAfterItsSeconds) {
    AdsWorld world;
    configure(adsConfig({{"ShowAlways", true}}));
    GameEngineAds* ads = GameEngineAds::Instance();
    ads->setLocation("MainMenu");
    ASSERT_EQ(seen(ads), "top");
    ads->disableAdsForSeconds(60);
    EXPECT_EQ(seen(ads), "hidden");
    // Saved at once: a new run reads the same window.
    auto again = makeRef<GameEngineStorage>();
    again->initWithFile("gamedata.plist");
    EXPECT_TRUE(again->getDateValueForKey("AdsDisabledUntil").has_value());

    // After 59 of the 60 s, 1 s of the window is left.
    Clock::advance(59);
    EXPECT_TRUE(ads->adsTemporarlyDisabled());
    EXPECT_TRUE(ads->adsTemporarlyDisabledForType(GameEngineAds::kTypeInterstitial));
    EXPECT_NEAR(ads->adsTemporarlyDisabledForSeconds(), 1, 1e-6);
    // 61 s in, the window is over and the remaining time reads 0, not a negative number.
    Clock::advance(2);
    EXPECT_FALSE(ads->adsTemporarlyDisabled());
    EXPECT_FALSE(ads->adsTemporarlyDisabledForType(GameEngineAds::kTypeBanner));
    EXPECT_EQ(ads->adsTemporarlyDisabledForSeconds(), 0);
    ads->setLocation("Game");
    EXPECT_EQ(seen(ads), "top");
}

TEST(AdsTest, TheDisableTextChoosesWhichKindsItCovers) {
    struct Case {
        const char* text;  // nullptr: absent
        bool banner, interstitial;
    };
    // The text is read without regard to case and may list kinds separated by commas. Absent or
    // "ALL" covers both kinds, and an unknown kind covers neither.
    const Case cases[] = {{nullptr, true, true},  {"ALL", true, true},         {"banner", true, false},
                          {"Interstitial", false, true}, {"banner,interstitial", true, true}, {"video", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        AdsWorld world;
        Value::Dictionary ads{{"ShowAlways", true}};
        if (c.text) ads["TemporarlyDisable"] = c.text;
        configure(adsConfig(ads));
        GameEngineAds* manager = GameEngineAds::Instance();
        manager->disableAdsForSeconds(60);
        EXPECT_EQ(manager->adsTemporarlyDisabledForType(GameEngineAds::kTypeBanner), c.banner);
        EXPECT_EQ(manager->adsTemporarlyDisabledForType(GameEngineAds::kTypeInterstitial), c.interstitial);
    }
    // Without any banner view everything counts as disabled.
    AdsWorld world;
    // With ShowNever there is no banner view, and the manager still reports ads as disabled. The
    // interstitial is not covered by the "banner" text.
    configure(adsConfig({{"ShowNever", true}, {"TemporarlyDisable", "banner"}}));
    EXPECT_TRUE(GameEngineAds::Instance()->adsTemporarlyDisabled());
    EXPECT_FALSE(GameEngineAds::Instance()->adsTemporarlyDisabledForType(GameEngineAds::kTypeInterstitial));
}

TEST(AdsTest, ReloadsOnRefreshLocationsAndOnBecomingVisible) {
    AdsWorld world;
    configure(adsConfig({{"ShowAlways", true},
                         {"ShowLocations", "MainMenu,Game,Summary"},
                         {"ShowLocationsRefresh", "summary"},
                         {"ReloadOnGetVisible", true}}));
    GameEngineAds* ads = GameEngineAds::Instance();
    GameEngineAdsBannerView* view = ads->bannerAdmob()->bannerView();
    ASSERT_NE(view, nullptr);
    // Creating the banner view loads one ad. Moving between ordinary locations loads no more.
    EXPECT_EQ(view->loadRequests(), 1);  // the first ad
    ads->setLocation("MainMenu");
    ads->setLocation("Game");
    EXPECT_EQ(view->loadRequests(), 1);
    // The refresh list says "summary", but "Summary" matches it, so a second load is made.
    ads->setLocation("Summary");  // listed for refresh, any case
    EXPECT_EQ(view->loadRequests(), 2);
    ads->setForceHide(true);
    // Hiding and then showing again makes the third load, because of ReloadOnGetVisible.
    ads->setForceHide(false);  // visible again after hidden
    EXPECT_EQ(view->loadRequests(), 3);
}

TEST(AdsTest, ProviderChoiceFollowsTheConfiguredIds) {
    AdsWorld world;
    LogCapture log;
    // Both ids: the banner service wins, and its view is removed and made
    // anew every time a view is created.
    Value both = adsConfig({{"AmazonID", "a-1"}, {"ShowAlways", true}});
    configure(both);
    GameEngineAds* ads = GameEngineAds::Instance();
    ASSERT_NE(ads->bannerAdmob()->bannerView(), nullptr);
    // Configuring twice and calling createView once makes three views. Each one after the first
    // replaces the one before, which gives the two removals.
    configure(both);
    ads->createView();
    ASSERT_NE(ads->bannerAdmob()->bannerView(), nullptr);
    EXPECT_EQ(log.count("GameEngineAdsAdmob: banner view created"), 3u);
    EXPECT_EQ(log.count("GameEngineAdsAdmob: banner view removed"), 2u);
    EXPECT_EQ(ads->bannerActive(), ads->bannerAdmob());

    // Amazon's id alone: the banner view goes and the provider without banner takes over.
    configure(Value::dictionary({{"Ads", Value::dictionary({{"AmazonID", "a-1"}, {"ShowAlways", true}})}}));
    EXPECT_EQ(ads->bannerActive(), ads->bannerAmazon());
    EXPECT_EQ(ads->bannerAdmob()->bannerView(), nullptr);
    EXPECT_FALSE(ads->adsVisible());

    // Neither id: no provider at all.
    configure(Value::dictionary({{"Ads", Value::dictionary({{"ShowAlways", true}})}}));
    EXPECT_EQ(ads->bannerActive(), nullptr);
    EXPECT_FALSE(ads->adsToDismissAvailable());
    EXPECT_EQ(ads->getAdRect(), CGRect{});
}

TEST(AdsTest, ConfigurationTextReadsAsItsNumberOrBoolean) {
    // The readers every ad service uses for integers and booleans.
    struct Case {
        Value value;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };
    // Numbers are truncated (2.9 reads as 2), and text is parsed from its leading number after
    // blanks, so " -12x" reads as -12. Values past the int range clamp to INT32_MAX. Words such as
    // "YES" or "false" give an integer of 0 but a boolean. Arrays, dictionaries and dates give
    // neither.
    const Case cases[] = {
        {Value(true), 1, true},        {Value(false), 0, false},      {Value(int64_t(7)), 7, true},
        {Value(2.9), 2, true},         {Value(0.0), 0, false},        {Value("3"), 3, true},
        {Value(" -12x"), -12, true},   {Value("007"), 7, true},       {Value("99999999999"), INT32_MAX, true},
        {Value("YES"), 0, true},       {Value("yes"), 0, true},       {Value("true"), 0, true},
        {Value("NO"), 0, false},       {Value("false"), 0, false},    {Value(""), 0, false},
        {Value::array({"1"}), std::nullopt, std::nullopt},            {Value::dictionary(), std::nullopt, std::nullopt},
        {Value(Value::Date{0}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.stringValue());
        const Value dict = Value::dictionary({{"k", c.value}});
        EXPECT_EQ(ads::intAt(&dict, "k"), c.integer);
        EXPECT_EQ(ads::boolAt(&dict, "k"), c.boolean);
        // isTrue and isFalse are both false for a value that reads as no boolean, so an unreadable
        // switch counts neither way.
        EXPECT_EQ(ads::isTrue(&dict, "k"), c.boolean.value_or(false));
        EXPECT_EQ(ads::isFalse(&dict, "k"), !c.boolean.value_or(true));
    }

    // The banner reads its switches the same way; texts stay texts.
    AdsWorld world;
    GameEngineAds* ads = GameEngineAds::Instance();
    // The location is set before configuring, and each configure call applies the new settings to
    // it.
    ads->setLocation("Shop");
    configure(adsConfig({{"ShowAlways", "YES"}, {"ShowLocations", "Shop"}}));
    EXPECT_EQ(seen(ads), "top");
    configure(adsConfig({{"ShowAlways", "NO"}, {"ShowLocations", "Shop"}}));
    EXPECT_EQ(seen(ads), "none");
    // With a number for the id and an array for the location list, no banner view is made.
    configure(Value::dictionary({{"Ads", Value::dictionary({{"AdmobID", 12},
                                                            {"ShowAlways", true},
                                                            {"ShowLocations", Value::array({"Shop"})}})}}));
    EXPECT_EQ(seen(ads), "none");
    // An Ads entry that is text, not a dictionary, gives no banner.
    configure(Value::dictionary({{"Ads", "all"}}));
    EXPECT_EQ(seen(ads), "none");
}

TEST(AdsTest, ObserversAreToldFromASnapshotAndMayChangeTheList) {
    AdsWorld world;
    configure(adsConfig({{"ShowAlways", true}}));
    GameEngineAds* ads = GameEngineAds::Instance();
    auto a = makeRef<Observer>(), b = makeRef<Observer>(), c = makeRef<Observer>();
    ads->registerObserver(a.get());
    ads->registerObserver(a.get());
    // Registering a second time does not add the observer again and does not notify it again.
    EXPECT_EQ(a->calls, 1);  // told once on registering, kept once
    ads->registerObserver(b.get());
    ads->registerObserver(c.get());
    ads->registerObserver(nullptr);  // ignored
    ads->unregisterObserver(nullptr);
    // Only a, b and c are kept. The null observer is neither added nor removed.
    EXPECT_EQ(ads->notifyTargets().size(), 3u);

    // A unregisters itself and B, and registers a newcomer, from inside the
    // callback: the walk goes on, B is not told, C is.
    auto newcomer = makeRef<Observer>();
    a->hook = [&](Observer* self) {
        ads->unregisterObserver(self);
        ads->unregisterObserver(b.get());
        ads->registerObserver(newcomer.get());
    };
    a->calls = b->calls = c->calls = 0;
    // Hiding the banner notifies from a copy of the list taken before any callback. a removes b
    // before b's turn, so b is skipped, while c is still told. The newcomer is told only on
    // registering.
    ads->setForceHide(true);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 0);
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(newcomer->calls, 1);  // told on registering
    EXPECT_EQ(ads->notifyTargets().size(), 2u);
    EXPECT_FALSE(ads->adsVisible());
    ads->setForceHide(false);
    EXPECT_TRUE(ads->adsVisible());
    // After unhiding, c is told a second time, and the list now holds c and the newcomer.
    EXPECT_EQ(c->calls, 2);
}
