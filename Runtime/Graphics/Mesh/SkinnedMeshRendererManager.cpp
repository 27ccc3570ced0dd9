/*
 * Keeps an indexed table of skinned mesh renderers and brings their world matrices and bounds up
 * to date from the transform hierarchy. PreUpdate marks active renderers as pending, the prepare
 * callback rebuilds requested caches, jobs refresh renderers whose transforms changed, and the
 * finish callback handles what is still pending. A cache stores hierarchy indices in place of bone
 * pointers, so jobs compute matrices by index; a hierarchy change at the renderer or at the
 * cache's root destroys it and asks for a new one. Renderers without a valid cache go through
 * UpdateTransformInfo on the main thread. UpdateAll hands visible and offscreen-updated renderers
 * to skinning.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/HashFunctions.h"

namespace
{
    // Null before Initialize and after Cleanup; the callbacks given to the update table and the
    // hierarchy dispatch test it before use.
    SkinnedMeshRendererManager* s_SkinnedManager = nullptr;

    // Both handles stay -1 when there is no dispatch to register with. The code that sets interest
    // in a transform checks for -1 and then does nothing.
    TransformHierarchyChangeSystemHandle s_RendererSystem = -1;
    TransformHierarchyChangeSystemHandle s_RootSystem = -1;

    // The update context: the shared header, then two lists the gathering
    // jobs append to: renderers without a valid cache (refreshed on the
    // main thread) and renderers they refreshed themselves.
    struct SkinnedUpdateContext
    {
        // Must stay the first member: the callbacks receive a pointer to the header and cast it
        // back to the whole context.
        RendererUpdateContext header;
        std::atomic<int32_t> deferredCount;
        std::atomic<int32_t> refreshedCount;
        // The length of each list, not of both together. A counter can run past it, because a slot
        // number is taken before it is compared, so readers clamp the counter to this value.
        int32_t capacity;
        SkinnedMeshRenderer** deferred;
        SkinnedMeshRenderer** refreshed;
    };

    // Makes one block for the struct and both lists, so a single free releases everything. With a
    // capacity of 3 there are six pointers behind the struct: deferred takes the first three and
    // refreshed starts at the fourth.
    SkinnedUpdateContext* AllocateContext(const RendererUpdateJobData& jobData, int32_t capacity)
    {
        // A table without renderers still gets room for one entry in each list.
        capacity = std::max(capacity, 1);
        const size_t bytes = sizeof(SkinnedUpdateContext) + 2 * sizeof(SkinnedMeshRenderer*) * size_t(capacity);
        uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(bytes, jobData.label, 16));
        SkinnedUpdateContext* context = reinterpret_cast<SkinnedUpdateContext*>(block);
        InitRendererUpdateContextHeader(context->header, jobData, nullptr);
        // The block is raw memory, so the counters are constructed in place before a job may touch
        // them.
        new (&context->deferredCount) std::atomic<int32_t>(0);
        new (&context->refreshedCount) std::atomic<int32_t>(0);
        context->capacity = capacity;
        context->deferred = reinterpret_cast<SkinnedMeshRenderer**>(block + sizeof(SkinnedUpdateContext));
        context->refreshed = context->deferred + capacity;
        return context;
    }

    // Caches are rebuilt here, ahead of the jobs, because the jobs just read them by index. The
    // capacity is the renderer count, which gives every managed renderer a slot if each is
    // gathered once. Without a manager a small context is still returned, since the job and the
    // finish both use one.
    RendererUpdateContext* PrepareTransformUpdate(const RendererUpdateJobData& jobData, int, uint32_t)
    {
        if (s_SkinnedManager == nullptr)
            return &AllocateContext(jobData, 1)->header;
        s_SkinnedManager->RebuildCaches();
        return &AllocateContext(jobData, s_SkinnedManager->GetRendererCount())->header;
    }

    // The variant for one renderer: it rebuilds that renderer's cache alone, if a rebuild was
    // asked for, and leaves the other requests standing. An index of -1 means the renderer is not
    // in the table.
    RendererUpdateContext* PrepareSingleRendererUpdate(const RendererUpdateJobData& jobData, Renderer* renderer, int)
    {
        SkinnedMeshRenderer* skinned = static_cast<SkinnedMeshRenderer*>(renderer);
        if (s_SkinnedManager != nullptr && skinned != nullptr && skinned->GetManagerIndex() != -1 &&
            s_SkinnedManager->NeedsRebuild(skinned->GetManagerIndex()))
            s_SkinnedManager->RebuildCache(skinned->GetManagerIndex());
        return &AllocateContext(jobData, 1)->header;
    }

    // The scene holds bounds in an array of its own, indexed by scene index, so new world bounds
    // must be copied there. The index is compared with the node count before the write.
    void WriteSceneBounds(SkinnedMeshRenderer& renderer)
    {
        RendererScene* scene = GetRendererScenePtr();
        if (renderer.IsInScene() && scene != nullptr && renderer.GetSceneIndex() < scene->GetNodeCount())
            scene->GetBounds()[renderer.GetSceneIndex()] = renderer.GetRendererData().worldAABB;
    }

    // The old matrix has to be copied before the update overwrites it: UpdatePreviousFrame may
    // store it as last frame's matrix.
    void RefreshCached(SkinnedMeshRenderer& renderer, const SkinnedMeshRendererCache& cache, uint32_t frameIndex)
    {
        const Matrix4x4f saved = renderer.GetRendererData().localToWorld;
        SkinnedMeshRendererManager::UpdateTransformInfoCached(renderer, cache);
        SkinnedMeshRendererManager::UpdatePreviousFrame(renderer, frameIndex, saved);
        WriteSceneBounds(renderer);
    }

    // Refreshes renderers with a valid cache on the spot and lists the others for the main thread.
    // The atomic counters give each append its own slot even when several jobs share the context.
    // Pending bits are left alone here, because Assign is a plain read and write of a word that 32
    // renderers share; FinishTransformUpdate clears them from the two lists.
    void UpdateTransformsJob(RendererUpdateContext* header, void*, const TransformAccess* accesses, const uint64_t*, int count)
    {
        SkinnedUpdateContext* context = reinterpret_cast<SkinnedUpdateContext*>(header);
        for (int i = 0; i < count; ++i)
        {
            Renderer* found = GetRendererOfTransform(accesses[i], SkinnedMeshRenderer::GetTypeStatic());
            if (found == nullptr)
                continue;
            SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(found);
            if (s_SkinnedManager == nullptr || !s_SkinnedManager->HasValidCache(*renderer))
            {
                const int32_t slot = context->deferredCount.fetch_add(1);
                if (slot < context->capacity)
                    context->deferred[slot] = renderer;
                continue;
            }
            RefreshCached(*renderer, *s_SkinnedManager->GetCache(renderer->GetManagerIndex()), header->frameIndex);
            const int32_t slot = context->refreshedCount.fetch_add(1);
            if (slot < context->capacity)
                context->refreshed[slot] = renderer;
        }
    }

    // Ends the update begun by a prepare callback. The counters are clamped because they also
    // count appends that found no slot, and the whole block is freed even when the manager is
    // gone.
    void FinalizeTransformUpdate(RendererUpdateContext* header, int)
    {
        SkinnedUpdateContext* context = reinterpret_cast<SkinnedUpdateContext*>(header);
        const int32_t deferred = std::min(context->deferredCount.load(), context->capacity);
        const int32_t refreshed = std::min(context->refreshedCount.load(), context->capacity);
        if (s_SkinnedManager != nullptr)
            s_SkinnedManager->FinishTransformUpdate(context->deferred, deferred, context->refreshed, refreshed, header->frameIndex);
        FreeWithLabel(context, header->label);
    }

    SkinnedMeshRenderer* RendererOf(const TransformAccess& access)
    {
        return static_cast<SkinnedMeshRenderer*>(GetRendererOfTransform(access, SkinnedMeshRenderer::GetTypeStatic()));
    }

    // Drops the cache of a renderer whose own place in the hierarchy changed, since the stored
    // indices and hierarchy pointer may no longer fit. InvalidateCache also withdraws the
    // interest, which the next build sets again.
    void OnRendererHierarchyChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count && s_SkinnedManager != nullptr; ++i)
            if (SkinnedMeshRenderer* renderer = RendererOf(accesses[i]))
                s_SkinnedManager->InvalidateCache(*renderer);
    }

    // A change reported at a cache root can concern several renderers at once. Caches are keyed by
    // the root's GameObject, so the transform is first mapped to that object.
    void OnRootHierarchyChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count && s_SkinnedManager != nullptr; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            if (transform != nullptr && transform->GetGameObjectPtr() != nullptr)
                s_SkinnedManager->InvalidateByRoot(*transform->GetGameObjectPtr());
        }
    }

    void PreUpdateCallback(const RendererUpdateJobData&, int)
    {
        if (s_SkinnedManager != nullptr)
            s_SkinnedManager->PreUpdate();
    }

    // The prepare rebuilds the caches asked for and the finish updates the
    // pending renderers, whether or not a transform changed.
    bool SkinnedWorkQueued() { return s_SkinnedManager != nullptr && s_SkinnedManager->HasQueuedWork(); }

    // The constructor passes these by address as the values of the data channels. kChainEnd has to
    // be the same -1 at which RootKeyInUse, Unlink and InvalidateByRoot stop walking.
    const SkinnedMeshRenderer* kNoRenderer = nullptr;
    const SkinnedMeshRendererCache* kNoCache = nullptr;
    const int32_t kChainEnd = -1;
}

uint32_t SkinnedMeshRendererCacheHash(uint32_t key) { return ComputeIntHash(key); }

SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr() { return s_SkinnedManager; }

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // Freed indices are reused at once, the most recently freed first. Data
    // channels hold values only below the allocator's count (every index
    // handed out so far): loops stop there.
    m_Indices.SetReuseThreshold(0);
    // This is the one bit channel given true. AddRenderer does not set the rebuild bit itself, so
    // a new renderer's first cache request rests on this argument.
    m_Indices.AddBitChannel(&m_NeedsRebuild, &m_NeedsRebuildCount, true);
    m_Indices.AddBitChannel(&m_Visible, &m_VisibleCount, false);
    m_Indices.AddBitChannel(&m_UpdateOffscreen, &m_UpdateOffscreenCount, false);
    m_Indices.AddBitChannel(&m_Active, &m_ActiveCount, false);
    m_Indices.AddBitChannel(&m_Pending, &m_PendingCount, false);
    m_Indices.AddDataChannel(sizeof(SkinnedMeshRenderer*), reinterpret_cast<void**>(&m_Renderers), &kNoRenderer, &kNoRenderer);
    m_Indices.AddDataChannel(sizeof(SkinnedMeshRendererCache*), reinterpret_cast<void**>(&m_Caches), &kNoCache, &kNoCache);
    m_Indices.AddDataChannel(sizeof(int32_t), reinterpret_cast<void**>(&m_HashChain), &kChainEnd, &kChainEnd);
    std::fill(m_Buckets, m_Buckets + kBucketCount, -1);
}

// Deletes the caches directly, without unlinking them or clearing interest one by one: Cleanup
// unregisters both hierarchy systems before it deletes the manager. The caches must go before
// their channel is removed, because the loop reads m_Caches.
SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    for (int32_t index = 0; index < m_Indices.GetCount(); ++index)
        delete m_Caches[index];
    m_Indices.RemoveDataChannel(reinterpret_cast<void**>(&m_HashChain));
    m_Indices.RemoveDataChannel(reinterpret_cast<void**>(&m_Caches));
    m_Indices.RemoveDataChannel(reinterpret_cast<void**>(&m_Renderers));
    m_Indices.RemoveBitChannel(&m_Pending);
    m_Indices.RemoveBitChannel(&m_Active);
    m_Indices.RemoveBitChannel(&m_UpdateOffscreen);
    m_Indices.RemoveBitChannel(&m_Visible);
    m_Indices.RemoveBitChannel(&m_NeedsRebuild);
}

// A second call does nothing. The table and the dispatch may each be absent, in which case that
// part of the registration is skipped.
void SkinnedMeshRendererManager::Initialize()
{
    if (s_SkinnedManager != nullptr)
        return;
    s_SkinnedManager = new SkinnedMeshRendererManager();
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
    {
        table->RegisterType(kRendererSkinnedMesh, 0, &UpdateTransformsJob, &PrepareTransformUpdate, &PrepareSingleRendererUpdate,
                            &FinalizeTransformUpdate);
        table->SetFrameCallback(kRendererSkinnedMesh, &PreUpdateCallback);
        table->SetOwnWorkCheck(kRendererSkinnedMesh, &SkinnedWorkQueued);
    }
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        s_RendererSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer", 1,
                                                    &OnRendererHierarchyChanged);
        s_RootSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot", 15,
                                                &OnRootHierarchyChanged);
    }
}

// Callbacks and systems are withdrawn before the manager is deleted. The functions given to
// RegisterType are not withdrawn here, so their null checks on the manager matter after this
// point. With the handles back at -1 and the pointer null, Initialize can run again.
void SkinnedMeshRendererManager::Cleanup()
{
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
    {
        table->SetFrameCallback(kRendererSkinnedMesh, nullptr);
        table->SetOwnWorkCheck(kRendererSkinnedMesh, nullptr);
    }
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        if (s_RendererSystem != -1)
            dispatch->UnregisterSystem(s_RendererSystem);
        if (s_RootSystem != -1)
            dispatch->UnregisterSystem(s_RootSystem);
    }
    s_RendererSystem = s_RootSystem = -1;
    delete s_SkinnedManager;
    s_SkinnedManager = nullptr;
}

// Sets or clears one bit and keeps count equal to the number of set bits, which is why a bit
// already in the wanted state returns early. Index 37 lies in word 1 (37 >> 5) at bit 5 (37 & 31).
// The update is not atomic, so two threads must not change the same word.
void SkinnedMeshRendererManager::Assign(uint32_t* bits, int32_t& count, int32_t index, bool on)
{
    uint32_t& word = bits[index >> 5];
    const uint32_t mask = 1u << (index & 31);
    if (((word & mask) != 0) == on)
        return;
    word ^= mask;
    count += on ? 1 : -1;
}

// The index stored in the renderer is the link between both sides; -1 means not added, so adding
// twice is harmless. UpdateActive comes last because it reads the offscreen bit set just before.
void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetManagerIndex() != -1)
        return;
    const int32_t index = m_Indices.Allocate();
    renderer.SetManagerIndex(index);
    m_Renderers[index] = &renderer;
    Assign(m_UpdateOffscreen, m_UpdateOffscreenCount, index, renderer.GetUpdateWhenOffscreen());
    UpdateActive(renderer);
}

// The cache must be destroyed while the index is still valid: DestroyCache uses m_Renderers and
// m_Caches at that index, and after Free the index may go to another renderer.
void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    DestroyCache(index);
    m_Indices.Free(index);
    renderer.SetManagerIndex(-1);
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    Assign(m_Visible, m_VisibleCount, index, visible);
    UpdateActive(renderer);
}

// For a change of the renderer's settings or references: the cache copies bones, bounds and flags
// at build time, so it is discarded rather than patched.
void SkinnedMeshRendererManager::RefreshRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    InvalidateCache(renderer);
    Assign(m_UpdateOffscreen, m_UpdateOffscreenCount, index, renderer.GetUpdateWhenOffscreen());
    UpdateActive(renderer);
}

// Sets the rebuild bit even if there is no cache, so a renderer whose last build was refused is
// tried again at the next prepare.
void SkinnedMeshRendererManager::InvalidateCache(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    Assign(m_NeedsRebuild, m_NeedsRebuildCount, index, true);
    DestroyCache(index);
}

// Derives the active bit from the other bits, so it has to be called after those are changed.
void SkinnedMeshRendererManager::UpdateActive(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    // A root bone can move while the renderer's own transform stands still, and the transform job
    // finds renderers by their own transform. A renderer with a root bone is therefore active, and
    // so updated each frame, even when it is not visible.
    const bool active = renderer.GetRootBoneID() != 0 || Test(m_Visible, index) || Test(m_UpdateOffscreen, index);
    Assign(m_Active, m_ActiveCount, index, active);
}

// ---------------------------------------------------------------------------
// Caches

namespace
{
    // Local matrices from the hierarchy's position, rotation and scale.
    Matrix4x4f LocalTRS(const TransformTRS& trs)
    {
        const float x = trs.q.x, y = trs.q.y, z = trs.q.z, w = trs.q.w;
        const Vector3f s = trs.GetScale();
        Matrix4x4f m;
        float* d = m.m_Data;
        d[0] = (1 - 2 * (y * y + z * z)) * s.x, d[1] = 2 * (x * y + w * z) * s.x, d[2] = 2 * (x * z - w * y) * s.x, d[3] = 0;
        d[4] = 2 * (x * y - w * z) * s.y, d[5] = (1 - 2 * (x * x + z * z)) * s.y, d[6] = 2 * (y * z + w * x) * s.y, d[7] = 0;
        d[8] = 2 * (x * z + w * y) * s.z, d[9] = 2 * (y * z - w * x) * s.z, d[10] = (1 - 2 * (x * x + y * y)) * s.z, d[11] = 0;
        d[12] = trs.t.x, d[13] = trs.t.y, d[14] = trs.t.z, d[15] = 1;
        return m;
    }

    const float kInf = std::numeric_limits<float>::infinity();

    // Recognises the inverted infinite box that encloses no point. Such a box must be left out
    // before a centre is computed, as infinity minus infinity gives NaN.
    bool IsEmptyBox(const MinMaxAABB& box)
    {
        return box.m_Min == Vector3f(kInf, kInf, kInf) && box.m_Max == Vector3f(-kInf, -kInf, -kInf);
    }

    Transform* TransformOf(const SkinnedMeshRenderer& renderer)
    {
        GameObject* go = renderer.GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }
}

// One forward pass is enough because a parent's entry comes before its children's, so
// out[parentIndices[e]] is ready when entry e needs it. Ancestors shared by several bones are
// computed once. Entry 0 is the base itself: passing worldToRoot there puts it in front of every
// chain.
void SkinnedMeshRendererCache::ComputeEntryMatrices(const Matrix4x4f& base, Matrix4x4f* out) const
{
    const uint32_t n = GetTransformCount();
    if (n == 0)
        return;
    out[0] = base;
    for (uint32_t e = 1; e < n; ++e)
        MultiplyMatrices4x4(out[parentIndices[e]], LocalTRS(hierarchy->localTransforms[hierarchyIndices[e]]), out[e]);
}

// The table index, a clear rebuild bit and an existing cache are all required. A refused build
// leaves the rebuild bit set, so such a renderer stays on the uncached path.
bool SkinnedMeshRendererManager::HasValidCache(const SkinnedMeshRenderer& renderer) const
{
    const int32_t index = renderer.GetManagerIndex();
    return index != -1 && !Test(m_NeedsRebuild, index) && m_Caches[index] != nullptr;
}

// Without a valid cache nothing needs to be written: the next build copies the renderer's stored
// box.
void SkinnedMeshRendererManager::SetCachedLocalAABB(SkinnedMeshRenderer& renderer, const AABB& box)
{
    if (HasValidCache(renderer))
        m_Caches[renderer.GetManagerIndex()]->localBounds = box;
}

// Tells whether a cache other than the one at index except has this root. Different keys can fall
// into one bucket, so each link's key is compared too. Masking the hash with kBucketCount - 1
// requires a power of two.
bool SkinnedMeshRendererManager::RootKeyInUse(int32_t key, int32_t except) const
{
    for (int32_t i = m_Buckets[SkinnedMeshRendererCacheHash(uint32_t(key)) & (kBucketCount - 1)]; i != -1; i = m_HashChain[i])
        if (i != except && m_Caches[i] != nullptr && m_Caches[i]->rootKey == key)
            return true;
    return false;
}

// Key 0 stands for no root object. The key is looked up in the object registry, and if the object
// no longer exists there is no transform to update and the call does nothing.
void SkinnedMeshRendererManager::SetRootInterest(int32_t key, bool on)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    Object* object = key != 0 ? FindObjectInRegistry(key) : nullptr;
    if (dispatch == nullptr || s_RootSystem == -1 || object == nullptr || !object->Is<GameObject>())
        return;
    Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
    const TransformAccess access = transform != nullptr ? transform->GetTransformAccessNoSync() : TransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_RootSystem, on);
}

// Walks by the address of the link, so the bucket head and a middle link are handled alike. In a
// chain 7, 4, 2, removing 4 ends with link pointing at m_HashChain[7], which then receives 2. It
// reads rootKey from the cache, so the cache must still be in place and its key unchanged since
// insertion.
void SkinnedMeshRendererManager::Unlink(int32_t index)
{
    const SkinnedMeshRendererCache* cache = m_Caches[index];
    int32_t* link = &m_Buckets[SkinnedMeshRendererCacheHash(uint32_t(cache->rootKey)) & (kBucketCount - 1)];
    while (*link != -1 && *link != index)
        link = &m_HashChain[*link];
    if (*link == index)
        *link = m_HashChain[index];
    m_HashChain[index] = -1;
}

void SkinnedMeshRendererManager::DestroyCache(int32_t index)
{
    SkinnedMeshRendererCache* cache = m_Caches[index];
    if (cache == nullptr)
        return;
    Unlink(index);
    // Several renderers can share one root, so the interest in it is withdrawn when the last of
    // their caches goes.
    if (!RootKeyInUse(cache->rootKey, index))
        SetRootInterest(cache->rootKey, false);
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    // The renderer's place is asked from its transform as it is now, not taken from the cache,
    // whose hierarchy and index date from the build.
    Transform* own = m_Renderers[index] != nullptr ? TransformOf(*m_Renderers[index]) : nullptr;
    const TransformAccess access = own != nullptr ? own->GetTransformAccessNoSync() : TransformAccess();
    if (dispatch != nullptr && s_RendererSystem != -1 && access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_RendererSystem, false);
    delete cache;
    m_Caches[index] = nullptr;
}

// The slot must not hold another cache: the old pointer would be overwritten and lost.
// RootKeyInUse is given this index to skip, so the root is registered when its first cache arrives
// and not again for later ones.
void SkinnedMeshRendererManager::InsertCache(int32_t index, SkinnedMeshRendererCache* cache)
{
    m_Caches[index] = cache;
    if (!RootKeyInUse(cache->rootKey, index))
        SetRootInterest(cache->rootKey, true);
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch != nullptr && s_RendererSystem != -1)
        dispatch->SetSystemInterested(*cache->hierarchy, cache->rendererTransformIndex, s_RendererSystem, true);
    int32_t& head = m_Buckets[SkinnedMeshRendererCacheHash(uint32_t(cache->rootKey)) & (kBucketCount - 1)];
    // Only the main thread walks the chains; jobs read caches by index.
    m_HashChain[index] = head;
    head = index;
}

// Destroys the caches below one root and requests new ones. Caches in the same bucket under
// another key are kept.
void SkinnedMeshRendererManager::InvalidateByRoot(GameObject& root)
{
    const int32_t key = root.GetInstanceID();
    int32_t i = m_Buckets[SkinnedMeshRendererCacheHash(uint32_t(key)) & (kBucketCount - 1)];
    while (i != -1)
    {
        // The next index is read first, because DestroyCache unlinks i and resets its chain entry
        // to -1, which would end the walk early.
        const int32_t next = m_HashChain[i];
        if (m_Caches[i] != nullptr && m_Caches[i]->rootKey == key)
        {
            Assign(m_NeedsRebuild, m_NeedsRebuildCount, i, true);
            DestroyCache(i);
        }
        i = next;
    }
    SetRootInterest(key, false);
}

// Tries each renderer whose rebuild bit is set. A build that is refused leaves the bit as it is,
// so the renderer is tried again next time.
void SkinnedMeshRendererManager::RebuildCaches()
{
    if (m_NeedsRebuildCount == 0)
        return;
    const int32_t capacity = m_Indices.GetCount();
    for (int32_t index = 0; index < capacity; ++index)
        if (Test(m_NeedsRebuild, index) && m_Renderers[index] != nullptr)
            RebuildCache(index);
}

void SkinnedMeshRendererManager::RebuildCache(int32_t index)
{
    SkinnedMeshRenderer* renderer = m_Renderers[index];
    // The cache waits until the bounds have been computed once.
    if (renderer == nullptr || renderer->GetDirtyAABB())
        return;
    Mesh* mesh = renderer->GetCachedMesh();
    // A skeleton of an animator needs the animation module: such renderers
    // stay on the uncached path.
    if (!renderer->GetBones().empty() || mesh == nullptr || mesh->GetBindPoses().empty())
        BuildTransformCache(index);
}

// Translates bones, root bone and renderer transform into indices of one shared hierarchy. Each
// refusal happens before the cache is allocated, so nothing has to be undone and the rebuild bit
// stays set. On success the cache belongs to the table.
bool SkinnedMeshRendererManager::BuildTransformCache(int32_t index)
{
    SkinnedMeshRenderer& renderer = *m_Renderers[index];
    Transform* own = TransformOf(renderer);
    Transform* rootBone = renderer.GetRootBone();
    if (own == nullptr || rootBone == nullptr)
        return false;
    const TransformAccess ownAccess = own->GetTransformAccess();
    const TransformAccess rootAccess = rootBone->GetTransformAccess();
    // A cache has a single hierarchy pointer, so a root bone or a bone in another hierarchy rules
    // it out.
    if (ownAccess.hierarchy == nullptr || ownAccess.hierarchy != rootAccess.hierarchy)
        return false;
    TransformHierarchy& hierarchy = *ownAccess.hierarchy;

    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    const uint32_t boneCount = uint32_t(bones.size());
    dynamic_array<int32_t> boneIndices(kMemTempAlloc);
    boneIndices.resize_initialized(boneCount, -1);
    // Starts at the root bone and climbs until each bone lies below it. The result is the lowest
    // common ancestor, the transform at which hierarchy changes are watched.
    Transform* cacheRoot = rootBone;
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        Transform* bone = bones[b].ResolveChecked();
        // A missing bone keeps index -1 and later maps to entry 0, the base matrix. This matches
        // the uncached path, which uses an identity matrix for it.
        if (bone == nullptr)
            continue;
        const TransformAccess access = bone->GetTransformAccess();
        if (access.hierarchy != &hierarchy)
            return false;
        boneIndices[b] = int32_t(access.index);
        while (cacheRoot != nullptr && !bone->IsChildOrSameTransform(cacheRoot))
            cacheRoot = cacheRoot->GetParent();
    }

    // Every entry's parent before it; entry 0 stands for no parent.
    dynamic_array<int32_t> entryOf(kMemTempAlloc);
    entryOf.resize_initialized(hierarchy.capacity, -1);
    dynamic_array<int32_t> hierarchyIndices(kMemTempAlloc), walk(kMemTempAlloc);
    // A placeholder for entry 0, which has no transform; ComputeEntryMatrices starts reading at
    // entry 1.
    hierarchyIndices.push_back(0);
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        walk.clear();
        // Climbs from the bone to the first ancestor that already has an entry, or past the top of
        // the hierarchy. With bone 2 under 1 under 0, walk becomes 2, 1, 0 and is then read
        // backwards, giving 0, 1 and 2 the entries 1, 2 and 3. A later bone 3 under 1 adds just
        // itself, as entry 4.
        for (int32_t h = boneIndices[b]; h >= 0 && entryOf[h] == -1; h = hierarchy.parentIndices[h])
        {
            // A temporary mark meaning collected but not yet numbered; the loop below replaces it
            // with the real entry.
            entryOf[h] = -2;
            walk.push_back(h);
        }
        for (size_t w = walk.size(); w-- > 0;)
        {
            entryOf[walk[w]] = int32_t(hierarchyIndices.size());
            hierarchyIndices.push_back(walk[w]);
        }
    }

    Mesh* mesh = renderer.GetCachedMesh();
    const bool skinned = mesh == nullptr || mesh->GetGeometry().HasBoneIndices();
    uint32_t boxLimit = 0;
    if (renderer.GetUpdateWhenOffscreen() && mesh != nullptr && mesh->GetGeometry().HasBoneIndices())
    {
        // The boxes are used by bone number, so the mesh's bone indices must fit the bone list and
        // there must be exactly one box per bone.
        if (!mesh->VerifyBoneIndices(int32_t(boneCount)) || mesh->GetCachedBonesBounds().size() != boneCount)
            return false;
        boxLimit = boneCount;
    }

    SkinnedMeshRendererCache* cache = new SkinnedMeshRendererCache();
    cache->poseOnlyWorldMatrix = skinned;
    cache->multiBone = renderer.GetBonesPerVertex(true) != 1;
    cache->perFrameBounds = renderer.GetUpdateWhenOffscreen() && skinned;
    GameObject* rootObject = cacheRoot != nullptr ? cacheRoot->GetGameObjectPtr() : nullptr;
    cache->rootKey = rootObject != nullptr ? rootObject->GetInstanceID() : 0;
    cache->hierarchy = &hierarchy;
    cache->rendererTransformIndex = ownAccess.index;
    cache->rootTransformIndex = rootAccess.index;
    // A copy of the stored box, which the update places with the root bone's matrix. RebuildCache
    // waits for the dirty flag to clear so that an outdated box is not copied.
    cache->localBounds = renderer.GetStoredAABB();
    const uint32_t n = uint32_t(hierarchyIndices.size());
    cache->hierarchyIndices.assign(hierarchyIndices.begin(), hierarchyIndices.end());
    cache->parentIndices.resize_initialized(n, 0);
    for (uint32_t e = 1; e < n; ++e)
    {
        const int32_t parent = hierarchy.parentIndices[hierarchyIndices[e]];
        // A top transform has a negative parent and gets entry 0, so its chain begins with the
        // base matrix.
        cache->parentIndices[e] = parent >= 0 && entryOf[parent] > 0 ? entryOf[parent] : 0;
    }
    cache->boneMap.resize_initialized(boneCount, 0);
    for (uint32_t b = 0; b < boneCount; ++b)
        if (boneIndices[b] >= 0)
        {
            cache->boneMap[b] = entryOf[boneIndices[b]];
            cache->anyBoneFound = true;
        }
    if (boxLimit > 0)
    {
        const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
        for (uint32_t k = 0; k < boxLimit; ++k)
        {
            // A bone with an empty box adds nothing to the bounds, so it costs no work per frame.
            if (IsEmptyBox(boxes[k]))
                continue;
            cache->boneBoxEntries.push_back(cache->boneMap[k]);
            // Converts minimum and maximum into centre and extent: from (0,0,0) and (2,4,2) come
            // centre (1,2,1) and extent (1,2,1).
            cache->boneBoxes.push_back(AABB((boxes[k].m_Min + boxes[k].m_Max) * 0.5f, (boxes[k].m_Max - boxes[k].m_Min) * 0.5f));
        }
    }
    InsertCache(index, cache);
    // The request is cleared once the cache is in place; HasValidCache needs both.
    Assign(m_NeedsRebuild, m_NeedsRebuildCount, index, false);
    return true;
}

// Writes one world matrix per bone from the cache, from the animator's skeleton, or from the bone
// transforms, in that order of preference. It returns false when count exceeds the bones, and also
// when no bone exists, even though out may have been written by then.
bool SkinnedMeshRendererManager::CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t count)
{
    if (HasValidCache(renderer))
    {
        const SkinnedMeshRendererCache& cache = *m_Caches[renderer.GetManagerIndex()];
        if (cache.GetBoneCount() < count)
            return false;
        SkinMatrixScratch entries(cache.GetTransformCount());
        cache.ComputeEntryMatrices(Matrix4x4f(), entries.data);
        for (uint32_t b = 0; b < count; ++b)
            out[b] = entries.data[cache.boneMap[b]];
        return cache.anyBoneFound;
    }
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    // No bones of its own: the world matrices of the animator's skeleton.
    const Mesh* mesh = renderer.GetCachedMesh();
    if (bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty())
        return renderer.ComputeAnimatorMatrices(out, count, true);
    if (count == 0 || bones.size() < count)
        return false;
    bool found = false;
    for (uint32_t b = 0; b < count; ++b)
    {
        Transform* bone = bones[b].ResolveChecked();
        if (bone != nullptr)
        {
            bone->GetLocalToWorldMatrix(out[b]);
            found = true;
        }
        else
            out[b].SetIdentity();
    }
    return found;
}

// With a cache, worldToRoot is the base of the entry pass, so each bone needs one further product
// with its bind pose. Without one, the world matrices are first written to out and then multiplied
// in place, so bindPoses must not overlap out. A null bindPoses leaves that factor away.
bool SkinnedMeshRendererManager::CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot,
                                                       const Matrix4x4f* bindPoses, Matrix4x4f* out, uint32_t count)
{
    if (HasValidCache(renderer))
    {
        const SkinnedMeshRendererCache& cache = *m_Caches[renderer.GetManagerIndex()];
        if (cache.GetBoneCount() < count)
            return false;
        SkinMatrixScratch entries(cache.GetTransformCount());
        cache.ComputeEntryMatrices(worldToRoot, entries.data);
        for (uint32_t b = 0; b < count; ++b)
            out[b] = bindPoses != nullptr ? entries.data[cache.boneMap[b]] * bindPoses[b] : entries.data[cache.boneMap[b]];
        return cache.anyBoneFound;
    }
    if (!CalculateBoneWorldMatrices(renderer, out, count))
        return false;
    for (uint32_t b = 0; b < count; ++b)
        out[b] = bindPoses != nullptr ? worldToRoot * out[b] * bindPoses[b] : worldToRoot * out[b];
    return true;
}

// ---------------------------------------------------------------------------
// Transform updates

void SkinnedMeshRendererManager::PreUpdate()
{
    // Adds whole words of active bits to the pending set, and bits still pending from before are
    // kept. With active 0110 and pending 0010, added is 0100 and the count rises by one; counting
    // the active bits instead would count the second renderer twice. A count of 33 indices needs
    // two words.
    const int32_t capacity = m_Indices.GetCount();
    for (int32_t w = 0; w < (capacity + 31) / 32; ++w)
    {
        const uint32_t added = m_Active[w] & ~m_Pending[w];
        m_Pending[w] |= m_Active[w];
        m_PendingCount += __builtin_popcount(added);
    }
}

// Acts at most once per frame index: a second refresh in the same frame would otherwise replace
// last frame's matrix with one from this frame, and swap the skinned buffers back. It must run
// after the new matrix is written, with savedMatrix taken before.
void SkinnedMeshRendererManager::UpdatePreviousFrame(SkinnedMeshRenderer& renderer, uint32_t frameIndex, const Matrix4x4f& savedMatrix)
{
    if (renderer.GetTransformFrameIndex() != -1 && uint32_t(renderer.GetTransformFrameIndex()) == frameIndex)
        return;
    RendererData& data = renderer.GetRendererData();
    // A frame index of -1 means never updated. There is no earlier matrix then, so the current one
    // is used and the renderer shows no motion.
    data.previousLocalToWorld = renderer.GetTransformFrameIndex() == -1 ? data.localToWorld : savedMatrix;
    data.updateFrame = frameIndex;
    renderer.SetTransformFrameIndex(int32_t(frameIndex));
    if (renderer.GetSkinnedMotionVectors())
        renderer.SwapSkinnedVertexBuffers();
}

// The cached counterpart of UpdateTransformInfo, usable from jobs. It works on the root bone's
// transform, not the renderer's own, and writes the world matrix, the transform type and both
// boxes.
void SkinnedMeshRendererManager::UpdateTransformInfoCached(SkinnedMeshRenderer& renderer, const SkinnedMeshRendererCache& cache)
{
    const TransformHierarchy& hierarchy = *cache.hierarchy;
    const int32_t root = int32_t(cache.rootTransformIndex);
    RendererData& data = renderer.GetRendererData();
    Matrix4x4f world, pose;
    hierarchy.GetLocalToWorldMatrix(root, world);
    Vector3f position;
    Quaternionf rotation;
    hierarchy.GetWorldPositionAndRotation(root, position, rotation);
    pose.SetTR(position, rotation);
    const int32_t type = hierarchy.GetWorldTransformType(root);
    // The matrix is limited to position and rotation when the cache asks for it, or when the type
    // is 0. Any remaining part of the root's matrix is then accounted for in the local box further
    // down.
    const bool poseOnly = type == 0 || cache.poseOnlyWorldMatrix;
    data.localToWorld = poseOnly ? pose : world;
    data.transformType = uint32_t(poseOnly ? (type & 4) : type);
    if (cache.multiBone)
        data.transformType |= 2u;

    // Moves each bone's box by that bone's world matrix and takes the union, so the bounds follow
    // the pose. The local box is then the world box taken back through the root's position and
    // rotation.
    if (cache.perFrameBounds)
    {
        SkinMatrixScratch entries(cache.GetTransformCount());
        cache.ComputeEntryMatrices(Matrix4x4f(), entries.data);
        MinMaxAABB box;
        for (size_t k = 0; k < cache.boneBoxes.size(); ++k)
        {
            const AABB moved = TransformAABB(cache.boneBoxes[k], entries.data[cache.boneBoxEntries[k]]);
            box.Encapsulate(moved.GetMin());
            box.Encapsulate(moved.GetMax());
        }
        // With no boxes collected the union stays inverted, minimum above maximum, and the stored
        // bounds below are used instead.
        if (box.m_Min.x <= box.m_Max.x)
        {
            data.worldAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
            data.localAABB = InverseTransformAABBByPositionRotation(data.worldAABB, position, rotation);
            return;
        }
    }
    data.worldAABB = type == 0 ? TransformAABBByPositionRotation(cache.localBounds, position, rotation)
                               : TransformAABB(cache.localBounds, world);
    data.localAABB = cache.localBounds;
    // Keeps the local box consistent with a localToWorld that has position and rotation alone. If
    // the root has a scale of 2, inversePose * world is that scale, and a box with extent 1
    // becomes one with extent 2.
    if (type != 0 && poseOnly)
    {
        // The part of the world matrix the pose-only matrix leaves out.
        Matrix4x4f inversePose;
        inversePose.SetTRInverse(position, rotation);
        data.localAABB = TransformAABB(cache.localBounds, inversePose * world);
    }
}

namespace
{
    void RefreshUncached(SkinnedMeshRenderer& renderer, uint32_t frameIndex)
    {
        const Matrix4x4f saved = renderer.GetRendererData().localToWorld;
        renderer.UpdateTransformInfo();
        SkinnedMeshRendererManager::UpdatePreviousFrame(renderer, frameIndex, saved);
        WriteSceneBounds(renderer);
    }

    // Input of one job. It points into the sorted list of UpdateRemainingRenderers, which must
    // neither change nor go away before the job is done.
    struct CachedBatch
    {
        SkinnedMeshRenderer* const* renderers;
        uint32_t count;
        uint32_t frameIndex;
    };

    // Fetches each cache by the renderer's table index, so neither indices nor caches may change
    // while the jobs run.
    void UpdateCachedRenderersJob(void* userData)
    {
        const CachedBatch& batch = *static_cast<const CachedBatch*>(userData);
        for (uint32_t i = 0; i < batch.count; ++i)
            if (const SkinnedMeshRendererCache* cache = s_SkinnedManager->GetCache(batch.renderers[i]->GetManagerIndex()))
                RefreshCached(*batch.renderers[i], *cache, batch.frameIndex);
    }
}

// Deferred renderers are refreshed here because the uncached path was not open to the jobs.
// Clearing the pending bits of both lists keeps UpdateRemainingRenderers from updating the same
// renderers again. Bits outside the lists remain, which is how active renderers whose own
// transform did not change get their turn.
void SkinnedMeshRendererManager::FinishTransformUpdate(SkinnedMeshRenderer* const* deferred, int32_t deferredCount,
                                                       SkinnedMeshRenderer* const* refreshed, int32_t refreshedCount,
                                                       uint32_t frameIndex)
{
    for (int32_t i = 0; i < deferredCount; ++i)
    {
        RefreshUncached(*deferred[i], frameIndex);
        if (deferred[i]->GetManagerIndex() != -1)
            Assign(m_Pending, m_PendingCount, deferred[i]->GetManagerIndex(), false);
    }
    for (int32_t i = 0; i < refreshedCount; ++i)
        if (refreshed[i]->GetManagerIndex() != -1)
            Assign(m_Pending, m_PendingCount, refreshed[i]->GetManagerIndex(), false);
    if (m_PendingCount > 0)
        UpdateRemainingRenderers(frameIndex);
}

void SkinnedMeshRendererManager::UpdateRemainingRenderers(uint32_t frameIndex)
{
    dynamic_array<SkinnedMeshRenderer*> cached(kMemTempAlloc), uncached(kMemTempAlloc);
    const int32_t capacity = m_Indices.GetCount();
    for (int32_t index = 0; index < capacity; ++index)
    {
        if (!Test(m_Pending, index))
            continue;
        // The bit is cleared as the renderer is picked up, so PreUpdate has to mark it again for
        // the next frame.
        Assign(m_Pending, m_PendingCount, index, false);
        if (SkinnedMeshRenderer* renderer = m_Renderers[index])
            (HasValidCache(*renderer) ? cached : uncached).push_back(renderer);
    }
    // Batches never split a hierarchy: one job writes each hierarchy's renderers.
    std::stable_sort(cached.begin(), cached.end(), [this](SkinnedMeshRenderer* a, SkinnedMeshRenderer* b) {
        return m_Caches[a->GetManagerIndex()]->hierarchy < m_Caches[b->GetManagerIndex()]->hierarchy;
    });
    constexpr uint32_t kMaxBatches = 16;
    CachedBatch batches[kMaxBatches];
    JobFence fences[kMaxBatches];
    uint32_t batchCount = 0;
    {
        JobBatchDispatcher dispatcher;
        const uint32_t total = uint32_t(cached.size());
        // Rounds up so that 16 batches suffice: 100 renderers give 7 per batch, and 15 batches
        // cover them.
        const uint32_t per = (total + kMaxBatches - 1) / kMaxBatches;
        for (uint32_t first = 0; first < total && batchCount < kMaxBatches;)
        {
            uint32_t end = std::min(total, first + per);
            const TransformHierarchy* last = m_Caches[cached[end - 1]->GetManagerIndex()]->hierarchy;
            // Moves the end on while the hierarchy stays the same. This relies on the sort above,
            // which puts renderers of one hierarchy next to each other.
            while (end < total && m_Caches[cached[end]->GetManagerIndex()]->hierarchy == last)
                ++end;
            if (batchCount == kMaxBatches - 1)
                end = total;
            // The hierarchies' pending jobs write the arrays the batch reads.
            JobFence depends[kMaxBatches];
            int32_t dependCount = 0;
            const TransformHierarchy* previous = nullptr;
            for (uint32_t i = first; i < end; ++i)
            {
                TransformHierarchy* h = m_Caches[cached[i]->GetManagerIndex()]->hierarchy;
                // Thanks to the sort, comparing with the previous hierarchy is enough to visit
                // each one once.
                if (h == previous)
                    continue;
                previous = h;
                if (!h->fence.IsEmpty())
                {
                    // The dependency array has room for 16 fences; hierarchies beyond that are
                    // waited for here and now.
                    if (dependCount == int32_t(kMaxBatches))
                        h->Sync();
                    else
                    {
                        // The fence moves from the hierarchy to the batch, whose job starts after
                        // it.
                        depends[dependCount++] = h->fence;
                        h->fence = JobFence();
                    }
                }
            }
            JobFence combined;
            CombineJobFences(combined, dispatcher, depends, dependCount);
            batches[batchCount] = CachedBatch{cached.data() + first, end - first, frameIndex};
            dispatcher.ScheduleJobDepends(fences[batchCount], &UpdateCachedRenderersJob, &batches[batchCount], combined);
            ++batchCount;
            first = end;
        }
        dispatcher.KickJobs();
        for (SkinnedMeshRenderer* renderer : uncached)
            RefreshUncached(*renderer, frameIndex);
    }
    // The jobs read the batches and the sorted list, which are local to this function, so it must
    // not return before they have finished.
    WaitForFences(fences, int32_t(batchCount));
}

// Gathers the renderers to skin this frame and passes them on in one call. The clamp range is set
// before the early return, so it follows the player settings even when the table is empty.
void SkinnedMeshRendererManager::UpdateAll()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    // Without loaded settings, blend shape weights are clamped to the range 0 to 1; otherwise
    // infinite limits switch the clamp off.
    const bool clamp = settings == nullptr || settings->legacyClampBlendShapeWeights;
    m_ClampMin = clamp ? 0.0f : -std::numeric_limits<float>::infinity();
    m_ClampMax = clamp ? 1.0f : std::numeric_limits<float>::infinity();
    // A scene without skinned renderers: no list is made each frame.
    const int32_t capacity = m_Indices.GetCount();
    if (capacity == 0)
        return;
    dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
    // An upper bound, since a renderer that is both visible and offscreen-updated is counted twice
    // but listed once: 3 visible and 2 offscreen with one in common reserve 5 and fill 4.
    list.reserve(size_t(m_VisibleCount + m_UpdateOffscreenCount));
    for (int32_t index = 0; index < capacity; ++index)
        if ((Test(m_Visible, index) || Test(m_UpdateOffscreen, index)) && m_Renderers[index] != nullptr)
            list.push_back(m_Renderers[index]);
    if (!list.empty())
        SkinnedMeshRenderer::SkinRenderers(list.data(), uint32_t(list.size()));
}
