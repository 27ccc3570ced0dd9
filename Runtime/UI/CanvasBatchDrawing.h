#pragma once

// How a canvas's batches reach the screen. Screen-space-camera and
// world-space canvases emit one intermediate renderer per batch for the
// camera to cull, sort and draw; overlay canvases are drawn at once after the
// cameras of their display. Also the two default UI materials.

#include <cstdint>

class Camera;
class GameObject;
class Material;
struct Matrix4x4f;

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

// The orthographic projection of an overlay canvas: (0, width, 0, height,
// -1000, 1000) of its root's target display times the root's local-to-world.
Matrix4x4f GetCanvasOverlayProjection(UI::Canvas& canvas);

// What drawing asks outside the UI. Missing entries: every game object is in
// a default scene (only bit 63 set) and no render pipeline supplies materials.
struct CanvasDrawHooks
{
    uint64_t (*sceneValue)(GameObject& gameObject) = nullptr;
    // The pipeline's default material of a kind ("GetDefaultUIMaterial",
    // "GetDefaultUIETC1SupportedMaterial"); null for none.
    Material* (*pipelineMaterial)(const char* kind) = nullptr;
};
void SetCanvasDrawHooks(const CanvasDrawHooks& hooks);
const CanvasDrawHooks& GetCanvasDrawHooks();

// The "CanvasBatchIntermediateRenderer" pool, made at start-up.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
