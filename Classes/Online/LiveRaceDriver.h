#pragma once
// The live race from the command line (`--live-race NAME`): whenever the
// main menu shows and no match is open, it matchmakes under NAME on the
// menu's behalf, so it pairs only with a copy started with the same name.
// With `--live-invite PLAYER` it invites that player instead, and with
// `--live-accept` it joins the match of whoever invites this copy's player.
// The screens listen to the match themselves: the main menu while it shows
// (a connection takes it to pack selection as Play does), then the lobby
// and the host's track selection, then the race. A tap on a waiting message
// or Escape cancels; after a cancel it matchmakes no more.

#include <string>

#include "CCScheduler.h"
#include "CCTouchDelegateProtocol.h"
#include "Object.h"

class GameEngineScene;
class LrTrackSelect;

class LiveRaceDriver : public Object, public CCUpdatable, public CCTouchOneByOneDelegate {
public:
    // Starts the driver for the match name; an empty name stops it.
    static void start(const std::string& matchName);
    // Starts it inviting the player with that id to a match of its own, as
    // if the player had chosen that friend in the game service's application.
    static void startInviting(const std::string& playerID);
    // Starts it accepting invitations that name this copy's player: it
    // listens on the local network once signed in and, whenever the main
    // menu shows with an invitation pending, joins the inviter's match.
    static void startAccepting();
    static LiveRaceDriver* current();
    // A key from the keyboard; true when it was used (Escape while waiting).
    static bool handleKey(const std::string& key, bool down);

    void update(double dt) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

    bool cancelled() const { return _cancelled; }
    // Whether a waiting message could be cancelled now.
    bool waiting() const;
    void cancel();

private:
    GameEngineScene* gameScene() const;
    // The track selection on screen with its waiting box, or null.
    LrTrackSelect* waitingTrackSelect() const;

    enum class Mode { Named, Invite, Accept };
    static void install(Mode mode, const std::string& text);
    // Whether the game service has what the mode needs to matchmake now.
    bool readyToMatchmake();

    Mode _mode = Mode::Named;
    std::string _matchName;
    std::string _invitee;
    bool _handedOver = false;
    bool _listening = false;
    bool _cancelled = false;
    bool _touchRegistered = false;
};
