/*
 * Reads a water's integer keys, builds its rippling surfaces and sensor body on create, and drives
 * them each tick. initWithDict sets the defaults, then clamps the colour and the surface count
 * after the base init. onCreate makes waterCount WaterNodes that share one column count and,
 * unless the water is disabled, a static box body. tick makes random background splashes every 0.3
 * s and steps each surface. collisionWith splashes three points and plays a sound on the first
 * physic type 4 contact after create.
 */
#include "Water.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "CCLayer.h"
#include "GameEngineAudio.h"
#include "GameEngineLandscape.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

namespace {

// A whole-number key: a non-finite number keeps the default (logged), a
// number beyond 32 bits is clamped.
void setIntKey(Water& water, const char* key, const Value& v, void (Water::*set)(int)) {
    // Checked before intValue, so a NaN or infinity never reaches the integer conversion.
    if (v.isReal() && !std::isfinite(v.doubleValue())) {
        VMLog("Water %s: key %s is not a finite number, default kept", water.name().c_str(), key);
        return;
    }
    const int64_t i = v.intValue();
    // Clamped in 64 bits before narrowing, so 5000000000 becomes 2147483647 rather than wrapping.
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    (water.*set)(int(i < lo ? lo : i > hi ? hi : i));
}

uint8_t colorByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

Ref<GameEngineLandscapeNode> Water::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Water>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

const LandscapeParameterTable& Water::waterParameters() {
    using T = Water;
    using P = LandscapeParameterType;
// Each key becomes an Integer entry whose setter goes through setIntKey, passing the key's own
// name for the log.
#define VM_WATER_KEY(key, fn)                                                                            \
    {#key, P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { setIntKey(n, #key, v, &T::fn); })}
    static const LandscapeParameterTable table(&GameEngineLandscapeGameObject::objectParameters(),
                                               {
                                                   VM_WATER_KEY(waterDensity, setWaterDensity),
                                                   VM_WATER_KEY(splashMinHeight, setSplashMinHeight),
                                                   VM_WATER_KEY(splashMaxHeight, setSplashMaxHeight),
                                                   VM_WATER_KEY(waterCount, setWaterCount),
                                                   VM_WATER_KEY(waterDiffusion, setWaterDiffusion),
                                                   VM_WATER_KEY(waterDamping, setWaterDamping),
                                                   VM_WATER_KEY(colorR, setColorR),
                                                   VM_WATER_KEY(colorG, setColorG),
                                                   VM_WATER_KEY(colorB, setColorB),
                                                   VM_WATER_KEY(colorA, setColorA),
                                                   VM_WATER_KEY(waterDisabled, setWaterDisabled),
                                                   VM_WATER_KEY(waterZ, setWaterZ),
                                               });
#undef VM_WATER_KEY
    return table;
}

bool Water::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _nextSplashIn = 0;
    _collided = false;
    // Reset here so that a re-init from a dict without some key gets the default, not the previous
    // dict's value.
    _waterDensity = 100;
    _splashMinHeight = 300;
    _splashMaxHeight = 500;
    _waterCount = 1;
    _waterDiffusion = 9900;
    _waterDamping = 9900;
    _colorR = 105, _colorG = 193, _colorB = 212, _colorA = 153;
    _waterDisabled = 0;
    _waterZ = 2;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    // Assigned after the base init, so the sensor ends up as type 6 whatever the base set.
    _physicType = kPhysicType;
    // Components outside 0 to 255 are clamped rather than wrapped.
    _color = ccColor4B{colorByte(_colorR), colorByte(_colorG), colorByte(_colorB), colorByte(_colorA)};
    // A count of 0 is allowed and gives no surfaces. A count of 12 becomes 8 and -3 becomes 0,
    // each one logged.
    if (_waterCount < 0 || _waterCount > kMaxWaterCount) {
        const int was = _waterCount;
        _waterCount = std::clamp(_waterCount, 0, kMaxWaterCount);
        VMLog("Water %s: waterCount %d moved to %d", _name.c_str(), was, _waterCount);
    }
    return true;
}

int Water::columnCount() {
    // A width of 2600 points at density 100 gives 200 columns. A width of 13 points gives 1, which
    // is raised to 2. NaN fails the >= test and also gets the minimum.
    const double n = boundingBox().size.width / 1300.0 * _waterDensity;
    int count = 0;
    if (!(n >= WaterNode::kMinColumns))
        count = WaterNode::kMinColumns;
    else if (n > WaterNode::kMaxColumns)
        count = WaterNode::kMaxColumns;
    else
        count = int(n);
    // The clamp keeps the int conversion of a huge or infinite n defined; a moved count is logged
    // only the first time for this water.
    if (count != int(std::clamp(n, -1e9, 1e9)) && !_loggedColumns) {
        _loggedColumns = true;
        VMLog("Water %s: %g columns moved to %d", _name.c_str(), std::isfinite(n) ? std::trunc(n) : 0.0, count);
    }
    return count;
}

void Water::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    _waterNodes.clear();
    const CGRect box = boundingBox();
    const int count = columnCount();
    // Without a landscape the surfaces are still made and kept, but never added to a layer.
    CCLayer* layer = _landscape ? _landscape->layer() : nullptr;
    for (int i = 0; i < _waterCount; ++i) {
        // Key values are in ten-thousandths, so the default 9900 gives 0.99 for both damping and
        // diffusion.
        Ref<WaterNode> node = WaterNode::nodeWithBounds(box, count, float(_waterDamping) / 10000.0f,
                                                        float(_waterDiffusion) / 10000.0f);
        if (!node) continue;
        node->setWaterDisabled(_waterDisabled != 0);
        node->setColor(_color);
        _waterNodes.push_back(node);
        if (layer) layer->addChild(node.get(), _waterZ);
    }
    const bool finite = std::isfinite(box.origin.x) && std::isfinite(box.origin.y) &&
                        std::isfinite(box.size.width) && std::isfinite(box.size.height);
    if (!finite) VMLog("Water %s: no finite extent, no body", _name.c_str());
    // A disabled water, or one with a non-finite box, still gets its surfaces but no body.
    if (_waterDisabled == 0 && finite) {
        _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
        _physicObject->setPhysicType(_physicType);
        GameEnginePhysicObject* o = _physicObject.get();
        const CGPoint at = _position;
        // Half extents come from absolute sizes, so a mirrored node with a negative width still
        // gets a positive box.
        const float hw = float(std::fabs(box.size.width) * 0.5), hh = float(std::fabs(box.size.height) * 0.5);
        auto build = [o, at, hw, hh] {
            o->createBoxBody(GameEnginePhysicWorld::Instance(), at, hw, hh, 1, 1, 1, true, true);
        };
        GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
        // Box2D bodies cannot be made while the world is stepping. The deferred closure carries a
        // Ref to the object, so the raw pointer o still has an owner if _physicObject is cleared
        // before the world unlocks.
        if (world->isLocked())
            world->performWhenUnlocked([ref = _physicObject, build] { build(); });
        else
            build();
    }
    // Cleared on every create, so a re-created water splashes for the rider once more.
    _collided = false;
}

void Water::tick(double dt) {
    for (const Ref<WaterNode>& node : _waterNodes) node->prefetchForTick();
    if (_waterDisabled == 0) {
        // _nextSplashIn starts at 0, so the first tick with a positive dt splashes at once.
        _nextSplashIn -= dt;
        if (_nextSplashIn < 0) {
            GameEngineMath* math = GameEngineMath::Instance();
            const double width = boundingBox().size.width;
            // A width that is negative, zero, non-finite or 1e9 or more puts every random splash
            // at x 0.
            const int maxX = width > 0 && width < 1e9 ? int(width) : 0;
            for (const Ref<WaterNode>& node : _waterNodes) {
                const int x = math->getRandomFrom(0, maxX);
                const int s = math->getRandomFrom(_splashMinHeight, _splashMaxHeight);
                const double r = double(::random());
                // random() gives 0 to 2^31 - 1, so the factor spans -1 to just under 1. With s =
                // 400, the height lies between -4 and 4.
                node->makeSplashAt(float(x), float(double(s) * (r * std::ldexp(1.0, -30) - 1.0) / 100.0));
            }
            _nextSplashIn = 0.3;
        }
    }
    for (const Ref<WaterNode>& node : _waterNodes) node->tick(dt);
    checkPlayerCollision();
}

void Water::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    // Only a physic type 4 object counts, and only its first contact after create.
    if (_waterDisabled != 0 || !other || other->physicType() != 4 || _collided) return;
    _collided = true;
    if (!_physicObject || _physicObject->physicType() != kPhysicType) return;
    const CGRect box = boundingBox();
    // Measured from the box's left edge plus 30. With _position.x 500, width 400 and the other
    // object at x 420, the centre is 420 - 300 + 30 = 150.
    const float x = float(other->getPosition().x - (_position.x - box.size.width * 0.5) + 30);
    // With the defaults, the two outer splashes get 3 and the middle one gets 10.
    const float side = float(_splashMinHeight) / 100.0f, middle = 2.0f * float(_splashMaxHeight) / 100.0f;
    for (const Ref<WaterNode>& node : _waterNodes) {
        node->makeSplashAt(x + 20, side);
        node->makeSplashAt(x - 20, side);
        node->makeSplashAt(x, middle);
    }
    GameEngineAudio::Instance()->playEffect("splash.mp3");
    VMLog("Water %s: the rider splashes in at %.1f", _name.c_str(), double(x));
}

void Water::onRemove() {
    for (const Ref<WaterNode>& node : _waterNodes) node->removeFromParentAndCleanup(true);
    _waterNodes.clear();
    _physicObject = nullptr;
    GameEngineLandscapeGameObject::onRemove();
}
