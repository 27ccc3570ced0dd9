#pragma once

// How a canvas's batches reach the screen: emitted to the cameras as batch
// renderers, or drawn at once after a display's cameras.

#include <cstdint>

class Camera;

namespace UI
{
class Canvas;
}

// counter is raised before each emitted batch; force skips the
// camera-enabled test.
void EmitCanvasBatches(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool force);
void DrawCanvasImmediate(UI::Canvas& canvas);
