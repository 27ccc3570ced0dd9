#include "Runtime/Input/TouchScreenKeyboard.h"

namespace
{
    bool s_ShowKeyboardRequested = false;
}

void RequestTouchScreenKeyboard(const appshell::KeyboardRequest& request)
{
    appshell::GetKeyboard().SetRequest(request);
    s_ShowKeyboardRequested = true;
}

bool IsTouchScreenKeyboardShowRequested() { return s_ShowKeyboardRequested; }

void ApplyPendingShellRequests()
{
    if (!s_ShowKeyboardRequested)
        return;
    s_ShowKeyboardRequested = false;
    appshell::GetKeyboard().ShowRequested();
}

void HideKeyboardForSceneLoad() { appshell::GetKeyboard().SetActive(false); }
