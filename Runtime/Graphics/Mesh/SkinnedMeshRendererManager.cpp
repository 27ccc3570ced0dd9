#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    SkinnedMeshRendererManager* s_Manager = nullptr;

    // The update context: the shared header, then the renderers whose
    // transforms changed (appended from the gathering jobs).
    struct SkinnedUpdateContext
    {
        RendererUpdateContext header;
        std::atomic<int32_t> changedCount;
        int32_t capacity;
        SkinnedMeshRenderer* changed[1];
    };

    SkinnedUpdateContext* AllocateContext(const RendererUpdateJobData& jobData, int32_t capacity)
    {
        capacity = std::max(capacity, 1);
        const size_t bytes = sizeof(SkinnedUpdateContext) + sizeof(SkinnedMeshRenderer*) * size_t(capacity - 1);
        SkinnedUpdateContext* context = static_cast<SkinnedUpdateContext*>(AllocateWithLabel(bytes, jobData.label, 8));
        InitRendererUpdateContextHeader(context->header, jobData, nullptr);
        new (&context->changedCount) std::atomic<int32_t>(0);
        context->capacity = capacity;
        return context;
    }

    RendererUpdateContext* PrepareTransformUpdate(const RendererUpdateJobData& jobData, int, uint32_t)
    {
        return &AllocateContext(jobData, s_Manager != nullptr ? s_Manager->GetRendererCount() : 1)->header;
    }

    RendererUpdateContext* PrepareSingleRendererUpdate(const RendererUpdateJobData& jobData, Renderer*, int)
    {
        return &AllocateContext(jobData, 1)->header;
    }

    void UpdateTransformsJob(RendererUpdateContext* header, void*, const TransformAccess* accesses, const uint64_t*, int count)
    {
        SkinnedUpdateContext* context = reinterpret_cast<SkinnedUpdateContext*>(header);
        for (int i = 0; i < count; ++i)
        {
            Renderer* renderer = GetRendererOfTransform(accesses[i], SkinnedMeshRenderer::GetTypeStatic());
            if (renderer == nullptr)
                continue;
            // Bounds follow the bones through transform objects: the main
            // thread refreshes these in the finalisation.
            const int32_t slot = context->changedCount.fetch_add(1);
            if (slot < context->capacity)
                context->changed[slot] = static_cast<SkinnedMeshRenderer*>(renderer);
        }
    }

    void FinalizeTransformUpdate(RendererUpdateContext* header, int)
    {
        SkinnedUpdateContext* context = reinterpret_cast<SkinnedUpdateContext*>(header);
        const int32_t n = std::min(context->changedCount.load(), context->capacity);
        if (s_Manager != nullptr)
            s_Manager->FinishTransformUpdate(context->changed, n, header->frameIndex);
        FreeWithLabel(context, header->label);
    }

    void PreUpdateCallback(const RendererUpdateJobData&, int)
    {
        if (s_Manager != nullptr)
            s_Manager->PreUpdate();
    }

    const SkinnedMeshRenderer* kNoRenderer = nullptr;
}

SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr() { return s_Manager; }

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // Freed indices are reused at once, the most recently freed first.
    m_Indices.SetReuseThreshold(0);
    m_Indices.AddBitChannel(&m_NeedsRebuild, &m_NeedsRebuildCount, true);
    m_Indices.AddBitChannel(&m_Visible, &m_VisibleCount, false);
    m_Indices.AddBitChannel(&m_UpdateOffscreen, &m_UpdateOffscreenCount, false);
    m_Indices.AddBitChannel(&m_Active, &m_ActiveCount, false);
    m_Indices.AddBitChannel(&m_Pending, &m_PendingCount, false);
    m_Indices.AddDataChannel(sizeof(SkinnedMeshRenderer*), reinterpret_cast<void**>(&m_Renderers), &kNoRenderer, &kNoRenderer);
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    m_Indices.RemoveDataChannel(reinterpret_cast<void**>(&m_Renderers));
    m_Indices.RemoveBitChannel(&m_Pending);
    m_Indices.RemoveBitChannel(&m_Active);
    m_Indices.RemoveBitChannel(&m_UpdateOffscreen);
    m_Indices.RemoveBitChannel(&m_Visible);
    m_Indices.RemoveBitChannel(&m_NeedsRebuild);
}

void SkinnedMeshRendererManager::Initialize()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new SkinnedMeshRendererManager();
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
    {
        table->RegisterType(kRendererSkinnedMesh, 0, &UpdateTransformsJob, &PrepareTransformUpdate, &PrepareSingleRendererUpdate,
                            &FinalizeTransformUpdate);
        table->SetFrameCallback(kRendererSkinnedMesh, &PreUpdateCallback);
    }
}

void SkinnedMeshRendererManager::Cleanup()
{
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->SetFrameCallback(kRendererSkinnedMesh, nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}

void SkinnedMeshRendererManager::Assign(uint32_t* bits, int32_t& count, int32_t index, bool on)
{
    uint32_t& word = bits[index >> 5];
    const uint32_t mask = 1u << (index & 31);
    if (((word & mask) != 0) == on)
        return;
    word ^= mask;
    count += on ? 1 : -1;
}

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

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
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

void SkinnedMeshRendererManager::RefreshRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    InvalidateCache(renderer);
    Assign(m_UpdateOffscreen, m_UpdateOffscreenCount, index, renderer.GetUpdateWhenOffscreen());
    UpdateActive(renderer);
}

void SkinnedMeshRendererManager::InvalidateCache(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    Assign(m_NeedsRebuild, m_NeedsRebuildCount, index, true);
}

void SkinnedMeshRendererManager::UpdateActive(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    const bool active = renderer.GetRootBoneID() != 0 || Test(m_Visible, index) || Test(m_UpdateOffscreen, index);
    Assign(m_Active, m_ActiveCount, index, active);
}

bool SkinnedMeshRendererManager::CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t count)
{
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    // A skeleton of an animator needs the animation module.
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

bool SkinnedMeshRendererManager::CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot,
                                                       const Matrix4x4f* bindPoses, Matrix4x4f* out, uint32_t count)
{
    if (!CalculateBoneWorldMatrices(renderer, out, count))
        return false;
    for (uint32_t b = 0; b < count; ++b)
        out[b] = bindPoses != nullptr ? worldToRoot * out[b] * bindPoses[b] : worldToRoot * out[b];
    return true;
}

void SkinnedMeshRendererManager::PreUpdate()
{
    const int32_t capacity = m_Indices.GetCapacity();
    for (int32_t w = 0; w < (capacity + 31) / 32; ++w)
    {
        const uint32_t added = m_Active[w] & ~m_Pending[w];
        m_Pending[w] |= m_Active[w];
        m_PendingCount += __builtin_popcount(added);
    }
}

void SkinnedMeshRendererManager::UpdatePreviousFrame(SkinnedMeshRenderer& renderer, uint32_t frameIndex, const Matrix4x4f& savedMatrix)
{
    if (renderer.GetTransformFrameIndex() != -1 && uint32_t(renderer.GetTransformFrameIndex()) == frameIndex)
        return;
    RendererData& data = renderer.GetRendererData();
    data.previousLocalToWorld = renderer.GetTransformFrameIndex() == -1 ? data.localToWorld : savedMatrix;
    data.updateFrame = frameIndex;
    renderer.SetTransformFrameIndex(int32_t(frameIndex));
    if (renderer.GetSkinnedMotionVectors())
        renderer.SwapSkinnedVertexBuffers();
}

namespace
{
    void RefreshOne(SkinnedMeshRenderer& renderer, uint32_t frameIndex)
    {
        const Matrix4x4f saved = renderer.GetRendererData().localToWorld;
        renderer.UpdateTransformInfo();
        SkinnedMeshRendererManager::UpdatePreviousFrame(renderer, frameIndex, saved);
        RendererScene* scene = GetRendererScenePtr();
        if (renderer.IsInScene() && scene != nullptr && renderer.GetSceneIndex() < scene->GetNodeCount())
            scene->GetBounds()[renderer.GetSceneIndex()] = renderer.GetRendererData().worldAABB;
    }
}

void SkinnedMeshRendererManager::FinishTransformUpdate(SkinnedMeshRenderer* const* changed, int32_t changedCount, uint32_t frameIndex)
{
    for (int32_t i = 0; i < changedCount; ++i)
    {
        RefreshOne(*changed[i], frameIndex);
        const int32_t index = changed[i]->GetManagerIndex();
        if (index != -1)
            Assign(m_Pending, m_PendingCount, index, false);
    }
    const int32_t capacity = m_Indices.GetCapacity();
    for (int32_t index = 0; index < capacity && m_PendingCount > 0; ++index)
    {
        if (!Test(m_Pending, index))
            continue;
        Assign(m_Pending, m_PendingCount, index, false);
        if (SkinnedMeshRenderer* renderer = m_Renderers[index])
            RefreshOne(*renderer, frameIndex);
    }
}

void SkinnedMeshRendererManager::UpdateAll()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    const bool clamp = settings == nullptr || settings->legacyClampBlendShapeWeights;
    m_ClampMin = clamp ? 0.0f : -std::numeric_limits<float>::infinity();
    m_ClampMax = clamp ? 1.0f : std::numeric_limits<float>::infinity();
    dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
    list.reserve(size_t(m_VisibleCount + m_UpdateOffscreenCount));
    const int32_t capacity = m_Indices.GetCapacity();
    for (int32_t index = 0; index < capacity; ++index)
        if ((Test(m_Visible, index) || Test(m_UpdateOffscreen, index)) && m_Renderers[index] != nullptr)
            list.push_back(m_Renderers[index]);
    if (!list.empty())
        SkinnedMeshRenderer::SkinRenderers(list.data(), uint32_t(list.size()));
}
