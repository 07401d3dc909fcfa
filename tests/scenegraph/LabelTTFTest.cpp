/*
 * Checks the TrueType label node against a live GL context: the defaults of an empty label, that
 * only setters given a different value make a new texture, how a box with a zero side falls back
 * to measuring the text, how the shared scale factor changes texture pixels but not point sizes,
 * and where the drawn glyphs land in the framebuffer. Before each test the fixture points the
 * shared director at the test view and sets a 2D projection. Afterwards it puts
 * ccSharedScaleFactor back to 1, so a test that raises it does not carry over into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

class LabelTTFTest : public TextureGLTest {
protected:
    // The base SetUp runs first, before its view is handed to the shared director.
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
    }
    void TearDown() override {
        // Reset before the base teardown: SizeInPointsIsTheSameAtTwoPixelsPerPoint sets the shared
        // factor to 2 and does not undo it itself.
        ccSharedScaleFactor = 1.0f;
        TextureGLTest::TearDown();
    }
};

TEST_F(LabelTTFTest, PlainLabelRendersTheEmptyTextInHelvetica12) {
    Ref<CCLabelTTF> l = CCLabelTTF::node();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->string(), "");
    EXPECT_EQ(l->fontName(), "Helvetica");
    EXPECT_EQ(l->fontSize(), 12.0f);
    ASSERT_NE(l->texture(), nullptr);
    EXPECT_GE(l->texture()->pixelsWide(), 1u);
    EXPECT_GE(l->texture()->pixelsHigh(), 1u);
    // The description starts with the class name and an address, and it carries the font size with
    // one decimal.
    EXPECT_EQ(l->description().find("<CCLabelTTF = 0x"), 0u) << l->description();
    EXPECT_NE(l->description().find("| FontSize = 12.0>"), std::string::npos) << l->description();

    Ref<CCLabelTTF> odd = CCLabelTTF::labelWithString("x", "Helvetica", 12.3);
    // 12.3 is a double and the label keeps a float, so the expected value is narrowed the same
    // way; comparing with 12.3 itself would fail.
    EXPECT_EQ(odd->fontSize(), float(12.3));
}

TEST_F(LabelTTFTest, OnlyRealChangesRenderANewTexture) {
    Ref<CCLabelTTF> l = CCLabelTTF::labelWithString("abc", "Helvetica", 16);
    ASSERT_TRUE(l);
    // Only the pointer is kept: a new texture object, not new pixels, is what shows that the label
    // rendered again.
    CCTexture2D* texture = l->texture();
    ASSERT_NE(texture, nullptr);

    // Equal values render nothing.
    l->setString(std::string("abc"));
    // Each value below matches what the label was made with, so none of these calls may replace
    // the texture.
    l->setFontSize(16);
    l->setFontName("Helvetica");
    l->setDimensions(CGSizeZero);
    l->setHorizontalAlignment(kCCTextAlignmentLeft);
    l->setVerticalAlignment(kCCVerticalTextAlignmentTop);
    EXPECT_EQ(l->texture(), texture);

    // Every different value does, the text compared in full.
    auto rendersAnew = [&](const char* what, auto change) {
        // Each change is compared with the texture just before it, so the changes pile up: by the
        // end the label holds "abd", size 18, the bold font, a 100 x 40 box and right and bottom
        // alignment.
        CCTexture2D* before = l->texture();
        change();
        EXPECT_NE(l->texture(), before) << what;
    };
    // "abd" has the same length as "abc", so a check on length alone would miss this change.
    rendersAnew("text of the same length", [&] { l->setString("abd"); });
    rendersAnew("font size", [&] { l->setFontSize(18); });
    rendersAnew("font name", [&] { l->setFontName("Helvetica-Bold"); });
    rendersAnew("box", [&] { l->setDimensions(CGSizeMake(100, 40)); });
    rendersAnew("horizontal alignment", [&] { l->setHorizontalAlignment(kCCTextAlignmentRight); });
    rendersAnew("vertical alignment", [&] { l->setVerticalAlignment(kCCVerticalTextAlignmentBottom); });
    EXPECT_EQ(l->string(), "abd");
    // With a box of two nonzero sides the content size is the box itself, not the text's size.
    EXPECT_EQ(l->contentSize().width, 100);
    EXPECT_EQ(l->contentSize().height, 40);
}

// The text is long enough to pass 200 points at size 14, so wrapping in a 200-wide box would show
// as a change in size.
TEST_F(LabelTTFTest, BoxWithAZeroSideMeasuresTheText) {
    const std::string text = "many words that would wrap in a narrow box";
    Ref<CCLabelTTF> free = CCLabelTTF::labelWithString(text, "Helvetica", 14);
    Ref<CCLabelTTF> half = CCLabelTTF::labelWithString(text, "Helvetica", 14, CGSizeMake(200, 0), kCCTextAlignmentLeft);
    ASSERT_TRUE(free && half);
    EXPECT_GT(free->contentSize().width, 200);
    // A 200 x 0 box gives exactly the free label's width and height: the zero height makes the
    // whole box count as absent, not just its height.
    EXPECT_EQ(half->contentSize().width, free->contentSize().width);
    EXPECT_EQ(half->contentSize().height, free->contentSize().height);

    Ref<CCLabelTTF> boxed = CCLabelTTF::labelWithString(text, "Helvetica", 14, CGSizeMake(200, 100),
                                                        kCCTextAlignmentLeft);
    // Once both sides are nonzero, the width is the box's 200 even though the text is wider.
    EXPECT_EQ(boxed->contentSize().width, 200);
}

TEST_F(LabelTTFTest, SizeInPointsIsTheSameAtTwoPixelsPerPoint) {
    // This label is made while the shared factor is still 1, before it is raised.
    Ref<CCLabelTTF> one = CCLabelTTF::labelWithString("Score 120", "Helvetica", 20);
    ccSharedScaleFactor = 2.0f;
    Ref<CCLabelTTF> two = CCLabelTTF::labelWithString("Score 120", "Helvetica", 20);
    ASSERT_TRUE(one && two);
    // At 2 pixels per point the texture has about twice the pixel width; the 4-pixel tolerance
    // allows for glyph metrics that round differently at each size.
    EXPECT_NEAR(two->texture()->contentSizeInPixels().width, 2 * one->texture()->contentSizeInPixels().width, 4);
    EXPECT_NEAR(two->contentSize().width, one->contentSize().width, 2);
    EXPECT_NEAR(two->contentSize().height, one->contentSize().height, 2);
    // resolutionType records the factor in force when each texture was made.
    EXPECT_EQ(two->texture()->resolutionType(), 2);
    EXPECT_EQ(one->texture()->resolutionType(), 1);
}

TEST_F(LabelTTFTest, TextDrawsWhiteGlyphsInsideItsBox) {
    Ref<CCLabelTTF> l = CCLabelTTF::labelWithString("WWW", "Helvetica", 20);
    ASSERT_TRUE(l);
    Ref<CCNode> root = CCNode::node();
    root->addChild(l);
    // (32, 24) is the middle of the 64 x 48 area that the loop below reads.
    l->setPosition(CGPointMake(32, 24));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    root->visit();

    const CGRect box = l->boundingBox();
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t p[4];
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            // Pixels with red below 200 count as background or glyph edges and are skipped.
            if (p[0] < 200) continue;
            // Grey levels, up to the view's fewer bits for red and blue.
            EXPECT_TRUE(std::abs(p[0] - p[1]) <= 8 && std::abs(p[1] - p[2]) <= 8) << "glyphs are white";
            // floor and ceil widen a fractional box to whole pixels, so a pixel that the box
            // partly covers counts as inside.
            bool in = x >= std::floor(box.origin.x) && x < std::ceil(box.origin.x + box.size.width) &&
                      y >= std::floor(box.origin.y) && y < std::ceil(box.origin.y + box.size.height);
            (in ? inside : outside)++;
        }
    // More than 20 bright pixels must be inside the box and none outside it.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
