#pragma once
// The handle through which a terrain shape hands one strip's arrays to its
// drawing node: the strip's vertices, texture coordinates and vertex count.
// It refers to the arrays without owning them; the shape clears its handles
// when it lets the arrays go.

#include <cstdint>

#include "Object.h"
#include "Ref.h"
#include "ccTypes.h"

class GameEngineLandscapeShapeNodeFrame : public Object {
public:
    static Ref<GameEngineLandscapeShapeNodeFrame> frame() { return makeRef<GameEngineLandscapeShapeNodeFrame>(); }

    const ccVertex2F* vertices() const { return _vertices; }
    void setVertices(const ccVertex2F* v) { _vertices = v; }
    const ccTex2F* textureCoordinates() const { return _textureCoordinates; }
    void setTextureCoordinates(const ccTex2F* t) { _textureCoordinates = t; }
    int32_t vertexCountFrame() const { return _vertexCountFrame; }
    void setVertexCountFrame(int32_t n) { _vertexCountFrame = n; }

private:
    const ccVertex2F* _vertices = nullptr;
    const ccTex2F* _textureCoordinates = nullptr;
    int32_t _vertexCountFrame = 0;
};
