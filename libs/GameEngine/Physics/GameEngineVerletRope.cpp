/*
 * Builds a rope of Verlet points joined by sticks, each stick drawn by one sprite from the default
 * sprite sheet, and steps it every frame. createRope lays the points on the straight line between
 * the two ends. tick reads the current ends (body A's position plus the offset and body B's
 * position, or the two stored points) and hands them to updateWithPoints. That call may drop or
 * add whole segments, pins the two end points, moves the inner ones, runs the sticks and then
 * updateSprites. _vPoints, _vSticks and _ropeSprites stay index-aligned: stick i joins points i
 * and i+1, and sprite i draws it.
 */
#include "GameEngineVerletRope.h"

#include <cmath>

#include "CCTexture2D.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

namespace {
// Degrees per radian, for sprite rotations.
constexpr float kRadToDeg = 57.29578f;
// A rope longer than this many segments is refused: each is a sprite.
constexpr int kMaxPoints = 4096;

// Zero is refused; otherwise clearing the lowest set bit leaves zero only for a single bit, e.g.
// 256 & 255 is 0 but 192 & 191 is 128.
bool isPowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

// Direction from point B to point A in degrees, negated; it becomes the rotation of the stick's
// sprite.
float angleOf(const GameEngineVerletStick* s) {
    return -kRadToDeg * std::atan2(s->pointA->y - s->pointB->y, s->pointA->x - s->pointB->x);
}
}  // namespace

// Each body position is scaled by 8 and the offset is added after scaling. Null for a missing body
// or when createRope fails.
Ref<GameEngineVerletRope> GameEngineVerletRope::ropeWithBody(b2Body* a, b2Body* b, const std::string& frame,
                                                             const CGPoint& offset, int z) {
    if (!a || !b) return nullptr;
    auto r = makeRef<GameEngineVerletRope>();
    r->_bodyA = a;
    r->_bodyB = b;
    r->_bodyAOffset = offset;
    const b2Vec2 pb = b->GetPosition();
    if (!r->createRope(r->getPositionBodyAWithOffset(), CGPoint{pb.x * 8.0, pb.y * 8.0}, frame, z)) return nullptr;
    return r;
}

Ref<GameEngineVerletRope> GameEngineVerletRope::ropeWithBody(b2Body* a, b2Body* b, const std::string& frame) {
    return ropeWithBody(a, b, frame, CGPointZero, 1);
}

Ref<GameEngineVerletRope> GameEngineVerletRope::ropeWithBody(b2Body* a, b2Body* b, const std::string& frame, bool) {
    auto r = ropeWithBody(a, b, frame);
    if (r) r->_extraNumPoints = false;
    return r;
}

// The two points are stored so that tick keeps the ends there while no body A is set.
Ref<GameEngineVerletRope> GameEngineVerletRope::ropeWithPoints(const CGPoint& a, const CGPoint& b,
                                                               const std::string& frame, int z) {
    auto r = makeRef<GameEngineVerletRope>();
    r->_pointA = a;
    r->_pointB = b;
    if (!r->createRope(a, b, frame, z)) return nullptr;
    return r;
}

GameEngineVerletRope::~GameEngineVerletRope() {
    removeSprites();
    _vSticks.clear();
    _vPoints.clear();
}

// Null without a default sheet or a sprite for the frame. Callers store the null all the same, and
// placeSprite and updateSprites skip it.
Ref<CCSprite> GameEngineVerletRope::makeSegmentSprite(const std::string& frame, int z) {
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    Ref<CCSprite> s = sheet ? sheet->spriteWithFrame(frame, CGPointZero, z) : nullptr;
    if (!s) return nullptr;
    // Linear filtering; repeat wrapping where the texture allows it.
    if (CCTexture2D* t = s->texture()) {
        const bool pot = isPowerOfTwo(t->pixelsWide()) && isPowerOfTwo(t->pixelsHigh());
        ccTexParams p{GL_LINEAR, GL_LINEAR, GLuint(pot ? GL_REPEAT : GL_CLAMP_TO_EDGE),
                      GLuint(pot ? GL_REPEAT : GL_CLAMP_TO_EDGE)};
        t->setTexParameters(&p);
    }
    return s;
}

// Centres the sprite on the stick's midpoint and turns it along the stick; updateSprites sets its
// length.
void GameEngineVerletRope::placeSprite(CCSprite* sprite, const GameEngineVerletStick* stick) const {
    if (!sprite) return;
    sprite->setPosition(CGPoint{(stick->pointA->x + stick->pointB->x) * 0.5, (stick->pointA->y + stick->pointB->y) * 0.5});
    sprite->setRotation(angleOf(stick));
}

// The frame width and the end coordinates are checked before anything is cleared, so those two
// failures leave a previous rope as it was.
bool GameEngineVerletRope::createRope(const CGPoint& a, const CGPoint& b, const std::string& frameName, int z) {
    // An empty name falls back to rope.png, and the frame's width becomes the segment length.
    _strFrame = frameName.empty() ? "rope.png" : frameName;
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    _segmentLength = sheet ? static_cast<float>(sheet->getRectForFrame(_strFrame).size.width) : 0.0f;
    if (!(_segmentLength > 0)) {
        VMLog("GameEngineVerletRope: Frame '%s' has no width", _strFrame.c_str());
        return false;
    }
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
    _vPoints.clear();
    _vSticks.clear();
    removeSprites();
    _ropeLength = _initLength = static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
    // Example: ends 100 apart with segments 30 wide give a floor of 3; _extraNumPoints adds one,
    // for 4 points and 3 sticks, and without it there are 3 points and 2 sticks.
    const double count = std::floor(_ropeLength / _segmentLength);
    if (count > kMaxPoints) {
        VMLog("GameEngineVerletRope: Rope of %g points refused", count);
        return false;
    }
    _numPoints = static_cast<int>(count);
    // Under one segment of length gives one point and no sticks. At least one segment always gives
    // at least two points.
    if (_extraNumPoints || _numPoints <= 1) _numPoints += 1;
    // A one-point rope has no spacing.
    _multiplier = _numPoints > 1 ? _ropeLength / (_numPoints - 1) : 0.0f;
    _antiSagHack = 0.1f;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
    // Points sit at 90% of the spacing: 4 points over 100 give _multiplier 33.3 and offsets 0, 30,
    // 60 and 90. The first update then pins the last point to end B.
    for (int i = 0; i < _numPoints; ++i) {
        auto p = makeRef<GameEngineVerletPoint>();
        const double d = i * _multiplier * (1 - _antiSagHack);
        p->setPos(static_cast<float>(a.x + ux * d), static_cast<float>(a.y + uy * d));
        _vPoints.push_back(p);
    }
    // One stick and one sprite per neighbouring pair, pushed together to keep the vectors aligned.
    for (int i = 0; i + 1 < _numPoints; ++i) {
        auto s = makeRef<GameEngineVerletStick>(_vPoints[i].get(), _vPoints[i + 1].get());
        Ref<CCSprite> sprite = makeSegmentSprite(_strFrame, z);
        placeSprite(sprite, s);
        _vSticks.push_back(s);
        _ropeSprites.push_back(sprite);
    }
    return true;
}

CGPoint GameEngineVerletRope::getPositionBodyAWithOffset() const {
    if (!_bodyA) return CGPointZero;
    const b2Vec2 p = _bodyA->GetPosition();
    return CGPoint{p.x * 8.0 + _bodyAOffset.x, p.y * 8.0 + _bodyAOffset.y};
}

// A rope with body A but no body B pulls its B end to the origin.
void GameEngineVerletRope::tick(double dt) {
    if (_bodyA) {
        const b2Vec2 pb = _bodyB ? _bodyB->GetPosition() : b2Vec2_zero;
        updateWithPoints(getPositionBodyAWithOffset(), CGPoint{pb.x * 8.0, pb.y * 8.0}, dt);
    } else {
        updateWithPoints(_pointA, _pointB, dt);
    }
}

void GameEngineVerletRope::updateWithPoints(const CGPoint& a, const CGPoint& b, double dt) {
    if (_vPoints.empty()) return;
    // Negative when the ends are closer than the tracked length (slack), positive when they are
    // stretched apart.
    const float s = static_cast<float>(std::hypot(b.x - a.x, b.y - a.y)) - _ropeLength;
    float r = 0;
    bool shortened = false;
    // A forced reduction acts even with reduction switched off, but only while the rope is slack.
    // It is cleared on every call that reaches here, so it is a one-shot request.
    if (_allowLengthReduction || _forcedLengthReduction != 0) {
        if (s < 0) {
            // Example: segments 30, a rope of 120 over 5 points, ends now 65 apart. Then s is -55
            // and r is 55; one segment goes (4 points, length 90) and r is left at 25.
            r = _forcedLengthReduction != 0 ? std::fabs(_forcedLengthReduction) : std::trunc(-s);
            // Shorten by whole segments, keeping at least one.
            while (r >= _segmentLength && _numPoints > 2) {
                // The last point, stick and sprite are removed together; the sprite goes through
                // the sheet when there is one.
                _vPoints.pop_back();
                _vSticks.pop_back();
                if (!_ropeSprites.empty()) {
                    if (CCSprite* sprite = _ropeSprites.back()) {
                        if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet())
                            sheet->removeSprite(sprite);
                        else
                            sprite->removeFromParentAndCleanup(true);
                    }
                    _ropeSprites.pop_back();
                }
                --_numPoints;
                _ropeLength -= _segmentLength;
                r -= _segmentLength;
                shortened = true;
            }
        }
        _forcedLengthReduction = 0;
    }
    if (_allowStretch) {
        // After a shortening the leftover r is used, otherwise the stretch s. At most one segment
        // is added per call, so a large stretch grows the rope over several frames.
        const float excess = shortened ? r : s;
        if (excess >= _segmentLength && _numPoints < kMaxPoints) {
            GameEngineVerletPoint* last = _vPoints.back().get();
            Ref<GameEngineVerletPoint> temp;
            // A single point has no stick to extend, so the new point is measured from end A
            // instead.
            if (_vSticks.empty()) {
                temp = makeRef<GameEngineVerletPoint>();
                temp->setPos(static_cast<float>(a.x), static_cast<float>(a.y));
                last = temp.get();
            }
            const double dx = b.x - last->x, dy = b.y - last->y;
            const double len = std::hypot(dx, dy);
            auto p = makeRef<GameEngineVerletPoint>();
            p->setPos(static_cast<float>(last->x + (len > 0 ? dx / len : 0) * _segmentLength),
                      static_cast<float>(last->y + (len > 0 ? dy / len : 0) * _segmentLength));
            // The new point lies one segment from the last point toward end B. It is joined to the
            // real last point, not to the temporary one.
            GameEngineVerletPoint* previous = _vPoints.back().get();
            _vPoints.push_back(p);
            ++_numPoints;
            auto stick = makeRef<GameEngineVerletStick>(previous, p.get());
            Ref<CCSprite> sprite = makeSegmentSprite(_strFrame, 1);
            placeSprite(sprite, stick);
            _vSticks.push_back(stick);
            _ropeSprites.push_back(sprite);
            _ropeLength += _segmentLength;
        }
    }
    // The ends are pinned after any change of segments, and setPos also zeroes their Verlet
    // velocity.
    _vPoints.front()->setPos(static_cast<float>(a.x), static_cast<float>(a.y));
    _vPoints.back()->setPos(static_cast<float>(b.x), static_cast<float>(b.y));
    const float fdt = static_cast<float>(dt);
    // Only inner points fall and move. Gravity lowers y before the Verlet step, so the drop
    // carries into later steps as speed.
    for (int i = 1; i + 1 < _numPoints; ++i) {
        _vPoints[i]->applyGravity(fdt);
        _vPoints[i]->update();
    }
    // Four rounds of contract over every stick, end A's first, before the sprites are placed.
    for (int pass = 0; pass < 4; ++pass)
        for (auto& stick : _vSticks) stick->contract();
    updateSprites(dt);
}

void GameEngineVerletRope::updateSprites(double dt) {
    // Fades only while _fadeOutSpeed is positive. Opacity drops by speed times dt, e.g. speed 255
    // and dt 0.5 take off 127.5, and it stops at 0.
    if (_fadeOutSpeed > 0 && _opacity > 0) {
        _opacity -= static_cast<float>(_fadeOutSpeed * dt);
        if (_opacity < 0) _opacity = 0;
    }
    // Bounded by both vectors, so after removeSprites nothing is drawn even though the sticks
    // remain.
    for (size_t i = 0; i < _vSticks.size() && i < _ropeSprites.size(); ++i) {
        CCSprite* sprite = _ropeSprites[i];
        if (!sprite) continue;
        placeSprite(sprite, _vSticks[i]);
        // Example: a 30-long stick with 30-wide segments gets scale 1.1, so each sprite is drawn
        // 33 wide and overlaps its neighbours.
        sprite->setScaleX(_vSticks[i]->length() * (1.1f / _segmentLength));
        sprite->setOpacity(static_cast<uint8_t>(_opacity));
    }
}

// Stops any fade, lays the points straight again between the current ends and restores full
// opacity.
void GameEngineVerletRope::reset() {
    _fadeOutSpeed = -1;
    if (_bodyA) {
        const b2Vec2 pb = _bodyB ? _bodyB->GetPosition() : b2Vec2_zero;
        resetWithPoints(getPositionBodyAWithOffset(), CGPoint{pb.x * 8.0, pb.y * 8.0});
    } else {
        resetWithPoints(_pointA, _pointB);
    }
    if (_opacity < 255) _opacity = 255;
}

// Respaces the existing points without changing their count, _ropeLength or the sprites. It relies
// on _numPoints matching _vPoints.
void GameEngineVerletRope::resetWithPoints(const CGPoint& a, const CGPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    _multiplier = _numPoints > 1 ? static_cast<float>(len / (_numPoints - 1)) : 0.0f;
    const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
    for (int i = 0; i < _numPoints; ++i) {
        const double d = i * _multiplier * (1 - _antiSagHack);
        _vPoints[i]->setPos(static_cast<float>(a.x + ux * d), static_cast<float>(a.y + uy * d));
    }
}

void GameEngineVerletRope::setGravity(float g) {
    for (auto& p : _vPoints) p->gravity = g;
}

void GameEngineVerletRope::show(bool visible) {
    for (int i = 0; i + 1 < _numPoints && i < static_cast<int>(_ropeSprites.size()); ++i)
        if (_ropeSprites[i]) _ropeSprites[i]->setVisible(visible);
}

// Gives the end of the last segment's drawing on its point A side: half the drawn width (texture
// width times scale X) from the sprite centre, along B-to-A. Example: a stick from (-15,0) to
// (15,0), width 30, scale 1.1 gives (-16.5,0).
CGPoint GameEngineVerletRope::getEndPoint() const {
    if (_numPoints < 2 || _vSticks.empty() || !_ropeSprites.back()) return CGPointZero;
    const GameEngineVerletStick* s = _vSticks.back().get();
    CCSprite* sprite = _ropeSprites.back();
    const double angle = std::atan2(s->pointA->y - s->pointB->y, s->pointA->x - s->pointB->x);
    const double half = sprite->textureRect().size.width * 0.5 * sprite->scaleX();
    return CGPoint{sprite->position().x + std::cos(angle) * half, sprite->position().y + std::sin(angle) * half};
}

// Same, but along A-to-B: the rope's outer B end. In that example it is (16.5,0), a little past
// point B because of the 1.1 scale.
CGPoint GameEngineVerletRope::getEndPointFixed() const {
    if (_numPoints < 2 || _vSticks.empty() || !_ropeSprites.back()) return CGPointZero;
    const GameEngineVerletStick* s = _vSticks.back().get();
    CCSprite* sprite = _ropeSprites.back();
    const double angle = std::atan2(s->pointB->y - s->pointA->y, s->pointB->x - s->pointA->x);
    const double half = sprite->textureRect().size.width * 0.5 * sprite->scaleX();
    return CGPoint{sprite->position().x + std::cos(angle) * half, sprite->position().y + std::sin(angle) * half};
}

// The new sprite takes the old one's place and rotation but not its scale or opacity;
// updateSprites sets those again next frame. False for an index out of range, a frame the sheet
// lacks or no new sprite, and the old sprite then stays.
bool GameEngineVerletRope::exchangeSpriteAt(int index, const std::string& frame) {
    if (index < 0 || index >= getSpriteCount()) return false;
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (!sheet || !sheet->containsFrameName(frame)) return false;
    Ref<CCSprite> old = _ropeSprites[static_cast<size_t>(index)];
    Ref<CCSprite> fresh = makeSegmentSprite(frame, 1);
    if (!fresh) return false;
    if (old) {
        fresh->setRotation(old->rotation());
        fresh->setPosition(old->position());
        sheet->removeSprite(old);
    }
    _ropeSprites[static_cast<size_t>(index)] = fresh;
    return true;
}

// Changes the frame of the existing end sprite in place, unlike exchangeSpriteAt.
void GameEngineVerletRope::exchangeFirstSpriteFrame(const std::string& frame) {
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (sheet && !_ropeSprites.empty() && _ropeSprites.front()) sheet->setFrame(frame, _ropeSprites.front());
}

void GameEngineVerletRope::exchangeLastSpriteFrame(const std::string& frame) {
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (sheet && !_ropeSprites.empty() && _ropeSprites.back()) sheet->setFrame(frame, _ropeSprites.back());
}

// Sticks and points stay. The sprites are taken off their parents directly, not through the sheet.
void GameEngineVerletRope::removeSprites() {
    for (auto& s : _ropeSprites)
        if (s) s->removeFromParentAndCleanup(true);
    _ropeSprites.clear();
}

// Only logs; draws nothing.
void GameEngineVerletRope::debugDraw() { VMLog("SCENEGRAPH: UNIMPLEMENTED"); }
