#pragma once

// The table of every renderer that can be drawn: dense parallel arrays of
// nodes, world boxes and visibility bytes, laid out for culling. While the
// table is iterated, additions and removals are queued and applied later.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/DynamicArray.h"

class BaseRenderer;
class Renderer;

inline constexpr uint64_t kNoSceneHandle = uint64_t(1) << 63;

enum RendererSceneNodeBits : uint32_t
{
    kSceneNodeLODGroupMask = 0x0FFFFFFFu,
    kSceneNodeWillRenderObject = 1u << 28,
    kSceneNodeRemovalPending = 1u << 29,
    kSceneNodeShadowCastingShift = 30,
};

struct RendererSceneNode
{
    uint64_t scene = kNoSceneHandle;
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t staticIndex = -1;
    int16_t lodGroupEntry = 0;
    uint8_t lodMask = 0;
    uint8_t dynamicOccludee = 1;
    uint32_t bits = 0;
};

struct PendingRendererAdd
{
    Renderer* renderer;
    uint8_t beforeRemovals;
};

// What one camera's culling saw: indices of visible static and dynamic nodes.
struct RendererCullingOutput
{
    const int32_t* visibleStatic = nullptr;
    uint32_t staticCount = 0;
    const int32_t* visibleDynamic = nullptr;
    uint32_t dynamicCount = 0;
};

// The engine's culling-output list: invoked after each camera's culling with
// what it saw; the renderer scene registers on it while it exists.
CallbackArray<const RendererCullingOutput&>& GetCullingOutputCallbacks();

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle, or -1 while iterating (the addition is queued).
    int32_t AddRenderer(Renderer* renderer);
    int32_t AddRendererNode(BaseRenderer* renderer, int32_t layer, uint64_t scene = kNoSceneHandle);
    Renderer* RemoveRenderer(int32_t handle);
    void CancelPendingAdd(Renderer* renderer);
    void SetIterating(bool begin);
    bool IsIterating() const { return m_IterationDepth > 0; }
    void ApplyPendingChanges();
    void ApplyPendingChangesAndStatic();
    // The scene hears each camera's culling output through the engine's
    // culling-output list, on which it stays while it exists.
    void ReportBecameVisible(const RendererCullingOutput& output);
    static void OnCullingOutput(void* scene, const RendererCullingOutput& output);
    void EndFrameVisibility();
    void ClearIntermediateRenderers();

    int32_t GetStaticRendererCount() const { return 0; }
    int32_t GetDynamicRendererCount() const { return int32_t(m_Nodes.size()) - GetStaticRendererCount(); }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    RendererSceneNode* GetNodes() { return m_Nodes.data(); }
    RendererSceneNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticRendererCount(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + GetStaticRendererCount(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    size_t GetPendingAddCount() const { return m_PendingAdds.size(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    // The intermediate table (per-frame procedural draws) of the whole scene.
    class IntermediateRenderers& GetIntermediateRenderers() { return *m_Intermediate; }

private:
    void RemoveNow(int32_t handle);

    class IntermediateRenderers* m_Intermediate;
    int32_t m_IntermediateIterationDepth;
    dynamic_array<PendingRendererAdd> m_PendingAdds;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<RendererSceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    int32_t m_IterationDepth;
    uint8_t m_RebuildStatic;
};

// The global table (null before its start-up step and after its clean-up).
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
void CreateRendererScene();
void DestroyRendererScene();
