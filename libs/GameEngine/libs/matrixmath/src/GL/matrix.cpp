/*
 * Holds three matrix stacks and a pointer to the current one in a function-local static.
 * kmGLEnsureStacks builds them lazily, and kmGLReleaseStacks, registered as a singleton reset,
 * tears them down. Mode selection swaps the current pointer; the load, multiply and translate
 * calls rewrite the current top in place, and push and pop change its depth.
 */
#include "matrix.h"

#include "Assert.h"
#include "Singletons.h"
#include "mat4stack.h"

namespace {
struct GLMatrixState {
    kmMatrixStack modelview{0, 0, nullptr, nullptr};
    kmMatrixStack projection{0, 0, nullptr, nullptr};
    kmMatrixStack texture{0, 0, nullptr, nullptr};
    kmMatrixStack* current = nullptr;
    bool initialized = false;
};

GLMatrixState& state() {
    static GLMatrixState s;
    return s;
}

// Maps the GL mode constants to their stacks. Any other value gives nullptr, which kmGLMatrixMode
// asserts on and kmGLCopyTopOfMode silently ignores.
kmMatrixStack* stackForMode(uint32_t mode) {
    GLMatrixState& s = state();
    switch (mode) {
    case kmGLModeModelView: return &s.modelview;
    case kmGLModeProjection: return &s.projection;
    case kmGLModeTexture: return &s.texture;
    default: return nullptr;
    }
}

// The current stack, created on first use.
kmMatrixStack* currentStack() {
    kmGLEnsureStacks();
    return state().current;
}
}  // namespace

void kmGLEnsureStacks() {
    GLMatrixState& s = state();
    if (s.initialized) return;

    km_mat4_stack_setup(&s.modelview);
    km_mat4_stack_setup(&s.projection);
    km_mat4_stack_setup(&s.texture);
    s.current = &s.modelview;
    s.initialized = true;

    // Each stack starts with one identity, so top is never null after setup, and the item_count >
    // 1 rule in kmGLPopMatrix keeps that base matrix.
    kmMat4 identity;
    kmMat4MakeIdentity(&identity);
    km_mat4_stack_append(&s.modelview, &identity);
    km_mat4_stack_append(&s.projection, &identity);
    km_mat4_stack_append(&s.texture, &identity);

    // The stacks are process-wide; a reset of all singletons releases them.
    Singletons::registerReset("kmGLMatrixStacks", kmGLReleaseStacks);
}

void kmGLReleaseStacks() {
    GLMatrixState& s = state();
    if (s.initialized) {
        km_mat4_stack_dispose(&s.modelview);
        km_mat4_stack_dispose(&s.projection);
        km_mat4_stack_dispose(&s.texture);
    }
    // Cleared even when nothing was set up, so the next call to kmGLEnsureStacks always rebuilds
    // the stacks and registers the reset again.
    s.current = nullptr;
    s.initialized = false;
}

void kmGLMatrixMode(uint32_t mode) {
    kmGLEnsureStacks();
    kmMatrixStack* stack = stackForMode(mode);
    VM_ASSERT(stack != nullptr, "Invalid matrix mode specified");
    state().current = stack;
}

void kmGLPushCopy() {
    kmMatrixStack* stack = currentStack();
    // The copy lands in the next slot before the storage can grow, so the
    // pointer into the storage stays valid for it.
    km_mat4_stack_append(stack, stack->top);
}

void kmGLPopMatrix() {
    // Does not create the stacks, so a pop before any other stack call fails here instead of
    // creating them.
    VM_ASSERT(state().initialized, "Cannot Pop empty matrix stack");
    kmMatrixStack* stack = state().current;
    // Every stack keeps its base matrix, so that the current top always exists.
    VM_ASSERT(stack->item_count > 1, "Cannot Pop empty matrix stack");
    km_mat4_stack_pop(stack);
}

void kmGLLoadIdentityCurrent() {
    kmMat4MakeIdentity(currentStack()->top);
}

void kmGLMultiplyCurrent(const kmMat4* matrix) {
    kmMatrixStack* stack = currentStack();
    // out and m1 are both the top, which kmMat4Product allows. The new matrix goes on the right,
    // so it acts first on vertices.
    kmMat4Product(stack->top, stack->top, matrix);
}

void kmGLTranslateCurrent(float x, float y, float z) {
    kmMatrixStack* stack = currentStack();
    kmMat4 translation;
    kmMat4MakeTranslation(&translation, x, y, z);
    kmMat4Product(stack->top, stack->top, &translation);
}

void kmGLCopyTopOfMode(uint32_t mode, kmMat4* out) {
    kmGLEnsureStacks();
    const kmMatrixStack* stack = stackForMode(mode);
    if (stack == nullptr) return;
    *out = *stack->top;
}
