#pragma once
// The engine's handle on one Box2D body: it creates the body in the world in
// several shapes (or wraps a body made elsewhere), adds and tunes fixtures,
// reads and sets position, angle and velocity in points and degrees, builds
// revolute joints and answers contact questions. It registers itself as the
// body's user data, which is how the world's contact dispatch reaches it and,
// through it, its delegate; the world's tick moves its sprite.
//
// Units: points unless a b2Vec2 is named (8 points per metre), velocities in
// metres per second, angles in degrees unless the name says R or Radians.

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "Geometry.h"
#include "Ref.h"

class GameEnginePhysicWorld;
class GameEnginePhysicShapeDefinitionStorage;
class GameEnginePhysicCollisionDelegate;
class GameEnginePhysicEndCollisionDelegate;
class GameEnginePhysicExtendedCollisionDelegate;
class GameEnginePhysicExtendedEndCollisionDelegate;
class GameEnginePhysicPositionDelegate;

class GameEnginePhysicObject : public Object {
public:
    // --- creation and lifetime ---
    static Ref<GameEnginePhysicObject> objectWithDelegate(Object* delegate);
    // Wraps a body made elsewhere; the body's user data becomes the object.
    static Ref<GameEnginePhysicObject> objectWithDelegate(Object* delegate, GameEnginePhysicWorld* world, b2Body* body);
    explicit GameEnginePhysicObject(Object* delegate = nullptr);
    GameEnginePhysicObject(Object* delegate, GameEnginePhysicWorld* world, b2Body* body);
    ~GameEnginePhysicObject() override;

    void setDelegate(Object* delegate);
    Object* delegate() const { return _delegate; }
    // Whether the delegate is being destroyed: no owner holds it any more
    // (an object is destroyed when its last owner lets it go).
    bool delegateIsBeingDestroyed() const { return _delegate && _delegate->retainCount() == 0; }
    // Destroys the body in the world (queued while the world is locked). The
    // object has no body from the call on, but the contacts Box2D ends while
    // destroying it still reach the delegate, and the other side hears this
    // object.
    void destroyBody();
    // Takes the object's image out of the scene and destroys its body, as a
    // freed object does, leaving an empty object that can be given a new body
    // and image.
    void removeSpriteAndBody();
    // The live count of physic objects.
    static int liveCount();
    static void dumpStatistics();

    // --- body factories; each replaces a body the object already has ---
    bool createCircleBody(GameEnginePhysicWorld* world, const CGPoint& position, float radius, float density,
                          float friction, float restitution, bool isStatic, bool isSensor, int filterGroupIndex = 0);
    // width and height are half sizes in points.
    bool createBoxBody(GameEnginePhysicWorld* world, const CGPoint& position, float width, float height,
                       float density, float friction, float restitution, bool isStatic, bool isSensor,
                       int filterGroupIndex = 0);
    bool createRawBodyInWorld(GameEnginePhysicWorld* world, const CGPoint& position);
    bool createDynamicBodyInWorld(GameEnginePhysicWorld* world, const CGPoint& position);
    // One fixture per circle and polygon of the named shape definition.
    bool createFromDefintion(GameEnginePhysicShapeDefinitionStorage* storage, const std::string& name,
                             GameEnginePhysicWorld* world, const CGPoint& position, const CGPoint& offset,
                             const CGPoint& scale, float density, float friction, float restitution, bool isStatic,
                             bool isSensor, int fixtureTag = 0);

    // --- fixture adders; null when nothing was added ---
    b2Fixture* addCircleAtPosition(const CGPoint& position, float radius, float density, float friction,
                                   float restitution, bool isSensor);
    b2Fixture* addPolygon(const b2Vec2* vertices, int count, float density, float friction, float restitution,
                          bool isSensor);
    b2Fixture* addPolygon(const b2PolygonShape& shape, float density, float friction, float restitution,
                          bool isSensor, uintptr_t userData = 0);
    b2Fixture* addPolygonWithGroup(const b2PolygonShape& shape, float density, float friction, float restitution,
                                   bool isSensor, int filterGroupIndex);
    b2Fixture* addBoxWithWidth(float width, float height, float density, float friction, float restitution,
                               bool isSensor);
    b2Fixture* addEdgeFrom(const CGPoint& start, const CGPoint& end, bool destroyLastFixture, float density,
                           float friction, float restitution, bool isSensor, int filterGroupIndex = 0);
    void destroyFixture(b2Fixture* fixture);
    void destroyAllFixtures();
    b2Fixture* getLastAddedFixture() const { return _lastAddedFixture; }
    void setLastAddedFixtureUserData(int value);

    // --- fixtures and objects from sprites ---
    // Replaces nothing unless asked: adds a box fixture of the sprite's
    // texture rectangle times the factors and the sprite's scale, about the
    // sprite's anchor point (density 0.5, friction 0.3, restitution 0.1), then
    // turns the body as the sprite is turned (the other way round with
    // invertRotation) and lets the world move and turn the sprite. Nothing
    // without a sprite or a body.
    void createFixtureForSprite(CCSprite* sprite, float widthScale, float heightScale, bool destroyOtherFixtures,
                                int filterGroupIndex, bool resetSpriteScale, bool invertRotation);
    // The same for the object's own sprite, turned as it is.
    void createFixtureForAttachedSpriteWithWidthScale(float widthScale, float heightScale, bool destroyOtherFixtures,
                                                      int filterGroupIndex, bool resetSpriteScale);
    // Splits the object's sprite into a grid of xElements by yElements
    // dynamic box bodies, one per cell whose centre lies in boundingBox
    // (edges included), column by column. Each new object shows the frame
    // "<withSprites><index>.png" of the default sprite sheet, or, with no
    // prefix, its cell of the sprite's texture in a new sprite added to
    // parent. Empty (logged) without a sprite.
    std::vector<Ref<GameEnginePhysicObject>> objectsFromSprite(CCSprite* sprite, CCNode* parent, int xElements,
                                                               int yElements, const CGRect& boundingBox,
                                                               float density, float friction, float restitution,
                                                               bool isSensor, const std::string& withSprites);

    // --- fixture settings (every fixture of the body) ---
    void setRestitution(float restitution);
    void decreaseRestitutionBy(float by, float remain);
    void setFriction(float friction);
    void setSensor(bool sensor);
    void setGroupIndex(int groupIndex);
    void setFilter(const b2Filter& filter);
    void setFixturesUserData(uintptr_t userData);
    // Refused with a log line unless finite and not negative.
    void setDensityToFixtures(float density);
    void multiplyFixturesDensityBy(float factor);
    bool hasSensorFixtures() const;

    // --- position and angle ---
    CGPoint getPos() const;
    float getPosX() const;
    float getPosY() const;
    CGPoint getPosition() const;
    void setPos(const CGPoint& p);
    void setXPos(float x);
    void setYPos(float y);
    void setPos(const CGPoint& p, float angleDegrees);
    void setPosAngleR(const CGPoint& p, float angleRadians);
    void moveBy(const CGPoint& delta);
    void setRot(float degrees);
    void setAngleR(float radians);
    void rotateByDegress(float degrees);
    float getAngleD() const;
    float getAngleInDegress() const { return getAngleD(); }
    float getAngleInRadians() const;
    void makeLike(GameEnginePhysicObject* other);
    bool containsWorldPoint(const CGPoint& p) const;
    float getDistanceTo(GameEnginePhysicObject* other) const;

    // --- velocity and forces ---
    b2Vec2 getVelocity() const;
    float getSpeed() const;
    float getMovingAngleInDegrees() const;
    void setLinearVelocity(const CGPoint& v);
    void setVelocity(const b2Vec2& v);
    void adjustVelocityBy(const b2Vec2& delta);
    void adjustVelocityByRatio(float factor);
    void multiplySpeedBy(float factor) { adjustVelocityByRatio(factor); }
    void reduceSpeedXBy(float amount);
    void dampSpeedYByFactor(float factor);
    void dampSpeedByFactorX(float fx, float fy);
    void accelerateYBy(float amount);
    void setAngularVelocity(float w);
    float getAngularVelocity() const;
    bool isMovingDown() const { return getVelocity().y < 0; }
    bool isMovingUp() const { return getVelocity().y > 0; }
    bool isMovingLeft() const { return getVelocity().x < 0; }
    bool isMovingRight() const { return getVelocity().x > 0; }
    void applyForce(const CGPoint& force);
    void applyForceX(float x, float y) { applyForce(CGPoint{x, y}); }
    void applyVariableForce(const CGPoint& force, float minFactor, float maxFactor);
    void setBullet(bool bullet);

    // --- joints ---
    b2RevoluteJoint* createRevoluteJointTo(GameEnginePhysicObject* other, bool enableMotor);
    b2RevoluteJoint* createRevoluteJointTo(GameEnginePhysicObject* other, bool enableMotor, float leftAngleRangeD,
                                           float rightAngleRangeD);
    b2RevoluteJoint* createRevoluteJointTo(GameEnginePhysicObject* other, const b2Vec2& worldAnchor,
                                           bool enableMotor, float leftAngleRangeD, float rightAngleRangeD);
    void removeAllJoints();
    void removeJointsWithChance(int chance);

    // --- contacts and callbacks ---
    bool hasContact(bool sensorInvolved) const;
    static bool isRealContact(b2Contact* contact, bool sensorInvolved);
    bool hasContactWithFixtureWithUserData(int tag, bool sensorInvolved) const;
    b2Fixture* getContactFixtureWithUserData(int tag) const;
    void collidesWith(GameEnginePhysicObject* other, b2Contact* contact);
    void endCollidesWith(GameEnginePhysicObject* other, b2Contact* contact);
    void extendedCollidesWith(GameEnginePhysicObject* other, b2Contact* contact);
    void extendedEndCollidesWith(GameEnginePhysicObject* other, b2Contact* contact);
    void changedPosition();

    // --- plain properties ---
    b2Body* body() const { return _body; }
    b2Body* getBody() const { return _body; }
    bool hasBody() const { return _body != nullptr; }
    // Wraps a body (its user data becomes this object); null detaches.
    void setBody(b2Body* body);
    GameEnginePhysicWorld* world() const;
    void setWorld(GameEnginePhysicWorld* world);
    CCSprite* sprite() const { return _sprite.get(); }
    void setSprite(CCSprite* sprite) { _sprite = sprite; }
    int physicType() const { return _physicType; }
    void setPhysicType(int t) { _physicType = t; }
    float ptmRatio() const { return _ptmRatio; }
    void setPtmRatio(float r) { _ptmRatio = r; }
    CGPoint ptStartLastFixture() const { return _ptStartLastFixture; }
    void setPtStartLastFixture(const CGPoint& p) { _ptStartLastFixture = p; }
    CGPoint ptEndLastFixture() const { return _ptEndLastFixture; }
    void setPtEndLastFixture(const CGPoint& p) { _ptEndLastFixture = p; }
    uint64_t userData() const { return _userData; }
    void setUserData(uint64_t v) { _userData = v; }
    float userData2() const { return _userData2; }
    void setUserData2(float v) { _userData2 = v; }
    void* userData3() const { return _userData3; }
    void setUserData3(void* v) { _userData3 = v; }
    bool userData4() const { return _userData4; }
    void setUserData4(bool v) { _userData4 = v; }
    CGPoint userData5() const { return _userData5; }
    void setUserData5(const CGPoint& v) { _userData5 = v; }
    bool enableSpriteUpdate() const { return _enableSpriteUpdate; }
    void setEnableSpriteUpdate(bool v) { _enableSpriteUpdate = v; }
    bool enableSpriteRotation() const { return _enableSpriteRotation; }
    void setEnableSpriteRotation(bool v) { _enableSpriteRotation = v; }
    bool reactOnPositionChange() const { return _reactOnPositionChange; }
    void setReactOnPositionChange(bool v) { _reactOnPositionChange = v; }
    bool callExtendedCollisionSelector() const { return _callExtendedCollisionSelector; }
    void setCallExtendedCollisionSelector(bool v) { _callExtendedCollisionSelector = v; }
    bool respondsCollision() const { return _collisionDelegate != nullptr; }
    bool respondsEndCollision() const { return _endCollisionDelegate != nullptr; }
    bool respondsExtendedCollision() const { return _extendedCollisionDelegate != nullptr; }
    bool respondsExtendedEndCollision() const { return _extendedEndCollisionDelegate != nullptr; }
    bool respondsChangePosition() const { return _positionDelegate != nullptr; }
    bool isWindingInverted() const { return _isWindingInverted; }
    void setIsWindingInverted(bool v) { _isWindingInverted = v; }
    float spriteRotationOffset() const { return _spriteRotationOffset; }
    void setSpriteRotationOffset(float v) { _spriteRotationOffset = v; }
    CGPoint lastAddedEdgeEndPoint() const { return _lastAddedEdgeEndPoint; }
    void setLastAddedEdgeEndPoint(const CGPoint& p) { _lastAddedEdgeEndPoint = p; }

    // Called by the world once it has destroyed a body of this object (its
    // body, or one it gave up that waited for the end of a step).
    void bodyWasDestroyed(b2Body* body);
    // Called by the world when Box2D destroys a fixture with its body.
    void fixtureWasDestroyed(b2Fixture* fixture);

private:
    bool prepareBody(GameEnginePhysicWorld* world, const CGPoint& position, b2BodyType type);
    b2Fixture* addFixture(const b2Shape& shape, float density, float friction, float restitution, bool isSensor,
                          int group, uintptr_t userData);
    b2RevoluteJoint* makeRevoluteJoint(GameEnginePhysicObject* other, const b2Vec2& anchor, bool enableMotor,
                                       float left, float right, bool useLimits);
    b2World* box2dWorld() const;

    Object* _delegate = nullptr;
    GameEnginePhysicCollisionDelegate* _collisionDelegate = nullptr;
    GameEnginePhysicEndCollisionDelegate* _endCollisionDelegate = nullptr;
    GameEnginePhysicExtendedCollisionDelegate* _extendedCollisionDelegate = nullptr;
    GameEnginePhysicExtendedEndCollisionDelegate* _extendedEndCollisionDelegate = nullptr;
    GameEnginePhysicPositionDelegate* _positionDelegate = nullptr;
    b2Fixture* _lastAddedFixture = nullptr;
    WeakRef<GameEnginePhysicWorld> _world;
    Ref<CCSprite> _sprite;
    b2Body* _body = nullptr;
    // A body given up and not destroyed yet (its destruction waits for the
    // end of the world's step); its user data is still this object.
    b2Body* _tornBody = nullptr;
    int _physicType = 0;
    float _ptmRatio = 8.0f;
    CGPoint _ptStartLastFixture, _ptEndLastFixture;
    uint64_t _userData = 0;
    float _userData2 = 0;
    void* _userData3 = nullptr;
    bool _userData4 = false;
    CGPoint _userData5;
    bool _enableSpriteUpdate = true;
    bool _enableSpriteRotation = true;
    bool _reactOnPositionChange = false;
    bool _callExtendedCollisionSelector = false;
    bool _isWindingInverted = false;
    float _spriteRotationOffset = 0;
    CGPoint _lastAddedEdgeEndPoint;
};
