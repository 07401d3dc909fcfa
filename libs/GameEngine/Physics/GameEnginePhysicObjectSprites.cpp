// Physic objects made to fit sprites: a box fixture matching a sprite, and a
// sprite split into a grid of box bodies.

#include <cmath>

#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicShapeValidator.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

// Lays one box fixture over the sprite's texture rectangle, scaled by the sprite's scale and the
// given factors and then by 0.125, with the sprite's anchor at the body origin. For example, a 64
// by 32 rectangle with scale 1, factors 1 and anchor (0.5, 0.5) gives w 8, h 4 and corners
// (-4,-2), (4,-2), (4,2), (-4,2). Nothing changes when the sprite or body is null.
void GameEnginePhysicObject::createFixtureForSprite(CCSprite* sprite, float widthScale, float heightScale,
                                                    bool destroyOtherFixtures, int filterGroupIndex,
                                                    bool resetSpriteScale, bool invertRotation) {
    if (!sprite || !_body) return;
    // The fixture is laid out on the unturned body at the origin.
    setRot(0);
    // The position is kept here and put back after the fixture is added, so the body ends where it
    // started.
    const CGPoint position = getPos();
    setPos(CGPointZero);
    if (destroyOtherFixtures) destroyAllFixtures();
    // Runs before the scale is read, so a reset sprite is measured at scale 1.
    if (resetSpriteScale) sprite->setScale(1);
    const CGRect& rect = sprite->textureRect();
    const float w = sprite->scaleX() * (widthScale * float(rect.size.width) * 0.125f);
    const float h = sprite->scaleY() * (heightScale * float(rect.size.height) * 0.125f);
    const float ax = float(sprite->anchorPoint().x), ay = float(sprite->anchorPoint().y);
    const b2Vec2 corners[4] = {b2Vec2(-w * ax, -h * ay), b2Vec2(w * (1 - ax), -h * ay),
                               b2Vec2(w * (1 - ax), h * (1 - ay)), b2Vec2(-w * ax, h * (1 - ay))};
    b2PolygonShape box;
    const char* why = nullptr;
    // A refused polygon, such as one from a zero scale, only logs; rotation, position and both
    // flags below are still set.
    if (GameEnginePhysicShapeValidator::makePolygon(box, corners, 4, &why))
        addPolygonWithGroup(box, 0.5f, 0.3f, 0.1f, false, filterGroupIndex);
    else
        VMLog("GameEnginePhysicObject: Ignoring invalid polygon (%s)", why);
    // The object's earlier rotation is not restored; the sprite's rotationX replaces it, negated
    // when invertRotation is set.
    const float rotation = sprite->rotationX();
    setRot(invertRotation ? -rotation : rotation);
    setPos(position);
    _enableSpriteRotation = true;
    _enableSpriteUpdate = true;
}

// Uses the object's own sprite and never inverts its rotation.
void GameEnginePhysicObject::createFixtureForAttachedSpriteWithWidthScale(float widthScale, float heightScale,
                                                                          bool destroyOtherFixtures,
                                                                          int filterGroupIndex,
                                                                          bool resetSpriteScale) {
    createFixtureForSprite(_sprite.get(), widthScale, heightScale, destroyOtherFixtures, filterGroupIndex,
                           resetSpriteScale, false);
}

// The sprite argument is only checked for null; cells, textures and scales all come from this
// object's sprite. Grids of zero, negative or more than 65536 cells give an empty list.
std::vector<Ref<GameEnginePhysicObject>> GameEnginePhysicObject::objectsFromSprite(
    CCSprite* sprite, CCNode* parent, int xElements, int yElements, const CGRect& boundingBox, float density,
    float friction, float restitution, bool isSensor, const std::string& withSprites) {
    std::vector<Ref<GameEnginePhysicObject>> made;
    // The grid is cut from this object's own image.
    CCSprite* source = _sprite.get();
    if (!sprite || !source) {
        VMLog("objectsFromSpriteWithXElements: object has no sprite!");
        return made;
    }
    if (xElements <= 0 || yElements <= 0 || int64_t(xElements) * yElements > 65536) return made;
    const int X = xElements, Y = yElements;
    const CGRect box = source->boundingBox();
    const double cellW = box.size.width / X, cellH = box.size.height / Y;
    // Only a Y scale of exactly -1 counts as upside down.
    const bool flipped = source->scaleY() == -1;
    const CGRect rect = source->textureRect();
    const double texW = rect.size.width / X, texH = rect.size.height / Y;
    GameEngineMath* math = GameEngineMath::Instance();
    for (int i = 0; i < X; ++i) {
        for (int k = 0; k < Y; ++k) {
            // k counts rows down from the top: a 100 by 50 box at (0,0) cut 2 by 2 has cells 50 by
            // 25, and cell (0,0) is centred at (25, 37.5).
            const CGPoint centre{box.origin.x + (i + 0.5) * cellW, box.origin.y + box.size.height - (k + 0.5) * cellH};
            // Cells whose centre lies outside boundingBox are skipped, and so are cells whose body
            // cannot be made (next step).
            if (!math->rectContainsPoint(boundingBox, centre)) continue;
            auto object = objectWithDelegate(nullptr, world(), nullptr);
            if (!object->createBoxBody(world(), centre, float(cellW * 0.5), float(cellH * 0.5), density, friction,
                                       restitution, false, isSensor))
                continue;
            // Frame index, row by row from the top: with X=2, Y=2, cell (1,0) is 1, or 2 when
            // flipped.
            const int index = flipped ? (X * Y - 1 - i) - X * k : i + X * k;
            Ref<CCSprite> piece;
            if (!withSprites.empty()) {
                if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet())
                    piece = sheet->spriteWithFrame(withSprites + std::to_string(index) + ".png", centre);
            } else {
                // Rows run from the top of the texture rectangle, or from its
                // bottom when the image is shown upside down.
                const int row = flipped ? Y - 1 - k : k;
                piece = CCSprite::spriteWithTexture(
                    source->texture(), CGRect{{rect.origin.x + i * texW, rect.origin.y + row * texH}, {texW, texH}});
                if (piece) {
                    piece->setPosition(centre);
                    if (parent) parent->addChild(piece.get());
                }
            }
            if (piece) {
                piece->setScaleX(source->scaleX());
                piece->setScaleY(-source->scaleY());
                object->setSprite(piece.get());
            }
            // An object is returned even when no sprite piece could be made for it.
            made.push_back(object);
        }
    }
    return made;
}
