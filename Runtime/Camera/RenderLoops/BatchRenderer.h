#pragma once

// The batcher every render loop draws through. It remembers the pass that
// was applied last, collects consecutive draws that may be drawn together
// and hands them to the node's draw functions one by one, as a dynamic batch
// or as one instanced draw whose per-instance built-in values (spherical
// harmonics, probe occlusion, lightmap scale-offsets) follow each draw
// record. Beside it sit the small per-draw caches of built-in values: they
// break the batch only when a value must change, and with per-instance
// values they write the device's built-in block instead.

#include <cstdint>

#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class Material;
class PendingPropertySheet;
class RenderNodeQueue;
class ShaderKitPass;
class ShaderPropertySheet;
class SharedMaterialData;
struct BuiltinShaderParamValues;
struct GlobalShaderState;
struct GpuProgramParameters;
struct GrabPassTextureMap;
struct RenderNode;
struct ShaderRenderStateOverride;
struct SubMeshRenderData;

// Why a batch ended; only ever reported.
enum BatchBreakReason : int32_t
{
    kBatchBreakNone = 0,
    kBatchBreakDrawState = 1,
    kBatchBreakMaterial = 3,
    kBatchBreakPass = 4,
    kBatchBreakWinding = 5,
    kBatchBreakShadowReceiving = 6,
    kBatchBreakLights = 7,
    kBatchBreakGeometry = 12,
    kBatchBreakInstancedLayout = 13,
    kBatchBreakLightmap = 14,
    kBatchBreakProbeOcclusion = 16,
    kBatchBreakReflectionProbes = 17,
    kBatchBreakSecondFlags = 29,
};

// Bits of the instanced-property state's flags word: the built-in values
// held per instance (the bits of the layout's built-in mask).
enum : uint32_t
{
    kInstancedLODFade = 1u << 1,
    kInstancedSH = 0x7Fu << 4,
    kInstancedProbeOcclusion = 1u << 11,
    kInstancedLightmapST = 3u << 12,
};

// A 16-byte record of a batch: a draw (node index, sub-mesh) or, in an
// instanced batch, one per-instance built-in vector copied after its draw.
struct BatchRecord
{
    uint32_t words[4];

    uint32_t NodeIndex() const { return words[0]; }
    uint32_t SubMesh() const { return words[1]; }
    Vector4f AsVector() const;
};
static_assert(sizeof(BatchRecord) == 16, "16-byte batch records");

// What the batch's draws share when the applied variant is instanced.
struct InstancedPropertyState
{
    // -1 when the applied variant is not instanced.
    int32_t layoutWord = -1;
    uint32_t flags = 0;
    // The records that follow each draw record.
    uint32_t recordsPerDraw = 1;
    const InstancingLayout* layout = nullptr;
    const SharedMaterialData* material = nullptr;

    bool IsInstanced() const { return layoutWord != -1; }
};

// Flag bytes of a batch description.
enum
{
    kBatchFlagDynamicBatching = 0,
    kBatchFlagDescription = 1,
    kBatchFlagSinglePass = 2,
    kBatchFlagInstancedBuiltins = 3,
};

// What a node's batch function receives.
struct RenderNodeBatch
{
    const BatchRecord* records = nullptr;
    // Draw records and per-instance records together.
    uint32_t count = 0;
    const uint8_t* flags = nullptr;
    // Null when the batch is not instanced.
    const InstancedPropertyState* instancedState = nullptr;
};

// The outcome of one pass application, as the batcher adopts it.
struct AppliedShaderPass
{
    // What the pass application answered; -1 when no program was bound.
    int32_t programFlags = -1;
    // The bound variants' parameters per stage (null where none).
    const GpuProgramParameters* programs[6] = {};
    bool multiPass = false;
    // The shader's "DisableBatching" tag: 0 false, 1 true, 2 when LOD fading.
    int32_t disableBatching = 0;
    const SharedMaterialData* material = nullptr;
    // The caller asks for per-instance built-ins.
    bool wantsInstancedBuiltins = false;
};

// Bits of the instancing flags byte.
enum : uint8_t
{
    kInstancingMaterialAndPass = 1u << 0,
    kInstancingProcedural = 1u << 1,
    kInstancingDescriptionFlag = 1u << 2,
    kInstancingBuiltinsWanted = 1u << 3,
    kInstancingNodeFlagsShift = 4,
    kInstancingNodeFlagsMask = 3u << 4,
    kInstancingSheetCompatible = 1u << 6,
};

// What a batch renderer may do with the draws it is given.
enum BatchRendererFlags : uint32_t
{
    kBatchDynamicBatching = 1u << 0,
    // Instancing where the device supports it.
    kBatchInstancing = 1u << 1,
    // Every draw on its own.
    kBatchDisabled = 1u << 2,
};

class BatchRenderer
{
public:
    // flags: BatchRendererFlags.
    BatchRenderer(GfxDevice& device, PendingPropertySheet& sheet, const void* perFrameData, const RenderNodeQueue& nodeQueue,
                  uint32_t flags);
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Chooses the instancing variant, applies the pass and adopts it.
    void ApplyShaderPass(GlobalShaderState& passContext, const SharedMaterialData& materialData, const Material& material,
                         ShaderKitPass& pass, int32_t passIndex, uint32_t nodeBatchFlags, bool isMultiPass,
                         bool wantsInstancedBuiltins, const GrabPassTextureMap* grabState,
                         const ShaderRenderStateOverride* overrideSheet);
    // Sets the pass context's instancing keyword for a draw with the node's
    // batch flags and the material's and pass's instancing support.
    void ChooseInstancingVariant(GlobalShaderState& passContext, bool materialInstancing, bool passInstancing,
                                 bool passProceduralInstancing, uint32_t nodeBatchFlags);
    // The part of the application after the device bound the pass.
    void AdoptAppliedPass(const GlobalShaderState& passContext, const AppliedShaderPass& applied);

    void Add(uint32_t nodeIndex, uint32_t subMesh);
    // Applies a pass and draws one node at once (the per-light passes); the
    // batch in progress is left as it is.
    void RenderSingle(GlobalShaderState& passContext, const SharedMaterialData& materialData, const Material& material,
                      ShaderKitPass& pass, int32_t passIndex, uint32_t nodeIndex, uint32_t subMesh,
                      const GrabPassTextureMap* grabState, bool wantsInstancedBuiltins);
    // RenderSingle after the device bound the pass.
    void RenderSingleApplied(const GlobalShaderState& passContext, const AppliedShaderPass& applied, uint32_t nodeIndex,
                             uint32_t subMesh);
    // 0 when a draw may join the current batch without its pass applied
    // again, else the reason that ends it. The node's own sheet (null: none)
    // is tested against the instanced layout when the instance data changes.
    int32_t CanContinueBatch(const SubMeshRenderData* subMeshData, uint32_t nodeBatchFlags, uint32_t nodeSecondFlags,
                             const ShaderPropertySheet* nodeSheet = nullptr);
    // Draws the pending records, if any; the reason is only reported.
    void Flush(int32_t reason);
    void End() { Flush(kBatchBreakNone); }

    // The lightmap scale-offset cache writes the sheet from outside.
    PendingPropertySheet& GetPropertySheet() { return m_Sheet; }
    GfxDevice& GetDevice() { return m_Device; }
    BuiltinShaderParamValues& GetBuiltins() { return m_Builtins; }
    const RenderNodeQueue& GetNodeQueue() const { return m_NodeQueue; }
    const void* GetPerFrameData() const { return m_PerFrameData; }
    const InstancedPropertyState& GetInstancedState() const { return m_InstancedState; }
    int32_t GetProgramFlags() const { return m_ProgramFlags; }
    uint8_t GetPassFlags() const { return m_PassFlags; }
    uint8_t GetInstancingFlags() const { return m_InstancingFlags; }
    size_t GetPendingRecordCount() const { return m_Records.size(); }
    bool HasPendingRecords() const { return !m_Records.empty(); }
    // Sets a per-draw built-in vector in the block and on the sheet.
    void SetDrawBuiltinVector(int32_t vectorIndex, const Vector4f& value);
    void SetDrawBuiltinVectors(int32_t firstIndex, const Vector4f* values, int32_t count);

private:
    void ApplyPendingSheet();
    void DiscardPendingSheet();
    void UpdateInstancedState(const AppliedShaderPass& applied);
    bool IsSheetCompatible(const RenderNode& node) const;
    void DrawRecords(const BatchRecord* records, uint32_t count, int32_t programFlags, bool multiPass,
                     const InstancedPropertyState* instanced);

    BuiltinShaderParamValues& m_Builtins;
    GfxDevice& m_Device;
    PendingPropertySheet& m_Sheet;
    dynamic_array<BatchRecord> m_Records;
    const RenderNodeQueue& m_NodeQueue;
    const void* m_PerFrameData;
    // The current batch's render functions and batch flags.
    const void* m_SingleDraw;
    const void* m_BatchDraw;
    uint32_t m_BatchFlags[2];
    int32_t m_ProgramFlags;
    uint8_t m_PassFlags;
    uint32_t m_GeometryKey;
    const GpuProgramParameters* m_LastPrograms[6];
    InstancingLayout m_Layout;
    InstancedPropertyState m_InstancedState;
    uint32_t m_FirstInstanceDataSize;
    uint8_t m_InstancingFlags;
    bool m_AllowDynamicBatching;
    bool m_AllowInstancing;
    bool m_DisableBatching;
};

// The lightmap scale-offsets of each draw.
class LightmapSTCache
{
public:
    explicit LightmapSTCache(BatchRenderer& batch);
    void Apply(const RenderNode& node);
    // "vezoz_LightmapMatrix" for vertex-lit lightmapped passes; no flush.
    void ApplyLightmapMatrix(const RenderNode& node);

private:
    BatchRenderer& m_Batch;
    bool m_Identity;
    // 0: no key.
    uint32_t m_LastMeshKey;
};

// "vezoz_ProbesOcclusion" of each draw.
class ProbeOcclusionCache
{
public:
    explicit ProbeOcclusionCache(BatchRenderer& batch);
    void Apply(const Vector4f& value);
    const Vector4f& GetLast() const { return m_Last; }

private:
    BatchRenderer& m_Batch;
    Vector4f m_Last;
};

// "vezoz_LODFade" of each draw.
class LODFadeCache
{
public:
    explicit LODFadeCache(BatchRenderer& batch);
    void Apply(float fade);

private:
    BatchRenderer& m_Batch;
    float m_Last;
};

// The main light of a "FORWARDBASE" draw as the light colour cache reads it.
struct MainLightColor
{
    bool hasMainLight = false;
    Vector4f color{0.0f, 0.0f, 0.0f, 0.0f};
    float fade = 1.0f;
};

// "_LightColor0" of each "FORWARDBASE" draw; with per-instance spherical
// harmonics the main light's fade travels in "vezoz_SHC".w.
class LightColorCache
{
public:
    explicit LightColorCache(BatchRenderer& batch);
    void Apply(const MainLightColor& light);
    void ApplyAfterPass(const MainLightColor& light);

private:
    BatchRenderer& m_Batch;
    float m_LastFade;
};

// Where a draw's spherical harmonics come from.
struct SHSourceContext
{
    // The ambient default: the seven packed ambient constants.
    const Vector4f* ambient = nullptr;
    // Per proxy volume: whether it uses spherical harmonics (null: none).
    const uint8_t* proxyVolumeUsesSH = nullptr;
    int32_t proxyVolumeCount = 0;
};

// "vezoz_SHAr" .. "vezoz_SHC" of each draw, with "LIGHTPROBE_SH".
class SHCache
{
public:
    SHCache(BatchRenderer& batch, GlobalShaderState& passContext);
    // By the object's probe mode: 0 the ambient default, 1 to 4 the node's
    // interpolated probe, 5 the property block's values.
    void Apply(const SHSourceContext& context, int32_t probeMode, const RenderNode& node,
               const ShaderPropertySheet* propertyBlock);
    // Sets seven packed vectors; isDefault marks the ambient default.
    void SetValues(const Vector4f values[7], bool keywordOn, bool isDefault);

private:
    BatchRenderer& m_Batch;
    GlobalShaderState& m_PassContext;
    Vector4f m_Last[7];
    bool m_LastDefault;
    bool m_HasLast;
};

// The probe-occlusion value of a draw: (1,1,1,1) when occlusion is off or the
// mode below 2; mode 5 the block's "vezoz_ProbesOcclusion" when it has one;
// else the node's interpolated probe occlusion.
void SetupObjectProbeOcclusion(ProbeOcclusionCache& cache, bool probeOcclusionOn, int32_t probeMode, const RenderNode& node,
                               const ShaderPropertySheet* propertyBlock);

// Built-in vector numbers the caches write.
enum
{
    kBuiltinVecLightColor0 = 0x23,
    kBuiltinVecProbesOcclusion = 0x2F,
    kBuiltinVecLODFade = 0x40,
    kBuiltinVecLightmapST = 0x42,
    kBuiltinVecDynamicLightmapST = 0x43,
    kBuiltinVecSHAr = 0x44,
    kBuiltinVecSHC = 0x4A,
    kBuiltinMatLightmapMatrix = 10,
};

// The property id of a built-in vector or matrix.
inline int32_t BuiltinVectorPropertyId(int32_t index) { return int32_t(0x40000000u | uint32_t(index)); }
inline int32_t BuiltinMatrixPropertyId(int32_t index) { return int32_t(0x80000000u | uint32_t(index)); }
inline int32_t BuiltinTexturePropertyId(int32_t index) { return int32_t(0xC0000000u | uint32_t(index)); }
