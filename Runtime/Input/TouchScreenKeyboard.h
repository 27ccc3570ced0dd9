#pragma once

// Between scripts' touch-screen keyboards and the shell's one keyboard: a
// keyboard a script creates takes its request at once and shows on the
// shell's next tick, so a script reading the keyboard in the same frame
// sees the shell's answer from before the show; a scene load that
// completes hides the keyboard. Main thread only.

#include <cstdint>

#include "Platform/AppShell/Keyboard.h"

void RequestTouchScreenKeyboard(const appshell::KeyboardRequest& request);
bool IsTouchScreenKeyboardShowRequested();
// The shell's tick: the requested show, once.
void ApplyPendingShellRequests();
void HideKeyboardForSceneLoad();

// The shell's status may carry more than the outcome in its high bits.
inline bool KeyboardStatusIsDone(int32_t status) { return (status & 0xFFFF) != 0; }
inline bool KeyboardStatusWasCanceled(int32_t status) { return (status & 0xFFFF) == 2; }
