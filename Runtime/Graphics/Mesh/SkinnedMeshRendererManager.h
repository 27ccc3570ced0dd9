#pragma once

// Keeps every skinned mesh renderer of the renderer scene current: gives
// each a small index, tracks which are visible, updated offscreen and active
// in bit sets, refreshes the transform information of every active renderer
// at each camera preparation (their bounds follow bones that may move while
// the renderer's own transform stands still), and runs the frame's skinning
// pass.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/IndexAllocator.h"

class GameObject;
class SkinnedMeshRenderer;
struct RendererData;

// A renderer's skeleton inside its transform hierarchy, so that its matrices
// and bounds come straight from the hierarchy's local arrays on job threads.
// Entry 0 is a virtual root (identity); every entry's parent comes before it.
struct SkinnedMeshRendererCache
{
    bool animatorDriven = false;
    // The world matrix is the root's position and rotation only.
    bool poseOnlyWorldMatrix = false;
    // Several bones per vertex: the non-uniform-scale bit is added.
    bool multiBone = false;
    bool anyBoneFound = false;
    // Bounds come from the bones at every update.
    bool perFrameBounds = false;
    // Instance id of the cache root's game object.
    int32_t rootKey = 0;
    TransformHierarchy* hierarchy = nullptr;
    uint32_t rendererTransformIndex = 0;
    uint32_t rootTransformIndex = 0;
    dynamic_array<int32_t> parentIndices{kMemDefault};
    dynamic_array<int32_t> hierarchyIndices{kMemDefault};
    dynamic_array<int32_t> boneMap{kMemDefault};
    dynamic_array<int32_t> boneBoxEntries{kMemDefault};
    dynamic_array<AABB> boneBoxes{kMemDefault};
    AABB localBounds = AABB::zero();

    uint32_t GetTransformCount() const { return uint32_t(hierarchyIndices.size()); }
    uint32_t GetBoneCount() const { return uint32_t(boneMap.size()); }
    // M[e] = M[parent[e]] x TRS(e) over the entries, M[0] = base.
    void ComputeEntryMatrices(const Matrix4x4f& base, Matrix4x4f* out) const;
};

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
    void SetCachedLocalAABB(SkinnedMeshRenderer& renderer, const AABB& box);
    // Drops every cache whose root is the game object.
    void InvalidateByRoot(GameObject& root);
    void RebuildCaches();
    void RebuildCache(int32_t index);
    const SkinnedMeshRendererCache* GetCache(int32_t index) const { return m_Caches[index]; }

    bool CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t count);
    bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot, const Matrix4x4f* bindPoses,
                               Matrix4x4f* out, uint32_t count);

    // Before each camera preparation: every active renderer is pending.
    void PreUpdate();
    // Refreshes the renderers the gathering jobs deferred (no valid cache),
    // forgets those they refreshed, then refreshes the rest of the pending
    // set: cached ones in batches on job threads, grouped by hierarchy.
    void FinishTransformUpdate(SkinnedMeshRenderer* const* deferred, int32_t deferredCount, SkinnedMeshRenderer* const* refreshed,
                               int32_t refreshedCount, uint32_t frameIndex);
    // The cached refresh; reads only the hierarchy arrays and the cache.
    static void UpdateTransformInfoCached(SkinnedMeshRenderer& renderer, const SkinnedMeshRendererCache& cache);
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
    bool HasValidCache(const SkinnedMeshRenderer& renderer) const;
    int32_t GetActiveCount() const { return m_ActiveCount; }
    // Caches to rebuild or renderers pending an update.
    bool HasQueuedWork() const { return m_PendingCount > 0 || m_NeedsRebuildCount > 0; }
    SkinnedMeshRenderer* GetRenderer(int32_t index) const { return m_Renderers[index]; }

private:
    static bool Test(const uint32_t* bits, int32_t index) { return (bits[index >> 5] >> (index & 31)) & 1u; }
    static void Assign(uint32_t* bits, int32_t& count, int32_t index, bool on);
    void DestroyCache(int32_t index);
    void InsertCache(int32_t index, SkinnedMeshRendererCache* cache);
    // Unlinks the cache of the index from its bucket's chain.
    void Unlink(int32_t index);
    bool BuildTransformCache(int32_t index);
    bool RootKeyInUse(int32_t key, int32_t except) const;
    void SetRootInterest(int32_t key, bool on);
    void UpdateRemainingRenderers(uint32_t frameIndex);

    static constexpr int32_t kBucketCount = 1024;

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
    SkinnedMeshRendererCache** m_Caches = nullptr;
    int32_t* m_HashChain = nullptr;
    int32_t m_Buckets[kBucketCount];
    float m_ClampMin = 0.0f;
    float m_ClampMax = 1.0f;
};

// Robert Jenkins' 32-bit integer mix; the manager's bucket is its low 10 bits.
uint32_t SkinnedMeshRendererCacheHash(uint32_t key);

// Null outside the skinned renderer's class lifetime.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr();
