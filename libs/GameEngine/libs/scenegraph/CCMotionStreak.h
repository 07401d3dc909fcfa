#pragma once
// A fading ribbon that follows a moving point. Every frame the streak may add
// its head position as a new point, ages every point, drops the dead ones and
// draws a textured triangle strip of a given width through the living ones,
// each point's alpha falling from 255 to 0 over the fade time.
//
// setPosition moves the head, not the node: the node stays at the origin of
// its parent, so the ribbon is drawn in the parent's coordinates.

#include <cstdint>
#include <string>

#include "CCNodeRGBA.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCTexture2D;

class CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol {
public:
    // A minimum segment of exactly -1 means width / 5.
    static Ref<CCMotionStreak> streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                              const std::string& path);
    static Ref<CCMotionStreak> streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                              CCTexture2D* texture);
    CCMotionStreak() = default;
    ~CCMotionStreak() override;

    // Loads the texture through the texture cache; an empty name fails the
    // assertion "Invalid filename".
    virtual bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const std::string& path);
    // fade in seconds (> 0), minSeg and stroke in points. Room is made for
    // one point per frame at 60 frames per second over the fade time, plus
    // two. False when that room cannot be had.
    virtual bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);

    // Places the head; the node itself does not move.
    void setPosition(const CGPoint& position) override;
    // Sets the colour and gives it to every living point at once, keeping
    // each point's alpha.
    void tintWithColor(const ccColor3B& color);
    // The opacity follows the points' lives: setting or reading it fails an
    // assertion.
    void setOpacity(uint8_t opacity) override;
    uint8_t opacity() const override;

    void update(double delta) override;
    // Drops every point at once.
    void reset();
    void draw() override;

    CCTexture2D* texture() const override { return _texture.get(); }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }

protected:
    void freeArrays();

    Ref<CCTexture2D> _texture;
    CGPoint _positionR{0, 0};
    ccBlendFunc _blendFunc{0x0302 /* GL_SRC_ALPHA */, 0x0303 /* GL_ONE_MINUS_SRC_ALPHA */};
    float _stroke = 0;
    float _fadeDelta = 0;
    // The square of the minimum distance between successive points.
    float _minSeg = 0;
    uint64_t _maxPoints = 0;
    uint64_t _nuPoints = 0;
    // The point count the texture coordinates were last written for.
    uint64_t _previousNuPoints = 0;
    // Oldest first; point i owns vertices, colours and texture coordinates
    // 2i and 2i + 1 (colour bytes 8i to 8i + 7).
    CGPoint* _pointVertexes = nullptr;
    float* _pointState = nullptr;
    ccVertex2F* _vertices = nullptr;
    uint8_t* _colorPointer = nullptr;
    ccTex2F* _texCoords = nullptr;
    bool _fastMode = true;
    bool _startingPositionInitialized = false;
};
