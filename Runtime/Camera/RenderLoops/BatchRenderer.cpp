/*
 * Collects compatible draws into one list of records and hands each run to the node's own draw
 * callback. For each node, the small caches further down (lightmap scale-offsets, probe occlusion,
 * LOD fade, light colour, spherical harmonics) compare its values with the last ones used. While
 * the current pass reads such a value per instance, the cache only writes it to the shared builtin
 * block and Add copies it into the records. Otherwise the cache flushes the pending draws and
 * queues the new value on the property sheet, which the next Add applies. So a shader pass has to
 * be adopted first, then the caches run for a node, and then that node is added.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // Room for 128 plain draws, or for 16 instanced draws that carry spherical harmonics, at 1 + 7
    // records each.
    const size_t kReservedRecords = 128;

    // Copies the bits of the four floats without converting them, so that draw records and
    // per-instance vectors can share one array. AsVector is the exact reverse. Only the position
    // within a draw's group of records tells the two kinds apart.
    BatchRecord VectorRecord(const Vector4f& value)
    {
        BatchRecord record;
        std::memcpy(record.words, &value, sizeof(record.words));
        return record;
    }

    // Returns null for a node without render data, which the two helpers below turn into 0.
    const SubMeshRenderData* FindSubMeshData(const RenderNode& node, uint32_t subMesh)
    {
        if (node.subMeshRenderData == nullptr || node.subMeshRenderDataCount == 0)
            return nullptr;
        // Statically batched nodes keep one record per sub-mesh of their range.
        uint32_t index = subMesh - node.rendererData.firstSubMesh;
        // A node with no static batch range indexes its records by sub-mesh directly. With a range
        // starting at 4, sub-mesh 6 reads record 2.
        if (node.rendererData.subMeshCount == 0)
            index = subMesh;
        // Sub-meshes past the end share the last record. The subtraction above is unsigned, so a
        // sub-mesh below the range wraps to a huge number and also ends here.
        if (index >= node.subMeshRenderDataCount)
            index = node.subMeshRenderDataCount - 1;
        return &node.subMeshRenderData[index];
    }

    // The lowest bit is dropped before comparing, so key words 6 and 7 count as the same geometry
    // (3).
    uint32_t GeometryKeyOf(const SubMeshRenderData* data) { return data != nullptr ? data->keyWord >> 1 : 0u; }
    uint32_t InstanceDataSizeOf(const SubMeshRenderData* data) { return data != nullptr ? data->instanceDataSize : 0u; }
}

Vector4f BatchRecord::AsVector() const
{
    Vector4f value;
    std::memcpy(&value, words, sizeof(value));
    return value;
}

BatchRenderer::BatchRenderer(GfxDevice& device, PendingPropertySheet& sheet, const void* perFrameData,
                             const RenderNodeQueue& nodeQueue, uint32_t flags)
    : m_Builtins(device.GetBuiltinParamValues()),
      m_Device(device),
      m_Sheet(sheet),
      m_Records(kMemTempJobAlloc),
      m_NodeQueue(nodeQueue),
      m_PerFrameData(perFrameData),
      m_SingleDraw(nullptr),
      m_BatchDraw(nullptr),
      m_BatchFlags{0, 0},
      m_ProgramFlags(-1),
      m_PassFlags(0),
      m_GeometryKey(0),
      m_LastPrograms{},
      m_FirstInstanceDataSize(0),
      m_InstancingFlags(kInstancingSheetCompatible),
      m_AllowDynamicBatching((flags & kBatchDynamicBatching) != 0),
      m_AllowInstancing((flags & kBatchInstancing) != 0 && IsInstancingSupported()),
      m_DisableBatching((flags & kBatchDisabled) != 0)
{
    m_Records.reserve(kReservedRecords);
    InitInstancingLayout(m_Layout);
}

// Draws whatever is still buffered, so the node queue, the device and the data behind the
// callbacks have to outlive the renderer.
BatchRenderer::~BatchRenderer() { Flush(kBatchBreakNone); }

// Sets the instancing keywords for the next ApplyPass and remembers bits 1 and 2 of the node's
// flags, which CanContinueBatch later compares with those of following nodes. Flags of 6 are
// stored as 3. The bits are stored even when instancing is off, and sheet compatibility carries
// over from before.
void BatchRenderer::ChooseInstancingVariant(GlobalShaderState& passContext, bool materialInstancing, bool passInstancing,
                                            bool passProceduralInstancing, uint32_t nodeBatchFlags)
{
    m_InstancingFlags &= (uint8_t)~(kInstancingMaterialAndPass | kInstancingProcedural | kInstancingNodeFlagsMask);
    if (m_AllowInstancing)
    {
        if (materialInstancing && passInstancing)
            m_InstancingFlags |= kInstancingMaterialAndPass;
        if (passProceduralInstancing)
            m_InstancingFlags |= kInstancingProcedural;
    }
    m_InstancingFlags |= (uint8_t)(((nodeBatchFlags >> 1) & 3u) << kInstancingNodeFlagsShift);
    int32_t mode = 0;
    // Mode 1 needs the node, the material and the pass to agree, and wins when both modes are
    // possible. Mode 2 does not ask the material.
    if ((nodeBatchFlags & 2u) && (m_InstancingFlags & kInstancingMaterialAndPass))
        mode = 1;
    else if ((nodeBatchFlags & 4u) && (m_InstancingFlags & kInstancingProcedural))
        mode = 2;
    SetInstancingKeywords(passContext.keywords, mode);
}

// Choosing the variant comes first because ApplyPass receives the keywords through passContext,
// and AdoptAppliedPass reads the same keywords to decide whether the pass is instanced. Nothing is
// flushed here, while Flush uses the program flags and instanced state current at that moment, so
// records of the earlier pass have to be flushed before the call.
void BatchRenderer::ApplyShaderPass(GlobalShaderState& passContext, const SharedMaterialData& materialData,
                                    const Material& material, ShaderKitPass& pass, int32_t /*passIndex*/,
                                    uint32_t nodeBatchFlags, bool isMultiPass, bool wantsInstancedBuiltins,
                                    const GrabPassTextureMap* grabState, const ShaderRenderStateOverride* overrideSheet)
{
    const bool materialInstancing = (materialData.flags & kSharedMaterialInstancing) != 0;
    ChooseInstancingVariant(passContext, materialInstancing, pass.hasInstancingVariant, pass.hasProceduralInstancingVariant,
                            nodeBatchFlags);
    Shader* shader = material.GetShader();
    ShaderKitSubProgram* programs[kShaderKitStageCount] = {};
    AppliedShaderPass applied;
    applied.programFlags = pass.ApplyPass(materialData.stateHash, &materialData.properties, passContext, shader, grabState,
                                          programs, overrideSheet);
    for (int i = 0; i < kShaderKitStageCount; ++i)
        applied.programs[i] = programs[i] != nullptr ? programs[i]->parameters : nullptr;
    applied.multiPass = isMultiPass;
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    applied.disableBatching = kit != nullptr ? kit->disableBatching : 0;
    applied.material = &materialData;
    applied.wantsInstancedBuiltins = wantsInstancedBuiltins;
    AdoptAppliedPass(passContext, applied);
}

// Packs what Add needs into m_PassFlags: bit 0 is the low bit of the program flags, bit 1 means
// multi-pass, and bits 2 and 3 hold the disable-batching tag. Program flags 1, multi-pass and tag
// 2 give 1 + 2 + 8 = 11.
void BatchRenderer::AdoptAppliedPass(const GlobalShaderState& passContext, const AppliedShaderPass& applied)
{
    m_ProgramFlags = applied.programFlags;
    m_PassFlags = 0;
    // -1 means that no program was bound. It has its low bit set, so it must be kept out of the
    // mask.
    if (applied.programFlags != -1)
        m_PassFlags |= (uint8_t)(applied.programFlags & 1);
    if (applied.multiPass)
        m_PassFlags |= 2u;
    m_PassFlags |= (uint8_t)((applied.disableBatching & 3) << 2);

    const bool instanced = applied.programFlags != -1 && passContext.keywords.IsEnabled(kShaderKeywordInstancingOn);
    if (instanced)
        UpdateInstancedState(applied);
    else
    {
        // Forgetting the programs together with the state makes the next instanced pass build its
        // layout anew, even if it uses the same programs.
        m_InstancedState = InstancedPropertyState();
        for (const GpuProgramParameters*& program : m_LastPrograms)
            program = nullptr;
    }
    m_InstancingFlags &= (uint8_t)~kInstancingBuiltinsWanted;
    if (applied.wantsInstancedBuiltins && (m_InstancedState.flags & kInstancedSH) != 0 &&
        (m_InstancedState.flags & kInstancedProbeOcclusion) == 0)
        m_InstancingFlags |= kInstancingBuiltinsWanted;
}

// Rebuilds the instancing layout only when the state was not instanced before or one of the six
// program parameter pointers differs. The state then points at m_Layout inside this object, so
// copies of the state are valid only as long as the renderer.
void BatchRenderer::UpdateInstancedState(const AppliedShaderPass& applied)
{
    bool changed = !m_InstancedState.IsInstanced();
    for (int i = 0; i < 6; ++i)
        changed = changed || m_LastPrograms[i] != applied.programs[i];
    if (changed)
    {
        ResetInstancingLayout(m_Layout);
        BuildInstancingLayout(m_Layout, applied.programs);
        for (int i = 0; i < 6; ++i)
            m_LastPrograms[i] = applied.programs[i];
        m_InstancedState.layoutWord = 0;
        m_InstancedState.layout = &m_Layout;
        // These flags are what the caches test to decide between a per-instance value and a flush,
        // and what Add tests to decide which vectors to append.
        m_InstancedState.flags = m_Layout.builtinMask & (kInstancedLODFade | kInstancedSH | kInstancedProbeOcclusion |
                                                         kInstancedLightmapST);
        // Has to match the pushes in Add exactly: one draw record, seven vectors for spherical
        // harmonics, one for probe occlusion and two for lightmaps. Harmonics with lightmaps give
        // 1 + 7 + 2 = 10, and everything together gives 11.
        uint32_t perDraw = 1;
        if (m_InstancedState.flags & kInstancedSH)
            perDraw += 7;
        if (m_InstancedState.flags & kInstancedProbeOcclusion)
            perDraw += 1;
        if (m_InstancedState.flags & kInstancedLightmapST)
            perDraw += 2;
        m_InstancedState.recordsPerDraw = perDraw;
    }
    // Set on every call, since two materials can share the same programs and so leave the layout
    // unchanged.
    m_InstancedState.material = applied.material;
    m_Layout.sharedMaterial = applied.material;
}

// Commits before clearing so that pending values go too. Otherwise values meant for a dropped draw
// could reach the next one.
void BatchRenderer::DiscardPendingSheet()
{
    m_Sheet.CommitPending();
    m_Sheet.Clear(true);
}

// Hands the queued values to the device once and then empties the sheet, so a later draw without
// changes skips the device call.
void BatchRenderer::ApplyPendingSheet()
{
    if (m_Sheet.GetPendingCount() == 0 && m_Sheet.GetPropertyCount() == 0)
        return;
    m_Sheet.CommitPending();
    m_Device.SetExtraShaderProperties(&m_Sheet);
    m_Sheet.Clear(true);
}

bool BatchRenderer::IsSheetCompatible(const RenderNode& node) const
{
    const ShaderPropertySheet* sheet = static_cast<const ShaderPropertySheet*>(node.customProperties);
    if (sheet == nullptr)
        return true;
    return IsPropertySheetInstancingCompatible(m_Layout, *sheet);
}

// Either draws the sub-mesh at once or appends it to the pending batch. The per-instance vectors
// are read from the builtin block at this moment, so the caches must already have been applied for
// this node. Add does not itself compare geometry with the pending batch; that test is in
// CanContinueBatch.
void BatchRenderer::Add(uint32_t nodeIndex, uint32_t subMesh)
{
    if (m_ProgramFlags == -1)
    {
        // No program was bound: the draw is dropped with the values meant for it.
        DiscardPendingSheet();
        return;
    }
    ApplyPendingSheet();

    const RenderNode& node = m_NodeQueue.GetNodes()[nodeIndex];
    const SubMeshRenderData* subMeshData = FindSubMeshData(node, subMesh);
    // DrawRecords takes the callback from the first record's node and uses it for the whole run,
    // so a batch must not mix callbacks or draw flags.
    if ((const void*)node.drawCallback != m_SingleDraw || (const void*)node.drawRunCallback != m_BatchDraw ||
        node.meshDrawFlags != m_BatchFlags[0] || node.meshDrawFlags2 != m_BatchFlags[1])
    {
        Flush(kBatchBreakDrawState);
        m_SingleDraw = (const void*)node.drawCallback;
        m_BatchDraw = (const void*)node.drawRunCallback;
        m_BatchFlags[0] = node.meshDrawFlags;
        m_BatchFlags[1] = node.meshDrawFlags2;
    }

    BatchRecord draw{{nodeIndex, subMesh, 0, 0}};
    const bool instanced = m_InstancedState.IsInstanced();
    const uint32_t disableTag = (m_PassFlags >> 2) & 3u;
    // An instanced draw goes alone only when batching is disabled altogether. Any other draw also
    // needs the low bit of both the program flags and the node's draw flags. Tags 1 and 3 rule
    // batching out for every node, tag 2 only for nodes that are fading between LODs.
    bool alone = m_DisableBatching;
    if (!instanced)
        alone = alone || (m_PassFlags & 1u) == 0 || (node.meshDrawFlags & 1u) == 0 || disableTag == 1 || disableTag == 3 ||
                (disableTag == 2 && node.lodFade != 0.0f);
    if (alone)
    {
        // The pending draws go first to keep the order in which they were added.
        Flush(kBatchBreakNone);
        // A batch of one record; instanced, without per-instance records.
        InstancedPropertyState single = m_InstancedState;
        // With one record in the batch, the per-draw count has to be 1 too. Left at 8, for
        // instance, it would promise seven vectors that are not there.
        single.recordsPerDraw = 1;
        DrawRecords(&draw, 1, m_ProgramFlags, (m_PassFlags & 2u) != 0, instanced ? &single : nullptr);
        // Kept although nothing is buffered, so that CanContinueBatch compares the next node with
        // the mesh just drawn.
        m_GeometryKey = GeometryKeyOf(subMeshData);
        return;
    }

    const bool first = m_Records.empty();
    if (first)
        m_GeometryKey = GeometryKeyOf(subMeshData);
    m_Records.push_back(draw);
    if (!instanced)
        return;
    if (first)
    {
        // The first draw sets the terms for the batch. A sheet that does not fit the layout cannot
        // be split per instance, so it is set on the device as a whole, and the cleared flag then
        // makes CanContinueBatch refuse any mesh with another geometry key.
        m_FirstInstanceDataSize = InstanceDataSizeOf(subMeshData);
        const bool compatible = m_FirstInstanceDataSize == 0 || IsSheetCompatible(node);
        if (compatible)
            m_InstancingFlags |= kInstancingSheetCompatible;
        else
        {
            m_InstancingFlags &= (uint8_t)~kInstancingSheetCompatible;
            if (node.customProperties != nullptr)
                m_Device.SetExtraShaderProperties(static_cast<const ShaderPropertySheet*>(node.customProperties));
        }
    }
    // The order of these pushes is part of the record format: harmonics, probe occlusion, then
    // static and dynamic lightmap. With harmonics alone, the third draw starts at record 16 and
    // its vectors fill records 17 to 23.
    const uint32_t flags = m_InstancedState.flags;
    if (flags & kInstancedSH)
        for (int i = 0; i < 7; ++i)
            m_Records.push_back(VectorRecord(m_Builtins.vectors[kBuiltinVecSHAr + i]));
    if (flags & kInstancedProbeOcclusion)
        m_Records.push_back(VectorRecord(m_Builtins.vectors[kBuiltinVecProbesOcclusion]));
    if (flags & kInstancedLightmapST)
    {
        m_Records.push_back(VectorRecord(m_Builtins.vectors[kBuiltinVecLightmapST]));
        m_Records.push_back(VectorRecord(m_Builtins.vectors[kBuiltinVecDynamicLightmapST]));
    }
}

// Applies the pass and draws one sub-mesh without going through the record list. It replaces the
// instanced state but leaves the program and pass flags of the batch alone, so buffered records
// have to be flushed beforehand.
void BatchRenderer::RenderSingle(GlobalShaderState& passContext, const SharedMaterialData& materialData, const Material& material,
                                 ShaderKitPass& pass, int32_t /*passIndex*/, uint32_t nodeIndex, uint32_t subMesh,
                                 const GrabPassTextureMap* grabState, bool wantsInstancedBuiltins)
{
    const RenderNode& node = m_NodeQueue.GetNodes()[nodeIndex];
    int32_t mode = 0;
    // Bit 3 of the node's flags gates both modes. Flags 14 give mode 1 if material and pass
    // support it, and fall back to mode 2 if only the procedural variant exists.
    if (m_AllowInstancing && (node.meshDrawFlags & 8u))
    {
        if ((materialData.flags & kSharedMaterialInstancing) && pass.hasInstancingVariant && (node.meshDrawFlags & 2u))
            mode = 1;
        else if (pass.hasProceduralInstancingVariant && (node.meshDrawFlags & 4u))
            mode = 2;
    }
    SetInstancingKeywords(passContext.keywords, mode);
    Shader* shader = material.GetShader();
    ShaderKitSubProgram* programs[kShaderKitStageCount] = {};
    AppliedShaderPass applied;
    applied.programFlags =
        pass.ApplyPass(materialData.stateHash, &materialData.properties, passContext, shader, grabState, programs, nullptr);
    for (int i = 0; i < kShaderKitStageCount; ++i)
        applied.programs[i] = programs[i] != nullptr ? programs[i]->parameters : nullptr;
    applied.material = &materialData;
    applied.wantsInstancedBuiltins = wantsInstancedBuiltins;
    RenderSingleApplied(passContext, applied, nodeIndex, subMesh);
}

void BatchRenderer::RenderSingleApplied(const GlobalShaderState& passContext, const AppliedShaderPass& applied,
                                        uint32_t nodeIndex, uint32_t subMesh)
{
    if (applied.programFlags != -1 && passContext.keywords.IsEnabled(kShaderKeywordInstancingOn))
        UpdateInstancedState(applied);
    else
    {
        m_InstancedState = InstancedPropertyState();
        for (const GpuProgramParameters*& program : m_LastPrograms)
            program = nullptr;
    }
    if (applied.programFlags == -1)
    {
        DiscardPendingSheet();
        return;
    }
    ApplyPendingSheet();
    BatchRecord draw{{nodeIndex, subMesh, 0, 0}};
    // One draw record without per-instance records.
    InstancedPropertyState single = m_InstancedState;
    single.recordsPerDraw = 1;
    DrawRecords(&draw, 1, applied.programFlags, applied.multiPass, m_InstancedState.IsInstanced() ? &single : nullptr);
}

// Returns the reason why the node cannot join the batch, or kBatchBreakNone if it can. It does not
// flush, but it does update the remembered instance data size and the compatibility flag, so it is
// not a pure query.
int32_t BatchRenderer::CanContinueBatch(const SubMeshRenderData* subMeshData, uint32_t nodeBatchFlags, uint32_t nodeSecondFlags,
                                        const ShaderPropertySheet* nodeSheet)
{
    if ((m_InstancingFlags & (kInstancingMaterialAndPass | kInstancingProcedural)) != 0 &&
        ((nodeBatchFlags >> 1) & 3u) != (uint32_t)((m_InstancingFlags & kInstancingNodeFlagsMask) >> kInstancingNodeFlagsShift))
        return kBatchBreakDrawState;
    if (nodeSecondFlags != m_BatchFlags[1])
        return kBatchBreakSecondFlags;
    if (GeometryKeyOf(subMeshData) == m_GeometryKey)
        return kBatchBreakNone;
    // Without instancing, a batch holds a single geometry key.
    if (!m_InstancedState.IsInstanced())
        return kBatchBreakGeometry;
    const uint32_t size = InstanceDataSizeOf(subMeshData);
    const bool previous = (m_InstancingFlags & kInstancingSheetCompatible) != 0;
    if (size == m_FirstInstanceDataSize)
        return previous ? kBatchBreakNone : kBatchBreakInstancedLayout;
    // The new size becomes the one to compare with from here on. If the batch began with size 16
    // and this mesh has 32 with a fitting sheet, the batch goes on and the next mesh is measured
    // against 32.
    m_FirstInstanceDataSize = size;
    if (size == 0)
    {
        // Without per-instance data there is nothing to be incompatible with.
        m_InstancingFlags |= kInstancingSheetCompatible;
        return previous ? kBatchBreakNone : kBatchBreakInstancedLayout;
    }
    const bool now = nodeSheet == nullptr || IsPropertySheetInstancingCompatible(m_Layout, *nodeSheet);
    if (now)
        m_InstancingFlags |= kInstancingSheetCompatible;
    else
        m_InstancingFlags &= (uint8_t)~kInstancingSheetCompatible;
    // Both sides must fit: a compatible node cannot join a batch whose earlier sheet was set as a
    // whole.
    return previous && now ? kBatchBreakNone : kBatchBreakInstancedLayout;
}

// An empty list makes this a no-op, so the caches can flush on every change at no cost. The reason
// does not affect the drawing.
void BatchRenderer::Flush(int32_t /*reason*/)
{
    if (m_Records.empty())
        return;
    DrawRecords(m_Records.data(), (uint32_t)m_Records.size(), m_ProgramFlags, (m_PassFlags & 2u) != 0,
                m_InstancedState.IsInstanced() ? &m_InstancedState : nullptr);
    m_Records.clear();
}

// The count is in records, not draws: 24 records at 8 per draw are three draws. A lone record
// without instancing goes through the single-draw callback after its world matrix is set;
// everything else goes to the run callback. A null callback drops the draw.
void BatchRenderer::DrawRecords(const BatchRecord* records, uint32_t count, int32_t programFlags, bool multiPass,
                                const InstancedPropertyState* instanced)
{
    const RenderNode& node = m_NodeQueue.GetNodes()[records[0].NodeIndex()];
    if (count == 1 && instanced == nullptr)
    {
        m_Device.SetWorldMatrixAndType(node.rendererData.localToWorld, node.rendererData.transformType);
        if (node.drawCallback != nullptr)
            node.drawCallback(m_NodeQueue, records[0].NodeIndex(), programFlags, records[0].SubMesh());
        return;
    }
    if (node.drawRunCallback == nullptr)
        return;
    // The flags live on the stack and Flush clears the records right after the call, so the
    // callback must not keep pointers from the batch.
    uint8_t flags[4];
    flags[kBatchFlagDynamicBatching] = (uint8_t)(m_AllowDynamicBatching && !multiPass);
    flags[kBatchFlagDescription] = (uint8_t)((m_InstancingFlags & kInstancingDescriptionFlag) != 0);
    flags[kBatchFlagSinglePass] = (uint8_t)!multiPass;
    flags[kBatchFlagInstancedBuiltins] = (uint8_t)((m_InstancingFlags & kInstancingBuiltinsWanted) != 0);
    RenderNodeBatch batch;
    batch.records = records;
    batch.count = count;
    batch.flags = flags;
    batch.instancedState = instanced;
    node.drawRunCallback(m_NodeQueue, batch, programFlags);
}

// Writes the value twice: to the builtin block, where Add and the instanced path read it, and to
// the sheet, which reaches the device with the next Add. Pending draws that need the old value
// must be flushed first.
void BatchRenderer::SetDrawBuiltinVector(int32_t vectorIndex, const Vector4f& value)
{
    m_Builtins.vectors[vectorIndex] = value;
    m_Builtins.isDirty = 1;
    SetDrawVector(m_Sheet, BuiltinVectorPropertyId(vectorIndex), value, kSheetFlagNoLookup);
}

void BatchRenderer::SetDrawBuiltinVectors(int32_t firstIndex, const Vector4f* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        SetDrawBuiltinVector(firstIndex + i, values[i]);
}

// ---------------------------------------------------------------------------
// Lightmap scale-offsets

namespace
{
    const Vector4f kIdentityST(1.0f, 1.0f, 0.0f, 0.0f);
    // Indices 0xFFFE and 0xFFFF count as having no lightmap.
    const uint16_t kLastValidLightmap = 0xFFFD;
}

// Seeds the builtin block to match m_Identity, so that leading nodes without lightmaps need
// neither a write nor a flush.
LightmapSTCache::LightmapSTCache(BatchRenderer& batch) : m_Batch(batch), m_Identity(true), m_LastMeshKey(0)
{
    BuiltinShaderParamValues& builtins = batch.GetBuiltins();
    builtins.vectors[kBuiltinVecLightmapST] = kIdentityST;
    builtins.vectors[kBuiltinVecDynamicLightmapST] = kIdentityST;
    builtins.isDirty = 1;
}

// The mesh key is updated before any early return, so the next node is compared with this one even
// if nothing was written.
void LightmapSTCache::Apply(const RenderNode& node)
{
    const RendererData& data = node.rendererData;
    // Instances may share one batch only when they draw the same mesh.
    uint32_t meshKey = 0;
    // Only mesh renderers with a dynamic lightmap get a key of their own. The rest share key 0, so
    // different meshes with static lightmaps alone can stay in one instanced batch.
    if (data.dynamicLightmapIndex <= kLastValidLightmap && data.GetType() == kRendererMesh)
        meshKey = node.meshBatchingID;
    const bool sameKey = meshKey == m_LastMeshKey;
    m_LastMeshKey = meshKey;

    // Statically batched nodes use the identity whatever their indices are. For the others, one
    // valid index is enough to send both real vectors.
    const bool identity = data.subMeshCount != 0 ||
                          (data.lightmapIndex > kLastValidLightmap && data.dynamicLightmapIndex > kLastValidLightmap);
    Vector4f values[2] = {kIdentityST, kIdentityST};
    if (identity)
    {
        if (m_Identity)
            return;
        m_Identity = true;
    }
    else
    {
        m_Identity = false;
        values[0] = data.lightmapST;
        values[1] = data.dynamicLightmapST;
    }
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    // Add will copy the two vectors into this draw's own records, so earlier draws keep theirs and
    // no flush is needed.
    if ((m_Batch.GetInstancedState().flags & kInstancedLightmapST) != 0 && sameKey)
    {
        builtins.vectors[kBuiltinVecLightmapST] = values[0];
        builtins.vectors[kBuiltinVecDynamicLightmapST] = values[1];
        builtins.isDirty = 1;
        return;
    }
    m_Batch.Flush(kBatchBreakLightmap);
    m_Batch.SetDrawBuiltinVectors(kBuiltinVecLightmapST, values, 2);
}

// Writes the static scale-offset as a matrix, with the scale on the diagonal and the offset in the
// last column. A scale of 0.5 and an offset of 0.25 take u = 1 to 0.75. It does not flush, so
// pending draws that rely on the old matrix have to be drawn before.
void LightmapSTCache::ApplyLightmapMatrix(const RenderNode& node)
{
    const RendererData& data = node.rendererData;
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (data.subMeshCount == 0 && data.lightmapIndex <= kLastValidLightmap)
    {
        matrix.Get(0, 0) = data.lightmapST.x;
        matrix.Get(1, 1) = data.lightmapST.y;
        matrix.Get(0, 3) = data.lightmapST.z;
        matrix.Get(1, 3) = data.lightmapST.w;
    }
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    builtins.matrices[kBuiltinMatLightmapMatrix] = matrix;
    builtins.isDirty = 1;
}

// ---------------------------------------------------------------------------
// Probe occlusion

ProbeOcclusionCache::ProbeOcclusionCache(BatchRenderer& batch) : m_Batch(batch), m_Last(0.0f, 0.0f, 0.0f, 0.0f)
{
    BuiltinShaderParamValues& builtins = batch.GetBuiltins();
    builtins.vectors[kBuiltinVecProbesOcclusion] = m_Last;
    builtins.isDirty = 1;
}

void ProbeOcclusionCache::Apply(const Vector4f& value)
{
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    if (m_Batch.GetInstancedState().flags & kInstancedProbeOcclusion)
    {
        m_Last = value;
        builtins.vectors[kBuiltinVecProbesOcclusion] = value;
        builtins.isDirty = 1;
        return;
    }
    const float dx = value.x - m_Last.x, dy = value.y - m_Last.y, dz = value.z - m_Last.z, dw = value.w - m_Last.w;
    if (dx * dx + dy * dy + dz * dz + dw * dw <= 9.9999994e-11f)
        return;
    m_Last = value;
    m_Batch.Flush(kBatchBreakProbeOcclusion);
    m_Batch.SetDrawBuiltinVector(kBuiltinVecProbesOcclusion, value);
}

// Falls back to all ones when occlusion is off, when the mode is below 2, or when mode 5 finds no
// such vector in the property block. The other modes take the node's own probe sample.
void SetupObjectProbeOcclusion(ProbeOcclusionCache& cache, bool probeOcclusionOn, int32_t probeMode, const RenderNode& node,
                               const ShaderPropertySheet* propertyBlock)
{
    Vector4f value(1.0f, 1.0f, 1.0f, 1.0f);
    if (probeOcclusionOn && probeMode >= 2)
    {
        if (probeMode == 5)
        {
            const int32_t index =
                propertyBlock != nullptr ? propertyBlock->FindVectorIndex(BuiltinVectorPropertyId(kBuiltinVecProbesOcclusion)) : -1;
            if (index >= 0)
                value = propertyBlock->GetVector(index);
        }
        else
        {
            const float* o = node.lightProbeSample.occlusion;
            value = Vector4f(o[0], o[1], o[2], o[3]);
        }
    }
    cache.Apply(value);
}

// ---------------------------------------------------------------------------
// LOD fade

namespace
{
    int SignClass(float value) { return value < 0.0f ? -1 : (value > 0.0f ? 1 : 0); }
}

LODFadeCache::LODFadeCache(BatchRenderer& batch) : m_Batch(batch), m_Last(0.0f)
{
    BuiltinShaderParamValues& builtins = batch.GetBuiltins();
    builtins.vectors[kBuiltinVecLODFade] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    builtins.isDirty = 1;
}

void LODFadeCache::Apply(float fade)
{
    const float a = std::fabs(fade);
    const Vector4f value(a, std::fmin(std::floor(a * 16.0f), 15.0f) / 16.0f, 0.0f, 0.0f);
    const float last = m_Last;
    m_Last = fade;
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    if (m_Batch.GetInstancedState().flags & kInstancedLODFade)
    {
        builtins.vectors[kBuiltinVecLODFade] = value;
        builtins.isDirty = 1;
        return;
    }
    const int sign = SignClass(fade);
    // Positive fades in the same sixteenth share a batch: 0.40 and 0.43 both fall in step 6, and
    // the second draws with the first one's value. Negative fades must be almost equal. A change
    // of sign breaks the batch even though the value sent carries no sign.
    if (sign == SignClass(last))
    {
        if (sign == 0)
            return;
        if (sign < 0 && std::fabs(fade - last) <= 1e-6f)
            return;
        if (sign > 0 && std::floor(fade * 16.0f) == std::floor(last * 16.0f))
            return;
    }
    m_Batch.Flush(kBatchBreakDrawState);
    m_Batch.SetDrawBuiltinVector(kBuiltinVecLODFade, value);
}

// ---------------------------------------------------------------------------
// Main light colour

LightColorCache::LightColorCache(BatchRenderer& batch) : m_Batch(batch), m_LastFade(0.0f) {}

// In the instanced case the fade travels in the w of the last harmonics vector, which Add stores
// per draw. SHCache writes all seven vectors including that w, so it has to run before this.
void LightColorCache::Apply(const MainLightColor& light)
{
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    if (m_Batch.GetInstancedState().flags & kInstancedSH)
    {
        m_LastFade = light.fade;
        builtins.vectors[kBuiltinVecSHC].w = light.fade;
        builtins.isDirty = 1;
        return;
    }
    // Only the fade is compared; the light's colour is taken as constant over the run.
    if (std::fabs(light.fade - m_LastFade) <= 1e-6f)
        return;
    m_LastFade = light.fade;
    m_Batch.Flush(kBatchBreakDrawState);
    const Vector4f color = light.hasMainLight ? light.color * light.fade : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_Batch.SetDrawBuiltinVector(kBuiltinVecLightColor0, color);
}

// Depends on the instanced flags, which are known only once the pass has been adopted. The colour
// is written without the fade, because each instance brings its own in its harmonics records.
void LightColorCache::ApplyAfterPass(const MainLightColor& light)
{
    if ((m_Batch.GetInstancedState().flags & kInstancedSH) == 0)
        return;
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    builtins.vectors[kBuiltinVecLightColor0] = light.hasMainLight ? light.color : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    builtins.vectors[kBuiltinVecSHC].w = m_LastFade;
    builtins.isDirty = 1;
    m_Batch.Flush(kBatchBreakDrawState);
}

// ---------------------------------------------------------------------------
// Spherical harmonics

SHCache::SHCache(BatchRenderer& batch, GlobalShaderState& passContext)
    : m_Batch(batch), m_PassContext(passContext), m_LastDefault(false), m_HasLast(false)
{
    for (Vector4f& v : m_Last)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// The keyword is switched before anything else, since it must be right even when the values are
// unchanged. It acts on the shared pass context, so it counts for the next pass applied.
void SHCache::SetValues(const Vector4f values[7], bool keywordOn, bool isDefault)
{
    if (keywordOn)
        m_PassContext.keywords.Enable(kShaderKeywordLightProbeSH);
    else
        m_PassContext.keywords.Disable(kShaderKeywordLightProbeSH);
    BuiltinShaderParamValues& builtins = m_Batch.GetBuiltins();
    if (m_Batch.GetInstancedState().flags & kInstancedSH)
    {
        for (int i = 0; i < 7; ++i)
            builtins.vectors[kBuiltinVecSHAr + i] = values[i];
        builtins.isDirty = 1;
        return;
    }
    // The comparison is bitwise, so 0 and -0 differ, which costs no more than an extra flush. The
    // default flag is compared as well because equal numbers may come with a different keyword
    // state.
    if (m_HasLast && isDefault == m_LastDefault && std::memcmp(values, m_Last, sizeof(m_Last)) == 0)
        return;
    std::memcpy(m_Last, values, sizeof(m_Last));
    m_LastDefault = isDefault;
    m_HasLast = true;
    m_Batch.Flush(kBatchBreakDrawState);
    m_Batch.SetDrawBuiltinVectors(kBuiltinVecSHAr, values, 7);
}

// Picks the source of the seven vectors: the ambient set, the property block or the node's probe
// sample.
void SHCache::Apply(const SHSourceContext& context, int32_t probeMode, const RenderNode& node,
                    const ShaderPropertySheet* propertyBlock)
{
    Vector4f ambient[7];
    // Without an ambient set the vectors are zero except for the w of the last one, which is 1.
    // That is the place where the light fade goes, so 1 means unfaded.
    for (int i = 0; i < 7; ++i)
        ambient[i] = context.ambient != nullptr ? context.ambient[i] : Vector4f(0.0f, 0.0f, 0.0f, i == 6 ? 1.0f : 0.0f);
    if (node.rendererData.GetLightProbeUsage() == 2)
    {
        const int32_t volume = node.lightProbeProxyVolumeIndex;
        // An index out of range or a missing table counts as a volume without harmonics, and the
        // node then gets the ambient set with the keyword on.
        const bool usesSH = volume >= 0 && volume < context.proxyVolumeCount && context.proxyVolumeUsesSH != nullptr &&
                            context.proxyVolumeUsesSH[volume] != 0;
        if (!usesSH)
        {
            SetValues(ambient, true, false);
            return;
        }
    }
    if (probeMode == 0)
    {
        SetValues(ambient, false, true);
        return;
    }
    Vector4f values[7];
    if (probeMode == 5)
    {
        for (int i = 0; i < 7; ++i)
        {
            const int32_t index =
                propertyBlock != nullptr ? propertyBlock->FindVectorIndex(BuiltinVectorPropertyId(kBuiltinVecSHAr + i)) : -1;
            // Each vector falls back on its own, so a block that sets only some of them is filled
            // up from the ambient set.
            values[i] = index >= 0 ? propertyBlock->GetVector(index) : ambient[i];
        }
    }
    else
    {
        SphericalHarmonicsL2 sh;
        std::memcpy(sh.sh, node.lightProbeSample.sh, sizeof(sh.sh));
        sh.GetShaderConstants(values);
    }
    SetValues(values, true, false);
}
