#pragma once
// The label node of a menu description: a bitmap-font label placed inside an
// authored box with margins, aligned left, centre or right and top, centre
// or bottom. It is added to its layer hidden; the layer shows it.

#include <cstdint>
#include <string>

#include "CCLabelBMFont.h"
#include "GameEngineNodeProtocol.h"
#include "Value.h"

class GameEngineLabel : public CCLabelBMFont, public GameEngineNodeProtocol {
public:
    // Null when the node names no font or the font does not load.
    static Ref<GameEngineLabel> labelFromDict(const Value& dict, CCNode* target);
    bool initFromDict(const Value& dict, CCNode* target);

    void show() override { setVisible(true); }
    void hide() override { setVisible(false); }
    void setOpacity(uint8_t opacity) override { CCLabelBMFont::setOpacity(opacity); }
    using CCLabelBMFont::opacity;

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
