/*
 * Draws render nodes in two ways: into depth with the shadow caster passes of their shaders, or
 * with the passes of a replacement shader. The public render functions turn nodes or listed
 * objects into small entries, one per material slot that can be drawn. The entries are then sorted
 * by a packed key and split into ranges, and a BatchRenderer draws each range. Entries hold node
 * indices and shader pointers, so the queue and its nodes must stay unchanged until the draw is
 * done. Each range works on its own copy of the caller's shader state, and the render functions
 * answer the number of ranges drawn, 0 when there was nothing to look at.
 */
#include "Runtime/Camera/RenderLoops/DepthPasses.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The material holds its shader as an object id, looked up in the registry. A null material,
    // id 0, an id that is not found and an object that is not a Shader all give null, which
    // ResolveSlot takes as a slot that draws nothing.
    Shader* MaterialShader(const SharedMaterialData* material)
    {
        return material != nullptr && material->shader != 0 ? dynamic_cast<Shader*>(FindObjectInRegistry(material->shader))
                                                              : nullptr;
    }

    // With a replacement, the index answered belongs to the replacement shader, picked by
    // comparing it with the material's shader through the tag. Without one it belongs to the
    // material's own shader. A negative index means that nothing fits, so the index must always be
    // used with the shader it came from.
    int32_t ChooseSubShader(Shader* materialShader, Shader* replacement, int32_t tag)
    {
        if (replacement != nullptr)
            return FindReplacementSubShader(*replacement, tag, materialShader);
        return materialShader != nullptr ? materialShader->GetFirstUsableSubShaderIndex() : -1;
    }

    // More material slots than submeshes is allowed: the extra slots draw the last submesh again.
    // With firstSubMesh 4 and subMeshCount 2, slot 0 gives 4, slot 1 gives 5, and slot 3 would
    // give 7 but is held at 5. A subMeshCount of 0 means no range is known, and the sum is left as
    // it is.
    uint32_t SubMeshOf(const RenderNode& node, int32_t slot)
    {
        const RendererData& data = node.rendererData;
        uint32_t subMesh = uint32_t(data.firstSubMesh) + uint32_t(slot);
        if (data.subMeshCount != 0 && subMesh > uint32_t(data.firstSubMesh) + data.subMeshCount - 1u)
            subMesh = uint32_t(data.firstSubMesh) + data.subMeshCount - 1u;
        return subMesh;
    }

    const SubMeshRenderData* SubMeshDataOf(const RenderNode& node, uint32_t subMesh)
    {
        if (node.subMeshRenderData == nullptr)
            return nullptr;
        // The node's array starts at its own first submesh, so the base is taken off again:
        // submesh 5 of a node that starts at 4 is element 1. Without a submesh count the index is
        // used directly. An index past the array gives null instead of a read beyond its end.
        const uint32_t at = subMesh - (node.rendererData.subMeshCount != 0 ? node.rendererData.firstSubMesh : 0u);
        return at < node.subMeshRenderDataCount ? &node.subMeshRenderData[at] : nullptr;
    }

    // The entries split into jobs of min(device jobs, entries / 256 + 1), each
    // drawn in turn; answers the job count.
    template<class DrawRange>
    int32_t RunEntryJobs(int32_t count, DrawRange draw)
    {
        const int32_t jobs = CalculateDepthPassJobCount(GetGfxDevice().GetParallelJobCount(count), count);
        // The division rounds down and the last job takes the rest: 700 entries in 3 jobs give 233
        // each, drawn as 0 to 233, 233 to 466 and 466 to 700. With no entries there is still one
        // job, over an empty range.
        const int32_t each = count / jobs;
        for (int32_t j = 0; j < jobs; ++j)
        {
            const int32_t first = j * each;
            draw(first, j == jobs - 1 ? count : first + each);
        }
        return jobs;
    }

    // The material slot's shader and the subshader that draws it; false when
    // the slot draws nothing.
    bool ResolveSlot(const RenderNode& node, int32_t slot, Shader* replacement, int32_t tag, Shader*& outMaterialShader,
                     int32_t& outSubShader)
    {
        // The material needs a shader of its own even when a replacement draws it, since the
        // replacement's subshader is chosen by that shader. A true result also proves that the
        // slot's sharedMaterial is not null, which the callers rely on when they read its
        // stateHash.
        outMaterialShader = MaterialShader(node.materials[slot].sharedMaterial);
        if (outMaterialShader == nullptr)
            return false;
        outSubShader = ChooseSubShader(outMaterialShader, replacement, tag);
        return outSubShader >= 0;
    }

    // A transform with an odd number of negative scale axes mirrors the mesh and turns its
    // triangles around, so the device has to flip its winding for them. This is device state that
    // stays set, which is why the draw functions reset it to false when they end.
    void SetWinding(GfxDevice& device, const RenderNode& node)
    {
        SetWorldTransformFlip(device, (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0);
    }

    // Walks a sorted range and applies a pass only when the state differs from that of the entry
    // before; nodes in between are added to the open batch. It enables keywords on the context it
    // gets, so the caller passes a private copy.
    void DrawDepthEntries(const RenderNodeQueue& queue, const DepthPassEntry* entries, int32_t count,
                          const Matrix4x4f& worldToCamera, bool dynamicBatching, int32_t shadowProjection,
                          GlobalShaderState& context)
    {
        GfxDevice& device = GetGfxDevice();
        PendingPropertySheet sheet(kMemTempJobAlloc);
        BatchRenderer batch(device, sheet, nullptr, queue, (dynamicBatching ? kBatchDynamicBatching : 0u) | kBatchInstancing);
        device.SetViewMatrix(worldToCamera);
        // The shadow caster passes are used here to draw depth from a camera, not from a light, so
        // the light's bias is set to zero and no offset from earlier shadow drawing remains.
        SetBuiltinVector(device, "vezoz_LightShadowBias", Vector4f(0, 0, 0, 0));
        context.keywords.Enable(kKeywordShadowsDepth);
        if (shadowProjection == 1)
            context.keywords.Enable(kKeywordShadowsSplitSpheres);
        const RenderNode* nodes = queue.GetNodes();
        const SharedMaterialData* lastMaterial = nullptr;
        const Shader* lastShader = nullptr;
        // The word built for an entry uses bits 0 to 16 only, so this start value can match none
        // of them.
        uint32_t lastWord = 0xFFFFFFFFu;
        for (int32_t i = 0; i < count; ++i)
        {
            const DepthPassEntry& e = entries[i];
            const RenderNode& node = nodes[e.nodeIndex];
            const SharedMaterialData* material = node.materials[e.materialSlot].sharedMaterial;
            int32_t passIndex = -1;
            ShaderKitPass* pass = e.shader->GetShadowCasterPassForSubShader(e.subShader, passIndex);
            // A skipped entry leaves the open batch and the remembered state alone, so the next
            // entry can still join the batch.
            if (material == nullptr || pass == nullptr)
                continue;
            const bool odd = (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0;
            // Packs what changes the draw state besides material and shader, so that one
            // comparison finds a change. Subshader 1 on a mirrored node that is not fading gives
            // 0x8001: the index in the low 15 bits and the winding in bit 15.
            const uint32_t word = (uint32_t(e.subShader) & 0x7FFFu) | (odd ? 1u << 15 : 0u) | (node.lodFade > 0.0f ? 1u << 16 : 0u);
            const uint32_t subMesh = SubMeshOf(node, e.materialSlot);
            bool changed = material != lastMaterial || e.shader != lastShader || word != lastWord;
            // Asked only when the state is the same, as a change of state ends the batch anyway.
            // Any answer other than 0 is a reason why this mesh can't join, and is handled like a
            // change of state.
            if (!changed && batch.CanContinueBatch(SubMeshDataOf(node, subMesh), node.meshDrawFlags, node.meshDrawFlags2) != 0)
                changed = true;
            if (changed)
            {
                // The nodes gathered so far belong to the old state, so they must be flushed
                // before the keyword, the winding and the pass change. The keyword in turn has to
                // be set before the pass is applied, because the pass picks its programs from the
                // context.
                batch.Flush(kBatchBreakDrawState);
                SetLODFadeKeyword(context, node.lodFade != 0.0f);
                SetWinding(device, node);
                if (!ApplyNodeShaderPass(batch, context, *material, e.shader, *pass))
                {
                    // No usable pass is bound now. Forgetting the material makes the next entry
                    // apply its pass again, even if it has the same material, shader and word as
                    // an earlier one.
                    lastMaterial = nullptr;
                    continue;
                }
                lastMaterial = material;
                lastShader = e.shader;
                lastWord = word;
            }
            batch.Add(uint32_t(e.nodeIndex), subMesh);
        }
        // The last batch has no following change of state to flush it, so it is ended here, before
        // the winding it was gathered under is reset.
        batch.End();
        context.keywords.Disable(kKeywordInstancing);
        context.keywords.Disable(kKeywordProceduralInstancing);
        SetWorldTransformFlip(device, false);
    }
}

// Applies the pass with the node's material and hands it to the batch.
bool ApplyNodeShaderPass(BatchRenderer& batch, GlobalShaderState& context, const SharedMaterialData& material,
                   Shader* shader, ShaderKitPass& pass)
{
    ShaderKitSubProgram* programs[kShaderKitStageCount] = {};
    AppliedShaderPass applied;
    applied.programFlags = pass.ApplyPass(material.stateHash, &material.properties, context, shader, nullptr, programs, nullptr);
    // Negative flags mean the pass could not be applied. The return comes before the batch is told
    // anything, so on false the caller must not add nodes for this pass.
    if (applied.programFlags < 0)
        return false;
    // Stages without a program keep a null entry, so the array can be indexed by stage whatever
    // the pass contains.
    for (int i = 0; i < kShaderKitStageCount; ++i)
        applied.programs[i] = programs[i] != nullptr ? programs[i]->parameters : nullptr;
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    applied.disableBatching = kit != nullptr ? kit->disableBatching : 0;
    applied.material = &material;
    batch.AdoptAppliedPass(context, applied);
    return true;
}

// Builds the sort key from the most to the least important field: subshader in bits 56 to 63,
// static batch in 42 to 55, distance in 32 to 41, material hash in 24 to 31, first submesh in 16
// to 23 and mesh batching id in 0 to 15. Each field is masked or shifted to its width, so it can't
// spill into its neighbour. A cut-off value only makes the order coarser, as the entry keeps the
// full data for drawing.
uint64_t MakeDepthPassSortKey(int32_t subShader, const RenderNode& node, float distance, uint32_t materialStateHash)
{
    const RendererData& data = node.rendererData;
    const bool staticBatched = data.subMeshCount != 0;
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    uint64_t key = uint64_t(uint32_t(subShader) & 0xFFu) << 56;
    // Nodes without a submesh range share the highest value, 0x3FFF, so within a subshader they
    // don't sort before the statically batched ones, which are grouped by batch first.
    key |= uint64_t(staticBatched ? (node.meshBatchingID & 0x3FFFu) : 0x3FFFu) << 42;
    // The top 10 bits of the float are its sign, its exponent and one mantissa bit, so each power
    // of two is split into two steps: 1.0 gives 254, 1.5 gives 255 and 2.0 gives 256. Distances in
    // one step count as equal, which lets the material decide. Among values of one sign, the
    // smaller magnitude comes first; negative values have bit 9 set and follow the positive ones.
    key |= uint64_t(distanceBits >> 22) << 32;
    key |= uint64_t(((materialStateHash >> 20) >> 1) & 0xFFu) << 24;
    key |= uint64_t(data.firstSubMesh & 0xFFu) << 16;
    key |= uint64_t(node.meshBatchingID & 0xFFFFu);
    return key;
}

// Only the third row of the matrix is needed, applied to the centre of the world bounds. With an
// identity rotation and a translation of -10 in z, a centre at z 3 gives -7. The sign is kept, and
// the sort key takes it over.
float ComputeNodeViewDepth(const RenderNode& node, const Matrix4x4f& worldToCamera)
{
    const Vector3f& c = node.rendererData.worldAABB.m_Center;
    return worldToCamera.Get(2, 0) * c.x + worldToCamera.Get(2, 1) * c.y + worldToCamera.Get(2, 2) * c.z + worldToCamera.Get(2, 3);
}

void AddDepthPassEntry(const RenderNode& node, int32_t nodeIndex, int32_t slot, float distance, Shader* replacement,
                       int32_t tag, dynamic_array<DepthPassEntry>& out)
{
    const RenderNodeMaterial& m = node.materials[slot];
    Shader* materialShader = nullptr;
    int32_t subShader = -1;
    if (!ResolveSlot(node, slot, replacement, tag, materialShader, subShader))
        return;
    // The subshader index from ResolveSlot counts in this shader. The render queue below, however,
    // is read from the material's own shader, so a replacement doesn't change which materials
    // count as too late for the depth pass.
    Shader* drawing = replacement != nullptr ? replacement : materialShader;
    const ShaderKitShader* kit = materialShader->GetShaderKitShader();
    // A queue set on the material, 0 included, wins over the one of its shader's first usable
    // subshader. Without shader data 2000 is assumed.
    const int32_t queue = m.customRenderQueue >= 0
                              ? m.customRenderQueue
                              : (kit != nullptr ? kit->GetSubShaderQueue(materialShader->GetFirstUsableSubShaderIndex()) : 2000);
    if (queue > kDepthPassMaxQueue)
        return;
    int32_t passIndex = -1;
    // Depth is drawn with the shadow caster pass, so a subshader that has none leaves its object
    // out of the depth altogether.
    if (drawing->GetShadowCasterPassForSubShader(subShader, passIndex) == nullptr)
        return;
    DepthPassEntry e;
    e.key = MakeDepthPassSortKey(subShader, node, distance, m.sharedMaterial->stateHash);
    e.nodeIndex = nodeIndex;
    e.subShader = subShader;
    e.shader = drawing;
    e.materialSlot = slot;
    out.push_back(e);
}

void AddDepthPassEntries(const RenderNode& node, int32_t nodeIndex, float distance, Shader* replacement, int32_t tag,
                         bool allNodes, dynamic_array<DepthPassEntry>& out)
{
    // Cast-shadows mode 3: the renderer draws shadows only.
    if (allNodes && node.rendererData.GetShadowCastingMode() == 3)
        return;
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
        AddDepthPassEntry(node, nodeIndex, slot, distance, replacement, tag, out);
}

// Unlike the depth entries, these have no queue limit and need no shadow caster pass: whatever the
// replacement has a subshader for gets an entry. The values used for ordering are copied from the
// node, so the sort doesn't have to read the nodes.
void AddReplacementPassEntry(const RenderNode& node, int32_t nodeIndex, int32_t slot, float distance, Shader& replacement,
                             int32_t tag, dynamic_array<ReplacementPassEntry>& out)
{
    const RenderNodeMaterial& m = node.materials[slot];
    Shader* materialShader = nullptr;
    int32_t subShader = -1;
    if (!ResolveSlot(node, slot, &replacement, tag, materialShader, subShader))
        return;
    ReplacementPassEntry e;
    e.key = MakeDepthPassSortKey(subShader, node, distance, m.sharedMaterial->stateHash);
    e.nodeIndex = nodeIndex;
    e.subShader = subShader;
    e.shader = &replacement;
    e.materialSlot = slot;
    e.lodFade = node.lodFade;
    e.layeringKey = node.rendererData.sortingKey;
    e.sortingGroupKey = node.rendererData.sortingGroupWord;
    e.batchOrder = uint16_t(node.rendererData.rendererPriority);
    out.push_back(e);
}

void AddReplacementPassEntries(const RenderNode& node, int32_t nodeIndex, float distance, Shader& replacement, int32_t tag,
                               dynamic_array<ReplacementPassEntry>& out)
{
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
        AddReplacementPassEntry(node, nodeIndex, slot, distance, replacement, tag, out);
}

void SortDepthPassEntries(DepthPassEntry* entries, int32_t count)
{
    // The slot settles equal keys, such as two slots of one node with the same material state.
    // Entries equal in both may end up in either order, since std::sort is not stable.
    std::sort(entries, entries + count, [](const DepthPassEntry& a, const DepthPassEntry& b) {
        return a.key != b.key ? a.key < b.key : a.materialSlot < b.materialSlot;
    });
}

// The layering key comes before the packed key here, so the layer order holds even where it splits
// up entries of the same subshader or material.
void SortReplacementPassEntries(ReplacementPassEntry* entries, int32_t count)
{
    std::sort(entries, entries + count, [](const ReplacementPassEntry& a, const ReplacementPassEntry& b) {
        if (a.layeringKey != b.layeringKey)
            return a.layeringKey < b.layeringKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.batchOrder < b.batchOrder;
    });
}

// Gives one job for each started block of 256 entries, up to the device's limit: with 8 device
// jobs, 255 entries give 1, 256 give 2 and 600 give 3. The result is at least 1, even for a device
// count of 0, and RunEntryJobs depends on that because it divides by it.
int32_t CalculateDepthPassJobCount(int32_t deviceJobCount, int32_t entryCount)
{
    return std::max(1, std::min(deviceJobCount, entryCount / 256 + 1));
}

namespace
{
    // Sorts the entries and draws them in jobs: one job even when every
    // candidate was filtered out.
    int32_t DrawDepthPassEntries(const RenderNodeQueue& queue, dynamic_array<DepthPassEntry>& entries,
                                 const Matrix4x4f& worldToCamera, bool disableDynamicBatching, GlobalShaderState& passContext)
    {
        // Sorting has to come before the split, so that each job gets a connected piece of the
        // sorted order and neighbours with the same state can share a batch.
        SortDepthPassEntries(entries.data(), int32_t(entries.size()));
        const BuildSettings* build = GetBuildSettingsIfLoaded();
        // Without loaded build settings dynamic batching stays off, and the caller can only turn
        // it off, not on.
        const bool dynamicBatching = build != nullptr && build->enableDynamicBatching && !disableDynamicBatching;
        const QualitySettings* quality = GetQualitySettingsOrNull();
        const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
        const int32_t projection = level != nullptr ? level->shadowProjection : 0;
        return RunEntryJobs(int32_t(entries.size()), [&](int32_t first, int32_t end) {
            GlobalShaderState context;
            // Each job starts from the caller's state. Keywords that DrawDepthEntries enables
            // therefore reach neither the next job nor the caller.
            context.CopyFrom(passContext);
            DrawDepthEntries(queue, entries.data() + first, end - first, worldToCamera, dynamicBatching, projection, context);
        });
    }

    int32_t DrawReplacementPassEntries(const RenderNodeQueue& queue, dynamic_array<ReplacementPassEntry>& entries,
                                       const Matrix4x4f& worldToCamera, Shader& replacement, GlobalShaderState& passContext)
    {
        SortReplacementPassEntries(entries.data(), int32_t(entries.size()));
        const BuildSettings* build = GetBuildSettingsIfLoaded();
        const bool dynamicBatching = build != nullptr && build->enableDynamicBatching;
        GfxDevice& device = GetGfxDevice();
        const RenderNode* nodes = queue.GetNodes();
        return RunEntryJobs(int32_t(entries.size()), [&](int32_t first, int32_t end) {
            GlobalShaderState context;
            context.CopyFrom(passContext);
            PendingPropertySheet sheet(kMemTempJobAlloc);
            BatchRenderer batch(device, sheet, nullptr, queue, (dynamicBatching ? kBatchDynamicBatching : 0u) | kBatchInstancing);
            device.SetViewMatrix(worldToCamera);
            for (int32_t i = first; i < end; ++i)
            {
                const ReplacementPassEntry& e = entries[size_t(i)];
                const RenderNode& node = nodes[e.nodeIndex];
                const SharedMaterialData* material = node.materials[e.materialSlot].sharedMaterial;
                const ShaderKitShader* kit = replacement.GetShaderKitShader();
                if (material == nullptr || kit == nullptr)
                    continue;
                // State is set again for each entry, with no comparison to the one before, as
                // every entry is drawn by itself.
                SetLODFadeKeyword(context, e.lodFade != 0.0f);
                SetWinding(device, node);
                const ShaderKitSubShader& sub = kit->GetSubShader(e.subShader);
                // RenderSingle takes the Material object as well as its shared data. If the owner
                // is no longer in the registry, the entry draws nothing.
                const Material* owner = dynamic_cast<const Material*>(FindObjectInRegistry(material->owner));
                // All passes of the chosen subshader are drawn in their order, where the depth
                // pass uses just the shadow caster pass.
                for (int32_t p = 0; p < sub.GetPassCount(); ++p)
                    if (owner != nullptr)
                        batch.RenderSingle(context, *material, *owner, *sub.GetPass(p), p, uint32_t(e.nodeIndex),
                                           SubMeshOf(node, e.materialSlot), nullptr, false);
            }
            batch.End();
            SetWorldTransformFlip(device, false);
        });
    }
}

int32_t RenderDepthPassAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader* replacement,
                                int32_t tag, bool disableDynamicBatching, GlobalShaderState& passContext)
{
    // The extra nodes are read from the same array, straight after the normal ones, so a single
    // index reaches both kinds and can be stored in the entry.
    const int32_t nodeCount = queue.GetNodeCount() + queue.GetExtraNodeCount();
    if (nodeCount == 0)
        return 0;
    dynamic_array<DepthPassEntry> entries(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < nodeCount; ++i)
        AddDepthPassEntries(nodes[i], i, ComputeNodeViewDepth(nodes[i], worldToCamera), replacement, tag, true, entries);
    return DrawDepthPassEntries(queue, entries, worldToCamera, disableDynamicBatching, passContext);
}

int32_t RenderDepthPass(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                        const Matrix4x4f& worldToCamera, Shader* replacement, int32_t tag, bool disableDynamicBatching,
                        GlobalShaderState& passContext)
{
    if (count == 0)
        return 0;
    dynamic_array<DepthPassEntry> entries(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[i];
        // The slot is stored above the lowest bit of materialSlot, so 5 means slot 2. The object
        // brings its own sort distance, and only this one slot is added, without the cast-shadows
        // mode test of the whole-node path.
        AddDepthPassEntry(nodes[object.nodeIndex], int32_t(object.nodeIndex), object.materialSlot >> 1, object.sortDistance,
                          replacement, tag, entries);
    }
    return DrawDepthPassEntries(queue, entries, worldToCamera, disableDynamicBatching, passContext);
}

int32_t RenderForwardObjectsDepth(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                                  bool allObjects, const Matrix4x4f& worldToCamera, GlobalShaderState& passContext)
{
    // The subshader slot of the forward path.
    constexpr int32_t kShaderPathForward = 2;
    dynamic_array<RenderObjectData> drawn(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[i];
        const ShaderKitShader* kit = object.shader != nullptr ? object.shader->GetShaderKitShader() : nullptr;
        const bool forward = kit != nullptr && kit->pathSubShader[kShaderPathForward] != -1;
        // With allObjects set nothing is filtered here. Otherwise an object must receive shadows
        // and its shader must have a forward subshader. Objects that can't draw depth are still
        // dropped later, when the entries are made.
        if (allObjects || ((nodes[object.nodeIndex].rendererData.flags & kRendererReceiveShadows) != 0 && forward))
            drawn.push_back(object);
    }
    // Returning here leaves the device's depth bias untouched when there is nothing to draw.
    if (drawn.empty())
        return 0;
    GfxDevice& device = GetGfxDevice();
    const bool bias = GetGraphicsCaps().needsForwardObjectsDepthBias;
    if (bias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    // No replacement is passed, so each object draws with its own shader and the tag has no
    // effect.
    const int32_t jobs =
        RenderDepthPass(queue, drawn.data(), int32_t(drawn.size()), worldToCamera, nullptr, 0, false, passContext);
    // The bias is global device state; left set, it would shift the depth of whatever is drawn
    // next.
    if (bias)
        device.SetGlobalDepthBias(0.0f, 0.0f);
    return jobs;
}

int32_t RenderReplacementPassAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader& replacement,
                                      int32_t tag, GlobalShaderState& passContext)
{
    const int32_t nodeCount = queue.GetNodeCount() + queue.GetExtraNodeCount();
    if (nodeCount == 0)
        return 0;
    dynamic_array<ReplacementPassEntry> entries(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < nodeCount; ++i)
        AddReplacementPassEntries(nodes[i], i, ComputeNodeViewDepth(nodes[i], worldToCamera), replacement, tag, entries);
    return DrawReplacementPassEntries(queue, entries, worldToCamera, replacement, passContext);
}

int32_t RenderReplacementPass(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                              const Matrix4x4f& worldToCamera, Shader& replacement, int32_t tag, GlobalShaderState& passContext)
{
    if (count == 0)
        return 0;
    dynamic_array<ReplacementPassEntry> entries(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[i];
        // Same slot encoding as in RenderDepthPass: the lowest bit is dropped to get the material
        // slot.
        AddReplacementPassEntry(nodes[object.nodeIndex], int32_t(object.nodeIndex), object.materialSlot >> 1,
                                object.sortDistance, replacement, tag, entries);
    }
    return DrawReplacementPassEntries(queue, entries, worldToCamera, replacement, passContext);
}
