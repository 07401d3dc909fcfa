// The interstitial campaigns and their frameworks: the campaign and
// mediation filters, the visit count, the policies, the rewarded-video
// request, the mediation framework's music handling and its weak target.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../../SoundEngine/SoundTestFiles.h"
#include "AdsTestSupport.h"
#include "CCNode.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineInterstitial.h"
#include "GameEngineInterstitialAmazonAds.h"
#include "GameEngineInterstitialHeyzap.h"
#include "GameEngineInterstitialNewsfeed.h"
#include "GameEngineSettings.h"
#include "GameEngineStorage.h"
#include "InterstitialTestSupport.h"
#include "Log.h"

using namespace ads_test;

namespace {

// A banner exists (so interstitials are not disabled), the mediation
// framework is switched on, and the campaigns are the given ones.
Value config(Value::Array campaigns, bool banner = true, bool free = false) {
    Value ads = banner ? Value::dictionary({{"AdmobID", "unit-1"}, {"ShowAlways", true}})
                       : Value::dictionary({{"AdmobID", "unit-1"}, {"ShowNever", true}});
    return Value::dictionary(
        {{"Ads", ads},
         {"Pricing", Value::dictionary({{"AppIsFreeOnAppStore", free}})},
         {"Interstitial",
          Value::dictionary({{"Configuration", Value::dictionary({{"Heyzap", Value::dictionary({{"Enabled", true}})}})},
                             {"Campaigns", Value(std::move(campaigns))}})}});
}

Value campaign(const std::string& name, Value::Dictionary keys, Value::Array mediation = {}) {
    Value c(std::move(keys));
    c.set("Name", name);
    if (!mediation.empty()) c.set("Mediation", Value(std::move(mediation)));
    return c;
}

Value entry(const std::string& framework, Value::Dictionary keys = {}) {
    Value e(std::move(keys));
    e.set("Framework", framework);
    return e;
}

int visits(const std::string& tag) { return GameEngineStorage::Instance()->getIntValueForKey("VideoAdCount_" + tag); }

}  // namespace

// Each case makes one campaign either fail exactly one filter or pass them all, and checks both
// the verdict and the log line naming the reason, so a wrong verdict from a different filter shows
// up as a missing line.
TEST(InterstitialTest, CampaignFiltersRejectInOrderWithTheirLines) {
    // The banner, free and visits fields default to a shown banner, a paid install and an
    // unvisited Menu, so most cases only spell out the campaign keys and the expected line.
    struct Case {
        const char* what;
        Value::Dictionary keys;
        bool accepted;
        const char* line;  // expected in the log
        bool banner = true;
        bool free = false;
        int visits = 0;
    };
    // Worked numbers: ShowAfterRequests 3 with 1 stored visit is rejected with "(3/1)", while 6
    // stored visits, a multiple of 3, pass. MinAppVersion "1.10" rejects app version 1.9, so
    // versions compare per component and not as decimals. CountriesExclude "us" beats
    // CountriesInclude "US, DE". Locations "menu" and "Summary,ALL" match the tag "Menu", so
    // location names ignore case. The "iphone5" world reports the device family 'iPhone'.
    const Case cases[] = {
        {"not enabled", {{"Enabled", false}, {"Locations", "All"}}, false, "because its not enabled"},
        {"disabled", {{"Disabled", true}, {"Locations", "All"}}, false, "because its disabled"},
        {"no banner: ads disabled", {{"Locations", "All"}}, false, "because Ads disabled by video watching", false},
        {"exempt from the disable",
         {{"Locations", "All"}, {"IgnoreAdsDisabled", true}},
         true,
         "matches all filter configuration",
         false},
        {"paid excluded", {{"AppInstallTypeExclude", "paid"}, {"Locations", "All"}}, false,
         "because app was installed as paid but campaign excludes paid apps"},
        {"free not included",
         {{"AppInstallTypeInclude", "Paid"}, {"Locations", "All"}},
         false,
         "because app was installed as free but campaign excludes free apps",
         true,
         true},
        {"country excluded over included",
         {{"CountriesInclude", "US, DE"}, {"CountriesExclude", "us"}, {"Locations", "All"}},
         false,
         "because campaign doesn't target 'US'"},
        {"device family", {{"DeviceFamilyInclude", "iPad"}, {"Locations", "All"}}, false,
         "because campaign doesn't target device 'iPhone'"},
        {"version too low", {{"MinAppVersion", "1.10"}, {"Locations", "All"}}, false,
         "because app version (1.9) to low (1.10)"},
        {"version too high", {{"MaxAppVersion", "1.8.9"}, {"Locations", "All"}}, false,
         "because app version (1.9) to high (1.8.9)"},
        {"no locations", {}, false, "because no locations have been specified"},
        {"other location", {{"Locations", "Pause, Summary"}}, false, "because location doesn't match (Menu/Pause, Summary)"},
        {"count not reached", {{"Locations", "menu"}, {"ShowAfterRequests", 3}}, false,
         "because show count not reached yet (3/1)", true, false, 1},
        {"count reached", {{"Locations", "Menu"}, {"ShowAfterRequests", 3}}, true, "matches all filter", true, false, 6},
        {"every visit", {{"Locations", "Summary,ALL"}, {"ShowAfterRequests", 0}}, true, "matches all filter", true,
         false, 1},
        {"paid included", {{"AppInstallTypeInclude", "Paid,Free"}, {"Locations", "All"}}, true, "matches all filter"},
    };
    // A new AdsWorld per case keeps stored counters and singleton state from one case out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsWorld world("iphone5", "1.9");
        // No campaigns are configured; the campaign under test goes straight to
        // checkCampaignSuitable, so only the ads, pricing and Heyzap settings of the configuration
        // matter.
        configure(config({}, c.banner, c.free));
        // Seeds the Menu counter that the ShowAfterRequests filter compares against.
        GameEngineStorage::Instance()->setValueForKeyIntValue("VideoAdCount_Menu", c.visits);
        GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
        // The country filters compare against this code, which yields the 'US' in the expected
        // country line.
        engine->setCountryCode("US");
        LogCapture log;
        // Passing "Menu" makes this a location request; the std::nullopt call below is a named
        // request, which skips the location and count filters.
        EXPECT_EQ(engine->checkCampaignSuitable(campaign("C", c.keys), std::string("Menu")), c.accepted);
        EXPECT_TRUE(log.contains(c.line));
        // A named request has no location: no location or count test.
        if (!c.accepted && std::string(c.line).find("location") != std::string::npos)
            EXPECT_TRUE(engine->checkCampaignSuitable(campaign("C", c.keys), std::nullopt));
    }
}

TEST(InterstitialTest, MediationFiltersSkipWithTheirLines) {
    // One MediationDouble outlives every case's world; each case only sets its readiness flags
    // before the check.
    MediationDouble mediation;
    struct Case {
        const char* what;
        Value entry;
        bool video;
        bool ready;
        const char* line;
        // The number of candidate frameworks checkCampaignMediation should report for the single
        // entry, either 0 or 1.
        int added;
    };
    // AmazonAds counts as not switched on because config() enables only Heyzap under
    // Configuration. With video set, the readiness test switches from interstitials to rewarded
    // videos, which gives the "no video" line instead of "no interstitial".
    const Case cases[] = {
        {"unknown framework", entry("Nope"), false, true, "Skip framework 'Nope' because framework is not available", 0},
        {"not switched on", entry("AmazonAds"), false, true, "because framework is not initialized with this configuration", 0},
        {"entry not enabled", entry("Heyzap", {{"Enabled", false}}), false, true, "Skip framework 'Heyzap' because its not enabled", 0},
        {"entry disabled", entry("Heyzap", {{"Disabled", true}}), false, true, "because its disabled", 0},
        {"paid excluded", entry("Heyzap", {{"AppInstallTypeExclude", "Paid"}}), false, true,
         "because app was installed as paid but framework excludes paid apps", 0},
        {"country", entry("Heyzap", {{"CountriesInclude", "DE"}}), false, true, "because framework doesn't target 'US'", 0},
        {"too low", entry("Heyzap", {{"MinAppVersion", "2"}}), false, true, "because app version (1.9) to low (2)", 0},
        {"too high", entry("Heyzap", {{"MaxAppVersion", "1.1"}}), false, true, "because app version (1.9) to high (1.1)", 0},
        {"no interstitial", entry("Heyzap"), false, false, "because no interstitial available at the moment", 0},
        {"no video", entry("Heyzap"), true, false, "because no video available at the moment", 0},
        {"ready", entry("Heyzap"), false, true, "-------> Select as candidate framework 'Heyzap' from campaign 'C'", 1},
        {"rewarded ready", entry("Heyzap"), true, true, "Select as candidate framework 'Heyzap'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsWorld world("iphone5", "1.9");
        configure(config({}));
        GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
        engine->setCountryCode("US");
        mediation.service->interstitialReady = c.ready;
        // Rewarded readiness needs both flags, so "no video" leaves both false and "rewarded
        // ready" sets both true.
        mediation.service->rewardedReady = c.ready && c.video;
        LogCapture log;
        // The second argument picks rewarded-video readiness over interstitial readiness for the
        // entries of campaign C.
        EXPECT_EQ(engine->checkCampaignMediation(campaign("C", {}, {c.entry}), c.video), c.added);
        EXPECT_TRUE(log.contains(c.line));
    }

    // The free-install line, and a framework that an earlier campaign of the
    // same request already took.
    AdsWorld world("iphone5", "1.9");
    // free = true makes the install type free, so an entry including only "Paid" is skipped.
    configure(config({}, true, true));
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    mediation.service->interstitialReady = true;
    LogCapture log;
    EXPECT_EQ(engine->checkCampaignMediation(campaign("F", {}, {entry("Heyzap", {{"AppInstallTypeInclude", "Paid"}})}),
                                             false),
              0);
    EXPECT_TRUE(log.contains("because app was installed as free but framework excludes free apps"));
    // Campaign A takes Heyzap as a candidate, and the framework remembers it.
    EXPECT_EQ(engine->checkCampaignMediation(campaign("A", {}, {entry("Heyzap")}), false), 1);
    // B asks for the same framework within the same request and gets nothing, because a framework
    // is a candidate for at most one campaign per request.
    EXPECT_EQ(engine->checkCampaignMediation(campaign("B", {}, {entry("Heyzap")}), false), 0);
    EXPECT_TRUE(log.contains("Skip framework 'Heyzap' because already selected by other campaign"));
    // The framework keeps the name of the first campaign that selected it.
    EXPECT_EQ(engine->interstitialHeyzap()->selectedCampaignName(), std::optional<std::string>("A"));
}

// Counts a Menu visit on each show and shows only when the counter reaches a multiple of
// ShowAfterRequests. A visit on which no framework is ready is left uncounted.
TEST(InterstitialTest, EveryThirdVisitShowsAndANotReadyVisitIsNotCounted) {
    MediationDouble mediation;
    AdsWorld world;
    configure(config({campaign("Menus", {{"Locations", "Menu"}, {"ShowAfterRequests", 3}}, {entry("Heyzap")})}));
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    auto screen = makeRef<CCNode>();
    mediation.service->interstitialReady = true;
    std::vector<int> shownOn;
    // Nine visits with hide() after each; with ShowAfterRequests 3 and Heyzap ready, shows happen
    // on visits 3, 6 and 9.
    for (int visit = 1; visit <= 9; ++visit) {
        size_t before = mediation.service->count("show interstitial");
        engine->show(screen.get(), "Menu", 100);
        if (mediation.service->count("show interstitial") > before) shownOn.push_back(visit);
        engine->hide();
    }
    EXPECT_EQ(shownOn, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(visits("Menu"), 9);
    // The framework that showed is stored per location under the tag-suffixed key.
    EXPECT_EQ(GameEngineStorage::Instance()->getStringValueForKey("MediationLastFramework_Menu"),
              std::optional<std::string>("Heyzap"));

    // Visits 10 and 11 count; on the 12th nothing is ready, so it does not
    // count and the next visit gets the same chance.
    engine->show(screen.get(), "Menu", 100);
    // The 10th and 11th visits are counted (counter 11) but not multiples of 3, so nothing shows
    // and no hide is needed.
    engine->show(screen.get(), "Menu", 100);
    mediation.service->interstitialReady = false;
    LogCapture log;
    // On the 12th visit the counter would reach 12, a multiple of 3, but nothing is ready, so the
    // count stays at 11.
    engine->show(screen.get(), "Menu", 100);
    EXPECT_TRUE(log.contains("Don't count location visit because no framework had interstitials ready"));
    EXPECT_EQ(visits("Menu"), 11);
    mediation.service->interstitialReady = true;
    size_t before = mediation.service->count("show interstitial");
    // With Heyzap ready again, this visit becomes count 12 and shows, so the skipped chance is not
    // lost.
    engine->show(screen.get(), "Menu", 100);
    EXPECT_EQ(mediation.service->count("show interstitial"), before + 1);
    EXPECT_EQ(visits("Menu"), 12);

    // A non-exclusive campaign's missing frameworks leave the visit counted.
    configure(config({campaign("Any", {{"Locations", "All"}, {"NonExclusive", true}}, {entry("Heyzap")})}));
    mediation.service->interstitialReady = false;
    const int pauses = visits("Pause");
    // "All" matches Pause; because the campaign is NonExclusive, the visit counts even though no
    // framework is ready.
    engine->show(screen.get(), "Pause", 100);
    EXPECT_EQ(visits("Pause"), pauses + 1);
}

TEST(InterstitialTest, NumbersAndBooleansGivenAsTextCountAsTheirValues) {
    MediationDouble mediation;
    AdsWorld world;
    LogCapture log;
    // "NO" and "YES" are read as booleans and "2" as the number 2, so Off and Gone are skipped and
    // Menus shows every second visit.
    Value c = config({campaign("Off", {{"Locations", "Menu"}, {"Enabled", "NO"}}, {entry("Heyzap")}),
                      campaign("Gone", {{"Locations", "Menu"}, {"Disabled", "YES"}}, {entry("Heyzap")}),
                      campaign("Menus", {{"Locations", "Menu"}, {"ShowAfterRequests", "2"}},
                               {entry("Heyzap", {{"Enabled", "1"}, {"Disabled", "0"}})})});
    // The mediation framework switched on by text as well.
    c.mutableDictionary()["Interstitial"].mutableDictionary()["Configuration"].set(
        "Heyzap", Value::dictionary({{"Enabled", "YES"}, {"RewardedVideosForInterstitial", "NO"}}));
    configure(c);
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    // Enabled "YES" switches the framework on just as true would.
    EXPECT_TRUE(engine->interstitialHeyzap()->frameworkEnabled());
    mediation.service->rewardedReady = true;
    // RewardedVideosForInterstitial "NO" keeps a ready rewarded video from counting as an
    // available interstitial.
    EXPECT_FALSE(engine->interstitialHeyzap()->interstitialAvailable());
    mediation.service->interstitialReady = true;
    auto screen = makeRef<CCNode>();
    std::vector<int> shownOn;
    // Four Menu visits with ShowAfterRequests 2 give shows on visits 2 and 4.
    for (int visit = 1; visit <= 4; ++visit) {
        size_t before = mediation.service->count("show interstitial");
        engine->show(screen.get(), "Menu", 100);
        if (mediation.service->count("show interstitial") > before) shownOn.push_back(visit);
        engine->hide();
    }
    EXPECT_EQ(shownOn, (std::vector<int>{2, 4}));
    // Every one of the four visits re-filters all campaigns, so each skip line appears four times.
    EXPECT_EQ(log.count("Skip campaign 'Off' because its not enabled"), 4u);
    EXPECT_EQ(log.count("Skip campaign 'Gone' because its disabled"), 4u);
}

TEST(InterstitialTest, PoliciesCycleThroughTheCandidates) {
    struct Case {
        const char* policy;
        const char* lastHere;   // "MediationLastFramework_Menu"
        const char* lastAnywhere;  // "MediationLastFramework"
        const char* expected;
    };
    // Policy names ignore case. Priority and unknown policies always take the first candidate, A.
    // CycleLocation takes the candidate after the one stored for Menu, wrapping from C to A, and
    // falls back to A when nothing is stored. CycleGlobal reads only the location-free key: with B
    // stored there it picks C, and with A stored globally and nothing stored for Menu it still
    // picks B.
    const Case cases[] = {
        {"Priority", "A", "A", "A"},
        {"cyclelocation", "A", "A", "B"},
        {"CycleLocation", "B", "C", "C"},
        {"CycleLocation", "C", "C", "A"},  // past the end: the first again
        {"CycleLocation", nullptr, nullptr, "A"},
        {"CycleGlobal", "A", "A", "B"},
        {"CycleGlobal", "A", "B", "C"},  // B last shown elsewhere
        {"CycleGlobal", "B", "C", "A"},
        {"CycleGlobal", nullptr, "A", "B"},
        {"Unknown", "A", "A", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " here " + (c.lastHere ? c.lastHere : "-") + " anywhere " +
                     (c.lastAnywhere ? c.lastAnywhere : "-"));
        AdsWorld world;
        // A, B and C are not built-in frameworks; the entries only work because CountingFramework
        // instances with these names are registered below.
        configure(config({campaign("Menus", {{"Locations", "Menu"}, {"Policy", c.policy}},
                                   {entry("A"), entry("B"), entry("C")})}));
        GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
        // The map holds the references, so every framework stays alive through the show and the
        // checks.
        std::map<std::string, Ref<CountingFramework>> frameworks;
        for (const char* name : {"A", "B", "C"}) {
            frameworks[name] = makeRef<CountingFramework>(name);
            engine->addInterstitial(frameworks[name].get());
        }
        GameEngineStorage* store = GameEngineStorage::Instance();
        if (c.lastHere) store->setValueForKeyStringValue("MediationLastFramework_Menu", std::string(c.lastHere));
        if (c.lastAnywhere) store->setValueForKeyStringValue("MediationLastFramework", std::string(c.lastAnywhere));
        auto screen = makeRef<CCNode>();
        engine->show(screen.get(), "Menu", 100);
        // Exactly one framework shows, the one the policy picked.
        for (const auto& [name, f] : frameworks) EXPECT_EQ(f->shows, name == c.expected ? 1 : 0) << name;
        // Both the global and the per-location keys record the shown framework, whatever the
        // policy.
        EXPECT_EQ(store->getStringValueForKey("MediationLastFramework"), std::optional<std::string>(c.expected));
        EXPECT_EQ(store->getStringValueForKey("MediationLastFramework_Menu"), std::optional<std::string>(c.expected));
    }
}

TEST(InterstitialTest, TheNewsFeedIsHandedEveryRequestBeforeThePolicyChooses) {
    AdsWorld world;
    // Both campaigns match every location, and Second comes last, so its CycleGlobal policy rules
    // the request; Newsfeed is one of Second's entries.
    configure(config({campaign("First", {{"Locations", "All"}}, {entry("A")}),
                      campaign("Second", {{"Locations", "All"}, {"Policy", "CycleGlobal"}}, {entry("B"), entry("Newsfeed")})}));
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    auto a = makeRef<CountingFramework>("A"), b = makeRef<CountingFramework>("B");
    engine->addInterstitial(a.get());
    engine->addInterstitial(b.get());
    auto screen = makeRef<CCNode>();
    LogCapture log;
    // Summary is matched by "All" in both campaigns.
    engine->show(screen.get(), "Summary", 100);
    // The news feed is handed every request first; the last matching
    // campaign's policy rules the whole request.
    EXPECT_TRUE(log.contains("Show NonExlusiveAlways interstitial: Newsfeed"));
    // Three candidates: A from First, and B and Newsfeed from Second.
    EXPECT_TRUE(log.contains("Selected interstitials: 3, policy: CycleGlobal"));
    EXPECT_TRUE(engine->interstitialNewsfeed()->selected());
    // With no framework stored anywhere, CycleGlobal picks A, and B stays unshown.
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(b->shows, 0);
    // Hiding clears the selection and forgets the screen.
    engine->hide();
    // hide() drops the news feed's selection and resets the layer to null and z to -1.
    EXPECT_FALSE(engine->interstitialNewsfeed()->selected());
    EXPECT_EQ(engine->layer(), nullptr);
    EXPECT_EQ(engine->z(), -1);
}

TEST(InterstitialTest, VideoWatchIgnoresLocationsRestoresTheTagAndCallsALiveTargetOnly) {
    MediationDouble mediation;
    AdsWorld world;
    // VideoWatch has no Locations and a count of 5, yet it shows through showCampaign, because
    // named requests skip both filters. Menus needs 100 visits, so the Menu visit below shows
    // nothing.
    configure(config({campaign("VideoWatch", {{"ShowAfterRequests", 5}}, {entry("Heyzap")}),
                      campaign("Menus", {{"Locations", "Menu"}, {"ShowAfterRequests", 100}}, {entry("Heyzap")})}));
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    GameEngineInterstitialHeyzap* heyzap = engine->interstitialHeyzap();
    auto screen = makeRef<CCNode>();
    // Sets the current tag to Menu, which the named requests must leave in place.
    engine->show(screen.get(), "Menu", 100);

    // Nothing ready: NO, and the target is never told.
    int watched = 0;
    auto garage = makeRef<CCNode>();
    // The name matches "VideoWatch" despite its case; nothing is ready, so the call returns false
    // and the callback never runs.
    EXPECT_FALSE(engine->showCampaign("videowatch", garage.get(), [&](bool ok) { watched += ok; }));
    EXPECT_EQ(engine->tag(), std::optional<std::string>("Menu"));

    mediation.service->rewardedReady = true;
    EXPECT_TRUE(engine->showCampaign("VideoWatch", garage.get(), [&](bool ok) { watched += ok; }));
    EXPECT_EQ(mediation.service->count("show rewarded"), 1u);
    EXPECT_EQ(engine->tag(), std::optional<std::string>("Menu"));
    // The shown framework is stored under the campaign name as tag, while the Menu key stays
    // absent because the Menu visit showed nothing.
    EXPECT_EQ(GameEngineStorage::Instance()->getStringValueForKey("MediationLastFramework_VideoWatch"),
              std::optional<std::string>("Heyzap"));
    EXPECT_FALSE(GameEngineStorage::Instance()->hasKey("MediationLastFramework_Menu"));
    // Completing the video calls the callback with true once, so watched goes from 0 to 1.
    heyzap->didCompleteAdWithTag("");
    EXPECT_EQ(watched, 1);

    // The garage goes away before the video ends: nobody is called.
    EXPECT_TRUE(engine->showCampaign("VideoWatch", garage.get(), [&](bool ok) { watched += ok; }));
    // Dropping the last reference to the garage clears the framework's target, so it holds the
    // target weakly.
    garage = nullptr;
    EXPECT_EQ(heyzap->target(), nullptr);
    // Completion finds no target, so the callback is not called and watched stays 1.
    heyzap->didCompleteAdWithTag("");
    EXPECT_EQ(watched, 1);
}

TEST(InterstitialTest, FrameworksSwitchOnByConfiguration) {
    MediationDouble mediation;
    AdsWorld world("iphone5", "1.9");
    LogCapture log;
    // An empty Configuration leaves Heyzap off and its service never asked, while the news feed is
    // on without any entry.
    configure(Value::dictionary({{"Interstitial", Value::dictionary({{"Configuration", Value::dictionary()}})}}));
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    EXPECT_FALSE(engine->interstitialHeyzap()->frameworkEnabled());
    EXPECT_TRUE(mediation.service->asked.empty());
    EXPECT_TRUE(engine->interstitialNewsfeed()->frameworkEnabled());

    auto conf = [](Value heyzap, Value amazon) {
        return Value::dictionary({{"Interstitial", Value::dictionary({{"Configuration",
                                                                       Value::dictionary({{"Heyzap", heyzap},
                                                                                          {"AmazonAds", amazon}})}})}});
    };
    // Heyzap's minimum 1.10 is above 1.9 and AmazonAds' maximum 1.8 is below it, so neither is
    // initialized, each with its own log line.
    configure(conf(Value::dictionary({{"Enabled", true}, {"MinAppVersion", "1.10"}}),
                   Value::dictionary({{"Enabled", true}, {"MaxAppVersion", "1.8"}})));
    EXPECT_TRUE(log.contains("Don't initialize framework 'Heyzap' because app version (1.9) to low (1.10)"));
    EXPECT_TRUE(log.contains("Don't initialize framework 'AmazonAds' because app version (1.9) to high (1.8)"));
    // MediatedNetworks lists "amazonads" in lower case after a space, and that is enough to keep
    // AmazonAds from initializing on its own.
    configure(conf(Value::dictionary({{"Enabled", true}, {"MediatedNetworks", "admob, amazonads"},
                                      {"RewardedVideosForInterstitial", false}}),
                   Value::dictionary({{"Enabled", true}})));
    EXPECT_TRUE(log.contains("Don't initialize framework 'AmazonAds' because mediated by heyzap"));
    EXPECT_FALSE(engine->interstitialAmazonAds()->frameworkEnabled());
    GameEngineInterstitialHeyzap* heyzap = engine->interstitialHeyzap();
    EXPECT_TRUE(heyzap->frameworkEnabled());
    // Heyzap starts its service once with the publisher id and registers itself as the service's
    // delegate.
    EXPECT_EQ(mediation.service->count(std::string("start ") + kMediationPublisherId), 1u);
    EXPECT_EQ(mediation.service->delegate(), heyzap);
    // With rewarded videos kept out of interstitials, a ready video alone is not enough.
    mediation.service->rewardedReady = true;
    // RewardedVideosForInterstitial false: a ready video makes videoAvailable true but not
    // interstitialAvailable.
    EXPECT_FALSE(heyzap->interstitialAvailable());
    EXPECT_TRUE(heyzap->videoAvailable());
    // Switched on stays on; started once per process.
    configure(conf(Value::dictionary(), Value::dictionary()));
    EXPECT_TRUE(heyzap->frameworkEnabled());
    // Reconfiguring without Enabled and calling initInterstitial directly both leave the start
    // count at 1.
    heyzap->initInterstitial();
    EXPECT_EQ(mediation.service->count(std::string("start ") + kMediationPublisherId), 1u);
    // The inert framework is never ready.
    EXPECT_FALSE(engine->interstitialAmazonAds()->interstitialAvailable());
}

TEST(InterstitialTest, MusicStopsForAnAdAndPlaysAgainAtItsVolume) {
    MediationDouble mediation;
    AdsWorld world;
    // The last argument 0 keeps any value already set; "null" picks OpenAL Soft's null output
    // driver, so music plays without an audio device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Writes theme.wav into the bundle folder, where playBackgroundMusic finds it by bare name.
    ASSERT_TRUE(writeSine(world.folders.bundle.file("theme.wav"), kWav16, 2, 44100, 88200));
    GameEngineInterstitialHeyzap* heyzap = GameEngineInterstitial::Instance()->interstitialHeyzap();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playBackgroundMusic("theme.wav", true);
    audio->setBackgroundMusicVolume(0.5f);
    ASSERT_TRUE(audio->backgroundMusicPlaying());

    // Showing an ad stops the music and remembers its file and volume.
    heyzap->didShowAdWithTag("");
    EXPECT_FALSE(audio->backgroundMusicPlaying());
    heyzap->didShowAdWithTag("");  // a second report keeps what was remembered first
    // The volume change during the ad is overwritten at hide by the 0.5 remembered at the first
    // show.
    audio->setBackgroundMusicVolume(0.1f);
    heyzap->didHideAdWithTag("");
    EXPECT_TRUE(audio->backgroundMusicPlaying());
    EXPECT_EQ(audio->backgroundMusicFile(), "theme.wav");
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.5f);
    EXPECT_GE(mediation.service->count("fetch interstitial"), 1u);  // the next ad is fetched at once

    // Music that was off stays off.
    audio->stopBackgroundMusic();
    // With music stopped before the ad, nothing was remembered, so hiding the ad starts no music.
    heyzap->didShowAdWithTag("");
    heyzap->didHideAdWithTag("");
    EXPECT_FALSE(audio->backgroundMusicPlaying());
}

TEST(InterstitialTest, WithoutConfigurationNothingShowsAndTheVisitCounts) {
    AdsWorld world;
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    auto screen = makeRef<CCNode>();
    // No configuration: nothing can show, yet the Pause visit is counted.
    engine->show(screen.get(), "Pause", 100);
    EXPECT_EQ(visits("Pause"), 1);
    EXPECT_FALSE(engine->showCampaign("VideoWatch", screen.get(), [](bool) {}));
    // A configuration arriving while the screen is up repeats its visit.
    configure(config({campaign("All", {{"Locations", "All"}})}));
    // Configuring while the Pause screen is still up repeats that visit, bringing the count to 2.
    EXPECT_EQ(visits("Pause"), 2);
    engine->hide();
    // After hide() there is no screen up, so a new configuration repeats no visit and the count
    // stays 2.
    configure(config({}));
    EXPECT_EQ(visits("Pause"), 2);
}
