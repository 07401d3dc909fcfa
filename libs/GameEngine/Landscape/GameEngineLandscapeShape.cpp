/*
 * Gives a polygon terrain node its material and texture settings from the level dictionary, then
 * turns its outline into two products: a drawing node built from the pattern textures, and a
 * physic node holding one Box2D edge fixture per outline segment. Both builders can work in
 * coordinates relative to the node's position, and makeCenterRelative shifts the stored outline
 * itself. The bounding box is cached and rebuilt only after the outline changes, which
 * _transformDirty records.
 */
#include "GameEngineLandscapeShape.h"
#include "Prefetch.h"

#include <algorithm>
#include <cmath>

#include "CCTextureCache.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"

GameEngineLandscapeShape::GameEngineLandscapeShape() = default;
GameEngineLandscapeShape::~GameEngineLandscapeShape() = default;

std::string GameEngineLandscapeShape::textureName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Every "-hd" is removed wherever it stands in the name: "levels/rock-hd.png" gives
    // "rock.png".
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    return name;
}

bool GameEngineLandscapeShape::initWithDictType(const Value& dict, int32_t type, GameEngineLandscape* landscape) {
    if (!GameEngineLandscapeNode::initWithDictType(dict, type, landscape)) return false;
    if (landscape) {
        // Friction is raised to the landscape's minimum and restitution lowered to its maximum, so
        // a level value outside those bounds is overridden; without a landscape the level values
        // stand.
        _friction = std::max(_friction, landscape->bezierMinimumFriction());
        _restitution = std::min(_restitution, landscape->bezierMaximumRestitution());
    }
    // A missing or non-text key leaves an empty path, which createShapeNodeWithTexture reads as no
    // texture to load.
    _patternImagePath = dict["image"].isString() ? dict["image"].asString() : std::string();
    for (int i = 0; i < 3; ++i) {
        // Keys "frame0", "frame1" and "frame2" fill the three strip paths.
        const Value& v = dict[std::string("frame") + char('0' + i)];
        _arrayPatternImageFramePath[size_t(i)] = v.isString() ? v.asString() : std::string();
    }
    return true;
}

void GameEngineLandscapeShape::createShapeNodeWithTexture(CCTexture2D* texture, bool makeCenterRelative) {
    Ref<CCTexture2D> fill(texture);
    // A texture passed in takes precedence over the pattern path; strips with empty paths stay
    // null.
    if (!fill && !_patternImagePath.empty())
        fill = CCTextureCache::sharedTextureCache()->addImage(textureName(_patternImagePath));
    std::array<Ref<CCTexture2D>, 3> strips;
    for (size_t i = 0; i < 3; ++i)
        if (!_arrayPatternImageFramePath[i].empty())
            strips[i] = CCTextureCache::sharedTextureCache()->addImage(textureName(_arrayPatternImageFramePath[i]));
    const CGPoint relativeTo = makeCenterRelative ? _position : CGPoint{0, 0};
    // Moving the cut fill into a local makes it usable once: it goes to this drawing node and is
    // freed on return, leaving _cutFill empty for any later call.
    const std::unique_ptr<GameEngineLandscapeShapeFill> cut = std::move(_cutFill);
    _shapeNode = GameEngineLandscapeShapeNode::shapeNodeWithPoints(_vertices, relativeTo, fill.get(), strips, cut.get());
    _shapeNode->setPosition(_position);
    _shapeNode->setNode(this);
}

void GameEngineLandscapeShape::createPhysicNodeWithBody(GameEnginePhysicObject* body, bool makeCenterRelative) {
    // With physics off or no body, nothing is built and any earlier physic node stays as it was.
    if (!_enablePhysics || !body) return;
    _physicNode = GameEngineLandscapePhysicNode::physicNode();
    _physicNode->fixtures().reserve(_vertices.size());
    const int group = _landscape ? _landscape->physicFilterGroupIndex() : 0;
    const CGPoint shift = makeCenterRelative ? _position : CGPoint{0, 0};
    // Only consecutive vertices are joined, so n vertices give at most n−1 edges; an outline of
    // one point or none gives an empty physic node.
    for (size_t i = 0; i + 1 < _vertices.size(); ++i) {
        const CGPoint a{_vertices[i].x - shift.x, _vertices[i].y - shift.y};
        const CGPoint b{_vertices[i + 1].x - shift.x, _vertices[i + 1].y - shift.y};
        // A zero-length edge has no normal; Box2D would divide by its length.
        if (float(a.x) == float(b.x) && float(a.y) == float(b.y)) continue;
        b2Fixture* f = body->addEdgeFrom(a, b, false, _density, _friction, _restitution, _isSensor, group);
        // A fixture that fails to be made is skipped and not recorded.
        if (!f) continue;
        // The tag is widened through intptr_t so a negative tag keeps its sign in the
        // pointer-sized user data.
        f->GetUserData().pointer = uintptr_t(intptr_t(_fixtureTag));
        _physicNode->fixtures().push_back(f);
    }
    _physicNode->setBody(body);
    _physicNode->setNode(this);
}

VM_TICK_CODE CGRect GameEngineLandscapeShape::outlineBox(const std::vector<CGPoint>& outline) {
    // These starting values give an empty outline the box with origin (10000000, 10000000) and
    // size (−20000000, −20000000).
    double minX = 10000000, minY = 10000000, maxX = -10000000, maxY = -10000000;
    for (const CGPoint& p : outline) {
        // Truncation goes toward zero: −2.7 becomes −2 and 3.9 becomes 3.
        const double x = std::trunc(p.x), y = std::trunc(p.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return CGRect{{minX, minY}, {maxX - minX, maxY - minY}};
}

VM_TICK_CODE CGRect GameEngineLandscapeShape::boundingBox() {
    // The box is recomputed only after the outline has changed; the flag is cleared and the new
    // box stored before updateVirtualBoundingBox runs, so a call back into boundingBox from there
    // gets the new box.
    if (_transformDirty) {
        _boundingBox = outlineBox(_vertices);
        _transformDirty = false;
        updateVirtualBoundingBox();
    }
    return _boundingBox;
}

void GameEngineLandscapeShape::makeCenterRelative() {
    // Each call subtracts the position again, so calling it twice shifts the outline twice.
    for (CGPoint& p : _vertices) {
        p.x -= _position.x;
        p.y -= _position.y;
    }
    _transformDirty = true;
}
