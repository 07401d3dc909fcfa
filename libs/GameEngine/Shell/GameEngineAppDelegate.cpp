/*
 * Connects the application's launch and lifecycle events to the engine. Launch runs in one pass:
 * it makes the GL view, sets up the shared director and the asset file rules, and installs the
 * touch and clear-colour hooks. It then starts every engine service through
 * GameEngineBase::Instance and subscribes to the app configuration, and last it shows the window
 * and starts the frames. The later callbacks pause, resume, save and mark the crash state in a
 * fixed order. Each new configuration replaces the pending reminder notification with at most one
 * new one, read from its "Notification" dictionary.
 */
#include "GameEngineAppDelegate.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <ctime>

#include "CCDirectorSDL.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCTexture2D.h"
#include "CDAudioManager.h"
#include "Clock.h"
#include "DeviceProfile.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineDevice.h"
#include "GameEngineKamcord.h"
#include "GameEngineMisc.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "LocalNotifications.h"
#include "Log.h"

namespace {
// "12/14/26, 9:00" in local time: the short date and time styles.
std::string shortDateTime(const Value::Date& date) {
    // Whole Unix seconds become a time_t that localtime_r breaks down in the local time zone; the
    // formatted text is far shorter than the 64-byte buffer.
    std::time_t t = static_cast<std::time_t>(date.unixSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%m/%d/%y, %H:%M", &tm);
    return text;
}
}  // namespace

// The view controller exists from construction, so launch can hand it to the director as its
// delegate.
GameEngineAppDelegate::GameEngineAppDelegate() : _viewController(makeRef<GameEngineRootViewController>()) {}

// The delegate is cleared only if it is still this object's controller, so a delegate set later by
// other code is left in place.
GameEngineAppDelegate::~GameEngineAppDelegate() {
    CCDirector* director = CCDirector::sharedDirector();
    if (director->delegate() == _viewController.get()) director->setDelegate(nullptr);
}

CCDirector* GameEngineAppDelegate::director() const { return CCDirector::sharedDirector(); }

bool GameEngineAppDelegate::initializeOpenGL() {
    // Example: a phone with 640×1136 window pixels at screen scale 2 gets 320×568 bounds, while
    // the tablet keeps its pixel size unchanged.
    const DeviceProfile& device = DeviceProfile::current();
    // The view spans the device's screen: in points on phones (2 pixels each
    // once retina is on), in pixels on the tablet, whose drawing runs at
    // scale 2 over a director at scale 1.
    CGSize bounds = device.isPad ? device.windowPixels
                                 : CGSize{device.windowPixels.width / device.screenScale,
                                          device.windowPixels.height / device.screenScale};
    _view = CCGLView::viewWithFrame(CGRect{CGPointZero, bounds}, kEAGLColorFormatRGB565, 0);
    // On failure nothing else has been touched yet; the caller logs and stops the launch.
    if (!_view) return false;
    _view->setMultipleTouchEnabled(true);
    return true;
}

bool GameEngineAppDelegate::applicationDidFinishLaunching() {
    GameEngineBase::sanityCheck();
    GameEngineDevice* device = GameEngineDevice::Instance();
    // The device instance above is made first, because the retina check at the bottom of this
    // block asks it whether this is a tablet.
    if (!initializeOpenGL()) {
        VMLog("GameEngineAppDelegate: no usable OpenGL ES 2.0 view");
        return false;
    }

    CCDirector* director = CCDirector::sharedDirector();
    // The director runs at 60 frames per second, shows no stats, does no depth test and uses a 2D
    // projection.
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    director->setView(_view);
    director->setDepthTest(false);
    director->set2DProjection();
    // Touches reach the layers in logical points from the bottom-left
    // corner, converted by the director.
    GameEngineDevice::setTouchConverter([](CGPoint p) { return CCDirector::sharedDirector()->convertToGL(p); });
    // A background's colour (the sky behind a race) becomes the GL clear
    // colour while the background is in a scene.
    GameEngineDevice::setClearColorSetter([](float r, float g, float b, float a) { glClearColor(r, g, b, a); });

    if (DeviceProfile::current().isPad) {
        ccSharedScaleFactor = 2.0f;
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    }
    // Retina drawing is turned on for every device the engine does not report as a tablet.
    if (!device->isIPad()) static_cast<CCDirectorSDL*>(director)->enableRetinaDisplay(true);

    // Asset rules: textures default to RGBA8888; retina phones and the tablet
    // take the "-hd" files, with no fallback to other variants; PVR images
    // count as premultiplied.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    fileUtils->setEnableFallbackSuffixes(false);
    fileUtils->setiPhoneRetinaDisplaySuffix("-hd");
    fileUtils->setiPadSuffix("-hd");
    fileUtils->setiPadRetinaDisplaySuffix("-hd");
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);

    // The delegate is set only after the view and file rules are in place.
    director->setDelegate(_viewController.get());

    // The badge and all pending reminders are cleared at launch; appConfigurationChanged schedules
    // a new one once a configuration has been read.
    LocalNotifications::setApplicationIconBadgeNumber(0);
    LocalNotifications::cancelAllLocalNotifications();

    // The first call runs the engine's whole startup table, and that table also creates the app
    // configuration and starts its download.
    GameEngineBase::Instance();
    // If a configuration has already been read, this registration calls appConfigurationChanged
    // right away.
    GameEngineAppConfig::Instance()->registerObserver(this);

    // The screen stays on while the game runs.
    SDL_DisableScreenSaver();
    SDL_ShowWindow(_view->window());
    // The view's layout ends with the director's reshape, which starts the
    // first scene; then the frames start.
    director->reshapeProjection(_view->surfaceSize());
    // Animation is started only if the reshape has not already started it.
    if (!director->isAnimating()) director->startAnimation();
    return true;
}

void GameEngineAppDelegate::applicationWillResignActive() {
    // Recording and the director are paused before the store is saved, and the audio notice is
    // posted last.
    GameEngineStatistics::Instance()->applicationWillResignActive();
    GameEngineKamcord::Instance()->pauseRecording();
    CCDirector::sharedDirector()->pause();
    GameEngineStorage::Instance()->save();
    CDAudioManager::postApplicationNotification(kCDApplicationWillResignActiveNotification);
}

void GameEngineAppDelegate::applicationDidBecomeActive() {
    // These steps undo the resign steps; the engine's become-active observers are told only after
    // the director runs again.
    LocalNotifications::setApplicationIconBadgeNumber(0);
    LocalNotifications::cancelAllLocalNotifications();
    GameEngineStatistics::Instance()->updateStatistics();
    GameEngineAudio::Instance()->applicationDidBecomeActive();
    GameEngineKamcord::Instance()->resumeRecording();
    CCDirector* director = CCDirector::sharedDirector();
    director->resume();
    if (!director->isAnimating()) director->startAnimation();
    GameEngineBase::Instance()->applicationDidBecomeActive();
    CDAudioManager::postApplicationNotification(kCDApplicationDidBecomeActiveNotification);
}

void GameEngineAppDelegate::applicationDidReceiveMemoryWarning() { CCDirector::sharedDirector()->purgeCachedData(); }

void GameEngineAppDelegate::applicationDidEnterBackground() {
    // The crash mark is cleared while in the background and written again at the next foreground.
    GameEngineCrashHandler::Instance()->markAsCleanShutdown();
    CCDirector::sharedDirector()->stopAnimation();
}

void GameEngineAppDelegate::applicationWillEnterForeground() {
    GameEngineCrashHandler::Instance()->markAsCrashStart();
    // The configuration skips this request if one was already read less than its minimum gap ago
    // (600 seconds by default).
    GameEngineAppConfig::Instance()->downloadConfiguration();
    CCDirector::sharedDirector()->startAnimation();
}

void GameEngineAppDelegate::applicationWillTerminate() {
    // The store is saved before the director ends.
    GameEngineStorage::Instance()->save();
    GameEngineCrashHandler::Instance()->markAsCleanShutdown();
    CDAudioManager::postApplicationNotification(kCDApplicationWillTerminateNotification);
    CCDirector::sharedDirector()->end();
}

void GameEngineAppDelegate::appConfigurationChanged() {
    // Cancelling first means a missing, disabled or past-dated reminder leaves nothing scheduled.
    LocalNotifications::cancelAllLocalNotifications();
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    if (!config || !config->isDictionary()) return;
    const Value* notification = config->find("Notification");
    if (!notification || !notification->isDictionary()) return;
    if ((*notification)["Disabled"].boolValue()) return;

    int days = int((*notification)["Days"].intValue());
    int hour = int((*notification)["Hour"].intValue());
    int minute = int((*notification)["Min"].intValue());
    Value::Date fireDate = GameEngineMisc::Instance()->getDateForDaysAtHourAndMinute(days, hour, minute);
    // A fire date already in the past schedules nothing.
    if (fireDate.unixSeconds() < Clock::unixTime()) return;

    VMLog("next notification at: %s", shortDateTime(fireDate).c_str());
    LocalNotification local;
    local.fireDate = fireDate;
    // Alert text is set only when an AlertBody exists, and a missing AlertAction defaults to
    // "Play".
    if (const Value* body = notification->find("AlertBody")) {
        const Value* action = notification->find("AlertAction");
        local.alertAction = action ? action->stringValue() : std::string("Play");
        local.alertBody = body->stringValue();
    }
    // The badge number is set only when BadgeValue is present.
    if (const Value* badge = notification->find("BadgeValue")) local.applicationIconBadgeNumber = int(badge->intValue());
    LocalNotifications::scheduleLocalNotification(local);
}
