#pragma once
// The per-frame answers every subsystem asks of the keyboard, the mouse and the controller. All of
// them read only what the keyboard callback, the raw mouse thread and this frame's poll stored;
// none asks the operating system itself.

#include <cstdint>

#include "input/keyboard.h"

namespace qor {

// Once per frame, before the frame tick: turns what arrived since the last frame into this
// frame's answers, updates the focus, the window size and the controller.
void pollInput();

// While the keyboard is captured (the ui's value entry box is open and reads the keys itself),
// every keyboard and controller test but the raw ones answers false or 0.
bool keyboardCaptured();
void setKeyboardCaptured(bool captured);

// Keyboard (virtual-key codes 1 to 255; false outside).
bool keyHeld(int vk);
bool keyPressed(int vk);  // a key-down message since the last poll, auto-repeats included
bool keyStruck(int vk);   // keyPressed, and the key went down anew (not by auto-repeat)
void consumeKey(int vk);  // this frame's press is used up
bool keyHeldRaw(int vk);
bool keyPressedRaw(int vk);
// This frame's key-down messages in the order they came, auto-repeats included, each with Shift
// and AltGr as they were held then: what a text box types. Raw, as keyPressedRaw.
const TypedKey* typedKeys(std::uint32_t& count);
// Ctrl held with the key of one of ctrlShortcuts, and Shift as that shortcut asks.
bool ctrlShortcutHeld();

// Mouse: button 0 left, 1 right.
bool mouseHeld(int button);
bool mousePressed(int button);
// This frame's raw movement in mouse counts; false (and zeros) unless raw mouse look is live.
bool mouseLook(float& dx, float& dy);
int wheelSteps();  // positive turned away from the user

// The game's window.
bool gameWindowFocused();
float screenWidth();
float screenHeight();

// The controller, buttons by index 0 to 13 (D-pad up, down, left, right, Start, Back, L3, R3,
// LB, RB, A, B, X, Y). False or 0 while the keyboard is captured.
bool padHeld(int button);
bool padPressed(int button);
bool padRepeat(int button);  // the first press, then every 0.08 s after 0.35 s held
void consumePad(int button);
float padLeftX();
float padLeftY();
float padRightX();
float padRightY();
float padLeftTrigger();
float padRightTrigger();
bool lastInputWasPad();

// The editor key's virtual-key code for an editor_key index, one of editorKeyNames.
int editorKeyCode(std::int32_t index);

// The raw mouse thread runs while the editor is open: on starts it and waits until its
// registration is made or has failed, off ends it and waits until it has given the mouse back. stopRawMouse ends one still running (the unload with the editor open).
// Neither waits on anything the loader holds, so both may run in the library entry.
void setRawMouse(bool on);
void stopRawMouse();

// Back to the load-time state: keyboard, poll, controller and raw mouse (a raw mouse thread still
// running is stopped first).
void resetInput();

}  // namespace qor
