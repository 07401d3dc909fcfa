/*
 * Builds a sagging bridge in several steps. plankLayout chooses a plank count and a scale for the
 * span. initWithDict makes the plank images and physic objects ahead of time. createPhysics,
 * called from onCreate and put off while the world is locked, places a holder body at each end,
 * places n box planks along the rotated span and chains them with n+1 welds. tick puts the chain
 * to sleep once it has stayed still for a rest period. destroyPhysics takes the bodies away but
 * keeps the objects for the next build.
 */
#include "Bridge.h"

#include <box2d/box2d.h>

#include <cmath>

#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"
#include "Log.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;
// The number of points per Box2D unit, used only to turn a weld anchor from points into Box2D
// coordinates.
constexpr float kPhysicsScale = 8.0f;
constexpr const char* kPlankFrame = "bridgePart.png";

}  // namespace

Ref<GameEngineLandscapeNode> Bridge::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Bridge>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Bridge::~Bridge() { destroyPhysics(); }

bool Bridge::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    _physicObjects.clear();
    // The plank images are made with the level, so that the frame the
    // bridge first comes into view makes only bodies and joints.
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (sheet && sheet->containsFrameName(kPlankFrame)) {
        int n = 0;
        float scale = 1;
        plankLayout(float(_size.width), float(sheet->getSizeForFrame(kPlankFrame).width), n, scale);
        // Outside 1..kMaxPlanks nothing is made ahead of time; createPhysics then refuses the
        // bridge or makes what it needs on demand.
        if (n > 0 && n <= kMaxPlanks) {
            _plankSprites.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                if (Ref<CCSprite> sprite = sheet->spriteWithFrame(kPlankFrame, false)) _plankSprites.push_back(sprite);
            _plankObjects.resize(size_t(n));
            for (Ref<GameEnginePhysicObject>& po : _plankObjects) physicObject(po);
            for (Ref<GameEnginePhysicObject>& po : _holderObjects) physicObject(po);
        }
    }
    return true;
}

// Worked examples: w 110, pw 30 gives count 3.67, n 3, u 90; the leftover of 20 is at least 15, so
// n becomes 4, u 120, scale 0.917. w 100 gives n 3 and scale 1.11. w 20 gives n 1 and scale 0.667.
// w 10 gives n 0.
void Bridge::plankLayout(float w, float pw, int& n, float& scale) {
    n = 0;
    scale = 1;
    // Written as !(x > 0) so that a NaN width also yields no plank.
    if (!(pw > 0) || !(w > 0) || !std::isfinite(w)) return;
    const float count = w / pw;
    // A huge span returns kMaxPlanks+1 before any conversion to int. That avoids an int overflow,
    // and callers refuse that count as too many planks.
    if (count > float(kMaxPlanks) + 1) {
        n = kMaxPlanks + 1;
        return;
    }
    n = int(count);
    int u = int(pw * float(n));
    // A leftover of at least half a plank adds one more plank, which the planks then shrink to
    // fit. A smaller leftover is absorbed by stretching the planks.
    if (int(w - float(u)) >= pw / 2) {
        n += 1;
        u = int(pw + float(u));
    }
    if (n > 0 && u > 0) scale = w / float(u);
    if (u <= 0) n = 0;
}

void Bridge::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    createPhysics();
    _hasCollidedWithBike = false;
    _timeBeforeAllowStretchSound = 0;
}

void Bridge::createPhysics() {
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    // The Ref captured by the callback keeps the bridge alive until the world unlocks. The
    // active() check makes a bridge removed in the meantime build nothing.
    if (world->isLocked()) {
        // Bodies and joints are made after the step.
        Ref<Bridge> self(this);
        world->performWhenUnlocked([self] {
            if (self->active()) self->createPhysics();
        });
        return;
    }
    // Any earlier bodies and welds go first, so a rebuild never leaves a second chain behind.
    destroyPhysics();
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (!sheet || !sheet->containsFrameName(kPlankFrame)) {
        // _loggedLayout limits each kind of refusal to one log line per bridge, across all
        // rebuilds.
        if (!_loggedLayout) VMLog("Bridge %s: sprite frame %s is missing, no bridge built", _name.c_str(), kPlankFrame);
        _loggedLayout = true;
        return;
    }
    const CGSize plank = sheet->getSizeForFrame(kPlankFrame);
    const float pw = float(plank.width), ph = float(plank.height);
    const float w = float(_size.width);
    int n = 0;
    float B = 1;
    plankLayout(w, pw, n, B);
    if (!std::isfinite(_rotation) || !std::isfinite(_position.x) || !std::isfinite(_position.y)) {
        if (!_loggedLayout) VMLog("Bridge %s: no finite position and rotation, no bridge built", _name.c_str());
        _loggedLayout = true;
        return;
    }
    if (n <= 0 || n > kMaxPlanks) {
        // The joints need at least one plank; a very long span is refused too.
        if (!_loggedLayout)
            VMLog("Bridge %s: a span of %g points makes %s, no bridge built", _name.c_str(), double(w),
                  n <= 0 ? "no plank" : "too many planks");
        _loggedLayout = true;
        return;
    }

    // The rotation is in degrees and negated for the world. At 0 the ends are (x ± w/2, y). At 90,
    // c is 0 and s is -1, so left is (x, y + w/2) and right is (x, y - w/2).
    const double a = -double(_rotation) * kDegToRad;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float half = w / 2;
    const CGPoint left{_position.x - c * half, _position.y - s * half};
    const CGPoint right{_position.x + c * half, _position.y + s * half};
    _poHolderLeft = physicObject(_holderObjects[0]);
    _poHolderLeft->createCircleBody(world, left, 1, 1, 1, 1, true, false, kFilterGroup);
    _poHolderRight = physicObject(_holderObjects[1]);
    _poHolderRight->createCircleBody(world, right, 1, 1, 1, 1, true, false, kFilterGroup);

    // D is the scaled plank length, and plank i is centred at D/2 + D·i from the left end. For w
    // 110 and pw 30, D is 27.5 and the centres are at 13.75, 41.25, 68.75 and 96.25.
    const float D = pw * B;
    _physicObjects.reserve(size_t(n));
    if (_plankObjects.size() < size_t(n)) _plankObjects.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float along = D / 2 + D * float(i);
        const CGPoint at{left.x + c * along, left.y + s * along};
        Ref<GameEnginePhysicObject> po = physicObject(_plankObjects[size_t(i)]);
        // The loop stops at the first body the world refuses; the check after the loop then tears
        // the whole build down.
        if (!po->createBoxBody(world, at, D / 2, ph * B * 0.45f, 0.15f, 0.8f, 0, false, false, kFilterGroup)) break;
        // Damping on every plank calms the swing that the soft welds allow.
        po->body()->SetLinearDamping(1);
        po->body()->SetAngularDamping(1);
        po->setPhysicType(kPlankPhysicType);
        _physicObjects.push_back(po);
        po->setEnableSpriteUpdate(true);
        Ref<CCSprite> sprite = plankSprite(sheet, size_t(i));
        if (sprite) {
            sprite->setScale(B);
            po->setSprite(sprite.get());
        }
        po->setRot(-_rotation);
    }
    // The build is all or nothing: any missing plank or holder body removes everything made so
    // far.
    if (int(_physicObjects.size()) != n || !_poHolderLeft->hasBody() || !_poHolderRight->hasBody()) {
        VMLog("Bridge %s: the world refused a body, no bridge built", _name.c_str());
        destroyPhysics();
        return;
    }
    _restPositions.assign(size_t(n), CGPointZero);
    _restAngles.assign(size_t(n), 0.0f);

    // The anchor is divided by kPhysicsScale. b2AngularStiffness derives stiffness and damping
    // from the frequency, the ratio and the two bodies. A weld the world refuses is not recorded
    // in _joints.
    auto weld = [this, world](GameEnginePhysicObject* A, GameEnginePhysicObject* Bo, const CGPoint& p) {
        b2WeldJointDef def;
        def.Initialize(A->body(), Bo->body(), b2Vec2(float(p.x) / kPhysicsScale, float(p.y) / kPhysicsScale));
        b2AngularStiffness(def.stiffness, def.damping, kJointFrequency, kJointDampingRatio, def.bodyA, def.bodyB);
        def.collideConnected = false;
        if (b2Joint* j = world->createJoint(def)) _joints.push_back(j);
    };
    _joints.reserve(size_t(n) + 1);
    // There are n+1 welds, so 4 planks give 5: the left holder to plank 0 at the left end, each
    // pair of neighbours at the midpoint of their centres (their shared edge, since they sit
    // exactly D apart), and the last plank to the right holder at the right end.
    for (int i = 0; i <= n; ++i) {
        if (i == 0) {
            weld(_poHolderLeft.get(), _physicObjects[0].get(), left);
        } else if (i == n) {
            weld(_physicObjects[size_t(n - 1)].get(), _poHolderRight.get(), right);
        } else {
            const CGPoint p0 = _physicObjects[size_t(i - 1)]->getPosition(), p1 = _physicObjects[size_t(i)]->getPosition();
            weld(_physicObjects[size_t(i - 1)].get(), _physicObjects[size_t(i)].get(),
                 CGPoint{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2});
        }
    }
}

// A kept object is reused only while the bridge alone holds it and it has no body and no image.
// Otherwise a fresh object replaces it in the kept slot.
Ref<GameEnginePhysicObject> Bridge::physicObject(Ref<GameEnginePhysicObject>& kept) {
    // Only the bridge holds a kept object once it is released.
    if (!kept || kept->retainCount() != 1 || kept->hasBody() || kept->sprite())
        kept = GameEnginePhysicObject::objectWithDelegate(this);
    return kept;
}

// This strips the body and image and drops only this reference. The same object stays in
// _plankObjects or _holderObjects, ready for the next build.
void Bridge::releasePhysicObject(Ref<GameEnginePhysicObject>& object) {
    if (!object) return;
    object->removeSpriteAndBody();
    object = nullptr;
}

// A kept image is reused when it is detached from any parent and uses the sheet batch's texture.
// Otherwise a new one is made and stored in slot index. Either way it starts at (-1000, -1000),
// out of view until the plank's sprite update moves it.
Ref<CCSprite> Bridge::plankSprite(GameEngineSpriteSheet* sheet, size_t index) {
    if (index < _plankSprites.size()) {
        CCSprite* kept = _plankSprites[index].get();
        // Only an image the sheet's batch can draw, and no longer in use.
        if (kept && !kept->parent() && kept->texture() == sheet->spriteBatchNode()->texture()) {
            kept->setPosition(CGPoint{-1000, -1000});
            kept->setRotation(0);
            sheet->addSprite(kept, LevelObjectZone::kBehindBikeZ);
            return Ref<CCSprite>(kept);
        }
    }
    Ref<CCSprite> sprite = sheet->spriteWithFrame(kPlankFrame, CGPoint{-1000, -1000}, LevelObjectZone::kBehindBikeZ);
    if (sprite) {
        if (index >= _plankSprites.size()) _plankSprites.resize(index + 1);
        _plankSprites[index] = sprite;
    }
    return sprite;
}

void Bridge::startRestWatch() {
    _restWatch = 0;
    _restWatchStarted = true;
    for (size_t i = 0; i < _physicObjects.size(); ++i) {
        _restPositions[i] = _physicObjects[i]->getPosition();
        _restAngles[i] = _physicObjects[i]->getAngleD();
    }
}

// The check fails as soon as one plank lacks a body or is awake.
bool Bridge::isAsleep() const {
    if (_physicObjects.empty()) return false;
    for (const Ref<GameEnginePhysicObject>& po : _physicObjects)
        if (!po->body() || po->body()->IsAwake()) return false;
    return true;
}

void Bridge::tick(double dt) {
    if (_physicObjects.empty() || _restPositions.size() != _physicObjects.size()) return;
    // The planks form one island of welds: Box2D wakes and sleeps them together.
    b2Body* first = _physicObjects.front()->body();
    // Once the chain sleeps, the watch is dropped, so the next time it wakes the watch starts
    // fresh.
    if (!first || !first->IsAwake()) {
        _restWatchStarted = false;
        return;
    }
    // The first awake tick only records the starting positions and angles.
    if (!_restWatchStarted) {
        startRestWatch();
        return;
    }
    // Every plank stays near where it was at the start of the period for
    // the whole period (a swing's turn is no rest), else the watch restarts.
    for (size_t i = 0; i < _physicObjects.size(); ++i) {
        const CGPoint p = _physicObjects[i]->getPosition();
        if (std::hypot(p.x - _restPositions[i].x, p.y - _restPositions[i].y) >= kRestDistance ||
            std::fabs(_physicObjects[i]->getAngleD() - _restAngles[i]) >= kRestAngle) {
            startRestWatch();
            return;
        }
    }
    // At a dt of 1/60, 30 still ticks reach kRestPeriod.
    _restWatch += float(dt);
    if (_restWatch < kRestPeriod) return;
    for (const Ref<GameEnginePhysicObject>& po : _physicObjects)
        if (po->body()) po->body()->SetAwake(false);
    _restWatchStarted = false;
}

void Bridge::destroyPhysics() {
    // A body takes its joints along.
    _joints.clear();
    _restPositions.clear();
    _restAngles.clear();
    _restWatchStarted = false;
    releasePhysicObject(_poHolderLeft);
    releasePhysicObject(_poHolderRight);
    for (Ref<GameEnginePhysicObject>& po : _physicObjects) releasePhysicObject(po);
    _physicObjects.clear();
}

void Bridge::onRemove() {
    destroyPhysics();
    GameEngineLandscapeGameObject::onRemove();
}

// Any contact counts here, with no filter for rider parts. It is recorded only while the rider is
// alive or has reached the goal, and the other object's speed is stored (0 when other is null).
void Bridge::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (_timeBeforeAllowStretchSound > 0) return;
    const int32_t reason = _gh->deathReason();
    if (reason != GameHelper::kDeathNone && reason != GameHelper::kDeathGoal) return;
    _hasCollidedWithBike = true;
    _otherSpeedForStretchVolume = other ? other->getSpeed() : 0;
}
