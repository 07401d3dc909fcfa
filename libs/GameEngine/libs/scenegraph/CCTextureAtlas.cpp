/*
 * Keeps up to a capacity of textured quads in a malloc'ed array, with a matching array of 16-bit
 * indices, and draws a range of them with one glDrawElements call through a vertex array object.
 * The editing methods change only the CPU array, and most of them set _dirty. drawNumberOfQuads
 * uploads the vertex buffer again when it is dirty or when the draw reaches past the quads last
 * uploaded. initWithTexture must run once before anything else: it allocates both arrays, fills
 * the indices and creates the GL buffers. A failed allocation in resizeCapacity leaves the atlas
 * with no storage and a capacity of 0.
 */
#include "CCTextureAtlas.h"
#include "Prefetch.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCProfiling.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"
#include "ccQuadBuffers.h"

namespace {

// Each quad is drawn as two triangles, so it takes six 16-bit indices, 12 bytes, in the index
// array and the element buffer.
constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(uint16_t);

}  // namespace

// A failed init returns null, so the half-made atlas is dropped with the last reference.
Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithFile(const std::string& file, uint64_t capacity) {
    Ref<CCTextureAtlas> atlas = makeRef<CCTextureAtlas>();
    return atlas->initWithFile(file, capacity) ? atlas : nullptr;
}

Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithTexture(CCTexture2D* texture, uint64_t capacity) {
    Ref<CCTextureAtlas> atlas = makeRef<CCTextureAtlas>();
    return atlas->initWithTexture(texture, capacity) ? atlas : nullptr;
}

// Both arrays come from calloc or realloc, so free is the matching release. The buffers are
// deleted only when at least one of them was created.
CCTextureAtlas::~CCTextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_VAOname) {
        // Forget the vertex array in the state cache before it is deleted, so
        // that a new one of the same name is bound for real.
        ccGLBindVertexArrayCached(0);
        // The vertex array is deleted only when the extension supplies a delete function.
        if (ccGLExtensions().deleteVertexArrays) ccGLExtensions().deleteVertexArrays(1, &_VAOname);
    }
}

// The texture comes through the shared texture cache; a file it cannot load fails the init before
// any storage is allocated.
bool CCTextureAtlas::initWithFile(const std::string& file, uint64_t capacity) {
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, uint64_t capacity) {
    // Every quad index must fit the 16-bit entries of the index array, so the capacity is capped.
    VM_ASSERT(capacity <= kCCTextureAtlasMaxQuads,
              "capacity %" PRIu64 " is above the %" PRIu64 " quads that 16-bit indices reach", capacity,
              kCCTextureAtlasMaxQuads);
    VM_ASSERT(!_quads && !_indices, "CCTextureAtlas re-initialization is not allowed");
    _capacity = capacity;
    _totalQuads = 0;
    setTexture(texture);

    // Zero-sized storage counts as allocated: a capacity of 0 grows later.
    size_t slots = capacity ? size_t(capacity) : 1;
    // calloc zeroes the memory, so slots that have never been written hold all-zero quads. A
    // capacity of 0 allocates one slot, while _capacity stays 0.
    _quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(slots, kQuadBytes));
    _indices = static_cast<uint16_t*>(std::calloc(slots, kIndexBytesPerQuad));
    // On a partial failure both blocks are released, so the atlas never holds one array without
    // the other.
    if (!_quads || !_indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        return false;
    }

    // The index array is filled before the buffers are created, because createBuffers is handed
    // _indices. _dirty makes the first draw upload the quads.
    setupIndices();
    setupVBOandVAO();
    _dirty = true;
    return true;
}

std::string CCTextureAtlas::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<%s = %p | totalQuads =  %lu>", className().c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long>(_totalQuads));
    return buf;
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) { _texture = texture; }

// With a capacity of 0 the single placeholder slot needs no indices.
void CCTextureAtlas::setupIndices() {
    if (_capacity == 0) return;
    ccFillQuadIndices(_indices, _capacity);
}

void CCTextureAtlas::createBuffers() {
    ccCreateQuadBuffers(&_VAOname, _buffersVBO, _quads, _indices, _capacity, 3);
    // The new buffers were given the whole array, so every slot up to the capacity counts as
    // uploaded.
    _uploadedQuads = _capacity;
}

void CCTextureAtlas::setupVBOandVAO() {
    std::thread::id running = CCDirector::sharedDirector()->runningThread();
    if (std::this_thread::get_id() == running || CCConfiguration::sharedConfiguration()->supportsShareableVAO()) {
        createBuffers();
        return;
    }
    // A vertex array made in another context would not work in the
    // director's: make it on the director's thread and wait.
    performBlock(running, [this] { createBuffers(); }, true);
}

void CCTextureAtlas::mapBuffers() {
    // The element-array binding is part of vertex array state. Unbinding the vertex array first
    // keeps the binding below from changing whichever vertex array is current.
    ccGLBindVertexArrayCached(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_capacity * kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // Indices change only on a resize, so they are uploaded as static data, while the quads are
    // uploaded as dynamic data.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_capacity * kIndexBytesPerQuad), _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _uploadedQuads = _capacity;
}

// --- quad operations ---

VM_TICK_CODE void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, uint64_t index) {
    // Writing past the last quad grows the count to index+1. For example, with 3 quads, updating
    // index 5 gives 6 quads, and slots 3 and 4 keep whatever they held before.
    VM_ASSERT(index < _capacity, "updateQuadWithTexture: Invalid index");
    if (index + 1 > _totalQuads) _totalQuads = index + 1;
    _quads[index] = *quad;
    _dirty = true;
}

VM_TICK_CODE void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, uint64_t index) {
    // An index past the last quad would leave a gap and make the move below
    // run over the storage.
    VM_ASSERT(index < _capacity && index <= _totalQuads, "insertQuadWithTexture: Invalid index");
    VM_ASSERT(_totalQuads + 1 <= _capacity, "invalid totalQuads");
    // For example, with 4 quads, inserting at 1 moves quads 1..3 up to 2..4 and gives a count of
    // 5.
    uint64_t remaining = _totalQuads - index;
    _totalQuads++;
    if (remaining > 0) std::memmove(&_quads[index + 1], &_quads[index], size_t(remaining) * kQuadBytes);
    _quads[index] = *quad;
    _dirty = true;
}

// This inserts a run of quads. The quads from index onwards shift up by amount, and amount 0
// changes nothing but the dirty flag.
void CCTextureAtlas::insertQuads(const ccV3F_C4B_T2F_Quad* quads, uint64_t index, uint64_t amount) {
    VM_ASSERT(index <= _totalQuads && amount <= _capacity && index + amount <= _capacity,
              "insertQuadWithTexture: Invalid index + amount");
    VM_ASSERT(_totalQuads + amount <= _capacity, "invalid totalQuads");
    uint64_t remaining = _totalQuads - index;
    _totalQuads += amount;
    if (remaining > 0) std::memmove(&_quads[index + amount], &_quads[index], size_t(remaining) * kQuadBytes);
    if (amount > 0) std::memcpy(&_quads[index], quads, size_t(amount) * kQuadBytes);
    _dirty = true;
}

// The quad at oldIndex ends up at newIndex, and the count stays the same. For example, old 5 and
// new 2 copies quad 5 aside, moves quads 2..4 up to 3..5, then writes the copy at 2.
void CCTextureAtlas::insertQuadFromIndex(uint64_t oldIndex, uint64_t newIndex) {
    VM_ASSERT(newIndex < _totalQuads, "insertQuadFromIndex:atIndex: Invalid index");
    VM_ASSERT(oldIndex < _totalQuads, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex) return;
    ccV3F_C4B_T2F_Quad moving = _quads[oldIndex];
    if (oldIndex > newIndex)
        std::memmove(&_quads[newIndex + 1], &_quads[newIndex], size_t(oldIndex - newIndex) * kQuadBytes);
    else
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + 1], size_t(newIndex - oldIndex) * kQuadBytes);
    _quads[newIndex] = moving;
    _dirty = true;
}

// This moves a run of amount quads so that it starts at newIndex. The run is copied aside because
// the memmove overwrites it. For example, with 6 quads, old 1, amount 2 and new 4: quads 3..5 move
// down to 1..3, then the run fills 4..5.
void CCTextureAtlas::moveQuadsFromIndex(uint64_t oldIndex, uint64_t amount, uint64_t newIndex) {
    VM_ASSERT(amount <= _totalQuads && newIndex <= _totalQuads - amount,
              "insertQuadFromIndex:atIndex: Invalid index");
    // The run itself must lie within the quads as well.
    VM_ASSERT(oldIndex < _totalQuads && oldIndex <= _totalQuads - amount,
              "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex || amount == 0) return;
    std::vector<ccV3F_C4B_T2F_Quad> run(_quads + oldIndex, _quads + oldIndex + amount);
    if (newIndex > oldIndex)
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount], size_t(newIndex - oldIndex) * kQuadBytes);
    else
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex], size_t(oldIndex - newIndex) * kQuadBytes);
    std::memcpy(&_quads[newIndex], run.data(), size_t(amount) * kQuadBytes);
    _dirty = true;
}

// This shifts every quad from index to the end so that they start at newIndex. It changes neither
// _totalQuads nor _dirty, and vacated slots keep their old contents. The assert requires the
// shifted tail to fit below the capacity.
void CCTextureAtlas::moveQuadsFromIndex(uint64_t index, uint64_t newIndex) {
    VM_ASSERT(index <= _totalQuads && newIndex <= _capacity && _totalQuads - index <= _capacity - newIndex,
              "moveQuadsFromIndex move is out of bounds");
    if (_totalQuads > index)
        std::memmove(&_quads[newIndex], &_quads[index], size_t(_totalQuads - index) * kQuadBytes);
}

VM_TICK_CODE void CCTextureAtlas::removeQuadAtIndex(uint64_t index) {
    VM_ASSERT(index < _totalQuads, "removeQuadAtIndex: Invalid index");
    // For example, with 5 quads, removing index 1 moves the 3 quads at 2..4 down to 1..3.
    uint64_t remaining = _totalQuads - 1 - index;
    if (remaining > 0) std::memmove(&_quads[index], &_quads[index + 1], size_t(remaining) * kQuadBytes);
    _totalQuads--;
    _dirty = true;
}

void CCTextureAtlas::removeQuadsAtIndex(uint64_t index, uint64_t amount) {
    VM_ASSERT(amount <= _totalQuads && index <= _totalQuads - amount,
              "removeQuadAtIndex: index + amount out of bounds");
    uint64_t remaining = _totalQuads - (index + amount);
    _totalQuads -= amount;
    if (remaining > 0) std::memmove(&_quads[index], &_quads[index + amount], size_t(remaining) * kQuadBytes);
    _dirty = true;
}

// Only the count is reset; the quad contents and the dirty flag are left as they were.
void CCTextureAtlas::removeAllQuads() { _totalQuads = 0; }

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(uint64_t index, uint64_t amount) {
    VM_ASSERT(index <= _capacity && amount <= _capacity - index,
              "fillWithEmptyQuadsFromIndex: index + amount out of bounds");
    // This zeroes slots that may lie beyond the current count, up to the capacity. It changes
    // neither the count nor the dirty flag.
    if (amount > 0) std::memset(static_cast<void*>(&_quads[index]), 0, size_t(amount) * kQuadBytes);
}

// This counts slots already written directly into the array as quads, without marking them dirty.
void CCTextureAtlas::increaseTotalQuadsWith(uint64_t amount) {
    VM_ASSERT(amount <= _capacity - _totalQuads, "increaseTotalQuadsWith: amount out of bounds");
    _totalQuads += amount;
}

bool CCTextureAtlas::resizeCapacity(uint64_t newCapacity) {
    if (newCapacity == _capacity) return true;
    VM_ASSERT(newCapacity <= kCCTextureAtlasMaxQuads,
              "capacity %" PRIu64 " is above the %" PRIu64 " quads that 16-bit indices reach", newCapacity,
              kCCTextureAtlasMaxQuads);
    // Shrinking below the count drops the quads at the end.
    if (_totalQuads > newCapacity) _totalQuads = newCapacity;
    _capacity = newCapacity;

    size_t slots = newCapacity ? size_t(newCapacity) : 1;
    auto* newQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(_quads, slots * kQuadBytes));
    // The index array is reallocated only after the quad array succeeds. On a quad failure,
    // _indices still owns its old block, which is freed below.
    auto* newIndices = newQuads ? static_cast<uint16_t*>(std::realloc(_indices, slots * kIndexBytesPerQuad))
                                : nullptr;
    if (!newQuads || !newIndices) {
        // realloc keeps the old block when it fails: free whichever block
        // each pointer now owns.
        std::free(newQuads ? newQuads : _quads);
        std::free(newIndices ? newIndices : _indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = _totalQuads = 0;
        return false;
    }
    _quads = newQuads;
    _indices = newIndices;

    // The index array is refilled for the new capacity. Then both GL buffers are re-specified at
    // the new size from the CPU arrays.
    setupIndices();
    mapBuffers();
    _dirty = true;
    return true;
}

// --- drawing ---

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void CCTextureAtlas::drawNumberOfQuads(uint64_t n) { drawNumberOfQuads(n, 0); }

// start and n are counted in quads. With no texture set, texture 0 is bound.
void CCTextureAtlas::drawNumberOfQuads(uint64_t n, uint64_t start) {
    VM_ASSERT(start <= _capacity && n <= _capacity - start, "drawNumberOfQuads: Invalid index + amount");
    ccGLBindTextureUnit0(_texture ? _texture->name() : 0);

    // The buffer holds only what was uploaded last; drawing further than that
    // uploads again even when nothing changed.
    uint64_t needed = start + n;
    // After an upload, _uploadedQuads is only start+n, so a later draw reaching further uploads
    // again.
    if (_dirty || needed > _uploadedQuads) {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        // Fresh storage first, so that the GPU never waits for a buffer still
        // in use by an earlier frame.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(needed * kQuadBytes), nullptr, GL_DYNAMIC_DRAW);
        if (needed > 0) {
            // The mapped buffer is used when the extension exists and mapping succeeds. Otherwise
            // glBufferSubData copies the same bytes.
            void* buf = ccGLExtensions().mapBuffer ? ccGLExtensions().mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
            if (buf) {
                std::memcpy(buf, _quads, size_t(needed) * kQuadBytes);
                ccGLExtensions().unmapBuffer(GL_ARRAY_BUFFER);
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(needed * kQuadBytes), _quads);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _dirty = false;
        _uploadedQuads = needed;
    }

    // The vertex array supplies the attribute layout and the element buffer for the draw.
    ccGLBindVertexArrayCached(_VAOname);
    // The last argument is a byte offset into the element buffer: start 10 begins 120 bytes in,
    // and 5 quads draw 30 indices.
    glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(start * kIndexBytesPerQuad)));
    ccDrawCallCount++;
}
