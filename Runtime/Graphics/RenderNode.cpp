/*
 * Turns a renderer into a RenderNode, a self-contained record for drawing, and later gives back
 * what the node holds. FillRenderNodeCommon copies the renderer's data first; the probe filler
 * then reads and may adjust that copy, while the material fillers place their arrays in scratch
 * pages and take references on property sheets and shared materials. Lookups and lighting choices
 * read the filled node, and ReleaseRenderNode drops the references but leaves the scratch memory
 * to its page allocator. The current render parameters and the material access table are
 * process-wide atomic pointers, set from outside.
 */
#include "Runtime/Graphics/RenderNode.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

// Puts the lighting and sorting fields at their defaults. A scale of one with zero offset leaves
// lightmap coordinates unchanged, and index 0xFFFF means no lightmap, since
// SelectRenderNodeProbeMode takes only values below 0xFFFE as real ones.
void InitRendererLightingData(RendererData& data, uint32_t type)
{
    data.firstSubMesh = 0;
    data.subMeshCount = 0;
    data.sortingKey = kDefaultSortingKey;
    data.sortingGroupWord = kSortingGroupNone << 12;
    data.lightmapST = Vector4f(1, 1, 0, 0);
    data.dynamicLightmapST = Vector4f(1, 1, 0, 0);
    data.lightmapIndex = 0xFFFF;
    data.dynamicLightmapIndex = 0xFFFF;
    // Bits outside kRendererConstructedBits survive. The type is masked so that an oversized value
    // cannot spill into the neighbouring flags.
    data.flags = (data.flags & ~kRendererConstructedBits) | (type & kRendererTypeMask) | kRendererDefaultFlags;
    data.renderingLayerMask = 1;
    data.rendererPriority = 0;
}

// ---------------------------------------------------------------------------
// Probe context defaults

void RenderNodeProbeContext::GetAnchorData(const Transform* anchor, const AABB& worldBounds, AABB& lookupBounds,
                                           int16_t& first, int16_t& second, Vector3f& samplePosition) const
{
    lookupBounds = worldBounds;
    first = -1;
    second = -1;
    // Without an anchor the centre of the world bounds is the sampling point.
    samplePosition = anchor != nullptr ? anchor->GetPosition() : worldBounds.m_Center;
}

// With no probe data the sample is all zeros and its tetrahedron is 0xFFFFFFFF. The caller's
// cached tetrahedron is left as it was, so a later context with probes can still start from it.
void RenderNodeProbeContext::Interpolate(const Vector3f&, uint32_t&, LightProbeSample& out) const
{
    std::memset(&out, 0, sizeof(out));
    out.tetrahedron = 0xFFFFFFFFu;
}

// The index is kept in the sample even though the coefficients are zero.
void RenderNodeProbeContext::SampleFromIndex(uint32_t index, LightProbeSample& out) const
{
    std::memset(&out, 0, sizeof(out));
    out.tetrahedron = index;
}

// ---------------------------------------------------------------------------
// Will-render lists

namespace
{
    WillRenderCallbackList s_WillRenderLists[kRendererTypeCount];
    // Only the pointers are atomic, not what they point to: the owner must keep the object alive
    // and stable until readers are done with it.
    std::atomic<const CameraRenderParams*> s_CurrentRenderParams{nullptr};
    std::atomic<const RendererMaterialAccess*> s_MaterialAccess{nullptr};
}

WillRenderCallbackList& GetWillRenderCallbacks(uint32_t rendererType)
{
    // A type out of range falls back to list 0 instead of indexing past the array.
    return s_WillRenderLists[rendererType < kRendererTypeCount ? rendererType : 0];
}

void SetCurrentRenderParams(const CameraRenderParams* params) { s_CurrentRenderParams.store(params); }
const CameraRenderParams* GetCurrentRenderParams() { return s_CurrentRenderParams.load(); }

void SetRendererMaterialAccess(const RendererMaterialAccess* access) { s_MaterialAccess.store(access); }
const RendererMaterialAccess* GetRendererMaterialAccess() { return s_MaterialAccess.load(); }

// Runs the callbacks of this renderer's type for this renderer alone, passed as a list of one.
// Outside a camera render, when no parameters are set, nothing is called. The pointer is loaded
// once, so the null check and the call see the same value.
void BaseRenderer::InvokeWillRenderCallbacks()
{
    const CameraRenderParams* params = GetCurrentRenderParams();
    if (params == nullptr)
        return;
    BaseRenderer* self[1] = {this};
    GetWillRenderCallbacks(GetRendererType()).Invoke(self, 1, params);
}

// ---------------------------------------------------------------------------
// Node fillers

void BaseRenderer::FillRenderNodeCommon(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    // The node may hold stale memory, so these fields are reset by hand. The materials,
    // customProperties and cleanupCallback fields are not touched here, yet ReleaseRenderNode
    // reads them: they must be set before the node is released.
    node.reserved0 = 0;
    node.meshBatchingID = 0;
    node.sortingFudge = 0.0f;
    node.perKindValue0 = 0;
    node.perKindValue1 = 0;
    node.lodMask = 0;
    node.reserved1 = 0;
    node.lightProbeProxyVolumeIndex = -1;
    node.anchorIndex0 = -1;
    node.meshDrawFlags2 = 0;
    node.subMeshRenderData = nullptr;
    node.subMeshRenderDataCount = 0;
    // The node gets its own copy, so later changes to its flags, such as the probe fallback, do
    // not reach the renderer.
    std::memcpy(static_cast<void*>(&node.rendererData), &renderer.m_RendererData, sizeof(RendererData));
    node.lodFade = lodFade;
    node.layer = renderer.GetLayer();
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

// True when each assigned material reports state 2. Empty slots don't count, so a renderer without
// materials is ready; with no access table, a single assigned material makes the answer false.
bool BaseRenderer::AllMaterialsReady(const BaseRenderer& renderer)
{
    const RendererMaterialAccess* access = GetRendererMaterialAccess();
    const int32_t count = renderer.GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const InstanceID id = renderer.GetMaterialID(i);
        if (id == 0)
            continue;
        if (access == nullptr || access->getState(id) != 2)
            return false;
    }
    return true;
}

// Bump allocation from the current page, opening a new one when the request doesn't fit. The rest
// of the old page is then given up, and pointers into it stay in use, so the pages must outlive
// the nodes. Returns null when there is no allocator or no page.
void* AllocateRenderNodeScratch(RenderNodeScratch& scratch, size_t size)
{
    // Rounds up to 8 bytes to keep the next allocation aligned: 20 becomes 24, and 24 stays 24.
    const uint32_t raised = uint32_t((size + 7) & ~size_t(7));
    if (scratch.page == nullptr || scratch.used + raised > scratch.capacity)
    {
        // A request larger than the default page gets a page of exactly its own size.
        const uint32_t pageSize = raised > uint32_t(LinearPageAllocator::kDefaultPageSize)
                                      ? raised
                                      : uint32_t(LinearPageAllocator::kDefaultPageSize);
        if (scratch.pageAllocator == nullptr)
            return nullptr;
        scratch.pageAllocator->Reset(int32_t(pageSize));
        scratch.page = scratch.pageAllocator->GetPage();
        // After a failure page is null and capacity zero, so the next call tries for a page again.
        scratch.capacity = scratch.page != nullptr ? pageSize : 0;
        scratch.used = 0;
        if (scratch.page == nullptr)
            return nullptr;
    }
    void* result = scratch.page + scratch.used;
    scratch.used += raised;
    return result;
}

void* AllocateRenderNodeScratch(const RenderNodeArgs& args, size_t size)
{
    return args.scratch != nullptr ? AllocateRenderNodeScratch(*args.scratch, size) : nullptr;
}

// Stores property sheets in one of two forms, told apart by the low bit of customPropertiesWord:
// clear for a single sheet held directly, set for a scratch array with one entry per material. The
// array's length isn't stored; readers and ReleaseRenderNode go by node.materialCount, so count
// has to agree with it. A reference is taken on each sheet stored.
void FillRenderNodeMaterials(ShaderPropertySheet* const* sheets, int32_t count, RenderNodeScratch& scratch, RenderNode& node)
{
    if (count <= 1)
    {
        ShaderPropertySheet* sheet = count == 1 ? sheets[0] : nullptr;
        node.customProperties = sheet;
        if (sheet != nullptr)
        {
            sheet->AddRef();
            // The shift drops the hash's top bit and frees the low one for the form flag:
            // 0x80000003 is masked to 3 and stored as 6, which is even and so reads as a single
            // sheet.
            node.customPropertiesWord = (sheet->GetHash() & 0x7FFFFFFFu) << 1;
            node.customPropertiesLayoutHash = sheet->GetLayoutHash();
        }
        else
        {
            node.customPropertiesWord = 0;
            node.customPropertiesLayoutHash = 0;
        }
        return;
    }
    RenderNodeCustomProperties* entries = static_cast<RenderNodeCustomProperties*>(
        AllocateRenderNodeScratch(scratch, size_t(count) * sizeof(RenderNodeCustomProperties)));
    node.customProperties = entries;
    node.customPropertiesWord = entries != nullptr ? 1 : 0;
    node.customPropertiesLayoutHash = 0;
    // No reference has been taken yet, so a failed allocation leaves nothing to give back.
    if (entries == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        ShaderPropertySheet* sheet = sheets[i];
        entries[i].sheet = sheet;
        if (sheet != nullptr)
        {
            sheet->AddRef();
            entries[i].hash = (sheet->GetHash() & 0x7FFFFFFFu) << 1;
            entries[i].layoutHash = sheet->GetLayoutHash();
        }
        else
        {
            entries[i].hash = 0;
            entries[i].layoutHash = 0;
        }
    }
}

// Fills one entry per material slot, each holding a shared material to be released with the node,
// or null. In the loading form a slot that yields nothing gets the default material; otherwise
// only a slot whose state is 0 does, and the rest stay null.
void FillRenderNodeMaterialList(const BaseRenderer& renderer, RenderNodeScratch& scratch, RenderNode& node, bool loadingForm)
{
    const int32_t count = renderer.GetMaterialCount();
    node.materialCount = count;
    if (count < 1)
    {
        node.materials = nullptr;
        return;
    }
    RenderNodeMaterial* entries =
        static_cast<RenderNodeMaterial*>(AllocateRenderNodeScratch(scratch, size_t(count) * sizeof(RenderNodeMaterial)));
    node.materials = entries;
    if (entries == nullptr)
    {
        // A zero count keeps loops over the materials from indexing the null array.
        node.materialCount = 0;
        return;
    }
    const RendererMaterialAccess* access = GetRendererMaterialAccess();
    for (int32_t i = 0; i < count; ++i)
    {
        // Set before the access check, so that without a table the entries are still valid to read
        // and release.
        entries[i].sharedMaterial = nullptr;
        entries[i].customRenderQueue = -1;
        if (access == nullptr)
            continue;
        int32_t queue = -1;
        const InstanceID id = renderer.GetMaterialID(i);
        SharedMaterialData* data = id != 0 ? access->acquire(id, loadingForm, loadingForm, queue) : nullptr;
        if (data == nullptr && (loadingForm || access->getState(id) == 0))
        {
            data = access->acquireDefault();
            // The failed acquire may have written a queue, which must not be applied to the
            // default material.
            queue = -1;
        }
        entries[i].sharedMaterial = data;
        entries[i].customRenderQueue = data != nullptr ? queue : -1;
    }
}

// Needs rendererData in place, so it comes after FillRenderNodeCommon, which would also reset the
// indices written here. Usages 1, 2 and 4 interpolate at the sample position, with the cached
// tetrahedron passed by reference; usage 3 takes the cached value itself as the index. Any other
// usage leaves lightProbeSample unwritten.
void FillRenderNodeProbeData(const Transform* probeAnchor, uint32_t& cachedTetrahedron, int16_t proxyVolumeIndex,
                             const RenderNodeProbeContext* probeContext, RenderNode& node)
{
    static const RenderNodeProbeContext s_NoProbes;
    const RenderNodeProbeContext& context = probeContext != nullptr ? *probeContext : s_NoProbes;
    Vector3f samplePosition;
    context.GetAnchorData(probeAnchor, node.rendererData.worldAABB, node.probeLookupBounds, node.anchorIndex0,
                          node.anchorIndex1, samplePosition);
    node.lightProbeProxyVolumeIndex = proxyVolumeIndex;
    uint32_t usage = node.rendererData.GetLightProbeUsage();
    // Usage 2 needs a proxy volume. With index -1 it falls back to usage 1, and the flags are
    // rewritten too because SelectRenderNodeProbeMode reads the usage from the node again.
    if (usage == 2 && proxyVolumeIndex == -1)
    {
        usage = 1;
        node.rendererData.flags = (node.rendererData.flags & ~kRendererLightProbeMask) | (1u << kRendererLightProbeShift);
    }
    if (usage == 1 || usage == 2 || usage == 4)
        context.Interpolate(samplePosition, cachedTetrahedron, node.lightProbeSample);
    else if (usage == 3)
        context.SampleFromIndex(cachedTetrahedron, node.lightProbeSample);
}

void DisableRenderNodeProbes(RenderNode& node)
{
    node.rendererData.flags &= ~(kRendererReflectionProbeMask | kRendererLightProbeMask);
    node.lightProbeProxyVolumeIndex = -1;
    node.anchorIndex0 = -1;
}

// A single sheet serves any material index, while the array form gives null for an index past
// materialCount. The optional layoutHash is set to 0 when there is no sheet.
const ShaderPropertySheet* GetRenderNodePropertySheet(const RenderNode& node, uint32_t materialIndex, uint32_t* layoutHash)
{
    const ShaderPropertySheet* sheet = nullptr;
    uint32_t hash = 0;
    if (node.customProperties != nullptr && (node.customPropertiesWord & 1u) == 0)
    {
        sheet = static_cast<const ShaderPropertySheet*>(node.customProperties);
        hash = node.customPropertiesLayoutHash;
    }
    else if (node.customProperties != nullptr && materialIndex < uint32_t(std::max(node.materialCount, 0)))
    {
        const RenderNodeCustomProperties& entry = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[materialIndex];
        sheet = entry.sheet;
        hash = entry.layoutHash;
    }
    if (layoutHash != nullptr)
        *layoutHash = sheet != nullptr ? hash : 0;
    return sheet;
}

void ApplyRenderNodePropertySheet(GfxDevice& device, const RenderNode& node, uint32_t materialIndex)
{
    if (const ShaderPropertySheet* sheet = GetRenderNodePropertySheet(node, materialIndex))
        device.SetExtraShaderProperties(sheet);
}

// Drops the references taken by the material fillers. The pointers are cleared on the way, so a
// second call finds nothing to release.
void ReleaseRenderNode(RenderNode& node)
{
    // Runs first, while the node's sheets and materials are still held and can be used by the
    // callback.
    if (node.cleanupCallback != nullptr)
        node.cleanupCallback(node);
    node.cleanupCallback = nullptr;
    if (node.customProperties != nullptr)
    {
        if (node.customPropertiesWord & 1u)
        {
            RenderNodeCustomProperties* entries = static_cast<RenderNodeCustomProperties*>(node.customProperties);
            for (int32_t i = 0; i < node.materialCount; ++i)
                if (entries[i].sheet != nullptr)
                    entries[i].sheet->Release();
        }
        else
            static_cast<ShaderPropertySheet*>(node.customProperties)->Release();
        node.customProperties = nullptr;
    }
    const RendererMaterialAccess* access = GetRendererMaterialAccess();
    if (node.materials != nullptr && access != nullptr)
        for (int32_t i = 0; i < node.materialCount; ++i)
            if (node.materials[i].sharedMaterial != nullptr)
                access->release(node.materials[i].sharedMaterial);
    node.materials = nullptr;
}

// ---------------------------------------------------------------------------
// Lighting choices

int SelectRenderNodeProbeMode(uint32_t contextFlags, const RenderNode& node, bool allowProxy)
{
    const RendererData& data = node.rendererData;
    const uint32_t usage = data.GetLightProbeUsage();
    if (data.dynamicLightmapIndex < 0xFFFE)
        return 0;
    if (usage == 4)
        return 5;
    // Usages 1 and 2 depend on context bit 1, usage 3 on bit 0: usage 3 with contextFlags 2 has no
    // probes.
    const bool probesAvailable =
        ((usage == 1 || usage == 2) && (contextFlags & 2u) != 0) || (usage == 3 && (contextFlags & 1u) != 0);
    if (probesAvailable && allowProxy && node.materialCount > 1)
        return data.lightmapIndex < 0xFFFE ? 3 : 4;
    if (data.lightmapIndex < 0xFFFE)
        return 0;
    if (probesAvailable)
        return 4;
    return 1;
}

// Writes the node's own sample when either flag bit is set, else the context's values. Both share
// one layout, with occlusion starting at float 27, and destination needs room for 31 floats.
void GetRendererAmbientSH(const float* contextAmbient, const RenderNode& node, float* destination)
{
    if (node.rendererData.flags & ((1u << 13) | (1u << 14)))
    {
        std::memcpy(destination, node.lightProbeSample.sh, sizeof(node.lightProbeSample.sh));
        std::memcpy(destination + 27, node.lightProbeSample.occlusion, sizeof(node.lightProbeSample.occlusion));
        return;
    }
    std::memcpy(destination, contextAmbient, 31 * sizeof(float));
}
