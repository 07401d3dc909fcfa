/*
 * Keeps a stack of matrices in one heap array that the stack owns. Setup allocates the array,
 * append copies into the next slot and grows by reallocating and copying, pop only moves the top
 * back, and dispose frees the array. top is always recomputed from storage and item_count, so it
 * must not be held across an append that grows.
 */
#include "mat4stack.h"

#include <cstring>

#include "Assert.h"

namespace {
constexpr int32_t kInitialCapacity = 30;
constexpr int32_t kCapacityIncrement = 50;
}  // namespace

void km_mat4_stack_setup(kmMatrixStack* stack) {
    stack->storage = new kmMat4[kInitialCapacity];
    stack->capacity = kInitialCapacity;
    stack->item_count = 0;
    stack->top = nullptr;
}

void km_mat4_stack_append(kmMatrixStack* stack, const kmMat4* matrix) {
    stack->top = &stack->storage[stack->item_count];
    *stack->top = *matrix;
    ++stack->item_count;

    // Grow as soon as the storage is full, so the next push always has a slot.
    if (stack->item_count >= stack->capacity) {
        const int32_t newCapacity = stack->capacity + kCapacityIncrement;
        kmMat4* grown = new kmMat4[newCapacity];
        std::memcpy(grown, stack->storage, sizeof(kmMat4) * static_cast<size_t>(stack->capacity));
        delete[] stack->storage;
        stack->storage = grown;
        stack->capacity = newCapacity;
        // The old top pointed into the freed array. For example, the 30th push fills slot 29,
        // grows capacity to 80 and re-points top at slot 29 of the new array.
        stack->top = &stack->storage[stack->item_count - 1];
    }
}

void km_mat4_stack_pop(kmMatrixStack* stack) {
    VM_ASSERT(stack->item_count != 0, "Cannot pop an empty stack");
    --stack->item_count;
    stack->top = stack->item_count > 0 ? &stack->storage[stack->item_count - 1] : nullptr;
}

void km_mat4_stack_dispose(kmMatrixStack* stack) {
    delete[] stack->storage;
    stack->storage = nullptr;
    stack->capacity = 0;
    stack->item_count = 0;
    stack->top = nullptr;
}
