// The news feed: feeds built from the configuration, images taken from the
// documents folder, shown over the visiting screen after the delay, rotated
// (a forced feed always first), closed by touch or by the screen going,
// with the selection index and the close time kept in "newsfeed.plist".
#include <gtest/gtest.h>

#include "../Graphics/GraphicsTestSupport.h"
#include "AdsTestSupport.h"
#include "CCArray.h"
#include "CCLayer.h"
#include "CCScheduler.h"
#include "GameEngineAds.h"
#include "GameEngineInterstitial.h"
#include "GameEngineInterstitialNewsfeed.h"
#include "GameEngineNewsFeedLayer.h"
#include "GameEngineStorage.h"
#include "Log.h"

using namespace ads_test;

namespace {

Value feed(const std::string& name, Value::Dictionary extra = {}) {
    Value f(std::move(extra));
    f.set("Name", name);
    if (!f.contains("Image")) f.set("Image", "http://127.0.0.1:9/" + name + ".png");
    if (!f.contains("ImageFileName")) f.set("ImageFileName", name + ".png");
    if (!f.contains("Actions"))
        f.set("Actions", Value::array({Value::dictionary({{"Link", "noop"}, {"TouchArea", "{{0, 0}, {960, 640}}"}})}));
    return f;
}

Value newsConfig(Value::Array feeds, Value::Dictionary extra = {}) {
    Value news(std::move(extra));
    if (!news.contains("ShowDelayInSeconds")) news.set("ShowDelayInSeconds", 300);
    news.set("Feeds", Value(std::move(feeds)));
    Value campaign = Value::dictionary({{"Name", "Feed"},
                                        {"Locations", "All"},
                                        {"IgnoreAdsDisabled", true},
                                        {"Mediation", Value::array({Value::dictionary({{"Framework", "Newsfeed"}})})}});
    return Value::dictionary(
        {{"Interstitial", Value::dictionary({{"Campaigns", Value::array({campaign})},
                                             {"Configuration", Value::dictionary({{"Newsfeed", news}})}})}});
}

class NewsFeedTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        start("iphone4");
    }
    void TearDown() override {
        screen = nullptr;
        GraphicsGLTest::TearDown();
    }
    // Fresh services on the device over the same documents (a new run).
    void start(const std::string& device) {
        restartOn(device);
        unsetenv("VELMORATRIX_CONFIG_URL");
        AppPaths::setDocumentsDirectory(documents.path());
        if (!clockSet) Clock::setManual(1000, 1.7e9);
        clockSet = true;
        screen = CCLayer::node();
    }
    void image(const std::string& name, uint32_t w = 96, uint32_t h = 64) {
        ASSERT_TRUE(writeSolidPNG(documents.file(name), w, h, 200, 40, 40, 255));
    }
    GameEngineInterstitialNewsfeed* news() { return GameEngineInterstitialNewsfeed::Instance(); }
    // A visit of the screen, then one show tick.
    void visitAndTick() {
        GameEngineInterstitial::Instance()->show(screen.get(), "Menu", 100);
        news()->showTimer(0.1);
    }
    std::string shown() {
        GameEngineNewsFeedLayer* layer = news()->newsFeedLayer();
        return layer && layer->feed() ? layer->feed()->name() : "";
    }

    TempDir documents;
    Ref<CCLayer> screen;
    bool clockSet = false;
};

}  // namespace

TEST_F(NewsFeedTest, FeedsRotateAfterTheDelayAndTheIndexOutlivesTheRun) {
    for (const char* n : {"one", "two", "three"}) image(std::string(n) + ".png");
    configure(newsConfig({feed("one"), feed("two"), feed("three")}));
    GameEngineInterstitial::Instance();
    ASSERT_EQ(news()->feeds().size(), 3u);
    EXPECT_FALSE(news()->isDownloading());

    // Never shown before: the first feed at once, over the visiting screen.
    visitAndTick();
    EXPECT_EQ(shown(), "one");
    GameEngineNewsFeedLayer* layer = news()->newsFeedLayer();
    EXPECT_EQ(layer->parent(), screen.get());
    EXPECT_EQ(layer->zOrder(), 100);
    EXPECT_TRUE(layer->visible());
    EXPECT_TRUE(layer->touchAllowed());
    EXPECT_TRUE(GameEngineAds::Instance()->forceHide());
    // The screen goes: the feed goes with it and the close time is kept.
    GameEngineInterstitial::Instance()->hide();
    EXPECT_EQ(news()->newsFeedLayer(), nullptr);
    EXPECT_TRUE(!screen->children() || screen->children()->count() == 0);
    EXPECT_FALSE(GameEngineAds::Instance()->forceHide());

    // 300 s from the close: not at 299, at 301.
    Clock::advance(299);
    visitAndTick();
    EXPECT_EQ(shown(), "");
    Clock::advance(2);
    news()->showTimer(0.1);
    EXPECT_EQ(shown(), "two");
    GameEngineInterstitial::Instance()->hide();

    // No visit, no feed: the framework is selected only by a request.
    Clock::advance(301);
    news()->showTimer(0.1);
    EXPECT_EQ(shown(), "");

    // A new run continues with the third and then wraps to the first.
    start("iphone4");
    configure(newsConfig({feed("one"), feed("two"), feed("three")}));
    EXPECT_EQ(news()->nextFeedIndex(), 2);
    visitAndTick();
    EXPECT_EQ(shown(), "three");
    GameEngineInterstitial::Instance()->hide();
    Clock::advance(299);
    visitAndTick();
    EXPECT_EQ(shown(), "");  // the close time of this run holds it back
    Clock::advance(2);
    news()->showTimer(0.1);
    EXPECT_EQ(shown(), "one");
}

TEST_F(NewsFeedTest, AForcedFeedWinsUntilItsApplicationIsInstalled) {
    for (const char* n : {"one", "two", "three"}) image(std::string(n) + ".png");
    configure(newsConfig(
        {feed("one"), feed("two", {{"Forced", true}, {"ApplicationKey", "twoapp"}}), feed("three", {{"Forced", true}})}));
    GameEngineInterstitial::Instance();
    for (int i = 0; i < 3; ++i) {
        visitAndTick();
        EXPECT_EQ(shown(), "two");
        GameEngineInterstitial::Instance()->hide();
        Clock::advance(301);
    }
    // No other application is ever found installed on this platform.
    EXPECT_FALSE(GameEngineInterstitialNewsfeed::appIsInstalled(std::string("twoapp")));
}

TEST_F(NewsFeedTest, DelaysAndTouchAreasDecideWhatATapDoes) {
    image("one.png");
    Value actions = Value::array({
        // Left half (points 0..240 of the 480 wide reference screen): closes
        // and calls its (empty) tracking address.
        Value::dictionary(
            {{"Link", "silent"}, {"TouchArea", "{{0, 0}, {480, 640}}"}, {"CloseOnClick", "YES"}, {"TouchURL", ""}}),
        Value::dictionary({{"Link", "noop"}, {"TouchArea", "{{480,0},{480,640}}"}}),
        Value::dictionary({{"Link", "noop"}, {"TouchArea", "{{0, 0}, {960"}, {"CloseOnClick", true}}),
        Value::dictionary({{"Link", "noop"}, {"TouchArea", 5}, {"CloseOnClick", true}}),
    });
    LogCapture log;
    // Numbers and booleans given as text read as their values.
    configure(newsConfig({feed("one", {{"Actions", actions}})}, {{"ShowDelayInSeconds", "300"},
                                                                  {"PopupDelayMilliSeconds", "500"},
                                                                  {"FirstClickDelayMilliSeconds", " 1000 ms"}}));
    GameEngineInterstitial::Instance();
    ASSERT_EQ(news()->feeds().size(), 1u);
    ASSERT_EQ(news()->feeds()[0]->actions().size(), 2u);  // malformed areas skip their actions
    EXPECT_EQ(log.count("touch area is not {{x, y}, {width, height}}"), 2u);
    EXPECT_EQ(news()->feeds()[0]->actions()[1]->touchArea(), (CGRect{{240, 0}, {240, 320}}));

    visitAndTick();
    GameEngineNewsFeedLayer* layer = news()->newsFeedLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->visible());
    EXPECT_FALSE(layer->ccDown(CGPoint{10, 10}));  // not visible: the touch passes on
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    for (int i = 0; i < 8; ++i) scheduler->update(0.1);
    EXPECT_TRUE(layer->visible());
    EXPECT_FALSE(layer->touchAllowed());
    EXPECT_FALSE(layer->ccDown(CGPoint{10, 10}));
    for (int i = 0; i < 12; ++i) scheduler->update(0.1);
    EXPECT_TRUE(layer->touchAllowed());

    // Right half: swallowed, stays. Outside every area: swallowed too.
    EXPECT_TRUE(layer->ccDown(CGPoint{300, 100}));
    EXPECT_EQ(shown(), "one");
    EXPECT_TRUE(layer->ccDown(CGPoint{300, 500}));
    EXPECT_EQ(shown(), "one");
    // Left half closes; its tracking call is made and fails with a log line.
    EXPECT_FALSE(log.contains("GameEngineDownloader:"));
    EXPECT_TRUE(layer->ccDown(CGPoint{100, 100}));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(GameEngineNewsFeedLayer::current(), nullptr);
    EXPECT_TRUE(online_test::pumpUntil([&] { return log.contains("GameEngineDownloader: Failed to download file ''"); }));
}

TEST_F(NewsFeedTest, FourInchTouchesMapToTheReferenceScreen) {
    start("iphone5");
    image("one.png");
    Value actions = Value::array({Value::dictionary(
        {{"Link", "silent"}, {"TouchArea", "{{400, 0}, {80, 640}}"}, {"CloseOnClick", true}})});
    configure(newsConfig({feed("one", {{"Actions", actions}})}));
    GameEngineInterstitial::Instance();
    visitAndTick();
    GameEngineNewsFeedLayer* layer = news()->newsFeedLayer();
    ASSERT_NE(layer, nullptr);
    // Reference x 200..240 is logical x 236.7..284 on the 568 wide screen.
    EXPECT_TRUE(layer->ccDown(CGPoint{230, 100}));
    EXPECT_EQ(shown(), "one");
    EXPECT_TRUE(layer->ccDown(CGPoint{240, 100}));
    EXPECT_EQ(shown(), "");
}

TEST_F(NewsFeedTest, AFeedFillsTheWindowAndATapOnItsAreaHitsIt) {
    // The tablet's window is in pixels at scale 1 and draws at scale 2; a
    // 4-inch phone's is in points at scale 2. Both lay out in logical points.
    struct Case {
        const char* device;
        CGSize window;
        bool retina;
        CGSize logical;
    };
    for (const Case& c : {Case{"ipad", {1024, 768}, false, {512, 384}}, Case{"iphone5", {568, 320}, true, {568, 320}}}) {
        SCOPED_TRACE(c.device);
        start(c.device);
        Ref<CCGLView> window = CCGLView::viewWithFrame(CGRect{CGPointZero, c.window});
        ASSERT_TRUE(window);
        CCDirector* director = CCDirector::sharedDirector();
        director->setView(window);
        if (c.retina)
            director->setContentScaleFactor(2);
        else
            ccSharedScaleFactor = 2;
        director->set2DProjection();
        // A picture of any size; the top-right quarter of the 960 x 640
        // authored screen closes the feed.
        image(std::string(c.device) + ".png", 200, 100);
        Value actions = Value::array({Value::dictionary(
            {{"Link", "silent"}, {"TouchArea", "{{480, 320}, {480, 320}}"}, {"CloseOnClick", true}})});
        configure(newsConfig({feed(c.device, {{"Actions", actions}})}));
        GameEngineInterstitial::Instance();
        visitAndTick();
        ASSERT_EQ(shown(), c.device);

        CCSprite* picture = news()->feeds()[0]->image();
        const CGRect box = picture->boundingBox();
        EXPECT_NEAR(box.origin.x, 0, 0.01);
        EXPECT_NEAR(box.origin.y, 0, 0.01);
        EXPECT_NEAR(box.size.width, c.logical.width, 0.01);
        EXPECT_NEAR(box.size.height, c.logical.height, 0.01);
        // Drawn, it covers the whole window, corners and middle.
        clear();
        screen->visit();
        const int w = int(director->winSizeInPixels().width), h = int(director->winSizeInPixels().height);
        for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}, {w / 2, h / 2}})
            EXPECT_TRUE(near(pixel(x, y), 200, 40, 40, 8)) << x << "," << y;  // an RGB565 window

        // Taps on the picture: just left of and just below the quarter are
        // swallowed; just inside it closes the feed.
        auto on = [&](double fx, double fy) {
            return CGPoint{box.origin.x + fx * box.size.width, box.origin.y + fy * box.size.height};
        };
        GameEngineNewsFeedLayer* layer = news()->newsFeedLayer();
        EXPECT_TRUE(layer->ccDown(on(0.48, 0.75)));
        EXPECT_TRUE(layer->ccDown(on(0.75, 0.48)));
        EXPECT_EQ(shown(), c.device);
        EXPECT_TRUE(layer->ccDown(on(0.52, 0.52)));
        EXPECT_EQ(shown(), "");

        director->setContentScaleFactor(1);
        ccSharedScaleFactor = 1;
        director->setView(view);
        Clock::advance(301);  // past the show delay for the next device
    }
}

TEST_F(NewsFeedTest, ImageNamesMustBePlainFileNames) {
    image("good.png");
    LogCapture log;
    const char* bad[] = {"../gamedata.plist", "sub/one.png", "gamedata.plist", "one.gif", ".png/", ""};
    Value::Array feeds{feed("good")};
    for (const char* name : bad) feeds.push_back(feed(std::string("bad") + std::to_string(feeds.size()),
                                                      {{"ImageFileName", name}}));
    feeds.push_back(feed("long", {{"ImageFileName", std::string(61, 'a') + ".png"}}));
    feeds.push_back(feed("fine", {{"ImageFileName", "a-Z_0.9.jpeg"}}));
    configure(newsConfig(feeds));
    GameEngineInterstitial::Instance();
    std::vector<std::string> kept;
    for (const auto& f : news()->feeds()) kept.push_back(f->name());
    EXPECT_EQ(kept, (std::vector<std::string>{"good", "fine"}));
    EXPECT_EQ(log.count("because its image name is not a plain .png, .jpg or .jpeg file name"), 7u);
}

TEST_F(NewsFeedTest, MissingImagesFailTheirFeedAndTheOthersStillShow) {
    image("two.png");
    writeText(documents.file("three.png"), "not an image");
    LogCapture log;
    configure(newsConfig({feed("one"), feed("two"), feed("three", {{"Image", ""}}), feed("four", {{"Actions", Value::array()}})}));
    GameEngineInterstitial::Instance();
    // "one" is fetched from a closed port: it fails, then the walk goes on.
    ASSERT_TRUE(online_test::pumpUntil([&] { return !news()->isDownloading(); }));
    EXPECT_TRUE(log.contains("Failed to download image 'http://127.0.0.1:9/one.png' for feed 'one'"));
    EXPECT_FALSE(fileExists(documents.file("one.png")));
    EXPECT_TRUE(news()->feeds()[0]->hasFailed());
    EXPECT_TRUE(log.contains("Use cached feed image for 'two'"));
    visitAndTick();
    EXPECT_EQ(shown(), "two");  // "three" is no image, "four" has no action
}

TEST_F(NewsFeedTest, ADamagedStateFileIsKeptAsideAndTheFeedStartsAfresh) {
    writeText(documents.file("newsfeed.plist"), "<?xml version=\"1.0\"?><plist><dict><key>x</key>");
    LogCapture log;
    start("iphone4");
    EXPECT_EQ(news()->nextFeedIndex(), 0);
    EXPECT_EQ(news()->dateLastShown(), std::optional<double>(0.0));
    EXPECT_TRUE(log.contains("GameEngineStorage: cannot read"));
    image("one.png");
    configure(newsConfig({feed("one")}));
    GameEngineInterstitial::Instance();
    visitAndTick();
    ASSERT_EQ(shown(), "one");
    GameEngineInterstitial::Instance()->hide();
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(documents.path()))
        keptAside |= entry.path().filename().string().rfind("newsfeed.plist.unreadable-", 0) == 0;
    EXPECT_TRUE(keptAside);
    auto stored = makeRef<GameEngineStorage>();
    stored->initWithFile("newsfeed.plist");
    EXPECT_EQ(stored->getIntValueForKey("GameEngineNewsFeedNextNewsIndex"), 1);

    // Values of the wrong type count as absent.
    writeText(documents.file("newsfeed.plist"),
              PropertyList::toXML(Value::dictionary({{"GameEngineNewsFeedNextNewsIndex", "7"},
                                                     {"GameEngineNewsFeedDateLastShown", 12}})));
    start("iphone4");
    EXPECT_EQ(news()->nextFeedIndex(), 0);
    EXPECT_EQ(news()->dateLastShown(), std::optional<double>(0.0));
}

TEST_F(NewsFeedTest, SwitchedOffOrUnconfiguredTheFeedStaysIdle) {
    image("one.png");
    LogCapture log;
    configure(newsConfig({feed("one")}, {{"Enabled", false}}));
    GameEngineInterstitial::Instance();
    EXPECT_TRUE(log.contains("GameEngineInterstitialNewsfeed: Not enabled"));
    EXPECT_TRUE(news()->feeds().empty());
    configure(newsConfig({feed("one")}, {{"Disabled", true}}));
    news()->checkDownloadTimer(5);
    EXPECT_TRUE(log.contains("GameEngineInterstitialNewsfeed: Disabled"));
    // A delay below one second never shows a feed.
    configure(newsConfig({feed("one")}, {{"ShowDelayInSeconds", 0}}));
    news()->checkDownloadTimer(5);
    ASSERT_EQ(news()->feeds().size(), 1u);
    visitAndTick();
    EXPECT_EQ(shown(), "");
}
