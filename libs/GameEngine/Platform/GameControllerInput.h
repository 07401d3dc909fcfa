#pragma once
// The desktop's controller keys: the keyboard (arrows or WASD to ride,
// Escape to pause) and SDL game controllers, mapped to the game controller's
// key codes and handed to GameEngineGameController. The mapping functions are
// pure so they can be checked without a device.

#include <SDL.h>

#include <string>

namespace GameControllerInput {

constexpr int kNoKey = 0;
constexpr int kPauseKey = 9;

// The key code for an SDL key name ("Left", "W", "Escape"), or kNoKey.
int keyForKeyName(const std::string& keyName);
// The key code for an SDL game controller button, or kNoKey.
int keyForButton(int sdlButton);
// The key code for an SDL game controller trigger axis, or kNoKey.
int keyForTriggerAxis(int sdlAxis);

// A key press or release by SDL key name; the event pump's key listener.
void handleKeyName(const std::string& keyName, bool down);
// Controller arrival, removal, buttons and axes; other events are ignored.
void handleEvent(const SDL_Event& event);

// Starts SDL's game controller support and watches its events as they are
// queued (the event pump itself only forwards keys); stop undoes it.
void start();
void stop();

}  // namespace GameControllerInput
