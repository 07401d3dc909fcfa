#pragma once
// A growable stack of 4x4 matrices in one block of storage. It starts with
// room for 30 matrices and grows by 50 as soon as it is full; it never shrinks
// until disposed, so pushes and pops in steady state do not allocate.

#include <cstdint>

#include "mat4.h"

struct kmMatrixStack {
    int32_t capacity;    // matrices the storage holds
    int32_t item_count;  // matrices on the stack
    kmMat4* top;         // slot item_count - 1, or nullptr when empty
    kmMat4* storage;     // capacity slots, owned by the stack
};

// Empty stack with storage for 30 matrices.
void km_mat4_stack_setup(kmMatrixStack* stack);
// Pushes a copy of the matrix.
void km_mat4_stack_append(kmMatrixStack* stack, const kmMat4* matrix);
// Removes the top matrix; asserts the stack is not empty.
void km_mat4_stack_pop(kmMatrixStack* stack);
// Frees the storage; the stack is left empty with no capacity.
void km_mat4_stack_dispose(kmMatrixStack* stack);
