#pragma once
// The tap area of the tiles, cards and summary pages: a sprite's box, the
// rectangle from the sprite's own origin with its bounding box's size, lower
// edges included and upper edges not.

#include "CCSprite.h"

class LrTapArea {
public:
    // Whether the world point lies in the sprite's box; NO for a null sprite.
    static bool contains(CCSprite* sprite, const CGPoint& point);
};
