// Canvas batching, in this order:
//   helpers: bounds, colour packing, mesh channels, sub-mesh checks, sub-batch sharing
//   vertex layout, entries, buffers, bucket and job counts, property ids, incompatibility
//   the batch jobs: extraction, depth and sort, batch building, geometry fill
//   job entry points: scheduling a build, waiting, the emitted renderer link, release

#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CoreString.h"

#include <string>

namespace
{
// Float infinity, used for the empty-bounds test and as the open sides of the clip rectangle of an
// element that doesn't clip.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kMinEntriesPerJob = 1024;
// Also the length of the per-block arrays in CanvasBatchJobData, so a block index must stay below
// it.
constexpr int32_t kMaxExtractionJobs = 16;
// A rectangle spanning more grid cells than this is treated like an element
// out of the plane: it keeps its hierarchy order and nothing is reordered
// across it, so a degenerate rectangle cannot stall the sort.
constexpr int64_t kMaxCellsPerElement = int64_t(1) << 20;

CanvasBatchPropertyIds s_PropertyIds;
// Stored with release after the ids are written and loaded with acquire, so a thread that reads
// true also sees the finished ids.
std::atomic<bool> s_PropertyIdsMade{false};

void SetEmptyBounds(MinMaxAABB& bounds)
{
    bounds = MinMaxAABB();
}

// Grows the first box to hold the second. It works from an empty box too, because a minimum of
// +infinity and a maximum of -infinity lose each comparison with a finite value.
void UniteBounds(MinMaxAABB& into, const MinMaxAABB& bounds)
{
    for (int i = 0; i < 3; ++i)
    {
        into.m_Min[i] = std::min(into.m_Min[i], bounds.m_Min[i]);
        into.m_Max[i] = std::max(into.m_Max[i], bounds.m_Max[i]);
    }
}

// Either side still at its starting infinity on all three axes is enough to count as empty.
// AssignDepthsAndSort asks this before it subtracts the sides to get a width and height.
bool BoundsAreEmpty(const MinMaxAABB& b)
{
    return (b.m_Min.x == kInf && b.m_Min.y == kInf && b.m_Min.z == kInf) ||
           (b.m_Max.x == -kInf && b.m_Max.y == -kInf && b.m_Max.z == -kInf);
}

// Clamps to 0..1, then rounds to the nearest step by adding a half before the cast cuts off the
// fraction: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
inline uint8_t PackUnit(float v)
{
    v = std::min(std::max(v, 0.0f), 1.0f);
    return uint8_t(v * 255.0f + 0.5f);
}

// Where a mesh channel's value for vertex v lies, or null when absent.
const uint8_t* ChannelPointer(const MeshGeometryData& mesh, uint32_t channel, uint32_t v)
{
    const VertexData& vd = mesh.vertexData;
    const ChannelInfo& info = vd.GetChannel(channel);
    if (info.GetDimension() == 0 || vd.GetDataPtr() == nullptr)
        return nullptr;
    // A channel lives in one of several interleaved streams. With a stream offset of 64, a stride
    // of 24 and a channel offset of 12, vertex 2 is at byte 64 + 48 + 12 = 124.
    const VertexStream& stream = vd.GetStream(info.stream);
    return vd.GetDataPtr() + stream.offset + size_t(v) * stream.stride + info.offset;
}

// Callers test this before copying floats from ChannelPointer, so that the number of bytes they
// read fits the format and dimension the mesh really has. A channel with more components than
// asked for also passes.
bool IsFloatChannel(const MeshGeometryData& mesh, uint32_t channel, uint32_t minDimension)
{
    const ChannelInfo& info = mesh.vertexData.GetChannel(channel);
    return info.format == kVertexFormatFloat32 && info.GetDimension() >= minDimension;
}

bool IsByteColorChannel(const MeshGeometryData& mesh)
{
    const ChannelInfo& info = mesh.vertexData.GetChannel(kVertexChannelColor);
    return (info.format == kVertexFormatColorUNorm8 || info.format == kVertexFormatUNorm8) && info.GetDimension() == 4;
}

// True when no vertex would be visible: float alphas at or below 0.001, byte alphas exactly 0. A
// mesh without vertices counts as transparent. One without a readable colour channel doesn't,
// which agrees with WriteVertex, where such a mesh is drawn as opaque white.
bool MeshIsTransparent(const MeshGeometryData& mesh)
{
    const uint32_t count = mesh.vertexData.GetVertexCount();
    if (count == 0)
        return true;
    if (IsFloatChannel(mesh, kVertexChannelColor, 4))
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            float a;
            // Alpha is the fourth float, 12 bytes into the colour.
            std::memcpy(&a, ChannelPointer(mesh, kVertexChannelColor, v) + 12, 4);
            if (a > 0.001f)
                return false;
        }
        return true;
    }
    if (IsByteColorChannel(mesh))
    {
        for (uint32_t v = 0; v < count; ++v)
            if (ChannelPointer(mesh, kVertexChannelColor, v)[3] != 0)
                return false;
        return true;
    }
    return false;
}

// The sub-mesh's indices and vertices must lie inside the mesh data, and its
// own vertex count must fit one sub-batch.
enum SubMeshCheck
{
    kSubMeshUsable,
    kSubMeshRejected,
    kSubMeshOversized,
};

SubMeshCheck CheckSubMesh(const MeshGeometryData& mesh, const SubMesh& subMesh)
{
    if (subMesh.vertexCount == 0 || subMesh.indexCount == 0)
        return kSubMeshRejected;
    // Widened to 64 bits so that a large count can't wrap round and pass the test. Six 16-bit
    // indices from byte 12 need an index buffer of at least 12 + 6 * 2 = 24 bytes.
    const uint64_t indexEnd = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * mesh.GetIndexSize();
    if (indexEnd > mesh.indexBuffer.size())
        return kSubMeshRejected;
    if (uint64_t(subMesh.firstVertex) + subMesh.vertexCount > mesh.vertexData.GetVertexCount())
        return kSubMeshRejected;
    // Comes after the range tests, so a sub-mesh is reported as oversized only when it really lies
    // inside its mesh. BuildBatches relies on this limit: an accepted element fits a sub-batch of
    // its own.
    if (subMesh.vertexCount > kCanvasMaxSubBatchVertices)
        return kSubMeshOversized;
    return kSubMeshUsable;
}

bool MaterialIsLoaded(int32_t material)
{
    return material != 0 && FindObjectInRegistry(material) != nullptr;
}

// The tint that WriteVertex multiplies into each vertex colour. In linear colour space r, g and b
// are converted but alpha is not. Alpha is the element's own times the inherited one, so 0.8 under
// a parent at 0.5 gives 0.4.
Vector4f MakeItemColor(const CanvasRenderElement& e, bool linear)
{
    Vector4f c(e.colour.r, e.colour.g, e.colour.b, e.colour.a);
    if (linear)
    {
        c.x = GammaToLinearSpace(c.x);
        c.y = GammaToLinearSpace(c.y);
        c.z = GammaToLinearSpace(c.z);
    }
    c.w = e.colour.a * e.inheritedAlpha;
    return c;
}

// Compares component by component with a small tolerance, so rounding differences between two
// equal clip areas don't split a sub-batch.
bool ClipRectsMatch(const Vector4f& a, const Vector4f& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 0.000001f)
            return false;
    return true;
}

// Same sub-batch: not nested, same material, clip flag, texture, alpha-8
// flag and (when clipping) the clip rectangle.
bool SharesSubBatch(const CanvasRenderElement& q, const CanvasRenderElement& r)
{
    // Only r is tested for being a nested canvas. BuildBatches opens a sub-batch with an element
    // that isn't one, so q needs no test.
    if (r.nestedCanvas || r.material != q.material || r.clipEnabled != q.clipEnabled || r.texture != q.texture ||
        r.alpha8Texture != q.alpha8Texture)
        return false;
    return !q.clipEnabled || ClipRectsMatch(q.clipRect, r.clipRect);
}
}

// Work shared by the jobs of one build; the geometry job frees it.
struct CanvasBatchJobData
{
    CanvasBatchData* batchData = nullptr;
    // Borrowed, not copied. ExtractBlock reads the array from jobs and CombineBlocks reads the
    // renderer of an oversized entry, so the caller must keep it alive and unchanged until those
    // have run.
    const CanvasElementEntry* entries = nullptr;
    int32_t entryCount = 0;
    CanvasBatchOptions options;
    bool linear = false;
    uint32_t stride = 0;
    int32_t workerCount = 0;

    // Extraction: 8 slots per entry; each block packs its elements from the
    // first slot of its first entry.
    CanvasRenderElement* slots = nullptr;
    BlockRange ranges[kMaxExtractionJobs];
    int32_t blockCount = 0;
    int32_t blockElements[kMaxExtractionJobs] = {};
    uint32_t blockVertices[kMaxExtractionJobs] = {};
    uint32_t blockIndices[kMaxExtractionJobs] = {};
    MinMaxAABB blockBounds[kMaxExtractionJobs];
    // First oversized entry of the block, or -1. It has no initial value here; ExtractBlock sets
    // it at the start of its block.
    int32_t blockOversized[kMaxExtractionJobs];

    // Combined.
    dynamic_array<CanvasRenderElement> elements{kMemTempJobAlloc};
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    MinMaxAABB bounds;
    int32_t oversizedEntry = -1;
    int32_t oversizedRenderer = 0;

    dynamic_array<CanvasRenderElement> sorted{kMemTempJobAlloc};
    dynamic_array<CanvasDrawItem> items{kMemTempJobAlloc};

    GfxGeometryJobOutput output;
    GfxGeometryJobData geometryJob;
    // A copy of the fence stored in the batch data. The geometry fill waits on this one while
    // WaitForCanvasBatches waits on the other.
    JobFence batchFence;
};

uint32_t GetCanvasVertexStride(uint32_t flags)
{
    // Position (12), colour (4) and the first uv set (8) are always present: 24 bytes. With
    // normal, tangent and the three further uv sets it is 24 + 12 + 16 + 24 = 76. The sizes must
    // agree with what WriteVertex writes for the same flags, or vertices would run into one
    // another.
    uint32_t stride = 12 + 4 + 8;
    if (flags & kCanvasChannelNormal)
        stride += 12;
    if (flags & kCanvasChannelTangent)
        stride += 16;
    for (uint32_t bit : {kCanvasChannelTexCoord1, kCanvasChannelTexCoord2, kCanvasChannelTexCoord3})
        if (flags & bit)
            stride += 8;
    return stride;
}

uint8_t GetCanvasVertexChannelMask(uint32_t flags)
{
    // Tells which channels the vertices hold. It starts from the same three fixed channels as
    // GetCanvasVertexStride and must follow the same flags.
    uint8_t mask = kCanvasVertexPosition | kCanvasVertexColor | kCanvasVertexTexCoord0;
    if (flags & kCanvasChannelNormal)
        mask |= kCanvasVertexNormal;
    if (flags & kCanvasChannelTangent)
        mask |= kCanvasVertexTangent;
    if (flags & kCanvasChannelTexCoord1)
        mask |= kCanvasVertexTexCoord1;
    if (flags & kCanvasChannelTexCoord2)
        mask |= kCanvasVertexTexCoord2;
    if (flags & kCanvasChannelTexCoord3)
        mask |= kCanvasVertexTexCoord3;
    return mask;
}

void CanvasElementEntry::SetMeshData(MeshGeometryData* data)
{
    // The new data gains its reference before the old one loses its own, so setting the pointer
    // already held can't drop the count to zero in between.
    if (data != nullptr)
        data->AddRef();
    if (meshData != nullptr)
        meshData->Release();
    meshData = data;
}

void CanvasElementEntry::SetCanvasBounds(const MinMaxAABB& bounds)
{
    canvasBounds = bounds;
    const Vector3f& mn = bounds.m_Min;
    const Vector3f& mx = bounds.m_Max;
    // Layout: minimum, negated maximum, maximum, negated minimum, as x, y pairs. Bounds from (10,
    // 20) to (30, 50) give {10, 20, -30, -50, 30, 50, -10, -20}. Extraction and the depth sort
    // read the minimum at 0 and 1 and the maximum at 4 and 5.
    const float values[8] = {mn.x, mn.y, -mx.x, -mx.y, mx.x, mx.y, -mn.x, -mn.y};
    std::copy(values, values + 8, rectangle);
    // An element tilted or moved off the canvas plane can't be ordered by 2D overlap alone, so
    // AssignDepthsAndSort treats it as a separator.
    inPlane = std::fabs(mn.z) <= 0.001f && std::fabs(mx.z) <= 0.001f;
}

// Joins the render context's list so that OnRenderContextEnd can drop the device buffers when the
// context goes. Without a device the list pointer stays as it was, and Release tests it before
// leaving the list.
void CanvasGeometryBuffers::Register()
{
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        list = &device->GetRenderContext().Get<List>();
        list->Add(*this);
    }
}

void CanvasGeometryBuffers::OnRenderContextEnd()
{
    // Cleared first, so a later Release doesn't try to remove this object from a list whose
    // context has ended.
    list = nullptr;
    DropDeviceBuffers();
}

void CanvasGeometryBuffers::DropDeviceBuffers()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && vertexBuffer != nullptr)
        device->DeleteBuffer(vertexBuffer);
    if (device != nullptr && indexBuffer != nullptr)
        device->DeleteBuffer(indexBuffer);
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    // With no vertex buffer and zero sizes, the reuse test in BuildCanvasBatchesWithWorkers fails
    // and the next build that needs geometry makes new buffers.
    vertexBytes = 0;
    indexBytes = 0;
}

// Drops one reference. The last one leaves the context list, deletes the device buffers and then
// the object itself, so the object must come from new and a caller must not touch it afterwards.
void CanvasGeometryBuffers::Release()
{
    if (--refCount > 0)
        return;
    if (list != nullptr)
        list->Remove(*this);
    list = nullptr;
    DropDeviceBuffers();
    delete this;
}

CanvasBatchData::CanvasBatchData() : batches(kMemDefault), subBatches(kMemDefault)
{
    SetEmptyBounds(bounds);
}

CanvasBatchData::~CanvasBatchData()
{
    // Waits for a running build first: its jobs write into this object through a plain pointer.
    ReleaseCanvasBatches(*this);
}

// Smallest grid cell edge for the depth sort. A canvas without a rect transform gets 120;
// otherwise it is the larger side times the factor, so 800 by 600 at 0.25 gives 200. The result is
// at least 1, since the sort divides by it.
int32_t CalculateCanvasMinimumBucketSize(bool hasRectTransform, float width, float height, float bucketFactor)
{
    if (!hasRectTransform)
        return 120;
    const float size = std::fabs(std::max(width, height)) * bucketFactor;
    // 2147483520 is the largest float below 2^31, so the cast to a 32-bit integer can't overflow
    // on a huge canvas.
    const int32_t value = int32_t(std::min(size, 2147483520.0f));
    return std::max(value, 1);
}

int32_t CalculateCanvasExtractionJobCount(int32_t entryCount, int32_t workerCount)
{
    return CalculateJobCountWithMinIndicesPerJob(entryCount, kMinEntriesPerJob, workerCount);
}

// Looks the names up on the first call and returns early after that. A build calls this before it
// schedules jobs, because FillSheet reads the ids directly from a job.
void InitializeCanvasBatchingPropertyIds()
{
    if (s_PropertyIdsMade.load(std::memory_order_acquire))
        return;
    s_PropertyIds.mainTex = GetPropertyNameId("_MainTex");
    s_PropertyIds.alphaTex = GetPropertyNameId("_AlphaTex");
    s_PropertyIds.mainTexTexelSize = GetPropertyNameId("_MainTex_TexelSize");
    s_PropertyIds.textureSampleAdd = GetPropertyNameId("_TextureSampleAdd");
    s_PropertyIds.useClipRect = GetPropertyNameId("_UseClipRect");
    s_PropertyIds.clipRect = GetPropertyNameId("_ClipRect");
    s_PropertyIdsMade.store(true, std::memory_order_release);
}

const CanvasBatchPropertyIds& GetCanvasBatchPropertyIds()
{
    InitializeCanvasBatchingPropertyIds();
    return s_PropertyIds;
}

// Returns the first reason why b can't join a's batch, as one bit, or 0 when they fit. The test
// isn't symmetric: plane and nesting are checked on b only. The depth sort passes as a an element
// already on the grid, and separators never get there.
int32_t GetCanvasBatchIncompatibility(const CanvasRenderElement& a, const CanvasRenderElement& b)
{
    if (!b.inPlane)
        return 1;
    if (b.nestedCanvas)
        return 2;
    if (a.material != b.material)
        return 4;
    if (a.clipEnabled != b.clipEnabled)
        return 8;
    if (a.texture != b.texture)
        return 16;
    if (a.alpha8Texture != b.alpha8Texture)
        return 32;
    // The rectangles matter only when both elements clip; what an unclipped element stores in its
    // rectangle is ignored.
    if (a.clipEnabled && b.clipEnabled && !ClipRectsMatch(a.clipRect, b.clipRect))
        return 64;
    return 0;
}

namespace
{
// Extraction -----------------------------------------------------------------

void CopyCommon(const CanvasElementEntry& entry, CanvasRenderElement& e)
{
    // Slots are raw memory that no constructor has run on, so a field added to the element type
    // must be set here as well. Material, sub-mesh and mesh start empty; a nested canvas keeps
    // them so, and a drawn element gets them in ExtractBlock.
    e.material = 0;
    e.texture = entry.texture;
    e.alphaTexture = entry.alphaTexture;
    e.textureParameters = entry.textureParameters;
    e.meshData = nullptr;
    e.subMesh = SubMesh();
    // Provisional: CombineBlocks replaces it with the position in the combined array.
    e.elementIndex = entry.entryIndex;
    e.matrix = entry.matrix;
    std::copy(entry.rectangle, entry.rectangle + 8, e.rectangle);
    e.canvasBounds = entry.canvasBounds;
    e.colour = entry.colour;
    e.inheritedAlpha = entry.inheritedAlpha;
    e.clipRect = entry.clipRect;
    e.alpha8Texture = entry.alpha8Texture;
    e.clipEnabled = entry.clipEnabled;
    e.nestedCanvas = entry.nestedCanvas;
    e.inPlane = entry.inPlane;
    e.valid = true;
}

bool EntryIsDrawable(const CanvasElementEntry& entry, bool cullEmptyRects)
{
    if (entry.culled)
        return false;
    // Minimum at or past maximum on either axis means no area. This is optional, since a build may
    // want such elements kept.
    if (cullEmptyRects && (entry.rectangle[0] >= entry.rectangle[4] || entry.rectangle[1] >= entry.rectangle[5]))
        return false;
    // Written as a negated "greater than" so that a NaN alpha is rejected along with zero and
    // negative ones.
    if (!(entry.inheritedAlpha > 0.0f) || !(entry.colour.a > 0.0f))
        return false;
    if (entry.meshData == nullptr || entry.drawCount <= 0)
        return false;
    // Last, because it may walk all the vertices of the mesh while the tests above cost next to
    // nothing.
    if (entry.cullTransparentMesh && MeshIsTransparent(*entry.meshData))
        return false;
    return true;
}

// Turns a block of entries into elements, one per usable sub-mesh. Blocks run in parallel without
// locks because they write only to their own slots and their own place in the per-block arrays.
void ExtractBlock(CanvasBatchJobData& job, int32_t block)
{
    const BlockRange& range = job.ranges[block];
    // The output area starts at the slots of the block's first entry. With 8 slots per entry, a
    // block that starts at entry 1024 writes from slot 8192, and it can't reach the next block's
    // area because an entry yields at most 8 elements.
    CanvasRenderElement* out = job.slots + range.startIndex * kCanvasMaxDrawsPerEntry;
    int32_t count = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    MinMaxAABB& bounds = job.blockBounds[block];
    SetEmptyBounds(bounds);
    job.blockOversized[block] = -1;
    for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
    {
        const CanvasElementEntry& entry = job.entries[i];
        if (entry.nestedCanvas)
        {
            // A nested canvas takes one slot whatever its alpha or mesh, so that it keeps its
            // place in the drawing order. It holds no mesh reference.
            CanvasRenderElement& e = out[count++];
            CopyCommon(entry, e);
            e.texture = 0;
            e.alphaTexture = 0;
            UniteBounds(bounds, e.canvasBounds);
            continue;
        }
        if (!EntryIsDrawable(entry, job.options.cullEmptyRectangles))
            continue;
        const int32_t draws = std::min(entry.drawCount, kCanvasMaxDrawsPerEntry);
        for (int32_t k = 0; k < draws; ++k)
        {
            const SubMesh& subMesh = entry.subMeshes[k];
            const SubMeshCheck check = CheckSubMesh(*entry.meshData, subMesh);
            // Keeps the first oversized entry only. The warning itself is left to
            // WaitForCanvasBatches.
            if (check == kSubMeshOversized && job.blockOversized[block] < 0)
                job.blockOversized[block] = int32_t(i);
            if (check != kSubMeshUsable || !MaterialIsLoaded(entry.materials[k]))
                continue;
            CanvasRenderElement& e = out[count++];
            CopyCommon(entry, e);
            e.material = entry.materials[k];
            e.subMesh = subMesh;
            e.meshData = entry.meshData;
            // This reference keeps the mesh data alive for the rest of the build, even if the
            // entry changes its mesh later. It passes with the pointer through the combined,
            // sorted and item arrays, and FreeJobData releases it once.
            e.meshData->AddRef();
            vertices += subMesh.vertexCount;
            indices += subMesh.indexCount;
            UniteBounds(bounds, e.canvasBounds);
        }
    }
    job.blockElements[block] = count;
    job.blockVertices[block] = vertices;
    job.blockIndices[block] = indices;
}

// Closes the gaps between the blocks' outputs. Taking the blocks in order keeps the elements in
// entry order, on which the depth sort depends: a later element is drawn over an earlier one.
void CombineBlocks(CanvasBatchJobData& job)
{
    int32_t total = 0;
    for (int32_t b = 0; b < job.blockCount; ++b)
        total += job.blockElements[b];
    job.elements.resize_uninitialized(size_t(total));
    SetEmptyBounds(job.bounds);
    int32_t at = 0;
    for (int32_t b = 0; b < job.blockCount; ++b)
    {
        const CanvasRenderElement* from = job.slots + job.ranges[b].startIndex * kCanvasMaxDrawsPerEntry;
        for (int32_t i = 0; i < job.blockElements[b]; ++i, ++at)
        {
            job.elements[at] = from[i];
            job.elements[at].elementIndex = at;
        }
        job.vertexCount += job.blockVertices[b];
        job.indexCount += job.blockIndices[b];
        if (job.blockElements[b] > 0)
            UniteBounds(job.bounds, job.blockBounds[b]);
        // Blocks go from the lowest entries to the highest, so the first one found is the lowest
        // oversized entry of the whole build.
        if (job.oversizedEntry < 0 && job.blockOversized[b] >= 0)
        {
            job.oversizedEntry = job.blockOversized[b];
            job.oversizedRenderer = job.entries[job.oversizedEntry].renderer;
        }
    }
    FreeWithLabel(job.slots, kMemTempJobAlloc);
    job.slots = nullptr;
}

// Depth and sort ---------------------------------------------------------------

struct GridRecord
{
    // An element already placed on the grid. Its depth is relative to the current base, which
    // works because the grid is emptied whenever the base moves.
    float minX, minY, maxX, maxY;
    int32_t element;
    int32_t depth;
};

struct CellHash
{
    // Multiplying by an odd constant modulo 2^64 keeps different cells different while spreading
    // neighbouring ones over the hash range.
    size_t operator()(uint64_t v) const { return std::hash<uint64_t>()(v * 0x9E3779B97F4A7C15ull); }
};

// With CellCeil this gives a half-open cell range. At a cell size of 100, x from -30 to 150 gives
// floor(-0.3) = -1 and ceil(1.5) = 2, so cells -1, 0 and 1.
int64_t CellFloor(double v, double size) { return int64_t(std::floor(v / size)); }
int64_t CellCeil(double v, double size) { return int64_t(std::ceil(v / size)); }

// Reorders elements so that more of them can batch without changing what covers what. An element
// gets the depth of the highest one it overlaps, plus one if the two can't batch. Say A and C use
// material 1, B uses material 2 and overlaps A, and C lies apart: the depths are 0, 1 and 0, so
// the order becomes A, C, B and A and C share a batch.
void AssignDepthsAndSort(CanvasBatchJobData& job)
{
    const int32_t n = int32_t(job.elements.size());
    int32_t bucket = 120;
    if (n > 0 && !BoundsAreEmpty(job.bounds))
    {
        const float width = job.bounds.m_Max.x - job.bounds.m_Min.x;
        const float height = job.bounds.m_Max.y - job.bounds.m_Min.y;
        const float size = std::fabs(std::max(width, height)) * job.options.bucketFactor;
        bucket = int32_t(std::min(size, 2147483520.0f));
    }
    // The size derived from the elements' bounds can only be raised by the caller's minimum.
    // Larger cells mean fewer cells per element but more records to compare in each.
    bucket = std::max(bucket, job.options.minimumBucketSize);
    bucket = std::max(bucket, 1);
    const double size = double(bucket);

    std::vector<CanvasSortKey> keys(static_cast<size_t>(n));
    std::unordered_map<uint64_t, std::vector<GridRecord>, CellHash> grid;
    int32_t base = 0;
    int32_t maximum = 0;
    bool inRun = false;
    int32_t runDepth = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const CanvasRenderElement& e = job.elements[i];
        CanvasSortKey& key = keys[size_t(i)];
        key.elementIndex = i;
        key.material = e.material;
        key.texture = uint32_t(e.texture);

        const double minX = e.rectangle[0], minY = e.rectangle[1];
        const double maxX = e.rectangle[4], maxY = e.rectangle[5];
        // A separator must hold its place in the hierarchy: what comes before stays below it and
        // what comes after stays above.
        bool separator = !e.inPlane || e.nestedCanvas;
        int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!separator)
        {
            // Infinite or NaN sides can't be turned into cell numbers.
            if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
                separator = true;
            else
            {
                x0 = CellFloor(minX, size);
                x1 = CellCeil(maxX, size);
                y0 = CellFloor(minY, size);
                y1 = CellCeil(maxY, size);
                if (x1 > x0 && y1 > y0 && (x1 - x0) * (y1 - y0) > kMaxCellsPerElement)
                    separator = true;
            }
        }
        if (separator)
        {
            // Separators in a row get rising depths. If the highest depth so far is 3, two of them
            // get 4 and 5, and the elements that follow start from base 6.
            runDepth = inRun ? runDepth + 1 : maximum + 1;
            inRun = true;
            maximum = std::max(maximum, runDepth);
            key.depth = runDepth;
            continue;
        }
        if (inRun)
        {
            // Elements from before the run needn't be compared any more, because the new base
            // already puts what follows above them.
            grid.clear();
            base = runDepth + 1;
            maximum = base;
            inRun = false;
        }
        int32_t depth = 0;
        for (int64_t cx = x0; cx < x1; ++cx)
            for (int64_t cy = y0; cy < y1; ++cy)
            {
                // Column in the upper 32 bits, row in the lower. The step through unsigned 32-bit
                // values stops a negative row from spilling its sign into the column: cell (1, -1)
                // becomes 0x00000001FFFFFFFF.
                const uint64_t cell = (uint64_t(uint32_t(int32_t(cx))) << 32) | uint32_t(int32_t(cy));
                auto found = grid.find(cell);
                if (found == grid.end())
                    continue;
                int32_t highest = -1;
                bool conflict = false;
                for (const GridRecord& r : found->second)
                {
                    // Strict comparisons, so rectangles that merely touch don't overlap: one
                    // ending at x = 100 and one starting there can share a depth.
                    const bool overlaps = maxX > r.minX && maxY > r.minY && minX < r.maxX && minY < r.maxY;
                    if (!overlaps)
                        continue;
                    const bool incompatible = GetCanvasBatchIncompatibility(job.elements[r.element], e) != 0;
                    // Only the highest overlapped depth matters. A compatible element at depth 2
                    // and an incompatible one at depth 1 give 2, which already draws above depth
                    // 1. A higher record therefore replaces the conflict flag, while one at the
                    // same depth can only set it.
                    if (r.depth > highest)
                    {
                        highest = r.depth;
                        conflict = incompatible;
                    }
                    else if (r.depth == highest)
                        conflict = conflict || incompatible;
                }
                if (highest >= 0)
                    depth = std::max(depth, highest + (conflict ? 1 : 0));
            }
        // Stored in all the cells the rectangle covers, so a later element that overlaps it finds
        // it in a shared cell.
        const GridRecord record = {float(minX), float(minY), float(maxX), float(maxY), i, depth};
        for (int64_t cx = x0; cx < x1; ++cx)
            for (int64_t cy = y0; cy < y1; ++cy)
            {
                const uint64_t cell = (uint64_t(uint32_t(int32_t(cx))) << 32) | uint32_t(int32_t(cy));
                grid[cell].push_back(record);
            }
        key.depth = base + depth;
        maximum = std::max(maximum, key.depth);
    }

    // Depth comes first to keep the overlap order. Material and texture then bring batchable
    // elements side by side. The element index makes the order total, so ties keep their hierarchy
    // order and the result is the same on each run.
    std::sort(keys.begin(), keys.end(), [](const CanvasSortKey& a, const CanvasSortKey& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.material != b.material)
            return a.material < b.material;
        if (a.texture != b.texture)
            return a.texture < b.texture;
        return a.elementIndex < b.elementIndex;
    });
    job.sorted.resize_uninitialized(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        job.sorted[i] = job.elements[keys[size_t(i)].elementIndex];
    job.elements.clear_dealloc();
}

// Batch building -----------------------------------------------------------------

ShaderPropertySheet* TakeSheet(CanvasSubBatch& slot)
{
    if (slot.sheet != nullptr && slot.sheet->GetRefCount() == 1)
        return slot.sheet;
    if (slot.sheet != nullptr)
        slot.sheet->Release();
    void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, 16);
    slot.sheet = new (memory) ShaderPropertySheet(kMemShader);
    return slot.sheet;
}

void FillSheet(ShaderPropertySheet& sheet, const CanvasRenderElement& q)
{
    const CanvasBatchPropertyIds& ids = s_PropertyIds;
    sheet.Clear(true);
    sheet.ReserveProperties(6);
    sheet.SetTextureWithDimension(ids.mainTex, q.texture, kTexDim2D, 0);
    sheet.SetVector(ids.mainTexTexelSize, q.textureParameters, 0);
    sheet.SetTextureWithDimension(ids.alphaTex, q.alphaTexture, kTexDim2D, 0);
    // An alpha-8 texture has no colour of its own; adding 1 to the sampled r, g and b makes it
    // white so that the vertex colour shows. Other textures add nothing.
    sheet.SetVector(ids.textureSampleAdd, q.alpha8Texture ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0), 0);
    sheet.SetFloat(ids.useClipRect, 0, q.clipEnabled ? 1.0f : 0.0f);
    // The element keeps its clip area as x, y, width and height, while the shader value holds two
    // corners: (10, 20, 100, 50) becomes (10, 20, 110, 70). Without clipping the area is endless.
    const Vector4f clip = q.clipEnabled ? Vector4f(q.clipRect.x, q.clipRect.y, q.clipRect.x + q.clipRect.z, q.clipRect.y + q.clipRect.w)
                                        : Vector4f(-kInf, -kInf, kInf, kInf);
    sheet.SetVector(ids.clipRect, clip, 0);
}

CanvasSubBatch& NextSlot(CanvasBatchData& data)
{
    // A build resets the count but not the array, so slots and their property sheets carry over
    // from earlier builds. The returned reference holds only until the next call, since growing
    // the array may move it.
    if (data.subBatchCount == int32_t(data.subBatches.size()))
        data.subBatches.push_back(CanvasSubBatch());
    CanvasSubBatch& slot = data.subBatches[size_t(data.subBatchCount++)];
    slot.range = CanvasDrawRange();
    return slot;
}

// Walks the sorted elements once. A run with one material becomes a batch, so materials A, A, B, A
// give three. Inside it, a run that passes SharesSubBatch becomes a sub-batch. It also writes one
// draw item per element, at the same position, for the geometry fill.
void BuildBatches(CanvasBatchJobData& job)
{
    CanvasBatchData& data = *job.batchData;
    const int32_t n = int32_t(job.sorted.size());
    job.items.resize_uninitialized(size_t(n));
    uint32_t vertices = 0;
    uint32_t indices = 0;
    int32_t i = 0;
    while (i < n)
    {
        const CanvasRenderElement& first = job.sorted[i];
        CanvasBatch batch = {};
        if (first.nestedCanvas)
        {
            // A marker batch without sub-batches, which holds the nested canvas's place in the
            // drawing order.
            batch.nestedCanvas = 1;
            batch.firstSubBatch = data.subBatchCount;
            data.batches.push_back(batch);
            CanvasDrawItem& item = job.items[i];
            // The item array isn't initialised, so an item that draws nothing must be cleared; the
            // fill and FreeJobData then skip it.
            std::memset(static_cast<void*>(&item), 0, sizeof(item));
            item.valid = false;
            ++i;
            continue;
        }
        batch.material = first.material;
        batch.firstSubBatch = data.subBatchCount;
        while (i < n && !job.sorted[i].nestedCanvas && job.sorted[i].material == batch.material)
        {
            const CanvasRenderElement& q = job.sorted[i];
            CanvasSubBatch& slot = NextSlot(data);
            FillSheet(*TakeSheet(slot), q);
            // Indices are 16-bit, so 300 indices already placed put the next sub-batch at byte
            // 600.
            slot.range.firstByte = 2 * indices;
            slot.range.baseVertex = vertices;
            const uint32_t subBase = vertices;
            uint32_t subVertices = 0;
            uint32_t subIndices = 0;
            // The first element is accepted whatever the running total, so the loop always moves
            // on. After that the vertex limit applies: with a limit of 65535, elements of 40000
            // and 30000 vertices go to two sub-batches of the same batch.
            while (i < n && SharesSubBatch(q, job.sorted[i]) &&
                   (subVertices == 0 || subVertices + job.sorted[i].subMesh.vertexCount <= kCanvasMaxSubBatchVertices))
            {
                const CanvasRenderElement& r = job.sorted[i];
                CanvasDrawItem& item = job.items[i];
                item.meshData = r.meshData;
                item.firstVertex = r.subMesh.firstVertex;
                item.vertexCount = r.subMesh.vertexCount;
                item.firstByte = r.subMesh.firstByte;
                item.indexCount = r.subMesh.indexCount;
                item.matrix = r.matrix;
                item.color = MakeItemColor(r, job.linear);
                // Start of the sub-batch, not of this element. FillGeometry needs it to write
                // indices that count from the sub-batch's first vertex.
                item.baseVertex = subBase;
                item.valid = true;
                UniteBounds(data.bounds, r.canvasBounds);
                subVertices += r.subMesh.vertexCount;
                subIndices += r.subMesh.indexCount;
                ++i;
            }
            vertices += subVertices;
            indices += subIndices;
            slot.range.indexCount = subIndices;
            slot.range.vertexCount = subVertices;
            ++batch.subBatchCount;
        }
        data.batches.push_back(batch);
    }
    job.sorted.clear_dealloc();
}

// Geometry fill ------------------------------------------------------------------

void WriteVertex(uint8_t*& out, const MeshGeometryData& mesh, uint32_t v, const CanvasDrawItem& item, uint32_t flags, bool linear)
{
    const Matrix4x4f& m = item.matrix;
    Vector3f p(0, 0, 0);
    if (const uint8_t* src = IsFloatChannel(mesh, kVertexChannelPosition, 3) ? ChannelPointer(mesh, kVertexChannelPosition, v) : nullptr)
        std::memcpy(&p, src, 12);
    const Vector3f position = m.MultiplyPoint3(p);
    std::memcpy(out, &position, 12);
    out += 12;
    if (flags & kCanvasChannelNormal)
    {
        // Fallback for a mesh without normals, written as it is and not transformed by the
        // element's matrix.
        Vector3f n(0, 0, -1);
        if (IsFloatChannel(mesh, kVertexChannelNormal, 3))
        {
            std::memcpy(&n, ChannelPointer(mesh, kVertexChannelNormal, v), 12);
            n = m.MultiplyVector3(n);
        }
        std::memcpy(out, &n, 12);
        out += 12;
    }
    if (flags & kCanvasChannelTangent)
    {
        float t[4] = {1, 0, 0, -1};
        if (IsFloatChannel(mesh, kVertexChannelTangent, 4))
        {
            std::memcpy(t, ChannelPointer(mesh, kVertexChannelTangent, v), 16);
            // Only the direction is transformed; the fourth component passes through unchanged.
            const Vector3f xyz = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            t[0] = xyz.x;
            t[1] = xyz.y;
            t[2] = xyz.z;
        }
        std::memcpy(out, t, 16);
        out += 16;
    }
    // Opaque white when the mesh has no readable colours, so the tint alone decides. Float colours
    // are first packed to bytes and so follow the same path as byte colours.
    uint8_t c8[4] = {255, 255, 255, 255};
    if (IsByteColorChannel(mesh))
        std::memcpy(c8, ChannelPointer(mesh, kVertexChannelColor, v), 4);
    else if (IsFloatChannel(mesh, kVertexChannelColor, 4))
    {
        float cf[4];
        std::memcpy(cf, ChannelPointer(mesh, kVertexChannelColor, v), 16);
        for (int k = 0; k < 4; ++k)
            c8[k] = PackUnit(cf[k]);
    }
    float c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = float(c8[k]) / 255.0f;
    // MakeItemColor has already converted the tint, so both factors of the product below are in
    // linear space. Alpha stays as it is in both.
    if (linear)
        for (int k = 0; k < 3; ++k)
            c[k] = GammaToLinearSpace(c[k]);
    for (int k = 0; k < 4; ++k)
        *out++ = PackUnit(c[k] * item.color[k]);
    // The first uv set is always there; the others when asked for.
    static const uint32_t kUVFlags[4] = {0u, kCanvasChannelTexCoord1, kCanvasChannelTexCoord2, kCanvasChannelTexCoord3};
    for (uint32_t set = 0; set < 4; ++set)
    {
        if (set > 0 && (flags & kUVFlags[set]) == 0)
            continue;
        // Missing components stay 0: a one-component channel fills u only, and one with more than
        // two gives its first two.
        float uv[2] = {0, 0};
        const uint32_t channel = kVertexChannelTexCoord0 + set;
        if (IsFloatChannel(mesh, channel, 2))
            std::memcpy(uv, ChannelPointer(mesh, channel, v), 8);
        else if (IsFloatChannel(mesh, channel, 1))
            std::memcpy(uv, ChannelPointer(mesh, channel, v), 4);
        std::memcpy(out, uv, 8);
        out += 8;
    }
}

// Writes the items in the order in which BuildBatches added up its offsets, which is what makes
// the sub-batch ranges point at the right vertices and indices.
void FillGeometry(CanvasBatchJobData& job, uint8_t* vertexOut, uint16_t* indexOut)
{
    const uint32_t flags = uint32_t(job.options.channelFlags);
    uint32_t vertexPosition = 0;
    for (const CanvasDrawItem& item : job.items)
    {
        if (!item.valid || item.meshData == nullptr)
            continue;
        const MeshGeometryData& mesh = *item.meshData;
        uint8_t* out = vertexOut + size_t(vertexPosition) * job.stride;
        for (uint32_t v = 0; v < item.vertexCount; ++v)
            WriteVertex(out, mesh, item.firstVertex + v, item, flags, job.linear);
        // How far this item starts into its sub-batch. If the sub-mesh starts at vertex 100 and
        // the item at 20, mesh index 103 becomes 103 - 100 + 20 = 23.
        const uint32_t offset = vertexPosition - item.baseVertex;
        if (item.indexCount > 0)
        {
            const uint8_t* source = mesh.indexBuffer.data() + item.firstByte;
            const bool wide = mesh.GetIndexSize() == 4;
            for (uint32_t k = 0; k < item.indexCount; ++k)
            {
                // Copied byte by byte, since the index buffer is a plain byte array and the start
                // offset needn't be aligned.
                uint32_t index;
                if (wide)
                    std::memcpy(&index, source + 4 * k, 4);
                else
                {
                    uint16_t narrow;
                    std::memcpy(&narrow, source + 2 * k, 2);
                    index = narrow;
                }
                *indexOut++ = uint16_t(index - item.firstVertex + offset);
            }
        }
        vertexPosition += item.vertexCount;
    }
}

void FreeJobData(CanvasBatchJobData* job)
{
    // Gives back the mesh references taken in ExtractBlock. It needs the batch jobs to be
    // finished, because until then the references aren't yet in the items.
    for (CanvasDrawItem& item : job->items)
        if (item.valid && item.meshData != nullptr)
            item.meshData->Release();
    job->items.clear_dealloc();
    delete job;
}

void RunGeometryFill(CanvasBatchJobData& job, const GfxGeometryJobOutput& output)
{
    // The device may start the fill while the batch jobs still run. The fence isn't cleared here
    // because WaitForCanvasBatches waits for the same work through its own copy.
    SyncFenceNoClear(job.batchFence);
    const uint64_t vertexBytes = uint64_t(job.stride) * job.vertexCount;
    const uint64_t indexBytes = uint64_t(2) * job.indexCount;
    // Without both mapped ranges, or with one too small for what extraction counted, nothing is
    // written and the geometry is marked as not valid.
    const bool mapped = output.vertexData != nullptr && output.indexData != nullptr && output.vertexSize >= vertexBytes &&
                        output.indexSize >= indexBytes;
    if (mapped)
        FillGeometry(job, static_cast<uint8_t*>(output.vertexData), static_cast<uint16_t*>(output.indexData));
    job.batchData->geometryValid = mapped;
    job.batchData->oversizedEntry = job.oversizedEntry;
    job.batchData->oversizedRenderer = job.oversizedRenderer;
    // A null pointer tells WaitForCanvasBatches that the fill ran and took care of freeing the
    // job. The results must be copied out before that, as the job is gone after the next line.
    job.batchData->jobData = nullptr;
    FreeJobData(&job);
}

void GeometryJobFunction(GfxGeometryJobData* data, uint32_t)
{
    CanvasBatchJobData* job = static_cast<CanvasBatchJobData*>(data->userData);
    RunGeometryFill(*job, *data->output);
}

// Job entry points.
void ExtractJob(void* userData, unsigned index) { ExtractBlock(*static_cast<CanvasBatchJobData*>(userData), int32_t(index)); }
void CombineJob(void* userData) { CombineBlocks(*static_cast<CanvasBatchJobData*>(userData)); }
void SortJob(void* userData) { AssignDepthsAndSort(*static_cast<CanvasBatchJobData*>(userData)); }
void BatchJob(void* userData) { BuildBatches(*static_cast<CanvasBatchJobData*>(userData)); }

void ReleaseBuffersReference(CanvasBatchData& data)
{
    if (data.buffers != nullptr)
        data.buffers->Release();
    data.buffers = nullptr;
}

GfxBuffer* CreateCanvasBuffer(uint32_t bytes, uint32_t target, uint32_t stride)
{
    GfxBufferDesc desc;
    // An empty request still gets a one-byte buffer, to match the sizes recorded by the build.
    desc.size = std::max<uint32_t>(bytes, 1);
    desc.target = target;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = stride;
    return GetGfxDevice().CreateBuffer(&desc);
}

void SyncGeometry(CanvasBatchData& data)
{
    // -1 means that no geometry job is pending.
    if (data.geometryJobId != -1)
        GetGfxDevice().SyncGeometryJob(&data.geometryJobId);
    data.geometryJobId = -1;
}
}

void BuildCanvasBatches(CanvasBatchData& data, int32_t entryCount, const CanvasElementEntry* entries, int32_t vertexTotal,
                        int32_t indexTotal, const CanvasBatchOptions& options)
{
    // Negative totals count as zero, and without a job queue the worker count is 0, which makes
    // the build run on the calling thread.
    BuildCanvasBatchesWithWorkers(data, entryCount, entries, uint32_t(std::max(vertexTotal, 0)), uint32_t(std::max(indexTotal, 0)), options,
                                  GetJobQueue() != nullptr ? JobQueue::GetWorkerThreadCount() : 0);
}

// Starts a build and may return before it ends; WaitForCanvasBatches must come before the results
// are used. The totals size the buffers before extraction has counted anything, so they must cover
// all that the entries can draw.
void BuildCanvasBatchesWithWorkers(CanvasBatchData& data, int32_t entryCount, const CanvasElementEntry* entries,
                                   uint32_t vertexTotal, uint32_t indexTotal, const CanvasBatchOptions& options,
                                   int32_t workerCount)
{
    InitializeCanvasBatchingPropertyIds();
    // 1. The previous build must be finished with the batch data.
    WaitForCanvasBatches(data);
    data.batches.clear();
    data.subBatchCount = 0;
    SetEmptyBounds(data.bounds);
    data.geometryValid = true;
    data.oversizedEntry = -1;
    data.oversizedRenderer = 0;

    // 2. Buffers.
    const uint32_t stride = GetCanvasVertexStride(options.channelFlags);
    const uint64_t vertexBytes64 = uint64_t(stride) * vertexTotal;
    const uint64_t indexBytes64 = uint64_t(2) * indexTotal;
    // Buffer sizes are 32-bit. At the smallest stride of 24 bytes that allows 178,956,970
    // vertices. Past it the batches, already cleared, stay empty.
    if (vertexBytes64 > 0xFFFFFFFFull || indexBytes64 > 0xFFFFFFFFull)
    {
        ErrorString("Canvas geometry is too large to batch");
        ReleaseBuffersReference(data);
        return;
    }
    const uint32_t vertexBytes = uint32_t(vertexBytes64);
    const uint32_t indexBytes = uint32_t(indexBytes64);
    CanvasGeometryBuffers* buffers = data.buffers;
    // Buffers are reused when they are large enough and nobody else holds them. With a second
    // holder, refilling would change geometry that may still be drawn, so that holder keeps the
    // old buffers and this build makes new ones.
    const bool keep = buffers != nullptr && buffers->refCount == 1 && buffers->vertexBuffer != nullptr &&
                      buffers->vertexBytes >= vertexBytes && buffers->indexBytes >= indexBytes;
    if (!keep)
    {
        ReleaseBuffersReference(data);
        if (vertexBytes != 0 || indexBytes != 0)
        {
            buffers = new CanvasGeometryBuffers();
            buffers->vertexBytes = std::max<uint32_t>(vertexBytes, 1);
            buffers->indexBytes = std::max<uint32_t>(indexBytes, 1);
            buffers->vertexBuffer = CreateCanvasBuffer(vertexBytes, kGfxBufferTargetVertex, stride);
            buffers->indexBuffer = CreateCanvasBuffer(indexBytes, kGfxBufferTargetIndex, 2);
            buffers->Register();
            data.buffers = buffers;
        }
    }
    data.channelMask = GetCanvasVertexChannelMask(options.channelFlags);

    // 3. Nothing to draw.
    if (entryCount <= 0 || vertexTotal == 0 || indexTotal == 0 || entries == nullptr)
        return;

    CanvasBatchJobData* job = new CanvasBatchJobData();
    job->batchData = &data;
    job->entries = entries;
    job->entryCount = entryCount;
    job->options = options;
    job->linear = GetActiveColorSpace() == 1;
    job->stride = stride;
    job->workerCount = workerCount;
    // Room for the worst case, in which all entries use their 8 draws: 100 entries take 800 slots.
    // CombineBlocks frees it as soon as the elements are packed.
    job->slots = static_cast<CanvasRenderElement*>(
        AllocateWithLabel(sizeof(CanvasRenderElement) * size_t(entryCount) * kCanvasMaxDrawsPerEntry, kMemTempJobAlloc, 16));
    job->blockCount = ConfigureBlockRanges(job->ranges, entryCount, CalculateCanvasExtractionJobCount(entryCount, workerCount));
    data.jobData = job;

    // 4. Extraction, depth and sort, batch building.
    const bool threaded = workerCount > 0 && GetJobQueue() != nullptr;
    if (threaded)
    {
        // Blocks are extracted in parallel, CombineJob runs once after the last of them, then the
        // sort, then the batch building. The last job depends on the ones before, so the fence in
        // the batch data is the only one that needs keeping.
        JobFence extraction;
        ScheduleJobForEach(extraction, ExtractJob, job, job->blockCount, CombineJob);
        JobFence sort;
        ScheduleJobDepends(sort, SortJob, job, extraction);
        ScheduleJobDepends(data.fence, BatchJob, job, sort);
        ClearFence(extraction);
        ClearFence(sort);
    }
    else
    {
        for (int32_t b = 0; b < job->blockCount; ++b)
            ExtractBlock(*job, b);
        CombineBlocks(*job);
        AssignDepthsAndSort(*job);
        BuildBatches(*job);
    }
    job->batchFence = data.fence;

    // 5. The geometry fill.
    GeometryJobTable& table = GetGeometryJobTable();
    job->geometryJob.jobId = table.AllocateJobId(false);
    // The buffers exist here: the early return above has ruled out zero totals, so they were
    // either kept or just created.
    job->geometryJob.bufferA = data.buffers->vertexBuffer;
    job->geometryJob.sizeA = vertexBytes;
    job->geometryJob.bufferB = data.buffers->indexBuffer;
    job->geometryJob.sizeB = indexBytes;
    job->geometryJob.output = &job->output;
    job->geometryJob.userData = job;
    // Copied before scheduling: the fill frees the job when it ends, so the job must not be read
    // after the next call.
    data.geometryJobId = job->geometryJob.jobId;
    GetGfxDevice().ScheduleGeometryJobs(GeometryJobFunction, &job->geometryJob, 1);
}

// Blocks until the batch jobs and the geometry fill are done, then gives the delayed oversize
// warning. It can be called when nothing is running, and a build calls it first.
void WaitForCanvasBatches(CanvasBatchData& data)
{
    SyncFence(data.fence);
    SyncGeometry(data);
    if (data.jobData != nullptr)
    {
        // The device never ran the fill (it refused the job): free the
        // build's references all the same and draw nothing of it.
        CanvasBatchJobData* job = data.jobData;
        data.jobData = nullptr;
        data.geometryValid = false;
        data.oversizedEntry = job->oversizedEntry;
        data.oversizedRenderer = job->oversizedRenderer;
        FreeJobData(job);
    }
    if (data.oversizedEntry >= 0)
    {
        // The renderer may have gone since the build; the entry still tells
        // which element it was.
        const Object* renderer = data.oversizedRenderer != 0 ? FindObjectInRegistry(data.oversizedRenderer) : nullptr;
        const core::string which = renderer != nullptr ? core::string("renderer '") + renderer->GetName() + "'"
                                                       : core::string("entry ") + std::to_string(data.oversizedEntry).c_str();
        WarningStringWithInstanceID(core::string("A canvas element draws more than 65535 vertices at once and is not drawn (") +
                                        which + ")",
                                    renderer != nullptr ? data.oversizedRenderer : 0);
        // Cleared so that further waits on the same build don't repeat the warning.
        data.oversizedEntry = -1;
        data.oversizedRenderer = 0;
    }
}

void CanvasEmittedRendererLink::Link(CanvasBatchData& data)
{
    // A link sits in one list at a time, so it leaves its former owner first. It then becomes the
    // new head.
    Unlink();
    m_Owner = &data;
    m_Next = data.emittedRenderers;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    data.emittedRenderers = this;
}

void CanvasEmittedRendererLink::Unlink()
{
    // Not linked, so nothing to do; repeated calls are therefore harmless.
    if (m_Owner == nullptr)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        m_Owner->emittedRenderers = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Owner = nullptr;
}

// Returns the batch data to its empty state. The wait comes first because the jobs still write to
// what is freed below.
void ReleaseCanvasBatches(CanvasBatchData& data)
{
    WaitForCanvasBatches(data);
    // Renderers still holding sub-batches of this canvas drop them before the property sheets go.
    // Unlinking moves the head of the list on, which is what ends the loop.
    while (CanvasEmittedRendererLink* link = data.emittedRenderers)
    {
        link->ReleaseSubBatches();
        link->Unlink();
    }
    // Goes over the whole array and not just the current count, because slots left over from a
    // larger build still hold a property sheet.
    for (CanvasSubBatch& slot : data.subBatches)
    {
        if (slot.sheet != nullptr)
            slot.sheet->Release();
        slot.sheet = nullptr;
    }
    data.subBatches.clear_dealloc();
    data.subBatchCount = 0;
    data.batches.clear_dealloc();
    ReleaseBuffersReference(data);
    SetEmptyBounds(data.bounds);
}
