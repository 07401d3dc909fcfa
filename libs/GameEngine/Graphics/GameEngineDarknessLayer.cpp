/*
 * Draws darkness into an off-screen texture and burns lights into it. Lights added as children are
 * kept in _lights with their scale divided by the layer's scale. While the layer is on stage, each
 * tick clears the texture to _backgroundColor and visits every light's burn sprite at the light's
 * place in texture space. initWithScale must succeed first, since tick uses _renderTexture and
 * _lights.
 */
#include "GameEngineDarknessLayer.h"

#include <GLES2/gl2.h>

#include "CCSpriteFrameCache.h"
#include "GameEngineDevice.h"
#include "Log.h"

Ref<GameEngineDarknessLayerLight> GameEngineDarknessLayerLight::lightWithSprite(const std::string& frameName) {
    Ref<GameEngineDarknessLayerLight> light = makeRef<GameEngineDarknessLayerLight>();
    return light->initWithSprite(frameName) ? light : nullptr;
}

bool GameEngineDarknessLayerLight::initWithSprite(const std::string& frameName) {
    if (!CCNode::init()) return false;
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    // Without the frame the light has no burn sprite, and tick skips it.
    _spBurn = frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
    if (_spBurn) {
        _spBurn->setAnchorPoint(CGPointMake(0.5, 0.5));
        // The result is dst * (1 - src alpha), so where the sprite is opaque, the darkness colour
        // and alpha go to zero.
        _spBurn->setBlendFunc(ccBlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    }
    return true;
}

Ref<GameEngineDarknessLayer> GameEngineDarknessLayer::darknessLayerWithScale(float scale) {
    Ref<GameEngineDarknessLayer> layer = makeRef<GameEngineDarknessLayer>();
    return layer->initWithScale(scale) ? layer : nullptr;
}

bool GameEngineDarknessLayer::initWithScale(float scale) {
    if (!(scale > 0)) {
        VMLog("GameEngineDarknessLayer: scale %g is not above 0", double(scale));
        return false;
    }
    if (!CCLayer::init()) return false;
    _scale = scale;
    _backgroundColor = ccColor4F{0, 0, 0, 1};
    _lights = CCArray::array();
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGSize screen = device->logicalScreenSize();
    // Example: a 480x320 screen at scale 2 gives (490 / 2, 330 / 2) = 245x165 texels.
    const int32_t w = int32_t((screen.width + 10) / scale), h = int32_t((screen.height + 10) / scale);
    _renderTexture = CCRenderTexture::renderTextureWithWidth(std::max(w, 1), std::max(h, 1));
    if (!_renderTexture) return false;
    CCSprite* sprite = _renderTexture->sprite();
    // The smaller texture is magnified by scale so it covers the screen.
    sprite->setScale(scale);
    sprite->setPosition(device->logicalScreenCenter());
    sprite->texture()->setAntiAliasTexParameters();
    // This calls the base class directly, so the render texture is never checked for being a
    // light.
    CCLayer::addChild(_renderTexture, 0, 0);
    return true;
}

void GameEngineDarknessLayer::onEnter() {
    CCLayer::onEnter();
    schedule(schedule_selector(GameEngineDarknessLayer::tick));
}

void GameEngineDarknessLayer::onExit() {
    unschedule(schedule_selector(GameEngineDarknessLayer::tick));
    CCLayer::onExit();
}

void GameEngineDarknessLayer::addChild(CCNode* child, int64_t z, int64_t tag) {
    CCLayer::addChild(child, z, tag);
    if (auto* light = dynamic_cast<GameEngineDarknessLayerLight*>(child)) {
        _lights->addObject(light);
        // Example: at layer scale 2, a light of scale 1 becomes 0.5, so its burn drawn into the
        // half-size texture and then magnified shows at full size.
        light->setScaleX(light->scaleX() / _scale);
        light->setScaleY(light->scaleY() / _scale);
    }
}

void GameEngineDarknessLayer::removeChild(CCNode* child, bool cleanup) {
    if (auto* light = dynamic_cast<GameEngineDarknessLayerLight*>(child)) _lights->removeObject(light);
    CCLayer::removeChild(child, cleanup);
}

void GameEngineDarknessLayer::removeLight(GameEngineDarknessLayerLight* light) {
    if (!light) return;
    // Keeps the light alive for the rest of the call in case _lights held the last reference.
    Ref<GameEngineDarknessLayerLight> keep = light;
    _lights->removeObject(light);
    // Only the visible sprite leaves the layer; the light node stays a child.
    if (CCSprite* visible = light->spVisibleLight()) CCLayer::removeChild(visible, true);
}

void GameEngineDarknessLayer::tick(double) {
    const float height = float(GameEngineDevice::Instance()->logicalScreenSize().height);
    _renderTexture->beginWithClear(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b, _backgroundColor.a);
    for (size_t i = 0; i < _lights->count(); ++i) {
        auto* light = static_cast<GameEngineDarknessLayerLight*>(_lights->objectAtIndex(i));
        CCSprite* burn = light->spBurn();
        if (!burn) continue;
        // y is flipped into the texture's rows and the burn is mirrored by the negative scaleY.
        // Example: with height 320 and scale 2, a light at (100, 60) burns at (50, 130).
        burn->setPosition(CGPointMake(light->position().x / _scale, (height - light->position().y) / _scale));
        burn->setScaleX(light->scaleX());
        burn->setScaleY(-light->scaleY());
        burn->visit();
    }
    _renderTexture->end();
}
