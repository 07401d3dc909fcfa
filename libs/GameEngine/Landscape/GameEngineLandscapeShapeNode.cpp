#include "GameEngineLandscapeShapeNode.h"

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineTriangulator.h"
#include "Assert.h"
#include "Log.h"
#include "ccGLStateCache.h"

namespace {

bool isPowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

}  // namespace

Ref<GameEngineLandscapeShapeNode> GameEngineLandscapeShapeNode::shapeNodeWithPoints(
    const std::vector<CGPoint>& points, const CGPoint& relativeTo, CCTexture2D* texture,
    const std::array<Ref<CCTexture2D>, 3>& frames) {
    auto node = makeRef<GameEngineLandscapeShapeNode>();
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    node->_relativeTo = relativeTo;
    node->setTexture(texture);
    for (size_t i = 0; i < 3; ++i) {
        node->_frameTextures[i] = frames[i];
        if (frames[i]) setRepeatParameters(frames[i].get(), GL_LINEAR);
    }
    node->setPoints(points);
    return node;
}

GameEngineLandscapeShapeNode::~GameEngineLandscapeShapeNode() { releaseArrays(); }

void GameEngineLandscapeShapeNode::setRepeatParameters(CCTexture2D* texture, GLuint filter) {
    ccTexParams params{filter, filter, GL_REPEAT, GL_REPEAT};
    if (!isPowerOfTwo(texture->pixelsWide()) || !isPowerOfTwo(texture->pixelsHigh())) {
        VMLog("GameEngineLandscapeShapeNode: Texture of %llu x %llu pixels cannot repeat, clamping it",
              (unsigned long long)texture->pixelsWide(), (unsigned long long)texture->pixelsHigh());
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
    }
    texture->setTexParameters(&params);
}

void GameEngineLandscapeShapeNode::setPhysicNode(GameEngineLandscapePhysicNode* p) { _physicNode = p; }

void GameEngineLandscapeShapeNode::releaseArrays() {
    _areaTrianglePoints.clear();
    _textureCoordinates.clear();
    if (_buffersVBO[0]) {
        glDeleteBuffers(2, _buffersVBO);
        _buffersVBO[0] = _buffersVBO[1] = 0;
    }
}

void GameEngineLandscapeShapeNode::setPoints(const std::vector<CGPoint>& points) {
    releaseArrays();
    const std::vector<CGPoint> corners =
        GameEngineTriangulator::triangulateToNSArrayWithVertices(points, _relativeTo);
    _areaTrianglePoints.reserve(corners.size());
    for (const CGPoint& c : corners) _areaTrianglePoints.push_back({float(c.x), float(c.y)});
    calculateTextureCoordinates();
    _triangularPoints = int32_t(_areaTrianglePoints.size());
    if (_areaTrianglePoints.empty()) return;
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_areaTrianglePoints.size() * sizeof(ccVertex2F)),
                 _areaTrianglePoints.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_textureCoordinates.size() * sizeof(ccTex2F)),
                 _textureCoordinates.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GameEngineLandscapeShapeNode::calculateTextureCoordinates() {
    _textureCoordinates.resize(_areaTrianglePoints.size());
    const double c = CCDirector::sharedDirector()->contentScaleFactor();
    const double w = _texture ? double(_texture->pixelsWide()) : 0.0;
    for (size_t i = 0; i < _areaTrianglePoints.size(); ++i) {
        const ccVertex2F& p = _areaTrianglePoints[i];
        _textureCoordinates[i] = w > 0 ? ccTex2F{float(c * (p.x / w)), float(c * (p.y / w))} : ccTex2F{0, 0};
    }
    if (_buffersVBO[1]) {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_textureCoordinates.size() * sizeof(ccTex2F)),
                     _textureCoordinates.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void GameEngineLandscapeShapeNode::setTexture(CCTexture2D* texture) {
    _texture = texture;
    if (texture) setRepeatParameters(texture, GL_NEAREST);
    updateBlendFunc();
    calculateTextureCoordinates();
}

void GameEngineLandscapeShapeNode::updateBlendFunc() {
    _blendFunc.src = (_texture && _texture->hasPremultipliedAlpha()) ? GL_ONE : GL_SRC_ALPHA;
    _blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

void GameEngineLandscapeShapeNode::addFrame(int index) {
    if (index < 0 || index > 2) return;
    _frameRegistered[size_t(index)] = true;
    if (auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(_node))
        shape->calculateFrameTextureCoordinatesWithTexture(_frameTextures[size_t(index)].get(), index);
}

void GameEngineLandscapeShapeNode::drawFill() {
    if (!_texture || !_buffersVBO[0]) return;
    ccGLBindTextureUnit0(_texture->name());
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(_areaTrianglePoints.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccDrawCallCount++;
}

void GameEngineLandscapeShapeNode::draw() {
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", "GameEngineLandscapeShapeNode");
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    drawFill();
    auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(_node);
    if (!shape) return;
    for (int i = 2; i >= 0; --i) {
        if (!_frameRegistered[size_t(i)] || !_frameTextures[size_t(i)]) continue;
        ccGLBindTextureUnit0(_frameTextures[size_t(i)]->name());
        ccGLBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        shape->drawFrame(i);
        ccDrawCallCount++;
    }
}
