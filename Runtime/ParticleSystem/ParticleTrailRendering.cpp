/*
 * Trails go through here in four stages that share ParticleTrailRequests. Preparation counts a
 * system's trail vertices, copies its particles and settings, and appends a vertex request
 * together with an entry pointing at it. The job then writes strips from the entry's copies, and
 * the places found by the layout are stored in the renderer's render data. Drawing works from the
 * render nodes alone and never touches the entries. Places must be stored before the release,
 * because releasing frees the copies and empties the entries, and the release must wait until no
 * job still reads them.
 */
#include "Runtime/ParticleSystem/ParticleTrailRendering.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleRenderColorPass.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
using S = ParticleStorage;

// Position, colour, UV; lit vertices add the normal and tangent between.
constexpr std::uint32_t kTrailChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
// Position takes 12 bytes, colour 4 and UV 8, which makes the plain stride of 24; the normal's 12
// and the tangent's 16 bring the lit one to 52. DrawParticleTrails repeats these two strides, so a
// channel added here changes them too.
constexpr std::uint32_t kLitTrailChannels = kTrailChannels | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);

// The devices' triangle-strip topology, beside their triangles (0).
constexpr std::int32_t kTrailStripTopology = 1;

// 268,435,456 bytes: 5,162,220 lit vertices of 52 bytes still fit, one more does not. The product
// is formed in 64 bits, so a huge count cannot wrap around and pass the test.
constexpr std::uint64_t kMaxTrailRequestBytes = 256u << 20;

// What the trail generator reads of the particles, copied at preparation:
// the update of the next frame may run while the job does.
ParticleStorage* CopyForTrails(const ParticleStorage& source)
{
    // The caller owns the copy; it goes back through ParticleStorage::Release with this same
    // label.
    ParticleStorage* copy = ParticleStorage::Create(kMemParticles);
    const size_t n = source.GetCount();
    // Capacity is rounded up to whole groups of 32 particles: 33 particles reserve 64, while 32
    // reserve 32.
    copy->Reserve((n + 31) / 32 * 32);
    // Optional channels are switched on before the copy loops, since those skip a channel that
    // either side lacks. An optional channel the generator starts to read has to be enabled here
    // as well, or its values do not reach the job.
    if (source.Has(S::kHas3DSize))
        copy->Enable3DSize();
    if (source.Has(S::kHasSize))
        copy->EnsureSize();
    if (source.Has(S::kHasRibbonId))
        copy->EnsureRibbonId();
    copy->SetSize(n);
    // With no particles memcpy is not called at all, so the channel pointers need not be valid
    // then.
    for (int c = 0; c < S::kFloatChannelCount; ++c)
        if (source.IsPresent(S::FloatChannel(c)) && copy->IsPresent(S::FloatChannel(c)) && n != 0)
            std::memcpy(copy->Get(S::FloatChannel(c)), source.Get(S::FloatChannel(c)), n * sizeof(float));
    for (int c = 0; c < S::kWordChannelCount; ++c)
        if (source.IsPresent(S::WordChannel(c)) && copy->IsPresent(S::WordChannel(c)) && n != 0)
            std::memcpy(copy->Get(S::WordChannel(c)), source.Get(S::WordChannel(c)), n * sizeof(std::uint32_t));
    // History arrays are taken whole rather than cut to n, along with both of their limits, so
    // that heads, offsets and entries keep the meaning they have in the source.
    if (source.Has(S::kHasTrailHistory))
    {
        copy->EnsureTrailHistory();
        const ParticleTrailHistory& from = source.trailHistory;
        ParticleTrailHistory& to = copy->trailHistory;
        to.entries.assign(from.entries.begin(), from.entries.end());
        to.heads.assign(from.heads.begin(), from.heads.end());
        to.offsets.assign(from.offsets.begin(), from.offsets.end());
        to.numbers.assign(from.numbers.begin(), from.numbers.end());
        to.particleCapacity = from.particleCapacity;
        to.maxPerParticle = from.maxPerParticle;
    }
    return copy;
}

// Gradients are copied by value, so later edits of the source do not reach the job. One that the
// source lacks leaves the target's own in place, which is enough for the newly built module this
// is used on.
void CopyGradient(MinMaxGradient& to, const MinMaxGradient& from)
{
    to.SetMode(from.GetMode());
    to.minColor = from.minColor;
    to.maxColor = from.maxColor;
    if (const Gradient* g = from.FindMaxGradient())
        to.GetOrCreateMaxGradient() = *g;
    if (const Gradient* g = from.FindMinGradient())
        to.GetOrCreateMinGradient() = *g;
}

// Field by field, so a setting added to TrailModule reaches the trail job only once it is listed
// here. The result is owned by the caller and freed with DeleteWithLabel under the same label.
TrailModule* CopyTrailSettings(const TrailModule& from)
{
    TrailModule* to = NewWithLabel<TrailModule>(kMemParticles, alignof(TrailModule), kMemParticles);
    to->enabled = from.enabled;
    to->mode = from.mode;
    to->ratio = from.ratio;
    to->lifetime = from.lifetime;
    to->minVertexDistance = from.minVertexDistance;
    to->textureMode = from.textureMode;
    to->ribbonCount = from.ribbonCount;
    to->shadowBias = from.shadowBias;
    to->worldSpace = from.worldSpace;
    to->dieWithParticles = from.dieWithParticles;
    to->sizeAffectsWidth = from.sizeAffectsWidth;
    to->sizeAffectsLifetime = from.sizeAffectsLifetime;
    to->inheritParticleColor = from.inheritParticleColor;
    to->generateLightingData = from.generateLightingData;
    to->splitSubEmitterRibbons = from.splitSubEmitterRibbons;
    to->attachRibbonsToTransform = from.attachRibbonsToTransform;
    CopyGradient(to->colorOverLifetime, from.colorOverLifetime);
    to->widthOverTrail = from.widthOverTrail;
    CopyGradient(to->colorOverTrail, from.colorOverTrail);
    to->trailTime = from.trailTime;
    return to;
}

Matrix4x4f CameraToWorldOf(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(m, inverse);
    return inverse;
}

// Null when there is no format manager; the draw is then dropped.
VertexLayout* TrailVertexLayout(bool lit)
{
    MeshVertexFormatManager* formats = GetMeshVertexFormatManager();
    if (formats == nullptr)
        return nullptr;
    VertexChannelsInfo channels;
    BuildSingleStreamChannels(channels, kDefaultChannelFormats, lit ? kLitTrailChannels : kTrailChannels, 0);
    return formats->GetVertexLayout(channels);
}
} // namespace

// Every test that can refuse comes before the first allocation, so a false return leaves no copy,
// request or entry behind.
bool AddParticleTrailRequest(ParticleTrailRequests& trails, dynamic_array<GfxDynamicGeometrySubJob>& requests,
                             ParticleSystemRenderer& renderer, ParticleSystem& system, const Matrix4x4f& worldToCamera,
                             bool shadowCaster)
{
    const TrailModule& module = system.GetModules().trail;
    const ParticleStorage& particles = system.GetParticles();
    if (!module.enabled || particles.GetCount() == 0)
        return false;
    // A mesh renderer without a mesh to draw prepares nothing, trails neither.
    if (renderer.GetSettings().m_RenderMode == kParticleRenderMesh)
    {
        // Only mesh slot 0 decides. An id of 0, one that resolves to nothing, an object of another
        // type and a mesh without vertices all count as having no mesh.
        Object* object = renderer.GetMeshID(0) != 0 ? PPtrResolve(renderer.GetMeshID(0)) : nullptr;
        if (object == nullptr || !object->Is<Mesh>() || static_cast<Mesh*>(object)->GetVertexCount() == 0)
            return false;
    }
    const ParticleSystemReadOnlyState& settings = system.GetSettings();
    const ParticleSystemState& state = system.GetState();
    ParticleTrailJob job;
    // A world simulation keeps its particles in world space already, so their matrix to the world
    // is the identity. Otherwise the system's localToWorld applies, unless mode 0 records its
    // points in the world, in which case worldToCamera alone is used.
    const bool worldSimulation = settings.moveWithTransform == 1;
    job.worldSpace = module.worldSpace && module.mode == 0 && !worldSimulation;
    const Matrix4x4f particleToWorld = worldSimulation ? Matrix4x4f::identity : state.localToWorld;
    if (job.worldSpace)
        job.trailToCamera = worldToCamera;
    else
        MultiplyMatrices4x4(worldToCamera, particleToWorld, job.trailToCamera);
    job.cameraToWorld = CameraToWorldOf(worldToCamera);
    job.localToWorld = state.localToWorld;
    job.systemScale = state.emitterScale;
    job.shadowBias = shadowCaster ? module.shadowBias : 0.0f;
    job.meshMode = renderer.GetSettings().m_RenderMode == kParticleRenderMesh;
    job.ribbonAttachPoint = ComputeRibbonAttachPoint(settings.moveWithTransform, state.localToWorld);
    // The count comes from the live data; the copies are what the job reads.
    job.particles = &particles;
    job.module = &module;
    // Counting first means that a system without strips costs no copies.
    const std::uint32_t count = CountTrailVertices(job);
    // The view's requests are laid out with 32-bit byte offsets: a request
    // that could not be placed in them draws no trails.
    if (count == 0 || std::uint64_t(count) * GetTrailVertexStride(module) > kMaxTrailRequestBytes)
        return false;
    // The colour pass reads the live particles and writes into the copy, so the system's stored
    // colours stay unmultiplied for the next frame.
    ParticleStorage* copy = CopyForTrails(particles);
    // Trails that take the particle's colour take the one its billboard is
    // drawn with: the stored colour times the colour modules.
    if (module.inheritParticleColor && copy->IsPresent(S::kColor))
        ParticleRenderColorPass(system.GetModules(), particles, copy->Get(S::kColor), nullptr);
    // From here on nothing refuses, so both copies are sure to end up in an entry that releases
    // them.
    job.particles = copy;
    job.module = CopyTrailSettings(module);

    // Strips are drawn without indices, hence the index count of 0.
    GfxDynamicGeometrySubJob& request = requests.emplace_back();
    request.vertexCount = count;
    request.vertexStride = GetTrailVertexStride(module);
    request.indexCount = 0;
    request.indexSize = 2;
    ParticleTrailRequests::Entry& entry = trails.entries.emplace_back();
    entry.job = job;
    // Requests of other kinds share this array, so the position is recorded: after two earlier
    // requests this one is 2, even if it is the first trail entry.
    entry.request = std::uint32_t(requests.size() - 1);
    entry.renderer = &renderer;
    // Count and lighting are known now; offset, fence and buffer follow in
    // StoreParticleTrailPlaces.
    ParticleRenderData& data = renderer.GetRenderData();
    data.trailVertexCount = count;
    data.trailLighting = module.generateLightingData;
    return true;
}

// True says that the index belongs to a trail, even if the request had no vertex memory and
// nothing was written. False leaves the index to the caller as another kind of request.
bool RunParticleTrailRequest(const ParticleTrailRequests& trails, const GfxDynamicGeometrySubJob* requests, std::uint32_t index)
{
    for (const ParticleTrailRequests::Entry& entry : trails.entries)
        if (entry.request == index)
        {
            const GfxDynamicGeometrySubJob& request = requests[index];
            if (request.vertexData != nullptr)
                GenerateTrailGeometry(entry.job, request.vertexData, request.vertexCount);
            return true;
        }
    return false;
}

// The layout is read with the indices recorded at preparation, so it must keep the requests in
// their original order.
void StoreParticleTrailPlaces(const ParticleTrailRequests& trails, const std::vector<GfxDynamicGeometrySubJob>& layout,
                              const GfxDynamicGeometryJobs& jobs)
{
    for (const ParticleTrailRequests::Entry& entry : trails.entries)
    {
        ParticleRenderData& data = entry.renderer->GetRenderData();
        data.trailVertexByteOffset = layout[entry.request].vertexOffset;
        data.trailJob = jobs.jobId;
        data.trailVertices = jobs.vertexBuffer;
    }
}

// The job holds const pointers, but the copies were created mutable and belong to the entry, so
// casting const away to free them is valid. A second call finds no entries and does nothing.
void ReleaseParticleTrailRequests(ParticleTrailRequests& trails)
{
    for (ParticleTrailRequests::Entry& entry : trails.entries)
    {
        if (entry.job.particles != nullptr)
            ParticleStorage::Release(const_cast<ParticleStorage*>(entry.job.particles), kMemParticles);
        TrailModule* module = const_cast<TrailModule*>(entry.job.module);
        DeleteWithLabel(module, kMemParticles);
        entry.job.particles = nullptr;
        entry.job.module = nullptr;
    }
    trails.entries.clear();
}

// The first item with trail vertices supplies stride, channels, buffer and fence for the whole
// draw, so the items of a batch have to agree on them. Each further item adds only a range.
void DrawParticleTrails(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, std::int32_t channels)
{
    std::vector<GfxDrawRange> ranges;
    const ParticleRenderData* first = nullptr;
    std::uint32_t stride = 0;
    for (std::uint32_t k = 0; k < batch.count; ++k)
    {
        const BatchRecord& record = batch.records[k];
        if (record.SubMesh() != 1)
            continue;
        const auto* block = static_cast<const ParticleRenderNodeData*>(queue.GetNodes()[record.NodeIndex()].perTypeData);
        if (block == nullptr || block->data.particleCount == 0 || block->data.trailVertexCount == 0)
            continue;
        if (first == nullptr)
        {
            first = &block->data;
            stride = first->trailLighting ? 52u : 24u;
        }
        GfxDrawRange& range = ranges.emplace_back();
        range.topology = kTrailStripTopology;
        // Turns the byte offset into a vertex index, rounding up: with stride 24, offset 96 gives
        // vertex 4 and offset 100 gives vertex 5.
        range.firstVertex = (block->data.trailVertexByteOffset + stride - 1) / stride;
        range.vertexCount = block->data.trailVertexCount;
    }
    if (first == nullptr)
        return;
    VertexLayout* layout = TrailVertexLayout(first->trailLighting);
    if (layout == nullptr)
        return;
    const std::uint32_t mask = first->trailLighting ? kLitTrailChannels : kTrailChannels;
    GfxGeometryJobDraw draw;
    draw.vertexBuffer = first->trailVertices;
    draw.stride = stride;
    draw.topology = kTrailStripTopology;
    draw.jobFence = first->trailJob;
    // The ranges live in a local vector, so this pointer is good only until the function returns.
    draw.ranges = ranges.data();
    draw.rangeCount = std::int32_t(ranges.size());
    // The mask keeps the declaration to channels the strips really contain, whatever else the
    // caller asks for.
    draw.declaration = layout->GetVertexDeclaration(device, std::uint32_t(channels) & mask);
    device.DrawBuffersWithGeometryJob(&draw);
}
