/*
 * Tests menu items: who keeps the callback of a plain CCMenuItem alive, enabling and the active
 * area; greying, resizing and zooming of label items; which look a sprite item shows; toggles
 * cycling through sub-items; and image, font and atlas-font items that load PNG files written to a
 * temporary directory. Behaviour driven by actions is advanced by hand with step, which runs the
 * director's action manager. step is usually called first with 0 and then with a real interval.
 * TextLabel stands in for a drawn label with a size that can be predicted from its text.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "Assert.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCLabelAtlas.h"
#include "CCLabelProtocol.h"
#include "CCMenuItem.h"
#include "CCLabelTTF.h"
#include "CCNodeRGBA.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// Runs the director's action manager for one frame.
void step(double dt) { CCDirector::sharedDirector()->actionManager()->update(dt); }

// A label without drawing: its content size follows the text, 10 points per
// character by 20 points.
class TextLabel : public CCNodeRGBA, public CCLabelProtocol {
public:
    // init runs before setString, so the content size is set on an initialised node.
    static Ref<TextLabel> withString(const std::string& text) {
        Ref<TextLabel> label(new TextLabel());
        label->init();
        label->setString(text);
        return label;
    }
    void setString(const std::string& text) override {
        _text = text;
        // For example, "Play" gives 40 x 20 and "Settings" gives 80 x 20.
        setContentSize(CGSizeMake(10.0 * text.size(), 20));
    }
    const std::string& string() const override { return _text; }

private:
    std::string _text;
};

// A callback target that counts its calls.
class Counter : public Object {
public:
    // Records every call and its sender, so tests can check both the count and that the item
    // passed itself.
    void hit(Object* sender) {
        ++hits;
        lastSender = sender;
    }
    int hits = 0;
    Object* lastSender = nullptr;
};

}  // namespace

TEST(MenuItemTest, TargetIsKeptAliveOnlyBySetTargetAndUntilCleanup) {
    // Initialiser: the item does not keep the target; once it is gone,
    // activation calls nothing.
    Ref<Counter> target = makeRef<Counter>();
    Ref<CCMenuItem> item = CCMenuItem::itemWithTarget(target, menu_selector(Counter::hit));
    // A count of 1 shows that the initialiser does not retain the target.
    EXPECT_EQ(target->retainCount(), 1u);
    item->activate();
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(target->lastSender, item.get());
    target = nullptr;
    item->activate();  // would touch the freed target

    // setTarget keeps the target until cleanup drops the callback.
    Ref<Counter> kept = makeRef<Counter>();
    // The weak reference observes the target's lifetime without keeping it.
    WeakRef<Counter> watch(kept.get());
    item->setTarget(kept, menu_selector(Counter::hit));
    kept = nullptr;
    // The target is still alive after the test drops its own reference, so setTarget retained it.
    ASSERT_TRUE(watch.get());
    item->activate();
    EXPECT_EQ(watch.get()->hits, 1);
    item->cleanup();
    EXPECT_FALSE(watch.get()) << "cleanup drops the callback and its target";
    // With the callback gone, activation does nothing, as it does for a bare item at the end of
    // the next test.
    item->activate();

    // With release at cleanup off, the callback survives cleanup.
    int calls = 0;
    Ref<CCMenuItem> keeper = CCMenuItem::itemWithBlock([&](CCMenuItem*) { ++calls; });
    // With release at cleanup off, cleanup keeps the block, so the later activation still runs it.
    keeper->setReleaseBlockAtCleanup(false);
    keeper->cleanup();
    keeper->activate();
    EXPECT_EQ(calls, 1);
}

TEST(MenuItemTest, DisabledItemIgnoresActivationAndActiveAreaFollowsSize) {
    int calls = 0;
    Ref<CCMenuItem> item = CCMenuItem::itemWithBlock([&](CCMenuItem*) { ++calls; });
    EXPECT_TRUE(item->isEnabled());
    // A new item is anchored at its centre.
    EXPECT_EQ(item->anchorPoint(), CGPointMake(0.5, 0.5));
    item->setIsEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 0);
    item->setIsEnabled(true);
    item->activate();
    EXPECT_EQ(calls, 1);
    CCMenuItem::node()->activate();  // no callback: nothing happens

    item->setContentSize(CGSizeMake(30, 12));
    // The active area is the content rectangle at the origin.
    EXPECT_EQ(item->activeArea(), CGRectMake(0, 0, 30, 12));
}

TEST(MenuItemTest, CallbackMayReplaceItsOwnBlockWhileRunning) {
    Ref<CCMenuItem> item = CCMenuItem::node();
    std::vector<std::string> seen;
    std::string captured = "first callback";
    // captured is copied into the closure, so reading it after the item's block has been replaced
    // only works if the running closure stays alive until it returns.
    item->setBlock([&seen, captured, &item](CCMenuItem*) {
        item->setBlock([&seen](CCMenuItem*) { seen.push_back("second"); });
        seen.push_back(captured);  // reads its own capture after being replaced
    });
    item->activate();
    item->activate();
    // The first activation runs the first block, and the second activation runs its replacement.
    EXPECT_EQ(seen, (std::vector<std::string>{"first callback", "second"}));
}

TEST(MenuItemLabelTest, DisablingGreysTheLabelAndEnablingRestoresItsColour) {
    Ref<TextLabel> label = TextLabel::withString("Play");
    label->setColor(ccc3(200, 10, 20));
    Ref<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(label);
    // The item takes the label's 40 x 20 size, puts the label's anchor at zero and adopts the
    // label as its child.
    EXPECT_EQ(item->contentSize(), CGSizeMake(40, 20));
    EXPECT_EQ(label->anchorPoint(), CGPointZero);
    EXPECT_EQ(label->parent(), item.get());

    item->setIsEnabled(false);
    // 126, 126, 126 is the grey used when no disabled colour has been set.
    EXPECT_EQ(label->color(), ccc3(126, 126, 126));
    item->setIsEnabled(false);  // unchanged: the grey is not saved as the colour
    item->setIsEnabled(true);
    EXPECT_EQ(label->color(), ccc3(200, 10, 20));

    item->setDisabledColor(ccc3(1, 2, 3));
    item->setIsEnabled(false);
    EXPECT_EQ(label->color(), ccc3(1, 2, 3));

    // setString reaches the label, and the item's size follows it: 8 characters give 80 x 20.
    item->setString("Settings");
    EXPECT_EQ(label->string(), "Settings");
    EXPECT_EQ(item->contentSize(), CGSizeMake(80, 20));
}

TEST(MenuItemLabelTest, LabelMustBeATextAndColourNode) {
    // A colour node without the label protocol is refused.
    EXPECT_THROW(CCMenuItemLabel::itemWithLabel(CCNodeRGBA::node()), AssertionError);

    Ref<TextLabel> first = TextLabel::withString("a");
    Ref<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(first);
    Ref<TextLabel> second = TextLabel::withString("abc");
    item->setLabel(second);
    // The old label is removed, and the new one is the only child; 3 characters give 30 x 20.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(item->children()->count(), 1u);
    EXPECT_EQ(item->contentSize(), CGSizeMake(30, 20));
    // Taking the label away is a misuse.
    EXPECT_THROW(item->setLabel(nullptr), AssertionError);
    // The refused null leaves the current label in place.
    EXPECT_EQ(item->label(), second.get());
}

// An item made without a label is an empty item that still selects,
// enables and calls back; it can be given a label later.
TEST(MenuItemLabelTest, ItemWithoutALabelWorksAndTakesOneLater) {
    int calls = 0;
    Ref<CCMenuItemLabel> item;
    ASSERT_NO_THROW(item = CCMenuItemLabel::itemWithLabel(nullptr, [&](CCMenuItem*) { ++calls; }));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->label(), nullptr);
    // With no label there is no children array at all, not an empty one.
    EXPECT_EQ(item->children(), nullptr);
    EXPECT_EQ(item->contentSize(), CGSizeZero);
    ASSERT_TRUE(CCMenuItemLabel::itemWithLabel(nullptr));
    enter(item);
    item->setString("ignored");
    item->setIsEnabled(false);
    item->setIsEnabled(true);
    item->selected();
    item->unselected();
    item->activate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(item->label(), nullptr);
    // Unlike an item that has a label, an item without one accepts a null label.
    EXPECT_NO_THROW(item->setLabel(nullptr));

    Ref<TextLabel> label = TextLabel::withString("abc");
    item->setLabel(label);
    EXPECT_EQ(label->parent(), item.get());
    EXPECT_EQ(item->contentSize(), CGSizeMake(30, 20));
    leave(item);
}

TEST(MenuItemLabelTest, PressingAgainWhileZoomingZoomsFromTheUnzoomedScale) {
    int calls = 0;
    float scaleInCallback = 0;
    Ref<CCMenuItemLabel> item;
    item = CCMenuItemLabel::itemWithLabel(TextLabel::withString("Go"), [&](CCMenuItem*) {
        ++calls;
        // The callback records the scale at the moment it runs.
        scaleInCallback = item->scale();
    });
    enter(item);

    item->selected();
    EXPECT_TRUE(item->isSelected());
    // Pressing starts a zoom action under the zoom tag.
    ASSERT_NE(item->getActionByTag(kCCZoomActionTag), nullptr);
    step(0);
    step(1);
    // A step of 0 and then one second finishes the zoom at 1.2 times the original scale of 1.
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);

    // Released half-way back, then pressed again: the zoom is measured from
    // the scale before the first press, not from the half-shrunk one.
    item->unselected();
    EXPECT_FALSE(item->isSelected());
    step(0);
    // 0.05 seconds into the shrink, the scale is between 1 and 1.2.
    step(0.05);
    EXPECT_GT(item->scale(), 1.0f);
    EXPECT_LT(item->scale(), 1.2f);
    item->selected();
    // Pressing again replaces the shrink, so only one action runs.
    EXPECT_EQ(item->numberOfRunningActions(), 1u) << "the shrinking zoom was stopped";
    step(0);
    step(1);
    // The zoom ends at 1.2 again rather than at 1.2 times the half-shrunk scale.
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);

    // Activation stops the zoom and restores the scale before the callback.
    item->activate();
    EXPECT_EQ(calls, 1);
    // The callback sees the original scale of 1, and no action is left running.
    EXPECT_FLOAT_EQ(scaleInCallback, 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);

    // A disabled label item neither zooms nor calls back.
    item->unselected();
    // Lets the shrink started by unselected run to its end before the item is disabled.
    step(0);
    step(1);
    item->setIsEnabled(false);
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    item->activate();
    EXPECT_EQ(calls, 1);
}

TEST(MenuItemSpriteTest, LooksFollowSelectionAndEnabledState) {
    enum Look { Normal, Selected, Disabled, Hidden };
    struct Case {
        const char* name;
        bool withSelected, withDisabled;
        bool enabled, pressed;
        Look shown;
    };
    const Case cases[] = {
        {"enabled", true, true, true, false, Normal},
        {"pressed", true, true, true, true, Selected},
        {"pressed without selected look", false, true, true, true, Normal},
        {"disabled", true, true, false, false, Disabled},
        {"disabled without disabled look", true, false, false, false, Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCNodeRGBA> normal = CCNodeRGBA::node();
        normal->setContentSize(CGSizeMake(50, 20));
        // Selected and disabled looks may be null; a missing look falls back to showing the normal
        // one.
        Ref<CCNodeRGBA> selected = c.withSelected ? CCNodeRGBA::node() : nullptr;
        Ref<CCNodeRGBA> disabled = c.withDisabled ? CCNodeRGBA::node() : nullptr;
        Ref<CCMenuItemSprite> item =
            CCMenuItemSprite::itemWithNormalSprite(normal, selected, disabled, [](CCMenuItem*) {});
        // Only the normal look sets the item's size, and its anchor goes to zero.
        EXPECT_EQ(item->contentSize(), CGSizeMake(50, 20));
        EXPECT_EQ(normal->anchorPoint(), CGPointZero);
        item->setIsEnabled(c.enabled);
        if (c.pressed) item->selected();
        // Exactly one look is visible, and it is the one the case expects.
        EXPECT_EQ(normal->visible(), c.shown == Normal);
        if (selected) {
            EXPECT_EQ(selected->visible(), c.shown == Selected);
        }
        if (disabled) {
            EXPECT_EQ(disabled->visible(), c.shown == Disabled);
        }
        if (c.pressed) {
            // Releasing shows the normal look again and hides the selected one.
            item->unselected();
            EXPECT_TRUE(normal->visible());
            if (selected) {
                EXPECT_FALSE(selected->visible());
            }
        }
    }
}

TEST(MenuItemSpriteTest, ReplacingALookSwapsTheChild) {
    Ref<CCNodeRGBA> first = CCNodeRGBA::node();
    first->setContentSize(CGSizeMake(10, 10));
    Ref<CCMenuItemSprite> item = CCMenuItemSprite::itemWithNormalSprite(first, nullptr);
    Ref<CCNodeRGBA> second = CCNodeRGBA::node();
    second->setContentSize(CGSizeMake(64, 32));
    item->setNormalImage(second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->parent(), item.get());
    // Replacing the normal look resizes both the item and its active area to the new look.
    EXPECT_EQ(item->contentSize(), CGSizeMake(64, 32));
    EXPECT_EQ(item->activeArea(), CGRectMake(0, 0, 64, 32));

    Ref<CCNodeRGBA> pressed = CCNodeRGBA::node();
    item->setSelectedImage(pressed);
    // A new selected look starts hidden while the item is not pressed.
    EXPECT_FALSE(pressed->visible());
    item->setSelectedImage(nullptr);
    EXPECT_EQ(pressed->parent(), nullptr);
    EXPECT_EQ(item->selectedImage(), nullptr);
    EXPECT_EQ(item->contentSize(), CGSizeMake(64, 32)) << "only the normal look sets the size";
}

TEST(MenuItemToggleTest, ActivationCyclesAndTheCallbackSeesTheNewIndex) {
    std::vector<Ref<CCMenuItem>> subs;
    Ref<CCArray> items = CCArray::array();
    for (int i = 0; i < 3; ++i) {
        subs.push_back(CCMenuItem::node());
        // The sub-items are 10, 20 and 30 wide and all 8 high, so the toggle's size shows which
        // one is current.
        subs.back()->setContentSize(CGSizeMake(10 * (i + 1), 8));
        items->addObject(subs.back());
    }
    std::vector<uint64_t> seen;
    Ref<CCMenuItemToggle> toggle = CCMenuItemToggle::itemWithItems(items, [&](CCMenuItem* sender) {
        // sender is the toggle itself, so the cast gives the index at the time of the callback.
        seen.push_back(static_cast<CCMenuItemToggle*>(sender)->selectedIndex());
    });
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    EXPECT_EQ(toggle->currentItem(), subs[0].get());
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(10, 8));
    // The toggle takes the current sub-item's size and centres it: 10 x 8 puts it at (5, 4).
    EXPECT_EQ(subs[0]->position(), CGPointMake(5, 4));

    for (int i = 0; i < 3; ++i) toggle->activate();
    // The index moves on before the callback, 1 then 2 and then back to 0, wrapping after the last
    // item.
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 0}));

    toggle->setSelectedIndex(2);
    // Only the selected sub-item is a child: 30 x 8, centred at (15, 4).
    EXPECT_EQ(toggle->children()->count(), 1u);
    EXPECT_EQ(subs[2]->parent(), toggle.get());
    EXPECT_EQ(subs[0]->parent(), nullptr);
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(30, 8));
    EXPECT_EQ(subs[2]->position(), CGPointMake(15, 4));
    EXPECT_EQ(toggle->selectedItem(), subs[2].get());

    toggle->selected();
    // Selection is passed on to the current sub-item.
    EXPECT_TRUE(subs[2]->isSelected());
    toggle->unselected();
    EXPECT_FALSE(subs[2]->isSelected());

    toggle->setIsEnabled(false);
    // Disabling the toggle disables every sub-item, and activation then neither moves the index
    // nor calls back.
    for (auto& s : subs) EXPECT_FALSE(s->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->selectedIndex(), 2u) << "a disabled toggle stays";
    EXPECT_EQ(seen.size(), 3u);
}

TEST(MenuItemToggleTest, ToggleNeedsMenuItemsAndAtLeastOne) {
    // An empty array, a null array and an array holding anything other than menu items all assert.
    EXPECT_THROW(CCMenuItemToggle::itemWithItems(CCArray::array()), AssertionError);
    EXPECT_THROW(CCMenuItemToggle::itemWithItems(nullptr), AssertionError);
    Ref<CCArray> wrong = CCArray::array();
    wrong->addObject(CCNode::node());
    EXPECT_THROW(CCMenuItemToggle::itemWithItems(wrong), AssertionError);

    Ref<Counter> target = makeRef<Counter>();
    Ref<CCMenuItem> only = CCMenuItem::node();
    Ref<CCMenuItemToggle> toggle = CCMenuItemToggle::itemWithTarget(target, menu_selector(Counter::hit), {only});
    EXPECT_THROW(toggle->setSubItems(CCArray::array()), AssertionError);
    toggle->activate();
    // With one sub-item the index wraps back to 0, and the callback still runs.
    EXPECT_EQ(toggle->selectedIndex(), 0u) << "one sub-item cycles onto itself";
    EXPECT_EQ(target->hits, 1);
}

// Items whose looks need textures.
class MenuItemImageTest : public TextureGLTest {
protected:
    // Holds the PNG files written by each test.
    TempDir dir;
};

TEST_F(MenuItemImageTest, ImageItemLoadsItsLooksFromFiles) {
    const std::string normal = dir.file("normal.png"), pressed = dir.file("pressed.png");
    ASSERT_TRUE(writeSolidPNG(normal, 24, 12, 255, 0, 0, 255));
    ASSERT_TRUE(writeSolidPNG(pressed, 24, 12, 0, 255, 0, 255));

    Ref<CCMenuItemImage> item = CCMenuItemImage::itemWithNormalImage(normal, pressed);
    ASSERT_TRUE(item);
    // The item's size comes from the normal image, 24 x 12, and no disabled image is made when
    // none is given.
    EXPECT_EQ(item->contentSize(), CGSizeMake(24, 12));
    ASSERT_NE(item->selectedImage(), nullptr);
    EXPECT_EQ(item->disabledImage(), nullptr);
    item->selected();
    EXPECT_FALSE(item->normalImage()->visible());
    EXPECT_TRUE(item->selectedImage()->visible());

    // A normal image that does not load leaves the item without its normal look.
    Ref<CCMenuItemImage> lookless = CCMenuItemImage::itemWithNormalImage(dir.file("missing.png"), pressed);
    ASSERT_TRUE(lookless);
    EXPECT_EQ(lookless->normalImage(), nullptr);
    // Without a normal look the item is 0 x 0, yet its selected look still shows when pressed.
    EXPECT_EQ(lookless->contentSize(), CGSizeZero);
    ASSERT_NE(lookless->selectedImage(), nullptr);
    lookless->selected();
    EXPECT_TRUE(lookless->selectedImage()->visible());
    // An empty path gives no item at all, unlike a path to a file that is missing.
    EXPECT_FALSE(CCMenuItemImage::itemWithNormalImage("", pressed));

    Ref<CCSpriteFrame> frame =
        CCSpriteFrame::frameWithTexture(CCTextureCache::sharedTextureCache()->addImage(pressed),
                                        CGRectMake(0, 0, 8, 6));
    item->setNormalSpriteFrame(frame);
    // An 8 x 6 frame cut from the pressed texture becomes the normal look, a sprite showing that
    // frame, and the item takes its size.
    EXPECT_EQ(item->contentSize(), CGSizeMake(8, 6));
    auto* sprite = dynamic_cast<CCSprite*>(item->normalImage());
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
}

TEST_F(MenuItemImageTest, FontItemRebuildsItsLabelInItsOwnFont) {
    // The class-wide defaults are checked before this test changes them.
    EXPECT_EQ(CCMenuItemFont::fontSize(), 32u);
    EXPECT_EQ(CCMenuItemFont::fontName(), "Marker Felt");
    CCMenuItemFont::setFontSize(20);
    CCMenuItemFont::setFontName("DejaVu Sans");

    int calls = 0;
    Ref<CCMenuItemFont> item = CCMenuItemFont::itemWithString("Play", [&](CCMenuItem*) { ++calls; });
    ASSERT_TRUE(item);
    auto* label = dynamic_cast<CCLabelTTF*>(item->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "Play");
    EXPECT_EQ(label->fontName(), "DejaVu Sans");
    EXPECT_EQ(label->fontSize(), 20.0f);
    // The class-wide size in force when the item is made becomes the item's own size.
    EXPECT_EQ(item->fontSizeObj(), 20u);
    EXPECT_EQ(item->contentSize(), label->contentSize());
    const double smallHeight = item->contentSize().height;

    item->setFontNameObj("DejaVu Serif");
    auto* rebuilt = dynamic_cast<CCLabelTTF*>(item->label());
    ASSERT_NE(rebuilt, nullptr);
    // Changing the font makes a new label object with the same text, and it stays the only child.
    EXPECT_NE(rebuilt, label);
    EXPECT_EQ(rebuilt->string(), "Play");
    EXPECT_EQ(rebuilt->fontName(), "DejaVu Serif");
    EXPECT_EQ(item->children()->count(), 1u);

    item->setFontSizeObj(40);
    // Doubling the item's own size makes the item taller but leaves the class-wide size alone.
    EXPECT_GT(item->contentSize().height, smallHeight);
    EXPECT_EQ(CCMenuItemFont::fontSize(), 20u) << "the class-wide size stays";

    item->activate();
    EXPECT_EQ(calls, 1);
    // An empty string asserts.
    EXPECT_THROW(CCMenuItemFont::itemWithString(""), AssertionError);
}

TEST_F(MenuItemImageTest, AtlasFontItemShowsAnAtlasLabel) {
    const std::string map = dir.file("digits.png");
    ASSERT_TRUE(writeSolidPNG(map, 80, 16, 255, 255, 255, 255));  // ten 8 x 16 tiles from "0"

    Ref<CCMenuItemAtlasFont> item = CCMenuItemAtlasFont::itemWithString("123", map, 8, 16, '0');
    ASSERT_TRUE(item);
    auto* label = dynamic_cast<CCLabelAtlas*>(item->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mapStartChar(), uint64_t('0'));
    // Three characters of 8-point tiles give 24 x 16, and four give 32 x 16.
    EXPECT_EQ(item->contentSize(), CGSizeMake(24, 16));
    item->setString("4567");
    EXPECT_EQ(item->contentSize(), CGSizeMake(32, 16));

    EXPECT_THROW(CCMenuItemAtlasFont::itemWithString("", map, 8, 16, '0'), AssertionError);
    // A map image that does not load gives an item whose label draws nothing.
    Ref<CCMenuItemAtlasFont> blank = CCMenuItemAtlasFont::itemWithString("1", dir.file("missing.png"), 8, 16, '0');
    ASSERT_TRUE(blank);
    EXPECT_EQ(static_cast<CCLabelAtlas*>(blank->label())->texture(), nullptr);
    // A negative tile width gives no item.
    EXPECT_FALSE(CCMenuItemAtlasFont::itemWithString("1", map, -8, 16, '0'));
}
