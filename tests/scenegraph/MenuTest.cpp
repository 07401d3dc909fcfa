/*
 * Tests how CCMenu handles touches and lays out its items. RecordingItem logs each selected,
 * unselected and activate call into the fixture's journal, and Catcher is a delegate registered
 * after the menu that counts the touches the menu passes on. The fixture drives one finger through
 * the shared dispatcher: phase 0 begins a new touch and phases 1 to 3 move, end or cancel that
 * same touch. The tests cover the menu's defaults and registration, selection as the finger moves,
 * the cases where the menu refuses a touch, items or the menu being removed during a touch or a
 * callback, state assertions, and the alignment and grid layouts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCMenu.h"
#include "CCTouchDispatcher.h"
#include "SceneTestSupport.h"

namespace {

// An item that writes what the menu does to it into a journal, and runs a
// hook when activated.
class RecordingItem : public CCMenuItem {
public:
    // The journal is only borrowed. It must outlive the item, because every selected, unselected
    // and activate call writes through the pointer.
    static Ref<RecordingItem> make(std::string name, Journal* journal, CGRect frame) {
        Ref<RecordingItem> item(new RecordingItem());
        item->init();
        item->_name = std::move(name);
        item->_journal = journal;
        // The anchor point is the centre: position the centre of the frame.
        item->setContentSize(frame.size);
        // For A's frame (-100, -20, 80, 40) this gives the position (-60, 0) in the menu's space.
        item->setPosition(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        return item;
    }
    // The entry is logged before the base call, so the journal order is the order in which the
    // menu made its calls.
    void selected() override {
        _journal->push_back(_name + ".selected");
        CCMenuItem::selected();
    }
    void unselected() override {
        _journal->push_back(_name + ".unselected");
        CCMenuItem::unselected();
    }
    // The base activate is not called, so an activated RecordingItem only logs the entry and runs
    // onActivate.
    void activate() override {
        _journal->push_back(_name + ".activate");
        if (onActivate) onActivate();
    }
    // Empty by default. Tests set it to remove the item or the whole menu from inside the
    // activation.
    std::function<void()> onActivate;

private:
    std::string _name;
    Journal* _journal = nullptr;
};

// A lower-priority one-touch delegate that takes whatever the menu leaves.
class Catcher : public Object, public CCTouchOneByOneDelegate {
public:
    // Returning false means the catcher never claims the touch. Its began count only shows whether
    // the menu let the touch through to it.
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++began;
        return false;
    }
    int began = 0;
};

// The menu fills a 480 x 320 window centred on (240, 160); touches are given
// in GL points (origin bottom-left) and turned into view points.
class MenuTest : public ViewTest<480, 320> {
protected:
    // If the base set-up failed fatally, the catcher is not registered. It is registered at
    // priority 0 and swallows touches, so it sees only what the menu, at -128 by default, does not
    // take.
    void SetUp() override {
        ViewTest::SetUp();
        if (HasFatalFailure()) return;
        catcher = makeRef<Catcher>();
        dispatcher()->addTargetedDelegate(catcher, 0, true);
    }

    // Two items side by side in the menu's space: A over x -100..-20 and
    // B over x 20..100, both over y -20..20.
    Ref<CCMenu> twoItemMenu() {
        // Both items are centred on y 0, 120 points apart, which leaves a 40-point gap around the
        // menu's centre.
        a = RecordingItem::make("A", &journal, CGRectMake(-100, -20, 80, 40));
        b = RecordingItem::make("B", &journal, CGRectMake(20, -20, 80, 40));
        return CCMenu::menuWithItems({a, b});
    }

    void touch(uint32_t phase, CGPoint glPoint) {
        // Flips y from GL to view coordinates in the 320-high window. For example, GL y 300
        // becomes view y 20.
        CGPoint viewPoint = CGPointMake(glPoint.x, 320 - glPoint.y);
        // Only a began makes a new CCTouch. The later phases move the touch made by the most
        // recent began, so each gesture must start with began.
        if (phase == 0)
            finger = makeRef<CCTouch>(1, viewPoint);
        else
            finger->setLocationInView(viewPoint);
        // Every phase uses the same single-touch list and the same shared event object.
        dispatcher()->touches({finger.get()}, event, phase);
    }
    void began(CGPoint p) { touch(0, p); }
    void moved(CGPoint p) { touch(1, p); }
    void ended(CGPoint p) { touch(2, p); }
    void cancelled(CGPoint p) { touch(3, p); }

    // Menu-space points of the two items, as GL points.
    static CGPoint onA() { return CGPointMake(240 - 60, 160); }
    // B's centre (60, 0) plus the menu position (240, 160) gives (300, 160). onA likewise gives
    // (180, 160).
    static CGPoint onB() { return CGPointMake(240 + 60, 160); }
    // The window centre falls in the gap between A (x -100..-20) and B (x 20..100), so it hits
    // neither item.
    static CGPoint offItems() { return CGPointMake(240, 160); }

    Ref<Catcher> catcher;
    // Replaced at each began and kept through the moves and the end that follow.
    Ref<CCTouch> finger;
    Ref<CCEvent> event = makeRef<CCEvent>();
    Journal journal;
    // Set by twoItemMenu. Tests clear them to drop the fixture's reference when an item is
    // removed.
    Ref<RecordingItem> a, b;
};

}  // namespace

TEST_F(MenuTest, NewMenuFillsTheWindowAndRegistersForTouches) {
    Ref<CCMenu> menu = twoItemMenu();
    EXPECT_EQ(menu->contentSize(), CGSizeMake(480, 320));
    EXPECT_EQ(menu->position(), CGPointMake(240, 160));
    EXPECT_TRUE(menu->ignoreAnchorPointForPosition());
    EXPECT_TRUE(menu->enabled());
    EXPECT_TRUE(menu->isCascadeColorEnabled());
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    // The z orders follow the order in which the items were passed to menuWithItems.
    EXPECT_EQ(a->zOrder(), 0);
    EXPECT_EQ(b->zOrder(), 1);

    enter(menu);
    // The handler is looked up after enter, once the menu is on the stage.
    auto* handler = dynamic_cast<CCTargetedTouchHandler*>(dispatcher()->findHandler(menu));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -128);
    EXPECT_TRUE(handler->swallowsTouches());
    // Changing the priority while registered updates the handler that is already in the
    // dispatcher.
    menu->setHandlerPriority(-5);
    EXPECT_EQ(dispatcher()->findHandler(menu)->priority(), -5);

    // A plain CCNode child is refused with an assertion.
    EXPECT_THROW(menu->addChild(CCNode::node(), 0, 3), AssertionError);
    leave(menu);
}

TEST_F(MenuTest, TouchEndingOnAnotherItemActivatesThatItem) {
    Ref<CCMenu> menu = twoItemMenu();
    enter(menu);
    began(onA());
    // (185, 165) is still inside A's GL span of x 140..220 and y 140..180, so nothing is logged.
    moved(CGPointMake(onA().x + 5, onA().y + 5));  // still on A: no change
    moved(offItems());
    moved(onB());
    ended(onB());
    // Each item change unselects the old item before selecting the new one. The end on B unselects
    // B before activating it.
    EXPECT_EQ(journal, (Journal{"A.selected", "A.unselected", "B.selected", "B.unselected", "B.activate"}));
    EXPECT_EQ(catcher->began, 0) << "the menu swallowed the touch";
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    leave(menu);
}

TEST_F(MenuTest, TouchLeavingEveryItemActivatesNothing) {
    Ref<CCMenu> menu = twoItemMenu();
    enter(menu);
    began(onB());
    moved(offItems());
    // Moving off an item unselects it immediately, not only when the touch ends.
    EXPECT_FALSE(b->isSelected());
    ended(offItems());
    EXPECT_EQ(journal, (Journal{"B.selected", "B.unselected"}));

    // A cancelled touch unselects without activating.
    journal.clear();
    began(onA());
    cancelled(onA());
    EXPECT_EQ(journal, (Journal{"A.selected", "A.unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    leave(menu);
}

// Each case makes the menu decline at began, so the catcher must see exactly one began and no item
// may log anything. The hidden-layer case shows that the visibility of ancestors is checked as
// well.
TEST_F(MenuTest, MenusThatMayNotTakeTheTouchLeaveItToLowerLayers) {
    struct Case {
        const char* name;
        std::function<void(CCMenu* menu, CCLayer* parent, RecordingItem* a)> setUp;
        CGPoint at;
    };
    const Case cases[] = {
        {"touch on no item", [](CCMenu*, CCLayer*, RecordingItem*) {}, offItems()},
        {"hidden menu", [](CCMenu* m, CCLayer*, RecordingItem*) { m->setVisible(false); }, onA()},
        {"disabled menu", [](CCMenu* m, CCLayer*, RecordingItem*) { m->setEnabled(false); }, onA()},
        {"menu inside a hidden layer", [](CCMenu*, CCLayer* p, RecordingItem*) { p->setVisible(false); }, onA()},
        {"hidden item", [](CCMenu*, CCLayer*, RecordingItem* i) { i->setVisible(false); }, onA()},
        {"disabled item", [](CCMenu*, CCLayer*, RecordingItem* i) { i->setIsEnabled(false); }, onA()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        catcher->began = 0;
        Ref<CCLayer> parent = CCLayer::node();
        Ref<CCMenu> menu = twoItemMenu();
        parent->addChild(menu);
        // The set-up runs before enter, so the change is already in place when the touch arrives.
        c.setUp(menu, parent, a);
        enter(parent);
        began(c.at);
        ended(c.at);
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(catcher->began, 1);
        leave(parent);
    }
}

TEST_F(MenuTest, DisabledOrHiddenItemOnTopIsNeverHit) {
    Journal expected{"under.selected", "under.unselected", "under.activate"};
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        journal.clear();
        // Both cover the same area; the one found first is unavailable.
        Ref<RecordingItem> top = RecordingItem::make("top", &journal, CGRectMake(-50, -50, 100, 100));
        Ref<RecordingItem> under = RecordingItem::make("under", &journal, CGRectMake(-50, -50, 100, 100));
        if (hide)
            top->setVisible(false);
        else
            top->setIsEnabled(false);
        Ref<CCMenu> menu = CCMenu::menuWithItems({top, under});
        enter(menu);
        began(offItems());
        ended(offItems());
        EXPECT_EQ(journal, expected);
        leave(menu);
    }
}

TEST_F(MenuTest, RemovingTheSelectedItemDuringATouchIsSafe) {
    // The item is removed (and destroyed) while the finger is on it; the
    // moves and the end that follow must not reach it.
    {
        Ref<CCMenu> menu = twoItemMenu();
        enter(menu);
        began(onA());
        // The journal holds no A.unselected, so the menu never touches the removed item again. Its
        // state still returns to waiting when the touch ends.
        menu->removeChild(a, true);
        a = nullptr;
        moved(CGPointMake(onA().x + 1, onA().y));
        ended(onA());
        EXPECT_EQ(journal, (Journal{"A.selected"}));
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
        leave(menu);
    }
    // The same through removeAllChildren, with the finger moving on to B's
    // place afterwards.
    {
        journal.clear();
        Ref<CCMenu> menu = twoItemMenu();
        enter(menu);
        began(onA());
        menu->removeAllChildren();
        a = b = nullptr;
        // B is gone as well, so moving onto its old place selects nothing.
        moved(onB());
        ended(onB());
        EXPECT_EQ(journal, (Journal{"A.selected"}));
        leave(menu);
    }
}

TEST_F(MenuTest, CallbackMayRemoveItsItemOrLeaveTheScene) {
    Ref<CCLayer> scene = CCLayer::node();
    Ref<CCMenu> menu = twoItemMenu();
    scene->addChild(menu);
    enter(scene);

    // The activated item removes itself; the menu keeps it alive until the
    // callback returns and forgets it.
    WeakRef<RecordingItem> watchA(a.get());
    // Clearing a inside the callback drops the fixture's reference while activate is still
    // running.
    a->onActivate = [&] { a->removeFromParentAndCleanup(true); a = nullptr; };
    began(onA());
    ended(onA());
    EXPECT_FALSE(watchA.get());
    EXPECT_EQ(journal, (Journal{"A.selected", "A.unselected", "A.activate"}));

    // A callback that removes its own item with cleanup, which drops the
    // callback while it runs.
    Ref<CCMenuItem> own = CCMenuItem::node();
    own->setContentSize(CGSizeMake(80, 40));
    own->setPosition(CGPointMake(-60, 0));
    std::string note = "removed itself";
    // The journal push runs last, after the removal and after own is cleared. The note only
    // arrives if the closure's copy of note is still intact at that point.
    own->setBlock([&journal = journal, note, &own](CCMenuItem* sender) {
        sender->removeFromParentAndCleanup(true);
        own = nullptr;
        journal.push_back(note);
    });
    menu->addChild(own);
    journal.clear();
    began(onA());
    ended(onA());
    EXPECT_EQ(journal, (Journal{"removed itself"}));

    // The next touch works, and its callback takes the menu off the scene.
    journal.clear();
    // Removing the menu during the activation must also unregister it from the dispatcher, as
    // checked below.
    b->onActivate = [&] { menu->removeFromParentAndCleanup(true); };
    began(onB());
    ended(onB());
    EXPECT_EQ(journal, (Journal{"B.selected", "B.unselected", "B.activate"}));
    EXPECT_EQ(dispatcher()->findHandler(menu), nullptr);
    leave(scene);
}

TEST_F(MenuTest, LeavingTheSceneWhileTrackingUnselectsTheItem) {
    Ref<CCMenu> menu = twoItemMenu();
    enter(menu);
    began(onB());
    // Leaving the scene while B is held unselects B and resets the state, but does not activate B.
    leave(menu);
    EXPECT_EQ(journal, (Journal{"B.selected", "B.unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    ended(onB());  // the menu no longer receives it
    EXPECT_EQ(journal.size(), 2u);

    // Entering again registers the menu anew, and a full touch activates A as usual.
    enter(menu);
    began(onA());
    ended(onA());
    EXPECT_EQ(journal.back(), "A.activate");
    leave(menu);
}

TEST_F(MenuTest, TouchCallbacksInTheWrongStateFail) {
    // The menu is never entered and no touch has begun, so it is still in the waiting state when
    // these calls arrive.
    Ref<CCMenu> menu = twoItemMenu();
    Ref<CCTouch> t = makeRef<CCTouch>(1, CGPointZero);
    const std::vector<std::pair<std::function<void()>, std::string>> calls = {
        {[&] { menu->ccTouchMoved(t, event); }, "[Menu ccTouchMoved] -- invalid state"},
        {[&] { menu->ccTouchEnded(t, event); }, "[Menu ccTouchEnded] -- invalid state"},
        {[&] { menu->ccTouchCancelled(t, event); }, "[Menu ccTouchCancelled] -- invalid state"},
    };
    for (const auto& [call, message] : calls) {
        try {
            // Each call must throw. Reaching ADD_FAILURE means the state check did not fire.
            call();
            ADD_FAILURE() << "no assertion: " << message;
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

namespace {

// An item of the given content size.
Ref<CCMenuItem> sizedItem(double w, double h) {
    // The item keeps its default position. Only its content size counts for alignment.
    Ref<CCMenuItem> item = CCMenuItem::node();
    item->setContentSize(CGSizeMake(w, h));
    return item;
}

}  // namespace

TEST_F(MenuTest, AlignmentPlacesItemsAroundTheCentre) {
    struct Case {
        const char* name;
        std::vector<CGSize> sizes;
        std::function<void(CCMenu*)> align;
        std::vector<CGPoint> positions;
    };
    // Both default-padding cases imply a padding of 5: two 10-high items centred at ±7.5 span 25 =
    // 10 + 10 + 5. In the rows case each item is centred by its own height below the row top of
    // 27: 27 - 30/2 = 12 and 27 - 20/2 = 17. The second row starts at 27 - 30 - 5 = -8, which
    // gives -18.
    const Case cases[] = {
        {"column, padding 5",
         {{40, 20}, {40, 30}, {40, 10}},
         [](CCMenu* m) { m->alignItemsVerticallyWithPadding(5); },
         {{0, 25}, {0, -5}, {0, -30}}},
        {"column, default padding",
         {{10, 10}, {10, 10}},
         [](CCMenu* m) { m->alignItemsVertically(); },
         {{0, 7.5}, {0, -7.5}}},
        {"row, padding 10",
         {{20, 5}, {40, 5}, {60, 5}},
         [](CCMenu* m) { m->alignItemsHorizontallyWithPadding(10); },
         {{-60, 0}, {-20, 0}, {40, 0}}},
        {"row, default padding",
         {{10, 10}, {20, 10}},
         [](CCMenu* m) { m->alignItemsHorizontally(); },
         {{-12.5, 0}, {7.5, 0}}},
        // Rows of 2 and 1 in a 480-point window: thirds, then the middle.
        // Rows 30 and 20 high, 5 apart: 55 in all, the top at 55 / 2 = 27.
        {"rows of 2 and 1",
         {{50, 30}, {50, 20}, {50, 20}},
         [](CCMenu* m) { m->alignItemsInColumns({2, 1}); },
         {{-80, 12}, {80, 17}, {0, -18}}},
        // Columns of 2 and 1: widths 40 and 60, 10 apart, centred; the first
        // column's items (heights 20 and 30) go down from its top at 27.5.
        {"columns of 2 and 1",
         {{40, 20}, {30, 30}, {60, 10}},
         [](CCMenu* m) { m->alignItemsInRows({2, 1}); },
         {{-35, 17.5}, {-35, -12.5}, {25, 0}}},
    };
    // In the columns case the first column is 40 wide and the second 60, 10 apart: 110 in all from
    // -55, so the centres are -35 and 25. The first column's items go down by 20 + 5 + 30 from
    // 27.5, giving 17.5 and -12.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCMenu> menu = CCMenu::node();
        for (const CGSize& s : c.sizes) menu->addChild(sizedItem(s.width, s.height));
        c.align(menu);
        ASSERT_EQ(menu->children()->count(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // Children are read back in insertion order, which matches the order of the expected
            // positions.
            const CGPoint& got = static_cast<CCNode*>(menu->children()->objectAtIndex(i))->position();
            EXPECT_DOUBLE_EQ(got.x, c.positions[i].x) << "item " << i;
            EXPECT_DOUBLE_EQ(got.y, c.positions[i].y) << "item " << i;
        }
    }
}

TEST_F(MenuTest, ScaledItemsAlignByTheirScaledSize) {
    Ref<CCMenu> menu = CCMenu::node();
    Ref<CCMenuItem> big = sizedItem(10, 20);
    big->setScale(2);
    menu->addChild(big);
    menu->addChild(sizedItem(10, 10));
    // The scale of 2 makes big count as 20 x 40. The column is 40 + 10 = 50 high with its top at
    // 25, so big sits at 25 - 20 = 5. In the row, 20 + 10 = 30 wide from -15, big sits at -5.
    menu->alignItemsVerticallyWithPadding(0);
    EXPECT_EQ(big->position(), CGPointMake(0, 5));
    menu->alignItemsHorizontallyWithPadding(0);
    EXPECT_EQ(big->position(), CGPointMake(-5, 0));
}

TEST_F(MenuTest, GridArraysMustMatchTheItems) {
    struct Case {
        const char* name;
        std::vector<uint64_t> counts;
        const char* message;
    };
    // There are three items. {1, 1} gives only two places. {2, 2} gives four places, so the last
    // line cannot be filled. Rows and columns give the same message.
    const Case cases[] = {
        {"too few places", {1, 1}, "Too many menu items for the amount of rows/columns."},
        {"unfinished last line", {2, 2}, "Too many rows/columns for available menu items."},
    };
    Ref<CCMenu> menu = CCMenu::node();
    for (int i = 0; i < 3; ++i) menu->addChild(sizedItem(10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool rows : {false, true}) {
            try {
                rows ? menu->alignItemsInRowsWithArray(c.counts) : menu->alignItemsInColumnsWithArray(c.counts);
                ADD_FAILURE() << "no assertion";
            } catch (const AssertionError& e) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
    }
    try {
        // The counts add up to three, matching the three items, so only the zero count can trigger
        // the assertion.
        menu->alignItemsInColumns({0, 3});
        ADD_FAILURE() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "Can't have zero columns on a row");
    }
    try {
        menu->alignItemsInRows({0, 3});
        ADD_FAILURE() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "Can't have zero rows on a column");
    }
}
