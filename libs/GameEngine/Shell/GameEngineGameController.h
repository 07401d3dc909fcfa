#pragma once
// Turns a hardware game controller (and, on a desktop, the keyboard) into
// numbered keys: keeps which keys are down for polling, offers each press and
// release to the running scene's layers until one takes it, tells the layers
// when a controller comes or goes, and supplies the button images shown next
// to the screens' controls.
//
// Key codes: 1 A, 2 B, 3 X, 4 Y, 5 right shoulder, 6 right trigger, 7 left
// shoulder, 8 left trigger, 9 pause, 10 select, 11 left, 12 up, 13 down,
// 14 right, 19 and 20 sticks (images only).

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "CCSprite.h"
#include "Ref.h"

// Implemented by layers that take controller keys and connection changes.
class GameEngineGameControllerDelegate {
public:
    virtual ~GameEngineGameControllerDelegate() = default;
    // True stops the key from reaching other layers.
    virtual bool onControllerKeyDown(int key) = 0;
    virtual bool onControllerKeyUp(int key) = 0;
    virtual void gameControllerConnectionChanged() = 0;
};

enum GameEngineControllerFamily : int {
    kGameEngineControllerNone = 0,
    kGameEngineControllerMoga = 1,
    kGameEngineControllerMogaPro = 2,
    kGameEngineControllerPlatform = 3,
    kGameEngineControllerASB = 4,
};

class GameEngineGameController : public Object {
public:
    // The shared reader, made on first use (the start-up makes it early).
    static GameEngineGameController* Instance();

    GameEngineGameController();

    // Controller discovery belongs to the platform layer, which reports
    // controllers as they come and go (GameControllerInput).
    void configureConnectedControllers() {}

    // A controller came (identified by the platform's id) or went. Every
    // connected controller sends keys; the latest to arrive is the one kept
    // (its stick is read). One leaving while others stay hands the place to
    // the latest of those, and the family falls to none only with the last.
    void gameControllerDidConnect(int64_t controllerId);
    void gameControllerDidDisconnect(int64_t controllerId);

    // A key press or release. Repeated presses without a release are dropped.
    void notifyKeyEvent(int code, bool down);

    // A modal screen shown over the scene (the game service's) takes every
    // key before the scene's layers; null for none. Not owned: the screen
    // clears it when it leaves.
    static void setModalDelegate(GameEngineGameControllerDelegate* delegate);
    static GameEngineGameControllerDelegate* modalDelegate();
    void notifyControllerChange();

    bool isKeyDown(int code) const { return _keysDown.count(code) != 0; }

    // The left stick's axes; 0 without a controller.
    float leftStickX() const { return _controllerId ? _leftStickX : 0.0f; }
    float leftStickY() const { return _controllerId ? _leftStickY : 0.0f; }
    void setLeftStickX(float x) { _leftStickX = x; }
    void setLeftStickY(float y) { _leftStickY = y; }

    // The button image's file name for the code in the family; empty for none.
    static std::string imageNameForButton(int code, int family);
    // A new sprite with the button image for the connected family, or null.
    Ref<CCSprite> getImageForButton(int code) const;

    int connectedController() const { return _connectedController; }
    void setConnectedController(int family) { _connectedController = family; }
    int connectedControllerLast() const { return _connectedControllerLast; }
    void setConnectedControllerLast(int family) { _connectedControllerLast = family; }
    bool emulateDigitalPads() const { return _emulateDigitalPads; }
    void setEmulateDigitalPads(bool emulate) { _emulateDigitalPads = emulate; }
    int64_t controllerId() const { return _controllerId; }
    bool controllerSupportAvailable() const { return _controllerSupportAvailable; }

private:
    std::unordered_set<int> _keysDown;
    int _connectedController = kGameEngineControllerNone;
    int _connectedControllerLast = kGameEngineControllerNone;
    bool _emulateDigitalPads = false;
    int64_t _controllerId = 0;  // 0: none
    std::vector<int64_t> _connectedIds;  // in order of arrival
    bool _controllerSupportAvailable = false;
    float _leftStickX = 0;
    float _leftStickY = 0;
};
