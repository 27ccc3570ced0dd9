/*
 * Keeps the scene's renderers in three parallel arrays that share one index, the handle, and
 * tracks from frame to frame which of them are seen. Culling output arrives through a callback
 * list, marks visibility bytes and triggers BecameVisible; the end of the frame triggers
 * BecameInvisible and ages the bytes. While an iteration is open, additions and removals are
 * queued, so indices and array storage stay put. ApplyPendingChanges replays the queues once the
 * iteration depth is back at zero.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    RendererScene* s_Scene = nullptr;

    // Seen-last-frame is seen-this-frame shifted left by one, which EndFrameVisibility relies on
    // when it ages the bytes.
    enum VisibilityBits : uint8_t
    {
        kSeenThisFrame = 1,
        kSeenLastFrame = 2,
        kReportedThisFrame = 4,
    };

    // An unchecked downcast: a node whose renderer is not a Renderer must not reach it.
    Renderer* AsRenderer(BaseRenderer* renderer) { return static_cast<Renderer*>(renderer); }
}

RendererScene::RendererScene()
    : m_Intermediate(new IntermediateRenderers(kMemRenderer)),
      m_IntermediateIterationDepth(0),
      m_PendingAdds(kMemRenderer),
      m_PendingRemovals(kMemRenderer),
      m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer),
      m_Visibility(kMemRenderer),
      m_IterationDepth(0),
      m_RebuildStatic(0)
{
    GetCullingOutputCallbacks().Register(&OnCullingOutput, this);
}

RendererScene::~RendererScene()
{
    // Leaves the list first, so no culling output can arrive for a half-destroyed scene.
    GetCullingOutputCallbacks().Unregister(&OnCullingOutput, this);
    delete m_Intermediate;
}

CallbackArray<const RendererCullingOutput&>& GetCullingOutputCallbacks()
{
    static CallbackArray<const RendererCullingOutput&> s_List;
    return s_List;
}

void RendererScene::OnCullingOutput(void* scene, const RendererCullingOutput& output)
{
    static_cast<RendererScene*>(scene)->ReportBecameVisible(output);
}

// Outside an iteration the node is appended at once and takes its scene mask from the game object;
// without one it keeps kNoSceneHandle. During an iteration the request is queued, reusing an entry
// the renderer already has, and -1 is returned.
int32_t RendererScene::AddRenderer(Renderer* renderer)
{
    if (!IsIterating())
    {
        const int32_t handle = AddRendererNode(renderer, int32_t(renderer->GetLayer()));
        if (GameObject* go = renderer->GetGameObjectPtr())
        {
            m_Nodes[handle].scene = go->GetSceneCullingMask();
        }
        return handle;
    }
    PendingRendererAdd* entry = nullptr;
    for (size_t i = m_PendingAdds.size(); i-- > 0;)
        if (m_PendingAdds[i].renderer == renderer)
        {
            entry = &m_PendingAdds[i];
            break;
        }
    if (entry == nullptr)
    {
        m_PendingAdds.push_back(PendingRendererAdd{renderer, 1});
        entry = &m_PendingAdds.back();
    }
    entry->renderer = renderer;
    entry->beforeRemovals = 1;
    // A renderer that was removed and added again within one iteration still has its old node, so
    // its addition has to wait until that removal is done.
    for (int32_t handle : m_PendingRemovals)
        if (m_Nodes[handle].renderer == static_cast<BaseRenderer*>(renderer))
            entry->beforeRemovals = 0;
    return -1;
}

// Grows the three arrays together; they must stay equally long, because one handle indexes them
// all. The box is zero until someone writes the real one.
int32_t RendererScene::AddRendererNode(BaseRenderer* renderer, int32_t layer, uint64_t scene)
{
    RendererSceneNode node;
    node.scene = scene;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB::zero());
    m_Visibility.push_back(0);
    return int32_t(m_Nodes.size() - 1);
}

Renderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= int32_t(m_Nodes.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    Renderer* removed = AsRenderer(m_Nodes[handle].renderer);
    if (IsIterating())
    {
        // Also drops a queued addition of the same renderer, so that it does not come back after
        // the removal.
        for (PendingRendererAdd& add : m_PendingAdds)
            if (add.renderer != nullptr && add.renderer->GetSceneIndex() == handle)
                add.renderer = nullptr;
        m_Nodes[handle].bits |= kSceneNodeRemovalPending;
        // A handle is queued once. Removing it twice would hit whichever node had meanwhile moved
        // into the slot.
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return removed;
    }
    RemoveNow(handle);
    return removed;
}

void RendererScene::RemoveNow(int32_t handle)
{
    // Static slots are emptied in place, so the handles behind them do not shift.
    if (handle < GetStaticRendererCount())
    {
        m_Visibility[handle] = 0;
        m_Nodes[handle].renderer = nullptr;
        return;
    }
    const int32_t last = int32_t(m_Nodes.size()) - 1;
    if (handle != last)
    {
        // Fills the hole with the last node and tells that renderer its new handle. Removing
        // handle 2 of 5 moves node 4 to slot 2; order among dynamic nodes is not kept.
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        if (m_Nodes[handle].renderer != nullptr)
            AsRenderer(m_Nodes[handle].renderer)->SetSceneIndex(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::CancelPendingAdd(Renderer* renderer)
{
    // Entries are blanked, not erased; ApplyPendingChanges skips the blank ones.
    for (PendingRendererAdd& add : m_PendingAdds)
        if (add.renderer == renderer)
            add.renderer = nullptr;
}

void RendererScene::SetIterating(bool begin)
{
    const int32_t delta = begin ? 1 : -1;
    m_IterationDepth += delta;
    m_IntermediateIterationDepth += delta;
}

void RendererScene::ApplyPendingChanges()
{
    if (IsIterating())
        return;
    // Entries may be appended while the additions run: walk by index.
    dynamic_array<PendingRendererAdd> adds(kMemTempAlloc);
    adds.swap(m_PendingAdds);
    for (const PendingRendererAdd& add : adds)
        if (add.beforeRemovals == 1 && add.renderer != nullptr)
            add.renderer->UpdateSceneRegistration();
    // Removal runs from the highest handle down. With 1 and 4 queued among 5 nodes, 4 goes first
    // and node 3 then fills slot 1; the other way round, node 4 would move to slot 1 and handle 4
    // would no longer exist.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
        RemoveNow(m_PendingRemovals[i]);
    m_PendingRemovals.clear();
    for (const PendingRendererAdd& add : adds)
        if (add.beforeRemovals == 0 && add.renderer != nullptr)
            add.renderer->UpdateSceneRegistration();
}

void RendererScene::ApplyPendingChangesAndStatic()
{
    ApplyPendingChanges();
    // Without an occlusion module there is no static section to rebuild.
    m_RebuildStatic = 0;
}

void RendererScene::ReportBecameVisible(const RendererCullingOutput& output)
{
    const int32_t staticCount = GetStaticRendererCount();
    const int32_t count = int32_t(m_Nodes.size());
    for (uint32_t i = 0; i < output.staticCount; ++i)
        if (output.visibleStatic[i] >= 0 && output.visibleStatic[i] < staticCount)
            m_Visibility[output.visibleStatic[i]] |= kSeenThisFrame;
    for (uint32_t i = 0; i < output.dynamicCount; ++i)
    {
        const int32_t index = output.visibleDynamic[i] + staticCount;
        if (index >= 0 && index < count)
            m_Visibility[index] |= kSeenThisFrame;
    }
    // BecameVisible may add or remove renderers; an open iteration turns that into queue entries
    // while this loop runs.
    SetIterating(true);
    for (int32_t i = 0; i < int32_t(m_Nodes.size()); ++i)
    {
        // The exact comparison picks nodes that are seen now, were not seen last frame and have
        // not been reported. After the report the byte is 5, so a second camera does not report
        // the node again; a node also seen last frame has 3.
        if (m_Visibility[i] != kSeenThisFrame)
            continue;
        m_Visibility[i] |= kReportedThisFrame;
        // A node whose removal is queued belongs to a renderer that already left.
        if (m_Nodes[i].renderer != nullptr && (m_Nodes[i].bits & kSceneNodeRemovalPending) == 0)
            AsRenderer(m_Nodes[i].renderer)->BecameVisible();
    }
    SetIterating(false);
}

void RendererScene::EndFrameVisibility()
{
    SetIterating(true);
    // A byte of exactly 2 means seen last frame and by no camera in this one.
    for (int32_t i = 0; i < int32_t(m_Nodes.size()); ++i)
        if (m_Visibility[i] == kSeenLastFrame && m_Nodes[i].renderer != nullptr &&
            (m_Nodes[i].bits & kSceneNodeRemovalPending) == 0)
            AsRenderer(m_Nodes[i].renderer)->BecameInvisible();
    // Ages the bytes after the invisible reports have read them: 5 or 3 becomes 2, and 2 becomes
    // 0.
    for (uint8_t& byte : m_Visibility)
        byte = uint8_t((byte & kSeenThisFrame) << 1);
    SetIterating(false);
    ApplyPendingChanges();
}

void RendererScene::ClearIntermediateRenderers() { m_Intermediate->Clear(0); }

// Valid between CreateRendererScene and DestroyRendererScene; the pointer version can be tested
// for null.
RendererScene& GetRendererScene() { return *s_Scene; }
RendererScene* GetRendererScenePtr() { return s_Scene; }

void CreateRendererScene()
{
    if (s_Scene == nullptr)
        s_Scene = new RendererScene();
}

void DestroyRendererScene()
{
    delete s_Scene;
    s_Scene = nullptr;
}
