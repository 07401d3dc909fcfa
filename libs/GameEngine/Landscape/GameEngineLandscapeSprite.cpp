/*
 * Builds a level image node from its dictionary and makes its sprite, either as a child of a given
 * parent node or inside the landscape's sprite sheet batch. It also makes a physic object from the
 * level's shape definitions, looked up by the image name. initWithDict only reads values. onCreate
 * makes the sprite and then the body, because the body takes its position and offset from the
 * sprite. onRemove takes both away again, and tick moves the node to its body.
 */
#include "GameEngineLandscapeSprite.h"

#include <algorithm>
#include <cmath>

#include "GameEngineLandscape.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kMissingImageFrame = "missingImage.png";

// Erases every "-hd", searching again from the start after each erase; "rock-hd.png" becomes
// "rock.png".
std::string withoutHD(std::string s) {
    for (size_t at; (at = s.find("-hd")) != std::string::npos;) s.erase(at, 3);
    return s;
}

}  // namespace

Ref<GameEngineLandscapeNode> GameEngineLandscapeSprite::nodeWithDict(const Value& dict,
                                                                     GameEngineLandscape* landscape) {
    auto node = makeRef<GameEngineLandscapeSprite>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

GameEngineLandscapeSprite::GameEngineLandscapeSprite() = default;

// Detaches the sprite from the physic object before dropping it, as onRemove does; here this
// happens only when onRemove has not already released the body.
GameEngineLandscapeSprite::~GameEngineLandscapeSprite() {
    if (_physicObject) {
        _physicObject->setSprite(nullptr);
        _physicObject = nullptr;
    }
}

// Extends the base node table with opacity; the table is built once and shared. Only the low byte
// is kept, so 300 becomes 44.
const LandscapeParameterTable& GameEngineLandscapeSprite::spriteParameters() {
    using T = GameEngineLandscapeSprite;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeNode::nodeParameters(),
        {
            {"opacity", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setOpacity(uint8_t(v.intValue() & 0xFF)); })},
        });
    return table;
}

// Returns false when the base node rejects the type, when image is not a string, or when the file
// name is empty once "-hd" is removed. For "sheets/terrain/rock-hd.png" the image name is
// "rock.png" and the sheet name is "terrain"; a bare file name leaves the sheet name unset.
bool GameEngineLandscapeSprite::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!initWithDictType(dict, kLandscapeNodeTypeSprite, landscape)) return false;
    const Value& image = dict["image"];
    if (!image.isString()) return false;
    const std::string& full = image.asString();
    const size_t slash = full.find_last_of('/');
    _path = withoutHD(slash == std::string::npos ? full : full.substr(slash + 1));
    if (_path.empty()) return false;
    if (slash != std::string::npos) {
        const std::string rest = full.substr(0, slash);
        const size_t s2 = rest.find_last_of('/');
        _spriteSheetName = s2 == std::string::npos ? rest : rest.substr(s2 + 1);
    }
    setPosition({halvedInteger(dict["position.x"]), halvedInteger(dict["position.y"])});
    setSize({halvedInteger(dict["size.width"]), halvedInteger(dict["size.height"])});
    _opacity = uint8_t(dict["opacity"].intValue() & 0xFF);
    // The rotation is stored negated; createPhysicObject negates it back for the body.
    setRotation(-dict["rotation"].floatValue());
    setScale({dict["scale.x"].floatValue(), dict["scale.y"].floatValue()});
    _fixtureTag = int32_t(dict["fixtureTag"].intValue());
    _isSensor = dict["isSensor"].boolValue();
    _physicType = int32_t(dict["physicType"].intValue());
    setAnchorPoint({dict["anchorPoint.x"].floatValue(), dict["anchorPoint.y"].floatValue()});
    parseTags(dict);
    if (landscape) {
        _spriteSheet = landscape->spriteSheetForIndex(_spriteSheetIndex);
        // Friction never falls below the landscape's minimum; density is raised to its minimum
        // only for dynamic bodies.
        _friction = std::max(_friction, landscape->minimumSpritePhysicsFriction());
        if (_isDynamic) _density = std::max(_density, landscape->minimumSpritePhysicsDensity());
    }
    return true;
}

// With neither a parent node nor a sheet, or with an empty path, this returns an empty reference
// and _sprite keeps its old value.
Ref<CCSprite> GameEngineLandscapeSprite::createSprite() {
    if (_path.empty()) return {};
    Ref<CCSprite> sprite;
    if (_spriteParentNode) {
        sprite = CCSprite::spriteWithFile(_path);
        if (sprite) _spriteParentNode->addChild(sprite.get(), _zOrder);
    } else if (_spriteSheet) {
        // The image joins its sheet's batch, drawn in the sheet's one draw
        // call and ordered by zOrder among the sheet's other sprites.
        if (!_spriteSheet->getFrame(_path)) {
            VMLog("GameEngineLandscapeSprite: Sprite '%s' not found", _path.c_str());
            sprite = _spriteSheet->spriteWithFrame(kMissingImageFrame, _position, _zOrder);
        } else {
            sprite = _spriteSheet->spriteWithFrame(_path, _position, _zOrder);
        }
    }
    if (!sprite) return {};
    sprite->setPosition(_position);
    sprite->setRotation(_rotation);
    sprite->setOpacity(_opacity);
    sprite->setAnchorPoint(_anchorPoint);
    sprite->setScaleX(float(_scale.x));
    sprite->setScaleY(float(_scale.y));
    _sprite = sprite;
    return sprite;
}

// The body is static unless the node is dynamic, and it sits at the sprite's position, or at the
// node's own position when there is no sprite.
void GameEngineLandscapeSprite::createPhysicObject() {
    if (!_enablePhysics) return;
    _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
    _physicObject->setPhysicType(_physicType);
    CGSize size{0, 0};
    if (_sprite) size = _sprite->contentSize();
    const CGPoint position = _sprite ? _sprite->position() : _position;
    // The offset is minus the anchor's share of the content size: a 100 by 40 image anchored at
    // (0.5, 0.5) gives (-50, -20).
    const CGPoint offset{-size.width * _anchorPoint.x, -size.height * _anchorPoint.y};
    GameEnginePhysicShapeDefinitionStorage* storage = _landscape ? _landscape->physicShapeDefinitionStorage() : nullptr;
    _physicObject->createFromDefintion(storage, _path, GameEnginePhysicWorld::Instance(), position, offset, _scale,
                                       _density, _friction, _restitution, !_isDynamic, _isSensor, _fixtureTag);
    _physicObject->setRot(-_rotation);
    _physicObject->setLastAddedFixtureUserData(_fixtureTag);
    // Only a dynamic body with an image moves that image.
    if (_isDynamic && _sprite) {
        _physicObject->setEnableSpriteUpdate(true);
        _physicObject->setSprite(_sprite.get());
    } else {
        _physicObject->setEnableSpriteUpdate(false);
    }
}

// With sprites turned off, or when no sprite can be made, the node gets no body either.
void GameEngineLandscapeSprite::onCreate() {
    GameEngineLandscapeNode::onCreate();
    if (_dontCreateSprites) return;
    if (!createSprite()) return;
    _sprite->setPosition(_position);
    _sprite->setVisible(_landscape ? _landscape->visible() : true);
    _visible = _sprite->visible();
    createPhysicObject();
}

// Removes the image through the sheet while it still sits in the sheet's batch, and otherwise from
// whatever parent it has; the body goes next and the base removal comes last.
void GameEngineLandscapeSprite::onRemove() {
    if (_sprite) {
        // A subclass may already have taken the image out of its batch.
        CCNode* parent = _sprite->parent();
        if (!_spriteParentNode && _spriteSheet && parent && parent == _spriteSheet->spriteBatchNode())
            _spriteSheet->removeSprite(_sprite.get());
        else if (parent)
            _sprite->removeFromParentAndCleanup(true);
        _sprite = nullptr;
    }
    if (_physicObject) {
        _physicObject->setSprite(nullptr);
        _physicObject = nullptr;
    }
    GameEngineLandscapeNode::onRemove();
}

// Hints the first 256 bytes (four 64-byte steps) of the body and of the sprite into cache,
// skipping null pointers.
void GameEngineLandscapeSprite::prefetchParts() const {
    if (const char* p = reinterpret_cast<const char*>(_physicObject.get()))
        for (int line = 0; line < 4; ++line) __builtin_prefetch(p + 64 * line);
    if (const char* s = reinterpret_cast<const char*>(_sprite.get()))
        for (int line = 0; line < 4; ++line) __builtin_prefetch(s + 64 * line);
}

// The node follows its body; the time step is unused.
void GameEngineLandscapeSprite::tick(double) {
    if (_physicObject && _physicObject->hasBody()) setPosition(_physicObject->getPosition());
}

void GameEngineLandscapeSprite::setVisible(bool v) {
    GameEngineLandscapeNode::setVisible(v);
    if (_sprite) _sprite->setVisible(v);
}

// Adds shift turned and scaled into this node's frame, with x along -r and y along 90 - r. For r =
// 90, scale 1 and shift (10, 5), a1 is -90 degrees and a2 is 0, so the node lands at position plus
// (5, -10).
void GameEngineLandscapeSprite::setTransformForAnimatedCharacter(CCNode* node, const CGPoint& shift) {
    if (!node) return;
    const float r = _rotation;
    const double kx = _scale.x, ky = _scale.y;
    const float a1 = -r * kDegreesToRadians;
    const float a2 = (90.0f - r) * kDegreesToRadians;
    node->setPosition({_position.x + shift.x * kx * std::cos(double(a1)) + shift.y * ky * std::cos(double(a2)),
                       _position.y + shift.x * kx * std::sin(double(a1)) + shift.y * ky * std::sin(double(a2))});
    node->setRotation(r);
    node->setScaleX(float(kx));
    node->setScaleY(float(ky));
}
