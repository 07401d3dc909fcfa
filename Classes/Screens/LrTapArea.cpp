/*
 * Tests a world point against a sprite's box in the sprite's own space. For a 100 by 50 box, local
 * (0, 0) hits and local (100, 10) misses.
 */
#include "LrTapArea.h"

bool LrTapArea::contains(CCSprite* sprite, const CGPoint& point) {
    if (!sprite) return false;
    const CGPoint local = sprite->convertToNodeSpace(point);
    const CGRect box = sprite->boundingBox();
    return local.x >= 0 && local.y >= 0 && local.x < box.size.width && local.y < box.size.height;
}
