/*
 * Runs the like tile: it binds its own preview and like icon, listens for like changes only
 * between show and hide, and on a change asks the pack selection layer to refresh its tiles.
 */
#include "LrPackSelectFacebook.h"

#include "GameEngineScene.h"
#include "LrFade.h"
#include "LrPackSelect.h"

void LrPackSelectFacebook::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spPreview", &LrPackSelectFacebook::spPreview),
                                               menuMember("spLikeIcon", &LrPackSelectFacebook::spLikeIcon)};
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrPackSelectFacebook::initLayer() {
    GameEngineMenuLayer::initLayer();
    setScale(1.0f);
}

void LrPackSelectFacebook::show() {
    // Calls the menu layer's show directly, so the pack tile's visibility logic never runs and
    // spPreview stays the bound sprite.
    GameEngineMenuLayer::show();
    LrFade::fadeInNodes(this);
    if (spLikeIcon) spLikeIcon->setVisible(GameEngineFacebook::Instance()->hasLiked("Quorvantis"));
    GameEngineFacebook::Instance()->registerFacebookLikeChangedObserver(this);
}

void LrPackSelectFacebook::hide() {
    GameEngineMenuLayer::hide();
    GameEngineFacebook::Instance()->unRegisterFacebookLikeChangedObserver(this);
}

void LrPackSelectFacebook::facebookLikeChanged() {
    if (GameEngineScene* scene = sceneDelegate())
        if (auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"))) packs->update();
}

int LrPackSelectFacebook::hasHit(const CGPoint& point) {
    if (!LrTapArea::contains(spPreview, point)) return 0;
    // The like starts inside the hit test; ccUp takes no further action on code 4.
    GameEngineFacebook::Instance()->initiateLike("Quorvantis");
    return 4;
}
