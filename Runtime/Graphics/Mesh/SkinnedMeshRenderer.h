#pragma once

// The renderer that draws a mesh deformed every frame by bones and blend
// shapes. Its skinned vertices go into a vertex buffer of its own, which
// replaces the mesh's first stream when it draws; the bones are a list of
// transforms, or, for a mesh with bind poses and no bones, the avatar
// skeleton of the animator above it that flattened its hierarchy.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"

class Animator;

class SkinnedMeshRenderer : public Renderer
{
    DECLARE_RUNTIME_TYPE(SkinnedMeshRenderer, Renderer)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit SkinnedMeshRenderer(MemLabelId label);
    ~SkinnedMeshRenderer() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void AddToScene() override;
    void RemoveFromScene() override;
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;
    // A mesh filter's mesh beside the renderer comes before the shared mesh.
    Mesh* GetStreamingMesh() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Mesh and bones --------------------------------------------------------
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetBones(const InstanceID* bones, uint32_t count);
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(InstanceID root) { m_RootBone.SetInstanceID(root); }
    InstanceID GetRootBoneID() const { return m_RootBone.GetInstanceID(); }
    Transform* GetRootBone();
    void UpdateCachedMesh();
    // The animator whose skeleton drives a renderer without bones: found
    // above the renderer when a skin matrix is first asked for, forgotten
    // when either side's bindings go.
    void ReleaseAnimatorBinding();
    void BindToAnimator();
    Animator* GetBoundAnimator() const;
    // Skeleton node of each mesh bone (empty: the animator gives no skeleton).
    const dynamic_array<int32_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    // The bones' matrices from the bound animator's skeleton pose: world
    // matrices, or skin matrices relative to the root skeleton node times the
    // bind poses. False when no animator gives the bones a skeleton. out is
    // 16-byte aligned. With a fence the matrices are made by a job after the
    // animator's evaluation: the fence is the job's (the renderer's and the
    // animator's too) and out is written once it completes; without one they
    // are there on return.
    bool ComputeAnimatorMatrices(Matrix4x4f* out, uint32_t count, bool worldSpace, JobFence* fence = nullptr);
    // Waits for the last skin-matrix job this renderer scheduled.
    void CompleteSkinMatrixJob();
    // Drops the cached mesh when it goes away.
    void OnMeshDeleted();

    // Blend shapes ------------------------------------------------------------
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    int32_t GetActiveBlendShapeCount() const;

    // Settings ------------------------------------------------------------------
    int32_t GetBonesPerVertex(bool useQualitySettings) const;
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool on) { m_SkinnedMotionVectors = on; }
    const AABB& GetStoredAABB() const { return m_AABB; }
    void SetStoredAABB(const AABB& box) { m_AABB = box; m_DirtyAABB = false; }
    bool GetDirtyAABB() const { return m_DirtyAABB; }
    void SetDirtyAABB(bool dirty) { m_DirtyAABB = dirty; }
    bool CanSkinOnGPU() const;
    static bool IsGPUSkinningEnabled();

    // Transform information without a cached description ------------------------
    void UpdateTransformInfo();
    bool CalculateRootLocalBounds(AABB& out);
    bool CalculateBoneToRootMatrices(const Matrix4x4f& worldToRoot, Matrix4x4f* out, uint32_t count);
    bool CalculateBoneBounds(const Matrix4x4f* matrices, uint32_t count, MinMaxAABB& out);

    // Skinning ------------------------------------------------------------------
    static SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, bool wantCPUOutput);
    // With a fence, the animator's matrices come from a scheduled job (see
    // ComputeAnimatorMatrices); the renderer's own bones are always done on
    // return and leave the fence as it is.
    static bool ComputeSkinMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, uint32_t boneCount,
                                    JobFence* fence = nullptr);
    static void ScheduleSkinGeometryJobs(SkinMeshInfo** infos, SkinnedMeshRenderer** renderers, uint32_t count);
    static void SkinRenderers(SkinnedMeshRenderer** renderers, uint32_t count);
    static bool SkinNow(SkinnedMeshRenderer& renderer);
    static SkinMeshInfo* PrepareSkinForCaller(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToRoot);
    // The skinned vertex buffer matching the mesh's vertex count and skin
    // stride, written as the mode's SkinnedBufferMode bits say; remade when
    // its description changes.
    void EnsureSkinnedVertexBuffer(uint32_t mode = 0);
    // GPU skinning: the pose into the renderer's pose buffer (compute: its
    // bone buffer, remade when the bone count changes; else the device's
    // transform-feedback pose object). The device takes over the pose's
    // reference; when no buffer could be made it is released here and false
    // comes back.
    static bool UploadSkinPose(SkinnedMeshRenderer& renderer, GfxDevice& device, SkinPoseData* pose, bool compute);
    // Blend shapes and bones on the device into the skinned vertex buffer;
    // last ends the frame's skinning pass. False when nothing was skinned.
    static bool SkinOnGPU(SkinnedMeshRenderer& renderer, SkinPoseData* pose, bool last);
    GPUSkinPoseBuffer* GetGPUSkinPoseBuffer() const { return m_GPUSkinPoseBuffer; }
    GfxBuffer* GetComputeSkinPoseBuffer() const { return m_ComputeSkinPoseBuffer; }
    // The player-loop system "PostLateUpdate/UpdateAllSkinnedMeshes".
    static void UpdateAllSkinnedMeshes();

    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    GfxBuffer* GetPreviousSkinnedVertexBuffer() const { return m_PreviousSkinnedVertexBuffer; }
    void SwapSkinnedVertexBuffers();
    const dynamic_array<uint8_t>& GetCPUSkinOutput() const { return m_CPUSkinOutput; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    int32_t GetGeometryJobID() const { return m_GeometryJobID; }

private:
    void DeleteSkinnedBuffer(GfxBuffer*& buffer);
    void DeletePoseBuffers();
    // A pose of the renderer's bone count with its skin matrices; null when
    // they cannot be computed.
    static SkinPoseData* MakeSkinPose(SkinnedMeshRenderer& renderer);

    static void OnAnimatorEvent(void* userData, Object* animator, int eventCode);

    int32_t m_GeometryJobID;
    InstanceID m_AnimatorID = 0;
    dynamic_array<int32_t> m_SkeletonIndices{kMemDynamicArray};
    int32_t m_RootSkeletonIndex = 0;
    // The last skin-matrix job scheduled on the animator, and the geometry
    // whose bind poses it reads (held until the job is done).
    JobFence m_SkinMatrixFence;
    MeshGeometryData* m_SkinJobGeometry = nullptr;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_SkinnedMotionVectors;
    bool m_DirtyAABB;
    bool m_NeedsSkinning;
    GfxBuffer* m_SkinnedVertexBuffer;
    GfxBuffer* m_PreviousSkinnedVertexBuffer;
    // The description both skinned buffers were made with.
    GfxBufferDesc m_SkinnedBufferDesc;
    GPUSkinPoseBuffer* m_GPUSkinPoseBuffer;
    GfxBuffer* m_ComputeSkinPoseBuffer;
    GfxBufferDesc m_ComputeSkinPoseDesc;
    // Its pose buffer could not be made: not skinned this frame, no node.
    bool m_PoseBufferMissing;
    dynamic_array<uint8_t> m_CPUSkinOutput;
    ListNode<Object> m_MeshNode;
    int32_t m_ManagerIndex;
};

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", 0x800000);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Align();
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

void RegisterSkinnedMeshRendererType();
