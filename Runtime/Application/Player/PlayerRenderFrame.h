#pragma once

// The player's render frame: the texture cameras, then the display's
// cameras, overlay and GUI (and the splash screen while it shows), then the
// present. The player loop reaches it through its render-frame step.

#include <cstdint>

// Renders every camera and display; with present ends the device frame and
// presents. Without a graphics device nothing is drawn.
void PlayerRenderFrame(bool present);
// Renders one display again inside a frame: its cameras, overlay and GUI.
void PlayerRenderDisplay(int32_t displayIndex);
