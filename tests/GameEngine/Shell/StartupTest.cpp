/*
 * Checks the engine's start-up and its early services. GameEngineBase::Instance brings the
 * services up in a fixed order that it records in startupJournal. The crash handler writes a mark
 * file, reports a leftover one, and removes it on a clean shutdown. The observer list may be
 * changed while it is being told. The sanity check warns when the bundle has no URL scheme, and a
 * reminder notification is scheduled from the configuration's "Notification" entry. The GL tests
 * use StartupGLTest because start-up makes textures; the others reset singletons between phases.
 */
#include <gtest/gtest.h>

#include "../../scenegraph/TextureTestSupport.h"
#include "AppPaths.h"
#include "Assert.h"
#include "Clock.h"
#include "Singletons.h"
#include "FileIO.h"
#include "GameEngineAppConfig.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineBase.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineStorage.h"
#include "LocalNotifications.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The engine's start makes textures (the default sprite sheet): a GL view,
// and an empty bundle.
class StartupGLTest : public TextureGLTest {
protected:
    // The bundle is an empty temporary folder, so start-up finds no bundle files.
    void SetUp() override {
        TextureGLTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
    }
    TempDir bundle;
};

TEST_F(StartupGLTest, EngineServicesComeToLifeInTheirOrder) {
    TempDir documents;
    AppPaths::setDocumentsDirectory(documents.path());
    // The first call starts the engine and brings up all its services.
    GameEngineBase* engine = GameEngineBase::Instance();
    ASSERT_TRUE(engine);
    EXPECT_EQ(GameEngineBase::Instance(), engine) << "later calls return the same engine";
    // The 28 services come up in this exact order, with the crash handler first.
    EXPECT_EQ(GameEngineBase::startupJournal(),
              (Lines{"GameEngineCrashHandler", "GameEngine", "GameEngineAnalytics", "GameEngineAppConfig",
                     "GameEngineCamera", "GameEngineRandom", "GameEngineStorage", "GameEnginePlatform",
                     "GameEngineStatistics", "GameEngineDevice", "GameEngineMath", "GameEngineMisc", "GameEngineGL",
                     "GameEnginePhysic", "GameEngineAudio", "GameEngineMoreGamesManager", "GameEngineGameCenter",
                     "GameEngineAds", "GameEngineMenuLayer", "GameEngineController", "gameEngineSpriteSheetDefault",
                     "GameEnginePhysicWorld", "GameEngineAnimationProvider", "GameEngineParticleManager",
                     "GameEngineInterstitial", "GameEngineWatch", "GameEngineKiip", "GameEngineGameController"}));
    // The crash handler, first of all, left its mark.
    EXPECT_TRUE(fileExists(documents.file("running.dat")));
    // Without a registered game class the engine object is the bare root,
    // whose runGame is a programming error.
    EXPECT_THROW(engine->runGame(), AssertionError);
    // The bare root's back key returns true.
    EXPECT_TRUE(engine->onBackKey());
}

// An observer that can register or unregister others while it is told.
class ActiveObserver : public Object, public ApplicationDidBecomeActiveObserver {
public:
    // Counts each call, then runs the test's action from inside the notification.
    void applicationDidBecomeActive() override {
        ++calls;
        if (action) action(this);
    }
    int calls = 0;
    std::function<void(ActiveObserver*)> action;
};

TEST(Startup, ObserversMayRegisterAndUnregisterWhileBeingTold) {
    Ref<GameEngineBase> engine = makeRef<GameEngineBase>();
    Ref<ActiveObserver> a = makeRef<ActiveObserver>(), b = makeRef<ActiveObserver>(), late = makeRef<ActiveObserver>();
    Ref<Object> silent = makeRef<Object>();  // implements nothing: skipped
    // The first unregisters itself and the second, and registers another.
    a->action = [&](ActiveObserver* self) {
        engine->unRegisterApplicationDidBecomeActiveObserver(self);
        engine->unRegisterApplicationDidBecomeActiveObserver(b.get());
        engine->registerApplicationDidBecomeActiveObserver(late.get());
    };
    // The order is a, silent, b. silent implements no observer interface; it stays in the list but
    // is skipped.
    engine->registerApplicationDidBecomeActiveObserver(a.get());
    engine->registerApplicationDidBecomeActiveObserver(silent.get());
    engine->registerApplicationDidBecomeActiveObserver(b.get());

    engine->applicationDidBecomeActive();
    EXPECT_EQ(a->calls, 1);
    // b is told even though a removed it: the walk covers the list as it stood at the start of the
    // walk.
    EXPECT_EQ(b->calls, 1) << "the walk goes over the list as it was when it began";
    EXPECT_EQ(late->calls, 0);
    // After the walk the list holds silent and the late one.
    EXPECT_EQ(engine->targetsApplicationDidBecomeActive().size(), 2u);  // silent, late

    // On the second walk a and b are gone, so only the late observer is told.
    engine->applicationDidBecomeActive();
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(late->calls, 1);
}

TEST(Startup, CrashMarkIsReportedOnceAndWrittenAfresh) {
    TempDir documents;
    AppPaths::setDocumentsDirectory(documents.path());
    // The handler writes these four bytes as its mark.
    const Bytes mark{0xFE, 0xAF, 0xAD, 0xDE};
    {
        LogCapture log;
        // With no mark present the start is clean: no crash line is logged and the mark is
        // written.
        GameEngineCrashHandler::Instance();
        EXPECT_EQ(log.count("GameEngineCrashHandler: Crash start"), 0u) << "a clean start";
        EXPECT_EQ(readFileBytes(documents.file("running.dat")), mark);
    }
    // The process ends without removing the mark: the next start reports it.
    Singletons::resetAll();
    AppPaths::setDocumentsDirectory(documents.path());
    // Any file at the mark's path counts as a leftover: this "old" one is reported and then
    // overwritten with the mark.
    writeText(documents.file("running.dat"), "old");
    {
        LogCapture log;
        GameEngineCrashHandler* handler = GameEngineCrashHandler::Instance();
        EXPECT_EQ(log.count("GameEngineCrashHandler: Crash start"), 1u);
        EXPECT_EQ(readFileBytes(documents.file("running.dat")), mark);
        handler->markAsCleanShutdown();
        // The second call finds no mark and goes on without trouble.
        handler->markAsCleanShutdown();  // a missing mark is fine
        EXPECT_FALSE(fileExists(documents.file("running.dat")));
        EXPECT_TRUE(handler->isCleanStart());
    }
}

// Start-up logs one line and goes on when the crash mark cannot be written.
TEST_F(StartupGLTest, UnwritableDocumentsLogTheCrashMarkLineAndGoOn) {
    // A documents "folder" that is a file: nothing can be written there.
    TempDir dir;
    // A file takes the documents path, so nothing can be created under it.
    writeText(dir.file("documents"), "not a folder");
    AppPaths::setDocumentsDirectory(dir.file("documents"));
    LogCapture log;
    GameEngineBase::Instance();
    EXPECT_EQ(log.count("GameEngineCrashHandler: Unable to create crash mark file!"), 1u);
    // All 28 services still come up.
    EXPECT_EQ(GameEngineBase::startupJournal().size(), 28u) << "start-up goes on";
}

TEST(Startup, SanityCheckWarnsOfABundleWithoutURLScheme) {
    TempDir bundle;
    AppPaths::setBundleDirectory(bundle.path());
    {
        LogCapture log;
        GameEngineBase::sanityCheck();
        EXPECT_EQ(log.count("GameEngineBase: Using GameEngine version '1.2', appname 'Velmoratrix', appId "), 1u);
        // Without a URL scheme the warning line is logged 20 times.
        EXPECT_EQ(log.count("GameEngineBase: ********* NO URL SCHEME CONFIGURED"), 20u);
    }
    // An Info.plist with one URL scheme is enough to silence the warning.
    PropertyList::writeXMLFile(bundle.file("Info.plist"),
                               Value::dictionary({{"CFBundleURLTypes", Value::array({Value::dictionary(
                                                      {{"CFBundleURLSchemes", Value::array({"velmoratrix"})}})})}}));
    LogCapture log;
    GameEngineBase::sanityCheck();
    EXPECT_EQ(log.count("NO URL SCHEME"), 0u);
}

// The reminder notification, from the configuration's "Notification".
TEST(Startup, ReminderNotificationFollowsTheConfiguration) {
    struct Case {
        const char* what;
        Value notification;  // null: no "Notification" key
        bool scheduled;
        std::optional<std::string> action, body;
        std::optional<int> badge;
    };
    // Builds a notification one day ahead at 10:30, then adds the extra keys given.
    auto note = [](std::initializer_list<std::pair<const std::string, Value>> extra) {
        Value v = Value::dictionary({{"Days", 1}, {"Hour", 10}, {"Min", 30}});
        for (const auto& [k, x] : extra) v.set(k, x);
        return v;
    };
    const Case cases[] = {
        {"no notification", Value(), false, {}, {}, {}},
        {"disabled", note({{"Disabled", true}}), false, {}, {}, {}},
        {"in the past", Value::dictionary({{"Days", -2}, {"Hour", 10}, {"Min", 0}}), false, {}, {}, {}},
        {"plain", note({}), true, std::nullopt, std::nullopt, std::nullopt},
        {"body without action", note({{"AlertBody", "Ride again"}}), true, std::string("Play"),
         std::string("Ride again"), std::nullopt},
        {"body, action and badge", note({{"AlertBody", "B"}, {"AlertAction", "Go"}, {"BadgeValue", 3}}), true,
         std::string("Go"), std::string("B"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Singletons are reset so that each case parses its own configuration afresh.
        Singletons::resetAll();
        // An older notification is always cancelled first.
        LocalNotifications::scheduleLocalNotification(LocalNotification{});
        Value config = Value::dictionary();
        if (!c.notification.isNull()) config.set("Notification", c.notification);
        // The configuration is handed over as the bytes of its XML text.
        GameEngineAppConfig::Instance()->parseConfiguration(
            [&] {
                std::string xml = PropertyList::toXML(config);
                return Bytes(xml.begin(), xml.end());
            }());
        Ref<GameEngineAppDelegate> delegate = makeRef<GameEngineAppDelegate>();
        LogCapture log;
        // Registering with a configuration already loaded tells the delegate at once, and the
        // delegate then schedules the reminder.
        GameEngineAppConfig::Instance()->registerObserver(delegate.get());  // a loaded configuration tells at once
        const auto& pending = LocalNotifications::scheduledLocalNotifications();
        // One pending at most: the older notification was cancelled before any new one was
        // scheduled.
        ASSERT_EQ(pending.size(), c.scheduled ? 1u : 0u);
        EXPECT_EQ(log.count("next notification at: "), c.scheduled ? 1u : 0u);
        if (!c.scheduled) continue;
        // The fire date lies in the future; the "in the past" case, two days back, scheduled
        // nothing.
        EXPECT_GT(pending[0].fireDate.unixSeconds(), Clock::unixTime());
        // The action defaults to "Play" only when a body is given without one; the plain case has
        // neither.
        EXPECT_EQ(pending[0].alertAction, c.action);
        EXPECT_EQ(pending[0].alertBody, c.body);
        EXPECT_EQ(pending[0].applicationIconBadgeNumber, c.badge);
        // Unregistering keeps this delegate from being told about the next case's configuration.
        GameEngineAppConfig::Instance()->unRegisterObserver(delegate.get());
    }
}

}  // namespace
