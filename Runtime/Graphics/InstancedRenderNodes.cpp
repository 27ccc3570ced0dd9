/*
 * Draws instances by two routes, one reading render nodes and the other reading arrays in a
 * property sheet. On both, a heap-allocated job copies what it needs, takes references on shared
 * data, fills one batch's blocks, then drops the references and deletes itself. On the node route
 * LayOutInstanceUnits decides where each 16-byte unit sits, and the draw loop and RenderNodeFill
 * index by that same layout. A run at offset 0 opens a batch and schedules its fill; later runs of
 * the batch draw from the same buffers. On the array route two callbacks share one
 * InstancedMeshDraw.
 */
#include "Runtime/Graphics/InstancedRenderNodes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancedDraws.h"
#include "Runtime/GfxDevice/InstancingFill.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Whether the render-node fill has a rule for a built-in (or, merged, the
// group it leads) of this data type and component count.
bool HasBuiltinRule(uint8_t dataType, uint32_t components, uint32_t builtin, bool group)
{
    // A group's count is the sum of its members: 6 is a flip of 2 plus a color of 4, 8 is two
    // float4 lightmap vectors, 32 is two matrices. Sixteen occurs both ways, as a single matrix or
    // as a group led by number 7, so the group flag has to decide.
    if (dataType == kInstancedFloat)
    {
        switch (components)
        {
            case 1: return !group && builtin == kBuiltinRenderingLayer;
            case 2: return !group && (builtin == kBuiltinLODFade || builtin == kBuiltinSpriteFlip);
            case 4: return !group && builtin >= kBuiltinSpriteColor && builtin <= 13;
            case 6: return group && builtin == kBuiltinSpriteFlip;
            case 8: return group && builtin == kBuiltinFirstLightmapST;
            case 12: return group && builtin == kBuiltinFirstCoefficient;
            case 16: return group ? builtin == 7 : builtin == kBuiltinObjectToWorld || builtin == kBuiltinWorldToObject;
            case 32: return group && builtin == kBuiltinObjectToWorld;
            default: return false;
        }
    }
    // Half has fewer rules than float: none for matrices, lightmap vectors, LOD fade or the
    // rendering layer.
    if (dataType == kInstancedHalf)
    {
        switch (components)
        {
            case 2: return !group && builtin == kBuiltinSpriteFlip;
            case 4: return !group && (builtin == kBuiltinSpriteColor || builtin == kBuiltinProbeOcclusion);
            case 6: return group && builtin == kBuiltinSpriteFlip;
            case 12: return group && builtin == kBuiltinFirstCoefficient;
            case 16: return group && builtin == 7;
            default: return false;
        }
    }
    return false;
}

// Fills one batch from render nodes. Run walks the layout's properties, Write picks a writer for
// what it is handed, and the writer stages one value per instance in m_Values before calling
// WriteValues. Each property reuses m_Values, so one must be finished before the next begins.
class RenderNodeFill : public InstancedFillBatch
{
public:
    RenderNodeFill(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                   const InstanceSourceData& source)
        : InstancedFillBatch(layout, blocks, first, count, material), m_Source(source)
    {
    }

    void Run() { WalkInstancedProperties(m_Layout, m_Source.groupExclusionMask, HasBuiltinRule, Write, this); }

private:
    const BatchRecord& Unit(uint32_t instance, uint32_t unit) const
    {
        // Units lie instance after instance. With m_First 0 and 8 units per instance, unit 1 of
        // instance 2 is record 17. The cast makes the multiplication run in size_t, so a large
        // product does not wrap at 32 bits.
        return m_Source.units[size_t(m_First + instance) * m_Source.unitsPerInstance + unit];
    }
    const RenderNode& Node(uint32_t instance) const { return m_Source.nodes[Unit(instance, 0).NodeIndex()]; }
    // A node's block for the instance's sub-mesh, and its layout hash.
    const ShaderPropertySheet* BlockOf(uint32_t instance, uint32_t* hash = nullptr) const
    {
        const RenderNode& node = Node(instance);
        const uint32_t subMesh = Unit(instance, 0).SubMesh();
        // Unit 0 carries the mesh's sub-mesh number, while a node that covers a sub-mesh range
        // indexes its blocks from the start of that range: with firstSubMesh 3, sub-mesh 5 gives
        // index 2. A node with subMeshCount 0 uses the number as it is.
        const uint32_t index = node.rendererData.subMeshCount != 0 ? subMesh - node.rendererData.firstSubMesh : subMesh;
        return GetRenderNodePropertySheet(node, index, hash);
    }

    static bool IsSprite(const RenderNode& node)
    {
        // The draw callback serves as the type tag that makes the cast of perTypeData in
        // WriteBuiltin valid. A further sprite draw callback must be added here, or its nodes get
        // zeros.
        return node.drawCallback == &DrawSpriteNode || node.drawCallback == &DrawSpriteNodeFromBuffers;
    }
    bool FirstIsSprite() const { return IsSprite(Node(0)); }
    void WarnNotSprite() const
    {
        WarningStringWithInstanceID("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.",
                                    Node(0).instanceID);
    }

    static void Write(void* context, size_t first, size_t members)
    {
        // Static because the walk takes a plain function and a context pointer, which Run sets to
        // the fill object.
        RenderNodeFill& fill = *static_cast<RenderNodeFill*>(context);
        const InstancedProperty& p = fill.m_Layout.properties[first];
        if (p.builtin == kInstancingNotBuiltin)
            fill.WriteProperty(p);
        else if ((p.builtin == kBuiltinSpriteFlip || p.builtin == kBuiltinSpriteColor) && !fill.FirstIsSprite())
            fill.WarnNotSprite();
        else
            for (size_t m = 0; m < members; ++m)
                fill.WriteBuiltin(fill.m_Layout.properties[first + m]);
    }


    void WriteBuiltin(const InstancedProperty& p)
    {
        for (uint32_t k = 0; k < m_Count; ++k)
        {
            float* out = m_Values[k].v;
            // Clearing the whole staging value first means that components no branch sets, and
            // sprite values of nodes that are not sprites, come out as zero.
            std::memset(out, 0, sizeof(InstancedValue));
            const RenderNode& node = Node(k);
            const uint32_t b = p.builtin;
            // The order of this chain matters: the less-than tests further down count on the lower
            // numbers having been taken by the branches before them. The layer mask is copied as
            // raw bits, not converted to a float value.
            if (b == kBuiltinRenderingLayer)
                std::memcpy(out, &node.rendererData.renderingLayerMask, 4);
            else if (b == kBuiltinLODFade)
                ComputeInstancedLODFade(node.lodFade, out);
            else if (b == kBuiltinSpriteFlip || b == kBuiltinSpriteColor)
            {
                // Only a sprite node's data is sprite data; other nodes get zeros.
                const SpriteRenderNodeData* sprite = IsSprite(node) ? static_cast<const SpriteRenderNodeData*>(node.perTypeData) : nullptr;
                if (sprite == nullptr)
                    continue;
                if (b == kBuiltinSpriteFlip)
                {
                    // Maps the flag to a sign: 0 gives 1 and 1 gives -1.
                    out[0] = 1.0f - 2.0f * float(sprite->flipX);
                    out[1] = 1.0f - 2.0f * float(sprite->flipY);
                }
                else
                    std::memcpy(out, &sprite->color, 16);
            }
            else if (b < kBuiltinProbeOcclusion)
                std::memcpy(out, Unit(k, m_Source.shUnit + b - kBuiltinFirstCoefficient).words, 16);
            else if (b == kBuiltinProbeOcclusion)
                std::memcpy(out, Unit(k, m_Source.occlusionUnit).words, 16);
            else if (b < kBuiltinObjectToWorld)
                std::memcpy(out, Unit(k, m_Source.lightmapUnit + b - kBuiltinFirstLightmapST).words, 16);
            else if (b == kBuiltinObjectToWorld)
                std::memcpy(out, node.rendererData.localToWorld.m_Data, 64);
            else
            {
                // What is left by now is kBuiltinWorldToObject. The inverse is worked out per
                // instance from the same localToWorld that the other matrix copies, so the two
                // agree.
                Matrix4x4f inverse;
                InvertMatrix4x4Affine(node.rendererData.localToWorld, inverse);
                std::memcpy(out, inverse.m_Data, 64);
            }
        }
        WriteValues(p);
    }

    // A renderer's own value, where its property block has one; else the
    // material's; else zeros. Instances whose blocks share a layout (the
    // same hash) share the lookup.
    void WriteProperty(const InstancedProperty& p)
    {
        const int32_t type = InstancedSheetType(p);
        // Copies no more than both sides hold: a 3-component property with a 4-float sheet type
        // takes 3 floats, and the rest stay zero.
        const uint32_t floats = std::min<uint32_t>(p.components, InstancedSheetFloats(type));
        uint32_t k = 0;
        while (k < m_Count)
        {
            uint32_t hash = 0;
            const ShaderPropertySheet* block = BlockOf(k, &hash);
            uint32_t end = k + 1;
            // Extends the run while neighbours agree on both having a block and its hash. The
            // first test matters because the copy below dereferences each instance's block
            // whenever an offset was found. Only neighbours are joined, so layouts A, A, B, A make
            // three runs and A is looked up twice.
            for (uint32_t next = 0; end < m_Count; ++end)
                if ((BlockOf(end, &next) != nullptr) != (block != nullptr) || next != hash)
                    break;
            // The offset is found once per run, but the data is read from each instance's own
            // block, since equal layouts can hold different values. The material is searched only
            // when the block has no such property.
            const int32_t own = FindInstancedSheetValue(block, p.name, type);
            const int32_t fallback = own < 0 ? FindInstancedSheetValue(m_Material, p.name, type) : -1;
            for (uint32_t j = k; j < end; ++j)
            {
                float* out = m_Values[j].v;
                std::memset(out, 0, sizeof(InstancedValue));
                if (own >= 0)
                    std::memcpy(out, BlockOf(j)->GetValueData() + own, floats * 4);
                else if (fallback >= 0)
                    std::memcpy(out, m_Material->GetValueData() + fallback, floats * 4);
            }
            k = end;
        }
        WriteValues(p);
    }

    // Held by reference, so the source must outlive this object. FillInstancesFromRenderNodes
    // meets that by running a temporary within its own call.
    const InstanceSourceData& m_Source;
};

// What one batch's fill job reads: its own copies, and a reference to the
// material whose values are the fallback.
struct FillJob
{
    // Only properties and contiguousGroupMask are copied in; the other members keep their
    // defaults. A fill that comes to read more of the layout needs it copied where the job is
    // built.
    InstancingLayout layout;
    dynamic_array<uint8_t*> blocks{kMemTempJobAlloc};
    uint32_t count = 0;
    // Its units pointer is redirected to the array below, while nodes still points into the
    // queue's storage.
    InstanceSourceData source;
    // The batch's units: the caller's records may be reused before a
    // deferred upload runs the job.
    dynamic_array<BatchRecord> units{kMemTempJobAlloc};
    // Counted: the reference is taken before scheduling and dropped at the end of RunFillJob.
    const SharedMaterialData* material = nullptr;
};

// The fill job of one explicit batch: its own copies, a reference to the
// caller's sheet and to the material.
struct ArrayFillJob
{
    InstancingLayout layout;
    dynamic_array<uint8_t*> blocks{kMemTempJobAlloc};
    uint32_t first = 0;
    uint32_t count = 0;
    // A copy of the struct, whose sheet pointer is kept alive by a reference of the job's own.
    InstancingDrawValues values;
    const SharedMaterialData* material = nullptr;
};

void RunArrayFillJob(void* userData)
{
    // Takes ownership of the job. The references are dropped only after the fill has read through
    // them, and the job is deleted last, so each scheduled job must run exactly once.
    ArrayFillJob* job = static_cast<ArrayFillJob*>(userData);
    FillInstancesFromArrays(job->layout, job->blocks.data(), job->first, job->count,
                            job->material != nullptr ? &job->material->properties : nullptr, job->values);
    if (job->values.sheet != nullptr)
        const_cast<ShaderPropertySheet*>(job->values.sheet)->Release();
    if (job->material != nullptr)
        const_cast<SharedMaterialData*>(job->material)->Release();
    delete job;
}

// Handed to both callbacks as userData. It lives on the stack of DrawInstancedMesh, so a job must
// copy from it and not keep a pointer to it.
struct InstancedMeshDraw
{
    const InstancingDrawValues* values;
    MeshDrawBuffers buffers;
    GfxDrawRange range;
};

void ScheduleArrayFill(uint32_t first, uint32_t count, JobFence& fence, uint8_t* const* blocks, const InstancingLayout& layout, void* userData)
{
    const InstancedMeshDraw& draw = *static_cast<const InstancedMeshDraw*>(userData);
    ArrayFillJob* job = new ArrayFillJob();
    job->layout.properties = layout.properties;
    job->layout.contiguousGroupMask = layout.contiguousGroupMask;
    job->blocks.assign(blocks, blocks + layout.bufferKeys.size());
    job->first = first;
    job->count = count;
    job->values = *draw.values;
    // References are taken before the job is scheduled, because it may run and release them before
    // this function returns.
    if (job->values.sheet != nullptr)
        const_cast<ShaderPropertySheet*>(job->values.sheet)->AddRef();
    job->material = layout.sharedMaterial;
    if (job->material != nullptr)
        const_cast<SharedMaterialData*>(job->material)->AddRef();
    ScheduleJob(fence, RunArrayFillJob, job);
}

void DrawArrayBatch(uint32_t, uint32_t count, GfxDevice& device, void* userData)
{
    const InstancedMeshDraw& draw = *static_cast<const InstancedMeshDraw*>(userData);
    // The range is copied because all batches share this draw; only the instance count differs
    // between them, so the batch's start is not needed.
    GfxDrawRange range = draw.range;
    range.instanceCount = count;
    device.DrawBuffers(draw.buffers.indexBuffer, range.topology, draw.buffers.streams, int32_t(draw.buffers.streamCount), &range, 1,
                       draw.buffers.vertexDeclaration);
}

void RunFillJob(void* userData)
{
    FillJob* job = static_cast<FillJob*>(userData);
    // The first instance is 0 because the job's units were copied from the start of its own batch.
    FillInstancesFromRenderNodes(job->layout, job->blocks.data(), 0, job->count, job->material != nullptr ? &job->material->properties : nullptr,
                                 job->source);
    if (job->material != nullptr)
        const_cast<SharedMaterialData*>(job->material)->Release();
    delete job;
}
}

void LayOutInstanceUnits(uint32_t builtinMask, InstanceSourceData& source)
{
    // Unit 0 names the node, so values start at unit 1. With all kinds present the coefficients
    // take units 1 to 7, occlusion 8 and the lightmap pair 9 and 10, 11 in all; with the lightmap
    // pair alone it takes 1 and 2, 3 in all.
    source.unitsPerInstance = 1;
    // The mask covers bits 4 to 10, and any one of them reserves all seven vectors. The lightmap
    // pair is likewise reserved whole, so offsets from the first member hold even if the layout
    // asks for only one.
    if ((builtinMask & 0x7F0u) != 0)
    {
        source.shUnit = 1;
        source.unitsPerInstance = 8;
    }
    if ((builtinMask & 0x800u) != 0)
        source.occlusionUnit = source.unitsPerInstance++;
    if ((builtinMask & 0x3000u) != 0)
    {
        source.lightmapUnit = source.unitsPerInstance;
        source.unitsPerInstance += 2;
    }
}

void FillInstancesFromRenderNodes(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                                  const ShaderPropertySheet* material, const InstanceSourceData& source)
{
    // An empty batch has no instance 0, which the sprite test reads.
    if (count == 0)
        return;
    RenderNodeFill(layout, blocks, first, count, material, source).Run();
}

void DrawInstancedRenderNodes(const InstancingLayout& layout, const RenderNodeQueue& queue, const BatchRecord* units, uint32_t unitCount,
                              int32_t channels, InstancedNodeSetupFunc* setup, void* userData)
{
    InstanceSourceData source;
    LayOutInstanceUnits(layout.builtinMask, source);
    source.units = units;
    source.nodes = queue.GetNodes();
    // Whole instances only: 25 units at 11 per instance make 2, and the remainder is ignored. The
    // return below also protects the read of units[0].
    const uint32_t instances = unitCount / source.unitsPerInstance;
    if (instances == 0 || layout.maxInstances == 0 || setup == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderNode& firstNode = source.nodes[units[0].NodeIndex()];
    // Without either matrix built-in the shader gets one world matrix for the whole call, that of
    // the first node. With one, the matrices come from the blocks and only the winding is set,
    // again from the first node, so the nodes of one call should agree on it.
    if ((layout.builtinMask & 0xC000u) == 0)
        device.SetWorldMatrixAndType(firstNode.rendererData.localToWorld, int32_t(firstNode.rendererData.transformType));
    else
        device.SetFlipWinding((firstNode.rendererData.transformType & kOddNegativeScaleTransformType) != 0);

    dynamic_array<InstanceRunKey> keys(instances, kMemTempAlloc);
    for (uint32_t i = 0; i < instances; ++i)
    {
        const BatchRecord& unit = units[size_t(i) * source.unitsPerInstance];
        // Mesh batching ID and sub-mesh together tell CutInstanceRuns where the draw state
        // changes.
        keys[i].batchingKey = source.nodes[unit.NodeIndex()].meshBatchingID;
        keys[i].subMesh = unit.SubMesh();
    }
    dynamic_array<InstanceRun> runs(kMemTempAlloc);
    CutInstanceRuns(keys.data(), int32_t(instances), layout.maxInstances, runs);

    InstancingBatchBuffers buffers(layout);
    ShaderPropertySheet baseInstance(kMemTempAlloc);
    const int32_t baseInstanceName = GetBaseInstanceIdName();
    baseInstance.SetFloat(baseInstanceName, 0, 0.0f);

    InstancedDrawSetup draw;
    bool drawable = false;
    for (const InstanceRun& run : runs)
    {
        // Offsets count from the start of a batch, so 0 means a new one. Its buffers are filled
        // for all its runs at once: 250 instances with a maximum of 100 make batches of 100, 100
        // and 50.
        if (run.offset == 0)
        {
            const uint32_t batch = std::min(layout.maxInstances, instances - uint32_t(run.firstInstance));
            AllocateInstancingBuffers(layout, device, buffers, batch);
            FillJob* job = new FillJob();
            job->layout.properties = layout.properties;
            job->layout.contiguousGroupMask = layout.contiguousGroupMask;
            for (void* block : buffers.blocks)
                job->blocks.push_back(static_cast<uint8_t*>(block));
            job->count = batch;
            job->source = source;
            const BatchRecord* window = units + size_t(run.firstInstance) * source.unitsPerInstance;
            job->units.assign(window, window + size_t(batch) * source.unitsPerInstance);
            // Must follow the assign, which may move the array's storage. Until this line the
            // copied source still points at the caller's records.
            job->source.units = job->units.data();
            job->material = layout.sharedMaterial;
            if (job->material != nullptr)
                const_cast<SharedMaterialData*>(job->material)->AddRef();
            JobFence fence;
            ScheduleJob(fence, RunFillJob, job);
            // The nodes must outlive the job: the queue waits for it before
            // it frees them.
            const_cast<RenderNodeQueue&>(queue).AddPendingJob(fence);
            UploadInstancingBuffers(device, buffers, fence);
        }
        // A run that needs no setup reuses both the draw state and the verdict of the run before
        // it, so a refused setup skips those runs too. The batch was filled regardless, because
        // later runs in it may still draw.
        if (run.needsSetup != 0)
        {
            draw = InstancedDrawSetup();
            const BatchRecord& unit = units[size_t(run.firstInstance) * source.unitsPerInstance];
            drawable = setup(queue, unit.NodeIndex(), channels, unit.SubMesh(), draw, userData);
        }
        if (!drawable)
            continue;
        // The half keeps truncation to an integer exact under small rounding errors: offset 40 is
        // sent as 40.5 and still truncates to 40.
        baseInstance.SetFloat(baseInstanceName, 0, float(run.offset) + 0.5f);
        device.SetShaderPropertySheet(&baseInstance);
        // Changed on a copy, since draw may serve the next run as well.
        GfxDrawRange range = draw.range;
        range.instanceCount = uint32_t(run.instanceCount);
        range.baseInstance = uint32_t(run.offset);
        device.DrawBuffers(draw.indexBuffer, range.topology, draw.streams, draw.streamCount, &range, 1, draw.declaration);
    }
    RestoreInstancingBufferSizes(layout, device, buffers);
}

bool DrawInstancedMesh(const InstancingLayout& layout, const ShaderPropertySheet* sheet, const InstancingDrawValues& values, Mesh& mesh,
                       uint32_t channels, uint32_t subMesh)
{
    GfxDevice& device = GetGfxDevice();
    device.SetFlipWinding(false);
    MeshRenderData data;
    data.Init(mesh, nullptr);
    InstancedMeshDraw draw{&values, MeshDrawBuffers(), GfxDrawRange()};
    // A failure here returns false, but a sheet without the matrix array returns true with nothing
    // drawn. Both ways out release the mesh data.
    if (!PrepareSubMeshDraw(device, data, channels, subMesh, draw.buffers, draw.range))
    {
        data.Release();
        return false;
    }

    const int32_t matrices = sheet != nullptr ? sheet->FindPropertyOfType(GetInstancingBuiltin(kBuiltinObjectToWorld).arrayName, kShaderPropMatrix) : -1;
    // The length of the matrix array is the instance count. A descriptor count below 1 is taken as
    // one element, so a lone matrix draws one instance. A nonzero count also proves that sheet is
    // not null, which the code below relies on.
    const uint32_t count = matrices >= 0 ? uint32_t(std::max(ShaderPropertySheet::DescCount(sheet->GetDescriptor(matrices)), 1)) : 0u;
    if (count != 0)
    {
        // The draw's own values: the base instance, and the caller's plain
        // uniforms as arrays of their own size.
        ShaderPropertySheet perDraw(kMemTempAlloc);
        perDraw.SetFloat(GetBaseInstanceIdName(), 0, 0.0f);
        for (const InstancingPropertyKind& kind : layout.propertyKinds)
        {
            // Other kinds are not copied to this sheet; the instanced values reach the shader
            // through the filled blocks.
            if (kind.kind != kInstancingKindUniform)
                continue;
            // The three types are looked up separately and the search does not stop at a match, so
            // a name stored under two types is copied twice.
            for (int32_t type : {int32_t(kShaderPropFloat), int32_t(kShaderPropVector), int32_t(kShaderPropMatrix)})
            {
                const int32_t index = sheet->FindPropertyOfType(kind.name, type);
                if (index < 0)
                    continue;
                const uint32_t desc = sheet->GetDescriptor(index);
                perDraw.SetArrayProperty(kind.name, type, sheet->GetValueData() + ShaderPropertySheet::DescOffset(desc),
                                         std::max(ShaderPropertySheet::DescCount(desc), 1));
            }
        }
        // Textures keep their id and dimension; buffers travel as integers.
        for (int32_t i = sheet->GetTypeStart(kShaderPropTexture), end = i + sheet->GetTypeCount(kShaderPropTexture); i < end; ++i)
        {
            SheetTextureValue texture;
            std::memcpy(&texture, sheet->GetValueData() + ShaderPropertySheet::DescOffset(sheet->GetDescriptor(i)), sizeof(texture));
            perDraw.SetTextureWithDimension(sheet->GetName(i), texture.textureId, texture.dimension, texture.usageValue);
        }
        for (int32_t i = sheet->GetTypeStart(kShaderPropBuffer), end = i + sheet->GetTypeCount(kShaderPropBuffer); i < end; ++i)
        {
            int32_t value = 0;
            std::memcpy(&value, sheet->GetValueData() + ShaderPropertySheet::DescOffset(sheet->GetDescriptor(i)), sizeof(value));
            perDraw.SetInt(sheet->GetName(i), value, 0);
        }
        // Set once, ahead of the batches, because DrawArrayBatch sets no sheet itself.
        device.SetShaderPropertySheet(&perDraw);
        DrawInstancedBatches(layout, count, ScheduleArrayFill, DrawArrayBatch, &draw);
    }
    data.Release();
    return true;
}
