// Notification banners (placement, slides, display time, queue, overlay) and
// the message view.
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCScene.h"
#include "ClassRegistry.h"
#include "Clock.h"
#include "GameEngineMessageView.h"
#include "GameEngineNotificationCenter.h"
#include "Log.h"
#include "MenuTestSupport.h"

namespace {

// One display frame of the manual clock, in seconds; each frame() call advances time by this much
// before drawing.
constexpr double kFrame = 1.0 / 60;

class NotificationBannerTest : public MenuGLTest {
protected:
    void SetUp() override {
        MenuGLTest::SetUp();
        // The banner background is solid green, which is what the pixel test finds inside a
        // banner, and the icon is 16 x 16, which the icon scale checks divide by.
        ASSERT_TRUE(writeSolidPNG(bundle.file("gk-notification.png"), 32, 16, 0, 255, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("gk-icon.png"), 16, 16, 255, 255, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("gameEngineMessageBorder.png"), 32, 32, 255, 255, 255, 255));
        // The two banner fonts and the message font all get the test bitmap font, so every glyph
        // is 8 x 10 pixels with an advance of 9.
        for (const char* font : {GameEngineNotificationView::kTitleFont, GameEngineNotificationView::kDetailFont,
                                 GameEngineMessageView::kFont})
            writeText(bundle.file(font), fontText());
        // A manual clock makes slide and display times depend only on how many frames run, not on
        // wall time.
        Clock::setManual();
        scene = CCScene::node();
        // An opaque red background under the scene, so any pixel the banner does not cover reads
        // red.
        background = CCLayerColor::layerWithColor(ccColor4B{255, 0, 0, 255});
        scene->addChild(background);
        CCDirector::sharedDirector()->runWithScene(scene);
    }
    void TearDown() override {
        // The director is ended before the clock is reset and the GL test is torn down.
        CCDirector::sharedDirector()->end();
        Clock::reset();
        MenuGLTest::TearDown();
    }
    // Time moves first and the scene is drawn second, so each drawn frame sees the clock already
    // advanced by kFrame.
    void frame() {
        Clock::advance(kFrame);
        CCDirector::sharedDirector()->drawScene();
    }

    Ref<CCScene> scene;
    Ref<CCLayerColor> background;
};

TEST_F(NotificationBannerTest, ModesPlaceTheBannerAndItsSlides) {
    GameEngineNotificationCenter* center = GameEngineNotificationCenter::defaultCenter();
    // The default center uses display mode 5 with 284-point-wide banners.
    EXPECT_EQ(center->viewDisplayMode(), 5);
    EXPECT_EQ(center->defaultViewSize().width, 284);
    // A 320-point-wide screen at the origin, the banner at the top centre.
    const CGRect placed = GameEngineNotificationCenter::rectForRectWithinRectWithMode(
        CGRectMake(0, 0, 284, 52), CGRectMake(0, 0, 320, 480), 5);
    // Centred on the 320-point width: (320 - 284) / 2 = 18.
    EXPECT_EQ(placed.origin.x, 18);
    EXPECT_EQ(placed.origin.y, 0);

    struct Case {
        int mode;
        double startX, startY, endX, endY;
    };
    // The 480 x 320 screen; a banner of 284 x 52.
    const Case cases[] = {
        {4, 98, 134, 98, 134},    {5, 98, -72, 98, 20},     {6, 98, 340, 98, 248},
        {7, -264, 134, 20, 134},  {8, 460, 134, 176, 134},  {9, 20, -72, 20, 20},
        {10, 176, -72, 176, 20},  {11, 20, 340, 20, 248},   {12, 176, 340, 176, 248},
        {0, 7, 9, 7, 9},  // any other mode: the banner's own rectangle
    };
    // On the 480 x 320 screen a 284 x 52 banner gives these numbers. Centred is x (480 - 284) / 2
    // = 98 and y (320 - 52) / 2 = 134. The far right edge is 480 - 284 - 20 = 176 and the bottom
    // edge 320 - 52 - 20 = 248. It starts just off screen: y -72 = -(52 + 20) at the top, y 340 at
    // the bottom, x -264 = 20 - 284 on the left, x 460 on the right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        center->setViewDisplayMode(c.mode);
        // The fractional x of 7.4 shows the rounding: mode 0 returns x 7 and a width of 285, which
        // fits the right edge 291.4 being rounded up to 292.
        const CGRect frame = CGRectMake(7.4, 9, 284, 52);
        const CGRect start = center->startFrameForFrame(frame), end = center->endFrameForFrame(frame);
        EXPECT_EQ(start.origin.x, c.startX);
        EXPECT_EQ(start.origin.y, c.startY);
        EXPECT_EQ(end.origin.x, c.endX);
        EXPECT_EQ(end.origin.y, c.endY);
        EXPECT_EQ(end.size.width, c.mode == 0 ? 285 : 284) << "rounded to whole points";
    }
}

TEST_F(NotificationBannerTest, ThreeBannersInARowEachArriveStayAndLeave) {
    GameEngineNotificationCenter* center = GameEngineNotificationCenter::defaultCenter();
    // The three calls each queue one banner. Only the first is shown at once, and the third
    // carries its own display time of 1 s.
    center->notifyWithAchievementDescription({"First", "one", ""});
    center->notifyWithTitle("Second", "two");
    center->notifyWithTitleMessageImageDisplayTime("Third", "three", "", 1.0f);
    ASSERT_EQ(center->queue().size(), 3u);
    // These references keep each view so it can still be inspected after the center has taken it
    // out of its queue.
    Ref<GameEngineNotificationView> views[3] = {center->queue()[0], center->queue()[1], center->queue()[2]};
    EXPECT_EQ(views[0]->title(), "First");
    EXPECT_EQ(views[0]->message(), "one");
    EXPECT_EQ(views[1]->iconView() != nullptr, true) << "the default icon";
    EXPECT_EQ(views[2]->displayTime(), 1.0f);
    EXPECT_EQ(center->currentNotification(), views[0].get());
    EXPECT_EQ(views[1]->parent(), nullptr) << "the others wait";

    // Times (seconds) at which each banner came to rest and left.
    double arrived[3] = {-1, -1, -1}, gone[3] = {-1, -1, -1};
    // The resting node position for the mode 5 end frame (98, 20), which each arriving banner must
    // match exactly.
    const CGPoint rest = GameEngineNotificationView::nodePositionForFrame(CGRectMake(98, 20, 284, 52));
    double t = 0;
    // The loop is bounded to 600 frames (10 s) and stops early once the third banner has left.
    for (int i = 0; i < 60 * 10 && gone[2] < 0; ++i) {
        frame();
        t += kFrame;
        for (int v = 0; v < 3; ++v) {
            const bool showing = center->currentNotification() == views[v].get();
            // A banner counts as arrived on the first frame it is current and the center has
            // stopped animating, meaning its slide in is over.
            if (showing && !center->animating() && arrived[v] < 0) {
                arrived[v] = t;
                EXPECT_EQ(views[v]->position().x, rest.x);
                EXPECT_EQ(views[v]->position().y, rest.y);
                EXPECT_EQ(views[v]->parent(), center->overlay());
            }
            // A banner counts as gone on the first frame after its arrival on which it is no
            // longer current.
            if (arrived[v] >= 0 && gone[v] < 0 && !showing) gone[v] = t;
        }
    }
    // Three frames of slack absorb the frame on which each phase is observed.
    const double tolerance = 3 * kFrame;
    EXPECT_NEAR(arrived[0], 0.4, tolerance);
    // A slide in of 0.4 s, the default display time of 2.3 s and a slide out of 0.4 s: 3.1 s after
    // the start.
    EXPECT_NEAR(gone[0], 0.4 + 2.3 + 0.4, tolerance);
    EXPECT_NEAR(arrived[1] - gone[0], 0.4, tolerance) << "the next arrives after the last has left";
    EXPECT_NEAR(gone[1] - arrived[1], 2.3 + 0.4, tolerance);
    EXPECT_NEAR(gone[2] - arrived[2], 1.0 + 0.4, tolerance);
    EXPECT_TRUE(center->queue().empty());
    EXPECT_EQ(views[0]->parent(), nullptr);
}

// A banner class of its own: it shows no icon, puts "Well done: " before an
// achievement's title, marks its title in its initialiser and lays its labels
// out flush left.
class TintedBannerView : public GameEngineNotificationView {
public:
    using GameEngineNotificationView::initWithFrame;
    // Marks the object so the test can prove the center built it through this override.
    bool initWithFrame(const CGRect& frame) override {
        if (!GameEngineNotificationView::initWithFrame(frame)) return false;
        initialisedHere = true;
        return true;
    }
    // Records the name it was asked for but passes an empty image to the base, so the banner ends
    // with no icon view.
    void setImage(const std::string& image) override {
        askedImage = image;
        GameEngineNotificationView::setImage("");
    }
    // The base sets the title first and this replaces it, so the prefix appears only on
    // achievement banners.
    void setAchievementDescription(const GameEngineAchievementDescription& description) override {
        GameEngineNotificationView::setAchievementDescription(description);
        setTitle("Well done: " + description.title);
    }
    bool initialisedHere = false;
    std::string askedImage;

protected:
    // Runs after the base layout, so the left edge of 0 overrides wherever the base placed the
    // title.
    void layoutSubviews() override {
        GameEngineNotificationView::layoutSubviews();
        if (textLabel()) textLabel()->setPosition(CGPointMake(0, textLabel()->position().y));
    }
};

// Banners are made of the view class the center names: a class derived from
// the banner view is the one shown; a name of no banner class falls back to
// the banner view and says so.
TEST_F(NotificationBannerTest, BannersAreMadeOfTheViewClass) {
    ClassRegistry::registerClass<TintedBannerView>("TintedBannerView");
    ClassRegistry::registerClass<CCNode>("CCNodeForBannerTest");
    GameEngineNotificationCenter* center = GameEngineNotificationCenter::defaultCenter();
    EXPECT_EQ(center->viewClass(), "GameEngineNotificationView");
    center->notifyWithTitle("Plain", "banner");
    center->setViewClass("TintedBannerView");
    center->notifyWithAchievementDescription({"Tinted", "banner", ""});
    // The capture starts here so it counts only the two fallback warnings.
    LogCapture log;
    for (const char* name : {"NoSuchView", "CCNodeForBannerTest"}) {
        center->setViewClass(name);
        center->notifyWithTitle("Fallback", name);
    }
    ASSERT_EQ(center->queue().size(), 4u);
    std::vector<const GameEngineNotificationView*> views;
    for (const Ref<GameEngineNotificationView>& view : center->queue()) views.push_back(view.get());
    auto isTinted = [](const GameEngineNotificationView* view) {
        return dynamic_cast<const TintedBannerView*>(view) != nullptr;
    };
    EXPECT_FALSE(isTinted(views[0]));
    ASSERT_TRUE(isTinted(views[1]));
    // A derived view still gets the center's default width of 284.
    EXPECT_EQ(views[1]->frame().size.width, 284);
    // The center went through the class's own methods.
    const TintedBannerView* tinted = static_cast<const TintedBannerView*>(views[1]);
    EXPECT_TRUE(tinted->initialisedHere);
    EXPECT_EQ(tinted->title(), "Well done: Tinted");
    EXPECT_EQ(tinted->textLabel()->position().x, 0);
    center->setViewClass("TintedBannerView");
    center->notifyWithTitleMessageImageDisplayTime("Tinted", "with an icon", "gk-icon.png", 1.0f);
    // The banner just queued, made of the tinted class, to check the icon override.
    const TintedBannerView* second = static_cast<const TintedBannerView*>(center->queue().back().get());
    EXPECT_EQ(second->askedImage, "gk-icon.png");
    EXPECT_EQ(second->iconView(), nullptr);
    EXPECT_EQ(second->title(), "Tinted");
    EXPECT_EQ(second->textLabel()->position().x, 0);
    // Both fallback banners are plain banner views that still carry their title.
    for (size_t i : {2u, 3u}) {
        EXPECT_FALSE(isTinted(views[i])) << i;
        EXPECT_EQ(views[i]->title(), "Fallback");
    }
    EXPECT_EQ(log.count("is no banner view class"), 2u);
}

TEST_F(NotificationBannerTest, BannersAreDrawnOverTheRunningScene) {
    GameEngineNotificationCenter* center = GameEngineNotificationCenter::defaultCenter();
    // Mode 11 sets the banner's corner at (20, 20), so pixels left of x 20 or below y 20 must show
    // the red scene.
    center->setViewDisplayMode(11);  // bottom-left: it rests 20 points in from both edges
    center->notifyWithTitle("Hello", "there");
    EXPECT_EQ(CCDirector::sharedDirector()->notificationNode(), center->overlay());
    // 30 frames are 0.5 s, longer than the 0.4 s slide in, so the banner has come to rest.
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_FALSE(center->animating());
    EXPECT_TRUE(near(pixel(10, 10), 255, 0, 0)) << "the scene beside the banner";
    EXPECT_TRUE(near(pixel(30, 10), 255, 0, 0));
    EXPECT_TRUE(near(pixel(5, 30), 255, 0, 0));
    // Inside the banner, left of its labels and icon.
    EXPECT_TRUE(near(pixel(22, 22), 0, 255, 0));
}

TEST_F(NotificationBannerTest, BannerLayoutWithAndWithoutIcon) {
    Ref<GameEngineNotificationView> view = makeRef<GameEngineNotificationView>();
    ASSERT_TRUE(view->initWithFrame(CGRectMake(0, 0, 284, 52), "Title", "Detail"));
    ASSERT_TRUE(view->textLabel() && view->detailLabel());
    // With no icon the title is centred in the 264 points between 10-point margins: 10 + 132 =
    // 142.
    EXPECT_EQ(view->textLabel()->position().x, 10 + 264 / 2);
    // 6 points down from the 52-point top, less half the 11-point line height: 35. The detail line
    // sits 20 down, at 21.
    EXPECT_EQ(view->textLabel()->position().y, 52 - 6 - 11);
    EXPECT_EQ(view->detailLabel()->position().y, 52 - 20 - 11);
    view->setImage("gk-icon.png");
    ASSERT_TRUE(view->iconView());
    // The icon is 34 points high and starts 7 in, so its centre is at 24. The 16-point image is
    // scaled by 34/16.
    EXPECT_EQ(view->iconView()->position().x, 7 + 17);
    EXPECT_FLOAT_EQ(view->iconView()->scale(), 34.0f / 16);
    // With an icon the text area runs from 45 to 10 short of the right edge, 229 points wide, and
    // the title is centred in it.
    EXPECT_EQ(view->textLabel()->position().x, 45 + 229.0 / 2);
    view->setImage("");
    EXPECT_EQ(view->iconView(), nullptr);
    // Clearing the image removes the icon and restores the icon-less layout.
    EXPECT_EQ(view->textLabel()->position().x, 10 + 264 / 2);
    // A long detail shrinks, but not below 10 of its 11 points.
    view->setMessage(std::string(60, 'x'));
    // Sixty 'x' glyphs at an advance of 9 are far wider than the text area, so the scale is held
    // at its floor of 10/11.
    EXPECT_FLOAT_EQ(view->detailLabel()->scale(), 10.0f / 11);
}

// An achievement's icon is its image, else the service's placeholder for a
// completed achievement; with neither, the icon stays as it was.
TEST_F(NotificationBannerTest, AnAchievementWithoutImageShowsThePlaceholder) {
    Ref<GameEngineNotificationView> view = makeRef<GameEngineNotificationView>();
    ASSERT_TRUE(view->initWithFrame(CGRectMake(0, 0, 284, 52)));
    view->setAchievementDescription({"Jump", "You jumped.", ""});
    EXPECT_EQ(view->iconView(), nullptr) << "no image, no placeholder";
    view->setImage("gk-icon.png");
    CCSprite* icon = view->iconView();
    view->setAchievementDescription({"Jump", "You jumped.", "missing.png"});
    EXPECT_EQ(view->iconView(), icon) << "no change when neither loads";

    // The placeholder only exists from here on, and the cached file lookups are purged so the next
    // loads can find it.
    ASSERT_TRUE(writeSolidPNG(bundle.file(GameEngineAchievementDescription::kPlaceholderCompletedAchievementImage), 8,
                              8, 0, 0, 255, 255));
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    struct Case {
        const char* image;
        float side;  // of the icon's image: 16 for gk-icon.png, 8 for the placeholder
    };
    // An empty or unloadable image now falls back to the 8-point placeholder, while a loadable one
    // is used as is.
    for (Case c : {Case{"", 8}, Case{"missing.png", 8}, Case{"gk-icon.png", 16}}) {
        SCOPED_TRACE(c.image);
        view->setAchievementDescription({"Jump", "You jumped.", c.image});
        ASSERT_TRUE(view->iconView());
        EXPECT_FLOAT_EQ(view->iconView()->scale(), 34.0f / c.side);
        EXPECT_EQ(view->textLabel()->position().x, 45 + 229.0 / 2);
        EXPECT_EQ(view->title(), "Jump");
        EXPECT_EQ(view->message(), "You jumped.");
    }
}

TEST_F(NotificationBannerTest, MessageViewDimsAndKeepsItsBorder) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    // Forty "word " runs make a long text that must wrap. The empty header leaves only the body.
    Ref<GameEngineMessageView> view = GameEngineMessageView::messageViewWithHeader("", text);
    ASSERT_TRUE(view);
    // The view dims the screen with black at opacity 64 behind its border.
    EXPECT_EQ(view->opacity(), 64);
    EXPECT_EQ(view->color().r, 0);
    ASSERT_TRUE(view->border() && view->title());
    EXPECT_EQ(view->border()->contentSize().width, 200);
    EXPECT_EQ(view->border()->contentSize().height, 50);
    EXPECT_EQ(view->border()->opacity(), 200);
    // The border is centred on the 480 x 320 screen: x 240, and the text at y 160.
    EXPECT_EQ(view->border()->position().x, 240);
    EXPECT_EQ(view->title()->position().y, 160);
    EXPECT_LE(view->title()->contentSize().width, 480) << "the label wraps at the screen width";
    // Resizing the view does not touch the border's 200 x 50 size.
    view->setSize(CGSizeMake(10, 10));
    EXPECT_EQ(view->border()->contentSize().width, 200);
}

}  // namespace
