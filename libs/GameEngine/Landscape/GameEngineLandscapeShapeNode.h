#pragma once
// The scene-graph node that draws a terrain shape: the outline's fill,
// triangulated once and textured with a repeating pattern anchored at the
// shape's position, then the shape's strips 2, 1 and 0 (strip 0 on top).

#include <array>
#include <vector>

#include "CCNode.h"
#include "CCTexture2D.h"
#include "ccTypes.h"

class GameEngineLandscapeShapeBezier;
class GameEngineLandscapeNode;
class GameEngineLandscapePhysicNode;

class GameEngineLandscapeShapeNode : public CCNode {
public:
    static Ref<GameEngineLandscapeShapeNode> shapeNodeWithPoints(const std::vector<CGPoint>& points,
                                                                 const CGPoint& relativeTo, CCTexture2D* texture,
                                                                 const std::array<Ref<CCTexture2D>, 3>& frames);
    ~GameEngineLandscapeShapeNode() override;

    void setPoints(const std::vector<CGPoint>& points);
    void calculateTextureCoordinates();
    void releaseArrays();
    // Registers strip i of the shape for drawing and uploads its texture
    // coordinates with the strip's texture.
    void addFrame(int index);
    void setTexture(CCTexture2D* texture);
    CCTexture2D* texture() const { return _texture.get(); }
    CCTexture2D* frameTexture(int index) const { return _frameTextures[size_t(index)].get(); }
    void updateBlendFunc();
    void draw() override;
    void drawFill();

    int32_t areaTrianglePointCount() const { return int32_t(_areaTrianglePoints.size()); }
    const std::vector<ccVertex2F>& areaTrianglePoints() const { return _areaTrianglePoints; }
    const std::vector<ccTex2F>& textureCoordinates() const { return _textureCoordinates; }
    int32_t triangularPoints() const { return _triangularPoints; }
    ccBlendFunc blendFunc() const { return _blendFunc; }
    // The terrain shape it draws for (not owned: the shape owns this node).
    GameEngineLandscapeNode* node() const { return _node; }
    void setNode(GameEngineLandscapeNode* n) { _node = n; }
    GameEngineLandscapePhysicNode* physicNode() const { return _physicNode.get(); }
    void setPhysicNode(GameEngineLandscapePhysicNode* p);

private:
    // A texture that repeats needs power-of-two sides; others are clamped.
    static void setRepeatParameters(CCTexture2D* texture, GLuint filter);

    Ref<CCTexture2D> _texture;
    std::array<Ref<CCTexture2D>, 3> _frameTextures;
    std::array<bool, 3> _frameRegistered{};
    ccBlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    std::vector<ccVertex2F> _areaTrianglePoints;
    std::vector<ccTex2F> _textureCoordinates;
    Ref<GameEngineLandscapePhysicNode> _physicNode;
    GameEngineLandscapeNode* _node = nullptr;
    CGPoint _relativeTo{0, 0};
    int32_t _triangularPoints = 0;
    GLuint _buffersVBO[2] = {0, 0};
};
