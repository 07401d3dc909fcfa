#pragma once
// The base of a node's grid effect: while active, the node and its children
// are drawn into the grid's texture, which is then drawn deformed by blit().
// Only the parts a node drives are here; the grid effects build on it.

#include "Ref.h"

class CCNode;

class CCGridBase : public Object {
public:
    bool active() const { return _active; }
    virtual void setActive(bool active) { _active = active; }

    // Switches to a 2D projection of the window in pixels, remembering the
    // director's projection, and starts drawing into the grid.
    virtual void beforeDraw();
    // Restores the projection, applies the node's camera when dirty about its
    // anchor point, and draws the grid with blit().
    virtual void afterDraw(CCNode* target);
    // Draws the deformed grid; a plain grid base cannot.
    virtual void blit();

protected:
    bool _active = false;
    int _directorProjection = 0;
};
