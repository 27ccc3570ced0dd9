/*
 * Keeps one entry per renderer type and ties it to a system bit in the transform change dispatch.
 * A type must be registered before AddRenderer can mark its renderers' transforms as interesting
 * to that system. Changed bits on those transforms then drive the prepare, update and finish
 * callbacks, either in batches for whole types or for a single renderer on demand. Both paths
 * share the entries' interest masks, which decide what counts as a pending change.
 */
#include "Runtime/Graphics/RendererTransformUpdateTable.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Indexed by the renderer type number, so the order must match the type values; RegisterType
    // passes the name to the dispatch.
    const char* const kRendererTypeNames[kRendererTypeCount] = {
        "Unknown", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TilemapRenderer",
        "TrailRenderer", "LineRenderer", "ParticleSystemRenderer", "BillboardRenderer", "VFXRenderer",
        "SpriteMask", "SpriteShapeRenderer", "IntermediateRenderer", "QuadTreeBatchedNodeRenderer",
    };

    RendererTransformUpdateTable* s_Table = nullptr;

    // Carries the callback and context through the gather's untyped user pointer. It lives on the
    // caller's stack, so the gather has to be done with it before returning.
    struct GatherArgument
    {
        RendererUpdateFunction update;
        RendererUpdateContext* context;
    };

    // Adapts the dispatch's batch signature to a type's update callback. All batches of one gather
    // share the same context.
    void GatherBatch(void* userData, int, const TransformAccess* accesses, const uint64_t* masks, int count)
    {
        GatherArgument* argument = static_cast<GatherArgument*>(userData);
        argument->update(argument->context, nullptr, accesses, masks, count);
    }

    // False without a game object, a transform or a hierarchy. In the last case `out` has already
    // been overwritten, so callers must not use it after a false result.
    bool RendererTransformAccess(Renderer& renderer, TransformAccess& out)
    {
        GameObject* go = renderer.GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        if (transform == nullptr)
            return false;
        out = transform->GetTransformAccess();
        return out.hierarchy != nullptr;
    }
}

void InitRendererUpdateContextHeader(RendererUpdateContext& context, const RendererUpdateJobData& jobData,
                                     TransformHierarchy* hierarchy)
{
    context.hierarchy = hierarchy;
    context.index = -1;
    context.reserved = 0;
    // Both masks stay zero until the table fills them in after the prepare callback returns, so a
    // prepare callback cannot read them.
    context.kind3Mask = 0;
    context.ownSystemBit = 0;
    context.label = jobData.label;
    context.frameIndex = jobData.frameIndex;
}

RendererUpdateContext* DefaultRendererUpdatePrepare(const RendererUpdateJobData& jobData, int, uint32_t)
{
    RendererUpdateContext* context =
        static_cast<RendererUpdateContext*>(AllocateWithLabel(sizeof(RendererUpdateContext), jobData.label, 8));
    // The header keeps the label of this allocation, which lets the default finish free the
    // context without the job data.
    InitRendererUpdateContextHeader(*context, jobData, nullptr);
    return context;
}

RendererUpdateContext* DefaultRendererUpdatePrepareSingle(const RendererUpdateJobData& jobData, Renderer*, int)
{
    return DefaultRendererUpdatePrepare(jobData, 1, 0);
}

void DefaultRendererUpdateFinish(RendererUpdateContext* context, int)
{
    if (context != nullptr)
        FreeWithLabel(context, context->label);
}

Renderer* GetRendererOfTransform(const TransformAccess& access, const RuntimeTypeRecord* type)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    // The cast is unchecked, so `type` must be a renderer type.
    return go != nullptr ? static_cast<Renderer*>(go->QueryComponentByType(type)) : nullptr;
}

RendererTransformUpdateTable::RendererTransformUpdateTable(TransformChangeDispatch& dispatch)
    : m_Dispatch(dispatch), m_Kind3Mask(0), m_FrameValue(0), m_FrameIndex(0)
{
}

RendererTransformUpdateTable::~RendererTransformUpdateTable()
{
    // The dispatch is held by reference and must outlive the table.
    for (Entry& entry : m_Entries)
        if (entry.registered && entry.system != -1)
            m_Dispatch.UnregisterSystem(entry.system);
}

void RendererTransformUpdateTable::RegisterType(uint32_t type, uint64_t extraMask, RendererUpdateFunction update,
                                                RendererUpdatePrepareFunction prepare,
                                                RendererUpdatePrepareSingleFunction prepareSingle,
                                                RendererUpdateFinishFunction finish)
{
    if (type >= kRendererTypeCount)
        return;
    Entry& entry = m_Entries[type];
    // Registering a type again first gives back its old system, so the handle is not lost. The
    // frame callback and own-work check are left as they were.
    if (entry.registered && entry.system != -1)
        m_Dispatch.UnregisterSystem(entry.system);
    entry.update = update;
    entry.prepare = prepare;
    entry.prepareSingle = prepareSingle;
    entry.finish = finish;
    entry.system = m_Dispatch.RegisterSystem(kRendererTypeNames[type],
                                             kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale |
                                                 kTransformChangeRendererMark);
    // The type's own bit is joined with the extra bits: system 5 with an extra mask of 0x1 gives
    // 0x21. A handle of -1 adds nothing, since shifting by it would be undefined.
    entry.interestMask = extraMask | (entry.system != -1 ? uint64_t(1) << entry.system : 0);
    entry.registered = true;
    // Recomputed on each registration, because the new system has just declared an interest in the
    // renderer mark.
    m_Kind3Mask = m_Dispatch.GetSystemMaskForInterests(kTransformChangeRendererMark);
}

void RendererTransformUpdateTable::SetFrameCallback(uint32_t type, RendererUpdateFrameFunction callback)
{
    if (type < kRendererTypeCount)
        m_Entries[type].frameCallback = callback;
}

void RendererTransformUpdateTable::SetOwnWorkCheck(uint32_t type, RendererUpdateOwnWorkFunction check)
{
    if (type < kRendererTypeCount)
        m_Entries[type].ownWork = check;
}

void RendererTransformUpdateTable::RunFrameCallbacks(const RendererUpdateJobData& jobData)
{
    for (const Entry& entry : m_Entries)
        if (entry.frameCallback != nullptr)
            entry.frameCallback(jobData, m_FrameValue);
}

RendererUpdateContext* RendererTransformUpdateTable::Prepare(const Entry& entry, const RendererUpdateJobData& jobData,
                                                             uint32_t type)
{
    // A missing prepare callback gives null, which callers take as a reason to skip the type.
    RendererUpdateContext* context = entry.prepare != nullptr ? entry.prepare(jobData, 1, type) : nullptr;
    if (context != nullptr)
    {
        context->kind3Mask = m_Kind3Mask;
        context->ownSystemBit = entry.system != -1 ? uint64_t(1) << entry.system : 0;
    }
    return context;
}

void RendererTransformUpdateTable::UpdateAll(const RendererUpdateJobData& jobData)
{
    // A type with no changed transform to gather has nothing to prepare or
    // finish (its passes only handle what the gather hands them), unless it
    // has work of its own queued (the skinned meshes' pending renderers):
    // most frames move no renderer at all.
    const bool anyChanged = m_Dispatch.GetQueuedHierarchyCount() != 0;
    const uint64_t changedSystems = m_Dispatch.GetChangedSystems();
    // A null slot keeps its type out of both the gather and the finish pass below.
    RendererUpdateContext* contexts[kRendererTypeCount] = {};
    bool anyPrepared = false;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const Entry& entry = m_Entries[type];
        if (!entry.registered)
            continue;
        if ((anyChanged && (changedSystems & entry.interestMask) != 0) || (entry.ownWork != nullptr && entry.ownWork()))
        {
            contexts[type] = Prepare(entry, jobData, type);
            anyPrepared |= contexts[type] != nullptr;
        }
    }
    if (!anyPrepared)
        return;
    // The passes are separate so that all types are prepared before the first gather, and gathered
    // before the first finish.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const Entry& entry = m_Entries[type];
        if (!entry.registered || entry.update == nullptr || contexts[type] == nullptr)
            continue;
        GatherArgument argument{entry.update, contexts[type]};
        m_Dispatch.GatherChanged(entry.interestMask, &GatherBatch, &argument);
    }
    // Runs even for a type without an update callback, because its context was still prepared and
    // finish is where the default callbacks free it.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (m_Entries[type].registered && m_Entries[type].finish != nullptr && contexts[type] != nullptr)
            m_Entries[type].finish(contexts[type], 1);
}

void RendererTransformUpdateTable::UpdateType(const RendererUpdateJobData& jobData, uint32_t type)
{
    if (type >= kRendererTypeCount || !m_Entries[type].registered)
        return;
    const Entry& entry = m_Entries[type];
    // Unlike UpdateAll, this prepares the type without asking whether anything changed.
    RendererUpdateContext* context = Prepare(entry, jobData, type);
    if (context == nullptr)
        return;
    if (entry.update != nullptr)
    {
        GatherArgument argument{entry.update, context};
        m_Dispatch.GatherChanged(entry.interestMask, &GatherBatch, &argument);
    }
    if (entry.finish != nullptr)
        entry.finish(context, 1);
}

bool RendererTransformUpdateTable::IsRendererUpToDate(Renderer& renderer) const
{
    const uint32_t type = renderer.GetRendererType();
    if (type >= kRendererTypeCount || !m_Entries[type].registered)
        return false;
    const Entry& entry = m_Entries[type];
    TransformAccess access;
    if (!RendererTransformAccess(renderer, access) || entry.system == -1)
        return false;
    // Without interest, clear bits prove nothing, so the renderer counts as out of date. With
    // interest and a mask of 0x21, changed bits of 0x08 mean up to date, while 0x01 does not.
    return m_Dispatch.IsSystemInterested(*access.hierarchy, access.index, entry.system) &&
           (access.hierarchy->changedSystems[access.index] & entry.interestMask) == 0;
}

void RendererTransformUpdateTable::UpdateRenderer(Renderer& renderer, const RendererUpdateJobData& jobData)
{
    const uint32_t type = renderer.GetRendererType();
    if (type >= kRendererTypeCount || !m_Entries[type].registered || IsRendererUpToDate(renderer))
        return;
    const Entry& entry = m_Entries[type];
    TransformAccess access;
    if (entry.prepareSingle == nullptr || entry.update == nullptr || !RendererTransformAccess(renderer, access))
        return;
    RendererUpdateContext* context = entry.prepareSingle(jobData, &renderer, 1);
    if (context == nullptr)
        return;
    context->kind3Mask = m_Kind3Mask;
    context->ownSystemBit = entry.system != -1 ? uint64_t(1) << entry.system : 0;
    // Overrides whatever prepareSingle stored, so the update sees a null hierarchy for a renderer
    // outside the scene.
    if (!renderer.IsInScene())
        context->hierarchy = nullptr;
    uint64_t& changed = access.hierarchy->changedSystems[access.index];
    // Only this type's bits are taken; other systems keep theirs pending. With a mask of 0x21, own
    // system 5 and changed bits of 0x09, 0x01 is cleared, 0x08 stays, and the update receives
    // 0x21. The own bit is passed even if it was not set, as happens when the system was not yet
    // interested.
    const uint64_t cleared = changed & entry.interestMask;
    changed &= ~entry.interestMask;
    const uint64_t bits = context->ownSystemBit | cleared;
    entry.update(context, nullptr, &access, &bits, 1);
    if (entry.finish != nullptr)
        entry.finish(context, 1);
}

void RendererTransformUpdateTable::MarkRendererChanged(Renderer& renderer)
{
    TransformAccess access;
    if (!RendererTransformAccess(renderer, access))
        return;
    // Limited to systems interested in this transform: a mask of 0x60 against an interest of 0x20
    // marks only 0x20. If nothing is left, the hierarchy is not queued.
    const uint64_t bits = m_Kind3Mask & access.hierarchy->interestedSystems[access.index];
    if (bits == 0)
        return;
    access.hierarchy->SetChangedBits(int32_t(access.index), bits, true);
    // UpdateAll looks at the queued hierarchy count first, so bits set without queueing could go
    // unnoticed.
    m_Dispatch.QueueHierarchy(*access.hierarchy);
}

void RendererTransformUpdateTable::AddRenderer(Renderer& renderer)
{
    const uint32_t type = renderer.GetRendererType();
    // An unregistered type also stops here, as its system is still the default -1.
    if (type >= kRendererTypeCount || m_Entries[type].system == -1)
        return;
    TransformAccess access;
    if (!RendererTransformAccess(renderer, access))
        return;
    // Interest comes before the mark, because MarkRendererChanged drops bits of systems that are
    // not interested. Marking makes the next update handle a new renderer even if its transform
    // never moves.
    m_Dispatch.SetSystemInterested(*access.hierarchy, access.index, m_Entries[type].system, true);
    MarkRendererChanged(renderer);
}

void RendererTransformUpdateTable::RemoveRenderer(Renderer& renderer)
{
    const uint32_t type = renderer.GetRendererType();
    if (type >= kRendererTypeCount || m_Entries[type].system == -1)
        return;
    TransformAccess access;
    // Must be called while the game object still has its transform; otherwise the interest is not
    // withdrawn.
    if (!RendererTransformAccess(renderer, access))
        return;
    m_Dispatch.SetSystemInterested(*access.hierarchy, access.index, m_Entries[type].system, false);
}

RendererTransformUpdateTable* GetRendererTransformUpdateTable() { return s_Table; }

void CreateRendererTransformUpdateTable()
{
    // Needs the dispatch to exist already; without it the table stays null. A second call keeps
    // the existing table.
    if (s_Table == nullptr && GetTransformChangeDispatch() != nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(RendererTransformUpdateTable), kMemRenderer, 16);
        s_Table = new (memory) RendererTransformUpdateTable(*GetTransformChangeDispatch());
    }
}

void DestroyRendererTransformUpdateTable()
{
    if (s_Table == nullptr)
        return;
    // Placement new on labelled memory calls for an explicit destructor and a free with the same
    // label. The destructor still uses the dispatch, so this must run before the dispatch goes
    // away.
    s_Table->~RendererTransformUpdateTable();
    FreeWithLabel(s_Table, kMemRenderer);
    // Clearing the pointer makes a repeated call harmless and lets the table be created again.
    s_Table = nullptr;
}
