/*
 * One part of a character animation: a sprite that holds up to kSlots keyframes read from the file
 * and poses itself from the character's clock. Each update interpolates between the valid
 * keyframes around the current time. During a morph transition it blends instead from a captured
 * start pose to an end pose. resolveImage picks each keyframe's image through the character's
 * sprite mapping, from sheet frames or the texture cache. The physics switch runs physicCreate on
 * every part, then physicJoint, then physicFinalize, and collision callbacks reach a delegate only
 * while its object is still there.
 */
#include "GameEngineAnimatedCharacterComponent.h"

#include <algorithm>
#include <cmath>

#include "Assert.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineAnimatedCharacterAnimation.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

namespace {

// Takes the last path component and strips every "-hd": "img/arm-hd.png" becomes "arm.png".
std::string imageName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    return name;
}

// x is read from just after the brace and y from just after the first comma; a string missing
// either gives (0, 0).
CGPoint pointFromString(const std::string& s) {
    // "{x, y}"
    const size_t open = s.find('{'), comma = s.find(',');
    if (open == std::string::npos || comma == std::string::npos) return {0, 0};
    return {leadingDouble(std::string_view(s).substr(open + 1)), leadingDouble(std::string_view(s).substr(comma + 1))};
}

// NaN or infinity become 0, so no non-finite file value reaches a pose, a body or a joint.
float finite(float v) { return std::isfinite(v) ? v : 0.f; }

}  // namespace

Ref<GameEngineAnimatedCharacterComponent> GameEngineAnimatedCharacterComponent::componentWithDict(
    const Value& dict, GameEngineAnimatedCharacterComponent* parent, GameEngineAnimatedCharacter* character) {
    auto c = makeRef<GameEngineAnimatedCharacterComponent>();
    if (!c->initWithDict(dict, parent, character)) return {};
    return c;
}

bool GameEngineAnimatedCharacterComponent::initWithDict(const Value& dict, GameEngineAnimatedCharacterComponent* parent,
                                                        GameEngineAnimatedCharacter* character) {
    // On a character of a sprite sheet the parts are sprites of the sheet's
    // batch node, so the whole character draws in the sheet's one call.
    CCSpriteBatchNode* batch =
        character && character->spriteSheet() ? character->spriteSheet()->spriteBatchNode() : nullptr;
    // A part of a sheet character is built on the sheet's batch node, otherwise as a plain sprite.
    if (!(batch ? initWithBatchNode(batch, CGRectZero) : init())) return false;
    _character = character;
    _name = dict["name"].isString() ? dict["name"].asString() : std::string();
    _uniqueId = int(dict["uniqueId"].intValue());
    const Value& keyframes = dict["keyframes"];
    if (keyframes.isArray()) {
        for (const Value& k : keyframes.asArray()) {
            if (!k.isDictionary()) continue;
            const int64_t index = k["index"].intValue();
            if (index < 0 || index >= kSlots) {
                VMLog("GameEngineAnimatedCharacter: Keyframe index %lld out of range, skipped", (long long)index);
                continue;
            }
            GameEngineAnimatedCharacterKeyframe slot;
            // File positions are halved and made relative to the parent's anchor in its content: a
            // parent of 40x20 with anchor (0.5, 0.5) gives (20, 10), so a file position (10, -4)
            // becomes (25, 8).
            CGPoint parentAnchor{0, 0};
            if (parent)
                parentAnchor = {parent->contentSize().width * parent->anchorPoint().x,
                                parent->contentSize().height * parent->anchorPoint().y};
            slot.position = {finite(k["position.x"].floatValue()) * 0.5 + parentAnchor.x,
                             finite(k["position.y"].floatValue()) * 0.5 + parentAnchor.y};
            slot.anchorPointInPixels = parentAnchor;
            slot.userVal1 = finite(k["userVal1"].floatValue());
            slot.userVal2 = finite(k["userVal2"].floatValue());
            slot.rotation = -finite(k["rotation"].floatValue());
            slot.scale = {finite(k["scale.x"].floatValue()), finite(k["scale.y"].floatValue())};
            // The anchor is kept in halved file units, not normalised; the default copy lets
            // updateMapping undo an anchor set by a mapping entry.
            slot.anchorPoint = {finite(k["anchorPoint.x"].floatValue()) * 0.5, finite(k["anchorPoint.y"].floatValue()) * 0.5};
            slot.defaultAnchorPoint = slot.anchorPoint;
            slot.physicSize = {finite(k["physicSize.x"].floatValue()) * 0.5, finite(k["physicSize.y"].floatValue()) * 0.5};
            slot.physicPosition = {finite(k["physicPosition.x"].floatValue()) * 0.5,
                                   finite(k["physicPosition.y"].floatValue()) * 0.5};
            slot.physicType = int(k["physicType"].intValue());
            slot.restitution = finite(k["restitution"].floatValue());
            slot.density = finite(k["density"].floatValue());
            slot.friction = finite(k["friction"].floatValue());
            // Bad physics values give no body; limits are kept in order.
            if (slot.density < 0 || slot.friction < 0 || slot.restitution < 0) slot.physicType = 0;
            slot.hasJoint = k["hasJoint"].boolValue();
            slot.jointPosition = {finite(k["jointPosition.x"].floatValue()) * 0.5,
                                  finite(k["jointPosition.y"].floatValue()) * 0.5};
            slot.hasLimit = k["hasLimit"].boolValue();
            slot.lowerLimit = finite(k["lowerLimit"].floatValue());
            slot.upperLimit = finite(k["upperLimit"].floatValue());
            if (slot.hasLimit && -slot.lowerLimit > slot.upperLimit) std::swap(slot.lowerLimit, slot.upperLimit);
            // Category and mask keep the low 16 bits; groupIndex reads those bits as signed, so
            // 0xFFFF gives -1.
            slot.categoryBits = int(k["categoryBits"].intValue() & 0xFFFF);
            slot.maskBits = int(k["maskBits"].intValue() & 0xFFFF);
            slot.groupIndex = int(int16_t(k["groupIndex"].intValue() & 0xFFFF));
            slot.valid = true;
            const std::string name = k["relativeImagePath"].isString() ? imageName(k["relativeImagePath"].asString()) : "";
            // A name shorter than two characters counts as no image.
            if (name.size() >= 2) slot.spriteName = name;
            resolveImage(slot, true);
            // A later keyframe with the same index replaces the earlier one.
            _keyframes[size_t(index)] = std::move(slot);
        }
    }
    // The valid flags are copied to _slotValid, which the selection loops in getInterpolationData
    // scan.
    for (size_t i = 0; i < _keyframes.size(); ++i) _slotValid[i] = _keyframes[i].valid;
    // Only keyframe 0 sets the starting pose and image; without it the sprite keeps its defaults
    // until the first update.
    if (_keyframes[0].valid) {
        const GameEngineAnimatedCharacterKeyframe& k = _keyframes[0];
        setKeyframeTexture(&k, true);
        setPosition(k.position);
        setRotation(k.rotation);
        setScaleX(float(k.scale.x));
        setScaleY(float(k.scale.y));
        _userVal1 = k.userVal1;
        _userVal2 = k.userVal2;
    }
    return true;
}

// The slot's image is cleared first, so a failed lookup shows nothing rather than the old image. A
// mapping entry's "Sprite" replaces the name, and its "AnchorPoint" is taken only together with
// that sprite. At load a mapped name shorter than two characters is ignored; on re-mapping any
// string is used, and an empty one then shows nothing.
void GameEngineAnimatedCharacterComponent::resolveImage(GameEngineAnimatedCharacterKeyframe& slot, bool atLoad) {
    slot.frame = nullptr;
    slot.texture = nullptr;
    if (slot.spriteName.empty()) return;
    std::string shown = slot.spriteName;
    if (_character) {
        const Value& entry = _character->map()[slot.spriteName];
        const Value& sprite = entry["Sprite"];
        if (sprite.isString() && (!atLoad || sprite.asString().size() >= 2)) {
            shown = sprite.asString();
            if (entry["AnchorPoint"].isString()) {
                const CGPoint a = pointFromString(entry["AnchorPoint"].asString());
                slot.anchorPoint = {a.x * 0.5, a.y * 0.5};
            }
        }
    }
    // An empty mapped name shows nothing (the caches take no empty name).
    if (shown.empty()) return;
    if (GameEngineSpriteSheet* sheet = _character ? _character->spriteSheet() : nullptr) {
        // A part of a sheet shows the frames of the shared frame cache, and
        // only the sheet's own: a batched sprite cannot draw from another
        // texture.
        CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(shown);
        CCSpriteBatchNode* batch = sheet->spriteBatchNode();
        // A frame whose texture differs from the batch node's leaves the slot without an image.
        if (frame && batch && frame->texture().get() == batch->texture()) {
            slot.frame = frame;
            slot.texture = frame->texture();
        }
        return;
    }
    // A character without a sheet shows image files, loaded by name.
    slot.texture = CCTextureCache::sharedTextureCache()->addImage(shown);
}

// A frame is used in preference to a texture, and the image changes only when it differs from the
// current one unless forced. The slot's anchor is divided by the image size: anchor (10, 30) on a
// 20x60 frame gives (0.5, 0.5). An image of zero size keeps the old anchor.
void GameEngineAnimatedCharacterComponent::setKeyframeTexture(const GameEngineAnimatedCharacterKeyframe* slot,
                                                              bool force) {
    if (!slot) return;
    if (slot->frame && (slot->frame.get() != _currentFrame.get() || force)) {
        const CGRect r = slot->frame->rect();
        setDisplayFrame(slot->frame.get());
        if (r.size.width > 0 && r.size.height > 0)
            setAnchorPoint({slot->anchorPoint.x / r.size.width, slot->anchorPoint.y / r.size.height});
        _currentFrame = slot->frame;
        return;
    }
    if (slot->texture && (slot->texture.get() != texture() || force)) {
        setTexture(slot->texture.get());
        const CGSize s = slot->texture->contentSize();
        setTextureRect(CGRect{{0, 0}, s});
        if (s.width > 0 && s.height > 0) setAnchorPoint({slot->anchorPoint.x / s.width, slot->anchorPoint.y / s.height});
    }
}

// Clears the target, the freeze mask and the user values, so a newly active animation starts
// without those of an earlier play.
void GameEngineAnimatedCharacterComponent::activate() {
    setTarget(nullptr);
    _freezeMask = 0;
    _userVal1 = _userVal2 = 0;
}

// t is capped at the animation's length and f = t / frameTime. prev is the last valid slot at or
// before f and next is the first valid slot after f. With frameTime 100, valid slots 0 and 4 and t
// = 250: f = 2, prev = 0, next = 4, so k = 250 / 400 = 0.625.
GameEngineAnimatedCharacterComponent::Pose GameEngineAnimatedCharacterComponent::getInterpolationData(
    int t, const GameEngineAnimatedCharacterAnimation& animation) const {
    Pose pose;
    const int frameTime = animation.frameTime();
    if (frameTime <= 0) return pose;
    t = std::min(t, animation.internalMaxAnimationTime());
    const int f = t / frameTime;
    // Selection stays within the 100 slots.
    int prev = -1;
    for (int i = std::min(f, kSlots - 1); i >= 0; --i)
        if (_slotValid[size_t(i)]) {
            prev = i;
            break;
        }
    int next = -1;
    for (int i = std::max(f + 1, 0); i < kSlots; ++i)
        if (_slotValid[size_t(i)]) {
            next = i;
            break;
        }
    // A negative time, or no valid slot at or before f, gives an empty pose with no image slot.
    if (prev < 0) return pose;
    const GameEngineAnimatedCharacterKeyframe& a = _keyframes[size_t(prev)];
    pose.imageSlot = &a;
    // After the last keyframe the pose holds at that keyframe.
    if (next < 0) {
        pose.position = a.position;
        pose.scale = a.scale;
        pose.rotation = a.rotation;
        pose.userVal1 = a.userVal1;
        pose.userVal2 = a.userVal2;
        return pose;
    }
    const GameEngineAnimatedCharacterKeyframe& b = _keyframes[size_t(next)];
    const double k = double(t - prev * frameTime) / double((next - prev) * frameTime);
    auto mix = [k](double x, double y) { return x + (y - x) * k; };
    pose.position = {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)};
    pose.scale = {mix(a.scale.x, b.scale.x), mix(a.scale.y, b.scale.y)};
    pose.rotation = float(mix(a.rotation, b.rotation));
    pose.userVal1 = float(mix(a.userVal1, b.userVal1));
    pose.userVal2 = float(mix(a.userVal2, b.userVal2));
    return pose;
}

// During a type-2 transition the pose blends by the elapsed part of the morph: morphTimeInitial
// 200 and morphTime 50 give k = 0.75. The start slot's image is used, and morphing skips the
// target call. Otherwise the pose follows the clock: bit 1 of _freezeMask keeps the position and
// bit 2 keeps the rotation, while scale and user values always follow.
void GameEngineAnimatedCharacterComponent::updateComponent() {
    if (!_character) return;
    const GameEngineAnimatedCharacterTransition& tr = _character->transition();
    if (tr.transitionType == 2 && tr.morphTime > 0 && tr.morphTimeInitial > 0) {
        const double k = double(tr.morphTimeInitial - tr.morphTime) / double(tr.morphTimeInitial);
        auto mix = [k](double s, double e) { return s + (e - s) * k; };
        setRotation(float(mix(_morphStart.rotation, _morphEnd.rotation)));
        setScaleX(float(mix(_morphStart.scale.x, _morphEnd.scale.x)));
        setScaleY(float(mix(_morphStart.scale.y, _morphEnd.scale.y)));
        setPosition({mix(_morphStart.position.x, _morphEnd.position.x), mix(_morphStart.position.y, _morphEnd.position.y)});
        _userVal1 = float(mix(_morphStart.userVal1, _morphEnd.userVal1));
        _userVal2 = float(mix(_morphStart.userVal2, _morphEnd.userVal2));
        setKeyframeTexture(&_morphStart, false);
        return;
    }
    GameEngineAnimatedCharacterAnimation* animation = _character->activeAnimation();
    if (!animation) return;
    const Pose pose = getInterpolationData(_character->internalAnimationTime(), *animation);
    setKeyframeTexture(pose.imageSlot, false);
    if (!(_freezeMask & 2)) setRotation(pose.rotation);
    if (!(_freezeMask & 1)) setPosition(pose.position);
    setScaleX(float(pose.scale.x));
    setScaleY(float(pose.scale.y));
    _userVal1 = pose.userVal1;
    _userVal2 = pose.userVal2;
    // The target hears of each clock-driven update only while it can still be read.
    if (_targetInterface && _target.get()) _targetInterface->updatedCharacterComponent(this);
}

void GameEngineAnimatedCharacterComponent::setTarget(Object* target) {
    _target = target;
    // The interface pointer is null when the target does not implement it.
    _targetInterface = dynamic_cast<GameEngineAnimatedCharacterComponentTarget*>(target);
}

// The end pose is the other component's pose at atTime in the given animation, and the start is
// this component's current displayed state. The start anchor turns the normalised anchor back into
// points. The start frame comes from the end's image slot; since a frame wins in
// setKeyframeTexture, a sheet character shows the target frame for the whole morph, while other
// characters keep this component's texture.
void GameEngineAnimatedCharacterComponent::copyMorphKeyframe(GameEngineAnimatedCharacterComponent* to, int atTime,
                                                             const GameEngineAnimatedCharacterAnimation& animation) {
    if (!to) return;
    const Pose end = to->getInterpolationData(atTime, animation);
    to->_morphEnd = GameEngineAnimatedCharacterKeyframe{};
    to->_morphEnd.position = end.position;
    to->_morphEnd.scale = end.scale;
    to->_morphEnd.rotation = end.rotation;
    to->_morphEnd.userVal1 = end.userVal1;
    to->_morphEnd.userVal2 = end.userVal2;
    GameEngineAnimatedCharacterKeyframe start;
    start.valid = true;
    start.rotation = rotation();
    start.scale = {scaleX(), scaleY()};
    start.position = position();
    start.texture = texture();
    start.anchorPoint = {anchorPoint().x * contentSize().width, anchorPoint().y * contentSize().height};
    start.userVal1 = _userVal1;
    start.userVal2 = _userVal2;
    start.frame = end.imageSlot ? end.imageSlot->frame : nullptr;
    to->_morphStart = start;
}

// Each valid slot first gets its file anchor back, so a removed mapping entry restores it. The
// current image is then set again with force, because the re-resolved slot may still hold the same
// image object.
void GameEngineAnimatedCharacterComponent::updateMapping() {
    for (GameEngineAnimatedCharacterKeyframe& slot : _keyframes) {
        if (!slot.valid) continue;
        slot.anchorPoint = slot.defaultAnchorPoint;
        if (slot.spriteName.empty()) continue;
        resolveImage(slot, false);
    }
    if (_character && _character->activeAnimation()) {
        const Pose pose = getInterpolationData(_character->internalAnimationTime(), *_character->activeAnimation());
        setKeyframeTexture(pose.imageSlot, true);
    }
}

// --- the physics switch ---

void GameEngineAnimatedCharacterComponent::computeCharacterComponentRelativeData(
    GameEngineAnimatedCharacterComponent* component, ComputeRelativeData& data) {
    // Walks up through parent components to the first node that is not one (the character),
    // multiplying scales and adding rotations: a part at scale 2 under a parent at 0.5 on a
    // character at 1 gives 1.
    for (CCNode* n = component; n; n = n->parent()) {
        data.scaleX *= n->scaleX();
        data.scaleY *= n->scaleY();
        data.rotation += n->rotation();
        if (!dynamic_cast<GameEngineAnimatedCharacterComponent*>(n)) break;  // the character, last
    }
}

// The part's slot comes from the pose at the current clock and is kept in _lastKeyFrame for
// physicJoint. A part with no image slot, no texture or physicType 0 gets no sprite and no body.
void GameEngineAnimatedCharacterComponent::physicCreate() {
    _hasPhysicsDefinitions = false;
    _lastKeyFrame = nullptr;
    if (!_character || !_character->activeAnimation()) return;
    GameEngineAnimatedCharacterAnimation* animation = _character->activeAnimation();
    const Pose pose = getInterpolationData(_character->internalAnimationTime(), *animation);
    _lastKeyFrame = pose.imageSlot;
    const GameEngineAnimatedCharacterKeyframe* slot = _lastKeyFrame;
    if (!slot || !slot->texture || slot->physicType == 0) return;
    _hasPhysicsDefinitions = true;
    const bool spritesOnly = _character->switchToSpritesOnly();

    // A stand-alone sprite of the slot's image (its frame when the image is
    // one of a sheet's frames).
    Ref<CCSprite> sprite = slot->frame ? CCSprite::spriteWithSpriteFrame(slot->frame.get())
                                       : CCSprite::spriteWithTexture(slot->texture.get());
    if (!sprite) {
        _hasPhysicsDefinitions = false;
        return;
    }
    CCNode* characterParent = _character->parent();
    // With no physicSpriteParent and no parent on the character, the sprite is added nowhere.
    CCNode* spriteParent = _character->physicSpriteParent() ? _character->physicSpriteParent() : characterParent;
    if (spriteParent) spriteParent->addChild(sprite.get());

    // Scale and rotation relative to the sprite's parent.
    ComputeRelativeData data;
    computeCharacterComponentRelativeData(this, data);
    // When the sprite goes to a higher ancestor, the scales and rotations of the nodes in between
    // count too; the assert requires that node to be an ancestor of the character.
    if (_character->physicSpriteParent() && _character->physicSpriteParent() != characterParent) {
        CCNode* n = characterParent;
        for (; n && n != _character->physicSpriteParent(); n = n->parent()) {
            data.scaleX *= n->scaleX();
            data.scaleY *= n->scaleY();
            data.rotation += n->rotation();
        }
        VM_ASSERT(n, "GameEngineAnimatedCharacterComponent: physicSpriteParent must be a node which original "
                     "animationCharacter is a child of");
    }
    _computeRelativeData = data;

    // The pivot: the slot's anchor point in world space (level points).
    const CGPoint camera = GameEngineCamera::Instance()->position();
    const CGPoint pivotWorld = convertToWorldSpace(slot->anchorPoint);
    // The pivot is the slot's anchor in world space plus the camera position.
    const CGPoint pivot{pivotWorld.x + camera.x, pivotWorld.y + camera.y};
    // Exactly one negative axis scale mirrors the part, and the rotation is then negated.
    _physicFlipped = (data.scaleX < 0 && data.scaleY > 0) || (data.scaleX > 0 && data.scaleY < 0);
    const float r = _physicFlipped ? -data.rotation : data.rotation;

    // Place the sprite as the component shows, then move its anchor to the
    // centre and turn it to r about the pivot, keeping where it shows.
    sprite->setScaleX(data.scaleX);
    sprite->setScaleY(data.scaleY);
    sprite->setRotation(data.rotation);
    sprite->setPosition(pivot);
    sprite->setAnchorPoint(anchorPoint());
    auto moveBy = [&](const CGPoint& a, const CGPoint& b) {
        sprite->setPosition({sprite->position().x + a.x - b.x, sprite->position().y + a.y - b.y});
    };
    // Moving the anchor to the centre would shift the sprite, so it is moved back by the change of
    // its origin in world space; then it is turned to r and moved so the slot's anchor stays where
    // it was.
    const CGPoint m = sprite->convertToWorldSpace({0, 0});
    sprite->setAnchorPoint({0.5, 0.5});
    moveBy(m, sprite->convertToWorldSpace({0, 0}));
    const CGPoint rp = sprite->convertToWorldSpace(slot->anchorPoint);
    sprite->setRotation(r);
    moveBy(rp, sprite->convertToWorldSpace(slot->anchorPoint));
    _computeRelativeData.rotation = r;

    if (!spritesOnly) {
        _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
        _physicObject->setUserData3(this);
        _physicObject->setSprite(sprite.get());
        GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
        const CGPoint at = sprite->position();
        // Sizes use absolute scales: physicSize.x of 20 with a scale of -1.5 gives a circle radius
        // of 20 x 0.5 x 1.5 = 15.
        const float sx = std::fabs(data.scaleX), sy = std::fabs(data.scaleY);
        // The creators answer whether every shape was added; a shape part
        // whose definition (or storage) is missing still gets its body, made
        // before the shapes were looked up, and goes on as a part without
        // fixtures. Only a part that got no body at all is left out.
        switch (slot->physicType) {
            case 1:
                _physicObject->createCircleBody(world, at, float(slot->physicSize.x) * 0.5f * sx, slot->density,
                                                slot->friction, slot->restitution, false, false);
                break;
            case 2:
                _physicObject->createBoxBody(world, at, float(slot->physicSize.x) * 0.5f * sx,
                                             float(slot->physicSize.y) * 0.5f * sy, slot->density, slot->friction,
                                             slot->restitution, false, false);
                break;
            case 3: {
                const CGSize size = sprite->contentSize();
                // Shapes are looked up by the slot's sprite name, offset by minus half the
                // sprite's content size and given the signed scales.
                _physicObject->createFromDefintion(animation->physicShapeDefintionStorage(), slot->spriteName, world,
                                                   at, {-size.width * 0.5, -size.height * 0.5},
                                                   {data.scaleX, data.scaleY}, slot->density, slot->friction,
                                                   slot->restitution, false, false);
                break;
            }
            default: break;
        }
        if (!_physicObject->hasBody()) {
            // The sprite is also removed from its parent, so no orphan stays on screen.
            _physicObject->setSprite(nullptr);
            _physicObject = nullptr;
            _hasPhysicsDefinitions = false;
            sprite->removeFromParentAndCleanup(true);
            return;
        }
        _physicObject->setRot(-r);
        b2Filter filter;
        filter.categoryBits = uint16_t(slot->categoryBits);
        filter.maskBits = uint16_t(slot->maskBits);
        filter.groupIndex = int16_t(slot->groupIndex);
        _physicObject->setFilter(filter);
        _physicPosition = at;
    }
    sprite->setRotation(r);
    // In physics mode the sprite belongs to the body; in sprites-only mode
    // the component names it.
    _sprite = spritesOnly ? sprite.get() : nullptr;
}

// Joins this body to the parent component's body with a revolute joint at the slot's anchor, and
// only when both bodies exist. The anchor is the world point plus the camera position, divided by
// 8.
void GameEngineAnimatedCharacterComponent::physicJoint() {
    if (!_hasPhysicsDefinitions || !_lastKeyFrame || !_lastKeyFrame->hasJoint) return;
    auto* parentComponent = dynamic_cast<GameEngineAnimatedCharacterComponent*>(parent());
    if (!parentComponent || !_physicObject || !_physicObject->hasBody() || !parentComponent->_physicObject ||
        !parentComponent->_physicObject->hasBody())
        return;
    CCSprite* sprite = _physicObject->sprite();
    if (!sprite) return;
    const CGPoint camera = GameEngineCamera::Instance()->position();
    const CGPoint w = sprite->convertToWorldSpace(_lastKeyFrame->anchorPoint);
    const b2Vec2 anchor(float((w.x + camera.x) / 8.0), float((w.y + camera.y) / 8.0));
    b2RevoluteJointDef def;
    def.Initialize(_physicObject->body(), parentComponent->_physicObject->body(), anchor);
    def.enableMotor = false;
    def.collideConnected = false;
    def.enableLimit = _lastKeyFrame->hasLimit;
    const float lower = _lastKeyFrame->lowerLimit, upper = _lastKeyFrame->upperLimit;
    // Limits are in degrees and 57.29578 converts them to radians. Unflipped, limits of 30 and 45
    // give -30 to 45 degrees; flipped, they give -45 to 30 degrees. The swap keeps lower <= upper
    // whatever the file held.
    if (_physicFlipped) {
        def.lowerAngle = -upper / 57.29578f;
        def.upperAngle = lower / 57.29578f;
    } else {
        def.lowerAngle = -lower / 57.29578f;
        def.upperAngle = upper / 57.29578f;
    }
    if (def.lowerAngle > def.upperAngle) std::swap(def.lowerAngle, def.upperAngle);
    _joint = GameEnginePhysicWorld::Instance()->createJoint(def);
}

void GameEngineAnimatedCharacterComponent::physicFinalize() {
    // The character lists only the parts that kept a body, and each one is added after its joint.
    if (_hasPhysicsDefinitions && _physicObject && _character) _character->addPhysicObject(_physicObject.get());
}

// In physics mode the body is unregistered and the joint and body are dropped, taking the sprite
// with them; in sprites-only mode the component's sprite is removed from its parent.
void GameEngineAnimatedCharacterComponent::removePhysicObjects() {
    if (_physicObject) {
        if (_character) _character->removePhysicObject(_physicObject.get());
        _joint.reset();
        _physicObject = nullptr;
    } else if (Ref<CCSprite> s = _sprite.get()) {
        s->removeFromParentAndCleanup(true);
    }
    _sprite = nullptr;
    _hasPhysicsDefinitions = false;
}

void GameEngineAnimatedCharacterComponent::setCollisionDelegate(GameEngineAnimatedCharacterCollisionDelegate* d) {
    // A delegate that is also an Object is tracked through that Object, and collisionDelegate
    // answers null once it reads as null; any other delegate is returned as it was given.
    _collisionDelegate = d;
    Object* object = dynamic_cast<Object*>(d);
    _collisionDelegateObject = object;
    _collisionDelegateIsObject = object != nullptr;
}

GameEngineAnimatedCharacterCollisionDelegate* GameEngineAnimatedCharacterComponent::collisionDelegate() const {
    if (!_collisionDelegateIsObject) return _collisionDelegate;
    return _collisionDelegateObject.get() ? _collisionDelegate : nullptr;
}

// Collisions are forwarded only while collisionDelegate yields a delegate.
void GameEngineAnimatedCharacterComponent::collisionWith(GameEnginePhysicObject* other, b2Contact* contact) {
    if (GameEngineAnimatedCharacterCollisionDelegate* d = collisionDelegate())
        d->animatedCharacterCollision(this, other, contact);
}

void GameEngineAnimatedCharacterComponent::endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) {
    if (GameEngineAnimatedCharacterCollisionDelegate* d = collisionDelegate())
        d->endAnimatedCharacterCollision(this, other, contact);
}
