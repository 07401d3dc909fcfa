#pragma once
// The live race from the command line (`--live-race NAME`): whenever the
// main menu shows and no match is open, it matchmakes under NAME on the
// menu's behalf, so it pairs only with a copy started with the same name.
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

    std::string _matchName;
    bool _cancelled = false;
    bool _touchRegistered = false;
};
