#include "Runtime/Export/Graphics/ScreenBindings.h"

#include "Runtime/Graphics/ScreenManager.h"

int32_t ScreenBindings::get_width() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetWidth() : 0; }
int32_t ScreenBindings::get_height() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetHeight() : 0; }
float ScreenBindings::get_dpi() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetDPI() : 0.0f; }
int32_t ScreenBindings::GetScreenOrientation() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetScreenOrientation() : 0; }

void CursorBindings::set_visible(bool value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(value);
}

int32_t CursorBindings::get_lockState() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetCursorLockMode() : 0; }

void CursorBindings::set_lockState(int32_t value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockMode(value);
}
