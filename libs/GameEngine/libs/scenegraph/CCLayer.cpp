/*
 * Layers of the scene graph. CCLayer holds touch and accelerometer settings and registers them
 * with the shared touch dispatcher and accelerometer only while it runs: onEnter and
 * onEnterTransitionDidFinish register, onExit unregisters, and each setter re-registers when the
 * layer is running. CCLayerRGBA adds colour and opacity starting at opaque white without
 * cascading. CCLayerColor draws one quad of four vertices whose per-vertex colours updateColor
 * recomputes after each colour, opacity or size change; CCLayerGradient overrides updateColor to
 * blend a start and an end colour along a direction. CCLayerMultiplex keeps a list of layers and
 * has exactly one of them as its child.
 */
#include "CCLayer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "Assert.h"
#include "CCAccelerometer.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCNodeRGBA.h"
#include "CCShaderCache.h"
#include "CCTouchDispatcher.h"
#include "DeviceProfile.h"
#include "ccGLStateCache.h"

// ---------------------------------------------------------------------------
// CCLayer

Ref<CCLayer> CCLayer::node() {
    Ref<CCLayer> layer(new CCLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

bool CCLayer::init() {
    if (!CCNode::init()) return false;
    // Centre anchor, while ignoring the anchor for position lets the position place the layer's
    // origin.
    setAnchorPoint(CGPointMake(0.5, 0.5));
    CGSize size = CCDirector::sharedDirector()->winSize();
    // A plain layer on a tablet spans half the window in each dimension.
    if (DeviceProfile::current().isPad) {
        size.width *= 0.5;
        size.height *= 0.5;
    }
    setContentSize(size);
    setIgnoreAnchorPointForPosition(true);
    // A new layer starts with touches and accelerometer off, priority 0 and the mode that
    // registers a standard delegate.
    _touchEnabled = false;
    _accelerometerEnabled = false;
    _touchPriority = 0;
    _touchMode = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher();
    // Without a dispatcher nothing is registered, though the enabled flag stays set.
    if (!dispatcher) return;
    // Only the low 32 bits of the priority reach the dispatcher.
    auto priority = static_cast<int32_t>(_touchPriority);
    // A nonzero touch mode registers a targeted delegate with true as its third argument;
    // otherwise a standard delegate.
    if (_touchMode)
        dispatcher->addTargetedDelegate(this, priority, true);
    else
        dispatcher->addStandardDelegate(this, priority);
}

void CCLayer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    // While the layer is not running only the flag changes; onEnter or onExit applies it later.
    if (!_isRunning) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void CCLayer::setTouchPriority(int64_t priority) {
    if (_touchPriority == priority) return;
    _touchPriority = priority;
    // Turning touches off and on again removes the delegate and adds it back with the new
    // priority; while not running both calls only flip the flag.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setTouchMode(int32_t mode) {
    // Every nonzero mode means the targeted delegate, so changing the mode from 1 to 2 does
    // nothing.
    bool oneByOne = mode != 0;
    if (_touchMode == oneByOne) return;
    _touchMode = oneByOne;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    if (!_isRunning) return;
    CCAccelerometer* accelerometer = CCAccelerometer::sharedAccelerometer();
    // Enabling takes the shared accelerometer from whichever layer held it; disabling clears it
    // only when this layer still holds it.
    if (enabled)
        accelerometer->setDelegate(this);
    else if (accelerometer->delegate() == this)
        accelerometer->setDelegate(nullptr);
}

void CCLayer::setAccelerometerInterval(float seconds) {
    // The interval is set on the shared accelerometer, for every layer that uses it, and is not
    // stored in the layer; it applies whether or not the layer runs.
    CCAccelerometer::sharedAccelerometer()->setUpdateInterval(static_cast<double>(seconds));
}

void CCLayer::onEnter() {
    // The layer registers before CCNode::onEnter runs, so before its children enter.
    if (_touchEnabled) registerWithTouchDispatcher();
    CCNode::onEnter();
}

void CCLayer::onEnterTransitionDidFinish() {
    // The accelerometer is taken only once the entering transition is done, not in onEnter.
    if (_accelerometerEnabled) CCAccelerometer::sharedAccelerometer()->setDelegate(this);
    CCNode::onEnterTransitionDidFinish();
}

void CCLayer::onExit() {
    if (_touchEnabled) {
        if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
            dispatcher->removeDelegate(this);
    }
    if (_accelerometerEnabled) {
        // Another layer may have taken the accelerometer since; leave it there.
        CCAccelerometer* accelerometer = CCAccelerometer::sharedAccelerometer();
        if (accelerometer->delegate() == this) accelerometer->setDelegate(nullptr);
    }
    CCNode::onExit();
}

// The base version asserts, so a layer using the targeted mode must override it; with assertions
// off it claims every touch by returning true.
bool CCLayer::ccTouchBegan(CCTouch*, CCEvent*) {
    VM_ASSERT(false, "Layer#ccTouchBegan override me");
    return true;
}

// ---------------------------------------------------------------------------
// CCLayerRGBA

Ref<CCLayerRGBA> CCLayerRGBA::node() {
    Ref<CCLayerRGBA> layer(new CCLayerRGBA());
    if (!layer->init()) return nullptr;
    return layer;
}

bool CCLayerRGBA::init() {
    if (!CCLayer::init()) return false;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

// ---------------------------------------------------------------------------
// CCLayerColor

Ref<CCLayerColor> CCLayerColor::node() {
    Ref<CCLayerColor> layer(new CCLayerColor());
    if (!layer->init()) return nullptr;
    return layer;
}

Ref<CCLayerColor> CCLayerColor::layerWithColor(const ccColor4B& color, float width, float height) {
    Ref<CCLayerColor> layer(new CCLayerColor());
    if (!layer->initWithColor(color, width, height)) return nullptr;
    return layer;
}

Ref<CCLayerColor> CCLayerColor::layerWithColor(const ccColor4B& color) {
    Ref<CCLayerColor> layer(new CCLayerColor());
    if (!layer->initWithColor(color)) return nullptr;
    return layer;
}

bool CCLayerColor::init() {
    // A transparent black quad over the whole window; initWithColor sets the size after
    // CCLayer::init, so the tablet halving does not apply.
    CGSize size = CCDirector::sharedDirector()->winSize();
    return initWithColor(ccc4(0, 0, 0, 0), float(size.width), float(size.height));
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    CGSize size = CCDirector::sharedDirector()->winSize();
    return initWithColor(color, float(size.width), float(size.height));
}

bool CCLayerColor::initWithColor(const ccColor4B& color, float width, float height) {
    if (!CCLayerRGBA::init()) return false;
    // Source alpha blending, for colours that are not premultiplied.
    _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    for (ccVertex2F& v : _squareVertices) v = ccVertex2F{0, 0};
    // updateColor is virtual: for a CCLayerGradient it runs the gradient version, so the
    // gradient's fields must already be set before this call.
    updateColor();
    // The quad takes the full given size, also on a tablet.
    setContentSize(CGSizeMake(width, height));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

// The corners go in triangle-strip order: 0 at (0,0), 1 at (w,0), 2 at (0,h), 3 at (w,h); a 100 x
// 50 layer gives (0,0), (100,0), (0,50), (100,50).
void CCLayerColor::setContentSize(const CGSize& size) {
    _squareVertices[1].x = float(size.width);
    _squareVertices[2].y = float(size.height);
    _squareVertices[3].x = float(size.width);
    _squareVertices[3].y = float(size.height);
    _squareVertices[0] = ccVertex2F{0, 0};
    _squareVertices[1].y = 0;
    _squareVertices[2].x = 0;
    CCLayerRGBA::setContentSize(size);
}

// Sets both width and height, despite the name.
void CCLayerColor::changeWidth(float width, float height) { setContentSize(CGSizeMake(width, height)); }

void CCLayerColor::changeWidth(float width) { setContentSize(CGSizeMake(width, _contentSize.height)); }

void CCLayerColor::changeHeight(float height) { setContentSize(CGSizeMake(_contentSize.width, height)); }

// Every corner gets the same colour; bytes become 0...1, so 128 becomes about 0.502.
void CCLayerColor::updateColor() {
    for (ccColor4F& c : _squareColors) {
        c.r = _displayedColor.r / 255.0f;
        c.g = _displayedColor.g / 255.0f;
        c.b = _displayedColor.b / 255.0f;
        c.a = _displayedOpacity / 255.0f;
    }
}

void CCLayerColor::draw() {
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    // The vertex and colour arrays are read straight from the layer's memory, with no buffer
    // object, and drawn as two triangles.
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _squareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);

    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ccDrawCallCount += 1;
}

void CCLayerColor::setColor(const ccColor3B& color) {
    // The base setter updates the displayed colour first, which updateColor then reads.
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(uint8_t opacity) {
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

// ---------------------------------------------------------------------------
// CCLayerGradient

Ref<CCLayerGradient> CCLayerGradient::node() {
    Ref<CCLayerGradient> layer(new CCLayerGradient());
    if (!layer->init()) return nullptr;
    return layer;
}

Ref<CCLayerGradient> CCLayerGradient::layerWithColor(const ccColor4B& start, const ccColor4B& end) {
    Ref<CCLayerGradient> layer(new CCLayerGradient());
    if (!layer->initWithColor(start, end)) return nullptr;
    return layer;
}

Ref<CCLayerGradient> CCLayerGradient::layerWithColor(const ccColor4B& start, const ccColor4B& end,
                                                     const CGPoint& vector) {
    Ref<CCLayerGradient> layer(new CCLayerGradient());
    if (!layer->initWithColor(start, end, vector)) return nullptr;
    return layer;
}

// Opaque black to opaque black.
bool CCLayerGradient::init() { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end) {
    // The default direction (0,-1) puts the start colour at the top and the end colour at the
    // bottom.
    return initWithColor(start, end, CGPointMake(0, -1));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end, const CGPoint& vector) {
    _endColor = ccc3(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _vector = vector;
    // These fields are set before CCLayerColor::initWithColor because that call runs the
    // gradient's updateColor.
    _compressedInterpolation = true;
    // The layer's own opacity is 255; the start's alpha lives in the start
    // opacity.
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

void CCLayerGradient::updateColor() {
    CCLayerColor::updateColor();

    float h = static_cast<float>(std::sqrt(_vector.x * _vector.x + _vector.y * _vector.y));
    // A zero vector leaves the plain colour from CCLayerColor::updateColor, which uses the layer's
    // opacity and not the start or end opacity.
    if (h == 0) return;

    const float c = 1.4142135f;  // sqrt(2)
    CGPoint u = CGPointMake(_vector.x / h, _vector.y / h);
    // For u = (0,-1) plain interpolation gives start weights of about 0.146 at the bottom corners
    // and 0.854 at the top; compressed, h2 is 1 and u becomes (0,-1.414), giving exactly 0 and 1.
    if (_compressedInterpolation) {
        // Stretch so the ends reach the quad's corners in any direction.
        float h2 = 1 / (std::fabs(static_cast<float>(u.x)) + std::fabs(static_cast<float>(u.y)));
        u = CGPointMake(u.x * (h2 * c), u.y * (h2 * c));
    }

    // The layer's opacity scales both ends: a start opacity of 200 at layer opacity 128 gives an
    // alpha of about 0.394.
    float opacityf = _displayedOpacity / 255.0f;
    ccColor4F S{_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                _startOpacity * opacityf / 255.0f};
    ccColor4F E{_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacityf / 255.0f};

    const float ux = static_cast<float>(u.x), uy = static_cast<float>(u.y);
    // t[i] is the start colour's weight at corner i, in the corner order of the vertices; each
    // colour is E + (S - E) * t.
    const float t[4] = {(c + ux + uy) / (2.0f * c), (c - ux + uy) / (2.0f * c), (c + ux - uy) / (2.0f * c),
                        (c - ux - uy) / (2.0f * c)};
    for (int i = 0; i < 4; ++i) {
        _squareColors[i].r = E.r + (S.r - E.r) * t[i];
        _squareColors[i].g = E.g + (S.g - E.g) * t[i];
        _squareColors[i].b = E.b + (S.b - E.b) * t[i];
        _squareColors[i].a = E.a + (S.a - E.a) * t[i];
    }
}

void CCLayerGradient::setEndColor(const ccColor3B& color) {
    // Each gradient setter recomputes the corner colours at once.
    _endColor = color;
    updateColor();
}

void CCLayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void CCLayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void CCLayerGradient::setVector(const CGPoint& vector) {
    _vector = vector;
    updateColor();
}

void CCLayerGradient::setCompressedInterpolation(bool compress) {
    _compressedInterpolation = compress;
    updateColor();
}

// ---------------------------------------------------------------------------
// CCLayerMultiplex

Ref<CCLayerMultiplex> CCLayerMultiplex::layerWithArray(const std::vector<Ref<CCLayer>>& layers) {
    Ref<CCLayerMultiplex> multiplex(new CCLayerMultiplex());
    if (!multiplex->initWithArray(layers)) return nullptr;
    return multiplex;
}

Ref<CCLayerMultiplex> CCLayerMultiplex::layerWithLayers(std::initializer_list<CCLayer*> layers) {
    Ref<CCLayerMultiplex> multiplex(new CCLayerMultiplex());
    if (!multiplex->initWithLayers(layers)) return nullptr;
    return multiplex;
}

bool CCLayerMultiplex::initWithArray(const std::vector<Ref<CCLayer>>& layers) {
    if (!CCLayer::init()) return false;
    VM_ASSERT(!layers.empty() && layers.front(), "MultiplexLayer needs a first layer");
    _layers = layers;
    _enabledLayer = 0;
    // Only the first layer becomes a child; the others wait for switchTo.
    addChild(_layers[0]);
    return true;
}

bool CCLayerMultiplex::initWithLayers(std::initializer_list<CCLayer*> layers) {
    std::vector<Ref<CCLayer>> array;
    array.reserve(5);
    for (CCLayer* layer : layers) {
        // The list ends at the first null.
        if (!layer) break;
        array.emplace_back(layer);
    }
    return initWithArray(array);
}

void CCLayerMultiplex::switchTo(uint32_t n) {
    VM_ASSERT(n < _layers.size(), "Invalid index in MultiplexLayer switchTo message");
    // A slot given up by switchToAndReleaseMe holds no layer to show.
    VM_ASSERT(_layers[n], "Invalid index in MultiplexLayer switchTo message: the layer was released");
    // The shown layer is removed before the new one is added; switching to the index already shown
    // removes that layer and adds it again.
    removeChild(_layers[_enabledLayer], true);
    _enabledLayer = n;
    addChild(_layers[n]);
}

void CCLayerMultiplex::switchToAndReleaseMe(uint32_t n) {
    VM_ASSERT(n < _layers.size(), "Invalid index in MultiplexLayer switchTo message");
    VM_ASSERT(_layers[n] && n != _enabledLayer,
              "Invalid index in MultiplexLayer switchTo message: the layer was released");
    removeChild(_layers[_enabledLayer], true);
    // The released slot holds null from now on, so switchTo on that index asserts; this is why n
    // must differ from the shown index.
    _layers[_enabledLayer] = nullptr;
    _enabledLayer = n;
    addChild(_layers[n]);
}
