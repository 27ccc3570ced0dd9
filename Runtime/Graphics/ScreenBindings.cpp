/*
 * Exposes screen size, density, orientation and cursor control to managed code as plain functions
 * over the current ScreenManager. RegisterScreenBindings ties each function to its managed name.
 * The functions keep no state and look the manager up on each call, so they follow a manager that
 * is created or released later.
 */
#include "Runtime/Graphics/ScreenBindings.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace ScreenBindings
{
    // A caller that divides by the width or height has to allow for the 0 returned while there is
    // no manager.
    int32_t get_width() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetWidth() : 0; }
    int32_t get_height() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetHeight() : 0; }
    float get_dpi() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetDPI() : 0.0f; }
    int32_t GetScreenOrientation() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetScreenOrientation() : 0; }
}

namespace CursorBindings
{
    void set_visible(bool value)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetShowCursor(value);
    }

    // This is the mode last asked for, which can differ from the applied one while the lock is
    // suppressed.
    int32_t get_lockState() { return GetScreenManagerPtr() ? GetScreenManagerPtr()->GetCursorLockMode() : 0; }

    void set_lockState(int32_t value)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetCursorLockMode(value);
    }
}

void RegisterScreenBindings()
{
    RegisterIcall("VezozEngine.Screen::get_width", &ScreenBindings::get_width);
    RegisterIcall("VezozEngine.Screen::get_height", &ScreenBindings::get_height);
    RegisterIcall("VezozEngine.Screen::get_dpi", &ScreenBindings::get_dpi);
    RegisterIcall("VezozEngine.Screen::GetScreenOrientation", &ScreenBindings::GetScreenOrientation);
    RegisterIcall("VezozEngine.Cursor::set_visible", &CursorBindings::set_visible);
    RegisterIcall("VezozEngine.Cursor::get_lockState", &CursorBindings::get_lockState);
    RegisterIcall("VezozEngine.Cursor::set_lockState", &CursorBindings::set_lockState);
}
