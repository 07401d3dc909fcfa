#pragma once
// What the three kinds of menu node (sprite, label, image button) share: the
// values read from the menu description, which a menu layer restores each
// time it shows, and showing and hiding.

#include <cstdint>
#include <string>

#include "Geometry.h"
#include "Value.h"

class GameEngineNodeProtocol {
public:
    virtual ~GameEngineNodeProtocol() = default;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;

    virtual const Value& properties() const = 0;
    virtual void setProperties(const Value& properties) = 0;
    virtual CGPoint initialPosition() const = 0;
    virtual void setInitialPosition(const CGPoint& position) = 0;
    virtual CGSize initialSize() const = 0;
    virtual void setInitialSize(const CGSize& size) = 0;
    virtual float initialScale() const = 0;
    virtual void setInitialScale(float scale) = 0;
    virtual const std::string& name() const = 0;
    virtual void setName(const std::string& name) = 0;
    virtual int32_t initialZOrder() const = 0;
    virtual void setInitialZOrder(int32_t z) = 0;
};
