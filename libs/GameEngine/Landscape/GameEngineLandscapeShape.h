#pragma once
// The polygon terrain node: an outline in level points, its box, the edge
// fixtures of its body and the node that draws its fill.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GameEngineLandscapeNode.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEngineLandscapeShapeFill.h"

class GameEngineLandscapeShapeNode;
class GameEnginePhysicObject;
class CCTexture2D;

class GameEngineLandscapeShape : public GameEngineLandscapeNode {
public:
    GameEngineLandscapeShape();
    ~GameEngineLandscapeShape() override;

    // The common keys, the material bounds of the landscape and the texture
    // paths; no outline yet.
    bool initWithDictType(const Value& dict, int32_t type, GameEngineLandscape* landscape) override;

    // The drawing node of the outline (textures loaded from the paths when
    // none is given).
    virtual void createShapeNodeWithTexture(CCTexture2D* texture, bool makeCenterRelative);
    // One edge fixture per outline segment of non-zero length.
    void createPhysicNodeWithBody(GameEnginePhysicObject* body, bool makeCenterRelative);

    CGRect boundingBox() override;
    void makeCenterRelative() override;

    const std::vector<CGPoint>& vertices() const { return _vertices; }
    int32_t vertexCount() const { return int32_t(_vertices.size()); }
    GameEngineLandscapeShapeNode* shapeNode() const { return _shapeNode.get(); }
    GameEngineLandscapePhysicNode* physicNode() const { return _physicNode.get(); }
    const std::string& patternImagePath() const { return _patternImagePath; }
    const std::array<std::string, 3>& arrayPatternImageFramePath() const { return _arrayPatternImageFramePath; }

    // A texture path as the cache is asked for it: the last path component
    // with every "-hd" removed.
    static std::string textureName(const std::string& path);
    // The box of an outline, each coordinate truncated toward zero first.
    static CGRect outlineBox(const std::vector<CGPoint>& outline);

protected:
    std::vector<CGPoint> _vertices;
    std::string _patternImagePath;
    std::array<std::string, 3> _arrayPatternImageFramePath;
    Ref<GameEngineLandscapeShapeNode> _shapeNode;
    // A fill of _vertices already cut elsewhere, taken by the next drawing node made.
    std::unique_ptr<GameEngineLandscapeShapeFill> _cutFill;
    Ref<GameEngineLandscapePhysicNode> _physicNode;
};
