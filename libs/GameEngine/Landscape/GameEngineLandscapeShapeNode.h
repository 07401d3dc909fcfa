#pragma once
// The scene-graph node that draws a terrain shape: the outline's fill,
// triangulated once and textured with a repeating pattern anchored at the
// shape's position, then the shape's strips 2, 1 and 0 (strip 0 on top).
//
// When the fill texture is opaque in every texel, the fill hides the race
// background under it: the node tells the background, per bucket of x, the
// heights its outline covers across the whole bucket, and the background
// leaves those rows out.

#include <array>
#include <vector>

#include "CCNode.h"
#include "CCTexture2D.h"
#include "GameEngineBackground.h"
#include "GameEngineLandscapeShapeFill.h"
#include "GameEngineLandscapeShapeNodeFrame.h"
#include "ccTypes.h"

class GameEngineLandscapeShapeBezier;
class GameEngineLandscapeNode;
class GameEngineLandscapePhysicNode;

class GameEngineLandscapeShapeNode : public CCNode, public GameEngineBackgroundCover {
public:
    // Width of the buckets of x over which the covered heights are kept.
    static constexpr float kCoverBucketWidth = 16;

    // With a fill already cut from the points around relativeTo, the node
    // takes it in place of cutting its own.
    static Ref<GameEngineLandscapeShapeNode> shapeNodeWithPoints(const std::vector<CGPoint>& points,
                                                                 const CGPoint& relativeTo, CCTexture2D* texture,
                                                                 const std::array<Ref<CCTexture2D>, 3>& frames,
                                                                 GameEngineLandscapeShapeFill* cut = nullptr);
    ~GameEngineLandscapeShapeNode() override;

    void setPoints(const std::vector<CGPoint>& points);
    // The fill of an outline cut around relativeTo. Reads nothing else, so
    // any thread may cut it.
    static GameEngineLandscapeShapeFill cutFill(const std::vector<CGPoint>& points, const CGPoint& relativeTo);
    // Takes a fill cut around this node's relativeTo as setPoints would.
    void setFill(GameEngineLandscapeShapeFill&& fill);
    void calculateTextureCoordinates();
    void releaseArrays();
    // Hands strip i of the shape to the node for drawing (the list of the
    // strip owns the handle from now on) and has the shape compute and upload
    // the strip's texture coordinates with the strip's texture.
    void addFrame(GameEngineLandscapeShapeNodeFrame* frame, int index);
    const std::vector<Ref<GameEngineLandscapeShapeNodeFrame>>& frameNodes(int index) const {
        return _frameNodes[size_t(index)];
    }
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

    void onEnter() override;
    void onExit() override;
    CCNode* coverNode() override { return this; }
    // Only while the fill is drawn opaque and no moving body carries the node.
    bool coveredHeights(float xa, float xb, float& low, float& high) const override;

private:
    // A texture that repeats needs power-of-two sides; others are clamped.
    static void setRepeatParameters(CCTexture2D* texture, GLuint filter);
    // The heights the outline covers across each bucket, from its points
    // as the fill's triangles have them (relative to its relativeTo).
    static void measureCover(const std::vector<CGPoint>& points, GameEngineLandscapeShapeFill& fill);

    using Heights = GameEngineLandscapeShapeFill::Heights;
    std::vector<Heights> _cover;  // buckets from _coverX0 on
    float _coverX0 = 0;
    bool _fillOpaque = false;

    Ref<CCTexture2D> _texture;
    std::array<Ref<CCTexture2D>, 3> _frameTextures;
    std::array<std::vector<Ref<GameEngineLandscapeShapeNodeFrame>>, 3> _frameNodes;
    ccBlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    std::vector<ccVertex2F> _areaTrianglePoints;
    std::vector<ccTex2F> _textureCoordinates;
    Ref<GameEngineLandscapePhysicNode> _physicNode;
    GameEngineLandscapeNode* _node = nullptr;
    CGPoint _relativeTo{0, 0};
    int32_t _triangularPoints = 0;
    GLuint _buffersVBO[2] = {0, 0};
};
