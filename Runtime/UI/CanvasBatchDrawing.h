#pragma once

// How a canvas's batches reach the screen. Screen-space-camera and
// world-space canvases emit one intermediate renderer per batch for the
// camera to cull, sort and draw; overlay canvases are drawn at once after the
// cameras of their display. Also the two default UI materials.

#include <cstdint>

class Camera;
class Material;

namespace UI
{
class Canvas;

Material* GetDefaultUIMaterial();
Material* GetETC1SupportedCanvasMaterial();
}

// Emits the batches of canvas (and its nested canvases) to camera's
// intermediate list, or the global one without a camera. counter is raised
// before each emitted batch, so it runs across every canvas of one emission;
// force skips the camera-enabled test.
void EmitCanvasBatches(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool force);
// Draws an overlay canvas with its orthographic projection.
void DrawCanvasImmediate(UI::Canvas& canvas);

// The "CanvasBatchIntermediateRenderer" pool, made at start-up.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
