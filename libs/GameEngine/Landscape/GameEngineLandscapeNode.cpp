/*
 * Implements the state shared by every level node. initWithDictType reads the keys every kind has,
 * halving pixel values, and each setter marks the transform dirty only when a value actually
 * changes. boundingBox rebuilds the cached transform, box and margin-widened virtual box lazily,
 * and the near-screen test and the debug drawing read through it. parseTags applies a class's
 * parameter table to the "Keys" array. markPersistantData and applyPersistantData save and restore
 * the transform through the same setters, so the cache stays consistent.
 */
#include "GameEngineLandscapeNode.h"
#include "Prefetch.h"

#include <cmath>

#include "CCDrawingPrimitives.h"
#include "GameEngineLandscape.h"

namespace {

// Degrees to radians with the single-precision factor the boxes use.
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

double GameEngineLandscapeNode::halvedInteger(const Value& v) {
    // Integer division by 2 truncates toward zero; clamp so huge values stay
    // finite and in range.
    int64_t i = v.intValue();
    // Clamping to ±2^40 keeps the halved value exactly representable as a double. Division
    // truncates toward zero, so 7 gives 3 and -7 gives -3.
    if (i > (int64_t(1) << 40)) i = int64_t(1) << 40;
    if (i < -(int64_t(1) << 40)) i = -(int64_t(1) << 40);
    return double(i / 2);
}

bool GameEngineLandscapeNode::initWithDictType(const Value& dict, int32_t type, GameEngineLandscape* landscape) {
    _landscape = landscape;
    // 999999 marks the saved rotation and position as unset; onCreate puts the same marker back.
    _rotationSave = 999999;
    _positionSave = {999999, 999999};
    _name = dict["Name"].isString() ? dict["Name"].asString() : std::string();
    _type = type;
    _scale = {1, 1};
    _persistant = dict["persistant"].boolValue();
    _manual = dict["manual"].boolValue();
    // Margins are halved like positions. origin holds left and bottom, size holds right and top,
    // and updateVirtualBoundingBox adds them around the box.
    _margin = CGRect{{dict["margin.left"].floatValue() * 0.5f, dict["margin.bottom"].floatValue() * 0.5f},
                     {dict["margin.right"].floatValue() * 0.5f, dict["margin.top"].floatValue() * 0.5f}};
    _spriteSheetIndex = 0;
    _zOrder = 0;
    _spriteSheetIndex = int32_t(dict["spriteSheetIndex"].intValue());
    _zOrder = int32_t(dict["zOrder"].intValue());
    _anchorPoint = {0.5, 0.5};
    // Uses the size set so far; when readObjectKeys sets the size later, setSize recomputes this
    // value.
    _anchorPointInPixels = {_anchorPoint.x * _size.width, _anchorPoint.y * _size.height};
    _friction = dict["friction"].floatValue();
    _restitution = dict["restitution"].floatValue();
    _density = dict["density"].floatValue();
    _fixtureTag = int32_t(dict["fixtureTag"].intValue());
    _isSensor = dict["isSensor"].boolValue();
    _isDynamic = dict["isDynamic"].boolValue();
    _physicType = int32_t(dict["physicType"].intValue());
    _enablePhysics = dict["enablePhysics"].boolValue();
    // Forces the first boundingBox call to build the transform even if no setter has changed
    // anything.
    _transformDirty = true;
    return true;
}

void GameEngineLandscapeNode::onCreate() {
    _positionSave = {999999, 999999};
    _rotationSave = 999999;
}

const LandscapeParameterTable& GameEngineLandscapeNode::nodeParameters() {
    using T = GameEngineLandscapeNode;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        nullptr,
        {
            {"manualCreate", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setManualCreate(v.boolValue()); })},
            {"manual", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setManual(v.boolValue()); })},
            {"persistant", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setPersistant(v.boolValue()); })},
            {"zOrder", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setZOrder(int32_t(v.intValue())); })},
            {"friction", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setFriction(v.floatValue()); })},
            {"restitution", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setRestitution(v.floatValue()); })},
            {"density", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setDensity(v.floatValue()); })},
            {"fixtureTag", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setFixtureTag(int32_t(v.intValue())); })},
            {"physicType", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setPhysicType(int32_t(v.intValue())); })},
            {"isSensor", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setIsSensor(v.boolValue()); })},
            {"isDynamic", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setIsDynamic(v.boolValue()); })},
            {"enablePhysics", P::Boolean, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setEnablePhysics(v.boolValue()); })},
        });
    return table;
}

const LandscapeParameterTable& GameEngineLandscapeNode::parameters() const { return nodeParameters(); }

// parameters() is virtual and returns the subclass's table, so each class applies only the keys it
// declares.
void GameEngineLandscapeNode::parseTags(const Value& dict) { parameters().apply(*this, dict["Keys"]); }

bool GameEngineLandscapeNode::hasDictTag(const Value& dict, const std::string& key) {
    const Value& keys = dict["Keys"];
    // A missing or non-array "Keys" counts as having no tag, and entries that are not dictionaries
    // are skipped.
    if (!keys.isArray()) return false;
    for (const Value& d : keys.asArray())
        if (d.isDictionary() && d.contains(key)) return true;
    return false;
}

void GameEngineLandscapeNode::setPosition(const CGPoint& p) {
    // Equal values return early, so an unchanged transform keeps its cached boxes.
    if (p.x == _position.x && p.y == _position.y) return;
    _position = p;
    _transformDirty = true;
}

void GameEngineLandscapeNode::setScale(const CGPoint& s) {
    if (s.x == _scale.x && s.y == _scale.y) return;
    _scale = s;
    _transformDirty = true;
}

void GameEngineLandscapeNode::setRotation(float r) {
    if (r == _rotation) return;
    _rotation = r;
    _transformDirty = true;
}

void GameEngineLandscapeNode::setSize(const CGSize& s) {
    if (s.width == _size.width && s.height == _size.height) return;
    _size = s;
    _transformDirty = true;
    // The anchor in pixels follows the size: anchor (0.5, 0.5) on a 100 by 40 node gives (50, 20).
    _anchorPointInPixels = {_anchorPoint.x * _size.width, _anchorPoint.y * _size.height};
}

void GameEngineLandscapeNode::setAnchorPoint(const CGPoint& a) {
    if (a.x == _anchorPoint.x && a.y == _anchorPoint.y) return;
    _anchorPoint = a;
    _transformDirty = true;
    _anchorPointInPixels = {_anchorPoint.x * _size.width, _anchorPoint.y * _size.height};
}

void GameEngineLandscapeNode::setMargin(const CGRect& m) {
    if (m.origin.x == _margin.origin.x && m.origin.y == _margin.origin.y && m.size.width == _margin.size.width &&
        m.size.height == _margin.size.height)
        return;
    // The margin does not mark the transform dirty; the virtual box picks it up at the next
    // rebuild in boundingBox.
    _margin = m;
}

VM_TICK_CODE CGRect GameEngineLandscapeNode::boundingBox() {
    // The steps run in order: translate, rotate, scale, then shift by the anchor. The rectangle
    // therefore turns and scales about its anchor, and the anchor lands on the position.
    if (_transformDirty) {
        CGAffineTransform t = CGAffineTransformIdentity;
        if (_position.x != 0 || _position.y != 0) t = CGAffineTransformTranslate(t, _position.x, _position.y);
        if (_rotation != 0) t = CGAffineTransformRotate(t, double(-_rotation * kDegreesToRadians));
        if (_scale.x != 1 || _scale.y != 1) t = CGAffineTransformScale(t, _scale.x, _scale.y);
        if (_anchorPointInPixels.x != 0 || _anchorPointInPixels.y != 0)
            t = CGAffineTransformTranslate(t, -_anchorPointInPixels.x, -_anchorPointInPixels.y);
        _boundingBoxTransform = t;
        _transformDirty = false;
        // Transforming the rectangle gives its axis-aligned bounds, so a 100 by 40 node rotated 90
        // degrees yields a 40 by 100 box.
        _boundingBox = CGRectApplyAffineTransform(CGRect{{0, 0}, {_size.width, _size.height}}, t);
        updateVirtualBoundingBox();
    }
    return _boundingBox;
}

bool GameEngineLandscapeNode::isNearScreen() {
    // Passes the margin-widened box, so a margin makes the node count as near before its own box
    // reaches the camera rectangle.
    return !_landscape || _landscape->isNearScreen(virtualBoundingBox());
}

VM_TICK_CODE CGRect GameEngineLandscapeNode::virtualBoundingBox() {
    // Called only to rebuild a stale cache before the virtual box is read.
    boundingBox();
    return _virtualBoundingBox;
}

void GameEngineLandscapeNode::drawBoundingBox() {
    const CGRect box = virtualBoundingBox();
    const double x0 = box.origin.x, y0 = box.origin.y;
    const double x1 = x0 + box.size.width, y1 = y0 + box.size.height;
    ccDrawLineSegment(CGPoint{x0, y0}, CGPoint{x1, y0});
    ccDrawLineSegment(CGPoint{x1, y0}, CGPoint{x1, y1});
    ccDrawLineSegment(CGPoint{x1, y1}, CGPoint{x0, y1});
    ccDrawLineSegment(CGPoint{x0, y1}, CGPoint{x0, y0});
}

void GameEngineLandscapeNode::markPersistantData() {
    _persistantData.scale_ = _scale;
    _persistantData.position_ = _position;
    _persistantData.size_ = _size;
    _persistantData.rotation_ = _rotation;
    _persistantData.anchorPoint_ = _anchorPoint;
}

void GameEngineLandscapeNode::applyPersistantData() {
    // Restores through the setters, so the transform goes dirty only when a value differs and the
    // anchor in pixels is recomputed.
    setPosition(_persistantData.position_);
    setScale(_persistantData.scale_);
    setSize(_persistantData.size_);
    setAnchorPoint(_persistantData.anchorPoint_);
    setRotation(_persistantData.rotation_);
}

void GameEngineLandscapeNode::updateVirtualBoundingBox() {
    // Example: a box at (10, 20) sized 100 by 40, with left and bottom margins of 5 and right and
    // top margins of 10, gives (5, 15) sized 115 by 55.
    _virtualBoundingBox = CGRect{{_boundingBox.origin.x - _margin.origin.x, _boundingBox.origin.y - _margin.origin.y},
                                 {_boundingBox.size.width + _margin.origin.x + _margin.size.width,
                                  _boundingBox.size.height + _margin.origin.y + _margin.size.height}};
}
