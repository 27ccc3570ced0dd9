#pragma once

// The native side of VezozEngine.Screen and VezozEngine.Cursor: each forwards
// to the screen manager (zeros and no effect before it exists).

#include <cstdint>

namespace ScreenBindings
{
    int32_t get_width();
    int32_t get_height();
    float get_dpi();
    int32_t GetScreenOrientation();
}

namespace CursorBindings
{
    void set_visible(bool value);
    int32_t get_lockState();
    void set_lockState(int32_t value);
}

void RegisterScreenBindings();
