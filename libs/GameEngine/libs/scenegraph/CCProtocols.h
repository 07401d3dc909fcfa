#pragma once
// Small interfaces shared by drawn nodes: colour and opacity with cascading,
// the blend function, and the texture of a textured node.

#include <cstdint>

#include "ccTypes.h"

class CCTexture2D;

// Colour and opacity, each kept twice: the real value the program set and the
// displayed value drawing uses, which cascading parents multiply into.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual ccColor3B color() const = 0;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual ccColor3B displayedColor() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) = 0;

    virtual uint8_t opacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual uint8_t displayedOpacity() const = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;
};

// Optional part of the colour interface: whether the colour is premultiplied
// by the opacity when drawn.
class CCOpacityModifyRGBProtocol {
public:
    virtual ~CCOpacityModifyRGBProtocol() = default;
    virtual void setOpacityModifyRGB(bool modify) = 0;
    virtual bool doesOpacityModifyRGB() const = 0;
};

// The source and destination GL blend factors of a drawn node.
class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual ccBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(const ccBlendFunc& blendFunc) = 0;
};

// The texture of a textured node.
class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* texture() const = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};
