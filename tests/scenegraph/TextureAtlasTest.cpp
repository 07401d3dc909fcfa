/*
 * Checks CCTextureAtlas's quad bookkeeping on atlases made from null textures. Each quad carries a
 * letter in its first vertex's x, so the order of quads reads back as a string and can be compared
 * after moves, inserts, removals, updates and resizes. Out-of-range calls are expected to raise
 * AssertionError and leave the quads as they were. Capacity is bounded by kCCTextureAtlasMaxQuads,
 * and the dirty mark is followed across writes, reads of the quads pointer and draws under the
 * TextureGLTest fixture, where drawQuads and glGetError are called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assert.h"
#include "CCTextureAtlas.h"
#include "TextureTestSupport.h"

namespace {

// A quad tagged with a letter in its first vertex, so that moves can be read
// back as a string.
ccV3F_C4B_T2F_Quad tagged(char letter) {
    // Zero-initialised, so only the tag and one corner colour differ from an empty quad; the
    // letter's code goes in as a float and letters casts it back to char.
    ccV3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = float(letter);
    // The colour makes a tagged quad differ from a zeroed one in more than the tag.
    q.br.colors = ccc4(1, 2, 3, 4);
    return q;
}

// Reads tags only up to totalQuads, not capacity, so slots past the count never show in the
// string.
std::string letters(CCTextureAtlas* atlas) {
    std::string s;
    const ccV3F_C4B_T2F_Quad* q = atlas->quads();
    for (uint64_t i = 0; i < atlas->totalQuads(); ++i) s += char(q[i].tl.vertices.x);
    return s;
}

// Compares every byte of the quad, so a slot counts as untouched only if all of it is still zero.
bool isZero(const ccV3F_C4B_T2F_Quad& q) {
    const auto* b = reinterpret_cast<const unsigned char*>(&q);
    for (size_t i = 0; i < sizeof q; ++i)
        if (b[i]) return false;
    return true;
}

class TextureAtlasTest : public TextureGLTest {
protected:
    // An atlas of capacity 8 holding A B C D E.
    Ref<CCTextureAtlas> abcde() {
        // Capacity 8 leaves three free slots after the five letters, which the out-of-range test
        // fills to get a full atlas.
        Ref<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(nullptr, 8);
        for (char c : std::string("ABCDE")) {
            ccV3F_C4B_T2F_Quad q = tagged(c);
            // Inserting at totalQuads appends; it is the one index past the last quad that
            // insertQuad accepts.
            atlas->insertQuad(&q, atlas->totalQuads());
        }
        return atlas;
    }
};

}  // namespace

TEST_F(TextureAtlasTest, MovesInsertsAndRemovalsKeepTheOtherQuadsInOrder) {
    struct Case {
        const char* name;
        void (*op)(CCTextureAtlas*);
        const char* expected;
    };
    // Expected strings trace each call on ABCDE: insertQuadFromIndex(3, 1) lifts D from index 3
    // into index 1 and shifts B and C right, giving ADBCE; moveQuadsFromIndex(1, 2, 3) takes the
    // run B C and lays it down from index 3 after D and E move left, giving ADEBC;
    // resizeCapacity(3) drops D and E. The lambdas capture nothing, so each converts to the plain
    // function pointer in Case.
    static const Case cases[] = {
        {"insertQuadFromIndex 3->1", [](CCTextureAtlas* a) { a->insertQuadFromIndex(3, 1); }, "ADBCE"},
        {"insertQuadFromIndex 1->3", [](CCTextureAtlas* a) { a->insertQuadFromIndex(1, 3); }, "ACDBE"},
        {"moveQuads 3,1 -> 1", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(3, 1, 1); }, "ADBCE"},
        {"moveQuads 1,1 -> 3", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 1, 3); }, "ACDBE"},
        {"moveQuads 1,2 -> 3", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 3); }, "ADEBC"},
        {"insertQuads XY at 1",
         [](CCTextureAtlas* a) {
             // Both quads go in from index 1 and keep their own order, X then Y.
             ccV3F_C4B_T2F_Quad xy[2] = {tagged('X'), tagged('Y')};
             a->insertQuads(xy, 1, 2);
         },
         "AXYBCDE"},
        {"insert at the end appends",
         [](CCTextureAtlas* a) {
             ccV3F_C4B_T2F_Quad z = tagged('Z');
             a->insertQuad(&z, 5);
         },
         "ABCDEZ"},
        {"remove last", [](CCTextureAtlas* a) { a->removeQuadAtIndex(4); }, "ABCD"},
        {"remove 1..2", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "ADE"},
        {"shrink drops quads", [](CCTextureAtlas* a) { EXPECT_TRUE(a->resizeCapacity(3)); }, "ABC"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure reported during this iteration.
        SCOPED_TRACE(c.name);
        // A fresh atlas per case, so the operations never stack.
        Ref<CCTextureAtlas> atlas = abcde();
        c.op(atlas);
        EXPECT_EQ(letters(atlas), c.expected);
    }
}

TEST_F(TextureAtlasTest, UpdateBeyondTheCountExtendsItAndLeavesTheGapAlone) {
    Ref<CCTextureAtlas> atlas = abcde();
    ccV3F_C4B_T2F_Quad z = tagged('Z');
    // With 5 quads, index 6 is past the count but inside capacity 8; the count becomes 7 (index +
    // 1) and only slot 6 is written, so slot 5 keeps its zero bytes.
    atlas->updateQuad(&z, 6);
    EXPECT_EQ(atlas->totalQuads(), 7u);
    EXPECT_TRUE(isZero(atlas->quads()[5]));
    EXPECT_EQ(char(atlas->quads()[6].tl.vertices.x), 'Z');
}

TEST_F(TextureAtlasTest, OutOfRangeRequestsFailWithoutTouchingTheQuads) {
    Ref<CCTextureAtlas> atlas = abcde();
    ccV3F_C4B_T2F_Quad z = tagged('Z');
    // Past the last quad but within the capacity: would leave a gap and move
    // memory from outside the quads.
    EXPECT_THROW(atlas->insertQuad(&z, 6), AssertionError);
    ccV3F_C4B_T2F_Quad two[2] = {z, z};
    EXPECT_THROW(atlas->insertQuads(two, 6, 2), AssertionError);
    // Index 8 equals the capacity, so even the extending update has no slot for it.
    EXPECT_THROW(atlas->updateQuad(&z, 8), AssertionError);
    EXPECT_THROW(atlas->removeQuadAtIndex(5), AssertionError);
    // Runs are checked as a whole: indices 4 and 5 reach past a count of 5, as do
    // fillWithEmptyQuadsFromIndex(7, 2) past capacity 8 and increaseTotalQuadsWith(4), which would
    // make the count 9.
    EXPECT_THROW(atlas->removeQuadsAtIndex(4, 2), AssertionError);
    EXPECT_THROW(atlas->insertQuadFromIndex(5, 0), AssertionError);
    EXPECT_THROW(atlas->moveQuadsFromIndex(4, 2, 0), AssertionError);  // run reaches past the end
    // The two-argument form with a source of 6, where no quad is held.
    EXPECT_THROW(atlas->moveQuadsFromIndex(6, 0), AssertionError);
    EXPECT_THROW(atlas->fillWithEmptyQuadsFromIndex(7, 2), AssertionError);
    EXPECT_THROW(atlas->increaseTotalQuadsWith(4), AssertionError);
    // None of the refused calls moved or changed a quad.
    EXPECT_EQ(letters(atlas), "ABCDE");

    // A full atlas refuses one more quad and keeps its count.
    for (int i = 0; i < 3; ++i) atlas->insertQuad(&z, atlas->totalQuads());
    // Three appends bring the count to the capacity of 8, so even index 0, which is in range, is
    // refused.
    try {
        atlas->insertQuad(&z, 0);
        ADD_FAILURE() << "insert into a full atlas";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "invalid totalQuads");
    }
    EXPECT_EQ(atlas->totalQuads(), 8u);
}

TEST_F(TextureAtlasTest, CapacityIsLimitedToWhat16BitIndicesReach) {
    // The maximum itself is accepted; one more raises.
    EXPECT_TRUE(CCTextureAtlas::textureAtlasWithTexture(nullptr, kCCTextureAtlasMaxQuads));
    EXPECT_THROW(CCTextureAtlas::textureAtlasWithTexture(nullptr, kCCTextureAtlasMaxQuads + 1), AssertionError);
    Ref<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(nullptr, 4);
    // A refused resize leaves the capacity as it was.
    EXPECT_THROW(atlas->resizeCapacity(kCCTextureAtlasMaxQuads + 1), AssertionError);
    EXPECT_EQ(atlas->capacity(), 4u);
}

TEST_F(TextureAtlasTest, ResizeKeepsTheQuadsAndRebuildsTheIndices) {
    Ref<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(nullptr, 2);
    ccV3F_C4B_T2F_Quad a = tagged('A');
    atlas->insertQuad(&a, 0);
    EXPECT_TRUE(atlas->resizeCapacity(2));  // same capacity: nothing to do
    // ASSERT, so the steps below never run on the old two-slot buffer.
    ASSERT_TRUE(atlas->resizeCapacity(300));
    EXPECT_EQ(atlas->capacity(), 300u);
    EXPECT_EQ(letters(atlas), "A");
    // The new slots can be drawn: the last quad's indices reach its vertices.
    atlas->fillWithEmptyQuadsFromIndex(1, 299);
    // Count 1 plus 299 gives 300 quads, which drawQuads sends in a single draw call.
    atlas->increaseTotalQuadsWith(299);
    unsigned before = ccDrawCallCount;
    atlas->drawQuads();
    EXPECT_EQ(ccDrawCallCount, before + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureAtlasTest, DirtyMarkFollowsWritesAndClearsOnDraw) {
    // A capacity of 0 still yields an atlas.
    Ref<CCTextureAtlas> empty = CCTextureAtlas::textureAtlasWithTexture(nullptr, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->capacity(), 0u);
    empty->drawQuads();  // nothing to draw, and no GL error for it
    EXPECT_FALSE(empty->isDirty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Ref<CCTextureAtlas> atlas = abcde();
    // Drawing clears the mark set by the five inserts.
    atlas->drawQuads();
    EXPECT_FALSE(atlas->isDirty());
    // Emptying the atlas does not set the mark.
    atlas->removeAllQuads();
    EXPECT_FALSE(atlas->isDirty());
    (void)atlas->quads();  // a reader may write through the pointer
    EXPECT_TRUE(atlas->isDirty());
}
