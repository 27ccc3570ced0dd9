/*
 * Deforms skinned vertices on the CPU and describes the buffers that receive them. The caller
 * fills a SkinMeshInfo with source vertices, influences, bone matrices and shape weights.
 * SkinGeometryJob then points the record at the mapped buffer, and DeformSkinnedMesh waits for the
 * matrices, applies the blend shapes and then the bones. Packed layouts go through the vectorised
 * kernels, the rest through SkinVerticesGeneric. The record is reference counted, and its last
 * Release waits for the matrices before the memory goes.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinKernels.h"
#include "Runtime/Logging/LogAssert.h"

// ---------------------------------------------------------------------------
// Bone influences

namespace
{
    // The skin stream read in place: four float weights then four 32-bit
    // indices, alone in their stream.
    const BoneWeights4* InPlaceFourBones(const VertexData& vd)
    {
        // Gives a pointer into the vertex data, without a copy, only if the layout is exactly that
        // of BoneWeights4; otherwise null, and the caller falls back to a converted copy. Unsigned
        // indices are accepted because they have the same size and are read as signed.
        const ChannelInfo& w = vd.GetChannel(kVertexChannelBlendWeights);
        const ChannelInfo& i = vd.GetChannel(kVertexChannelBlendIndices);
        if (vd.GetDataPtr() == nullptr || w.format != kVertexFormatFloat32 || w.GetDimension() != 4 ||
            (i.format != kVertexFormatSInt32 && i.format != kVertexFormatUInt32) || i.GetDimension() != 4 || w.stream != i.stream)
            return nullptr;
        const VertexStream& stream = vd.GetStream(w.stream & 3u);
        // Four float weights take 16 bytes, which puts the indices at 16. Any further channel in
        // the stream or a different stride would make indexing by BoneWeights4 wrong.
        if (stream.channelMask != 0x3000u || stream.stride != sizeof(BoneWeights4) || w.offset != 0 || i.offset != 16)
            return nullptr;
        return reinterpret_cast<const BoneWeights4*>(vd.GetDataPtr() + stream.offset);
    }

    // Handles the skin layouts that cannot be read in place: the two channels are converted to
    // four floats and four 32-bit integers, then copied into records vertex by vertex. Returns
    // false without vertex data or when the conversion fails.
    bool FillFourBoneCache(const VertexData& vd, dynamic_array<BoneWeights4>& cache)
    {
        const uint32_t count = vd.GetVertexCount();
        if (vd.GetDataPtr() == nullptr || count == 0)
            return false;
        const bool hasWeights = vd.GetChannel(kVertexChannelBlendWeights).GetDimension() != 0;
        // A mesh may have indices without weights. The weights are then left out of the
        // conversion, and each vertex follows its first bone fully.
        const uint32_t mask = (hasWeights ? 1u << kVertexChannelBlendWeights : 0u) | (1u << kVertexChannelBlendIndices);
        VertexChannelFormats formats = kDefaultChannelFormats;
        formats.channels[kVertexChannelBlendWeights] = {kVertexFormatFloat32, 4};
        formats.channels[kVertexChannelBlendIndices] = {kVertexFormatSInt32, 4};
        VertexData* converted = VertexData::CreateConverted(kMemTempAlloc, vd, mask, kVertexStreamsDefault, formats);
        if (converted == nullptr)
            return false;
        cache.resize_initialized(count, BoneWeights4());
        const uint8_t* base = converted->GetDataPtr();
        const ChannelInfo& wc = converted->GetChannel(kVertexChannelBlendWeights);
        const ChannelInfo& ic = converted->GetChannel(kVertexChannelBlendIndices);
        const uint32_t stride = converted->GetStream(0).stride;
        for (uint32_t v = 0; base != nullptr && v < count; ++v)
        {
            const uint8_t* vertex = base + converted->GetStream(0).offset + size_t(v) * stride;
            if (hasWeights)
                std::memcpy(cache[v].weight, vertex + wc.offset, 16);
            else
                cache[v].weight[0] = 1.0f;
            std::memcpy(cache[v].boneIndex, vertex + ic.offset, 16);
        }
        // The converted block belongs to this function and is no longer needed once its values are
        // in the cache.
        delete converted;
        return base != nullptr;
    }
}

// Returns one record per vertex in the form for 1, 2 or 4 bones, and null for other counts or
// without bone indices. The pointer leads into the vertex data or into one of this block's caches,
// so callers do not free it. A filled cache is returned as it stands, which means that whoever
// changes the skin has to empty the caches.
const void* MeshGeometryData::GetBoneInfluences(int32_t bonesPerVertex)
{
    if (!HasBoneIndices())
        return nullptr;
    if (bonesPerVertex == 1 && !skinOneBone.empty())
        return skinOneBone.data();
    if (bonesPerVertex == 2 && !skinTwoBones.empty())
        return skinTwoBones.data();
    if (bonesPerVertex == 4 && !skinFourBones.empty())
        return skinFourBones.data();
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
        return nullptr;

    // The one-bone and two-bone forms are both derived from the four-bone records, so those are
    // needed first, in place or converted.
    const BoneWeights4* source = InPlaceFourBones(vertexData);
    if (source == nullptr)
    {
        if (skinFourBones.empty() && !FillFourBoneCache(vertexData, skinFourBones))
            return nullptr;
        source = skinFourBones.data();
    }
    const uint32_t count = vertexData.GetVertexCount();
    if (bonesPerVertex == 4)
        return source;
    if (bonesPerVertex == 1)
    {
        // The weights are not looked at: the first index alone decides which bone the vertex
        // follows.
        skinOneBone.resize_uninitialized(count);
        for (uint32_t v = 0; v < count; ++v)
            skinOneBone[v] = source[v].boneIndex[0];
        return skinOneBone.data();
    }
    skinTwoBones.resize_uninitialized(count);
    for (uint32_t v = 0; v < count; ++v)
    {
        // The two weights kept are scaled to add up to 1 again. Weights of 0.5, 0.3, 0.1 and 0.1
        // have a sum of 0.8 here and become 0.625 and 0.375.
        const float sum = source[v].weight[0] + source[v].weight[1];
        BoneWeights2& out = skinTwoBones[v];
        // Weights only on the third and fourth bone would divide by zero:
        // the vertex follows its first bone instead of vanishing.
        out.weight[0] = sum != 0.0f ? source[v].weight[0] / sum : 1.0f;
        out.weight[1] = sum != 0.0f ? source[v].weight[1] / sum : 0.0f;
        out.boneIndex[0] = source[v].boneIndex[0];
        out.boneIndex[1] = source[v].boneIndex[1];
    }
    return skinTwoBones.data();
}

// ---------------------------------------------------------------------------
// The record

SkinMeshInfo* SkinMeshInfo::Create(int32_t boneCount, int32_t blendShapeCount)
{
    // The record, its matrices and its shape weights share one block. The header is rounded up to
    // a multiple of 64, so a record of 200 bytes would put the matrices at 256, and the weights
    // follow right after them.
    const size_t header = (sizeof(SkinMeshInfo) + 63) & ~size_t(63);
    // At least one matrix is reserved, so cachedPose points at a real matrix even with no bones.
    const size_t matrices = size_t(std::max(boneCount, 1)) * sizeof(Matrix4x4f);
    const size_t weights = size_t(std::max(blendShapeCount, 0)) * sizeof(float);
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(header + matrices + weights, kMemTempJobAlloc, 64));
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    info->cachedPose = reinterpret_cast<Matrix4x4f*>(block + header);
    AssertMsg((reinterpret_cast<uintptr_t>(info->cachedPose) & 63u) == 0, "cachedPose should be cache line aligned");
    for (size_t b = 0; b < matrices / sizeof(Matrix4x4f); ++b)
        new (&info->cachedPose[b]) Matrix4x4f();
    // The weights are not initialised here; the caller has to write all of them before the record
    // is used for deforming.
    if (blendShapeCount > 0)
        info->blendShapeWeights = reinterpret_cast<float*>(block + header + matrices);
    return info;
}

void SkinMeshInfo::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. The acquire
    // and release order lets that holder see what the others wrote before it frees the block.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The matrices lie inside this block, so work that may still be writing them has to finish
    // before the memory is freed.
    SyncFence(skinMatrixFence);
    if (geometry != nullptr)
        geometry->Release();
    // The record was built with placement new in a labelled allocation, so it is destroyed by hand
    // and then freed under the same label. Matrices and weights go with it.
    this->~SkinMeshInfo();
    FreeWithLabel(this, kMemTempJobAlloc);
}

// ---------------------------------------------------------------------------
// Blend shapes

namespace
{
    // A channel's frames within the data's arrays (stored data may lie).
    bool ChannelFrames(const BlendShapeData& data, const MeshBlendShapeChannel& channel)
    {
        // Added in 64 bits, because a frame index near the top of the 32-bit range plus the count
        // would overflow and could pass the test. A frame number is used for both arrays, so it
        // has to fit in both.
        const int64_t first = channel.frameIndex, count = channel.frameCount;
        return first >= 0 && count > 0 && first + count <= int64_t(data.fullWeights.size()) &&
               first + count <= int64_t(data.shapes.size());
    }
}

// Turns each channel's weight into at most two weighted frames: the neighbours it lies between.
// With full weights of 50 and 100, a weight of 75 gives both frames 0.5. The weights array needs
// an entry for each channel up to the smaller of count and the stored channels, and the search
// expects full weights in rising order.
void ComputeBlendShapeWeights(dynamic_array<BlendShapeFrameWeight>& out, const BlendShapeData& data, int32_t count,
                              const float* weights, float minimum, float maximum)
{
    out.clear();
    out.reserve(std::min(data.shapes.size(), data.channels.size()));
    const int32_t channels = std::min<int32_t>(count, int32_t(data.channels.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        const MeshBlendShapeChannel& channel = data.channels[i];
        if (!ChannelFrames(data, channel))
            continue;
        const uint32_t f = uint32_t(channel.frameIndex);
        const int32_t n = channel.frameCount;
        const float* full = data.fullWeights.data() + f;
        const float w = std::max(weights[i], minimum);
        // Below the first frame, or with only one, the mesh is blended between its base and that
        // frame. A weight of 40 against a full weight of 100 gives 0.4; with a single frame 150
        // gives 1.5, which the maximum then limits.
        if (w < full[0] || n == 1)
        {
            const float t = std::min(std::max(w / full[0], minimum), maximum);
            // Frames with next to no effect are left out, which saves a pass over their vertices.
            if (std::fabs(t) > 1e-6f)
                out.push_back({f, t});
            continue;
        }
        int32_t j = 0;
        // Stops at the last pair of frames at the latest, so j + 1 stays a valid frame. A weight
        // of 125 over full weights 50 and 100 gives t = 1.5: the lower frame drops out and the
        // upper one gets 1.5, cut to the maximum.
        while (j + 1 < n - 1 && full[j + 1] < w)
            ++j;
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        if (t < 0.999999f)
            out.push_back({f + uint32_t(j), 1.0f - t});
        if (t > 1e-6f)
            out.push_back({f + uint32_t(j) + 1, std::min(t, maximum)});
    }
}

namespace
{
    // The two switches are template parameters, so the loop over the vertices does not test them
    // again for each one.
    template<bool kNormals, bool kTangents>
    void ApplyFrameVertices(const BlendShapeVertex* begin, const BlendShapeVertex* end, uint8_t* vertices, uint32_t stride,
                            uint32_t vertexCount, float weight)
    {
        for (const BlendShapeVertex* v = begin; v != end; ++v)
        {
            // Indices come from stored data; one past the vertex count would write outside the
            // buffer.
            if (v->index >= vertexCount)
                continue;
            // Counted in floats, the position is at 0, the normal at 3 and the tangent at 6. Only
            // three tangent components are changed; a fourth one, if present, keeps its value.
            float* target = reinterpret_cast<float*>(vertices + size_t(v->index) * stride);
            for (int k = 0; k < 3; ++k)
                target[k] += v->vertex[k] * weight;
            if constexpr (kNormals)
                for (int k = 0; k < 3; ++k)
                    target[3 + k] += v->normal[k] * weight;
            if constexpr (kTangents)
                for (int k = 0; k < 3; ++k)
                    target[6 + k] += v->tangent[k] * weight;
        }
    }
}

// Adds one frame's offsets, scaled by the weight, to vertices that must already hold the base
// shape. Frames can be applied one after another because each only adds. A frame number or vertex
// range outside the data leaves the vertices unchanged.
void ApplyBlendShapeFrame(uint32_t frame, const BlendShapeData& data, const SkinMeshInfo& info, uint8_t* vertices, float weight)
{
    if (frame >= data.shapes.size())
        return;
    const MeshBlendShape& shape = data.shapes[frame];
    // Summed in 64 bits so that a large first vertex plus the count cannot wrap around and pass
    // the range test.
    const uint64_t end = uint64_t(shape.firstVertex) + shape.vertexCount;
    if (end > data.vertices.size())
        return;
    const BlendShapeVertex* first = data.vertices.data() + shape.firstVertex;
    const BlendShapeVertex* last = data.vertices.data() + end;
    const uint32_t count = uint32_t(info.vertexCount);
    // Normals at 12 and tangents at 24 need room in the vertex.
    const bool normals = info.hasNormals && shape.hasNormals && info.stride >= 24;
    // Tangents are found at 24 only when a normal precedes them, so they depend on the normals
    // being applied. Three floats from there end at 36, which is the least stride that has room
    // for them.
    const bool tangents = normals && info.hasTangents && shape.hasTangents && info.stride >= 36;
    if (info.stride < 12)
        return;
    if (tangents)
        ApplyFrameVertices<true, true>(first, last, vertices, info.stride, count, weight);
    else if (normals)
        ApplyFrameVertices<true, false>(first, last, vertices, info.stride, count, weight);
    else
        ApplyFrameVertices<false, false>(first, last, vertices, info.stride, count, weight);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    // The base vertices go in first because the frames are added on top. Source and destination
    // must not overlap, and the destination needs vertexCount times stride bytes.
    std::memcpy(destination, info.source, size_t(info.vertexCount) * info.stride);
    if (info.blendShapeData == nullptr)
        return;
    dynamic_array<BlendShapeFrameWeight> frames(kMemTempAlloc);
    ComputeBlendShapeWeights(frames, *info.blendShapeData, info.blendShapeCount, info.blendShapeWeights, info.weightMin,
                             info.weightMax);
    for (const BlendShapeFrameWeight& f : frames)
        ApplyBlendShapeFrame(f.frame, *info.blendShapeData, info, destination, f.weight);
}

// Blends just four chosen vertices, without deforming the whole mesh. The arrays are stored by
// component, four x values, then four y, then four z, so the y of the third vertex is at 4 * 1 + 2
// = 6. The caller passes the base values in, and the offsets are added to them.
void ApplyBlendShapesToSampledVertices(const SkinMeshInfo& info, const uint32_t indices[4], float positions[12], float normals[12])
{
    if (info.blendShapeData == nullptr)
        return;
    const BlendShapeData& data = *info.blendShapeData;
    dynamic_array<BlendShapeFrameWeight> frames(kMemTempAlloc);
    ComputeBlendShapeWeights(frames, data, info.blendShapeCount, info.blendShapeWeights, info.weightMin, info.weightMax);
    for (const BlendShapeFrameWeight& f : frames)
    {
        // Needs no range test: ComputeBlendShapeWeights only gives out frames that lie within the
        // shapes array.
        const MeshBlendShape& shape = data.shapes[f.frame];
        const uint64_t end = uint64_t(shape.firstVertex) + shape.vertexCount;
        if (end > data.vertices.size())
            continue;
        const BlendShapeVertex* first = data.vertices.data() + shape.firstVertex;
        const BlendShapeVertex* last = data.vertices.data() + end;
        for (int s = 0; s < 4; ++s)
        {
            // A binary search, so the vertices of a shape must be sorted by rising index; in
            // another order, entries would be missed.
            const BlendShapeVertex* v = std::lower_bound(
                first, last, indices[s], [](const BlendShapeVertex& a, uint32_t index) { return a.index < index; });
            // A shape stores only some of the vertices. One without an entry is not moved by it.
            if (v == last || v->index != indices[s])
                continue;
            for (int k = 0; k < 3; ++k)
                positions[4 * k + s] += v->vertex[k] * f.weight;
            if (info.hasNormals && shape.hasNormals)
                for (int k = 0; k < 3; ++k)
                    normals[4 * k + s] += v->normal[k] * f.weight;
        }
    }
}

// ---------------------------------------------------------------------------
// Bones

namespace
{
    // Adds up the bone matrices scaled by their weights, so that each vertex is transformed once
    // instead of once per bone. An influence holds all its weights first and then all its indices.
    // The indices are not checked here and must lie within the bones array.
    void BlendedMatrix(const Matrix4x4f* bones, const uint8_t* influence, int32_t bonesPerVertex, float* out)
    {
        // The one-bone record is an index without a weight, so its matrix is taken over unchanged.
        if (bonesPerVertex == 1)
        {
            int32_t index;
            std::memcpy(&index, influence, 4);
            std::memcpy(out, bones[index].m_Data, 64);
            return;
        }
        float w[4];
        int32_t index[4];
        std::memcpy(w, influence, size_t(bonesPerVertex) * 4);
        std::memcpy(index, influence + size_t(bonesPerVertex) * 4, size_t(bonesPerVertex) * 4);
        for (int k = 0; k < 16; ++k)
            out[k] = bones[index[0]].m_Data[k] * w[0];
        for (int b = 1; b < bonesPerVertex; ++b)
            for (int k = 0; k < 16; ++k)
                out[k] = out[k] + bones[index[b]].m_Data[k] * w[b];
    }

    // Applies only the three axis columns and leaves out the translation at 12 to 14, since a
    // direction has no place. The result is not brought back to unit length, so a scaling bone
    // scales it too.
    void TransformDirection(const float* m, const uint8_t* source, uint8_t* destination)
    {
        float v[3], r[3];
        std::memcpy(v, source, 12);
        for (int i = 0; i < 3; ++i)
            r[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2];
        std::memcpy(destination, r, 12);
    }
}

// Plain version for any stride and channel set, used where no packed kernel fits. Source and
// destination advance by the same stride, while the influences advance by their own record size.
void SkinVerticesGeneric(const Matrix4x4f* bones, const uint8_t* source, uint8_t* destination, uint32_t stride,
                         uint32_t vertexCount, const void* influences, int32_t bonesPerVertex, int32_t channelSet)
{
    const uint32_t record = bonesPerVertex == 1 ? 4u : bonesPerVertex == 2 ? 16u : 32u;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    // channelSet 3: a tangent right after the position, without a normal.
    const int32_t normalOffset = channelSet == 1 || channelSet == 2 ? 12 : -1;
    const int32_t tangentOffset = channelSet == 2 ? 24 : channelSet == 3 ? 12 : -1;
    for (uint32_t v = 0; v < vertexCount; ++v, source += stride, destination += stride, influence += record)
    {
        float m[16];
        BlendedMatrix(bones, influence, bonesPerVertex, m);
        // The whole vertex is copied first, so that bytes the transforms do not write, such as the
        // fourth tangent component, arrive as well. When deforming in place there is nothing to
        // copy.
        if (destination != source)
            std::memmove(destination, source, stride);
        // Read into locals before anything is written, so the result is right even when source and
        // destination are the same vertex.
        float p[3], r[3];
        std::memcpy(p, source, 12);
        for (int i = 0; i < 3; ++i)
            r[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
        std::memcpy(destination, r, 12);
        if (normalOffset >= 0)
            TransformDirection(m, source + normalOffset, destination + normalOffset);
        if (tangentOffset >= 0)
            TransformDirection(m, source + tangentOffset, destination + tangentOffset);
    }
}

// Writes the deformed vertices to info.destination: a plain copy with neither shapes nor bones,
// otherwise shapes first and then bones, since the bones move the already blended vertices.
void DeformSkinnedMesh(SkinMeshInfo& info)
{
    // Waits for the bone matrices before anything else. It comes ahead of the early return too, so
    // the fence is done with in each case.
    SyncFence(info.skinMatrixFence);
    if (info.destination == nullptr || info.source == nullptr || info.vertexCount <= 0)
        return;
    const size_t bytes = size_t(info.vertexCount) * info.stride;
    const bool bones = info.boneCount > 0 && info.influences != nullptr && info.bonesPerVertex > 0;
    const bool shapes = info.blendShapeCount > 0 && info.blendShapeData != nullptr;
    if (!shapes && !bones)
    {
        std::memcpy(info.destination, info.source, bytes);
        return;
    }
    if (!bones)
    {
        // Nothing reads the blended vertices but the destination: no
        // temporary copy is needed.
        ApplyBlendShapes(info, static_cast<uint8_t*>(info.destination));
        return;
    }
    uint8_t* blended = nullptr;
    const uint8_t* source = info.source;
    if (shapes)
    {
        // The bones need the blended vertices as their source, so these go into a temporary block,
        // which is freed at the end of this call.
        blended = static_cast<uint8_t*>(AllocateWithLabel(bytes, kMemTempAlloc, 16));
        ApplyBlendShapes(info, blended);
        source = blended;
    }
    uint8_t* destination = static_cast<uint8_t*>(info.destination);
    // 0 is position only, 1 adds the normal, 2 adds normal and tangent, and 3 is a tangent without
    // a normal. The packed sizes come from 12 bytes each for position and normal and 16 for the
    // tangent: 12, 24 and 40.
    const int32_t channelSet = info.hasNormals ? (info.hasTangents ? 2 : 1) : (info.hasTangents ? 3 : 0);
    const uint32_t packed = channelSet == 0 ? 12u : channelSet == 1 ? 24u : 40u;
    // The layout is tested before the kernel is called, because the kernel takes its vertices as
    // packed and is not told the stride. A stride of 48 with channel set 2 therefore goes to the
    // generic version, as does a bone count for which the kernel returns false.
    if (channelSet == 3 || info.stride != packed ||
        !RunPackedSkinKernel(info.cachedPose, source, destination, uint32_t(info.vertexCount), info.influences,
                             info.bonesPerVertex, channelSet))
        SkinVerticesGeneric(info.cachedPose, source, destination, info.stride, uint32_t(info.vertexCount), info.influences,
                            info.bonesPerVertex, channelSet);
    if (blended != nullptr)
        FreeWithLabel(blended, kMemTempAlloc);
}

void SkinGeometryJob(GfxGeometryJobData* data, uint32_t index)
{
    (void)index;
    // A job without a record has nothing to deform and nothing to release.
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(data->userData);
    if (info == nullptr)
        return;
    // A buffer that did not map, or maps fewer bytes than the vertices
    // need, is left alone.
    const uint64_t bytes = uint64_t(std::max(info->vertexCount, 0)) * info->stride;
    // 1000 vertices of 40 bytes need 40000 mapped bytes. With less, the destination becomes null,
    // and DeformSkinnedMesh returns after waiting for the matrices without writing.
    info->destination = info->mapped.vertexData != nullptr && info->mapped.vertexSize >= bytes ? info->mapped.vertexData : nullptr;
    DeformSkinnedMesh(*info);
    // Reached also when nothing was written, so the job's reference is given back either way. The
    // record may be freed here and must not be touched afterwards.
    if (info->releaseAfterJob)
        info->Release();
}

bool DeviceSkinsOnGPU() { return (GetGraphicsCaps().gpuSkinningCaps & kGPUSkinningAvailable) != 0; }

bool DeviceSkinsByCompute()
{
    // The compute bit counts only together with the general one, so a true result here implies
    // that DeviceSkinsOnGPU is true as well.
    const uint32_t bits = GetGraphicsCaps().gpuSkinningCaps;
    return (bits & kGPUSkinningAvailable) != 0 && (bits & kGPUSkinningCompute) != 0;
}

// Chooses target and usage of the buffer that receives the skinned vertices, from the requested
// mode and what the device can do. It only fills the description and creates nothing.
GfxBufferDesc SkinnedVertexBufferDesc(uint32_t mode, uint32_t vertexCount, uint32_t stride, const GraphicsCaps& caps,
                                      GfxDeviceRenderer renderer, uint32_t bufferID)
{
    GfxBufferDesc desc;
    desc.stride = stride;
    desc.size = uint64_t(vertexCount) * stride;
    // Either mode needs a buffer that compute can write. If the device has none, the request falls
    // through to an ordinary vertex buffer. The caller's bufferID is used only in this branch; the
    // other sets it to 0.
    if ((mode & (kSkinnedBufferCompute | kSkinnedBufferBlendShapesOnGPU)) != 0 && caps.hasComputeWritableVertexBuffers)
    {
        desc.target = kGfxBufferTargetComputeVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.bufferID = bufferID;
    }
    else
    {
        desc.target = kGfxBufferTargetVertex;
        desc.bufferID = 0;
        const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x;
        // Transform feedback is tested first and so overrides the choice between streaming and
        // dynamic usage, which depends on the renderer.
        if ((mode & kSkinnedBufferTransformFeedback) != 0)
            desc.usage = 3;
        else
            desc.usage = gles && caps.usesStreamingSkinnedBuffers ? 2u : uint32_t(kGfxBufferUsageDynamic);
    }
    // Added to whichever target was chosen above, so the mark for blend shapes is also set on the
    // ordinary vertex buffer.
    if ((mode & kSkinnedBufferBlendShapesOnGPU) != 0)
        desc.target |= kGfxBufferTargetBlendShapesBit;
    return desc;
}
