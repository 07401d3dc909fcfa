#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCNodeRGBA.h"
#include "CCSprite.h"
#include "Support/CCArray.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// A 32 x 16 page: cells of 8 x 16 pixels, red, green, blue, white.
std::vector<uint8_t> pagePixels() {
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) px.insert(px.end(), {colours[x / 8][0], colours[x / 8][1], colours[x / 8][2], 255});
    return px;
}

// Line height 12; A, B, C are 8 x 10 glyphs (y offset 1, advance 9) in the
// red, green and blue cells; the space is empty with advance 5. Kerning adds
// 3 between B and C.
const char* kFont =
    "info face=\"Test\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1\n"
    "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=4\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n"
    "char id=66 x=8 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n"
    "char id=67 x=16 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n"
    "char id=32 x=24 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=66 second=67 amount=3\n";

class LabelBMFontTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        ASSERT_TRUE(writeTestPNG(dir.file("page.png"), 32, 16, PNG_FORMAT_RGBA, pagePixels()));
        fnt = writeFont("font.fnt", kFont);
        root = CCNode::node();
    }
    void TearDown() override {
        CCLabelBMFont::purgeCachedData();
        TextureGLTest::TearDown();
    }

    std::string writeFont(const std::string& name, const std::string& text) {
        writeText(dir.file(name), text);
        return dir.file(name);
    }

    Ref<CCLabelBMFont> label(const std::string& text, float width = -1, int32_t alignment = 0) {
        Ref<CCLabelBMFont> l = CCLabelBMFont::labelWithString(text, fnt, width, alignment);
        if (l) root->addChild(l);
        return l;
    }

    static CCSprite* glyph(CCLabelBMFont* l, int64_t tag) { return static_cast<CCSprite*>(l->getChildByTag(tag)); }
    static size_t childCount(CCLabelBMFont* l) { return l->children() ? l->children()->count() : 0; }
    static double rightEdge(CCSprite* s) { return s->position().x + s->contentSize().width / 2; }

    TempDir dir;
    std::string fnt;
    Ref<CCNode> root;
};

TEST_F(LabelBMFontTest, ConfigurationReadsKeysByNameAndSkipsWhatItCannotHold) {
    // Keys in another order, carriage-return line ends, a code beyond 16
    // bits (would alias "A") and a kerning pair beyond 16 bits (would alias
    // the pair (1, 0)).
    std::filesystem::create_directories(dir.file("sub"));
    std::string path = writeFont("sub/reordered.fnt",
                                 "common pages=1 scaleH=16 scaleW=32 base=10 lineHeight=20\r\n"
                                 "page file=\"pg.png\" id=0\r\n"
                                 "chars count=3\r\n"
                                 "char xadvance=7 page=0 chnl=15 height=4 width=3 y=2 x=1 yoffset=-2 xoffset=5 id=66\r\n"
                                 "char id=65601 x=9 y=9 width=9 height=9 xoffset=0 yoffset=0 xadvance=9\r\n"
                                 "charset is not a glyph line id=67\r\n"
                                 "kerning amount=-4 second=66 first=65\r\n"
                                 "kerning first=1 second=65536 amount=2\r\n");
    Ref<CCBMFontConfiguration> c = CCBMFontConfiguration::configurationWithFNTFile(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->commonHeight(), 20);
    EXPECT_EQ(c->atlasName(), dir.file("sub/pg.png"));

    const ccBMFontDef* b = c->fontDefForCharacter('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect.origin.x, 1);
    EXPECT_EQ(b->rect.origin.y, 2);
    EXPECT_EQ(b->rect.size.width, 3);
    EXPECT_EQ(b->rect.size.height, 4);
    EXPECT_EQ(b->xOffset, 5);
    EXPECT_EQ(b->yOffset, -2);
    EXPECT_EQ(b->xAdvance, 7);

    // Any other line starting with "char" is a glyph line.
    EXPECT_NE(c->fontDefForCharacter('C'), nullptr);
    EXPECT_EQ(c->fontDefForCharacter('A'), nullptr) << "65601 must not become 65";
    EXPECT_EQ(c->characterSet().count(u'A'), 0u);
    EXPECT_EQ(c->characterSet().count(u'B'), 1u);

    ASSERT_NE(c->kerningAmountForKey(('A' << 16) | 'B'), nullptr);
    EXPECT_EQ(*c->kerningAmountForKey(('A' << 16) | 'B'), -4);
    EXPECT_EQ(c->kerningAmountForKey(1 << 16), nullptr) << "second code 65536 must not become 0";
    EXPECT_EQ(c->kerningCount(), 1u);

    std::string d = c->description();
    EXPECT_NE(d.find("<CCBMFontConfiguration = 0x"), std::string::npos) << d;
    EXPECT_NE(d.find("| Glphys:2 Kernings:1 | Image = " + dir.file("sub/pg.png") + ">"), std::string::npos) << d;
}

TEST_F(LabelBMFontTest, CacheParsesOnceUntilPurgedAndRetriesFailures) {
    CCBMFontConfiguration* first = ccBMFontConfigurationForFile(fnt);
    ASSERT_NE(first, nullptr);
    Ref<CCBMFontConfiguration> kept = first;
    EXPECT_EQ(ccBMFontConfigurationForFile(fnt), first);
    CCLabelBMFont::purgeCachedData();
    CCBMFontConfiguration* second = ccBMFontConfigurationForFile(fnt);
    EXPECT_NE(second, first);

    const std::string late = dir.file("late.fnt");
    {
        LogCapture log;
        EXPECT_EQ(ccBMFontConfigurationForFile(late), nullptr);
        EXPECT_TRUE(log.contains("scenegraph: Error parsing FNTfile " + late));
    }
    writeText(late, kFont);
    EXPECT_NE(ccBMFontConfigurationForFile(late), nullptr);
}

TEST_F(LabelBMFontTest, DamagedFontFilesAreLoggedAndGiveNoLabel) {
    const std::string charA = "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9\n";
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"two pages", "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=2\npage id=0 file=\"page.png\"\n",
         "CCBitfontAtlas: only supports 1 page"},
        {"page id 1", "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1\npage id=1 file=\"page.png\"\n",
         "XXX: LabelBMFont only supports 1 page"},
        {"unquoted file", "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1\npage id=0 file=page.png\n",
         "LabelBMFont file could not be found"},
        {"huge page", "common lineHeight=12 base=10 scaleW=32 scaleH=9999999 pages=1\npage id=0 file=\"page.png\"\n",
         "CCLabelBMFont: page can't be larger than supported"},
        // Text in another encoding, or a binary font, is no UTF-8 text file.
        {"Latin-1 face name", "info face=\"Caf\xe9\" size=12\n" + std::string(kFont), "the file is not UTF-8 text"},
        {"binary", std::string("BMF\x03\x01\x00\x00\x00\xff\xfe", 10), "the file is not UTF-8 text"},
        {"cut-off sequence", std::string(kFont) + "\xe2\x82", "the file is not UTF-8 text"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFont("bad" + std::to_string(n++) + ".fnt", c.text);
        LogCapture log;
        Ref<CCLabelBMFont> l;
        EXPECT_NO_THROW(l = CCLabelBMFont::labelWithString("A", path));
        EXPECT_FALSE(l);
        EXPECT_TRUE(log.contains("scenegraph: Error parsing FNTfile " + path + ": " + c.logged));
    }

    // Without a page line the file still reads, as a configuration without
    // an image; a label cannot draw from it and says so.
    struct NoPage {
        const char* name;
        std::string text;
        size_t glyphs;
    } noPages[] = {
        {"glyphs only", "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1\n" + charA, 1},
        {"a replacement character in a comment line", "comment \xef\xbf\xbd\n", 0},
        {"empty", "", 0},
    };
    Ref<CCLabelBMFont> switching = CCLabelBMFont::labelWithString("A", fnt);
    ASSERT_TRUE(switching);
    for (const NoPage& c : noPages) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFont("nopage" + std::to_string(n++) + ".fnt", c.text);
        LogCapture log;
        CCBMFontConfiguration* configuration = ccBMFontConfigurationForFile(path);
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->atlasName(), "");
        EXPECT_EQ(configuration->glyphCount(), c.glyphs);
        EXPECT_FALSE(log.contains("Error parsing FNTfile"));
        Ref<CCLabelBMFont> l;
        EXPECT_NO_THROW(l = CCLabelBMFont::labelWithString("A", path));
        EXPECT_FALSE(l);
        const std::string said = "CCLabelBMFont: font file '" + path + "' names no page image";
        EXPECT_EQ(log.count(said), 1u);
        // A label switched to such a font keeps the one it has.
        EXPECT_NO_THROW(switching->setFntFile(path));
        EXPECT_EQ(log.count(said), 2u);
        EXPECT_EQ(switching->fntFile(), fnt);
    }

    EXPECT_FALSE(CCLabelBMFont::labelWithString("A", dir.file("missing.fnt")));
}

TEST_F(LabelBMFontTest, FontWhosePageImageDoesNotLoadMakesALabelThatDrawsNothing) {
    std::string text(kFont);
    const std::string imageless = writeFont("imageless.fnt", text.replace(text.find("page.png"), 8, "none.png"));
    auto pixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return ccc3(p[0], p[1], p[2]);
    };
    // Draws the root and answers the draw calls made and the pixel where A is.
    auto drawn = [&](CCLabelBMFont* l) {
        l->setPosition(CGPointMake(20, 20));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned before = ccDrawCallCount;
        root->visit();
        return std::make_pair(ccDrawCallCount - before, pixel(9, 20));
    };
    const std::string said = "CCLabelBMFont: the page image '" + dir.file("none.png") + "' of font file '" +
                             imageless + "' does not load; the label draws nothing";

    LogCapture log;
    Ref<CCLabelBMFont> l = CCLabelBMFont::labelWithString("AB C", imageless);
    ASSERT_TRUE(l);
    root->addChild(l);
    EXPECT_EQ(log.count(said), 1u);
    EXPECT_EQ(l->texture(), nullptr);
    EXPECT_EQ(l->fntFile(), imageless);
    // The glyphs are laid out as with the image.
    EXPECT_EQ(childCount(l), 4u);
    EXPECT_EQ(l->contentSize(), CGSizeMake(32, 12));
    EXPECT_EQ(drawn(l), std::make_pair(0u, ccc3(0, 0, 0)));

    // A label with a drawable font switches to it, and then draws nothing.
    Ref<CCLabelBMFont> switching = label("AB C");
    ASSERT_TRUE(switching && switching->texture());
    root->removeChild(l, true);
    switching->setFntFile(imageless);
    EXPECT_EQ(log.count(said), 2u);
    EXPECT_EQ(switching->fntFile(), imageless);
    EXPECT_EQ(switching->configuration(), ccBMFontConfigurationForFile(imageless));
    EXPECT_EQ(switching->texture(), nullptr);
    EXPECT_EQ(drawn(switching), std::make_pair(0u, ccc3(0, 0, 0)));
    // Back on the font with its page it draws again.
    switching->setFntFile(fnt);
    ASSERT_TRUE(switching->texture());
    switching->texture()->setAliasTexParameters();
    EXPECT_EQ(drawn(switching), std::make_pair(1u, ccc3(255, 0, 0)));
}

// A file cut in its glyph list still reads, and says that it is short.
TEST_F(LabelBMFontTest, FontCutShortIsReadAndLogged) {
    const std::string whole(kFont);
    const std::string cut = whole.substr(0, whole.find("char id=67") + 14);  // within C's line
    const std::string path = writeFont("cut.fnt", cut);
    LogCapture log;
    ASSERT_NE(ccBMFontConfigurationForFile(fnt), nullptr);
    EXPECT_FALSE(log.contains("cut short"));
    CCBMFontConfiguration* c = ccBMFontConfigurationForFile(path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->glyphCount(), 3u);
    EXPECT_EQ(log.count("CCBMFontConfiguration: '" + path + "' defines 3 of the 4 characters it announces"), 1u);
    EXPECT_TRUE(CCLabelBMFont::labelWithString("AB", path));
    // Cut in the kerning list: only the pairs are short.
    const std::string pairsCut = writeFont("pairs.fnt", whole.substr(0, whole.find("kerning first")));
    ASSERT_NE(ccBMFontConfigurationForFile(pairsCut), nullptr);
    EXPECT_EQ(log.count("'" + pairsCut + "' defines 0 of the 1 kerning pairs it announces"), 1u);
}

TEST_F(LabelBMFontTest, LayoutPlacesLinesAndKerningAndSizesTheContent) {
    struct Case {
        const char* text;
        CGSize size;
        std::vector<CGPoint> positions;  // of tags 0...
    } cases[] = {
        // A trailing line feed adds no line.
        {"AB\n", {18, 12}, {{4, 6}, {13, 6}}},
        // C on the lower line, kerned against B on the line above: 3 to
        // the right of the pen, and the pen moves 3 further.
        {"AB\nC", {18, 24}, {{4, 18}, {13, 18}, {0, 0}, {7, 6}}},
        {"BC", {21, 12}, {{4, 6}, {16, 6}}},
        // No glyph for "x": no sprite, no advance.
        {"AxB", {18, 12}, {{4, 6}, {0, 0}, {13, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<CCLabelBMFont> l = label(c.text);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->contentSize().width, c.size.width);
        EXPECT_EQ(l->contentSize().height, c.size.height);
        for (size_t i = 0; i < c.positions.size(); ++i) {
            CCSprite* g = glyph(l, int64_t(i));
            if (c.positions[i].x == 0) {
                EXPECT_EQ(g, nullptr) << "tag " << i;
                continue;
            }
            ASSERT_NE(g, nullptr) << "tag " << i;
            EXPECT_EQ(g->position().x, c.positions[i].x) << "tag " << i;
            EXPECT_EQ(g->position().y, c.positions[i].y) << "tag " << i;
            EXPECT_EQ(g->contentSize().width, 8);
        }
    }

    // The last glyph's overhang beyond its advance counts in the width.
    const std::string wide = writeFont("wide.fnt", std::string(kFont) + "char id=87 x=24 y=0 width=8 height=10 "
                                                                         "xoffset=0 yoffset=1 xadvance=4\n");
    Ref<CCLabelBMFont> w = CCLabelBMFont::labelWithString("AW", wide);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->contentSize().width, 13 + 4);
}

TEST_F(LabelBMFontTest, GlyphSpritesAreReusedWhenTheTextShrinks) {
    Ref<CCLabelBMFont> l = label("ABCAB");
    ASSERT_EQ(childCount(l), 5u);
    std::vector<CCSprite*> before;
    for (int i = 0; i < 5; ++i) before.push_back(glyph(l, i));

    l->setString("CA");
    ASSERT_EQ(childCount(l), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(glyph(l, i), before[size_t(i)]) << i;
        EXPECT_EQ(glyph(l, i)->visible(), i < 2) << i;
    }
    EXPECT_EQ(glyph(l, 0)->textureRect().origin.x, 16) << "tag 0 now shows C";

    // The empty text hides every glyph and keeps the content size.
    CGSize size = l->contentSize();
    l->setString("");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(glyph(l, i)->visible());
    EXPECT_EQ(l->contentSize().width, size.width);
    EXPECT_EQ(l->string(), "");

    // Growing again reuses the five and adds only the sixth.
    l->setString("AAAAAA");
    EXPECT_EQ(childCount(l), 6u);
    EXPECT_EQ(glyph(l, 4), before[4]);
}

TEST_F(LabelBMFontTest, WrappingInsertsLineFeedsWhileTheSetTextStays) {
    struct Case {
        const char* text;
        float width;
        const char* laidOut;
    } cases[] = {
        {"AB AB AB", -1, "AB AB AB"},
        {"AB AB AB", 30, "AB\nAB\nAB"},
        {"AB AB AB", 100, "AB AB AB"},
        // A word wider than the width stays whole on its own line.
        {"AAAAAA", 20, "AAAAAA"},
        {"AB AAAAAA B", 20, "AB\nAAAAAA\nB"},
        // Existing line breaks are kept and start a new measure.
        {"ABC\nAB AB", 30, "ABC\nAB\nAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width));
        Ref<CCLabelBMFont> l = label(c.text, c.width);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->string(), c.laidOut);
        EXPECT_EQ(l->initialString(), c.text);
    }

    Ref<CCLabelBMFont> l = label("AB AB AB", 30);
    EXPECT_EQ(l->contentSize().height, 36);
    l->setWidth(-1);
    EXPECT_EQ(l->string(), "AB AB AB");
    EXPECT_EQ(l->contentSize().height, 12);
}

TEST_F(LabelBMFontTest, AlignmentMovesEachLineToItsEdge) {
    // Lines "AB" and "A": content width 18; the glyph right edges are
    // 17 and 8 before alignment.
    Ref<CCLabelBMFont> right = label("AB\nA", -1, kCCTextAlignmentRight);
    EXPECT_EQ(rightEdge(glyph(right, 1)), 18);
    EXPECT_EQ(rightEdge(glyph(right, 3)), 18);
    EXPECT_EQ(glyph(right, 0)->position().x, 5);

    Ref<CCLabelBMFont> centre = label("AB\nA", -1, kCCTextAlignmentCenter);
    EXPECT_EQ(glyph(centre, 0)->position().x, 4 + 1);  // 9 - 17 / 2
    EXPECT_EQ(glyph(centre, 3)->position().x, 4 + 5);  // 9 - 8 / 2

    Ref<CCLabelBMFont> left = label("AB\nA", -1, kCCTextAlignmentLeft);
    EXPECT_EQ(glyph(left, 3)->position().x, 4);

    // A leading empty line does not shift the tags of the lines after it.
    Ref<CCLabelBMFont> leading = label("\nAB\nA", -1, kCCTextAlignmentRight);
    EXPECT_EQ(rightEdge(glyph(leading, 2)), 18);
    EXPECT_EQ(rightEdge(glyph(leading, 4)), 18);

    // The same anchor point changes nothing; another lays out again without
    // the alignment shift.
    right->setAnchorPoint(right->anchorPoint());
    EXPECT_EQ(rightEdge(glyph(right, 3)), 18);
    right->setAnchorPoint(CGPointMake(0, 0));
    EXPECT_EQ(rightEdge(glyph(right, 3)), 8);

    right->setAlignment(kCCTextAlignmentRight);
    EXPECT_EQ(rightEdge(glyph(right, 3)), 18);
}

TEST_F(LabelBMFontTest, ColourAndOpacityReachTheGlyphs) {
    Ref<CCNodeRGBA> parent = CCNodeRGBA::node();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(ccc3(255, 0, 0));
    parent->setOpacity(128);
    root->addChild(parent);
    Ref<CCLabelBMFont> l = CCLabelBMFont::labelWithString("AB", fnt);
    parent->addChild(l);

    l->setColor(ccc3(128, 128, 128));
    EXPECT_EQ(l->color(), ccc3(128, 128, 128));
    EXPECT_EQ(l->displayedColor(), ccc3(128, 0, 0));
    EXPECT_EQ(glyph(l, 1)->displayedColor(), ccc3(128, 0, 0));
    l->setOpacity(255);
    EXPECT_EQ(glyph(l, 0)->displayedOpacity(), 128);

    // Glyphs made later start with the label's displayed values.
    l->setString("ABC");
    EXPECT_EQ(glyph(l, 2)->displayedColor(), ccc3(128, 0, 0));
    EXPECT_EQ(glyph(l, 2)->displayedOpacity(), 128);

    // Without cascading the glyphs are not told.
    l->setCascadeColorEnabled(false);
    l->setColor(ccc3(0, 0, 255));
    EXPECT_EQ(glyph(l, 0)->displayedColor(), ccc3(128, 0, 0));

    l->setOpacityModifyRGB(false);
    EXPECT_FALSE(glyph(l, 2)->doesOpacityModifyRGB());
}

TEST_F(LabelBMFontTest, LabelWithoutFontAndMisuse) {
    Ref<CCLabelBMFont> empty = CCLabelBMFont::node();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->configuration(), nullptr);
    EXPECT_EQ(childCount(empty), 0u);
    EXPECT_EQ(empty->string(), "");

    EXPECT_THROW(CCLabelBMFont::labelWithString("A", ""), AssertionError);
    Ref<CCLabelBMFont> l = label("A");
    EXPECT_THROW(l->initWithString("B", fnt), AssertionError);

    // Switching to a font that cannot be loaded keeps the current one.
    LogCapture log;
    l->setFntFile(dir.file("missing.fnt"));
    EXPECT_TRUE(log.contains("CCLabelBMFont: Impossible to create font. Please check file: '" +
                             dir.file("missing.fnt") + "'"));
    EXPECT_EQ(l->fntFile(), fnt);
    EXPECT_NE(l->configuration(), nullptr);

    l->setCString("AB");
    EXPECT_EQ(l->string(), "AB");
}

TEST_F(LabelBMFontTest, TextDrawsItsGlyphsFromThePage) {
    Ref<CCLabelBMFont> l = label("AB C");
    ASSERT_TRUE(l);
    l->texture()->setAliasTexParameters();
    // Content 32 x 12, centred on (20, 20): the label's bottom-left corner
    // is (4, 14) and each glyph spans 1..11 upwards from it.
    l->setPosition(CGPointMake(20, 20));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned drawsBefore = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount, drawsBefore + 1) << "one draw call for the whole label";

    auto pixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return ccc3(p[0], p[1], p[2]);
    };
    EXPECT_EQ(pixel(9, 20), ccc3(255, 0, 0));   // A
    EXPECT_EQ(pixel(18, 20), ccc3(0, 255, 0));  // B
    EXPECT_EQ(pixel(23, 20), ccc3(0, 0, 0));    // the space
    EXPECT_EQ(pixel(9 + 23, 20), ccc3(0, 0, 255));  // C after B and the space
    EXPECT_EQ(pixel(9, 14), ccc3(0, 0, 0));     // the y offset leaves the line's bottom pixel
}

}  // namespace
