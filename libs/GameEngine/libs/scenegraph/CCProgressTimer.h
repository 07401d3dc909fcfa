#pragma once
// A node that draws part of a sprite according to a percentage from 0 to 100:
// a sector swept clockwise from 12 o'clock around a midpoint (radial), or a
// box that grows from a midpoint (bar). It builds its own vertices from the
// sprite's quad and draws them with the sprite's texture and blend function;
// the sprite itself is neither drawn nor added as a child.
//
// Geometry is worked out in a unit square over the sprite's quad ("alpha
// space"): (0, 0) at the quad's bottom-left vertex, (1, 1) at its top-right.

#include <cstdint>

#include "CCNodeRGBA.h"
#include "ccTypes.h"

class CCSprite;

enum CCProgressTimerType : int32_t {
    kCCProgressTimerTypeRadial = 0,
    kCCProgressTimerTypeBar = 1,
};

class CCProgressTimer : public CCNodeRGBA {
public:
    static Ref<CCProgressTimer> progressWithSprite(CCSprite* sprite);
    CCProgressTimer() = default;
    ~CCProgressTimer() override;

    // initWithSprite with no sprite.
    bool init() override;
    // Percentage 0, no vertices, anchor (0.5, 0.5), radial, clockwise,
    // midpoint (0.5, 0.5), bar change rate (1, 1).
    virtual bool initWithSprite(CCSprite* sprite);

    float percentage() const { return _percentage; }
    // A different value is stored clamped to 0..100 and the vertices are
    // rebuilt; an equal value (or NaN) changes nothing.
    void setPercentage(float percentage);

    CCSprite* sprite() const { return _sprite; }
    // A different sprite sets the content size and discards the vertices.
    void setSprite(CCSprite* sprite);

    CCProgressTimerType type() const { return _type; }
    // A different type discards the vertices.
    void setType(CCProgressTimerType type);
    bool reverseDirection() const { return _reverseDirection; }
    // A different direction discards the vertices.
    void setReverseDirection(bool reverse);

    // Clamped into the unit square; takes effect at the next percentage change.
    const CGPoint& midpoint() const { return _midpoint; }
    void setMidpoint(const CGPoint& midpoint);
    // Per axis, the share of the bar's extent that follows the percentage
    // (1 fully, 0 not at all). Takes effect at the next percentage change.
    const CGPoint& barChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const CGPoint& rate) { _barChangeRate = rate; }

    const ccV2F_C4B_T2F* vertexData() const { return _vertexData; }
    int32_t vertexDataCount() const { return _vertexDataCount; }

    // Colour and opacity are the sprite's.
    ccColor3B color() const override;
    void setColor(const ccColor3B& color) override;
    uint8_t opacity() const override;
    void setOpacity(uint8_t opacity) override;

    // Alpha point to texture coordinate, between the quad's bottom-left and
    // top-right texture coordinates (x and y swapped for a rotated rectangle).
    ccTex2F textureCoordFromAlphaPoint(CGPoint alpha) const;
    // Alpha point to vertex position, between the quad's bottom-left and
    // top-right vertices.
    ccVertex2F vertexFromAlphaPoint(CGPoint alpha) const;
    // Corner i (0..3) of the unit square in sweep order; (0, 0) otherwise.
    CGPoint boundaryTexCoord(int8_t index) const;

    void updateProgress();
    // Copies the colour of the sprite quad's top-left vertex to every vertex.
    void updateColor();
    void draw() override;

private:
    void updateRadial();
    void updateBar();
    void discardVertexData();
    // Makes room for count vertices; the contents are to be filled.
    void allocateVertexData(int32_t count);
    void setVertex(int32_t index, CGPoint alpha);

    CCProgressTimerType _type = kCCProgressTimerTypeRadial;
    float _percentage = 0;
    Ref<CCSprite> _sprite;
    int32_t _vertexDataCount = 0;
    ccV2F_C4B_T2F* _vertexData = nullptr;
    CGPoint _midpoint{0.5, 0.5};
    CGPoint _barChangeRate{1, 1};
    bool _reverseDirection = false;
    // The radial fan's fixed vertices (centre, 12 o'clock, corners) must be
    // written again at the next update: the midpoint moved.
    bool _fanNeedsRefill = false;
};
