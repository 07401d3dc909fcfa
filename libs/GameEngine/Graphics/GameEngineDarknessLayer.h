#pragma once
// Darkness over the scene except where lights shine: every tick an
// off-screen texture is cleared to the darkness colour and each light's
// sprite is burnt into it (erasing darkness where the sprite is opaque); the
// texture's sprite, centred on the screen, is drawn over the scene.

#include <string>

#include "CCArray.h"
#include "CCLayer.h"
#include "CCImage.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"

class GameEngineDarknessLayerLight : public CCNode {
public:
    // The burn sprite from that frame of the frame cache (none when the
    // cache lacks it: the light then burns nothing).
    static Ref<GameEngineDarknessLayerLight> lightWithSprite(const std::string& frameName);
    bool initWithSprite(const std::string& frameName);

    CCSprite* spBurn() const { return _spBurn; }
    void setSpBurn(CCSprite* sprite) { _spBurn = sprite; }
    CCSprite* spVisibleLight() const { return _spVisibleLight; }
    void setSpVisibleLight(CCSprite* sprite) { _spVisibleLight = sprite; }

private:
    Ref<CCSprite> _spBurn;
    Ref<CCSprite> _spVisibleLight;
};

class GameEngineDarknessLayer : public CCLayer {
public:
    // Null for a scale at or below zero (the texture size divides by it).
    static Ref<GameEngineDarknessLayer> darknessLayerWithScale(float scale);
    bool initWithScale(float scale);

    using CCLayer::addChild;
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    using CCLayer::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeLight(GameEngineDarknessLayerLight* light);

    // Ticks every frame while on stage.
    void onEnter() override;
    void onExit() override;
    // Renders the darkness with every light burnt in.
    void tick(double dt);

    ccColor4F backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const ccColor4F& color) { _backgroundColor = color; }
    CCSprite* sprite() const { return _renderTexture ? _renderTexture->sprite() : nullptr; }
    CCArray* lights() const { return _lights; }
    CCRenderTexture* renderTexture() const { return _renderTexture; }
    float darknessScale() const { return _scale; }

private:
    float _scale = 1;
    Ref<CCRenderTexture> _renderTexture;
    Ref<CCArray> _lights;
    ccColor4F _backgroundColor{0, 0, 0, 1};
};
