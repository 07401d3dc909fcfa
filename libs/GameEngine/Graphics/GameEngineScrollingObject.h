#pragma once
// One sprite of endless side-scrolling decoration, kept in the default sheet.
// A base: subclasses place and move it through the hooks.

#include <string>

#include "CCSprite.h"
#include "Geometry.h"
#include "Ref.h"

class GameEngineScrollingObject : public Object {
public:
    static Ref<GameEngineScrollingObject> scrollingObject();
    virtual bool init();

    // Shows the frame (a new sprite on first use) in the default sheet at
    // zOrder. A frame the cache lacks leaves the object inactive.
    void activateWithFrameName(const std::string& frameName);
    void activateWithFrameName(const std::string& frameName, const CGPoint& at);
    virtual void activate() {}
    virtual void activateAt(const CGPoint&) {}
    virtual void tick(double) {}
    float getWorldEndX() const;
    void deactivate();

    CCSprite* sprite() const { return _sprite; }
    bool isActive() const { return _isActive; }
    const CGSize& size() const { return _size; }
    const CGPoint& worldPos() const { return _worldPos; }
    void setWorldPos(const CGPoint& p) { _worldPos = p; }
    int32_t zOrder() const { return _zOrder; }
    void setZOrder(int32_t z) { _zOrder = z; }

private:
    bool show(const std::string& frameName);

    CGPoint _worldPos;
    Ref<CCSprite> _sprite;
    bool _isActive = false;
    CGSize _size;
    int32_t _zOrder = 0;
};
