#pragma once
// An image placed in a level, from the landscape's sprite sheet, with an
// optional static or dynamic body built from the level's shape definitions.
// The image and body exist only while the node is active; a dynamic body
// moves the image, and the node follows the body.

#include <string>

#include "CCNode.h"
#include "CCSprite.h"
#include "GameEngineLandscapeNode.h"

class GameEnginePhysicObject;
class GameEngineSpriteSheet;

class GameEngineLandscapeSprite : public GameEngineLandscapeNode {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    GameEngineLandscapeSprite();
    ~GameEngineLandscapeSprite() override;
    virtual bool initWithDict(const Value& dict, GameEngineLandscape* landscape);

    static const LandscapeParameterTable& spriteParameters();
    const LandscapeParameterTable& parameters() const override { return spriteParameters(); }

    void onCreate() override;
    void onRemove() override;
    void tick(double dt) override;
    void prefetchParts() const override;
    bool visible() const override { return _visible; }
    void setVisible(bool v) override;

    Ref<CCSprite> createSprite();
    void createPhysicObject();
    // Places another node on this one, the shift taken in this node's own
    // turned and scaled frame.
    void setTransformForAnimatedCharacter(CCNode* node, const CGPoint& shift);

    const std::string& path() const { return _path; }
    CCSprite* sprite() const { return _sprite.get(); }
    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    const std::string& spriteSheetName() const { return _spriteSheetName; }
    GameEngineSpriteSheet* spriteSheet() const { return _spriteSheet; }
    CCNode* spriteParentNode() const { return _spriteParentNode.get(); }
    void setSpriteParentNode(CCNode* n) { _spriteParentNode = n; }
    uint8_t opacity() const { return _opacity; }
    void setOpacity(uint8_t o) { _opacity = o; }
    bool dontCreateSprites() const { return _dontCreateSprites; }
    void setDontCreateSprites(bool d) { _dontCreateSprites = d; }

protected:
    std::string _path;
    Ref<CCSprite> _sprite;
    uint8_t _opacity = 0;
    GameEngineSpriteSheet* _spriteSheet = nullptr;
    Ref<GameEnginePhysicObject> _physicObject;
    bool _dontCreateSprites = false;
    Ref<CCNode> _spriteParentNode;
    std::string _spriteSheetName;
};
