#include "GameControllerInput.h"

#include <cctype>
#include <map>
#include <set>

#include "GameEngineGameController.h"
#include "Log.h"

namespace GameControllerInput {
namespace {

// Every controller plugged in, by SDL instance id, with which of its triggers
// are past the threshold. Each works on its own: a second one works beside
// the first and goes on when the first is unplugged.
struct OpenController {
    SDL_GameController* controller = nullptr;
    bool rightTrigger = false;
    bool leftTrigger = false;
};
std::map<SDL_JoystickID, OpenController> g_controllers;
bool g_started = false;
// The keyboard keys held (by lower-case name) and, per code, how many of them.
std::set<std::string> g_keysDown;
std::map<int, int> g_codeCount;

// Triggers and emulated pads count as pressed past half their travel.
constexpr float kAxisThreshold = 0.5f;

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The pause button has no held state: it sends a press and a release at once.
void sendKey(int code, bool down) {
    GameEngineGameController* controller = GameEngineGameController::Instance();
    if (code == kPauseKey) {
        if (!down) return;
        controller->notifyKeyEvent(code, true);
        controller->notifyKeyEvent(code, false);
        return;
    }
    controller->notifyKeyEvent(code, down);
}

void attach(int deviceIndex) {
    // A controller already open (announced again when support starts) stays as it is.
    const SDL_JoystickID known = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (known >= 0 && g_controllers.count(known)) return;
    SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
    if (!opened) {
        VMLog("GameControllerInput: cannot open controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
    if (g_controllers.count(id)) {
        SDL_GameControllerClose(opened);  // opening again only added a reference
        return;
    }
    g_controllers[id].controller = opened;
    GameEngineGameController::Instance()->gameControllerDidConnect(int64_t(id) + 1);
}

void detach(SDL_JoystickID id) {
    auto it = g_controllers.find(id);
    if (it == g_controllers.end()) return;
    SDL_GameControllerClose(it->second.controller);
    g_controllers.erase(it);
    GameEngineGameController* engine = GameEngineGameController::Instance();
    engine->gameControllerDidDisconnect(int64_t(id) + 1);
    // A controller left in the kept place reads its stick from where it is.
    auto kept = g_controllers.find(SDL_JoystickID(engine->controllerId() - 1));
    if (engine->controllerId() != 0 && kept != g_controllers.end()) {
        SDL_GameController* c = kept->second.controller;
        engine->setLeftStickX(float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f);
        engine->setLeftStickY(-float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f);
    }
}

void axis(SDL_JoystickID id, OpenController& open, int sdlAxis, float value) {
    GameEngineGameController* controller = GameEngineGameController::Instance();
    if (int code = keyForTriggerAxis(sdlAxis); code != kNoKey) {
        // Triggers report every bit of travel; only this controller's crossing
        // of the threshold is a key event.
        bool& held = sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? open.rightTrigger : open.leftTrigger;
        const bool pressed = value >= kAxisThreshold;
        if (pressed != held) {
            held = pressed;
            controller->notifyKeyEvent(code, pressed);
        }
        return;
    }
    // The stick values are those of the controller the engine keeps (the
    // latest to arrive).
    if (int64_t(id) + 1 == controller->controllerId()) {
        if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTX) controller->setLeftStickX(value);
        if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTY) controller->setLeftStickY(-value);  // up is positive
    }
    if ((sdlAxis == SDL_CONTROLLER_AXIS_LEFTX || sdlAxis == SDL_CONTROLLER_AXIS_RIGHTX) &&
        controller->emulateDigitalPads()) {
        controller->notifyKeyEvent(11, value <= -kAxisThreshold);
        controller->notifyKeyEvent(14, value >= kAxisThreshold);
    }
}

int SDLCALL watch(void*, SDL_Event* event) {
    handleEvent(*event);
    return 0;
}

}  // namespace

int keyForKeyName(const std::string& keyName) {
    const std::string k = lower(keyName);
    if (k == "up" || k == "w") return 6;          // throttle (right trigger)
    if (k == "down" || k == "s") return 8;        // brake (left trigger)
    if (k == "left" || k == "a") return 11;       // lean back
    if (k == "right" || k == "d") return 14;      // lean forward
    if (k == "return" || k == "space" || k == "keypad enter") return 1;
    if (k == "backspace") return 2;
    if (k == "r") return 3;
    if (k == "g") return 4;
    if (k == "escape") return kPauseKey;
    return kNoKey;
}

int keyForButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return 1;
        case SDL_CONTROLLER_BUTTON_B: return 2;
        case SDL_CONTROLLER_BUTTON_X: return 3;
        case SDL_CONTROLLER_BUTTON_Y: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 7;
        case SDL_CONTROLLER_BUTTON_START: return kPauseKey;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
        default: return kNoKey;
    }
}

int keyForTriggerAxis(int sdlAxis) {
    if (sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return 6;
    if (sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) return 8;
    return kNoKey;
}

void handleKeyName(const std::string& keyName, bool down) {
    const int code = keyForKeyName(keyName);
    if (code == kNoKey) return;
    // Several keys send one code (Left and A): the code goes down with the
    // first of them and up only when the last of them is released. A key
    // already down (auto-repeat) or already up changes nothing.
    const std::string name = lower(keyName);
    const bool wasDown = g_keysDown.count(name) != 0;
    if (down == wasDown) return;
    int& count = g_codeCount[code];
    if (down) {
        g_keysDown.insert(name);
        if (++count == 1) sendKey(code, true);
    } else {
        g_keysDown.erase(name);
        if (count > 0 && --count == 0) sendKey(code, false);
    }
}

void releaseAllKeys() {
    for (const auto& [code, count] : g_codeCount)
        if (count > 0) sendKey(code, false);
    g_codeCount.clear();
    g_keysDown.clear();
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: attach(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: detach(SDL_JoystickID(event.cdevice.which)); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!g_controllers.count(event.cbutton.which)) break;
            if (int code = keyForButton(event.cbutton.button); code != kNoKey)
                sendKey(code, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = g_controllers.find(event.caxis.which);
            if (it == g_controllers.end()) break;
            axis(it->first, it->second, event.caxis.axis, float(event.caxis.value) / 32767.0f);
            break;
        }
        default: break;
    }
}

void start() {
    if (g_started) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        VMLog("GameControllerInput: no game controller support: %s", SDL_GetError());
        return;
    }
    g_started = true;
    SDL_AddEventWatch(watch, nullptr);
}

void stop() {
    if (!g_started) return;
    SDL_DelEventWatch(watch, nullptr);
    for (auto& [id, open] : g_controllers) SDL_GameControllerClose(open.controller);
    g_controllers.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_started = false;
}

}  // namespace GameControllerInput
