// Image buttons: hit areas, list thirds, toggles, image lists, captions and
// the page buttons' addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "FileIO.h"
#include "GameEngineSettings.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"

namespace {

// Each call to layerWith rewrites the layer file, so a test builds a new button by calling it
// again and reassigning l.
class ImageButtonTest : public MenuGLTest {
protected:
    // The layer "L" with the one button, shown.
    Ref<ClickLayer> layerWith(const Value& node) {
        writeLayers(Value::array({layer("L", Value::array({node}))}));
        Ref<ClickLayer> l = makeLayer();
        l->show();
        return l;
    }
};

TEST_F(ImageButtonTest, ListThirdsAroundThePosition) {
    // 90 points wide at x 100: the middle third runs from 85 to 115.
    Ref<ClickLayer> l = layerWith(button("btnList", 100, 100, {{"type", 6}, {"caption", "a,b,c"}}));
    GameEngineImageButton* b = l->btnList;
    ASSERT_TRUE(b);
    ASSERT_EQ(b->size().width, 90);
    EXPECT_EQ(b->caption(), "a");
    struct Case {
        double x;
        const char* side;  // "left", "right" or "" for the middle
        int32_t selected;  // from entry 0
    };
    // The 90-point button at x 100 splits into thirds of 30. A press left of 85 steps back from
    // entry 0 and wraps to entry 2 of three, and a press right of 115 steps forward to entry 1.
    // Presses at exactly 85 and 115 count as the middle, so both boundaries belong to the middle
    // third.
    const Case cases[] = {{70, "left", 2}, {84, "left", 2}, {85, "", 0},      {100, "", 0},
                          {115, "", 0},    {116, "right", 1}, {130, "right", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Both resets run before each press, so the selected entry and the recorded handlers come
        // from this press alone.
        b->setSelectedEntry(0);
        l->clicks.clear();
        EXPECT_TRUE(l->ccDown(CGPointMake(c.x, 100)));
        std::vector<std::string> expect;
        // A side press records the side handler first, then the list click.
        if (*c.side) expect.push_back(c.side);
        expect.push_back("list");
        EXPECT_EQ(l->clicks, expect);
        EXPECT_EQ(b->selectedEntry(), c.selected);
        EXPECT_EQ(b->caption(), b->entries()[size_t(c.selected)]);
    }
}

TEST_F(ImageButtonTest, ListsOfOneEntryOrNoneAndEntrySelection) {
    Ref<ClickLayer> l = layerWith(button("btnList", 100, 100, {{"type", 6}, {"caption", "solo"}, {"font", "font.fnt"}}));
    GameEngineImageButton* b = l->btnList;
    for (double x : {70.0, 130.0}) {
        l->clicks.clear();
        l->ccDown(CGPointMake(x, 100));
        EXPECT_EQ(b->selectedEntry(), 0);
        EXPECT_EQ(l->clicks.size(), 2u) << "the side handler and the click still run";
    }
    b->setListEntriesFromString("en,DE,fr");
    EXPECT_EQ(b->countEntries(), 3);
    b->setSelectedEntry(3);
    EXPECT_EQ(b->selectedEntry(), 0) << "an index equal to the count selects entry 0";
    b->setSelectedEntry(-1);
    EXPECT_EQ(b->selectedEntry(), 0);
    // Names match without regard to case: "de" selects the stored "DE", and the label shows the
    // stored spelling.
    b->setSelectedEntryByName("de");
    EXPECT_EQ(b->selectedEntryName(), "DE");
    EXPECT_EQ(b->label()->string(), "DE");
    b->setSelectedEntryByName("xx");
    EXPECT_EQ(b->selectedEntry(), 1) << "no match changes nothing";

    // An empty text is a list of one empty entry.
    b->setSelectedEntry(2);
    b->setListEntriesFromString("");
    EXPECT_EQ(b->countEntries(), 1);
    EXPECT_EQ(b->selectedEntry(), 0);
    EXPECT_EQ(b->selectedEntryName(), "");
    EXPECT_EQ(b->label()->string(), "");
    l->clicks.clear();
    l->ccDown(CGPointMake(70, 100));
    EXPECT_EQ(b->selectedEntry(), 0);
    EXPECT_EQ(l->clicks.size(), 2u);

    // A button without entries stores 0 and keeps its caption.
    l = layerWith(button("btnA", 100, 100, {{"caption", "Go"}, {"font", "font.fnt"}}));
    ASSERT_EQ(l->btnA->countEntries(), 0);
    l->btnA->setSelectedEntry(2);
    EXPECT_EQ(l->btnA->selectedEntry(), 0);
    EXPECT_EQ(l->btnA->caption(), "Go");
    EXPECT_EQ(l->btnA->label()->string(), "Go");
    EXPECT_EQ(l->btnA->selectedEntryName(), "");
}

TEST_F(ImageButtonTest, HitAreaFollowsTheTransformAndTheMargins) {
    struct Case {
        const char* what;
        Value::Dictionary extra;
        CGPoint point;
        bool hit;
    };
    const Value::Dictionary margins{{"hitMargin.left", 10}, {"hitMargin.top", 10}, {"hitMargin.right", 10},
                                    {"hitMargin.bottom", 10}};
    // The 90 by 40 button centred at 100,100 covers x 55 to 145 and y 80 to 120, and the far edges
    // are outside: 144,119 hits, while 145 and 120 miss. Margins of 10 push the edges to 155 and
    // 130. Scale 2 doubles the half width to 90, reaching 190. A quarter turn swaps the axes, so y
    // reaches 145 and x only 120.
    const Case cases[] = {
        {"inside", {}, {144, 119}, true},
        {"just beyond the right edge", {}, {145, 100}, false},
        {"just beyond the top edge", {}, {100, 120}, false},
        {"10 beyond with margins of 10", margins, {154, 129}, true},
        {"11 beyond with margins of 10", margins, {156, 100}, false},
        {"scaled twice", {{"scale", 2.0}}, {185, 100}, true},
        {"rotated a quarter turn", {{"rotation", 90}}, {100, 140}, true},
        {"rotated: no longer wide", {{"rotation", 90}}, {140, 100}, false},
        // Fully transparent buttons still take touches.
        {"no opacity", {{"opacity", Value()}}, {100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value node = button("btnA", 100, 100, c.extra);
        // The null value only marks the case. Erasing the key leaves the node with no opacity
        // entry at all.
        if (c.extra.count("opacity")) node.erase("opacity");
        Ref<ClickLayer> l = layerWith(node);
        ASSERT_TRUE(l->btnA);
        EXPECT_EQ(l->btnA->isPressed(c.point), c.hit);
    }
}

TEST_F(ImageButtonTest, ImagelessButtonsAndToggles) {
    Ref<ClickLayer> l = layerWith(button("btnA", 100, 100, {{"image", ""}, {"size.x", 101}, {"size.y", 40}}));
    ASSERT_TRUE(l->btnA);
    // Without an image the authored size is halved and the fraction dropped, so 101 by 40 becomes
    // 50 by 20.
    EXPECT_EQ(l->btnA->size().width, 50);
    EXPECT_EQ(l->btnA->size().height, 20);
    EXPECT_EQ(l->btnA->contentSize().width, 50);
    EXPECT_EQ(l->btnA->imageTexture(), nullptr);

    // A toggle without its alternate look keeps look and caption.
    l = layerWith(button("btnA", 100, 100, {{"type", 1}, {"caption", "Off"}, {"font", "font.fnt"}}));
    // The look is kept so the test can check that toggling leaves the same texture in place.
    CCTexture2D* look = l->btnA->texture();
    EXPECT_TRUE(l->ccDown(CGPointMake(100, 100)));
    EXPECT_TRUE(l->btnA->toggled());
    EXPECT_EQ(l->btnA->texture(), look);
    EXPECT_EQ(l->btnA->label()->string(), "Off");
    EXPECT_EQ(l->clicks, std::vector<std::string>{"A"});

    // With both: the alternate look and caption while toggled.
    l = layerWith(button("btnA", 100, 100,
                         {{"type", 1}, {"caption", "Off"}, {"captionAlternate", "On"}, {"font", "font.fnt"},
                          {"imageAlternate", "alt-hd.png"}}));
    l->ccDown(CGPointMake(100, 100));
    EXPECT_TRUE(l->btnA->toggled());
    EXPECT_EQ(l->btnA->texture(), l->btnA->imageAlternateTexture());
    EXPECT_EQ(l->btnA->textureRect().size.width, 20);
    EXPECT_EQ(l->btnA->label()->string(), "On");
    l->btnA->setToggled(false);
    EXPECT_EQ(l->btnA->texture(), l->btnA->imageTexture());
    EXPECT_EQ(l->btnA->label()->string(), "Off");
}

TEST_F(ImageButtonTest, ImageListsSwapTheImageOfTheEntry) {
    Ref<ClickLayer> l = layerWith(button("btnA", 100, 100, {{"image", "flag.png"}, {"type", 10}, {"caption", "de,xx"}}));
    // The base image does not exist; the first entry's does.
    ASSERT_FALSE(l->btnA) << "an image-list button needs its base image";
    // Once the base image is written, the second load succeeds. The 10 by 10 base image sets the
    // hit box, while the texture shown comes from the selected entry's file.
    ASSERT_TRUE(writeSolidPNG(bundle.file("flag.png"), 10, 10, 9, 9, 9, 255));
    l = layerWith(button("btnA", 100, 100, {{"image", "flag.png"}, {"type", 10}, {"caption", "de,xx"}}));
    ASSERT_TRUE(l->btnA);
    EXPECT_EQ(l->btnA->imageListBasePath(), "flag.png");
    ASSERT_TRUE(l->btnA->texture());
    EXPECT_EQ(l->btnA->textureRect().size.width, 30) << "flagde.png";
    l->ccDown(CGPointMake(90, 95));  // inside the 10 x 10 box of the base image
    EXPECT_EQ(l->btnA->selectedEntryName(), "xx");
    EXPECT_EQ(l->btnA->texture(), nullptr) << "an entry without an image leaves no image";
    EXPECT_EQ(l->clicks, std::vector<std::string>{"A"});
    l->ccDown(CGPointMake(90, 95));  // inside the 10 x 10 box of the base image
    EXPECT_EQ(l->btnA->selectedEntry(), 0) << "wraps to the first entry";
}

TEST_F(ImageButtonTest, CaptionAlignmentInsideTheButton) {
    struct Case {
        int alignH, alignV;
        double x, y, anchorX, anchorY;
    };
    // The button is 90 x 40; margins 5 left, 6 top, 7 right, 8 bottom.
    const Case cases[] = {{0, 0, 5, 34, 0, 1},  {1, 1, 45, 20, 0.5, 0.5}, {2, 2, 83, 8, 1, 0},
                          {3, 3, 45, 20, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alignH) + "," + std::to_string(c.alignV));
        Ref<ClickLayer> l = layerWith(button(
            "btnA", 100, 100,
            {{"font", "font.fnt"}, {"caption", "Go"}, {"align.horizontal", c.alignH}, {"align.vertical", c.alignV},
             {"margin.left", 5}, {"margin.top", 6}, {"margin.right", 7}, {"margin.bottom", 8},
             {"color.useFromFont", 0}, {"color", 0x123456}, {"opacity", 200}}));
        CCLabelBMFont* label = l->btnA->label();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->position().x, c.x);
        EXPECT_EQ(label->position().y, c.y);
        EXPECT_EQ(label->anchorPoint().x, c.anchorX);
        EXPECT_EQ(label->anchorPoint().y, c.anchorY);
        // Because color.useFromFont is 0, the authored 0x123456 is used, split into its red and
        // blue bytes.
        EXPECT_EQ(label->color().r, 0x12);
        EXPECT_EQ(label->color().b, 0x56);
        EXPECT_EQ(label->opacity(), 200);
    }
}

TEST_F(ImageButtonTest, ControllerGlyphFollowsTheConnection) {
    ASSERT_TRUE(writeSolidPNG(bundle.file("buttonY_iOS.png"), 8, 8, 255, 255, 255, 255));
    Ref<ClickLayer> l = layerWith(button("btnA", 100, 100,
                                         {{"controllerButton", 4}, {"controllerOffset.x", 10}, {"controllerOffset.y", -6},
                                          {"controllerScale", 0.5}, {"controllerAlign.horizontal", 2},
                                          {"controllerAlign.vertical", 0}, {"controllerOpacity", 0x180}}));
    EXPECT_EQ(l->btnA->gameControllerButtonImage(), nullptr) << "no controller, no glyph";
    GameEngineGameController* controller = GameEngineGameController::Instance();
    // The connection is changed first and then reported to the button, which builds the glyph in
    // response.
    controller->setConnectedController(kGameEngineControllerPlatform);
    l->btnA->gameControllerConnectionChanged();
    CCSprite* glyph = l->btnA->gameControllerButtonImage();
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->parent(), l->btnA);
    // At the top-right corner of the 90 x 40 image, moved by half the offset.
    EXPECT_EQ(glyph->position().x, 95);
    EXPECT_EQ(glyph->position().y, 37);
    EXPECT_EQ(glyph->scale(), 0.5f);
    // Only the low byte of the authored 0x180 survives as the glyph's opacity.
    EXPECT_EQ(glyph->opacity(), 0x80);
    l->btnA->hide();
    EXPECT_FALSE(glyph->visible());
    l->btnA->show();
    EXPECT_TRUE(glyph->visible());
    EXPECT_EQ(l->btnA->gameControllerButtonImage(), glyph) << "made once";
    controller->setConnectedController(kGameEngineControllerNone);
    l->btnA->gameControllerConnectionChanged();
    EXPECT_EQ(l->btnA->gameControllerButtonImage(), nullptr);

    // Without a texture the glyph is placed within a zero size: at half its
    // offset from the button's origin, whatever the authored size.
    l = layerWith(button("btnA", 100, 100,
                         {{"image", ""}, {"size.x", 100}, {"size.y", 40}, {"controllerButton", 4},
                          {"controllerOffset.x", 10}, {"controllerOffset.y", -6}, {"controllerAlign.horizontal", 2},
                          {"controllerAlign.vertical", 0}}));
    controller->setConnectedController(kGameEngineControllerPlatform);
    // Showing the button also builds the glyph while a controller is connected, with no separate
    // connection call.
    l->btnA->show();
    glyph = l->btnA->gameControllerButtonImage();
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->position().x, 5);
    EXPECT_EQ(glyph->position().y, -3);
    controller->setConnectedController(kGameEngineControllerNone);
    l->btnA->gameControllerConnectionChanged();

    // Only the button's own image hides; its caption stays.
    l = layerWith(button("btnA", 100, 100, {{"font", "font.fnt"}, {"caption", "Go"}}));
    // hideBackground clears only the button's image. The button node and its label stay visible.
    l->btnA->hideBackground();
    EXPECT_TRUE(l->btnA->visible());
    EXPECT_TRUE(l->btnA->label()->visible());
    EXPECT_TRUE(l->ccDown(CGPointMake(100, 100))) << "and still takes touches";
}

TEST_F(ImageButtonTest, PageButtonsOpenTheMakersPages) {
    // The opener variable points at a script that appends its first argument as one line to the
    // record file. This lets the test read back every page that was opened.
    TempDir dir;
    const std::string record = dir.file("urls");
    const std::string recorder = dir.file("recorder.sh");
    writeText(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + record + "\n");
    // The script must be executable, or the opener cannot run it and no lines appear.
    ASSERT_EQ(std::system(("chmod +x " + recorder).c_str()), 0);
    ASSERT_EQ(setenv("VELMORATRIX_URL_OPENER", recorder.c_str(), 1), 0);

    // Types 7, 8 and 9 each open one page. The third is pressed through controller key 3, which
    // matches its controllerButton.
    Ref<ClickLayer> l = layerWith(button("btnA", 100, 100, {{"type", 7}}));
    l->ccDown(CGPointMake(100, 100));
    l = layerWith(button("btnA", 100, 100, {{"type", 8}}));
    l->ccDown(CGPointMake(100, 100));
    l = layerWith(button("btnA", 100, 100, {{"type", 9}, {"controllerButton", 3}}));
    l->onControllerKeyDown(3);
    EXPECT_TRUE(l->clicks.empty()) << "page buttons call no handler";

    // The social network's app link is no web address here, so its page
    // opens. The openers run side by side: compare the lines in any order.
    std::vector<std::string> expect{kMakerSocialPageURL, kMakerMicroblogURL, kMakerWebSiteURL};
    std::sort(expect.begin(), expect.end());
    std::vector<std::string> got;
    // Polls up to 1000 times at 10 ms, about ten seconds. Each pass rereads the whole file and
    // stops once the sorted lines equal the expected set.
    for (int i = 0; i < 1000 && got != expect; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got.clear();
        if (std::optional<Bytes> bytes = readFileBytes(record)) {
            std::string text(bytes->begin(), bytes->end());
            // Only text ending in a newline becomes a line, so a half-written last line is not
            // counted until the opener finishes it.
            for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                got.push_back(text.substr(start, end - start));
        }
        std::sort(got.begin(), got.end());
    }
    // The variable is removed before the comparison, so later tests in the same process do not run
    // the recorder.
    unsetenv("VELMORATRIX_URL_OPENER");
    EXPECT_EQ(got, expect);
}

}  // namespace
