#pragma once
// The image node of a menu description: a sprite built from one node
// dictionary of type "Sprite", added to its layer and hidden until the layer
// shows it.

#include <string>

#include "CCSprite.h"
#include "GameEngineNodeProtocol.h"
#include "Value.h"

class CCNode;

class GameEngineSprite : public CCSprite, public GameEngineNodeProtocol {
public:
    // Null when the dictionary names no image or the image does not load.
    static Ref<GameEngineSprite> spriteFromDict(const Value& dict, CCNode* target);
    bool initFromDict(const Value& dict, CCNode* target);

    void show() override { setVisible(true); }
    void hide() override { setVisible(false); }
    void setOpacity(uint8_t opacity) override { CCSprite::setOpacity(opacity); }
    using CCSprite::opacity;

    const Value& properties() const override { return _properties; }
    void setProperties(const Value& properties) override { _properties = properties; }
    CGPoint initialPosition() const override { return _initialPosition; }
    void setInitialPosition(const CGPoint& position) override { _initialPosition = position; }
    CGSize initialSize() const override { return _initialSize; }
    void setInitialSize(const CGSize& size) override { _initialSize = size; }
    float initialScale() const override { return _initialScale; }
    void setInitialScale(float scale) override { _initialScale = scale; }
    const std::string& name() const override { return _name; }
    void setName(const std::string& name) override { _name = name; }
    int32_t initialZOrder() const override { return _initialZOrder; }
    void setInitialZOrder(int32_t z) override { _initialZOrder = z; }

    CCNode* targetLayer() const { return _targetLayer; }

private:
    CCNode* _targetLayer = nullptr;
    std::string _name;
    Value _properties;
    CGPoint _initialPosition;
    CGSize _initialSize;
    int32_t _initialZOrder = 0;
    float _initialScale = 1;
};
