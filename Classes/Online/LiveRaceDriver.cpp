/*
 * Keeps at most one driver, in a function-local static slot. Each start call replaces it and
 * schedules its update every frame. The update registers the touch delegate once. Then, until
 * cancelled, it waits for an idle multiplayer state and a shown main menu, asks readyToMatchmake
 * for the mode, and matchmakes with the menu as delegate. A tap or Escape while a message waits
 * goes through cancel. Cancel picks what to undo from the multiplayer state and the screen.
 */
#include "LiveRaceDriver.h"

#include "CCDirector.h"
#include "CCTouchDispatcher.h"
#include "GameEngineController.h"
#include "GameEngineGameCenter.h"
#include "GameEngineScene.h"
#include "LocalGameService.h"
#include "Log.h"
#include "LrTrackSelect.h"
#include "Multiplayer.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {
Ref<LiveRaceDriver>& slot() {
    static Ref<LiveRaceDriver> driver;
    return driver;
}
}  // namespace

void LiveRaceDriver::start(const std::string& matchName) {
    if (matchName.empty()) {
        // An empty name only clears the slot; no new driver is made or scheduled.
        slot() = nullptr;
        return;
    }
    install(Mode::Named, matchName);
}

void LiveRaceDriver::startInviting(const std::string& playerID) { install(Mode::Invite, playerID); }

void LiveRaceDriver::startAccepting() { install(Mode::Accept, ""); }

void LiveRaceDriver::install(Mode mode, const std::string& text) {
    slot() = makeRef<LiveRaceDriver>();
    // Invite mode stores the text as the invitee and leaves the match name empty. The other modes
    // store it as the match name, which is empty for Accept.
    slot()->_mode = mode;
    (mode == Mode::Invite ? slot()->_invitee : slot()->_matchName) = text;
    // Without a director the driver is installed but never updated.
    if (CCDirector* director = CCDirector::sharedDirector())
        director->scheduler()->scheduleUpdateForTarget(slot().get(), 0, false);
}

bool LiveRaceDriver::readyToMatchmake() {
    GameEngineGameCenter* gameCenter = GameEngineGameCenter::Instance();
    switch (_mode) {
        case Mode::Named: return true;
        case Mode::Invite:
            // The chosen player reaches the game through the sign-in's handler.
            if (gameCenter->pendingPlayersToInvite()) {
                // Once the service reports pending players, the hand-over flag is cleared so a
                // later wait can hand the invitee over again.
                _handedOver = false;
                return true;
            }
            // Hands the invitee over at most once per wait, and only after sign-in.
            if (gameCenter->enabled() && !_handedOver) {
                LocalGameService::Instance()->handOverPlayersToInvite({_invitee});
                _handedOver = true;
            }
            return false;
        case Mode::Accept:
            // Only once signed in: the handler that takes invitations is set then.
            if (!_listening && gameCenter->enabled()) {
                // If listening cannot start, the driver cancels itself and update stops
                // matchmaking.
                _listening = LocalGameService::Instance()->listenForInvitations(true);
                if (!_listening) _cancelled = true;
            }
            // Accept mode matchmakes only while an invitation is pending.
            return gameCenter->pendingInvite().has_value();
    }
    return false;
}

LiveRaceDriver* LiveRaceDriver::current() { return slot().get(); }

bool LiveRaceDriver::handleKey(const std::string& key, bool down) {
    LiveRaceDriver* driver = current();
    // Other keys, or Escape with nothing waiting, are left to the caller. While waiting, both
    // press and release of Escape are used, but only the press cancels.
    if (!driver || key != "Escape" || !driver->waiting()) return false;
    if (down) driver->cancel();
    return true;
}

GameEngineScene* LiveRaceDriver::gameScene() const {
    return GameEngineController::Instance()->getSceneWithName("ScGame", false);
}

LrTrackSelect* LiveRaceDriver::waitingTrackSelect() const {
    GameEngineScene* scene = gameScene();
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    // Only the selected pack's track selection layer counts, and only while it is shown with a
    // message view.
    if (!scene || !pack || !scene->isLayerShown(pack->className())) return nullptr;
    auto* select = dynamic_cast<LrTrackSelect*>(scene->getLayerWithName(pack->className()));
    return select && select->messageView() ? select : nullptr;
}

bool LiveRaceDriver::waiting() const {
    GameEngineMultiplayer* mp = GameEngineMultiplayer::existingInstance();
    return waitingTrackSelect() || (mp && mp->handleMessageCancel());
}

void LiveRaceDriver::cancel() {
    _cancelled = true;
    GameEngineMultiplayer* mp = Multiplayer::Instance();
    VMLog("live race: cancelled");
    // During matchmaking the delegate is read before the reset, then told of the cancel. Otherwise
    // a waiting track selection cancels itself, and failing both, the match is closed.
    if (mp->multiplayerState() == GameEngineMultiplayer::kStateMatchmaking) {
        GameEngineMultiplayerDelegate* listener = mp->delegate();
        mp->reset();
        if (listener) listener->multiplayerCancelled();
    } else if (LrTrackSelect* select = waitingTrackSelect()) {
        select->cancelWaiting();
    } else {
        // The screen listening to the match returns to the main menu.
        mp->close();
    }
}

void LiveRaceDriver::update(double) {
    if (!_touchRegistered) {
        if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher()) {
            // Priority -1000 puts this delegate ahead of those with higher priority values. A
            // touch it claims in ccTouchBegan is swallowed.
            dispatcher->addTargetedDelegate(this, -1000, true);
            _touchRegistered = true;
        }
    }
    // The touch registration above still runs after a cancel, but matchmaking stops.
    if (_cancelled) return;
    Multiplayer* mp = Multiplayer::Instance();
    // Only from the idle state, so an open or forming match is never replaced.
    if (mp->multiplayerState() != GameEngineMultiplayer::kStateIdle) return;
    GameEngineScene* scene = gameScene();
    if (!scene || !scene->isLayerShown("LrMenu")) return;
    auto* menu = dynamic_cast<GameEngineMultiplayerDelegate*>(scene->getLayerWithName("LrMenu"));
    if (!menu || !readyToMatchmake()) return;
    // In Accept mode pendingInvite has a value here, because readyToMatchmake just returned true
    // for it.
    if (_mode == Mode::Invite)
        VMLog("live race: inviting \"%s\"", _invitee.c_str());
    else if (_mode == Mode::Accept)
        VMLog("live race: accepting the invitation of \"%s\"",
              GameEngineGameCenter::Instance()->pendingInvite()->inviterName.c_str());
    VMLog("live race: matchmaking as \"%s\"", _matchName.c_str());
    mp->createMultiplayerGame(menu, _matchName);
    // A state still idle after the call would retry every frame, so the driver cancels instead.
    if (mp->multiplayerState() == GameEngineMultiplayer::kStateIdle) _cancelled = true;  // no sockets
}

bool LiveRaceDriver::ccTouchBegan(CCTouch*, CCEvent*) {
    // When nothing waits, the touch is declined and reaches other delegates.
    if (!waiting()) return false;
    cancel();
    return true;
}
