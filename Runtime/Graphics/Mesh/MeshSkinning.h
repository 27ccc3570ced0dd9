#pragma once

// Deforming a mesh's skin stream on the CPU: the per-skinning record, blend
// shapes applied to a copy of the vertices, and the bone kernels. Everything
// here runs on any thread and reads only the record and the geometry it
// holds a reference to.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

struct BlendShapeData;
struct GraphicsCaps;
struct MeshGeometryData;

// One skinning of one renderer: allocated 64-byte aligned with its skin
// matrices and blend-shape weights behind it.
struct SkinMeshInfo
{
    // Written by the geometry-job system before the job runs.
    GfxGeometryJobOutput mapped;
    const uint8_t* source = nullptr;
    void* destination = nullptr;
    uint32_t stride = 0;
    const void* influences = nullptr;
    int32_t bonesPerVertex = 0;
    int32_t boneCount = 0;
    int32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    Matrix4x4f* cachedPose = nullptr;
    float* blendShapeWeights = nullptr;
    int32_t blendShapeCount = 0;
    const BlendShapeData* blendShapeData = nullptr;
    float weightMin = 0.0f;
    float weightMax = 1.0f;
    JobFence skinMatrixFence;
    // Keeps the source alive while a job reads it.
    MeshGeometryData* geometry = nullptr;
    std::atomic<int32_t> refCount{1};
    bool releaseAfterJob = true;

    static SkinMeshInfo* Create(int32_t boneCount, int32_t blendShapeCount);
    void Release();
};

// Whether the device skins meshes itself (its capabilities' skinning bit 0):
// the one place that decides.
bool DeviceSkinsOnGPU();
// Whether it does so by compute rather than by transform feedback.
bool DeviceSkinsByCompute();

// How a skinned vertex buffer is written, by bit.
enum SkinnedBufferMode : uint32_t
{
    kSkinnedBufferTransformFeedback = 1u << 0,
    kSkinnedBufferCompute = 1u << 1,
    kSkinnedBufferBlendShapesOnGPU = 1u << 2,
};
// The target of buffers that compute writes, and the bit of buffers that
// blend shapes are applied to on the device.
inline constexpr uint32_t kGfxBufferTargetComputeVertex = 17;
inline constexpr uint32_t kGfxBufferTargetBlendShapesBit = 8;
// A skinned mesh's own streams: those the device skins from are made with the
// skinning bit and an id, and those blend shapes are applied to on the device
// with the blend-shape bit; the channels (position, normal, tangent, weights,
// bone indices; the first three) that decide it.
inline constexpr uint32_t kGfxBufferTargetSkinnedStreamBit = 16;
inline constexpr uint32_t kGfxBufferTargetBlendShapeStreamBit = 4;
inline constexpr uint32_t kSkinnedStreamChannels = 0x3007;
inline constexpr uint32_t kBlendShapeStreamChannels = 0x7;
// The targets of GPU skinning's other buffers: the compute pose buffer, the
// temporary that blend shapes are applied to (compute-writable or not) and
// the temporary a skinning pass reads the blended vertices from.
inline constexpr uint32_t kGfxBufferTargetSkinPose = 16;
inline constexpr uint32_t kGfxBufferTargetBlendComputeTemporary = 24;
inline constexpr uint32_t kGfxBufferTargetBlendTemporary = 28;
inline constexpr uint32_t kGfxBufferTargetSkinInputTemporary = 9;

// The description of a renderer's skinned vertex buffer of vertexCount
// vertices of stride bytes; bufferID is the current buffer's id (0: none).
// A compute-writable description without an id takes a new one from the
// device when it is created.
GfxBufferDesc SkinnedVertexBufferDesc(uint32_t mode, uint32_t vertexCount, uint32_t stride, const GraphicsCaps& caps,
                                      GfxDeviceRenderer renderer, uint32_t bufferID);

// Temporary matrices of bone and hierarchy computations: on the stack for
// up to 31, else temporary memory.
struct SkinMatrixScratch
{
    explicit SkinMatrixScratch(uint32_t count) : heap(kMemTempAlloc)
    {
        if (count <= kStack)
            data = stack;
        else
        {
            heap.resize_initialized(count, Matrix4x4f());
            data = heap.data();
        }
    }
    SkinMatrixScratch(const SkinMatrixScratch&) = delete;
    SkinMatrixScratch& operator=(const SkinMatrixScratch&) = delete;
    static constexpr uint32_t kStack = 31;
    // Skeleton jobs write 16-byte aligned matrices.
    alignas(16) Matrix4x4f stack[kStack];
    dynamic_array<Matrix4x4f> heap;
    Matrix4x4f* data;
};

// (frame, weight) pairs of the channels' weights, clamped to [minimum, maximum].
struct BlendShapeFrameWeight
{
    uint32_t frame;
    float weight;
};
void ComputeBlendShapeWeights(dynamic_array<BlendShapeFrameWeight>& out, const BlendShapeData& data, int32_t count,
                              const float* weights, float minimum, float maximum);
void ApplyBlendShapeFrame(uint32_t frame, const BlendShapeData& data, const SkinMeshInfo& info, uint8_t* vertices, float weight);
// Copies the source into the destination and applies every weighted frame.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Positions and normals are four-wide per axis: x of the four, then y, then z.
void ApplyBlendShapesToSampledVertices(const SkinMeshInfo& info, const uint32_t indices[4], float positions[12], float normals[12]);

// Blend shapes, then bones, from the source into the destination.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The geometry-job function of CPU skinning.
void SkinGeometryJob(GfxGeometryJobData* data, uint32_t index);

// The per-vertex reference of the kernels: any stride, channels at 0, 12
// and 24. channelSet 0 position, 1 with normal, 2 with tangent.
void SkinVerticesGeneric(const Matrix4x4f* bones, const uint8_t* source, uint8_t* destination, uint32_t stride,
                         uint32_t vertexCount, const void* influences, int32_t bonesPerVertex, int32_t channelSet);
