#pragma once

// Whether the player skips the canvases' layout and geometry this run (a run
// nobody looks at or taps): what only follows the screen for the picture can
// stand still then.

namespace VezozEngine
{
    bool CanvasUpdatesSkipped();
}
