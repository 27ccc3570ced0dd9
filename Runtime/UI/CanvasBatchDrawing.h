#pragma once

// How a canvas's batches reach the screen. Screen-space-camera and
// world-space canvases emit one intermediate renderer per batch for the
// camera to cull, sort and draw; overlay canvases are drawn at once after the
// cameras of their display. Also the two default UI materials.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/UI/CanvasBatching.h"

class Camera;
class Material;
class SharedMaterialData;

namespace UI
{
class Canvas;

Material* GetDefaultUIMaterial();
Material* GetETC1SupportedCanvasMaterial();
// Destroys the two default materials made so far; the next request makes
// them again from the shaders the script mapper then finds.
void DestroyDefaultCanvasMaterials();
}

// One emitted batch of a canvas, culled and drawn by a camera. Node
// preparation may run in culling jobs and writes nothing shared: the clip
// keyword state a batch needs is settled on the main thread at emission, in a
// material data of the renderer's own when it differs from the material's.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer, public CanvasEmittedRendererLink
{
public:
    // From the "CanvasBatchIntermediateRenderer" pool.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    CanvasBatchIntermediateRenderer();
    ~CanvasBatchIntermediateRenderer() override;

    void ReleaseSubBatches() override;
    CanvasBatchIntermediateRenderer* GetRenderer() { return this; }

    void Setup(CanvasBatchData& data, const CanvasBatch& batch, uint16_t number, const Matrix4x4f& matrix, const AABB& local,
               uint32_t layer);
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;

    uint16_t GetBatchNumber() const { return m_BatchNumber; }
    bool UsesClipping() const { return m_UsesClipping; }
    const dynamic_array<CanvasSubBatch>& GetSubBatches() const { return m_SubBatches; }
    // The material data the nodes draw with; null when none resolved.
    const SharedMaterialData* GetMaterialData() const { return m_MaterialData; }
    const CanvasGeometryBuffers* GetBuffers() const { return m_Buffers; }

private:
    CanvasGeometryBuffers* m_Buffers = nullptr;
    int32_t m_ChannelMask = 0;
    uint16_t m_BatchNumber = 0;
    bool m_UsesClipping = false;
    dynamic_array<CanvasSubBatch> m_SubBatches;
    SharedMaterialData* m_MaterialData = nullptr;
};

// ((sorting layer value + 32768) << 16) | (sorting order + 32768).
uint32_t MakeCanvasLayeringKey(int32_t layerValue, int32_t order);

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

// What drawing asks outside the UI. A missing entry: no render pipeline
// supplies materials.
struct CanvasDrawHooks
{
    // The pipeline's default material of a kind ("GetDefaultUIMaterial",
    // "GetDefaultUIETC1SupportedMaterial"); null for none.
    Material* (*pipelineMaterial)(const char* kind) = nullptr;
};
void SetCanvasDrawHooks(const CanvasDrawHooks& hooks);
const CanvasDrawHooks& GetCanvasDrawHooks();

// The "CanvasBatchIntermediateRenderer" pool, made at start-up.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
