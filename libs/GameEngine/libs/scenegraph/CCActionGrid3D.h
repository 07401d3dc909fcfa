#pragma once
// Effects that deform a node's picture by moving the vertices of a CCGrid3D.
// Every step rewrites the vertices from their undeformed positions, so
// nothing accumulates; the grid keeps the last deformation after the end.

#include <cstdint>

#include "CCActionGrid.h"

// Waves running over the picture along the diagonal, in depth.
class CCWaves3D : public CCGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCWaves3D> actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCWaves3D> actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    bool initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    uint64_t _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// Turns the picture over about its vertical axis (grid always 1 x 1).
class CCFlipX3D : public CCGrid3DAction {
public:
    static Ref<CCFlipX3D> actionWithDuration(double duration);
    bool initWithDuration(double duration) override;
    // Fails "FlipX3D" / "Grid size must be (1,1)" for other sizes.
    bool initWithSize(const CGSize& gridSize, double duration) override;
    Ref<CCAction> copy() const override;
    void update(double t) override;
};

// Turns the picture over about its horizontal axis.
class CCFlipY3D : public CCFlipX3D {
public:
    static Ref<CCFlipY3D> actionWithDuration(double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;
};

// A lens over a circle; the pass runs once per centre position.
class CCLens3D : public CCGrid3DAction {
public:
    static Ref<CCLens3D> actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                            float radius);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, float radius);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCLens3D> actionWithPosition(const CGPoint& position, float radius, const CGSize& gridSize, double duration);
    bool initWithPosition(const CGPoint& position, float radius, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float lensEffect() const { return _lensEffect; }
    // Takes effect at the next pass (after the centre moves).
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    CGPoint position() const { return _position; }
    // Marks the lens for a new pass when the centre changes.
    void setPosition(const CGPoint& position);
    float radius() const { return _radius; }

protected:
    CGPoint _position;
    float _radius = 0;
    float _lensEffect = 0.7f;
    bool _dirty = true;
};

// Circular waves in depth around a centre, fading toward the radius.
class CCRipple3D : public CCGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCRipple3D> actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                              float radius, uint64_t waves, float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, float radius,
                                  uint64_t waves, float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCRipple3D> actionWithPosition(const CGPoint& position, float radius, int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    bool initWithPosition(const CGPoint& position, float radius, int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    CGPoint position() const { return _position; }
    void setPosition(const CGPoint& position) { _position = position; }
    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    CGPoint _position;
    float _radius = 0;
    uint64_t _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// Moves every vertex by a fresh random whole number from -range to range - 1
// per coordinate and step (a range of 0 does not move anything).
class CCShaky3D : public CCGrid3DAction {
public:
    static Ref<CCShaky3D> actionWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCShaky3D> actionWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration);
    bool initWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

protected:
    int _randrange = 0;
    bool _shakeZ = false;
};

// A liquid wobble of the inner vertices; the border stays fixed.
class CCLiquid : public CCGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCLiquid> actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCLiquid> actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    bool initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    uint64_t _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// Waves in the picture's plane: vertical moves x, horizontal moves y.
class CCWaves : public CCGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCWaves> actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude,
                                           bool horizontal, bool vertical);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude,
                                  bool horizontal, bool vertical);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCWaves> actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, const CGSize& gridSize, double duration);
    bool initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    uint64_t _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
    bool _vertical = false;
    bool _horizontal = false;
};

// Twists the picture about a centre, more with the distance from the grid's middle.
class CCTwirl : public CCGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCTwirl> actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                           uint64_t twirls, float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, uint64_t twirls,
                                  float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCTwirl> actionWithPosition(const CGPoint& position, int32_t twirls, float amplitude, const CGSize& gridSize, double duration);
    bool initWithPosition(const CGPoint& position, int32_t twirls, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    CGPoint position() const { return _position; }
    void setPosition(const CGPoint& position) { _position = position; }
    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    CGPoint _position;
    uint64_t _twirls = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};
