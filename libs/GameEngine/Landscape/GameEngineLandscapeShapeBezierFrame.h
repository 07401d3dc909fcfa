#pragma once
// One strip of a terrain shape: six vertices per quad relative to the
// shape's position, one texture coordinate per vertex, one flag per quad
// (the quad continues the one before) and the strip's two GL buffers.

#include <vector>

#include "ccTypes.h"
#include "ccGLStateCache.h"

struct GameEngineLandscapeShapeBezierFrame {
    std::vector<ccVertex2F> verticesFrame;
    std::vector<ccTex2F> textureCoordinatesFrame;
    std::vector<bool> verticesFrameHint;
    GLuint buffersVBO[2] = {0, 0};

    int vertexCountFrame() const { return int(verticesFrame.size()); }
};
