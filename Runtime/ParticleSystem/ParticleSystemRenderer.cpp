/*
 * Prepares and draws what particle systems show in each view. Before a view renders,
 * PrepareParticleRenderers finishes each system's pending work, takes one snapshot per system, and
 * queues jobs that write quads, expanded meshes, trails or instance records into device buffers.
 * It leaves the places of that geometry in each renderer's ParticleRenderData, which
 * AddAsRenderNode copies into the render node for the draw callbacks to read. Setters that change
 * the vertex layout set the layout hash to 0, and the next preparation rebuilds the layout. The
 * end of the code keeps bounds and transforms current and registers the callbacks that tie these
 * steps to the engine.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/2D/Common/SpriteUtility.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/ParticleSystem/ParticleBufferPool.h"
#include "Runtime/ParticleSystem/ParticleRenderColorPass.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleTrailRendering.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ParticleSystemRenderer, &Renderer::s_TypeRecord, "ParticleSystemRenderer", "", 199, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

namespace
{
// 0x4000 quads of 4 vertices make 65536 vertices, exactly what a 16-bit index can address. Larger
// systems reuse the same index block with a higher base vertex, see BuildBillboardDrawRanges.
constexpr std::uint32_t kMaxSharedQuads = 0x4000;

// One record for the whole process, overwritten by each call of PrepareParticleRenderers, so it
// describes only the last prepared view.
ParticlePreparationStats& LastStats()
{
    static ParticlePreparationStats s_Stats;
    return s_Stats;
}

// Divides instead of masking because vertex strides need not be powers of two: 100 aligned to 24
// gives 123 / 24 * 24 = 120. An alignment of 0 leaves the value as it is.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t to) { return to == 0 ? value : (value + to - 1) / to * to; }

// Used by renderers without custom streams in every mode but mesh, and as the initial custom list.
// The end mark is not part of the array, so whoever copies it appends one.
const std::uint8_t kDefaultStreams[] = {kParticleStreamPosition3, kParticleStreamNormal3, kParticleStreamColor32,
                                        kParticleStreamTexCoordA};

// The legacy mask's bits, in order, with the ids each appends.
struct LegacyMaskBit
{
    std::uint8_t count;
    std::uint8_t ids[3];
};
constexpr LegacyMaskBit kLegacyMaskBits[14] = {
    {1, {0}},      {1, {1}},      {1, {2}},      {1, {3}},      {2, {4, 5}},   {3, {5, 8, 9}}, {2, {10, 11}},
    {2, {14, 12}}, {2, {16, 15}}, {2, {19, 31}}, {2, {21, 22}}, {1, {34}},     {1, {38}},      {2, {25, 27}},
};

// Returns null for an empty reference, for one that no longer resolves and for an object that is
// not a mesh, so callers need a single null test.
Mesh* ResolveMesh(const PPtr<Mesh>& mesh)
{
    if (mesh.GetInstanceID() == 0)
        return nullptr;
    Object* object = PPtrResolve(mesh.GetInstanceID());
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

int32_t s_MaskInteractionId = -1;
int32_t s_MainTexId = -1;
// Looks the name up on first use and keeps the id in the slot, where -1 means not looked up yet.
// The static cleanup puts the slots back to -1, so that a later start asks again.
int32_t PropertyId(int32_t& slot, const char* name)
{
    if (slot == -1)
        slot = GetPropertyNameId(name);
    return slot;
}
} // namespace

// Appends the ids of each set bit from low to high, so the order of the list follows the bit
// order. Mask 0x29 (bits 0, 3 and 5) gives 0, 3, 5, 8, 9 and the end mark. Bits above 13 are
// ignored and a zero mask gives an empty list.
void ConvertLegacyStreamMask(std::uint32_t mask, std::uint8_t (&list)[kParticleStreamListBytes])
{
    std::memset(list, 0, sizeof(list));
    int n = 0;
    for (int bit = 0; bit < 14; ++bit)
        if ((mask >> bit) & 1u)
            for (int k = 0; k < kLegacyMaskBits[bit].count && n < kParticleStreamMaxIds; ++k)
                list[n++] = kLegacyMaskBits[bit].ids[k];
    list[n] = kParticleStreamEnd;
}

// The effective streams start out empty, since only ComputeParticleVertexLayout fills them.
// ResetDefaults leaves the layout hash at 0, so the first preparation does that.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label)
    : Renderer(label, kRendererParticleSystem), m_MaskInteraction(0), m_VertexLayout(nullptr), m_LayoutHash(0), m_TrailFlag(0)
{
    ResetDefaults();
    std::memset(m_EffectiveStreams, 0, sizeof(m_EffectiveStreams));
    m_EffectiveStreams[0] = kParticleStreamEnd;
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // Without an instance buffer there is nothing to wait for, and the device is not touched at
    // all.
    if (m_InstanceBuffer == nullptr)
        return;
    // The device's jobs and the render thread may still read the buffer.
    GfxDevice& device = GetGfxDevice();
    device.CompleteAllGeometryJobs();
    device.WaitOnCPUFence(device.InsertCPUFence());
    delete m_InstanceBuffer;
}

// Restores only what this class adds to Renderer. The effective streams and the vertex layout keep
// their old content, but the zero hash makes the next ComputeParticleVertexLayout rebuild both.
void ParticleSystemRenderer::ResetDefaults()
{
    m_Settings = ParticleRendererSettings();
    std::memset(m_VertexStreams, 0, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, kDefaultStreams, sizeof(kDefaultStreams));
    m_VertexStreams[sizeof(kDefaultStreams)] = kParticleStreamEnd;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaskInteraction = 0;
    m_LayoutHash = 0;
    // Particles neither cast nor receive shadows nor use probes unless asked.
    RendererData& data = GetRendererData();
    data.flags &= ~(kRendererShadowCastingMask | kRendererReceiveShadows | kRendererReflectionProbeMask | kRendererLightProbeMask);
}

// The base goes first, so that the shadow and probe flags cleared by ResetDefaults stay cleared
// whatever the base wrote into them.
void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    ResetDefaults();
}

void ParticleSystemRenderer::ResetFromContext()
{
    Renderer::Reset();
    ResetDefaults();
}

// Ensures two material slots: slot 0 is for the particles, and DrawParticleBatch draws no
// particles for slot 1, which leaves that one to the trails. The mask property and the resolved
// meshes derive from loaded fields, so they are refreshed once the base has finished.
void ParticleSystemRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    RefreshMaskProperty();
    RefreshParticleMeshes();
}

// Brings loaded or edited settings into range. The minimum size is settled first because the
// maximum is then raised to it: a minimum of 0.6 with a maximum of 0.5 ends as 0.6 for both.
void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    s.m_MinParticleSize = std::max(s.m_MinParticleSize, 0.0f);
    s.m_MaxParticleSize = std::max(s.m_MinParticleSize, s.m_MaxParticleSize);
    s.m_NormalDirection = std::clamp(s.m_NormalDirection, 0.0f, 1.0f);
    s.m_Flip = Vector3f(std::clamp(s.m_Flip.x, 0.0f, 1.0f), std::clamp(s.m_Flip.y, 0.0f, 1.0f), std::clamp(s.m_Flip.z, 0.0f, 1.0f));
}

// The system of the same object is culled while nobody sees it.
void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    GameObject* object = GetGameObjectPtr();
    if (ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr)
        system->Uncull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    GameObject* object = GetGameObjectPtr();
    if (ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr)
        system->UpdateCulling();
}

// Opens or closes the gate through which the owning system lets this renderer draw. Opening it
// also switches on the system's transform interests; closing leaves them as they are.
void ParticleSystemRenderer::SetRendering(bool on)
{
    SetOwnerGate(on);
    if (!on)
        return;
    GameObject* object = GetGameObjectPtr();
    if (ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr)
        system->SetTransformInterests(true);
}

void ParticleSystemRenderer::RefreshSceneData()
{
    BoundsChanged();
}

// Only slot 0 marks the layout stale; a new trail material in slot 1 leaves the particles' layout
// valid.
void ParticleSystemRenderer::SetMaterial(InstanceID material, int32_t index)
{
    Renderer::SetMaterial(material, index);
    if (index == 0)
        m_LayoutHash = 0;
}

// The layout depends on the mode, since mesh mode takes its streams from the first mesh. Setting
// the same mode again keeps the hash and spares a rebuild.
void ParticleSystemRenderer::SetRenderMode(std::uint16_t mode)
{
    if (mode != m_Settings.m_RenderMode)
        m_LayoutHash = 0;
    m_Settings.m_RenderMode = mode;
}

// Instanced meshes use a different stream list and layout from expanded ones, so a real change
// marks the layout stale.
void ParticleSystemRenderer::SetEnableGPUInstancing(bool on)
{
    if (on != m_Settings.m_EnableGPUInstancing)
        m_LayoutHash = 0;
    m_Settings.m_EnableGPUInstancing = on;
}

void ParticleSystemRenderer::SetUseCustomVertexStreams(bool on)
{
    m_Settings.m_UseCustomVertexStreams = on;
    m_LayoutHash = 0;
}

// Replaces the custom list as a whole. A count of 0 or less stores an empty list, and the ids are
// read only for a positive count. The end mark goes right after the last id, where
// GetVertexStreamCount stops. The list takes effect only while custom streams are switched on.
void ParticleSystemRenderer::SetVertexStreams(const std::uint8_t* ids, int count)
{
    // The list holds 45 ids and its end mark.
    if (count > kParticleStreamMaxIds)
    {
        WarningString("A particle system renderer's vertex stream list holds at most 45 streams; the rest are dropped.");
        count = kParticleStreamMaxIds;
    }
    std::memset(m_VertexStreams, 0, sizeof(m_VertexStreams));
    if (count > 0)
        std::memcpy(m_VertexStreams, ids, size_t(count));
    m_VertexStreams[std::max(count, 0)] = kParticleStreamEnd;
    m_LayoutHash = 0;
}

int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int n = 0;
    while (n < kParticleStreamMaxIds && m_VertexStreams[n] != kParticleStreamEnd)
        ++n;
    return n;
}

// The slot must lie within the mesh array. Besides the layout, the resolved mesh data goes stale;
// the changed flag lets the next preparation in mesh mode refresh it, so setting several meshes in
// a row costs one refresh.
void ParticleSystemRenderer::SetMesh(int slot, Mesh* mesh)
{
    m_Meshes[slot] = PPtr<Mesh>(mesh);
    m_LayoutHash = 0;
    m_MeshesChanged = true;
}

// Counts the slots whose mesh resolves right now, so empty slots and references to destroyed
// meshes are left out and the result may be lower than the highest used slot.
int ParticleSystemRenderer::GetMeshCount() const
{
    int n = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        n += ResolveMesh(mesh) != nullptr ? 1 : 0;
    return n;
}

void ParticleSystemRenderer::SetMaskInteraction(std::int32_t interaction)
{
    m_MaskInteraction = interaction;
    RefreshMaskProperty();
}

// The shader property only tells whether there is any interaction. Which one it is travels in the
// render node and selects the stencil state in DrawParticleBatch. The sheet's hash is recomputed
// because its content has changed.
void ParticleSystemRenderer::RefreshMaskProperty()
{
    ShaderPropertySheet* sheet = GetCustomPropertiesForWrite();
    sheet->SetFloat(PropertyId(s_MaskInteractionId, "_MaskInteractionEnabled"), 0, m_MaskInteraction != 0 ? 1.0f : 0.0f);
    sheet->ComputeHash();
}

// Picks the streams that the jobs will really write. Custom streams win in every mode, other modes
// than mesh take the default list, and mesh mode follows the channels of the first mesh. Mesh mode
// without a usable first mesh yields an empty list.
void ParticleSystemRenderer::BuildEffectiveStreams(std::uint8_t (&list)[kParticleStreamListBytes], std::uint32_t& extraBytes) const
{
    std::memset(list, 0, sizeof(list));
    extraBytes = 0;
    int n = 0;
    if (m_Settings.m_UseCustomVertexStreams)
    {
        n = GetVertexStreamCount();
        std::memcpy(list, m_VertexStreams, size_t(n));
    }
    else if (m_Settings.m_RenderMode != kParticleRenderMesh)
    {
        std::memcpy(list, kDefaultStreams, sizeof(kDefaultStreams));
        n = int(sizeof(kDefaultStreams));
    }
    else if (Mesh* mesh = ResolveMesh(m_Meshes[0]))
    {
        const VertexData& vertices = mesh->GetVertexData();
        int uvSets = 0;
        // Takes the highest UV set present plus one, not the number of sets: a mesh with sets 0
        // and 2 counts as 3, so set 1 gets a stream as well and the ids stay consecutive.
        for (int set = 0; set < 4; ++set)
            if ((vertices.GetChannelMask() & (1u << (kVertexChannelTexCoord0 + set))) != 0)
                uvSets = set + 1;
        if (DrawsMeshParticlesInstanced())
        {
            // The transform, colour and sheet frame of each instance.
            const std::uint8_t instancedList[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamFrameNumber1};
            std::memcpy(list, instancedList, sizeof(instancedList));
            list[sizeof(instancedList)] = kParticleStreamEnd;
            return;
        }
        // Position and colour are written for each mesh, while normal and tangent appear only if
        // the first mesh has them. The other meshes of the renderer have to go along with the
        // first one's choice.
        list[n++] = kParticleStreamPosition3;
        if ((vertices.GetChannelMask() & (1u << kVertexChannelNormal)) != 0)
            list[n++] = kParticleStreamNormal3;
        if ((vertices.GetChannelMask() & (1u << kVertexChannelTangent)) != 0)
            list[n++] = kParticleStreamTangent4;
        list[n++] = kParticleStreamColor32;
        for (int set = 0; set < uvSets; ++set)
            list[n++] = std::uint8_t(kParticleStreamTexCoordA + set);
        if (uvSets >= 2)
            extraBytes = 8;
    }
    list[n] = kParticleStreamEnd;
}

// Rebuilds the stream list, the byte layout and the device's vertex layout from the settings and
// the first mesh. A hash other than 0 means they are current, so unforced calls are cheap;
// whatever changes one of these inputs has to zero the hash.
void ParticleSystemRenderer::ComputeParticleVertexLayout(bool force)
{
    if (m_LayoutHash != 0 && !force)
        return;
    std::uint32_t extraBytes = 0;
    BuildEffectiveStreams(m_EffectiveStreams, extraBytes);
    const bool instanced = m_Settings.m_RenderMode == kParticleRenderMesh && DrawsMeshParticlesInstanced();
    WalkParticleVertexLayout(m_EffectiveStreams, m_Settings.m_UseCustomVertexStreams, instanced, extraBytes, m_Layout);
    // Instanced meshes keep their own UV sets, as many as the first mesh has.
    if (instanced && !m_Settings.m_UseCustomVertexStreams)
        if (Mesh* mesh = ResolveMesh(m_Meshes[0]))
        {
            std::uint16_t uvSets = 0;
            for (int set = 0; set < 4; ++set)
                if ((mesh->GetVertexData().GetChannelMask() & (1u << (kVertexChannelTexCoord0 + set))) != 0)
                    uvSets = std::uint16_t(set + 1);
            m_Layout.uvSetCount = uvSets;
        }
    // Stays null if there is no format manager or no channel to describe. DrawParticleBatch then
    // skips the renderer, unless it draws instanced and so takes its vertices from the meshes' own
    // buffers.
    m_VertexLayout = nullptr;
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManager(); formats != nullptr && m_Layout.channelMask != 0)
    {
        VertexChannelsInfo channels;
        BuildSingleStreamChannels(channels, m_Layout.formats, m_Layout.channelMask, 0);
        m_VertexLayout = formats->GetVertexLayout(channels);
    }
    m_LayoutHash = HashParticleStreamList(m_EffectiveStreams);
}

// Mixes the stream layout, the trail flag and the sprite texture, the things that one shared draw
// cannot vary between its items. It must be read after the preparation, which sets all three.
std::uint32_t ParticleSystemRenderer::GetBatchingKey() const
{
    return (((m_LayoutHash * 33u) ^ std::uint32_t(m_TrailFlag)) * 33u ^ std::uint32_t(m_RenderData.spriteTexture)) * 33u;
}

// Copies the prepared data into scratch memory of the node, so the draw callbacks read this view's
// values and not the renderer, which the next preparation overwrites. An index of 0xFFFFFFFF means
// the base added no node, and nothing may be written then.
uint32_t ParticleSystemRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    const uint32_t index = Renderer::AddAsRenderNode(nodes, args);
    if (index == 0xFFFFFFFFu)
        return index;
    RenderNode& node = nodes[index];
    auto* block = static_cast<ParticleRenderNodeData*>(AllocateRenderNodeScratch(args, sizeof(ParticleRenderNodeData)));
    block->data = m_RenderData;
    block->renderMode = m_Settings.m_RenderMode;
    block->maskInteraction = m_MaskInteraction;
    node.perTypeData = block;
    node.meshBatchingID = GetBatchingKey();
    node.meshDrawFlags = 1;
    const bool meshMode = m_Settings.m_RenderMode == kParticleRenderMesh;
    if (meshMode)
    {
        // Nodes of 32-bit and 16-bit indices, and instanced ones, keep apart.
        const bool wide = m_RenderData.meshBlock.indexFormat == 1;
        node.meshDrawFlags = m_Settings.m_EnableGPUInstancing ? (wide ? 12 : 13) : (wide ? 0 : 1);
    }
    // Nodes of another mask interaction draw with another stencil state.
    node.meshDrawFlags2 = GetBatchingKey() ^ (std::uint32_t(m_MaskInteraction) * 0x9E3779B9u);
    node.sortingFudge = m_Settings.m_SortingFudge;
    node.drawCallback = meshMode ? &DrawMeshParticlesSingle : &DrawBillboardParticlesSingle;
    node.drawRunCallback = meshMode ? &DrawMeshParticles : &DrawBillboardParticles;
    node.cleanupCallback = nullptr;
    return index;
}

// ---------------------------------------------------------------------------
// Preparation of one view

namespace
{
// What one preparation hands the device: the requests and records, freed
// by the combine step once every job ran.
struct PreparedBatch
{
    ParticleGeometryBatch batch;
    dynamic_array<GfxDynamicGeometrySubJob> requests{kMemTempJobAlloc};
    // Runs parallel to the requests: record i belongs to request i. Requests that need no particle
    // record, those of the trails and of the shared indices, still add an empty one to keep the
    // indices equal.
    dynamic_array<ParticleGeometryJob> jobs{kMemTempJobAlloc};
    ParticleTrailRequests trails;
};

// An instanced renderer's job: its record and where the device's table put
// the block the records go to.
struct InstancedMeshRecord
{
    GfxGeometryJobOutput output;
    ParticleGeometryJob job;
};

// The job owns its record and deletes it at the end. If no output memory was provided it writes
// nothing, but it still gives up its use of the snapshot, which would otherwise never be freed.
void RunInstancedMeshJob(GfxGeometryJobData* data, uint32_t)
{
    InstancedMeshRecord* record = static_cast<InstancedMeshRecord*>(data->userData);
    if (record->output.vertexData != nullptr)
        GenerateParticleGeometry(record->job, static_cast<std::uint8_t*>(record->output.vertexData));
    ReleaseGeometryJobInputs(record->job);
    delete record;
}

// The index is that of the request. The trails get the first chance to claim it; what they do not
// claim is particle geometry from the batch.
void RunPreparedJob(void* userData, uint32_t index)
{
    PreparedBatch* prepared = static_cast<PreparedBatch*>(userData);
    if (!RunParticleTrailRequest(prepared->trails, prepared->requests.data(), index))
        RunParticleGeometryJob(prepared->batch, index);
}

// Runs as the combine step after the jobs and ends the life of the batch. The loop also meets the
// empty records of trail and index requests, which hold no snapshot.
void FreePreparedBatch(void* userData)
{
    PreparedBatch* prepared = static_cast<PreparedBatch*>(userData);
    // Records that never ran (the device mapped nothing) still drop their use.
    for (ParticleGeometryJob& job : prepared->jobs)
        ReleaseGeometryJobInputs(job);
    ReleaseParticleTrailRequests(prepared->trails);
    delete prepared;
}

Matrix4x4f InverseOfView(const Matrix4x4f& view)
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(view, inverse);
    return inverse;
}

// Gathers on the calling thread all that a job needs to know of the renderer, the system and the
// view, so that the job itself touches none of them. The renderer's layout must be current by now,
// since streams and strides are copied from it.
void FillGeometryJobParams(ParticleSystemRenderer& renderer, ParticleSystem& system, const CameraCullingSnapshot& view, bool shadow,
                           ParticleGeometryJob& job)
{
    GeometryJobParams& p = job.params;
    const ParticleSystemReadOnlyState& settings = system.GetSettings();
    const ParticleSystemState& state = system.GetState();
    const ParticleSystemModules& modules = system.GetModules();
    ParticleRendererSettings& own = renderer.EditSettings();
    // The sheet's old flip pair moves into the renderer once.
    UVModule& uv = const_cast<UVModule&>(modules.uv);
    // Once moved, the old pair is zero and this branch is not taken again, so a flip set on the
    // renderer later is not overwritten. It has to come before the settings are copied into the
    // job.
    if (uv.flipU != 0.0f || uv.flipV != 0.0f)
    {
        own.m_Flip.x = uv.flipU;
        own.m_Flip.y = uv.flipV;
        uv.flipU = uv.flipV = 0.0f;
    }
    job.settings = own;
    // Changes the job's copy only; the renderer keeps the alignment the user chose.
    if (modules.shape.enabled && modules.shape.alignToDirection)
        job.settings.m_RenderAlignment = kParticleAlignLocal;
    std::memcpy(job.streams, renderer.GetEffectiveStreams(), kParticleStreamListBytes);
    job.stride = renderer.GetLayout().stride;
    job.packedBytes = renderer.GetLayout().packedBytes;

    const bool worldSpace = settings.moveWithTransform == 1;
    // World-space particles already are where they belong. All others are brought there by the
    // emitter's matrix.
    p.particleToWorld = worldSpace ? Matrix4x4f::identity : state.localToWorld;
    Matrix4x4f depth;
    MultiplyMatrices4x4(view.worldToCamera, p.particleToWorld, depth);
    // The third row of the particle-to-camera matrix. Its dot product with a particle's position
    // (w = 1) is the camera-space depth, without transforming the whole point.
    p.depthPlane = Vector4f(depth.Get(2, 0), depth.Get(2, 1), depth.Get(2, 2), depth.Get(2, 3));
    p.worldToCamera = view.worldToCamera;
    p.cameraToWorld = InverseOfView(view.worldToCamera);
    p.cameraRotation = view.rotation;
    Transform* transform = system.GetGameObject().QueryTransform();
    p.systemRotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // Brought into camera space by the job.
    p.cameraVelocity = view.velocity;
    p.systemScale = state.emitterScale;

    // Size limits are fractions of the view width, divided by the emitter's scale along x. The
    // floor of 1e-5 keeps a flattened emitter from dividing by zero.
    const float s = std::max(p.systemScale.x, 1e-5f);
    const float a = own.m_MinParticleSize / s, b = own.m_MaxParticleSize / s;
    const float w = view.viewWidthAtReference;
    if (view.orthographic)
    {
        p.minSizeConstant = a * w, p.maxSizeConstant = b * w;
        p.minSizePerDepth = p.maxSizePerDepth = 0.0f;
    }
    else
    {
        // The limits grow with distance in a perspective view. Camera depth is negative in front
        // of the camera, hence the minus sign: at depth -farPlane the factor gives a * w, and at
        // half that depth half as much. An orthographic view uses the constants instead.
        p.minSizePerDepth = a * -w / view.farPlane, p.maxSizePerDepth = b * -w / view.farPlane;
        p.minSizeConstant = p.maxSizeConstant = 0.0f;
    }
    // A degenerate view, such as one with a zero far plane, can give infinities or NaN. The
    // minimum then falls back to 0, and the maximum to a constant of -1.
    if (!std::isfinite(p.minSizePerDepth) || !std::isfinite(p.minSizeConstant))
        p.minSizePerDepth = p.minSizeConstant = 0.0f;
    if (!std::isfinite(p.maxSizePerDepth) || !std::isfinite(p.maxSizeConstant))
        p.maxSizePerDepth = 0.0f, p.maxSizeConstant = -1.0f;
    p.nearClip = view.nearPlane;

    // The clamps match the bit fields the counts are packed into below: 10 bits for x and 9 for y.
    // A disabled sheet counts as a single tile.
    const std::uint32_t tilesX = uv.enabled ? std::uint32_t(std::clamp(uv.tilesX, 1, 1023)) : 1u;
    const std::uint32_t tilesY = uv.enabled ? std::uint32_t(std::clamp(uv.tilesY, 1, 511)) : 1u;
    // Sprite mode counts the gathered frames, or the sprites themselves if no frames were
    // gathered. Grid mode counts tiles, so a 4 by 2 sheet has 8 frames.
    p.frameCount = uv.mode == 1 ? float(uv.spriteFrames.empty() ? uv.sprites.size() : uv.spriteFrames.size()) : float(tilesX * tilesY);
    const std::uint32_t mask = std::uint32_t(uv.uvChannelMask) & 0x3Fu;
    // Bits 0 to 9 hold the columns, 10 to 18 the rows and 19 to 24 the UV channel mask. A 4 by 2
    // sheet on the first channel gives 4 + 2048 + 524288 = 526340. The option flags are added on
    // top.
    std::uint32_t flags = tilesX | (tilesY << 10) | (mask << 19);
    if (mask != 0 && uv.enabled && (uv.tilesX > 1 || uv.tilesY > 1 || uv.mode == 1))
        flags |= kParticleGeometrySheetInUse;
    if (own.m_Flip.x != 0.0f || own.m_Flip.y != 0.0f || own.m_Flip.z != 0.0f)
        flags |= kParticleGeometryFlip;
    if (own.m_ApplyActiveColorSpace && GetActiveColorSpace() == 1)
        flags |= kParticleGeometryLinearColors;
    if (shadow)
        flags |= kParticleGeometryShadowCaster;
    if (settings.moveWithTransform == 0 && settings.scalingMode == 0)
        flags |= kParticleGeometryLocalUnscaled;
    if (view.orthographic)
        flags |= kParticleGeometryOrthographic;
    if (modules.shape.enabled && modules.shape.alignToDirection)
        flags |= kParticleGeometryAlignToDirection;
    p.flags = flags;
}

// Copies the sheet's settings into the snapshot, so that jobs do not read the module while the
// system goes on changing. The frame list is needed only in sprite mode.
void ShareSnapshot(ParticleGeometrySnapshot* snapshot, const UVModule& uv)
{
    snapshot->sheetEnabled = uv.enabled;
    snapshot->sheetMode = uv.mode;
    snapshot->tilesX = uv.tilesX;
    snapshot->tilesY = uv.tilesY;
    snapshot->uvChannelMask = uv.uvChannelMask;
    if (uv.mode == 1)
        snapshot->spriteFrames.assign(uv.spriteFrames.begin(), uv.spriteFrames.end());
}
} // namespace

// Works in three stages: the loop collects a request and a job record per piece of geometry, then
// buffers are acquired and each request's place is computed, and at last the places are stored in
// the renderers and the jobs scheduled. A renderer that drops out early keeps freshly reset data,
// so it cannot draw geometry of an earlier view.
void PrepareParticleRenderers(BaseRenderer** renderers, int count, const CameraRenderParams* params)
{
    ParticlePreparationStats& stats = LastStats();
    stats.requests.clear();
    stats.trailRequests = 0;
    stats.instancedJobs = 0;
    if (count <= 0 || params == nullptr || params->view == nullptr)
        return;
    const CameraCullingSnapshot& view = *params->view;
    // A light's view of its shadow casters comes without a camera.
    const bool shadow = view.fromProbe && params->cameraID == 0;

    PreparedBatch* prepared = new PreparedBatch();
    std::vector<std::pair<ParticleSystem*, ParticleGeometrySnapshot*>> snapshots;
    std::vector<ParticleSystemRenderer*> quadRenderers;
    // Requests are remembered by index, not by pointer, because the array may move as it grows.
    std::vector<std::size_t> quadRequests;
    std::vector<ParticleSystemRenderer*> meshRenderers;
    std::vector<std::size_t> meshRequests;
    std::vector<GfxGeometryJobData> instancedJobs;
    // Renderers whose systems were still updating: their bounds moved.
    std::vector<ParticleSystemRenderer*> updatedNow;
    std::uint32_t largestQuads = 0;
    for (int r = 0; r < count; ++r)
    {
        ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(renderers[r]));
        GameObject* object = renderer.GetGameObjectPtr();
        ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr;
        std::uint32_t particles = 0;
        if (system != nullptr)
        {
            // Asked before the sync below, which ends the pending work and with it the only sign
            // that the bounds have moved.
            if (system->IsJobPending())
                updatedNow.push_back(&renderer);
            // Particles, bounds and modules may be read only after the system's jobs have
            // finished, so this comes before the particle count.
            ParticleSystem::SyncJobs(*system, true);
            particles = std::uint32_t(system->GetParticleCount());
        }
        ParticleRenderData& data = renderer.GetRenderData();
        // The reset must precede the sprite update, which stores the sheet's texture in the fresh
        // data.
        data = ParticleRenderData();
        data.particleCount = particles;
        if (system != nullptr)
            system->GetModules().uv.UpdateSpriteFrames(data.spriteTexture);
        if (particles != 0 || renderer.GetLayoutHash() == 0)
            renderer.ComputeParticleVertexLayout(false);
        data.stride = renderer.GetLayout().stride;
        data.layout = renderer.GetVertexLayout();
        data.channelMask = renderer.GetLayout().channelMask;
        const ParticleRendererSettings& settings = renderer.GetSettings();
        // The value enters the batching key, which keeps renderers with lit trails apart from the
        // others.
        renderer.SetTrailFlag(system != nullptr && system->GetModules().trail.enabled && system->GetModules().trail.generateLightingData ? -1 : 0);
        // A trail request occupies a slot among the requests, so an empty job record goes in
        // beside it to keep both arrays in step.
        if (particles != 0 && system != nullptr &&
            AddParticleTrailRequest(prepared->trails, prepared->requests, renderer, *system, view.worldToCamera, shadow))
            prepared->jobs.emplace_back();
        // Billboards of every kind (0 to 3) and meshes draw; mode none only
        // its trails.
        const bool meshMode = settings.m_RenderMode == kParticleRenderMesh;
        if (particles == 0 || system == nullptr || settings.m_RenderMode > kParticleRenderMesh)
            continue;
        if (meshMode && renderer.TakeMeshesChanged())
            renderer.RefreshParticleMeshes();
        if (meshMode && renderer.GetResolvedMeshCount() == 0)
            continue;

        // A system's snapshot, with its colours and sheet positions, is made once and shared by
        // its jobs. Each job is counted in pendingUsers before anything is scheduled, so the count
        // cannot reach zero while another job still waits for its turn.
        ParticleGeometrySnapshot* snapshot = nullptr;
        for (auto& entry : snapshots)
            if (entry.first == system)
                snapshot = entry.second;
        if (snapshot == nullptr)
        {
            snapshot = CreateParticleGeometrySnapshot(system->GetParticles());
            ShareSnapshot(snapshot, system->GetModules().uv);
            ParticleRenderColorPass(system->GetModules(), system->GetParticles(), snapshot->color, snapshot->sheetPosition);
            snapshots.emplace_back(system, snapshot);
        }
        if (meshMode)
        {
            // Instance records into the renderer's buffer, or expanded copies
            // into the frame's 16-bit index range.
            ParticleMeshBlock block;
            const bool wide = GetGraphicsCaps().has32BitIndexBuffers;
            const bool instanced = renderer.DrawsMeshParticlesInstanced();
            if (!renderer.SetupMeshParticles(block, *snapshot, instanced, wide, true))
            {
                WarningStringWithInstanceID("Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.",
                                            renderer.GetInstanceID());
                continue;
            }
            if (instanced)
            {
                ComputeBuffer* buffer = renderer.GetInstanceBuffer();
                if (block.count == 0 || buffer == nullptr || buffer->GetGpuBuffer() == nullptr)
                    continue;
                // The meshes draw from their own device buffers.
                for (std::int32_t k = 0; k < block.count; ++k)
                    if (Mesh* mesh = block.meshes[k].mesh; mesh != nullptr && (mesh->GetDirtyFlags() & (kMeshDirtyVertices | kMeshDirtyIndices)) != 0)
                        mesh->UploadToDevice();
                InstancedMeshRecord* record = new InstancedMeshRecord();
                ParticleGeometryJob& job = record->job;
                FillGeometryJobParams(renderer, *system, view, shadow, job);
                const UVModule& uv = system->GetModules().uv;
                const VertexData& first = *block.meshes[0].vertexData;
                // The shift must be set before the block is copied, because the job and the render
                // data each take their own copy below.
                block.uvShift = ComputeParticleMeshUVShift(job.params.flags, uv.tilesX, uv.tilesY, uv.uvChannelMask,
                                                           (first.GetChannelMask() & (1u << kVertexChannelTexCoord0)) != 0);
                job.particles = snapshot;
                snapshot->pendingUsers.fetch_add(1, std::memory_order_acq_rel);
                job.meshes = block;
                job.meshCount = block.count;
                job.instanced = true;
                job.meshBoundsMin = renderer.GetMeshBoundsMin();
                job.meshBoundsMax = renderer.GetMeshBoundsMax();
                job.meshUVSets = renderer.GetLayout().uvSetCount;
                job.packedBytes = std::uint16_t(ComputeMeshInstanceLayout(renderer.GetEffectiveStreams()).packedBytes);
                data.meshCount = block.count;
                data.instanced = true;
                data.meshBlock = block;
                data.instanceBuffer = buffer;
                // Kept in the render data so that the draw can wait for the records of just this
                // renderer.
                data.instancedJob = GetGeometryJobTable().AllocateJobId(false);
                GfxGeometryJobData& entry = instancedJobs.emplace_back();
                entry.jobId = data.instancedJob;
                entry.bufferA = buffer->GetGpuBuffer();
                entry.sizeA = block.instanceStride * particles;
                // Points into the separately allocated record, so the address stays valid while
                // the list of jobs grows.
                entry.output = &record->output;
                entry.userData = record;
                continue;
            }
            // Expanded copies are written with 2-byte indices. A block in another index format, or
            // one without meshes or vertices, makes no request.
            if (block.count == 0 || block.indexFormat != 0 || block.expandedVertexCount == 0)
                continue;
            ParticleGeometryJob& job = prepared->jobs.emplace_back();
            FillGeometryJobParams(renderer, *system, view, shadow, job);
            job.particles = snapshot;
            snapshot->pendingUsers.fetch_add(1, std::memory_order_acq_rel);
            job.meshes = block;
            job.meshCount = block.count;
            job.meshBoundsMin = renderer.GetMeshBoundsMin();
            job.meshBoundsMax = renderer.GetMeshBoundsMax();
            job.meshUVSets = renderer.GetLayout().uvSetCount;
            data.meshCount = block.count;
            data.meshBlock = block;
            data.meshIndexCount = block.expandedIndexCount;
            data.meshVertexCount = block.expandedVertexCount;
            GfxDynamicGeometrySubJob& request = prepared->requests.emplace_back();
            request.vertexCount = block.expandedVertexCount;
            request.vertexStride = data.stride;
            request.indexCount = block.expandedIndexCount;
            request.indexSize = 2;
            meshRenderers.push_back(&renderer);
            meshRequests.push_back(prepared->requests.size() - 1);
            continue;
        }
        ParticleGeometryJob& job = prepared->jobs.emplace_back();
        FillGeometryJobParams(renderer, *system, view, shadow, job);
        job.particles = snapshot;
        snapshot->pendingUsers.fetch_add(1, std::memory_order_acq_rel);

        // Room is made for whole groups of four: 5 particles reserve 8 quads, thus 32 vertices.
        // The draw still covers only the real particles.
        const std::uint32_t quads = AlignUp(particles, 4);
        GfxDynamicGeometrySubJob& request = prepared->requests.emplace_back();
        request.vertexCount = 4 * quads;
        request.vertexStride = data.stride;
        // Quads bring no indices of their own; they all draw from the shared block requested after
        // the loop.
        request.indexCount = 0;
        request.indexSize = 2;
        largestQuads = std::max(largestQuads, quads);
        quadRenderers.push_back(&renderer);
        quadRequests.push_back(prepared->requests.size() - 1);
    }

    // A system whose renderers all drew nothing after all (a mesh refused,
    // no instance buffer) left its snapshot to no job: no job will free it.
    for (const auto& entry : snapshots)
        if (entry.second->pendingUsers.load(std::memory_order_acquire) == 0)
            DestroyParticleGeometrySnapshot(entry.second);

    // One index block serves the quads of all renderers and is sized for the largest of them, up
    // to 6 * 16384 = 98304 indices. It has to be the last request, because its offset is read from
    // the end of the layout further down.
    if (largestQuads != 0)
    {
        GfxDynamicGeometrySubJob& request = prepared->requests.emplace_back();
        request.vertexCount = 0;
        request.vertexStride = 1;
        request.indexCount = 6 * std::min(largestQuads, kMaxSharedQuads);
        request.indexSize = 2;
        prepared->jobs.emplace_back();
    }
    // The local-to-world matrix is read here again because the transform update may have stored
    // bounds from before the particles moved.
    for (ParticleSystemRenderer* renderer : updatedNow)
        if (Transform* transform = renderer->GetGameObject().QueryTransform())
            RefreshParticleRendererBounds(*renderer, transform->GetLocalToWorldMatrix(), GetRendererScenePtr());
    stats.trailRequests = int(prepared->trails.entries.size());
    stats.instancedJobs = int(instancedJobs.size());
    for (const GfxDynamicGeometrySubJob& request : prepared->requests)
        stats.requests.push_back({request.vertexCount, request.indexCount, request.vertexStride, request.indexSize});
    GfxDevice& device = GetGfxDevice();
    // Each instanced renderer's records are written into a block of their
    // own, which the device's job table copies into the renderer's instance
    // buffer once the job ran.
    if (!instancedJobs.empty())
        GetGeometryJobTable().ScheduleCopyJobs(device, &RunInstancedMeshJob, nullptr, nullptr, instancedJobs.data(),
                                               std::int32_t(instancedJobs.size()), GetJobQueue() != nullptr);
    // Instanced jobs are already on their way and do not need the batch. With no request there is
    // no job record either, so deleting the batch is all that is left to do.
    if (prepared->requests.empty())
    {
        delete prepared;
        return;
    }

    // Adds up the sizes with the same alignment as the layout loop below, so the buffers hold
    // exactly what that loop hands out.
    std::uint32_t vertexBytes = 0, indexBytes = 0;
    for (const GfxDynamicGeometrySubJob& request : prepared->requests)
    {
        vertexBytes = AlignUp(vertexBytes, request.vertexStride) + request.vertexCount * request.vertexStride;
        indexBytes = AlignUp(indexBytes, request.indexSize) + request.indexCount * request.indexSize;
    }
    // The batch holds plain pointers into both arrays, so they are taken only now that neither
    // array grows any more.
    prepared->batch.requests = prepared->requests.data();
    prepared->batch.jobs = prepared->jobs.data();
    prepared->batch.count = std::uint32_t(prepared->requests.size());
    GfxDynamicGeometryJobs jobs;
    // Buffers that stay mapped across frames when the pools serve this
    // device; what they cannot give comes from the device's chunks of the
    // frame.
    ParticleBufferPool& pool = GetParticleBufferPool();
    jobs.vertexBuffer = vertexBytes != 0 ? pool.Acquire(device, ParticleBufferPool::kVertexPool, vertexBytes) : GeometryBufferRef();
    jobs.indexBuffer = indexBytes != 0 ? pool.Acquire(device, ParticleBufferPool::kIndexPool, indexBytes) : GeometryBufferRef();
    // Also true if one kind needs no bytes, since no pool buffer was asked for then. It decides
    // the kind of job id.
    const bool temporary = jobs.vertexBuffer.buffer == nullptr || jobs.indexBuffer.buffer == nullptr;
    if (jobs.vertexBuffer.buffer == nullptr)
        jobs.vertexBuffer = AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, vertexBytes, 1);
    if (jobs.indexBuffer.buffer == nullptr)
        jobs.indexBuffer = AcquireDynamicGeometryChunk(device, kGeometryBufferIndex, indexBytes / 2, 2);
    jobs.jobId = GetGeometryJobTable().AllocateJobId(temporary);
    jobs.jobFunction = &RunPreparedJob;
    jobs.combineFunction = &FreePreparedBatch;
    jobs.userData = prepared;
    jobs.subJobs = prepared->requests.data();
    jobs.subJobCount = prepared->batch.count;
    // The table lays the requests out back to back before any job runs.
    std::vector<GfxDynamicGeometrySubJob> layout(prepared->requests.begin(), prepared->requests.end());
    std::uint32_t vertexTotal = 0, indexTotal = 0;
    for (GfxDynamicGeometrySubJob& part : layout)
    {
        // Aligning to the stride makes each offset a whole number of vertices, as a base vertex
        // requires: with a stride of 24, data that would begin at byte 100 begins at 120, which is
        // vertex 5.
        part.vertexOffset = AlignUp(vertexTotal, part.vertexStride);
        vertexTotal = part.vertexOffset + part.vertexCount * part.vertexStride;
        part.indexOffset = AlignUp(indexTotal, part.indexSize);
        indexTotal = part.indexOffset + part.indexCount * part.indexSize;
    }
    const std::uint32_t sharedIndexOffset = largestQuads != 0 ? layout.back().indexOffset : 0;
    StoreParticleTrailPlaces(prepared->trails, layout, jobs);
    // Each quad renderer gets vertices of its own but the same index offset. Expanded meshes, in
    // the loop after this one, have their own indices too.
    for (size_t k = 0; k < quadRenderers.size(); ++k)
    {
        ParticleRenderData& data = quadRenderers[k]->GetRenderData();
        data.vertexByteOffset = layout[quadRequests[k]].vertexOffset;
        data.indexByteOffset = sharedIndexOffset;
        data.geometryJob = jobs.jobId;
        data.vertices = jobs.vertexBuffer;
        data.indices = jobs.indexBuffer;
    }
    for (size_t k = 0; k < meshRenderers.size(); ++k)
    {
        ParticleRenderData& data = meshRenderers[k]->GetRenderData();
        data.vertexByteOffset = layout[meshRequests[k]].vertexOffset;
        data.indexByteOffset = layout[meshRequests[k]].indexOffset;
        data.geometryJob = jobs.jobId;
        data.vertices = jobs.vertexBuffer;
        data.indices = jobs.indexBuffer;
    }
    // From here on the batch belongs to the jobs, and the combine step may delete it at any
    // moment. All reads of it, and all writes to the render data, must be done before.
    device.ScheduleDynamicGeometryJobs(&jobs);
}

const ParticlePreparationStats& GetLastParticlePreparationStats() { return LastStats(); }

// ---------------------------------------------------------------------------
// Draws

int BuildBillboardDrawRanges(const ParticleRenderData& data, GfxDrawRange* ranges, int capacity)
{
    int n = 0;
    if (data.meshCount > 0)
    {
        // Expanded mesh copies: one range of their own indices.
        if (capacity < 1 || data.meshIndexCount == 0)
            return 0;
        GfxDrawRange& range = ranges[0];
        range = GfxDrawRange();
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = data.indexByteOffset;
        range.indexCount = data.meshIndexCount;
        range.baseVertex = data.stride != 0 ? data.vertexByteOffset / data.stride : 0;
        range.vertexCount = data.meshVertexCount;
        return 1;
    }
    std::uint32_t byteOffset = data.vertexByteOffset;
    for (std::uint32_t first = 0; first < data.particleCount && n < capacity; first += kMaxSharedQuads)
    {
        const std::uint32_t quads = std::min(kMaxSharedQuads, data.particleCount - first);
        GfxDrawRange& range = ranges[n++];
        range = GfxDrawRange();
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = data.indexByteOffset;
        range.indexCount = 6 * quads;
        // Each later range reads the same indices again and only moves its base vertex, by 65536
        // for a full block. That is how 16-bit indices reach any number of quads.
        range.baseVertex = data.stride != 0 ? (byteOffset + data.stride - 1) / data.stride : 0;
        range.vertexCount = 4 * quads;
        byteOffset += 4 * quads * data.stride;
    }
    return n;
}

// Wraps one node in a batch of one record, so single and batched drawing take the same path. The
// record lives on the stack, which is enough because the draw is issued before returning.
void DrawBillboardParticlesSingle(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t materialIndex)
{
    BatchRecord record{{nodeIndex, materialIndex, 0, 0}};
    RenderNodeBatch batch;
    batch.records = &record;
    batch.count = 1;
    DrawBillboardParticles(queue, batch, channels);
}

namespace
{
int32_t s_UVShiftId = -1;
int32_t s_UseMeshColorsId = -1;
int32_t s_InstanceDataId = -1;
int32_t s_BaseInstanceId = -1;

// Each mesh of the block drawn with its particles' instances, which lie in
// the instance buffer mesh after mesh.
void DrawInstancedMeshParticles(GfxDevice& device, const ParticleRenderData& data, int32_t channels)
{
    if (data.instanceBuffer == nullptr)
        return;
    // The records must have reached the instance buffer before the first draw. The sync takes a
    // pointer, so it works on a copy and the node's data stays constant.
    int32_t fence = data.instancedJob;
    device.SyncGeometryJob(&fence);
    const ParticleMeshBlock& block = data.meshBlock;
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyId(s_UVShiftId, "vezoz_ParticleUVShiftData"), block.uvShift, 0);
    sheet.SetFloat(PropertyId(s_UseMeshColorsId, "vezoz_ParticleUseMeshColors"), 0, block.firstMeshHasColors ? 1.0f : 0.0f);
    sheet.SetInt(PropertyId(s_InstanceDataId, "vezoz_ParticleInstanceData"), std::int32_t(data.instanceBuffer->GetBufferID()), 0);
    std::uint32_t drawn = 0;
    for (std::int32_t k = 0; k < block.count && k < 4; ++k)
    {
        const MeshListEntry& entry = block.meshes[k];
        if (entry.particleCount <= 0 || entry.mesh == nullptr)
            continue;
        MeshRenderData mesh{};
        mesh.Init(*entry.mesh, nullptr);
        MeshDrawBuffers buffers;
        GfxDrawRange range;
        if (PrepareSubMeshDraw(device, mesh, std::uint32_t(channels), 0, buffers, range))
        {
            // The half keeps the value clear of an integer border, so truncating it gives back the
            // right instance: 10 is passed as 10.5 and still reads as 10.
            sheet.SetFloat(PropertyId(s_BaseInstanceId, "vezoz_BaseInstanceID"), 0, float(drawn) + 0.5f);
            device.SetExtraShaderProperties(&sheet);
            range.instanceCount = std::uint32_t(entry.particleCount);
            range.baseInstance = drawn;
            device.DrawBuffers(buffers.indexBuffer, range.topology, buffers.streams, std::int32_t(buffers.streamCount), &range, 1,
                               buffers.vertexDeclaration);
        }
        mesh.Release();
        // Advances even if the sub-mesh could not be prepared, because its records still take up
        // room in the buffer. With 10 and 6 particles the second mesh starts at instance 10 either
        // way.
        drawn += std::uint32_t(entry.particleCount);
    }
}

// What the billboard and mesh draws share: the trails of the batch, then
// every item's particles: quads and expanded meshes in one draw from the
// frame's geometry, instanced meshes each on their own.
void DrawParticleBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The geometry is drawn with an identity world matrix, so the jobs must have placed the
    // vertices in the world already.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    // Properties and mask interaction come from the first node and hold for the whole batch. That
    // is why AddAsRenderNode mixes the interaction into the node's draw flags.
    const RenderNode& firstNode = queue.GetNodes()[batch.records[0].NodeIndex()];
    ApplyRenderNodePropertySheet(device, firstNode, batch.records[0].SubMesh());
    const ParticleRenderNodeData* first = nullptr;
    const auto* firstBlock = static_cast<const ParticleRenderNodeData*>(firstNode.perTypeData);
    const std::int32_t mask = firstBlock != nullptr ? firstBlock->maskInteraction : 0;
    if (mask != 0)
        if (const DeviceStencilState* state = GetSpriteMaskStencilState(mask))
            SetSpriteMaskStencilState(device, state);
    DrawParticleTrails(device, queue, batch, channels);
    std::vector<GfxDrawRange> ranges;
    for (uint32_t k = 0; k < batch.count; ++k)
    {
        const BatchRecord& record = batch.records[k];
        const RenderNode& node = queue.GetNodes()[record.NodeIndex()];
        const auto* block = static_cast<const ParticleRenderNodeData*>(node.perTypeData);
        // Passes over the trail material, mode none, empty systems and nodes without a vertex
        // layout. Instanced nodes need no layout here.
        if (block == nullptr || record.SubMesh() == 1 || block->renderMode == kParticleRenderNone || block->data.particleCount == 0 ||
            (block->data.layout == nullptr && !block->data.instanced))
            continue;
        if (block->data.spriteTexture != 0)
        {
            ShaderPropertySheet sheet(kMemTempAlloc);
            sheet.SetTextureWithDimension(PropertyId(s_MainTexId, "_MainTex"), block->data.spriteTexture, 2, 0);
            device.SetExtraShaderProperties(&sheet);
        }
        if (block->data.instanced)
        {
            DrawInstancedMeshParticles(device, block->data, channels);
            continue;
        }
        if (first == nullptr)
            first = block;
        GfxDrawRange local[8];
        // Eight ranges on the stack cover 131072 particles, so the heap is used only by larger
        // systems.
        const std::uint32_t needed = (block->data.particleCount + kMaxSharedQuads - 1) / kMaxSharedQuads;
        std::vector<GfxDrawRange> many(needed > 8 ? needed : 0);
        GfxDrawRange* into = needed > 8 ? many.data() : local;
        const int n = BuildBillboardDrawRanges(block->data, into, int(std::max<std::uint32_t>(needed, 8)));
        ranges.insert(ranges.end(), into, into + n);
    }
    if (first == nullptr || ranges.empty())
        return;
    // All ranges go out in one call with the buffers, stride and declaration of the first item, so
    // the items of a batch have to agree on these. The fence makes the device wait for the jobs
    // that fill the buffers.
    GfxGeometryJobDraw draw;
    draw.vertexBuffer = first->data.vertices;
    draw.stride = first->data.stride;
    draw.indexBuffer = first->data.indices;
    draw.topology = kPrimitiveTriangles;
    draw.jobFence = first->data.geometryJob;
    draw.ranges = ranges.data();
    draw.rangeCount = int32_t(ranges.size());
    draw.declaration = first->data.layout->GetVertexDeclaration(device, std::uint32_t(channels) & first->data.channelMask);
    device.DrawBuffersWithGeometryJob(&draw);
}
} // namespace

void DrawBillboardParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    DrawParticleBatch(queue, batch, channels);
}

void DrawMeshParticlesSingle(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t materialIndex)
{
    BatchRecord record{{nodeIndex, materialIndex, 0, 0}};
    RenderNodeBatch batch;
    batch.records = &record;
    batch.count = 1;
    DrawMeshParticles(queue, batch, channels);
}

void DrawMeshParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    DrawParticleBatch(queue, batch, channels);
}

// Gives the shader the sheet switch, the columns and the size of one tile. A 4 by 2 sheet on a
// mesh with UVs and the first channel selected gives (1, 4, 0.25, 0.5). Without a sheet in use the
// result is (0, 1, 1, 1), a tile that covers the whole texture.
Vector4f ComputeParticleMeshUVShift(std::uint32_t geometryFlags, std::int32_t tilesX, std::int32_t tilesY, std::int32_t uvChannelMask,
                                    bool meshHasUVs)
{
    if ((geometryFlags & kParticleGeometrySheetInUse) == 0)
        return Vector4f(0, 1, 1, 1);
    const float x = float(std::max(tilesX, 1)), y = float(std::max(tilesY, 1));
    return Vector4f(meshHasUVs && (uvChannelMask & 1) != 0 ? 1.0f : 0.0f, x, 1.0f / x, 1.0f / y);
}

// ---------------------------------------------------------------------------
// Bounds

void RefreshParticleRendererBounds(Renderer& renderer, const Matrix4x4f& matrix, RendererScene* scene)
{
    RendererData& data = renderer.GetRendererData();
    GameObject* object = renderer.GetGameObjectPtr();
    ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr;
    if (system == nullptr)
    {
        data.worldAABB = AABB(Vector3f(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)), Vector3f(0, 0, 0));
        data.localAABB = AABB::zero();
    }
    else
    {
        // The particles' bounds are kept in world space; the local box
        // is that box seen from the renderer's transform.
        Vector3f centre, extents;
        system->GetBoundsCenterExtents(centre, extents);
        data.worldAABB = AABB(centre, extents);
        Matrix4x4f inverse;
        InvertMatrix4x4Full(matrix, inverse);
        data.localAABB = TransformAABB(data.worldAABB, inverse);
    }
    // Culling reads the scene's own array, so the box is written there as well. A renderer outside
    // the scene has no entry to write.
    if (renderer.IsInScene() && scene != nullptr && renderer.GetSceneIndex() < scene->GetNodeCount())
        scene->GetBounds()[renderer.GetSceneIndex()] = data.worldAABB;
}

// Handles a run of changed transforms and skips those without a particle renderer. Bounds are
// refreshed for every change, while the previous matrix moves on only once per frame.
void UpdateParticleRendererTransforms(RendererUpdateContext* header, void*, const TransformAccess* accesses, const uint64_t*, int count)
{
    RendererScene* scene = GetRendererScenePtr();
    for (int i = 0; i < count; ++i)
    {
        Renderer* renderer = GetRendererOfTransform(accesses[i], ParticleSystemRenderer::GetTypeStatic());
        if (renderer == nullptr)
            continue;
        Matrix4x4f matrix;
        accesses[i].hierarchy->GetLocalToWorldMatrix(int32_t(accesses[i].index), matrix);
        RendererData& data = renderer->GetRendererData();
        RefreshParticleRendererBounds(*renderer, matrix, scene);
        data.transformType = uint32_t(accesses[i].hierarchy->GetWorldTransformType(int32_t(accesses[i].index))) & ~4u;
        // Only the first update in a frame saves the old matrix; a second one in the same frame
        // would otherwise lose the last frame's position. A frame index of -1 means no update so
        // far, and then previous and current are equal, so no motion shows. The current matrix is
        // therefore stored last.
        if (uint32_t(renderer->GetTransformFrameIndex()) != header->frameIndex)
        {
            data.previousLocalToWorld = renderer->GetTransformFrameIndex() == -1 ? matrix : data.localToWorld;
            renderer->SetTransformFrameIndex(int32_t(header->frameIndex));
            data.updateFrame = header->frameIndex;
        }
        data.localToWorld = matrix;
    }
}

// ---------------------------------------------------------------------------
// Registration

namespace
{
void ParticleSystemRendererStaticInitialize()
{
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->RegisterType(kRendererParticleSystem, 0, &UpdateParticleRendererTransforms, &DefaultRendererUpdatePrepare,
                            &DefaultRendererUpdatePrepareSingle, &DefaultRendererUpdateFinish);
    RegisterRenderNodeCallbacks(kRendererParticleSystem, &DefaultPrepareRenderNodesOnMainThread, nullptr, nullptr, nullptr);
    WillRenderCallbackList& prepare = GetWillRenderCallbacks(kRendererParticleSystem);
    // Removing the callback first leaves it registered exactly once even if the start-up runs
    // again.
    prepare.Unregister(&PrepareParticleRenderers);
    prepare.Register(&PrepareParticleRenderers);
}

// Undoes the start-up. The pooled buffers can be released only through a device, so this is
// skipped if there is none or if the pool was never created.
void ParticleSystemRendererStaticCleanup()
{
    if (GfxDevice* device = GetGfxDevicePtr(); device != nullptr && GetParticleBufferPool().Exists())
        GetParticleBufferPool().ReleaseAll(*device);
    GetWillRenderCallbacks(kRendererParticleSystem).Unregister(&PrepareParticleRenderers);
    ClearRenderNodeCallbacks(kRendererParticleSystem);
    s_MaskInteractionId = -1;
    s_MainTexId = -1;
    s_UVShiftId = s_UseMeshColorsId = s_InstanceDataId = s_BaseInstanceId = -1;
}
} // namespace

// Hands the type its start-up and clean-up functions; the callbacks and the transform update are
// not registered here but when the start-up runs.
void RegisterParticleSystemRendererType()
{
    RegisterTypeWithModule(ParticleSystemRenderer::s_TypeRecord, "ParticleSystem", ProduceHelper<ParticleSystemRenderer>,
                           &ParticleSystemRendererStaticInitialize, nullptr, &ParticleSystemRendererStaticCleanup);
}
