/*
 * Declares the rope, its factories and the settings that steer updateWithPoints: shortening when
 * slack, one-shot forced shortening, stretching by one segment, fading and the extra point. Bodies
 * are held as plain pointers that tick reads every frame, so they must outlive the rope or be
 * cleared with setBodyA and setBodyB. A rope without body A follows _pointA and _pointB.
 */
#pragma once
// A drawn rope between two Box2D bodies or two fixed points, simulated with
// Verlet integration apart from the physics world: it pulls nothing and its
// ends follow the bodies. Segment sprites come from the default sprite sheet.
// The owner calls tick every frame.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "CCSprite.h"
#include "GameEngineVerletPoint.h"
#include "GameEngineVerletStick.h"
#include "Geometry.h"
#include "Ref.h"

class GameEngineVerletRope : public Object {
public:
    // Null when the frame is unknown or has no width (a rope of no segments).
    static Ref<GameEngineVerletRope> ropeWithBody(b2Body* a, b2Body* b, const std::string& frame,
                                                  const CGPoint& bodyAOffset, int z);
    // Also null for a null body, a non-finite end or more than 4096 segments. This form uses a
    // zero offset and z 1.
    static Ref<GameEngineVerletRope> ropeWithBody(b2Body* a, b2Body* b, const std::string& frame);
    static Ref<GameEngineVerletRope> ropeWithBody(b2Body* a, b2Body* b, const std::string& frame,
                                                  bool addExtraPoints);
    // Fixed ends: tick uses the stored points while no body A is set.
    static Ref<GameEngineVerletRope> ropeWithPoints(const CGPoint& a, const CGPoint& b, const std::string& frame,
                                                    int z = 1);
    GameEngineVerletRope() = default;
    ~GameEngineVerletRope() override;

    bool createRope(const CGPoint& a, const CGPoint& b, const std::string& frame, int z);
    void tick(double dt);
    void updateWithPoints(const CGPoint& a, const CGPoint& b, double dt);
    void updateSprites(double dt);
    void reset();
    void resetWithPoints(const CGPoint& a, const CGPoint& b);
    CGPoint getPositionBodyAWithOffset() const;
    void setGravity(float g);
    // Opacity units lost per second; zero or less means no fade, and reset sets it back to -1.
    void fadeOutWithSpeed(int speed) { _fadeOutSpeed = speed; }
    void show(bool visible);
    // Counts sprite slots, null entries included.
    int getSpriteCount() const { return static_cast<int>(_ropeSprites.size()); }
    GameEngineVerletStick* getLastStick() const { return _vSticks.empty() ? nullptr : _vSticks.back().get(); }
    CGPoint getEndPoint() const;
    CGPoint getEndPointFixed() const;
    // YES when sprite i was replaced by one of the frame.
    bool exchangeSpriteAt(int index, const std::string& frame);
    void exchangeFirstSpriteFrame(const std::string& frame);
    void exchangeLastSpriteFrame(const std::string& frame);
    void removeSprites();
    void debugDraw();

    int numPoints() const { return _numPoints; }
    const std::vector<Ref<GameEngineVerletPoint>>& points() const { return _vPoints; }
    const std::vector<Ref<GameEngineVerletStick>>& sticks() const { return _vSticks; }
    const std::vector<Ref<CCSprite>>& ropeSprites() const { return _ropeSprites; }
    float ropeLength() const { return _ropeLength; }
    float multiplier() const { return _multiplier; }
    float segmentLength() const { return _segmentLength; }
    // Affects only later shortening, stretching and sprite scale; existing points keep their
    // spacing.
    void setSegmentLength(float v) { _segmentLength = v; }
    bool allowLengthReduction() const { return _allowLengthReduction; }
    void setAllowLengthReduction(bool v) { _allowLengthReduction = v; }
    bool allowStretch() const { return _allowStretch; }
    void setAllowStretch(bool v) { _allowStretch = v; }
    float forcedLengthReduction() const { return _forcedLengthReduction; }
    // Slack taken off on the next update whatever _allowLengthReduction says, then cleared; its
    // sign is ignored.
    void setForcedLengthReduction(float v) { _forcedLengthReduction = v; }
    bool extraNumPoints() const { return _extraNumPoints; }
    void setExtraNumPoints(bool v) { _extraNumPoints = v; }
    CGPoint bodyAOffset() const { return _bodyAOffset; }
    void setBodyAOffset(const CGPoint& p) { _bodyAOffset = p; }
    b2Body* bodyA() const { return _bodyA; }
    void setBodyA(b2Body* b) { _bodyA = b; }
    b2Body* bodyB() const { return _bodyB; }
    void setBodyB(b2Body* b) { _bodyB = b; }
    float opacity() const { return _opacity; }
    void setOpacity(float o) { _opacity = o; }
    CGPoint pointA() const { return _pointA; }
    void setPointA(const CGPoint& p) { _pointA = p; }
    CGPoint pointB() const { return _pointB; }
    void setPointB(const CGPoint& p) { _pointB = p; }
    const std::string& strFrame() const { return _strFrame; }

private:
    Ref<CCSprite> makeSegmentSprite(const std::string& frame, int z);
    void placeSprite(CCSprite* sprite, const GameEngineVerletStick* stick) const;

    // Equals _vPoints.size() after a successful createRope and through each change in
    // updateWithPoints; resetWithPoints and show index by it.
    int _numPoints = 0;
    std::vector<Ref<GameEngineVerletPoint>> _vPoints;
    std::vector<Ref<GameEngineVerletStick>> _vSticks;
    // Sprite i draws stick i; an entry may be null when its frame gave no sprite.
    std::vector<Ref<CCSprite>> _ropeSprites;
    // Initial points are laid this fraction closer than their spacing.
    float _antiSagHack = 0.1f;
    b2Body* _bodyA = nullptr;
    b2Body* _bodyB = nullptr;
    // Width of the rope frame, set by createRope.
    float _segmentLength = 0;
    // The length the rope is meant to have; it moves by one segment for each segment added or
    // dropped.
    float _ropeLength = 0;
    CGPoint _pointA, _pointB;
    bool _allowLengthReduction = true;
    // Negative means not fading.
    int _fadeOutSpeed = -1;
    // 0 to 255, narrowed to a byte for the sprites.
    float _opacity = 255;
    bool _allowStretch = false;
    float _initLength = 0;
    // Even spacing of the points along the straight line, before the 10% shortening.
    float _multiplier = 0;
    std::string _strFrame;
    float _forcedLengthReduction = 0;
    // Adds one point on creation; the ropeWithBody overload with a flag clears it.
    bool _extraNumPoints = true;
    CGPoint _bodyAOffset;
};
