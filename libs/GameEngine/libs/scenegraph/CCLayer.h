#pragma once
// Layers: full-screen containers in a scene that can take touches from the
// touch dispatcher and tilt from the shared accelerometer; a colour-cascading
// layer, a layer filled with one colour, one filled with a two-colour
// gradient, and one that shows one of several layers at a time.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "CCNode.h"
#include "CCNodeRGBA.h"
#include "CCProtocols.h"
#include "CCTouchDelegateProtocol.h"

class CCLayer : public CCNode,
                public CCAccelerometerDelegate,
                public CCTouchAllAtOnceDelegate,
                public CCTouchOneByOneDelegate {
public:
    static Ref<CCLayer> node();
    bool init() override;

    // Registers with the director's touch dispatcher: one touch at a time
    // (swallowing) in touch mode 1, all at once in mode 0.
    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    int64_t touchPriority() const { return _touchPriority; }
    virtual void setTouchPriority(int64_t priority);
    int32_t touchMode() const { return _touchMode ? 1 : 0; }
    virtual void setTouchMode(int32_t mode);
    bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    void setIsTouchEnabled(bool enabled);
    void setIsAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(float seconds);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // A layer in touch mode 1 must override it.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

protected:
    bool _touchEnabled = false;
    int64_t _touchPriority = 0;
    bool _touchMode = false;
    bool _accelerometerEnabled = false;
};

// A layer with cascading colour and opacity, by the rules of CCNodeRGBA.
class CCLayerRGBA : public CCRGBACascading<CCLayer> {
public:
    static Ref<CCLayerRGBA> node();
    bool init() override;
};

// A layer filled with one colour, drawn as a quad of four coloured corners.
class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    static Ref<CCLayerColor> node();
    static Ref<CCLayerColor> layerWithColor(const ccColor4B& color, float width, float height);
    static Ref<CCLayerColor> layerWithColor(const ccColor4B& color);
    bool init() override;
    virtual bool initWithColor(const ccColor4B& color, float width, float height);
    virtual bool initWithColor(const ccColor4B& color);

    void setContentSize(const CGSize& size) override;
    void changeWidth(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    // Recomputes the corner colours from the displayed colour and opacity.
    virtual void updateColor();
    void draw() override;

    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    const ccVertex2F* squareVertices() const { return _squareVertices; }
    const ccColor4F* squareColors() const { return _squareColors; }

protected:
    ccVertex2F _squareVertices[4];
    ccColor4F _squareColors[4];
    ccBlendFunc _blendFunc{0x0302, 0x0303};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
};

// A layer filled with a gradient from its own colour (the start) to an end
// colour along a vector.
class CCLayerGradient : public CCLayerColor {
public:
    static Ref<CCLayerGradient> node();
    static Ref<CCLayerGradient> layerWithColor(const ccColor4B& start, const ccColor4B& end);
    static Ref<CCLayerGradient> layerWithColor(const ccColor4B& start, const ccColor4B& end, const CGPoint& vector);
    bool init() override;
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CGPoint& vector);
    using CCLayerColor::initWithColor;

    void updateColor() override;

    ccColor3B startColor() const { return _realColor; }
    void setStartColor(const ccColor3B& color) { setColor(color); }
    ccColor3B endColor() const { return _endColor; }
    void setEndColor(const ccColor3B& color);
    uint8_t startOpacity() const { return _startOpacity; }
    void setStartOpacity(uint8_t opacity);
    uint8_t endOpacity() const { return _endOpacity; }
    void setEndOpacity(uint8_t opacity);
    CGPoint vector() const { return _vector; }
    void setVector(const CGPoint& vector);
    bool compressedInterpolation() const { return _compressedInterpolation; }
    void setCompressedInterpolation(bool compress);

protected:
    ccColor3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    CGPoint _vector{0, -1};
    bool _compressedInterpolation = true;
};

// Shows one of several layers at a time.
class CCLayerMultiplex : public CCLayer {
public:
    static Ref<CCLayerMultiplex> layerWithArray(const std::vector<Ref<CCLayer>>& layers);
    static Ref<CCLayerMultiplex> layerWithLayers(std::initializer_list<CCLayer*> layers);
    bool initWithArray(const std::vector<Ref<CCLayer>>& layers);
    bool initWithLayers(std::initializer_list<CCLayer*> layers);

    // Removes the shown layer with cleanup and shows layer n.
    void switchTo(uint32_t n);
    // The same, and gives up the multiplex's hold on the layer that was shown;
    // its index cannot be switched to again.
    void switchToAndReleaseMe(uint32_t n);

    uint32_t enabledLayer() const { return _enabledLayer; }
    size_t layerCount() const { return _layers.size(); }

protected:
    uint32_t _enabledLayer = 0;
    // A released layer leaves an empty slot.
    std::vector<Ref<CCLayer>> _layers;
};
