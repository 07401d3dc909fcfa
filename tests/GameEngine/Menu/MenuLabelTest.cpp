// Menu labels in their boxes and the score label's number cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "CCArray.h"
#include "CCSprite.h"
#include "GameEngineScoreLabel.h"
#include "GameEngineScoreLabelBMFont.h"
#include "GameEngineSpriteSheet.h"
#include "MenuTestSupport.h"
#include "Prefetch.h"

namespace {

class MenuLabelTest : public MenuGLTest {};

// A 100 x 40 box centred at (200, 100) spans x 150 to 250 and y 80 to 120. Left/top alignment
// gives x = 150 + 5 = 155 and y = 120 - 6 = 114 with anchor (0, 1). Right/bottom alignment gives x
// = 250 - 10 = 240 and y = 80 + 8 = 88 with anchor (1, 0). Centred alignment ignores the margins.
TEST_F(MenuLabelTest, LabelsSitInTheirBoxByAlignment) {
    struct Case {
        int alignH, alignV;
        double x, y, anchorX, anchorY;
    };
    // A 100 x 40 box centred at (200, 100); margins 5 left, 6 top, 10 right,
    // 8 bottom.
    const Case cases[] = {
        {0, 0, 155, 114, 0, 1},     {1, 1, 200, 100, 0.5, 0.5}, {2, 2, 240, 88, 1, 0},
        {7, 7, 200, 100, 0, 0.5},  // other values: left edge at x, centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alignH) + "," + std::to_string(c.alignV));
        // positionIPhone.x is written as the string "200", and the expected x values show that it
        // still reads as 200.
        writeLayers(Value::array({layer(
            "L", Value::array({label("lbTitle", {{"size.x", 100}, {"size.y", 40}, {"positionIPhone.x", "200"},
                                                 {"positionIPhone.y", 100}, {"align.horizontal", c.alignH},
                                                 {"align.vertical", c.alignV}, {"margin.left", 5}, {"margin.top", 6},
                                                 {"margin.right", 10}, {"margin.bottom", 8}})}))}));
        Ref<ClickLayer> l = makeLayer();
        ASSERT_TRUE(l->lbTitle);
        EXPECT_EQ(l->lbTitle->position().x, c.x);
        EXPECT_EQ(l->lbTitle->position().y, c.y);
        EXPECT_EQ(l->lbTitle->anchorPoint().x, c.anchorX);
        EXPECT_EQ(l->lbTitle->anchorPoint().y, c.anchorY);
        // The aligned spot is also kept as the initial position, so restoring the label returns it
        // there and not to the raw box centre.
        EXPECT_EQ(l->lbTitle->initialPosition().x, c.x);
        // Labels start hidden like every other node, and stay hidden until the layer shows them.
        EXPECT_FALSE(l->lbTitle->visible());
    }
}

// The caption holds a backslash and an n, which the label turns into a real line break. That gives
// two lines of 12 points, so a content height of 24.
TEST_F(MenuLabelTest, CaptionLineBreaksColourAndOpacity) {
    writeLayers(Value::array({layer(
        "L", Value::array({label("lbTitle", {{"caption", "Two\\nLines"}, {"color.useFromFont", 0}, {"color", 0xFF8000},
                                             {"opacity", 0x1FF}, {"rotation", 15}}),
                           label("spAny", {{"font", "folder/font-hd.fnt"}})}))}));
    Ref<ClickLayer> l = makeLayer();
    ASSERT_TRUE(l->lbTitle);
    EXPECT_EQ(l->lbTitle->string(), "Two\nLines");
    EXPECT_EQ(l->lbTitle->contentSize().height, 24) << "two lines of 12";
    // 0xFF8000 splits into r 0xFF = 255, g 0x80 = 128 and b 0x00 = 0. This is used only because
    // color.useFromFont is 0.
    EXPECT_EQ(l->lbTitle->color().r, 255);
    EXPECT_EQ(l->lbTitle->color().g, 128);
    EXPECT_EQ(l->lbTitle->color().b, 0);
    EXPECT_EQ(l->lbTitle->opacity(), 255) << "the low 8 bits";
    EXPECT_EQ(l->lbTitle->rotation(), 15);
    // spAny is made from the label entry even though its font path carries a folder and a "-hd"
    // marker.
    ASSERT_TRUE(l->spAny) << "the font's folder and marker are dropped";
    // The cast is needed because spAny is declared as a node-protocol member, not as a label.
    EXPECT_EQ(static_cast<GameEngineLabel*>(l->spAny)->opacity(), 0) << "no opacity: fully transparent";
}

// Values are truncated, never rounded, into fixed cells. For example, 3.25 at one decimal shows
// "3.2". Negative values and NaN show zeros, and values too large for the cells show nines in
// every cell.
TEST_F(MenuLabelTest, ScoreCellsShowTheTruncatedValue) {
    struct Case {
        float value;
        int decimals;
        const char* shown;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {12.34f, 2, "12.34"},   {0.05f, 2, "0.05"},      {0, 2, "0.00"},       {-3, 2, "0.00"},
        {3.25f, 1, "3.2"},      {105, 0, "105"},         {0, 0, "0"},          {1234.5f, 2, "1234.50"},
        // Beyond the cells: nines, never a character above "9".
        {12345.67f, 2, "9999.99"}, {1e7f, 0, "9999999"}, {inf, 2, "9999.99"}, {std::nanf(""), 2, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " at " + std::to_string(c.decimals));
        // Each case builds a fresh label, so no cell carries over from the previous case.
        Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString("0", "font.fnt");
        ASSERT_TRUE(label);
        label->setDecimalPoints(c.decimals);
        label->setScore(c.value);
        EXPECT_EQ(label->shownText(), c.shown);
        // One glyph per shown cell, nine points apart, the rest hidden.
        int visible = 0;
        // Glyph sprites are tagged by cell index from 0 to kCells - 1. The null check covers a tag
        // with no child.
        for (int cell = 0; cell < GameEngineScoreLabelBMFont::kCells; ++cell) {
            auto* glyph = static_cast<CCSprite*>(label->getChildByTag(cell));
            if (glyph && glyph->visible()) ++visible;
        }
        EXPECT_EQ(visible, int(std::string(c.shown).size()));
        // Each visible glyph is 9 points wide. For example, "1234.50" has 7 glyphs and so a width
        // of 63.
        EXPECT_EQ(label->contentSize().width, 9.0 * double(visible));
    }
}

// A race time shows the hundredths it stands for: truncated, never one
// below (a float holds 0.53 as 0.52999997).
TEST_F(MenuLabelTest, RaceTimesShowTheirOwnHundredths) {
    // Reads the cells straight from GameEngineScoreCellsFor. The text is right-aligned, so the
    // last `shown` characters of the cells are the visible text.
    auto shown = [](float value, int decimals) {
        const GameEngineScoreCells score = GameEngineScoreCellsFor(value, decimals);
        return std::string(score.cells.end() - score.shown, score.cells.end());
    };
    struct Case {
        float value;
        int decimals;
        const char* shown;
    };
    // 0.299 and 1.501 check truncation. 0.53, stored as 0.52999997, must still show 53 hundredths
    // and not 52.
    const Case cases[] = {
        {0.29f, 2, "0.29"},  {0.01f, 2, "0.01"},   {0.96f, 2, "0.96"},    {0.53f, 2, "0.53"},
        {1.05f, 2, "1.05"},  {29.99f, 2, "29.99"}, {0.299f, 2, "0.29"},   {1.501f, 2, "1.50"},
        {3.25f, 1, "3.2"},   {0.7f, 1, "0.7"},     {1.999f, 0, "1"},      {123.456f, 3, "123.456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown(c.value, c.decimals), c.shown);
        // An empty starting text still yields a working label.
        Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString("", "font.fnt");
        label->setDecimalPoints(c.decimals);
        label->setScore(c.value);
        EXPECT_EQ(label->shownText(), c.shown);
    }
    // Every hundredth below 30 s, as the text a float is read from.
    for (int hundredths = 0; hundredths < 3000; ++hundredths) {
        char text[16];
        // For example, 305 gives "3.05". strtof returns the float nearest that text, and the cells
        // must give back exactly the same text. ASSERT stops at the first mismatch instead of
        // reporting up to 3000 failures.
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        ASSERT_EQ(shown(std::strtof(text, nullptr), 2), text);
    }
}

// The text the label is made with shows until the first value; the value's
// cells then replace all of it, also a text longer than the cells.
TEST_F(MenuLabelTest, TheStartingTextShowsUntilTheFirstValue) {
    // Counts every visible child rather than going by cell tags, so glyphs made for the starting
    // text beyond the cells are counted too.
    auto visibleGlyphs = [](CCLabelBMFont* label) {
        int visible = 0;
        for (Object* o : *label->children())
            if (static_cast<CCNode*>(o)->visible()) ++visible;
        return visible;
    };
    for (const char* start : {"12", "Ready..."}) {
        SCOPED_TRACE(start);
        Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString(start, "font.fnt");
        ASSERT_TRUE(label && label->children());
        EXPECT_EQ(visibleGlyphs(label.get()), int(std::strlen(start)));
        // Width follows the starting text at 9 points per character. For example, "Ready..." is
        // 72.
        EXPECT_EQ(label->contentSize().width, 9.0 * double(std::strlen(start)));
        // No setDecimalPoints call is made here, so "1.50" means the label defaults to two
        // decimals. Four glyphs of 9 points give the expected width of 36.
        label->setScore(1.5f);
        EXPECT_EQ(label->shownText(), "1.50");
        EXPECT_EQ(visibleGlyphs(label.get()), 4);
        EXPECT_EQ(label->contentSize().width, 36);
    }
    // New decimals lay the next value out even when its cells are the
    // reset ones ("1.23" must not stay for 0).
    Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString("", "font.fnt");
    label->setScore(1.23f);
    // layoutCount grows by one for each layout pass, so comparing it before and after a call shows
    // whether that call laid the label out again.
    const uint64_t drawn = label->layoutCount();
    // Zero with two decimals gives the reset cells "0.00". Changing the decimals must still force
    // one layout, or "1.23" would stay on screen.
    label->setDecimalPoints(2);
    label->setScore(0);
    EXPECT_EQ(label->layoutCount(), drawn + 1);
    EXPECT_EQ(label->shownText(), "0.00");
}

TEST_F(MenuLabelTest, ScoreLabelRedrawsOnlyWhenACellChanges) {
    Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString("0", "font.fnt");
    label->setScore(1.5f);
    const uint64_t drawn = label->layoutCount();
    label->setScore(1.5f);
    label->setScore(1.501f);  // the same hundredths
    EXPECT_EQ(label->layoutCount(), drawn);
    // 1.51 changes the hundredths cell, which costs exactly one more layout.
    label->setScore(1.51f);
    EXPECT_EQ(label->layoutCount(), drawn + 1);
    EXPECT_EQ(label->shownText(), "1.51");
    // Every cell has its glyph from the start: a longer value adds none.
    ASSERT_TRUE(label->children());
    // The child count is taken after a short value. A seven-character value must not raise it,
    // which proves every cell already had its glyph.
    const size_t glyphs = label->children()->count();
    label->setScore(1234.56f);
    EXPECT_EQ(label->shownText(), "1234.56");
    EXPECT_EQ(label->children()->count(), glyphs);
}

// The lines listed for the next time set hold all of the glyph sprites the
// last layout changed and only the tag of the others.
TEST_F(MenuLabelTest, ScoreLabelListsTheGlyphsItChangedLast) {
    Ref<GameEngineScoreLabelBMFont> label = GameEngineScoreLabelBMFont::labelWithString("0", "font.fnt");
    label->setScore(12.34f);
    // Going from 12.34 to 12.35 changes only the hundredths cell, so the last layout touched just
    // one glyph.
    label->setScore(12.35f);
    Prefetch::LineList lines;
    label->collectTickData(lines);
    const auto listed = [&lines](const void* p) {
        // Masking rounds an address down to the start of its kLine-sized line, which assumes kLine
        // is a power of two. For a line size of 64, address 0x1047 maps to 0x1040.
        const auto line = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(Prefetch::kLine - 1);
        for (size_t i = 0; i < lines.size(); ++i)
            if (reinterpret_cast<uintptr_t>(lines.line(i)) == line) return true;
        return false;
    };
    // With "12.35" right-aligned, tag kCells - 1 holds the changed "5" and tag kCells - 5 holds
    // the unchanged "1".
    const auto* last = static_cast<const CCSprite*>(label->getChildByTag(GameEngineScoreLabelBMFont::kCells - 1));
    const auto* first = static_cast<const CCSprite*>(label->getChildByTag(GameEngineScoreLabelBMFont::kCells - 5));
    ASSERT_TRUE(last && first);
    // The last byte of each sprite object is checked as well. This shows that the whole changed
    // sprite is listed, while the unchanged one is listed only at its start.
    const char* lastEnd = reinterpret_cast<const char*>(last) + sizeof(CCSprite) - 1;
    const char* firstEnd = reinterpret_cast<const char*>(first) + sizeof(CCSprite) - 1;
    EXPECT_TRUE(listed(last) && listed(lastEnd));
    EXPECT_FALSE(listed(firstEnd));
}

}  // namespace

namespace {

TEST_F(MenuLabelTest, SpriteScoreLabelCutsCellsFromTheStrip) {
    // A strip of "." then "/" then "0" to "9", 10 x 20 points per character,
    // at (4, 6) in the sheet.
    writeSheet("digits", 128, 32, {{"strip.png", 4, 6, 120, 20}}, [](int, int) { return solid(255, 255, 255); });
    Ref<GameEngineSpriteSheet> sheet = GameEngineSpriteSheet::spriteSheetWithFile("digits");
    ASSERT_TRUE(sheet);
    Ref<GameEngineScoreLabel> label =
        GameEngineScoreLabel::scoreLabelWithBatchNodeSprite("strip.png", sheet, 10, 20, '.', 2, 3, CGPointZero);
    ASSERT_TRUE(label);
    ASSERT_EQ(label->sprites().size(), 7u);
    // '3' sits at index 5 in the strip (".", "/", "0", "1", "2", "3"), so its rect starts at 4 + 5
    // * 10 = 54.
    EXPECT_EQ(label->getRectForChar('3').origin.x, 4 + 5 * 10);
    EXPECT_EQ(label->getRectForChar('3').origin.y, 6);

    label->setScore(12.34f);
    EXPECT_EQ(label->textLen(), 5u);
    // Sprite 0 is the rightmost character.
    const char expect[] = "43.21";
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        CCSprite* s = label->sprites()[size_t(j)].get();
        // userData carries the character code that each sprite shows.
        EXPECT_EQ(reinterpret_cast<intptr_t>(s->userData()), intptr_t(expect[j]));
        EXPECT_EQ(s->textureRect().origin.x, label->getRectForChar(expect[j]).origin.x);
    }
    EXPECT_EQ(label->sprites()[5]->userData(), nullptr) << "a hidden cell is empty";

    label->setAlignment(0);
    label->setPosition(CGPointMake(100, 50));
    // Cells are 10 points apart and positioned by their centres. With alignment 0 the leftmost
    // sprite, index 4, sits at 100 + 5 = 105, and sprite 0 sits at 105 + 4 * 10 = 145.
    EXPECT_EQ(label->sprites()[4]->position().x, 105) << "the text starts at x";
    EXPECT_EQ(label->sprites()[0]->position().x, 145);
    label->setAlignment(2);
    label->setPosition(CGPointMake(100, 50));
    // With alignment 2 the rightmost character's centre sits half a cell left of x, at 100 - 5 =
    // 95.
    EXPECT_EQ(label->sprites()[0]->position().x, 95) << "the text ends at x";

    struct Case {
        int value;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{25, "+25"}, Case{-7, "-7"}}) {
        // Passing true adds a "+" only to positive values. So 0 stays "0" at length 1, 25 becomes
        // "+25" at length 3, and -7 keeps its own sign at length 2.
        label->setIntAddLead(c.value, true);
        EXPECT_EQ(label->textLen(), std::string(c.text).size());
    }
    label->setString("12345678");
    EXPECT_EQ(label->sprites().size(), 8u) << "a sprite more for a longer text";
    // Sprites are filled right to left, so the added eighth sprite holds the leftmost character,
    // "1".
    EXPECT_EQ(reinterpret_cast<intptr_t>(label->sprites()[7]->userData()), intptr_t('1'));

    // The cells can be given other sprites; the text buffer is the users'.
    std::vector<Ref<CCSprite>> own{label->sprites()[7], label->sprites()[6]};
    // With only two sprites, 0.25 fills just its rightmost two characters. own[0] gets "5" and
    // own[1] gets "2".
    label->setSprites(own);
    label->setScore(0.25f);
    ASSERT_EQ(label->sprites().size(), 2u);
    EXPECT_EQ(reinterpret_cast<intptr_t>(own[0]->userData()), intptr_t('5'));
    EXPECT_EQ(reinterpret_cast<intptr_t>(own[1]->userData()), intptr_t('2'));
    EXPECT_EQ(label->strBuffer(), "");
    label->setStrBuffer("1:02.50");
    EXPECT_EQ(label->strBuffer(), "1:02.50");
}

}  // namespace
