/*
 * Passes calls straight through to the shell's keyboard and delays only one thing, the show that
 * follows a request. The single flag kept here is set by RequestTouchScreenKeyboard and used up by
 * ApplyPendingShellRequests.
 */
#include "Runtime/Input/TouchScreenKeyboard.h"

namespace
{
    bool s_ShowKeyboardRequested = false;

    appshell::Keyboard& Shell() { return appshell::GetKeyboard(); }
}

void RequestTouchScreenKeyboard(const appshell::KeyboardRequest& request)
{
    Shell().SetRequest(request);
    // A flag and not a counter: two requests before one tick lead to a single show.
    s_ShowKeyboardRequested = true;
}

bool IsTouchScreenKeyboardShowRequested() { return s_ShowKeyboardRequested; }

void ApplyPendingShellRequests()
{
    if (!s_ShowKeyboardRequested)
        return;
    // Cleared before the call, so a request made while the show runs is kept for the next tick.
    s_ShowKeyboardRequested = false;
    Shell().ShowRequested();
}

void HideKeyboardForSceneLoad() { Shell().SetActive(false); }

std::string GetTouchScreenKeyboardText() { return Shell().GetText(); }
void SetTouchScreenKeyboardText(const std::string& text) { Shell().SetText(text); }
void SetTouchScreenKeyboardInputHidden(bool hidden) { Shell().SetHideInput(hidden); }
bool IsTouchScreenKeyboardActive() { return Shell().IsActive(); }
void SetTouchScreenKeyboardActive(bool active) { Shell().SetActive(active); }
int32_t GetTouchScreenKeyboardStatus() { return Shell().GetStatus(); }
void SetTouchScreenKeyboardCharacterLimit(int32_t limit) { Shell().SetCharacterLimit(limit); }
void GetTouchScreenKeyboardSelection(int32_t& start, int32_t& length) { Shell().GetSelection(start, length); }
void SetTouchScreenKeyboardSelection(int32_t start, int32_t length) { Shell().SetSelection(start, length); }
