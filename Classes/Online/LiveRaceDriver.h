#pragma once
// The live race from the command line (`--live-race NAME`): whenever the
// main menu shows and no match is open, it matchmakes under NAME, so it
// pairs only with a copy started with the same name. It is the menus'
// delegate of the match: a connection opens pack selection (the guest's
// lobby), the host's track choice waits for the guest behind a box, and the
// start of the match leaves the menus for the race. A tap on a waiting
// message or Escape cancels; after a cancel it matchmakes no more.

#include <string>

#include "CCScheduler.h"
#include "CCTouchDelegateProtocol.h"
#include "GameEngineMultiplayer.h"
#include "Object.h"

class GameEngineMessageView;
class GameEngineScene;
class LrTrackSelect;

class LiveRaceDriver : public Object,
                       public CCUpdatable,
                       public CCTouchOneByOneDelegate,
                       public GameEngineMultiplayerDelegate {
public:
    // Starts the driver for the match name; an empty name stops it.
    static void start(const std::string& matchName);
    static LiveRaceDriver* current();
    // A key from the keyboard; true when it was used (Escape while waiting).
    static bool handleKey(const std::string& key, bool down);
    // The host's track selection: when a match is connected, shows the
    // waiting box on the layer, sends the configuration and answers true
    // (the race starts when the guest is ready); false otherwise.
    static bool waitForConfiguration(LrTrackSelect* layer);

    void update(double dt) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

    void multiplayerConnected() override;
    void multiplayerCancelled() override;
    void multiplayerStartGame() override;
    void multiplayerDisconnected() override;

    bool cancelled() const { return _cancelled; }
    // Whether a waiting message could be cancelled now.
    bool waiting() const;
    void cancel();

private:
    GameEngineScene* gameScene() const;
    LrTrackSelect* shownTrackSelect() const;
    void removeWaitingBox();
    void backToMenu();

    std::string _matchName;
    bool _cancelled = false;
    bool _touchRegistered = false;
    Ref<GameEngineMessageView> _waitingBox;
    LrTrackSelect* _boxLayer = nullptr;
};
