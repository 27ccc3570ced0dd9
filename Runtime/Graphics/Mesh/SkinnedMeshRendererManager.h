#pragma once

// Keeps every skinned mesh renderer of the renderer scene current: gives
// each a small index, tracks which are visible, updated offscreen and active
// in bit sets, refreshes the transform information of every active renderer
// at each camera preparation (their bounds follow bones that may move while
// the renderer's own transform stands still), and runs the frame's skinning
// pass.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/IndexAllocator.h"

class SkinnedMeshRenderer;

class SkinnedMeshRendererManager
{
public:
    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();

    static void Initialize();
    static void Cleanup();

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void RefreshRenderer(SkinnedMeshRenderer& renderer);
    void InvalidateCache(SkinnedMeshRenderer& renderer);
    void UpdateActive(SkinnedMeshRenderer& renderer);

    bool CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t count);
    bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot, const Matrix4x4f* bindPoses,
                               Matrix4x4f* out, uint32_t count);

    // Before each camera preparation: every active renderer is pending.
    void PreUpdate();
    // Refreshes the pending renderers and those whose transforms changed.
    void FinishTransformUpdate(SkinnedMeshRenderer* const* changed, int32_t changedCount, uint32_t frameIndex);
    // Saves the previous-frame matrix and swaps the skinned buffers once per
    // frame index.
    static void UpdatePreviousFrame(SkinnedMeshRenderer& renderer, uint32_t frameIndex, const Matrix4x4f& savedMatrix);

    // The frame's skinning pass.
    void UpdateAll();

    float GetWeightClampMin() const { return m_ClampMin; }
    float GetWeightClampMax() const { return m_ClampMax; }
    int32_t GetRendererCount() const { return m_Indices.GetCount(); }
    bool IsVisible(int32_t index) const { return Test(m_Visible, index); }
    bool IsActive(int32_t index) const { return Test(m_Active, index); }
    bool NeedsRebuild(int32_t index) const { return Test(m_NeedsRebuild, index); }
    int32_t GetActiveCount() const { return m_ActiveCount; }
    SkinnedMeshRenderer* GetRenderer(int32_t index) const { return m_Renderers[index]; }

private:
    static bool Test(const uint32_t* bits, int32_t index) { return (bits[index >> 5] >> (index & 31)) & 1u; }
    static void Assign(uint32_t* bits, int32_t& count, int32_t index, bool on);

    IndexAllocator m_Indices;
    uint32_t* m_NeedsRebuild = nullptr;
    uint32_t* m_Visible = nullptr;
    uint32_t* m_UpdateOffscreen = nullptr;
    uint32_t* m_Active = nullptr;
    uint32_t* m_Pending = nullptr;
    int32_t m_NeedsRebuildCount = 0;
    int32_t m_VisibleCount = 0;
    int32_t m_UpdateOffscreenCount = 0;
    int32_t m_ActiveCount = 0;
    int32_t m_PendingCount = 0;
    SkinnedMeshRenderer** m_Renderers = nullptr;
    float m_ClampMin = 0.0f;
    float m_ClampMax = 1.0f;
};

// Null outside the skinned renderer's class lifetime.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr();
