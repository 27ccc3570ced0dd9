#pragma once

// Between scripts' touch-screen keyboards and the shell's one keyboard: the
// scripts' calls reach the shell only through these functions. A keyboard a
// script creates takes its request at once and shows on the shell's next
// tick, so a script reading the keyboard in the same frame sees the shell's
// answer from before the show; a script's own show is at once; a scene load
// that completes hides the keyboard. Main thread only.

#include <cstdint>
#include <string>

#include "Platform/AppShell/Keyboard.h"

void RequestTouchScreenKeyboard(const appshell::KeyboardRequest& request);
bool IsTouchScreenKeyboardShowRequested();
// The shell's tick: the requested show, once.
void ApplyPendingShellRequests();
void HideKeyboardForSceneLoad();

std::string GetTouchScreenKeyboardText();
void SetTouchScreenKeyboardText(const std::string& text);
void SetTouchScreenKeyboardInputHidden(bool hidden);
bool IsTouchScreenKeyboardActive();
// True shows the keyboard now, false hides it.
void SetTouchScreenKeyboardActive(bool active);
int32_t GetTouchScreenKeyboardStatus();
void SetTouchScreenKeyboardCharacterLimit(int32_t limit);
void GetTouchScreenKeyboardSelection(int32_t& start, int32_t& length);
void SetTouchScreenKeyboardSelection(int32_t start, int32_t length);

// The shell's status may carry more than the outcome in its high bits.
inline bool KeyboardStatusIsDone(int32_t status) { return (status & 0xFFFF) != 0; }
inline bool KeyboardStatusWasCanceled(int32_t status) { return (status & 0xFFFF) == 2; }
