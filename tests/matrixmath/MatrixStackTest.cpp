// The growable matrix stack and the process-wide GL matrix stacks.
#include <gtest/gtest.h>

#include <cstring>

#include "Assert.h"
#include "MatrixTestSupport.h"
#include "Singletons.h"
#include "mat4.h"
#include "mat4stack.h"
#include "matrix.h"

namespace {

// Pre-fills the result with -1 so a call that writes nothing shows that filler instead of a
// matrix; otherwise the result is the top of the stack for mode.
kmMat4 topOf(uint32_t mode) {
    kmMat4 m = filled(-1);
    kmGLCopyTopOfMode(mode, &m);
    return m;
}

// Runs f and returns the assertion it raised.
template <class F>
AssertionError assertionOf(F f) {
    // Catches only AssertionError, so any other exception leaves the test. If f returns normally,
    // a non-fatal failure is recorded and an error with empty fields is returned, so the caller's
    // message and file checks fail as well.
    try {
        f();
    } catch (const AssertionError& e) {
        return e;
    }
    ADD_FAILURE() << "no assertion";
    return AssertionError("", "", 0, "");
}

}  // namespace

// A fresh stack has room for 30 matrices and nothing in use. Capacity rises by 50 once an append
// fills the last free slot: the 30th item takes it from 30 to 80, and 50 more (80 items) take it
// to 130.
TEST(MatrixStack, GrowsWhenFullAndKeepsItsMatrices) {
    kmMatrixStack stack;
    km_mat4_stack_setup(&stack);
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.item_count, 0);
    EXPECT_EQ(stack.top, nullptr);

    for (int i = 0; i < 29; ++i) {
        const kmMat4 m = translation(static_cast<float>(i), 0, 0);
        km_mat4_stack_append(&stack, &m);
    }
    EXPECT_EQ(stack.capacity, 30);
    const kmMat4 thirtieth = translation(29, 0, 0);
    km_mat4_stack_append(&stack, &thirtieth);
    EXPECT_EQ(stack.capacity, 80);
    EXPECT_EQ(stack.item_count, 30);
    // After growth, top points at the last item in the new storage, and each earlier matrix keeps
    // its x translation (element 12) across the reallocation.
    EXPECT_EQ(stack.top, &stack.storage[29]);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(stack.storage[i].mat[12], static_cast<float>(i)) << i;

    for (int i = 0; i < 50; ++i) km_mat4_stack_append(&stack, &thirtieth);
    EXPECT_EQ(stack.capacity, 130);

    while (stack.item_count > 1) km_mat4_stack_pop(&stack);
    EXPECT_EQ(stack.capacity, 130);  // never shrinks
    EXPECT_EQ(stack.top->mat[12], 0);
    // With item_count back to 0, top is null again.
    km_mat4_stack_pop(&stack);
    EXPECT_EQ(stack.top, nullptr);

    // Popping an empty stack raises an assertion that names the stack's source file, and the count
    // stays at 0.
    AssertionError e = assertionOf([&] { km_mat4_stack_pop(&stack); });
    EXPECT_EQ(e.message(), "Cannot pop an empty stack");
    EXPECT_EQ(e.file(), "libs/GameEngine/libs/matrixmath/src/GL/mat4stack.cpp");
    EXPECT_EQ(stack.item_count, 0);

    // Disposal zeroes capacity and count and nulls the storage pointer.
    km_mat4_stack_dispose(&stack);
    EXPECT_EQ(stack.capacity, 0);
    EXPECT_EQ(stack.item_count, 0);
    EXPECT_EQ(stack.storage, nullptr);
}

// Each of the three mode stacks starts with a single identity matrix, and model-view is the mode
// calls act on until kmGLMatrixMode changes it.
TEST(GLMatrixStack, StartsWithOneIdentityPerModeAndModelViewCurrent) {
    for (uint32_t mode : {kmGLModeModelView, kmGLModeProjection, kmGLModeTexture})
        EXPECT_TRUE(sameBits(topOf(mode), identity())) << mode;

    // Model-view is current: a translation lands there only.
    kmGLTranslateCurrent(1, 2, 3);
    EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), translation(1, 2, 3)));
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), identity()));
}

// Push duplicates the projection top, translation(5,0,0). Multiplying by a y move of 7 composes to
// translation(5,7,0). Loading identity replaces only the pushed copy, so the pop brings back the x
// translation of 5 while model-view is untouched.
TEST(GLMatrixStack, PushMultiplyPopRestoresTheTop) {
    kmGLMatrixMode(kmGLModeProjection);
    kmGLTranslateCurrent(5, 0, 0);
    kmGLPushCopy();
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), translation(5, 0, 0)));  // the copy
    const kmMat4 move = translation(0, 7, 0);
    kmGLMultiplyCurrent(&move);
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), translation(5, 7, 0)));
    kmGLLoadIdentityCurrent();
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), identity()));
    kmGLPopMatrix();
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), translation(5, 0, 0)));
    EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), identity()));
}

// 200 pushes on top of the base give 201 matrices, which takes the model-view stack past its
// growth points at 30, 80, 130 and 180. Level i carries i unit translations, so reading mat[12]
// while popping checks every level across each reallocation.
TEST(GLMatrixStack, DeepNestingAcrossGrowthKeepsEveryLevel) {
    const int depth = 200;
    for (int i = 1; i <= depth; ++i) {
        kmGLPushCopy();
        kmGLTranslateCurrent(1, 0, 0);
    }
    for (int i = depth; i >= 1; --i) {
        EXPECT_EQ(topOf(kmGLModeModelView).mat[12], static_cast<float>(i));
        kmGLPopMatrix();
    }
    EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), identity()));
}

// An unsupported mode value fails inside kmGLMatrixMode, and the projection stack chosen just
// before stays current.
TEST(GLMatrixStack, InvalidModes) {
    kmGLMatrixMode(kmGLModeProjection);
    AssertionError e = assertionOf([] { kmGLMatrixMode(0x1703); });
    EXPECT_EQ(e.message(), "Invalid matrix mode specified");
    EXPECT_EQ(e.file(), "libs/GameEngine/libs/matrixmath/src/GL/matrix.cpp");
    EXPECT_EQ(e.function(), "kmGLMatrixMode");
    // The current stack is still the projection stack.
    kmGLTranslateCurrent(1, 0, 0);
    EXPECT_EQ(topOf(kmGLModeProjection).mat[12], 1);

    kmMat4 out = filled(9);
    // Copying from an unsupported mode writes nothing, so the output keeps its 9s.
    kmGLCopyTopOfMode(0x1703, &out);
    EXPECT_TRUE(sameBits(out, filled(9)));
}

// A pop that would remove a stack's base matrix is refused with an assertion. The base stays, and
// later push and pop pairs still work on it.
TEST(GLMatrixStack, PopNeverEmptiesAStack) {
    // Before any other call: the pop fails and the stacks are still usable.
    AssertionError e = assertionOf([] { kmGLPopMatrix(); });
    EXPECT_EQ(e.message(), "Cannot Pop empty matrix stack");
    EXPECT_EQ(e.file(), "libs/GameEngine/libs/matrixmath/src/GL/matrix.cpp");
    EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), identity()));

    // An unbalanced pop keeps the base matrix of the stack.
    kmGLMatrixMode(kmGLModeTexture);
    kmGLTranslateCurrent(4, 0, 0);
    kmGLPushCopy();
    kmGLPopMatrix();
    // This second pop would empty the texture stack, so it throws and the base translation of 4
    // remains.
    EXPECT_THROW(kmGLPopMatrix(), AssertionError);
    EXPECT_TRUE(sameBits(topOf(kmGLModeTexture), translation(4, 0, 0)));
    kmGLPushCopy();  // still works on the kept base
    kmGLPopMatrix();
}

// After kmGLReleaseStacks, each listed call must recreate all stacks with an identity base and
// model-view current. Every case ends with a translation of 2 on that identity, so the model-view
// top equals move.
TEST(GLMatrixStack, EveryCallCreatesMissingStacks) {
    struct Case {
        const char* name;
        void (*call)();
    };
    // Static so the captureless lambdas, which must convert to plain function pointers, can still
    // refer to it.
    static const kmMat4 move = translation(2, 0, 0);
    const Case cases[] = {
        {"translate", [] { kmGLTranslateCurrent(2, 0, 0); }},
        {"multiply", [] { kmGLMultiplyCurrent(&move); }},
        {"push", [] { kmGLPushCopy(); kmGLTranslateCurrent(2, 0, 0); }},
        {"load identity", [] { kmGLLoadIdentityCurrent(); kmGLTranslateCurrent(2, 0, 0); }},
        {"mode", [] { kmGLMatrixMode(kmGLModeModelView); kmGLTranslateCurrent(2, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Releasing before each case makes the call under test the first one after a release.
        kmGLReleaseStacks();
        c.call();
        EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), move));
    }
}

// Release discards the pushed matrix and the projection translation and makes model-view current
// again. A second release in a row raises nothing.
TEST(GLMatrixStack, ReleaseStartsAfresh) {
    kmGLMatrixMode(kmGLModeProjection);
    kmGLTranslateCurrent(1, 1, 1);
    kmGLPushCopy();
    kmGLReleaseStacks();
    kmGLReleaseStacks();  // releasing twice is harmless
    EXPECT_TRUE(sameBits(topOf(kmGLModeProjection), identity()));
    kmGLTranslateCurrent(3, 0, 0);  // model-view is current again
    EXPECT_EQ(topOf(kmGLModeModelView).mat[12], 3);
    EXPECT_THROW(kmGLPopMatrix(), AssertionError);  // the push was dropped

    // Resetting all singletons releases them too.
    Singletons::resetAll();
    // The translation of 3 put on model-view earlier is gone after the reset.
    EXPECT_TRUE(sameBits(topOf(kmGLModeModelView), identity()));
}
