#pragma once

// The records of the device's shared geometry services: dynamic batching of
// small meshes and compute skinning.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"

// A draw of buffers that a geometry job fills (DrawBuffersWithGeometryJob).
struct GfxGeometryJobDraw
{
    GeometryBufferRef vertexBuffer;
    uint32_t stride = 0;
    // Without an index buffer the ranges draw vertices.
    GeometryBufferRef indexBuffer;
    // What DrawBuffers receives as its topology.
    int32_t topology = 0;
    // The geometry job's id, waited for before the draw.
    int32_t jobFence = -1;
    const GfxDrawRange* ranges = nullptr;
    int32_t rangeCount = 0;
    VertexDeclaration* declaration = nullptr;
    // The declaration reads channels from the default stream (stream 1).
    bool needsDefaultStream = false;
};

struct GfxDynamicBatchSetup
{
    // Kept for the device; the base reads neither.
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    uint32_t stride = 0;
    VertexDeclaration* declaration = nullptr;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    int32_t topology = 0;
};

// Writes vertexCount transformed vertices (the mesh area's vertex
// transform, which the batching caller passes).
typedef void GfxVertexTransformFunc(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                                    uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                                    uint32_t flags, uint32_t constant);

// One mesh into the open batch.
struct GfxDynamicBatchMesh
{
    GfxVertexTransformFunc* transform = nullptr;
    const Matrix4x4f* matrix = nullptr;
    // The mesh's first vertex; its indices count from firstVertex.
    const uint8_t* vertices = nullptr;
    uint32_t sourceStride = 0;
    const uint8_t* extraSource = nullptr;
    uint32_t extraStride = 0;
    uint32_t extraBytes = 0;
    uint32_t transformFlags = 0;
    uint32_t constant = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

struct GfxDynamicBatchEnd
{
    int32_t transformType = 0;
};

// The skin matrices of one GPU skinning, filled by a job: one allocation,
// 64-byte aligned, the matrices from the next 64-byte boundary on. The
// device takes over one reference, waits for the fence before it reads the
// matrices, uploads them and drops the reference.
struct SkinPoseData
{
    std::atomic<int32_t> refCount{1};
    Matrix4x4f* matrices = nullptr;
    uint64_t boneCount = 0;
    JobFence fence;

    static SkinPoseData* Create(uint32_t boneCount);
    // Waits for the job that fills the matrices.
    void Complete();
    // Frees the record at the last reference.
    void Release();
};

// GPU skinning of one renderer, by transform feedback (SkinOnGPU, with the
// pose object) or by compute (SkinOnGPUCompute, with the bone buffer).
// Channel flags bit 0 positions, 1 normals, 2 tangents.
struct GPUSkinningInfo
{
    GfxBuffer* sourceVertices = nullptr;
    GfxBuffer* sourceSkin = nullptr;
    GfxBuffer* bones = nullptr;
    GfxBuffer* output = nullptr;
    uint32_t vertexCount = 0;
    uint32_t bonesPerVertex = 0;
    uint32_t channelFlags = 0;
    // The input streams: the mesh's vertices first, then (stream 1) the
    // influences when they are kept apart from the mesh's channels, which
    // sourceSkin then names too.
    GfxVertexStream streams[4];
    int32_t streamCount = 0;
    // The layout of the mesh's channels in the streams.
    VertexDeclaration* declaration = nullptr;
    GPUSkinPoseBuffer* poseBuffer = nullptr;
    // The final renderer of a skinning pass: the device runs what it queued.
    bool last = true;
};

struct GPUBlendShapeInfo
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* blendShapes = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t channelFlags = 0;
    float weight = 0.0f;
};

// The built-in compute shaders of skinning ("Internal-Skinning.compute")
// and blend shapes ("Internal-BlendShape.compute"), as the shader area
// provides them; null while they are missing, and the calls do nothing.
class GfxComputeKernels
{
public:
    virtual ~GfxComputeKernels() = default;
    virtual void SetInt(int32_t nameId, int32_t value) = 0;
    virtual void SetFloat(int32_t nameId, float value) = 0;
    virtual void SetBuffer(int32_t kernel, int32_t nameId, GfxBuffer* buffer) = 0;
    virtual void Dispatch(GfxDevice& device, int32_t kernel, int32_t x, int32_t y, int32_t z) = 0;
};
typedef GfxComputeKernels* (*GfxBuiltinComputeShaderLoader)(const char* name);
// Installed by the shader area; tests install their own.
void SetGfxBuiltinComputeShaderLoader(GfxBuiltinComputeShaderLoader loader);
