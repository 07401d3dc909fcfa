#pragma once
// An array of quads that all use one texture, mirrored into a GL vertex
// buffer with a fixed index buffer and a vertex array object, drawn as any
// run of quads with one indexed draw call. The storage behind every batched
// drawing: sprite batch nodes, atlas nodes, particle batches, tile maps.
//
// Quad i uses the indices 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1. Indices are
// 16-bit, so an atlas holds at most kCCTextureAtlasMaxQuads quads.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "Ref.h"
#include "ccTypes.h"

class CCTexture2D;

// The most quads whose vertices 16-bit indices can reach.
inline constexpr uint64_t kCCTextureAtlasMaxQuads = 16384;

class CCTextureAtlas : public Object {
public:
    // Null when the texture file cannot be loaded.
    static Ref<CCTextureAtlas> textureAtlasWithFile(const std::string& file, uint64_t capacity);
    static Ref<CCTextureAtlas> textureAtlasWithTexture(CCTexture2D* texture, uint64_t capacity);

    CCTextureAtlas() = default;
    ~CCTextureAtlas() override;

    // The texture through the texture cache; false when it gives none.
    bool initWithFile(const std::string& file, uint64_t capacity);
    // Zeroed storage for the capacity (0 is valid), the buffers and the
    // vertex array. A capacity above kCCTextureAtlasMaxQuads fails an
    // assertion; false when the storage cannot be allocated.
    bool initWithTexture(CCTexture2D* texture, uint64_t capacity);

    std::string description() const override;

    // --- quad operations (indices are slot numbers) ---
    // Copies the quad into a slot below the capacity; the count grows to
    // cover it.
    void updateQuad(const ccV3F_C4B_T2F_Quad* quad, uint64_t index);
    // Inserts a quad at an index from 0 to totalQuads; later quads move up.
    void insertQuad(const ccV3F_C4B_T2F_Quad* quad, uint64_t index);
    // Inserts amount quads (an array) at an index from 0 to totalQuads.
    void insertQuads(const ccV3F_C4B_T2F_Quad* quads, uint64_t index, uint64_t amount);
    // Takes the quad at oldIndex out and puts it at newIndex; the quads
    // between move one slot towards oldIndex.
    void insertQuadFromIndex(uint64_t oldIndex, uint64_t newIndex);
    // Moves the run of amount quads at oldIndex so that it starts at newIndex.
    void moveQuadsFromIndex(uint64_t oldIndex, uint64_t amount, uint64_t newIndex);
    // Moves the quads from index to the end so that they start at newIndex;
    // the count is unchanged and the atlas is not marked.
    void moveQuadsFromIndex(uint64_t index, uint64_t newIndex);
    void removeQuadAtIndex(uint64_t index);
    void removeQuadsAtIndex(uint64_t index, uint64_t amount);
    // Drops every quad; not marked, as nothing is drawn until quads are written.
    void removeAllQuads();
    // Zeroes amount slots from index, within the capacity; not marked.
    void fillWithEmptyQuadsFromIndex(uint64_t index, uint64_t amount);
    // Counts amount more quads, within the capacity; no data is touched.
    void increaseTotalQuadsWith(uint64_t amount);
    // Grows or shrinks the storage, keeping the quads that fit; new slots are
    // not cleared. False, leaving an empty atlas of capacity 0, when the
    // storage cannot be allocated.
    bool resizeCapacity(uint64_t newCapacity);

    // --- drawing (the caller has set program, uniforms and blending) ---
    void drawQuads();
    void drawNumberOfQuads(uint64_t n);
    void drawNumberOfQuads(uint64_t n, uint64_t start);

    // --- accessors ---
    uint64_t totalQuads() const { return _totalQuads; }
    uint64_t capacity() const { return _capacity; }
    CCTexture2D* texture() const { return _texture; }
    void setTexture(CCTexture2D* texture);
    // The quad array; marks the atlas dirty, as the caller may write to it.
    ccV3F_C4B_T2F_Quad* quads() {
        _dirty = true;
        return _quads;
    }
    // The quad array for reading; marks nothing.
    const ccV3F_C4B_T2F_Quad* quadsForReading() const { return _quads; }
    // Replaces the array pointer only: nothing is copied, freed or marked.
    void setQuads(ccV3F_C4B_T2F_Quad* quads) { _quads = quads; }
    bool isDirty() const { return _dirty; }
    GLuint VAOname() const { return _VAOname; }

protected:
    void setupIndices();
    // Made on the director's thread (waiting for it) when called elsewhere
    // and vertex arrays cannot be shared between contexts.
    void setupVBOandVAO();
    void mapBuffers();

private:
    void createBuffers();

    uint64_t _totalQuads = 0;
    uint64_t _capacity = 0;
    ccV3F_C4B_T2F_Quad* _quads = nullptr;
    uint16_t* _indices = nullptr;
    Ref<CCTexture2D> _texture;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    GLuint _VAOname = 0;
    // Quads the vertex buffer holds since the last upload.
    uint64_t _uploadedQuads = 0;
};
