/*
 * Turns a mesh, its bones and its blend-shape weights into a deformed vertex buffer, and hands
 * that buffer to the render node in place of the mesh's own vertices. Skin matrices come from the
 * renderer's bone list through the manager, or from the skeleton of an animator above it when the
 * list is empty. A batch enters through SkinRenderers and a single renderer through SkinNow; both
 * choose between the device path (MakeSkinPose, then SkinOnGPU) and the CPU path (PrepareSkin,
 * then ScheduleSkinGeometryJobs). The paths share m_SkinnedVertexBuffer and its description, so a
 * pending geometry job is synced before the buffer is replaced or drawn. Changes of mesh or bones
 * must invalidate the manager's cache and drop an animator binding they make stale.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorSkinning.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/TransformPath.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(SkinnedMeshRenderer, &Renderer::s_TypeRecord, "SkinnedMeshRenderer", "", 137, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

namespace
{
    SkinnedMeshRendererManager* Manager() { return GetSkinnedMeshRendererManagerPtr(); }

    // The type is checked before the cast, so an id that now names another kind of object gives
    // null, the same as id 0 or an id that does not resolve.
    Mesh* ResolveMesh(InstanceID id)
    {
        if (id == 0)
            return nullptr;
        Object* object = PPtrResolve(id);
        return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    }

    // The receiver arrives as an untyped Object pointer. Casting through Object first lets the
    // compiler adjust the address for the derived class; a direct cast from void would skip that.
    SkinnedMeshRenderer* ReceiverOf(void* receiver) { return static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver)); }
    void OnMeshChanged(void* receiver, int, MessageData&)
    {
        if (SkinnedMeshRendererManager* manager = Manager())
            manager->InvalidateCache(*ReceiverOf(receiver));
    }
    void OnMeshDelete(void* receiver, int, MessageData&) { ReceiverOf(receiver)->OnMeshDeleted(); }

    void SkinnedMeshRendererStaticInitialize()
    {
        // The manager is created before the callbacks are registered, because both the mesh
        // messages and the player-loop update look for it.
        SkinnedMeshRendererManager::Initialize();
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(SkinnedMeshRenderer::GetTypeStatic(), kMsgOnDidModifyMeshDelete, OnMeshDelete, nullptr);
        handler.RegisterMessageCallback(SkinnedMeshRenderer::GetTypeStatic(), kMsgOnDidModifyMesh, OnMeshChanged, nullptr);
        SetPlayerLoopSystemCallback("PostLateUpdate/UpdateAllSkinnedMeshes", &SkinnedMeshRenderer::UpdateAllSkinnedMeshes);
    }

    void SkinnedMeshRendererStaticCleanup()
    {
        // Reverse order of initialization: the loop entry is cleared first, so that no update is
        // dispatched while the manager is taken down.
        SetPlayerLoopSystemCallback("PostLateUpdate/UpdateAllSkinnedMeshes", nullptr);
        SkinnedMeshRendererManager::Cleanup();
    }

    void DrawSkinnedNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh)
    {
        DrawMeshNode(queue, nodeIndex, channels, subMesh);
    }

    void DrawSkinnedNodeWithPrevious(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh)
    {
        // The per-node data is null when AddAsRenderNode found no scratch memory for it, and such
        // a node draws nothing here.
        if (const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNodes()[nodeIndex].perTypeData))
            DrawMeshRenderData(*data, uint32_t(channels), subMesh, true);
    }

    // A missing mesh counts as skinned. UpdateTransformInfo relies on this: its unskinned branch
    // reads the mesh's bounds without another null test.
    bool IsSkinnedCase(const Mesh* mesh) { return mesh == nullptr || mesh->GetGeometry().HasBoneIndices(); }
}

// The geometry job id -1 stands for no job, since the first sync can come before one has been
// scheduled. The bounds start dirty, so the first UpdateTransformInfo works them out unless the
// offscreen path supplies them.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label)
    : Renderer(label, kRendererSkinnedMesh),
      m_GeometryJobID(-1),
      m_CachedMesh(nullptr),
      m_Bones(kMemDynamicArray),
      m_BlendShapeWeights(kMemDynamicArray),
      m_AABB(AABB::zero()),
      m_Quality(0),
      m_UpdateWhenOffscreen(false),
      m_SkinnedMotionVectors(true),
      m_DirtyAABB(true),
      m_NeedsSkinning(false),
      m_SkinnedVertexBuffer(nullptr),
      m_PreviousSkinnedVertexBuffer(nullptr),
      m_GPUSkinPoseBuffer(nullptr),
      m_ComputeSkinPoseBuffer(nullptr),
      m_PoseBufferMissing(false),
      m_CPUSkinOutput(kMemDynamicArray),
      m_MeshNode(this),
      m_ManagerIndex(-1)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Releasing the binding returns early when no animator is bound, so the matrix job is
    // completed separately afterwards; otherwise its geometry reference could outlive the
    // renderer. Device buffers are the business of CleanupBeforeDestroy.
    ReleaseAnimatorBinding();
    CompleteSkinMatrixJob();
    m_MeshNode.RemoveFromList();
}

// Takes the pointer by reference so the member itself becomes null, which the callers test to
// decide whether to create a new buffer. Null input is accepted, and without a device the pointer
// is just cleared.
void SkinnedMeshRenderer::DeleteSkinnedBuffer(GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteBuffer(buffer);
    buffer = nullptr;
}

// The two pose buffers are of different device types: the compute one is an ordinary buffer, the
// other has its own delete call. Both members end up null, whether or not a device exists.
void SkinnedMeshRenderer::DeletePoseBuffers()
{
    DeleteSkinnedBuffer(m_ComputeSkinPoseBuffer);
    if (m_GPUSkinPoseBuffer != nullptr)
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteGPUSkinPoseBuffer(m_GPUSkinPoseBuffer);
    m_GPUSkinPoseBuffer = nullptr;
}

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    ReleaseAnimatorBinding();
    m_MeshNode.RemoveFromList();
    // A CPU skinning job may still be writing the vertex buffer, so it has to finish before the
    // deletions below.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SyncGeometryJob(&m_GeometryJobID);
    DeleteSkinnedBuffer(m_SkinnedVertexBuffer);
    DeleteSkinnedBuffer(m_PreviousSkinnedVertexBuffer);
    DeletePoseBuffers();
    Super::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The serialized mesh id may differ from the cached pointer after loading. The cache is
    // brought up to date before the manager refreshes its view of this renderer.
    UpdateCachedMesh();
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->RefreshRenderer(*this);
    // Motion vectors restart from the next frame.
    DeleteSkinnedBuffer(m_PreviousSkinnedVertexBuffer);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->InvalidateCache(*this);
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB::zero();
}

// Unbinding removes the event callback and waits for a running matrix job. Nothing is lost for
// good: ComputeAnimatorMatrices binds again the next time matrices are needed.
void SkinnedMeshRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    ReleaseAnimatorBinding();
}

void SkinnedMeshRenderer::BecameVisible()
{
    Super::BecameVisible();
    // The vertex buffer may hold a pose from before the renderer was hidden. The flag makes the
    // next AddAsRenderNode skin at once instead of drawing that old pose.
    m_NeedsSkinning = true;
    // In these two cases the bounds or pose depend on transforms other than the renderer's own, so
    // the renderer is marked changed even if its own transform stood still.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
            table->MarkRendererChanged(*this);
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->SetVisible(*this, false);
}

void SkinnedMeshRenderer::AddToScene()
{
    Super::AddToScene();
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->AddRenderer(*this);
}

void SkinnedMeshRenderer::RemoveFromScene()
{
    Super::RemoveFromScene();
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->RemoveRenderer(*this);
}

// ---------------------------------------------------------------------------
// Mesh and bones

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    // The cache is invalidated while the old mesh is still set, before the id and the cached
    // pointer change.
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->InvalidateCache(*this);
    m_Mesh.SetInstanceID(mesh != nullptr ? mesh->GetInstanceID() : 0);
    UpdateCachedMesh();
}

// Resolves the stored id on each call. The per-frame code uses m_CachedMesh instead, which
// UpdateCachedMesh fills from this.
Mesh* SkinnedMeshRenderer::GetMesh() { return ResolveMesh(m_Mesh.GetInstanceID()); }

// A mesh on a MeshFilter of the same game object takes precedence; the skinned mesh answers when
// there is no game object, no filter or no mesh on it.
Mesh* SkinnedMeshRenderer::GetStreamingMesh() const
{
    const GameObject* go = GetGameObjectPtr();
    const MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    return mesh != nullptr ? mesh : m_CachedMesh;
}

// Keeps m_CachedMesh and this renderer's node in the mesh's user list in step. Through that list
// the mesh reaches the renderers that use it, so the cached pointer must not change without the
// node moving too.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        BoundsChanged();
        // The node belongs to one list at a time, so it leaves the old mesh's list before it joins
        // the new one.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->GetUsers().push_back(m_MeshNode);
    }
    // Done even when the mesh pointer is the same: the skeleton map was built from the mesh's bone
    // name hashes and is rebuilt on the next use.
    ReleaseAnimatorBinding();
}

// Clears just the cached pointer, and leaves the stored id as it is, so a later UpdateCachedMesh
// resolves it again. While the pointer is null, skinning and render nodes are refused.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->InvalidateCache(*this);
    m_CachedMesh = nullptr;
}

void SkinnedMeshRenderer::SetBones(const InstanceID* bones, uint32_t count)
{
    // Invalidated before the list changes, since the manager's cached data was built from the old
    // bones.
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->InvalidateCache(*this);
    m_Bones.resize_initialized(count, PPtr<Transform>());
    for (uint32_t b = 0; b < count; ++b)
        m_Bones[b].SetInstanceID(bones[b]);
    // With bones of its own the renderer no longer takes its pose from an animator. An empty list
    // keeps the binding, because ComputeSkinMatrices then turns to the animator.
    if (count != 0)
        ReleaseAnimatorBinding();
}

// ---------------------------------------------------------------------------
// The animator's skeleton

Animator* SkinnedMeshRenderer::GetBoundAnimator() const
{
    // The animator is held by id and looked up each time, so one that has been destroyed gives
    // null rather than a dangling pointer.
    return m_AnimatorID != 0 ? dynamic_cast<Animator*>(FindObjectInRegistry(m_AnimatorID)) : nullptr;
}

// Undoes BindToAnimator and may be called at any time; with no animator recorded it does nothing.
// The id is cleared last of the steps that need it, as the lookup for removing the callback
// depends on it.
void SkinnedMeshRenderer::ReleaseAnimatorBinding()
{
    if (m_AnimatorID == 0)
        return;
    // If the animator is already gone there is no callback list left to take this renderer out of.
    if (Animator* animator = GetBoundAnimator())
        Object::RemoveEventCallback(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    // A scheduled job still reads the skeleton map.
    CompleteSkinMatrixJob();
    m_AnimatorID = 0;
    m_SkeletonIndices.clear();
    m_RootSkeletonIndex = 0;
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->InvalidateCache(*this);
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventCode)
{
    // 3: the animator releases its bindings (its skeleton data goes); 2: it
    // is destroyed.
    if (eventCode == Animator::kAnimatorEventBindingsCleared || eventCode == kObjectEventWillDestroy)
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorBinding();
}

// Finds the nearest fitting animator and maps the mesh's bones to its skeleton nodes. Two failures
// look different afterwards: with no animator the id stays 0, while an animator whose skeleton
// does not fit leaves the id set and the map empty, which ComputeAnimatorMatrices refuses by the
// map's size.
void SkinnedMeshRenderer::BindToAnimator()
{
    ReleaseAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (mesh == nullptr || gameObject == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Hash i names the bone of bind pose i. With unequal counts that pairing is broken and a map
    // could not serve the matrices.
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        ErrorStringWithInstanceID("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Animator* animator =
        static_cast<Animator*>(FindAncestorComponent(*gameObject, Animator::GetTypeStatic()));
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;
    // Remembered even when its skeleton does not fit: the mismatch is told
    // once, not at every frame.
    m_AnimatorID = animator->GetInstanceID();
    Object::AddEventCallback(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    // The evaluation may still be running on another thread, so it is completed before the
    // skeleton is queried.
    SyncFence(animator->GetEvaluationFence());
    int32_t root = 0;
    // An animator on the renderer's own game object needs no lookup: the matrices are then
    // relative to skeleton node 0.
    if (animator->GetGameObjectPtr() != gameObject)
    {
        // The mesh's root bone, else the renderer's own place below the
        // animator, names the skeleton node the matrices are relative to.
        uint32_t key = mesh->GetRootBoneNameHash();
        Transform* own = gameObject->QueryComponent<Transform>();
        Transform* top = animator->GetGameObject().QueryComponent<Transform>();
        if (key == 0 && own != nullptr && top != nullptr)
            key = PathHashOf(CalculateTransformPath(*own, top).c_str());
        // Returning here leaves the map empty, so no matrices are computed relative to a node that
        // was not found.
        if (key == 0 || !animation->GetSkeletonIndices(animator, &key, 1, &root))
            return;
    }
    m_RootSkeletonIndex = root;
    m_SkeletonIndices.resize_initialized(hashes.size(), -1);
    // A failed lookup may have filled part of the map; clearing it makes the size test in
    // ComputeAnimatorMatrices fail as a whole.
    if (!animation->GetSkeletonIndices(animator, hashes.data(), uint32_t(hashes.size()), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear();
}

// The fence comes first, because the job reads bind poses inside the geometry whose reference is
// dropped next. The pointer is then cleared, so calling this twice releases the reference once.
void SkinnedMeshRenderer::CompleteSkinMatrixJob()
{
    SyncFence(m_SkinMatrixFence);
    if (m_SkinJobGeometry != nullptr)
        m_SkinJobGeometry->Release();
    m_SkinJobGeometry = nullptr;
}

// Computes matrices from the bound animator's skeleton, binding first if needed. Without a fence
// the job runs before the return and out is ready; with one it is scheduled, and out must stay
// alive until the fence completes. World space leaves out both the bind poses and the inverse of
// the root.
bool SkinnedMeshRenderer::ComputeAnimatorMatrices(Matrix4x4f* out, uint32_t count, bool worldSpace, JobFence* fence)
{
    Animator* animator = GetBoundAnimator();
    if (animator == nullptr)
    {
        BindToAnimator();
        animator = GetBoundAnimator();
    }
    Mesh* mesh = m_CachedMesh;
    // An animator that was found but did not fit has an empty map, so a count of one or more is
    // turned away here before a job record is allocated.
    if (animator == nullptr || mesh == nullptr || count == 0 || m_SkeletonIndices.size() < count)
        return false;
    AnimatorSkinningJobData local;
    // A record on the stack is enough for a job that runs inside this call. A scheduled job
    // outlives the call and needs a record of its own.
    AnimatorSkinningJobData* job = fence != nullptr ? NewAnimatorSkinningJobData() : &local;
    const dynamic_array<Matrix4x4f>& poses = mesh->GetBindPoses();
    job->animator = animator;
    job->boneIndices = m_SkeletonIndices.data();
    job->rootBoneIndex = m_RootSkeletonIndex;
    job->boneCount = count;
    // Too few poses for the requested count pass as none, since the job would otherwise read
    // beyond the array.
    job->bindPoses = !worldSpace && poses.size() >= count ? poses.data() : nullptr;
    job->skipRootInverse = worldSpace;
    job->outMatrices = out;
    if (fence == nullptr)
    {
        // The animator's evaluation writes the pose the job reads.
        SyncFence(animator->GetEvaluationFence());
        AnimatorSkinMatricesJob(job);
        return true;
    }
    // The previous job is done before this one starts (it held the
    // animator's fence); its geometry can go. This one keeps the bind poses
    // it reads alive should the mesh change or go meanwhile.
    CompleteSkinMatrixJob();
    // The reference is taken before scheduling, so the job cannot start reading poses that nothing
    // holds. CompleteSkinMatrixJob gives it back.
    if (job->bindPoses != nullptr)
        m_SkinJobGeometry = mesh->AcquireGeometry();
    m_SkinMatrixFence = ScheduleAnimatorSkinMatricesJob(job);
    *fence = m_SkinMatrixFence;
    return true;
}

// A root bone id that no longer resolves, or that names something other than a transform, falls
// back to the static batch transform just as an unset id does.
Transform* SkinnedMeshRenderer::GetRootBone()
{
    if (m_RootBone.GetInstanceID() != 0)
        if (Object* object = FindObjectInRegistry(m_RootBone.GetInstanceID()))
            if (object->Is<Transform>())
                return static_cast<Transform*>(object);
    return GetStaticBatchTransform();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->RefreshRenderer(*this);
}

// ---------------------------------------------------------------------------
// Blend shapes and settings

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weight array and the mesh's channels can differ in length: weights that were not set are
    // missing, and a change of mesh leaves the array as it was. With 3 weights stored and 5
    // channels, index 4 reads as 0.
    const uint32_t channels = m_CachedMesh != nullptr ? uint32_t(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    const uint32_t n = std::min(uint32_t(m_BlendShapeWeights.size()), channels);
    return index < n ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    // The mesh's channel count is the limit, not the length of the weight array. Without a mesh it
    // is 0, so an index is reported and ignored.
    const uint32_t size = m_CachedMesh != nullptr ? uint32_t(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    if (index >= size)
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", int32_t(index), int32_t(size)));
        return;
    }
    // Grows to the full channel count in one step. Setting index 2 of a five-channel mesh on an
    // empty array gives five weights, four of them 0. An array that is long enough is not shrunk.
    if (m_BlendShapeWeights.size() < index + 1)
        m_BlendShapeWeights.resize_initialized(size, 0.0f);
    m_BlendShapeWeights[index] = value;
}

// Counts the channels up to the last one with a noticeable weight, so that trailing idle channels
// cost nothing. Weights 0, 40, 0, 0 give 2: the leading zero stays because weights are addressed
// by channel. A result of 0 means blend shapes are skipped entirely.
int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    if (m_CachedMesh == nullptr || m_BlendShapeWeights.empty())
        return 0;
    const BlendShapeData& data = m_CachedMesh->GetBlendShapeData();
    if (data.channels.empty() || data.vertices.empty())
        return 0;
    const int32_t n = std::min(int32_t(m_BlendShapeWeights.size()), int32_t(data.channels.size()));
    // When a frame has a negative full weight, a channel weight of 0 is not taken as idle, so the
    // count is returned untrimmed.
    for (float full : data.fullWeights)
        if (full < 0.0f)
            return n;
    for (int32_t i = n - 1; i >= 0; --i)
        if (std::fabs(m_BlendShapeWeights[i]) > 0.0001f)
            return i + 1;
    return 0;
}

// The smaller of the allowed influences and those the mesh stores. A quality of 0 defers to the
// quality settings, or to 4 when these are not asked for or not available. A limit of 4 on a mesh
// with two indices per vertex gives 2, and no mesh gives 0.
int32_t SkinnedMeshRenderer::GetBonesPerVertex(bool useQualitySettings) const
{
    int32_t q = m_Quality;
    if (q == 0)
    {
        q = 4;
        if (useQualitySettings)
            if (QualitySettings* quality = GetQualitySettingsOrNull())
                if (!quality->GetQualitySettingsList().empty())
                    q = quality->GetCurrent().blendWeights;
    }
    const int32_t m = m_CachedMesh != nullptr ? int32_t(m_CachedMesh->GetVertexData().GetChannel(kVertexChannelBlendIndices).GetDimension()) : 0;
    return std::min(q, m);
}

// With active blend shapes the device's blend-shape capability alone decides, so a mesh without
// bones can qualify. Without them, bones are required; a mesh with nothing to deform goes to the
// CPU path.
bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    if (GetActiveBlendShapeCount() > 0)
        return (GetGraphicsCaps().gpuSkinningCaps & kGPUSkinningBlendShapes) != 0;
    return m_CachedMesh != nullptr && !m_CachedMesh->GetBindPoses().empty() && m_CachedMesh->GetGeometry().HasBoneIndices();
}

// False until the player settings are loaded, which sends skinning to the CPU path.
bool SkinnedMeshRenderer::IsGPUSkinningEnabled()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    return settings != nullptr && settings->gpuSkinning && DeviceSkinsOnGPU();
}

// ---------------------------------------------------------------------------
// Bounds

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, uint32_t count, MinMaxAABB& out)
{
    out = MinMaxAABB();
    if (m_CachedMesh == nullptr || !m_CachedMesh->VerifyBoneIndices(int32_t(count)))
        return false;
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesBounds();
    if (boxes.size() < count)
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    for (uint32_t b = 0; b < count; ++b)
    {
        const MinMaxAABB& box = boxes[b];
        // This inverted box marks a bone without weighted vertices. It must be skipped: its centre
        // would be infinity plus minus infinity, which is not a number and would spoil the whole
        // result.
        if (box.m_Min == Vector3f(inf, inf, inf) && box.m_Max == Vector3f(-inf, -inf, -inf))
            continue;
        // A box is turned into centre and half size for the transform: from 2 to 6 on an axis
        // becomes centre 4, extent 2.
        const AABB moved = TransformAABB(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f), matrices[b]);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneToRootMatrices(const Matrix4x4f& worldToRoot, Matrix4x4f* out, uint32_t count)
{
    SkinnedMeshRendererManager* manager = Manager();
    if (manager == nullptr || !manager->CalculateBoneWorldMatrices(*this, out, count))
        return false;
    // The manager delivers bone-to-world matrices. Multiplying from the left applies the root's
    // inverse last, so the result maps bone space to root space.
    for (uint32_t b = 0; b < count; ++b)
        out[b] = worldToRoot * out[b];
    return true;
}

// Bounds of the current pose in the root bone's local space. Out is written on success alone. The
// final test is phrased as a negated comparison so that it turns away boxes with not-a-number
// coordinates as well as inverted ones.
bool SkinnedMeshRenderer::CalculateRootLocalBounds(AABB& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const uint32_t bones = uint32_t(m_CachedMesh->GetBindPoses().size());
    Transform* root = GetRootBone();
    if (root == nullptr)
        return false;
    // The root's full inverse is used below, scale included, unlike the scale-free one of the skin
    // matrices. UpdateTransformInfo accounts for the scale when it places this box.
    SkinMatrixScratch matrices(bones);
    MinMaxAABB box;
    if (!CalculateBoneToRootMatrices(root->GetWorldToLocalMatrix(), matrices.data, bones) ||
        !CalculateBoneBounds(matrices.data, bones, box))
        return false;
    // No weighted vertex at all: nothing to bound.
    if (!(box.m_Min.x <= box.m_Max.x))
        return false;
    out = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    return true;
}

// Fills the transform and bounds the renderer is culled and drawn with. Bounds come from the
// current bones when updating offscreen, else from the stored box, which is recomputed while
// dirty. Without a root transform the old data stays.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    RendererData& data = m_RendererData;
    Transform* root = GetRootBone();
    if (root == nullptr)
        return;
    const Vector3f position = root->GetPosition();
    const Quaternionf rotation = root->GetRotation();
    const int32_t type = root->GetWorldTransformType();
    const bool skinned = IsSkinnedCase(m_CachedMesh);
    Matrix4x4f pose;
    pose.SetTR(position, rotation);
    const Matrix4x4f full = root->GetLocalToWorldMatrix();
    // Skinned vertices are produced relative to the root without its scale, and that scale is
    // already contained in them. Drawing them with the full matrix would apply it a second time,
    // so the pose of position and rotation is used.
    if (skinned || type == 0)
    {
        data.localToWorld = pose;
        data.transformType = uint32_t(type & 4);
    }
    else
    {
        data.localToWorld = full;
        data.transformType = uint32_t(type);
    }
    if (GetBonesPerVertex(true) != 1)
        data.transformType |= 2u;

    // Follows the bones on each update and leaves the stored box and its dirty flag alone. If the
    // bones cannot be evaluated or no vertex is weighted, control falls through to the stored box.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const uint32_t bones = uint32_t(m_CachedMesh->GetBindPoses().size());
        SkinMatrixScratch matrices(bones);
        MinMaxAABB box;
        SkinnedMeshRendererManager* manager = Manager();
        if (manager != nullptr && manager->CalculateBoneWorldMatrices(*this, matrices.data, bones) &&
            CalculateBoneBounds(matrices.data, bones, box) && box.m_Min.x <= box.m_Max.x)
        {
            data.worldAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
            // The world box is the one computed here; the local box is derived from it with the
            // same scale-free pose that localToWorld holds, so the two agree.
            data.localAABB = InverseTransformAABBByPositionRotation(data.worldAABB, position, rotation);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        bool updated = false;
        if (skinned)
        {
            AABB box;
            // On failure the box is zeroed but stays dirty, so the next update tries again, for
            // example once the bones can be resolved.
            if (CalculateRootLocalBounds(box))
            {
                m_AABB = box;
                m_DirtyAABB = false;
                updated = true;
            }
            else
                m_AABB = AABB::zero();
        }
        else
        {
            // The mesh cannot be null in this branch, because IsSkinnedCase treats a missing mesh
            // as skinned.
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
            updated = true;
        }
        // The manager is told of a box that was really computed, not of the zero box standing in
        // after a failure.
        if (updated)
            if (SkinnedMeshRendererManager* manager = Manager())
                manager->SetCachedLocalAABB(*this, m_AABB);
    }

    data.localAABB = m_AABB;
    // Type 0 is handled by position and rotation alone, and the stored box then needs no
    // correction for scale.
    if (type == 0)
        data.worldAABB = TransformAABBByPositionRotation(m_AABB, position, rotation);
    else
    {
        data.worldAABB = TransformAABB(m_AABB, full);
        // The stored box is in the root's scaled space, while localToWorld leaves the scale out.
        // Inverse pose times full matrix keeps just the difference: under a uniform root scale of
        // 2, a box of extent 1 gets a local extent of 2.
        if (skinned)
        {
            Matrix4x4f inversePose;
            inversePose.SetTRInverse(position, rotation);
            data.localAABB = TransformAABB(m_AABB, inversePose * full);
        }
    }
}

// Keeps the last result as the previous positions for motion vectors and frees the other buffer
// for writing. The single description serves both, which is why EnsureSkinnedVertexBuffer drops
// both when it changes. The current pointer may become null here and is then created on the next
// skinning.
void SkinnedMeshRenderer::SwapSkinnedVertexBuffers() { std::swap(m_SkinnedVertexBuffer, m_PreviousSkinnedVertexBuffer); }

// ---------------------------------------------------------------------------
// Render node

uint32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    if (m_CachedMesh == nullptr)
        return 0xFFFFFFFFu;
    // Comes before skinning, as the device path reads the mesh's own device buffers.
    if (m_CachedMesh->GetDirtyFlags() & (kMeshDirtyVertices | kMeshDirtyIndices))
        m_CachedMesh->UploadToDevice();
    // Covers a renderer that has just become visible or has no current buffer, and so cannot wait
    // for the batch update.
    if (m_NeedsSkinning || m_SkinnedVertexBuffer == nullptr)
    {
        m_NeedsSkinning = false;
        if (!SkinNow(*this))
            return 0xFFFFFFFFu;
    }
    // The vertex buffer can exist although the pose for it was not uploaded. Its contents would
    // not show the current pose, so the renderer is left out.
    if (m_PoseBufferMissing)
        return 0xFFFFFFFFu;
    // A CPU job may still be filling the vertex buffer that the node is about to reference.
    GetGfxDevice().SyncGeometryJob(&m_GeometryJobID);
    const uint32_t index = Renderer::AddAsRenderNode(nodes, args);
    RenderNode& node = nodes[index];
    node.meshBatchingID = m_CachedMesh->GetMeshID();
    MeshRenderData* data = static_cast<MeshRenderData*>(AllocateRenderNodeScratch(args, sizeof(MeshRenderData)));
    if (data != nullptr)
    {
        // The mesh supplies everything but the deformed vertices. The previous buffer goes in as
        // an extra stream and may be null, as it is after loading.
        data->Init(*m_CachedMesh, nullptr);
        data->replacementVertexBuffer = m_SkinnedVertexBuffer;
        data->extraVertexStream = m_PreviousSkinnedVertexBuffer;
    }
    node.perTypeData = data;
    // Skinned nodes are drawn one at a time.
    node.meshDrawFlags = 0;
    node.drawCallback = &DrawSkinnedNode;
    node.drawWithPreviousPositionsCallback = &DrawSkinnedNodeWithPrevious;
    node.drawRunCallback = nullptr;
    node.cleanupCallback = &CleanupMeshNode;
    // The flag is set or cleared explicitly, so the value the base class copied into the node does
    // not decide.
    if (m_SkinnedMotionVectors)
        node.rendererData.flags |= kRendererSkinnedMotionVectors;
    else
        node.rendererData.flags &= ~kRendererSkinnedMotionVectors;
    return index;
}

// ---------------------------------------------------------------------------
// Skinning

namespace
{
    // A buffer with its storage allocated, contents undefined.
    GfxBuffer* CreateAllocatedBuffer(GfxDevice& device, const GfxBufferDesc& desc)
    {
        GfxBuffer* buffer = device.CreateBuffer(&desc);
        if (buffer != nullptr)
            device.UpdateBuffer(buffer, nullptr, 0);
        return buffer;
    }

    // A pose that cannot be uploaded: its fence completed, its reference dropped.
    bool RefusePose(const char* message, SkinPoseData* pose)
    {
        ErrorString(message);
        pose->Complete();
        pose->Release();
        return false;
    }
}

// Makes sure a vertex buffer of the right size, stride, target and usage exists, and keeps a
// matching one. Afterwards the pointer can still be null if the device could not create it, which
// the callers check.
void SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(uint32_t mode)
{
    if (m_CachedMesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // A pending job may still write the buffer that is about to be replaced.
    device.SyncGeometryJob(&m_GeometryJobID);
    const VertexData& vd = m_CachedMesh->GetVertexData();
    GfxBufferDesc desc = SkinnedVertexBufferDesc(mode, vd.GetVertexCount(), vd.GetStream(0).stride, GetGraphicsCaps(),
                                                 device.GetRenderer(), m_SkinnedVertexBuffer != nullptr ? m_SkinnedBufferDesc.bufferID : 0);
    // Each buffer has an id of its own, so the ids take no part.
    const GfxBufferDesc& have = m_SkinnedBufferDesc;
    const bool same = have.size == desc.size && have.stride == desc.stride && have.target == desc.target && have.usage == desc.usage;
    if (m_SkinnedVertexBuffer != nullptr && same)
        return;
    // A matching description without a buffer occurs after a swap with an empty previous slot. The
    // previous buffer is then still valid and is kept.
    if (!same)
    {
        // The previous frame's buffer has the old description too.
        DeleteSkinnedBuffer(m_SkinnedVertexBuffer);
        DeleteSkinnedBuffer(m_PreviousSkinnedVertexBuffer);
    }
    // The blend-shape bit is masked off so that both compute targets match: 17 itself, and 17 with
    // bit 8 added, which is 25. An id carried over from a replaced buffer is reused.
    if ((desc.target & ~kGfxBufferTargetBlendShapesBit) == kGfxBufferTargetComputeVertex && desc.bufferID == 0)
        desc.bufferID = device.AllocateBufferID();
    m_SkinnedVertexBuffer = CreateAllocatedBuffer(device, desc);
    m_SkinnedBufferDesc = desc;
}

// Fills out with one matrix per bone by one of two sources. The animator route may leave work
// pending behind the fence, so out is not to be read before the fence completes. The manager route
// does not touch the fence.
bool SkinnedMeshRenderer::ComputeSkinMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t boneCount,
                                              JobFence* fence)
{
    SkinnedMeshRendererManager* manager = Manager();
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr)
        return false;
    // No bones of its own: the skeleton of the animator above it.
    if (renderer.m_Bones.empty() && !mesh->GetBindPoses().empty())
        return renderer.ComputeAnimatorMatrices(out, boneCount, false, fence);
    if (manager == nullptr || renderer.m_Bones.empty())
        return false;
    Transform* root = renderer.GetRootBone();
    if (root == nullptr)
        return false;
    const dynamic_array<Matrix4x4f>& poses = mesh->GetBindPoses();
    // The inverse without scale makes skinned vertices relative to the root's position and
    // rotation, the same pose UpdateTransformInfo stores for drawing.
    return manager->CalculateSkinMatrices(renderer, root->GetWorldToLocalMatrixNoScale(), poses.empty() ? nullptr : poses.data(),
                                          out, boneCount);
}

namespace
{
    void FillBlendShapes(SkinnedMeshRenderer& renderer, SkinMeshInfo& info, int32_t n)
    {
        if (n <= 0)
            return;
        // The weights are copied, so that changes made on the renderer while a job runs do not
        // reach it. The count stems from GetActiveBlendShapeCount, which is bounded by the weight
        // array, and the record was created with room for as many.
        std::memcpy(info.blendShapeWeights, renderer.GetBlendShapeWeights().data(), size_t(n) * sizeof(float));
        info.blendShapeCount = n;
        info.blendShapeData = &renderer.GetCachedMesh()->GetBlendShapeData();
        // Without a manager the record keeps its own default range of 0 to 1.
        if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr())
        {
            info.weightMin = manager->GetWeightClampMin();
            info.weightMax = manager->GetWeightClampMax();
        }
    }

    // Three bones per vertex have no influence layout: they skin with four,
    // the fourth weight 0.
    int32_t InfluenceLayout(int32_t bonesPerVertex) { return bonesPerVertex == 3 ? 4 : bonesPerVertex; }
}

// Gathers what the CPU kernels need into one record, which the caller owns and must release; null
// means there is nothing to skin or it cannot be done. The record points into the mesh's data
// without holding it: ScheduleSkinGeometryJobs adds that reference.
SkinMeshInfo* SkinnedMeshRenderer::PrepareSkin(SkinnedMeshRenderer& renderer, bool wantCPUOutput)
{
    Mesh* mesh = renderer.m_CachedMesh;
    // The CPU path reads vertices from memory, so a mesh without a readable copy cannot be skinned
    // here.
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexData().GetDataPtr() == nullptr)
        return nullptr;
    MeshGeometryData& geometry = const_cast<MeshGeometryData&>(mesh->GetGeometry());
    const int32_t b = int32_t(geometry.bindPoses.size());
    const int32_t n = renderer.GetActiveBlendShapeCount();
    // The kernels index the matrices with the vertices' bone indices unchecked, so these are
    // checked against the bind pose count beforehand.
    if (b > 0 && !mesh->VerifyBoneIndices(b))
    {
        ErrorStringWithInstanceID("Bone weights do not match bones.", renderer.GetInstanceID());
        return nullptr;
    }
    // Bind poses without bone indices in the vertices give zero bones, and the record then carries
    // blend shapes alone.
    const bool skinned = b > 0 && geometry.HasBoneIndices();
    const int32_t bones = skinned ? b : 0;
    SkinMeshInfo* info = SkinMeshInfo::Create(bones, n);
    info->boneCount = bones;
    info->vertexCount = int32_t(geometry.vertexData.GetVertexCount());
    if (skinned)
    {
        info->bonesPerVertex = InfluenceLayout(renderer.GetBonesPerVertex(true));
        info->influences = geometry.GetBoneInfluences(info->bonesPerVertex);
        // The matrices may still be in the making when this returns; skinMatrixFence goes along in
        // the record for whoever reads them.
        if (info->influences == nullptr || !ComputeSkinMatrices(renderer, info->cachedPose, uint32_t(bones), &info->skinMatrixFence))
        {
            info->Release();
            return nullptr;
        }
    }
    FillBlendShapes(renderer, *info, n);
    const VertexData& vd = geometry.vertexData;
    info->source = vd.GetDataPtr() + vd.GetStream(0).offset;
    info->stride = vd.GetStream(0).stride;
    info->hasNormals = vd.GetChannel(kVertexChannelNormal).GetDimension() != 0;
    info->hasTangents = vd.GetChannel(kVertexChannelTangent).GetDimension() != 0;
    // The output lives in the renderer, so a later call for the same renderer overwrites it and
    // may move it. Without this request the destination stays null for the geometry job to receive
    // a mapped buffer.
    if (wantCPUOutput)
    {
        renderer.m_CPUSkinOutput.resize_uninitialized(size_t(info->stride) * size_t(info->vertexCount));
        info->destination = renderer.m_CPUSkinOutput.data();
    }
    return info;
}

// Variant for a caller that deforms sampled vertices or runs the kernels itself: it supplies the
// root matrix, and the source, stride and destination stay at their defaults. The matrices come
// from the manager without a fence. The caller owns the returned record.
SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinForCaller(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot)
{
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    MeshGeometryData& geometry = const_cast<MeshGeometryData&>(mesh->GetGeometry());
    const int32_t bones = int32_t(geometry.bindPoses.size());
    const int32_t n = renderer.GetActiveBlendShapeCount();
    // The caller's kernels would read matrices past the bind poses.
    if (bones > 0 && !mesh->VerifyBoneIndices(bones))
    {
        ErrorStringWithInstanceID("Bone weights do not match bones.", renderer.GetInstanceID());
        return nullptr;
    }
    SkinMeshInfo* info = SkinMeshInfo::Create(bones, n);
    info->vertexCount = int32_t(geometry.vertexData.GetVertexCount());
    if (bones > 0 && geometry.HasBoneIndices())
    {
        info->boneCount = bones;
        info->bonesPerVertex = InfluenceLayout(renderer.GetBonesPerVertex(true));
        info->influences = geometry.GetBoneInfluences(info->bonesPerVertex);
        if (SkinnedMeshRendererManager* manager = Manager())
            (void)manager->CalculateSkinMatrices(renderer, worldToRoot, geometry.bindPoses.data(), info->cachedPose, uint32_t(bones));
    }
    FillBlendShapes(renderer, *info, n);
    return info;
}

// Schedules one job per renderer and takes over the records, so the callers must not use them
// afterwards. Entry i of both arrays belongs together.
void SkinnedMeshRenderer::ScheduleSkinGeometryJobs(SkinMeshInfo** infos, SkinnedMeshRenderer** renderers, uint32_t count)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<GfxGeometryJobData> jobs(kMemTempAlloc);
    jobs.resize_initialized(count, GfxGeometryJobData());
    // Counts the jobs really filled, which keeps them contiguous. If the second of three renderers
    // gets no buffer, the first and third take slots 0 and 1 and two jobs are scheduled.
    uint32_t scheduled = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        // Besides providing the buffer, this syncs the renderer's earlier job, and must do so
        // before m_GeometryJobID is overwritten below.
        renderer.EnsureSkinnedVertexBuffer();
        if (renderer.m_SkinnedVertexBuffer == nullptr)
        {
            infos[i]->Release();
            continue;
        }
        // From here on the record itself keeps the geometry alive, so the mesh may change or be
        // destroyed while the job runs.
        infos[i]->geometry = renderer.m_CachedMesh->AcquireGeometry();
        renderer.m_GeometryJobID = GetGeometryJobTable().AllocateJobId(true);
        GfxGeometryJobData& job = jobs[scheduled++];
        job.jobId = renderer.m_GeometryJobID;
        job.userData = infos[i];
        // The job system writes the mapped address into the record, where the job finds it through
        // its user data.
        job.output = &infos[i]->mapped;
        job.bufferA = renderer.m_SkinnedVertexBuffer;
        job.offsetA = 0;
        job.sizeA = renderer.m_SkinnedBufferDesc.size;
    }
    device.ScheduleGeometryJobs(&SkinGeometryJob, jobs.data(), int32_t(scheduled));
}

// Builds the pose for the device path; the mesh must not be null. The caller owns the result and
// passes it on to SkinOnGPU. Its fence may still be pending, so the matrices are not necessarily
// ready.
SkinPoseData* SkinnedMeshRenderer::MakeSkinPose(SkinnedMeshRenderer& renderer)
{
    const uint32_t bones = uint32_t(renderer.m_CachedMesh->GetBindPoses().size());
    // The device would read matrices past the bind poses, as the CPU kernels would.
    if (!renderer.m_CachedMesh->VerifyBoneIndices(int32_t(bones)))
    {
        ErrorStringWithInstanceID("Bone weights do not match bones.", renderer.GetInstanceID());
        return nullptr;
    }
    SkinPoseData* pose = SkinPoseData::Create(bones);
    if (!ComputeSkinMatrices(renderer, pose->matrices, bones, &pose->fence))
    {
        pose->Release();
        return nullptr;
    }
    return pose;
}

// Makes the bone matrices available to the device in the form its skinning method reads. The pose
// is given away in either case: to the device on success, or released by RefusePose on failure, so
// the caller must not release it again.
bool SkinnedMeshRenderer::UploadSkinPose(SkinnedMeshRenderer& renderer, GfxDevice& device, SkinPoseData* pose, bool compute)
{
    if (compute)
    {
        const uint64_t size = pose->boneCount * sizeof(Matrix4x4f);
        // The compute buffer matches the bone count exactly. A mesh with 50 bones takes 50
        // matrices of 64 bytes, 3200 in all, and one with 60 has it recreated.
        if (renderer.m_ComputeSkinPoseBuffer == nullptr || renderer.m_ComputeSkinPoseDesc.size != size)
        {
            GfxBufferDesc desc;
            desc.size = size;
            desc.target = kGfxBufferTargetSkinPose;
            desc.usage = 0;
            desc.stride = sizeof(Matrix4x4f);
            // A replaced buffer passes its id on, so the id must be read before the old buffer is
            // deleted.
            desc.bufferID = renderer.m_ComputeSkinPoseBuffer != nullptr ? renderer.m_ComputeSkinPoseDesc.bufferID : device.AllocateBufferID();
            renderer.DeleteSkinnedBuffer(renderer.m_ComputeSkinPoseBuffer);
            renderer.m_ComputeSkinPoseBuffer = CreateAllocatedBuffer(device, desc);
            renderer.m_ComputeSkinPoseDesc = desc;
        }
        if (renderer.m_ComputeSkinPoseBuffer == nullptr)
            return RefusePose("Failed to create compute skin pose buffer!", pose);
        device.UpdateSkinBonePosesCompute(renderer.m_ComputeSkinPoseBuffer, pose);
        return true;
    }
    // This buffer is created without a size, so one is kept for the renderer whatever the bone
    // count becomes.
    if (renderer.m_GPUSkinPoseBuffer == nullptr)
        renderer.m_GPUSkinPoseBuffer = device.CreateAndInitGPUSkinPoseBuffer();
    if (renderer.m_GPUSkinPoseBuffer == nullptr)
        return RefusePose("Failed to create GPU skin pose buffer!", pose);
    device.UpdateSkinPoseBuffer(renderer.m_GPUSkinPoseBuffer, pose);
    return true;
}

namespace
{
    // A buffer for one skinning pass; the device keeps its contents until
    // the recorded work that reads them has run.
    GfxBuffer* MakeTemporaryBuffer(GfxDevice& device, uint32_t size, uint32_t target, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.usage = 0;
        desc.stride = stride;
        if (target == kGfxBufferTargetBlendComputeTemporary)
            desc.bufferID = device.AllocateBufferID();
        return CreateAllocatedBuffer(device, desc);
    }

    // The final renderer of a pass that skins nothing still ends the pass,
    // so that what the others queued on the device runs.
    bool EndPassWithoutSkinning(SkinPoseData* pose, bool last)
    {
        if (pose != nullptr)
            pose->Release();
        if (last)
        {
            // Apart from the end marker this record is empty: no output, no vertices.
            GPUSkinningInfo end;
            end.last = true;
            GetGfxDevice().SkinOnGPU(end);
        }
        return false;
    }
}

// Runs one renderer's deformation on the device: blend shapes into a working copy first, then
// bones from that copy into the vertex buffer. It takes over the pose. The flag last marks the
// final renderer of a pass, and the early exits honour it too, because earlier renderers' work
// waits for it.
bool SkinnedMeshRenderer::SkinOnGPU(SkinnedMeshRenderer& renderer, SkinPoseData* pose, bool last)
{
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr)
        return EndPassWithoutSkinning(pose, last);
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t n = renderer.GetActiveBlendShapeCount();
    const MeshGeometryData& geometry = mesh->GetGeometry();
    const bool skinned = !geometry.bindPoses.empty() && geometry.HasBoneIndices();
    const bool compute = skinned && (caps.gpuSkinningCaps & kGPUSkinningCompute) != 0;
    // Compute is chosen for meshes with bones alone, so a mesh with just blend shapes gets neither
    // skinning bit and at most the blend-shape one.
    renderer.EnsureSkinnedVertexBuffer((compute ? kSkinnedBufferCompute : skinned ? kSkinnedBufferTransformFeedback : 0u) |
                                       (n > 0 ? kSkinnedBufferBlendShapesOnGPU : 0u));
    GfxBuffer* output = renderer.m_SkinnedVertexBuffer;
    if (output == nullptr)
        return EndPassWithoutSkinning(pose, last);
    // Reset before the upload is tried, so a failure in an earlier frame does not keep the
    // renderer hidden.
    renderer.m_PoseBufferMissing = false;
    if (pose != nullptr && !UploadSkinPose(renderer, device, pose, compute))
    {
        renderer.m_PoseBufferMissing = true;
        return EndPassWithoutSkinning(nullptr, last);
    }

    const VertexData& vd = geometry.vertexData;
    const uint32_t vertexCount = vd.GetVertexCount();
    const int32_t bones = InfluenceLayout(renderer.GetBonesPerVertex(true));
    const uint32_t channels = vd.GetChannelMask() & 7u;
    MeshDrawBuffers draw;
    GfxBuffer* influences = nullptr;
    // Without bones, or on a feedback device that reads influences from the mesh, the mesh's own
    // streams suffice. One bone per vertex needs the indices, mask 0x2000; more than one needs the
    // weights too, 0x3000.
    if (!skinned || (!compute && (caps.gpuSkinningCaps & kGPUSkinningReadsMeshInfluences) != 0))
        mesh->GetDrawBuffers(draw, channels | (skinned ? (bones < 2 ? 0x2000u : 0x3000u) : 0u), nullptr, 0);
    else
    {
        // Otherwise the influences come from a separate buffer in the layout for this bone count,
        // placed as stream 1 behind the vertices.
        mesh->GetDrawBuffers(draw, channels, nullptr, 0);
        influences = mesh->GetSkinInfluenceBuffer(bones);
        draw.streams[1].buffer = influences;
        // The stride has to match that layout: four bones take 32 bytes per vertex and two take
        // 16, which is 8 per bone, while a single bone takes 4.
        draw.streams[1].stride = bones == 4 ? 32u : bones == 2 ? 16u : bones == 1 ? 4u : 1u;
        draw.streamCount = 2;
    }
    GfxBuffer* source = draw.streams[0].buffer;

    GfxBuffer* temporary[2] = {nullptr, nullptr};
    if (n > 0 && source != nullptr)
    {
        const uint32_t size = renderer.m_SkinnedBufferDesc.size;
        const uint32_t stride = vd.GetStream(0).stride;
        // Blend shapes can go straight into the output when no bones follow and compute may write
        // it. In the other cases they go into a temporary first, and the result is passed on
        // afterwards.
        GfxBuffer* blended = !skinned && caps.hasComputeWritableVertexBuffers
                                 ? output
                                 : (temporary[0] = MakeTemporaryBuffer(device, size,
                                                                      caps.hasComputeWritableVertexBuffers ? kGfxBufferTargetBlendComputeTemporary
                                                                                                           : kGfxBufferTargetBlendTemporary,
                                                                      stride));
        if (blended != nullptr)
        {
            // The shapes are added onto existing vertices, so the work starts from a copy; the
            // mesh's own buffer is shared and has to stay undeformed.
            device.CopyBuffer(source, blended);
            GfxBuffer* shapes = mesh->GetBlendShapeBuffer() != nullptr ? mesh->GetBlendShapeBuffer() : mesh->CreateBlendShapeBuffer();
            const BlendShapeData& data = mesh->GetBlendShapeData();
            SkinnedMeshRendererManager* manager = Manager();
            dynamic_array<BlendShapeFrameWeight> frames(kMemTempAlloc);
            // Turns channel weights into frame weights, so one channel can yield several entries
            // or none. The clamp range falls back to 0 to 1 without a manager, as in the CPU
            // record.
            ComputeBlendShapeWeights(frames, data, n, renderer.m_BlendShapeWeights.data(),
                                     manager != nullptr ? manager->GetWeightClampMin() : 0.0f,
                                     manager != nullptr ? manager->GetWeightClampMax() : 1.0f);
            for (const BlendShapeFrameWeight& frame : frames)
            {
                // Guards the lookup of the vertex range that follows.
                if (frame.frame >= data.shapes.size())
                    continue;
                GPUBlendShapeInfo info;
                info.vertices = blended;
                info.blendShapes = shapes;
                info.firstVertex = data.shapes[frame.frame].firstVertex;
                info.vertexCount = data.shapes[frame.frame].vertexCount;
                info.channelFlags = channels;
                info.weight = frame.weight;
                device.ApplyBlendShapesCompute(&info);
            }
            if (blended != output)
            {
                if (skinned)
                {
                    // The skinning pass reads from a buffer with an input target, so the blended
                    // vertices are copied once more. If that buffer cannot be made, source still
                    // points to the mesh and the bones are applied without blend shapes.
                    temporary[1] = MakeTemporaryBuffer(device, size, kGfxBufferTargetSkinInputTemporary, 0u);
                    if (temporary[1] != nullptr)
                    {
                        device.CopyBuffer(blended, temporary[1]);
                        source = draw.streams[0].buffer = temporary[1];
                    }
                }
                else
                    device.CopyBuffer(blended, output);
            }
        }
    }

    if (skinned)
    {
        GPUSkinningInfo info;
        info.sourceVertices = source;
        info.sourceSkin = influences;
        info.output = output;
        info.vertexCount = vertexCount;
        info.bonesPerVertex = uint32_t(bones);
        info.channelFlags = channels;
        // The record has room for four streams, and the count is limited to match.
        for (uint32_t i = 0; i < draw.streamCount && i < 4; ++i)
            info.streams[i] = draw.streams[i];
        info.streamCount = int32_t(std::min(draw.streamCount, 4u));
        info.declaration = draw.vertexDeclaration;
        info.last = last;
        // The two methods take the pose from different members, each filled by UploadSkinPose
        // under the same compute flag.
        if (compute)
        {
            info.bones = renderer.m_ComputeSkinPoseBuffer;
            device.SkinOnGPUCompute(&info);
        }
        else
        {
            info.poseBuffer = renderer.m_GPUSkinPoseBuffer;
            device.SkinOnGPU(info);
        }
    }
    else if (last && (caps.gpuSkinningCaps & kGPUSkinningCompute) == 0)
    {
        // Blend shapes alone: the feedback pass still ends for what the
        // others queued (compute work runs as it is dispatched).
        GPUSkinningInfo end;
        end.last = true;
        device.SkinOnGPU(end);
    }
    for (GfxBuffer* buffer : temporary)
        if (buffer != nullptr)
            device.DeleteBuffer(buffer);
    return true;
}

// Skins a batch. The renderers are sorted first and the device work issued afterwards, so matrix
// jobs started for later renderers can run while earlier ones are being prepared. Renderers that
// cannot be prepared drop out without stopping the rest.
void SkinnedMeshRenderer::SkinRenderers(SkinnedMeshRenderer** renderers, uint32_t count)
{
    const bool gpu = IsGPUSkinningEnabled();
    dynamic_array<SkinnedMeshRenderer*> onGPU(kMemTempAlloc);
    dynamic_array<SkinPoseData*> poses(kMemTempAlloc);
    dynamic_array<SkinMeshInfo*> infos(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> kept(kMemTempAlloc);
    infos.reserve(count);
    kept.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        if (gpu && renderer.CanSkinOnGPU())
        {
            SkinPoseData* pose = nullptr;
            // Without bind poses a null pose is valid and means blend shapes alone. With them,
            // null means failure, and the renderer is skipped.
            if (renderer.m_CachedMesh != nullptr && !renderer.m_CachedMesh->GetBindPoses().empty())
                if ((pose = MakeSkinPose(renderer)) == nullptr)
                    continue;
            onGPU.push_back(&renderer);
            poses.push_back(pose);
        }
        else if (SkinMeshInfo* info = PrepareSkin(renderer, false))
        {
            renderer.m_PoseBufferMissing = false;
            info->releaseAfterJob = true;
            infos.push_back(info);
            kept.push_back(&renderer);
        }
    }
    // The end of the pass is judged from the filtered list. If the last renderer of the batch
    // failed to get a pose, the one before it closes the pass instead.
    for (size_t i = 0; i < onGPU.size(); ++i)
        SkinOnGPU(*onGPU[i], poses[i], i + 1 == onGPU.size());
    ScheduleSkinGeometryJobs(infos.data(), kept.data(), uint32_t(kept.size()));
}

// Skins one renderer outside the batch, as a pass of its own, hence last is true. On the CPU path
// the job may still be running at the return: true means that a buffer exists, and AddAsRenderNode
// waits for its contents.
bool SkinnedMeshRenderer::SkinNow(SkinnedMeshRenderer& renderer)
{
    if (IsGPUSkinningEnabled() && renderer.CanSkinOnGPU())
    {
        SkinPoseData* pose = nullptr;
        if (renderer.m_CachedMesh != nullptr && !renderer.m_CachedMesh->GetBindPoses().empty())
            if ((pose = MakeSkinPose(renderer)) == nullptr)
                return false;
        return SkinOnGPU(renderer, pose, true);
    }
    renderer.m_PoseBufferMissing = false;
    SkinMeshInfo* info = PrepareSkin(renderer, false);
    if (info == nullptr)
        return false;
    SkinnedMeshRenderer* self = &renderer;
    ScheduleSkinGeometryJobs(&info, &self, 1);
    // The record belongs to the job by now, so the outcome is read from the renderer: a null
    // buffer means that no job was scheduled.
    return renderer.m_SkinnedVertexBuffer != nullptr;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes()
{
    if (SkinnedMeshRendererManager* manager = Manager())
        manager->UpdateAll();
}

void RegisterSkinnedMeshRendererType()
{
    // Ties the setup and teardown above to the type's registration; the message callbacks need the
    // type to be known.
    RegisterTypeWithModule(SkinnedMeshRenderer::s_TypeRecord, "Core", ProduceHelper<SkinnedMeshRenderer>,
                           &SkinnedMeshRendererStaticInitialize, nullptr, &SkinnedMeshRendererStaticCleanup);
}
