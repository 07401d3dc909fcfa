#pragma once
// The desktop's controller keys: the keyboard and SDL game controllers,
// mapped to the game controller's key codes and handed to
// GameEngineGameController. Keyboard: Up/W 6 (throttle), Down/S 8 (brake),
// Left/A 11 (lean back), Right/D 14 (lean forward), Enter/Space 1,
// Backspace 2, R 3, G 4, Escape 9 (pause). The mapping functions are pure so
// they can be checked without a device. The keyboard alone is not a
// connected controller. Every controller plugged in is opened and sends keys.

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
// Keys sending one code are counted: the code is released when the last of
// them is up.
void handleKeyName(const std::string& keyName, bool down);
// Releases every code the keyboard holds (for a fresh start).
void releaseAllKeys();
// Controller arrival, removal, buttons and axes; other events are ignored.
void handleEvent(const SDL_Event& event);

// Starts SDL's game controller support and watches its events as they are
// queued (the event pump itself only forwards keys); stop undoes it.
void start();
void stop();

}  // namespace GameControllerInput
