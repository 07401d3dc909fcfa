#pragma once
// Track selection: one page per track of a pack on a horizontal scroll
// layer, then the garage page. A tap on a track selects it, shows
// "Loading..." and leaves menu mode, which starts the race. Every pack has
// its own layer, of the class its `className` names (LrTrackSelect1 to
// LrTrackSelect13), all built from the description "LrTrackSelect"; a layer
// shows the pack whose class name is its own (the selected pack for a class
// that no pack names) and refers to itself by that class name. In a live
// race the host's layer is the match's listener: a tapped track waits in a
// box for the guest, the start of the match begins the race, and its end
// (or a tap on the box) returns to the main menu.

#include <string>
#include <vector>

#include "GameEngineImageButton.h"
#include "GameEngineMessageView.h"
#include "GameEngineSprite.h"
#include "LrMatchListener.h"
#include "LrTitledScreen.h"
#include "LrTrackSelectPage.h"

class TrackPack;

class LrTrackSelect : public LrTitledScreen, public LrMatchListener {
public:
    // Remembers the scene's name for the layer (the class name), then reads
    // the shared description "LrTrackSelect".
    GameEngineMenuLayer* initFromDict(const std::string& fileName, const std::string& layerName) override;
    void initLayer() override;
    void show() override;
    void hide() override;
    void ccUp(const CGPoint& point) override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    void btnBackClicked(Object* sender) override;
    void btnGarageClicked(Object* sender);
    void btnFbClicked(Object* sender);
    void checkFacebook() {}
    void shop();
    void showPackSelect();
    void showMainMenu();
    void backToMainMenu();
    void showLoading();
    void startGameWithSelectedTrack();
    void startGame();
    // A tap on the waiting box: the match closes and the screen returns to
    // the main menu.
    void cancelWaiting();

    void multiplayerStartGame() override;
    void multiplayerDisconnected() override;

    // The scene's name for this layer: the pack's class name.
    const std::string& className() const { return _className; }
    // The pack whose tiles the layer shows.
    TrackPack* trackPack() const { return _trackPack; }
    const std::vector<Ref<LrTrackSelectPage>>& trackSelectPages() const { return _trackSelectPages; }
    GameEngineMessageView* loadingView() const { return _loadingView.get(); }
    // The box shown while the guest of a live race gets ready, or null.
    GameEngineMessageView* messageView() const { return _messageView.get(); }

    GameEngineSprite* spLoad = nullptr;
    GameEngineImageButton* btnGarage = nullptr;

private:
    std::string _className;
    TrackPack* _trackPack = nullptr;
    int32_t _availableTracks = 0;
    std::vector<Ref<LrTrackSelectPage>> _trackSelectPages;
    LrTrackSelectPage* _pageSelectShop = nullptr;
    Ref<GameEngineMessageView> _loadingView;
    Ref<GameEngineMessageView> _messageView;

    void removeMessageView();
};

// The classes the packs name; each is the track selection of its pack.
template <int N>
class LrTrackSelectNumbered : public LrTrackSelect {};
using LrTrackSelect1 = LrTrackSelectNumbered<1>;
using LrTrackSelect2 = LrTrackSelectNumbered<2>;
using LrTrackSelect3 = LrTrackSelectNumbered<3>;
using LrTrackSelect4 = LrTrackSelectNumbered<4>;
using LrTrackSelect5 = LrTrackSelectNumbered<5>;
using LrTrackSelect6 = LrTrackSelectNumbered<6>;
using LrTrackSelect7 = LrTrackSelectNumbered<7>;
using LrTrackSelect8 = LrTrackSelectNumbered<8>;
using LrTrackSelect9 = LrTrackSelectNumbered<9>;
using LrTrackSelect10 = LrTrackSelectNumbered<10>;
using LrTrackSelect11 = LrTrackSelectNumbered<11>;
using LrTrackSelect12 = LrTrackSelectNumbered<12>;
using LrTrackSelect13 = LrTrackSelectNumbered<13>;

// Registers LrTrackSelect1 to LrTrackSelect13 with the class registry.
void registerTrackSelectClasses();
