#pragma once
// The base of every object a level file places: name, transform, z order,
// margins, physics options and flags; the cached bounding boxes; the creation
// transform restored at each deactivation; and the hooks the landscape calls
// over a node's life (creation, readiness, reset, activation, ticks,
// collisions, deactivation, destruction).

#include <string>

#include "GameEngineLandscapeParameters.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "Geometry.h"
#include "Object.h"
#include "Ref.h"
#include "Value.h"

class CCTexture2D;
class GameEngineLandscape;
class GameEnginePhysicObject;

// The transform saved at creation and restored at each deactivation.
struct GameEngineLandscapeNodePersistantData {
    CGPoint scale_{1, 1};
    CGPoint position_{0, 0};
    CGSize size_{0, 0};
    float rotation_ = 0;
    CGPoint anchorPoint_{0.5, 0.5};
    CGRect margin_{};
};

// Kinds of node: terrain shape, image or text, object or camera.
enum GameEngineLandscapeNodeType : int32_t {
    kLandscapeNodeTypeShape = 0,
    kLandscapeNodeTypeSprite = 1,
    kLandscapeNodeTypeObject = 2,
};

// A node is the delegate of the physic objects it makes, so the contacts of
// their bodies reach its two collision hooks.
class GameEngineLandscapeNode : public Object,
                                public GameEnginePhysicCollisionDelegate,
                                public GameEnginePhysicEndCollisionDelegate {
public:
    GameEngineLandscapeNode() = default;
    ~GameEngineLandscapeNode() override = default;

    // Common initialisation: the keys every kind reads, then fixed values.
    virtual bool initWithDictType(const Value& dict, int32_t type, GameEngineLandscape* landscape);

    // Hooks, in the order of a node's life.
    virtual void onLandscapeReady() {}
    virtual void onLandscapeReset() {}
    virtual void onCreate();
    virtual void tick(double dt) { (void)dt; }
    // A contact of the node's body began or ended; the other side's physic
    // object (null when its body is going away). Called inside the physics step.
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override { (void)other, (void)contact; }
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override { (void)other, (void)contact; }
    virtual bool allowedToRemove() { return true; }
    virtual void onRemove() {}
    virtual void onDestroy() {}

    // The parameters a level's "Keys" may set on this class.
    virtual const LandscapeParameterTable& parameters() const;
    static const LandscapeParameterTable& nodeParameters();
    // Applies the dictionary's "Keys".
    void parseTags(const Value& dict);
    // Whether any dictionary of the dictionary's "Keys" has the key.
    static bool hasDictTag(const Value& dict, const std::string& key);

    // Transform.
    virtual CGPoint position() const { return _position; }
    virtual void setPosition(const CGPoint& p);
    CGPoint scale() const { return _scale; }
    void setScale(const CGPoint& s);
    float rotation() const { return _rotation; }
    void setRotation(float r);
    CGSize size() const { return _size; }
    void setSize(const CGSize& s);
    CGPoint anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const CGPoint& a);
    CGPoint anchorPointInPixels() const { return _anchorPointInPixels; }
    CGRect margin() const { return _margin; }
    void setMargin(const CGRect& m);
    bool transformDirty() const { return _transformDirty; }

    // Starts loading the memory a tick reads (the node's head, its flags and
    // the first fields of its subclass) without waiting for it.
    void prefetchForTick() const {
        const char* p = reinterpret_cast<const char*>(this);
        __builtin_prefetch(p);
        __builtin_prefetch(&_active);
        __builtin_prefetch(p + sizeof(GameEngineLandscapeNode));
        __builtin_prefetch(p + sizeof(GameEngineLandscapeNode) + 64);
        __builtin_prefetch(p + sizeof(GameEngineLandscapeNode) + 128);
    }
    // Starts loading what the node's tick reaches through its pointers (its
    // image, its physic object); called a few nodes ahead of the tick, once
    // the node itself has arrived.
    virtual void prefetchParts() const {}
    // Whether the node's box meets the landscape's widened camera rectangle
    // of the current tick (true without a landscape).
    bool isNearScreen();

    virtual CGRect boundingBox();
    CGRect virtualBoundingBox();
    // Draws the four edges of the virtual bounding box as lines in the
    // current drawing colour (a debugging aid).
    void drawBoundingBox();

    void markPersistantData();
    void applyPersistantData();
    const GameEngineLandscapeNodePersistantData& persistantData() const { return _persistantData; }

    virtual bool visible() const { return true; }
    virtual void setVisible(bool v) { _visible = v; }
    virtual void makeCenterRelative() {}
    // Kinds that draw textured strips compute their coordinates here.
    virtual void calculateFrameTextureCoordinatesWithTexture(CCTexture2D* texture) { (void)texture; }

    // Accessors.
    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    int32_t type() const { return _type; }
    void setType(int32_t t) { _type = t; }
    bool active() const { return _active; }
    void setActive(bool a) { _active = a; }
    GameEngineLandscape* landscape() const { return _landscape; }
    void setLandscape(GameEngineLandscape* l) { _landscape = l; }
    int32_t zOrder() const { return _zOrder; }
    void setZOrder(int32_t z) { _zOrder = z; }
    int32_t spriteSheetIndex() const { return _spriteSheetIndex; }
    void setSpriteSheetIndex(int32_t i) { _spriteSheetIndex = i; }
    bool persistant() const { return _persistant; }
    void setPersistant(bool p) { _persistant = p; }
    bool manual() const { return _manual; }
    void setManual(bool m) { _manual = m; }
    bool manualCreate() const { return _manualCreate; }
    void setManualCreate(bool m) { _manualCreate = m; }
    double deactivateLockTime() const { return _deactivateLockTime; }
    void setDeactivateLockTime(double t) { _deactivateLockTime = t; }
    float friction() const { return _friction; }
    void setFriction(float f) { _friction = f; }
    float restitution() const { return _restitution; }
    void setRestitution(float r) { _restitution = r; }
    float density() const { return _density; }
    void setDensity(float d) { _density = d; }
    int32_t fixtureTag() const { return _fixtureTag; }
    void setFixtureTag(int32_t t) { _fixtureTag = t; }
    int32_t physicType() const { return _physicType; }
    void setPhysicType(int32_t t) { _physicType = t; }
    bool isSensor() const { return _isSensor; }
    void setIsSensor(bool s) { _isSensor = s; }
    bool isDynamic() const { return _isDynamic; }
    void setIsDynamic(bool d) { _isDynamic = d; }
    bool enablePhysics() const { return _enablePhysics; }
    void setEnablePhysics(bool e) { _enablePhysics = e; }
    const std::string& className() const { return _className; }
    void setClassName(const std::string& c) { _className = c; }
    CGPoint positionSave() const { return _positionSave; }
    float rotationSave() const { return _rotationSave; }

protected:
    void markTransformDirty() { _transformDirty = true; }
    // The margin box around _boundingBox (cached until the next transform change).
    void updateVirtualBoundingBox();
    // Position and size keys: an integer number of pixels halved toward zero.
    static double halvedInteger(const Value& v);

    int32_t _zOrder = 0;
    int32_t _spriteSheetIndex = 0;
    CGPoint _scale{1, 1};
    CGPoint _position{0, 0};
    CGSize _size{0, 0};
    float _rotation = 0;
    CGPoint _anchorPoint{0.5, 0.5};
    CGRect _margin{};
    GameEngineLandscapeNodePersistantData _persistantData;
    CGPoint _anchorPointInPixels{0, 0};
    bool _transformDirty = true;
    CGPoint _positionSave{999999, 999999};
    float _rotationSave = 999999;
    CGAffineTransform _boundingBoxTransform = CGAffineTransformIdentity;
    bool _active = false;
    std::string _name;
    bool _persistant = false;
    bool _manual = false;
    int32_t _type = 0;
    bool _visible = true;
    GameEngineLandscape* _landscape = nullptr;
    double _deactivateLockTime = 0;
    bool _manualCreate = false;
    float _friction = 0, _restitution = 0, _density = 0;
    int32_t _fixtureTag = 0;
    int32_t _physicType = 0;
    bool _isSensor = false, _isDynamic = false, _enablePhysics = false;
    std::string _className;
    CGRect _boundingBox{};
    CGRect _virtualBoundingBox{};
};
