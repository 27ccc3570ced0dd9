#pragma once

// Drawing the batches of a canvas. Screen-space-camera and world-space
// canvases emit one intermediate renderer per batch for the camera to cull,
// sort and draw; overlay canvases are drawn at once after the cameras of
// their display. Also the two default UI materials.

#include <cstdint>

class Camera;
class Material;

namespace UI
{
class Canvas;

// Emits the batches of canvas (and its nested canvases) to camera's
// intermediate list, or the global one without a camera. counter runs across
// every canvas of one emission; the first batch gets 1.
void EmitCanvasBatches(Canvas& canvas, Camera* camera, int32_t& counter, bool force);

// Draws an overlay canvas with its orthographic projection.
void DrawCanvasImmediate(Canvas& canvas);

Material* GetDefaultUIMaterial();
Material* GetETC1SupportedCanvasMaterial();
}

// The "CanvasBatchIntermediateRenderer" pool, made at start-up.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
