#pragma once
// Pack selection: one tile per pack on the pages of a horizontal scroll
// layer, then the garage teaser and the like tile. A tap on an unlocked pack
// opens that pack's track selection (the layer named by its class name); a
// tap on a locked pack buzzes and shakes the tile, or opens the garage on
// the pack's required bike while that bike is locked. The page in view is
// remembered under "lastSelectedPack".

#include <vector>

#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScrollLayer.h"
#include "LrPackSelectNode.h"


class LrPackSelect : public GameEngineMenuLayer {
public:
    void initLayer() override;
    void show() override;
    void hide() override;
    void onEnter() override;
    bool ccDown(const CGPoint& point) override;
    void ccUp(const CGPoint& point) override;
    bool onBackKey() override;
    bool onControllerKeyDown(int key) override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    void btnBackClicked(Object* sender);
    void btnGarageClicked(Object* sender);
    void btnGoClicked(Object* sender);
    void clickAnimation(CCNode* node, SEL_CallFunc method, float scale);
    void unlockTouch() { _touchLocked = false; }
    void showMain();
    void shop();
    void startGameWithSelectedTrack();
    void setLastSelectedPack();
    void backToMainMenu();
    // Hides and shows every tile again while the layer shows (a refresh).
    void update();
    void multiplayerGo();

    GameEngineScrollLayer* scrollLayer() const { return _scrollLayer.get(); }
    const std::vector<Ref<LrPackSelectNode>>& packNodes() const { return _packNodes; }
    bool touchLocked() const { return _touchLocked; }

    GameEngineImageButton *btnBack = nullptr, *btnGarage = nullptr, *btnGo = nullptr;
    GameEngineLabel* lbTitle = nullptr;

private:
    void moveTitleUp(double duration);

    Ref<GameEngineScrollLayer> _scrollLayer;
    int32_t _availablePacks = 0;
    std::vector<Ref<LrPackSelectNode>> _packNodes;
    bool _touchLocked = false;
    LrPackSelectNode* _nodeShop = nullptr;
    LrPackSelectNode* _nodeFacebook = nullptr;
};
