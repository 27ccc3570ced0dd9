#pragma once

// Canvas batching: the element entries of one canvas become a short list of
// batches, and the geometry of the whole canvas is written into one vertex
// and one 16-bit index buffer. Elements that do not overlap may be reordered
// so that those sharing material, texture and clipping draw together; what
// overlaps keeps its hierarchy order. Three chained jobs (extraction, depth
// and sort, batch building) and one device geometry job do the work; the main
// thread touches the batch data only after WaitForCanvasBatches.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/RenderContextHolders.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class ShaderPropertySheet;
struct GfxBuffer;

inline constexpr int kCanvasMaxDrawsPerEntry = 8;
inline constexpr uint32_t kCanvasMaxSubBatchVertices = 65535;

// The canvas's "m_AdditionalShaderChannelsFlag" bits.
enum CanvasShaderChannelFlags : uint32_t
{
    kCanvasChannelTexCoord1 = 1,
    kCanvasChannelTexCoord2 = 2,
    kCanvasChannelTexCoord3 = 4,
    kCanvasChannelNormal = 8,
    kCanvasChannelTangent = 16,
};

// The vertex channel mask handed to the vertex declaration.
enum CanvasVertexChannelBits : uint8_t
{
    kCanvasVertexPosition = 1u << 0,
    kCanvasVertexNormal = 1u << 1,
    kCanvasVertexTangent = 1u << 2,
    kCanvasVertexColor = 1u << 3,
    kCanvasVertexTexCoord0 = 1u << 4,
    kCanvasVertexTexCoord1 = 1u << 5,
    kCanvasVertexTexCoord2 = 1u << 6,
    kCanvasVertexTexCoord3 = 1u << 7,
};

uint32_t GetCanvasVertexStride(uint32_t channelFlags);
uint8_t GetCanvasVertexChannelMask(uint32_t channelFlags);

// One registration of a canvas: a canvas-renderer's draws, or a nested canvas.
// Everything is in canvas space (the local space of the root canvas).
struct CanvasElementEntry
{
    static constexpr int kMaxDraws = kCanvasMaxDrawsPerEntry;

    int32_t materials[kMaxDraws] = {};
    SubMesh subMeshes[kMaxDraws];
    int32_t drawCount = 0;
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    Vector4f textureParameters; // (1 / width, 1 / height, width, height)
    // One reference held by the entry; null for none.
    MeshGeometryData* meshData = nullptr;
    int32_t entryIndex = 0;
    int32_t renderer = 0;       // the canvas renderer's instance id; 0 for a nested canvas
    Matrix4x4f matrix;          // element space to canvas space
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // The canvas-space rectangle as (min x, min y, -max x, -max y) and
    // (max x, max y, -min x, -min y), for comparisons of four values at once.
    float rectangle[8] = {};
    ColorRGBAf colour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float inheritedAlpha = 1.0f;
    Vector4f clipRect;          // x, y, width, height
    uint8_t state = 0;
    bool alpha8Texture = false;
    bool clipEnabled = false;
    bool nestedCanvas = false;
    bool inPlane = true;
    bool culled = false;
    bool cullTransparentMesh = false;

    // Drops the mesh reference.
    void ReleaseMesh()
    {
        if (meshData != nullptr)
            meshData->Release();
        meshData = nullptr;
    }
    // Takes a reference on data (null clears), dropping the one held.
    void SetMeshData(MeshGeometryData* data);
    // Sets the canvas-space bounds and the derived rectangle and in-plane flag.
    void SetCanvasBounds(const MinMaxAABB& bounds);
};

// One draw of an entry, made by the jobs.
struct CanvasRenderElement
{
    int32_t material;
    int32_t texture;
    int32_t alphaTexture;
    Vector4f textureParameters;
    MeshGeometryData* meshData; // a reference of its own while set
    SubMesh subMesh;
    int32_t elementIndex;
    Matrix4x4f matrix;
    float rectangle[8];
    MinMaxAABB canvasBounds;
    ColorRGBAf colour;
    float inheritedAlpha;
    Vector4f clipRect;
    bool alpha8Texture;
    bool clipEnabled;
    bool nestedCanvas;
    bool inPlane;
    bool valid;
};

struct CanvasSortKey
{
    int32_t elementIndex;
    int32_t depth;
    int32_t material;
    uint32_t texture;
};

struct CanvasBatch
{
    int32_t nestedCanvas; // 1 for a nested canvas, else 0
    int32_t material;
    int32_t firstSubBatch;
    int32_t subBatchCount;
};

struct CanvasDrawRange
{
    int32_t topology = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct CanvasSubBatch
{
    ShaderPropertySheet* sheet = nullptr; // a reference held by the slot
    CanvasDrawRange range;
};

struct CanvasDrawItem
{
    MeshGeometryData* meshData;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstByte;
    uint32_t indexCount;
    Matrix4x4f matrix;
    Vector4f color;
    uint32_t baseVertex; // of its sub-batch
    bool valid;
};

// The device buffers of one canvas build, shared by the canvas and every
// batch renderer emitted from it. The count changes on the main thread only;
// the last holder deletes both buffers.
// One canvas's vertex and index buffers. They are the current device's: its
// render context knows them and deletes their buffers if it ends first, and
// the next batching makes them anew.
struct CanvasGeometryBuffers
{
    int32_t refCount = 1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;

    using List = RenderContextHolders<CanvasGeometryBuffers, RenderContextEndOrder::kBuiltinResources>;
    List* list = nullptr;

    void AddRef() { ++refCount; }
    void Release();
    // Under the current device's context; the buffers are made by the caller.
    void Register();
    // The device's buffers go, the record stays for its holders.
    void DropDeviceBuffers();
    // The device ends first: its buffers go.
    void OnRenderContextEnd();
};

struct CanvasBatchJobData;
struct CanvasBatchData;

// A batch renderer's place in the list of renderers emitted from a canvas, so
// that the canvas's release can drop what they still hold.
class CanvasEmittedRendererLink
{
public:
    virtual ~CanvasEmittedRendererLink() { Unlink(); }
    virtual void ReleaseSubBatches() = 0;
    virtual CanvasEmittedRendererLink* GetSelf() { return this; }

    void Link(CanvasBatchData& data);
    void Unlink();
    bool IsLinked() const { return m_Owner != nullptr; }

private:
    friend void ReleaseCanvasBatches(CanvasBatchData& data);
    CanvasEmittedRendererLink* m_Previous = nullptr;
    CanvasEmittedRendererLink* m_Next = nullptr;
    CanvasBatchData* m_Owner = nullptr;
};

struct CanvasBatchData
{
    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    dynamic_array<CanvasBatch> batches;
    // Slots outlive a build; subBatchCount of them are in use.
    dynamic_array<CanvasSubBatch> subBatches;
    int32_t subBatchCount = 0;
    MinMaxAABB bounds; // of every drawn item
    CanvasGeometryBuffers* buffers = nullptr;
    uint8_t channelMask = 0;
    JobFence fence;
    int32_t geometryJobId = -1; // -1: none
    // False when the geometry job of the last build got no buffer memory:
    // emission and overlay drawing skip the batches until the next build.
    bool geometryValid = true;
    // Set by the jobs when a draw of more than 65535 vertices was dropped; the
    // main thread reports it, naming the renderer, when it next waits.
    int32_t oversizedEntry = -1;
    int32_t oversizedRenderer = 0;
    CanvasBatchJobData* jobData = nullptr;
    // The batch renderers emitted from this canvas that are still alive.
    CanvasEmittedRendererLink* emittedRenderers = nullptr;
};

struct CanvasBatchOptions
{
    bool cullEmptyRectangles = true;
    float bucketFactor = 0.1f;
    int32_t minimumBucketSize = 120;
    int32_t channelFlags = 0;
};

// The minimum bucket size from the canvas's own rect size; 120 without one.
int32_t CalculateCanvasMinimumBucketSize(bool hasRectTransform, float width, float height, float bucketFactor);

void BuildCanvasBatches(CanvasBatchData& data, int32_t entryCount, const CanvasElementEntry* entries, int32_t vertexTotal,
                        int32_t indexTotal, const CanvasBatchOptions& options);
// The same with the worker count the job split is made for; 0 runs the jobs
// on the calling thread.
void BuildCanvasBatchesWithWorkers(CanvasBatchData& data, int32_t entryCount, const CanvasElementEntry* entries,
                                   uint32_t vertexTotal, uint32_t indexTotal, const CanvasBatchOptions& options,
                                   int32_t workerCount);
// Extraction blocks: min(2 x workers + 2, ceil(entries / 1024)), at most 16, 1
// without workers.
int32_t CalculateCanvasExtractionJobCount(int32_t entryCount, int32_t workerCount);
void WaitForCanvasBatches(CanvasBatchData& data);
void ReleaseCanvasBatches(CanvasBatchData& data);

// The property ids the batch sheets use, made once at start-up.
struct CanvasBatchPropertyIds
{
    int32_t mainTex = -1;
    int32_t alphaTex = -1;
    int32_t mainTexTexelSize = -1;
    int32_t textureSampleAdd = -1;
    int32_t useClipRect = -1;
    int32_t clipRect = -1;
};
void InitializeCanvasBatchingPropertyIds();
const CanvasBatchPropertyIds& GetCanvasBatchPropertyIds();

// Batch compatibility of an earlier element a with a new one b: 0 when they may
// share a batch, else the first reason (1 b out of plane, 2 b nested, 4
// material, 8 clip flag, 16 texture, 32 alpha-8 flag, 64 clip rectangle).
int32_t GetCanvasBatchIncompatibility(const CanvasRenderElement& a, const CanvasRenderElement& b);
