// The window system's events, pushed through SDL's queue, reach the real
// application delegate through the event pump.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../../scenegraph/TextureTestSupport.h"
#include "AppPaths.h"
#include "CCDirector.h"
#include "CCEventPump.h"
#include "CCScene.h"
#include "CCTextureCache.h"
#include "FileIO.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineBase.h"
#include "GameEngineClasses.h"
#include "LocalNotifications.h"

namespace {

// Puts a window event of the given kind on SDL's own queue, so the pump meets it as it would meet
// one from the window system. SDL_PushEvent returns 1 only when the event was queued. The ASSERT
// only leaves this helper, so the calling test goes on after a refusal.
void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Puts a bare event of the given type on the queue, with no window data; the low-memory and quit
// events below need nothing more.
void pushEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST(Lifecycle, WindowEventsRunTheApplicationDelegate) {
    TempDir documents, bundle;
    AppPaths::setDocumentsDirectory(documents.path());
    AppPaths::setBundleDirectory(bundle.path());
    ASSERT_TRUE(writeSolidPNG(bundle.file("dot.png"), 4, 4, 255, 0, 0, 255));
    GameEngineRegisterClasses();

    Ref<GameEngineAppDelegate> app = makeRef<GameEngineAppDelegate>();
    app->viewController()->setFirstSceneMaker([] { return CCScene::node(); });
    // The launch needs a GLES 2.0 context; without one the test stops here with that message.
    ASSERT_TRUE(app->applicationDidFinishLaunching()) << "no GLES 2.0 context";
    CCDirector* director = CCDirector::sharedDirector();
    ASSERT_TRUE(director->isAnimating());
    ASSERT_TRUE(GameEngineBase::existing()) << "the launch started the engine";
    // The pump reads SDL events for the app's window and passes them to the delegate set on the
    // next line.
    CCEventPump pump(app->window());
    pump.setApplicationDelegate(app.get());
    // Events queued during the launch are dropped, so each row below meets only the events it
    // pushes itself.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    const std::string store = documents.file("gamedata.plist");
    const std::string mark = documents.file("running.dat");
    // The launch left the crash mark; the rows track whether it survives each event.
    ASSERT_TRUE(fileExists(mark));

    // The rows run in order against one director, so each row's expected pause and animation state
    // follows from the rows before it. Row "minimised: resign, then background" expects the store
    // saved, no mark, paused and not animating.
    struct Row {
        const char* what;
        std::function<void()> push;
        bool saved;      // "gamedata.plist" written by this event
        bool markAfter;  // the crash mark exists afterwards
        bool paused, animating;
        bool clearsNotifications;  // becoming active clears the badge and pending reminders
    };
    const Row rows[] = {
        {"focus lost: resign", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, true, true, true, true, false},
        {"focus gained: active", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, false, true, false, true,
         true},
        {"minimised: resign, then background", [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }, true, false, true,
         false, false},
        {"restored: foreground", [] { pushWindowEvent(SDL_WINDOWEVENT_RESTORED); }, false, true, true, true, false},
        {"focus gained again", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, false, true, false, true, true},
        {"focus lost then minimised: one resign", [] {
             pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
             pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         },
         true, false, true, false, false},
        {"restored and focused", [] {
             pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
             pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         },
         false, true, false, true, true},
    };
    // Each row starts from the same ground: no store, one pending notification and a badge of 5. A
    // row that clears notifications must therefore bring both to 0, and one that doesn't must
    // leave 1 and 5.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::remove(store.c_str());
        LocalNotifications::cancelAllLocalNotifications();
        LocalNotifications::scheduleLocalNotification(LocalNotification{});
        LocalNotifications::setApplicationIconBadgeNumber(5);
        row.push();
        // The pump returns true while the app keeps running; only the quit at the end makes it
        // return false.
        EXPECT_TRUE(pump.pump());
        EXPECT_EQ(LocalNotifications::scheduledLocalNotifications().size(), row.clearsNotifications ? 0u : 1u);
        EXPECT_EQ(LocalNotifications::applicationIconBadgeNumber(), row.clearsNotifications ? 0 : 5);
        EXPECT_EQ(fileExists(store), row.saved);
        EXPECT_EQ(fileExists(mark), row.markAfter);
        EXPECT_EQ(director->isPaused(), row.paused);
        EXPECT_EQ(director->isAnimating(), row.animating);
    }

    // Low memory purges what nothing else holds.
    std::string key;
    {
        // The reference lives only in this block, so after it the cache alone holds the texture
        // and the low-memory purge may drop it.
        Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("dot.png");
        ASSERT_TRUE(texture);
        key = CCTextureCache::sharedTextureCache()->keyForTexture(texture.get());
    }
    ASSERT_FALSE(key.empty());
    pushEvent(SDL_APP_LOWMEMORY);
    pump.pump();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(key), nullptr);

    // Closing (or a quit signal) terminates: the store is saved, the mark
    // removed and the director ended.
    std::remove(store.c_str());
    pushEvent(SDL_QUIT);
    // Quit makes the pump return false, its sign that the app has terminated.
    EXPECT_FALSE(pump.pump());
    EXPECT_TRUE(fileExists(store));
    EXPECT_FALSE(fileExists(mark));
    EXPECT_EQ(director->view(), nullptr);
    // Detaches the delegate from the pump before both go out of scope.
    pump.setApplicationDelegate(nullptr);
}

}  // namespace
