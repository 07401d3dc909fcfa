#pragma once
// One feather of a shredded bird: a small sprite of the default sheet that
// is launched from the bird, drifts down with a spin and is made once, so a
// shredding allocates nothing.

#include "CCSprite.h"
#include "Geometry.h"
#include "Ref.h"

class Feather : public Object {
public:
    // A new inactive feather showing the frame "feather.png" (no sprite when
    // the frame is missing; such a feather never flies).
    static Ref<Feather> feather();
    bool init();

    // Launches the feather at the point; nothing when it is already active.
    void activateWithWorldPos(const CGPoint& pos);
    // Moves an active feather one tick.
    void tick(double dt);
    // Takes the sprite off its parent (no cleanup) when active or forced and
    // marks the feather inactive.
    void deactivate(bool force);
    CGPoint getWorldPos() const { return _worldPos; }

    CCSprite* sprite() const { return _sprite.get(); }
    bool isActive() const { return _isActive; }
    CGPoint velocity() const { return _velocity; }
    float rotation() const { return _rotation; }

private:
    Ref<CCSprite> _sprite;
    bool _isActive = false;
    CGPoint _worldPos{0, 0};
    CGPoint _velocity{0, 0};
    float _rotation = 0;
};
