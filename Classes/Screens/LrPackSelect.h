#pragma once
// Pack selection: one tile per pack on the pages of a horizontal scroll
// layer, then the garage teaser and the like tile. A tap on an unlocked pack
// opens that pack's track selection (the layer named by its class name); a
// tap on a locked pack buzzes and shakes the tile, or opens the garage on
// the pack's required bike while that bike is locked. The page in view is
// remembered under "lastSelectedPack". In a live race it is the lobby and
// the match's listener: the start of the match leaves for the race, its end
// returns to the main menu.

#include <vector>

#include "GameEngineImageButton.h"
#include "LrMatchListener.h"
#include "LrPackSelectNode.h"
#include "LrTitledScreen.h"

class LrPackSelect : public LrTitledScreen, public LrMatchListener {
public:
    void initLayer() override;
    void show() override;
    // A tap while the match shows its waiting message closes the match.
    bool ccDown(const CGPoint& point) override;
    void ccUp(const CGPoint& point) override;
    // While shown: Back; while hidden: the selected pack's track selection answers.
    bool onBackKey() override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    void btnBackClicked(Object* sender) override;
    void btnGarageClicked(Object* sender);
    void btnGoClicked(Object* sender);
    void showMain();
    void shop();
    void startGameWithSelectedTrack();
    void setLastSelectedPack();
    void backToMainMenu();
    // Hides and shows every tile again while the layer shows (a refresh).
    void update();
    // Gives the screen its touch back; every track is playable already.
    void unlockAllTracks() { unlockTouch(); }
    void multiplayerGo();

    void multiplayerCancelled() override;
    void multiplayerDisconnected() override;

    const std::vector<Ref<LrPackSelectNode>>& packNodes() const { return _packNodes; }

    GameEngineImageButton *btnGarage = nullptr, *btnGo = nullptr;

private:
    // The locked tile's shake with a buzz; the screen stays locked meanwhile.
    void shakeTile(CCNode* tile);

    int32_t _availablePacks = 0;
    std::vector<Ref<LrPackSelectNode>> _packNodes;
    LrPackSelectNode* _nodeShop = nullptr;
    LrPackSelectNode* _nodeFacebook = nullptr;
};
