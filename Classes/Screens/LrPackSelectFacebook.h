#pragma once
// The tile inviting the player to like the maker's page: a tap records the
// like and opens the page; the like icon shows once liked. While shown it
// listens for like changes and refreshes pack selection on one, so a pack
// unlocked by the like shows unlocked at once.

#include "GameEngineFacebook.h"
#include "LrPackSelectNode.h"

class LrPackSelectFacebook : public LrPackSelectNode, public GameEngineFacebookLikeObserver {
public:
    void initLayer() override;
    void show() override;
    void hide() override;
    void setProperty(const std::string& name, CCNode* node) override;
    void facebookLikeChanged() override;
    // 4 (after opening the page) when the point lies on the preview, else 0.
    int hasHit(const CGPoint& point) override;

    GameEngineSprite* spLikeIcon = nullptr;
};
