// A mesh's skin: bone weights, the bone-index check, the per-bone bounds and
// the device buffers of skinning and blend shapes on the GPU.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Logging/LogAssert.h"

// Keeps the skin of a mesh and the results derived from it. SetBoneWeights takes one record per
// vertex, or none to remove both skin channels, then marks the vertices dirty and notifies the
// mesh's users. The bone check, the per-bone bounds and the GPU buffers are worked out on first
// demand from the geometry's influences and then kept in members, so later calls return the stored
// result. The bounds rely on the bone check, because they use the indices without testing them
// again.
bool Mesh::SetBoneWeights(const BoneWeights4* weights, uint32_t count)
{
    if (count != 0 && count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    SetBoneWeightsInternal(weights, count);
    if (count == 0)
        RemoveChannels((1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices));
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

// m_MaxBoneIndex holds the outcome between calls: -2 means a negative index was found, 0 or more
// is the largest index, and another negative value means not yet scanned. A largest index of 19
// passes for 20 bones and fails for 19, without a new scan.
bool Mesh::VerifyBoneIndices(int32_t boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Set before the scan, so that leaving early at a negative index already records the failure.
    m_MaxBoneIndex = -2;
    const BoneWeights4* influences = static_cast<const BoneWeights4*>(m_Geometry->GetBoneInfluences(4));
    int32_t largest = 0;
    const uint32_t count = influences != nullptr ? GetVertexCount() : 0;
    for (uint32_t v = 0; v < count; ++v)
        for (int k = 0; k < 4; ++k)
        {
            if (influences[v].boneIndex[k] < 0)
                return false;
            largest = std::max(largest, influences[v].boneIndex[k]);
        }
    m_MaxBoneIndex = largest;
    return largest < boneCount;
}

// Builds one box per bind pose, in the space of its bone, around the vertices the bone moves,
// including how far blend shapes can carry them. The stored boxes are reused for as long as their
// number equals the number of bind poses.
const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const uint32_t bones = uint32_t(m_Geometry->bindPoses.size());
    if (!m_CachedBonesBounds.empty() && m_CachedBonesBounds.size() == bones)
        return m_CachedBonesBounds;
    // The last loop indexes bind poses and boxes straight from the influences, so a bad index has
    // to be caught here. On failure the result is an empty array.
    if (!VerifyBoneIndices(int32_t(bones)))
    {
        ErrorString("Bone index is not within the number of bones.");
        m_CachedBonesBounds.clear_dealloc();
        return m_CachedBonesBounds;
    }
    m_CachedBonesBounds.clear();
    // A bone without any weighted vertex keeps this default box.
    m_CachedBonesBounds.resize_initialized(bones, MinMaxAABB());
    const BoneWeights4* influences = static_cast<const BoneWeights4*>(m_Geometry->GetBoneInfluences(4));
    const uint32_t count = GetVertexCount();
    if (influences == nullptr || count == 0 || bones == 0)
        return m_CachedBonesBounds;
    dynamic_array<Vector3f> low(kMemTempAlloc), high(kMemTempAlloc), base(kMemTempAlloc);
    low.resize_uninitialized(count);
    GetPositions(low.data());
    const bool shapes = !m_Shapes.vertices.empty();
    if (shapes)
    {
        high = low;
        // Offsets move the base position, not a corner already grown.
        base = low;
        for (const BlendShapeVertex& v : m_Shapes.vertices)
        {
            if (v.index >= count)
                continue;
            // Each offset is applied to the base alone and widens the vertex's range. A base x of
            // 1 with offsets of +2 and -3 gives a range from -2 to 3.
            const Vector3f moved = base[v.index] + v.vertex;
            MinMaxAABB grow(low[v.index], high[v.index]);
            grow.Encapsulate(moved);
            low[v.index] = grow.m_Min;
            high[v.index] = grow.m_Max;
        }
    }
    for (uint32_t v = 0; v < count; ++v)
        for (int k = 0; k < 4; ++k)
        {
            // Written as a negated test so that a weight that is not a number is skipped along
            // with zero and negative ones.
            if (!(influences[v].weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = m_Geometry->bindPoses[influences[v].boneIndex[k]];
            MinMaxAABB& box = m_CachedBonesBounds[influences[v].boneIndex[k]];
            box.Encapsulate(pose.MultiplyPoint3(low[v]));
            if (shapes)
                box.Encapsulate(pose.MultiplyPoint3(high[v]));
        }
    return m_CachedBonesBounds;
}

GfxBuffer* Mesh::CreateBlendShapeBuffer()
{
    // Returns null without shapes. The buffer is created and filled once; if creation fails, the
    // member stays null and the next call tries again.
    if (m_Shapes.vertices.empty())
        return nullptr;
    if (m_BlendShapeBuffer != nullptr)
        return m_BlendShapeBuffer;
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.size = uint64_t(m_Shapes.vertices.size()) * sizeof(BlendShapeVertex);
    desc.target = 16;
    desc.usage = 0;
    desc.stride = sizeof(BlendShapeVertex);
    desc.bufferID = device.AllocateBufferID();
    m_BlendShapeBuffer = device.CreateBuffer(&desc);
    if (m_BlendShapeBuffer != nullptr)
        device.UpdateBuffer(m_BlendShapeBuffer, m_Shapes.vertices.data(), 0);
    return m_BlendShapeBuffer;
}

GfxBuffer* Mesh::GetSkinInfluenceBuffer(int32_t bonesPerVertex)
{
    // The slots run from four bones to one: 4 uses slot 0, 2 slot 1 and 1 slot 2. Other counts
    // have no buffer.
    const int32_t slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 2 : -1;
    if (slot < 0 || !m_Geometry->HasBoneIndices())
        return nullptr;
    if (m_SkinBuffers[slot] != nullptr)
        return m_SkinBuffers[slot];
    const void* influences = m_Geometry->GetBoneInfluences(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The strides follow the influence records: four weights and four indices make 32 bytes, two
    // of each make 16, and the one-bone record is a bare 4-byte index.
    const uint32_t stride = bonesPerVertex == 4 ? 32u : bonesPerVertex == 2 ? 16u : 4u;
    GfxBufferDesc desc;
    desc.size = uint64_t(stride) * GetVertexCount();
    desc.target = kGfxBufferTargetVertex;
    desc.usage = 0;
    desc.stride = stride;
    // Compute skinning binds the influences as a compute buffer, so the target changes and the
    // buffer needs an ID of its own.
    if (DeviceSkinsByCompute())
    {
        desc.target = kGfxBufferTargetComputeVertex;
        desc.bufferID = device.AllocateBufferID();
    }
    m_SkinBuffers[slot] = device.CreateBuffer(&desc);
    if (m_SkinBuffers[slot] != nullptr)
        device.UpdateBuffer(m_SkinBuffers[slot], influences, 0);
    return m_SkinBuffers[slot];
}
