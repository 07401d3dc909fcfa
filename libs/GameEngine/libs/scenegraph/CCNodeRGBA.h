#pragma once
// A node with a colour and an opacity that can cascade: with cascading on, the
// displayed value is the real value multiplied by the parent's displayed
// value, and the node passes its own displayed value on to its children.

#include "CCNode.h"
#include "CCProtocols.h"

// The cascade rules, shared by every class that implements CCRGBAProtocol on a
// node.
namespace ccRGBACascade {
// The parent's displayed opacity when it cascades, else 255.
uint8_t parentOpacity(const CCNode* node);
// The parent's displayed colour when it cascades, else white.
ccColor3B parentColor(const CCNode* node);
// real x parent / 255, truncated.
uint8_t multiply(uint8_t real, uint8_t parent);
// Sends updateDisplayedOpacity / updateDisplayedColor to every child that
// implements CCRGBAProtocol, in the children's order.
void pushOpacityToChildren(CCNode* node, uint8_t displayedOpacity);
void pushColorToChildren(CCNode* node, const ccColor3B& displayedColor);
}  // namespace ccRGBACascade

// The colour and opacity of CCRGBAProtocol on a node class Base: the real and
// displayed values and the cascade switches, by the rules above. The
// colour-cascading node and layer and the bitmap-font label are made of it.
template <class Base>
class CCRGBACascading : public Base, public CCRGBAProtocol {
public:
    uint8_t opacity() const override { return _realOpacity; }
    uint8_t displayedOpacity() const override { return _displayedOpacity; }
    void setOpacity(uint8_t opacity) override {
        _displayedOpacity = _realOpacity = opacity;
        if (_cascadeOpacityEnabled) updateDisplayedOpacity(ccRGBACascade::parentOpacity(this));
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        _displayedOpacity = ccRGBACascade::multiply(_realOpacity, parentOpacity);
        if (_cascadeOpacityEnabled) ccRGBACascade::pushOpacityToChildren(this, _displayedOpacity);
    }
    ccColor3B color() const override { return _realColor; }
    ccColor3B displayedColor() const override { return _displayedColor; }
    void setColor(const ccColor3B& color) override {
        _displayedColor = _realColor = color;
        if (_cascadeColorEnabled) updateDisplayedColor(ccRGBACascade::parentColor(this));
    }
    void updateDisplayedColor(const ccColor3B& parentColor) override {
        _displayedColor.r = ccRGBACascade::multiply(_realColor.r, parentColor.r);
        _displayedColor.g = ccRGBACascade::multiply(_realColor.g, parentColor.g);
        _displayedColor.b = ccRGBACascade::multiply(_realColor.b, parentColor.b);
        if (_cascadeColorEnabled) ccRGBACascade::pushColorToChildren(this, _displayedColor);
    }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }

protected:
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    ccColor3B _displayedColor = ccWHITE;
    ccColor3B _realColor = ccWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};

class CCNodeRGBA : public CCRGBACascading<CCNode> {
public:
    static Ref<CCNodeRGBA> node();
    bool init() override;
};
