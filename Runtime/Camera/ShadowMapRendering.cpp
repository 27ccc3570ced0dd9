/*
 * Draws a light's shadow map from a prepared job header. The map is taken from the temporary
 * texture pool, the job's fence is waited on, and the light's bias and position values are set as
 * shader globals. The casters are then drawn once per cascade, cube face or spot view. For each
 * view the caster ranges are split into chunks; a chunk turns its visible entries into 64-bit
 * keys, sorts them and feeds them to a batch renderer, which flushes when the upper key bits or
 * certain node states change. Device state changed on the way is put back, and light command
 * buffers run around each step.
 */
#include "Runtime/Camera/ShadowMapRendering.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    uint64_t KeyOf(const ShadowCasterSortRecord& r) { return r.key; }

    // Shifts larger keys up one slot until the held record fits. An equal key stops the shift, so
    // records with the same key keep their order here, and a count of 0 or 1 does nothing.
    void InsertionSort(ShadowCasterSortRecord* r, int32_t count)
    {
        for (int32_t i = 1; i < count; ++i)
        {
            const ShadowCasterSortRecord v = r[i];
            int32_t j = i;
            for (; j > 0 && KeyOf(r[j - 1]) > v.key; --j)
                r[j] = r[j - 1];
            r[j] = v;
        }
    }

    // Returns the index of the middle key, not the key itself. With keys 5, 9 and 7 at a, b and c,
    // 5 < 9 holds, 9 < 7 fails and 5 < 7 holds, so c is returned.
    int32_t MedianOfThree(const ShadowCasterSortRecord* r, int32_t a, int32_t b, int32_t c)
    {
        const uint64_t ka = r[a].key, kb = r[b].key, kc = r[c].key;
        if (ka < kb)
            return kb < kc ? b : (ka < kc ? c : a);
        return ka < kc ? a : (kb < kc ? c : b);
    }

    // Quicksort that leaves parts of 31 or fewer records to the insertion sort and falls back to a
    // heap sort when the budget runs out. Records with equal keys can change their relative order.
    void IntroSort(ShadowCasterSortRecord* r, int32_t count, int32_t budget)
    {
        while (count > 31)
        {
            if (budget <= 0)
            {
                std::make_heap(r, r + count, [](const auto& a, const auto& b) { return a.key < b.key; });
                std::sort_heap(r, r + count, [](const auto& a, const auto& b) { return a.key < b.key; });
                return;
            }
            // The budget shrinks to about three quarters per partition, which bounds the work on
            // badly split input: from 100 it goes 75, 55, 40 and so on, reaching 0 after 13
            // partitions. Whatever is still longer than 31 records is then heap sorted.
            budget = budget / 2 + budget / 4;
            const int32_t last = count - 1;
            const int32_t mid = count / 2;
            int32_t pivotIndex;
            if (count > 64)
            {
                // Larger ranges take the median of three medians, sampled at the start, middle and
                // end. A count above 64 makes step at least 8, so the nine sample positions are
                // distinct.
                const int32_t step = count / 8;
                const int32_t m1 = MedianOfThree(r, 0, step, 2 * step);
                const int32_t m2 = MedianOfThree(r, mid - step, mid, mid + step);
                const int32_t m3 = MedianOfThree(r, last - 2 * step, last - step, last);
                pivotIndex = MedianOfThree(r, m1, m2, m3);
            }
            else
                pivotIndex = MedianOfThree(r, 0, mid, last);
            const uint64_t pivot = r[pivotIndex].key;
            int32_t i = 0, j = last;
            for (;;)
            {
                // The scans need no bounds check: the pivot is a key of this range, and after a
                // swap the exchanged records stop the next scans. Stopping on equal keys as well
                // splits a long run of duplicates near the middle instead of leaving one side
                // almost empty.
                while (r[i].key < pivot)
                    ++i;
                while (pivot < r[j].key)
                    --j;
                if (i >= j)
                    break;
                std::swap(r[i], r[j]);
                ++i;
                --j;
            }
            // [0, j] and [j + 1, count): recurse into the smaller part.
            const int32_t leftCount = j + 1;
            const int32_t rightCount = count - leftCount;
            // Recursing into the smaller part and looping on the larger one keeps the recursion
            // depth logarithmic in the count.
            if (leftCount < rightCount)
            {
                IntroSort(r, leftCount, budget);
                r += leftCount;
                count = rightCount;
            }
            else
            {
                IntroSort(r + leftCount, rightCount, budget);
                count = leftCount;
            }
        }
        InsertionSort(r, count);
    }
}

// Splits the casters into chunks of equal size, with the last one taking the remainder: 10 casters
// in 3 chunks give 3, 3 and 4. Returns the number of counts written, or 0 with outCounts untouched
// when there are no casters or no capacity.
int32_t PlanShadowCasterChunks(int32_t casterCount, int32_t deviceLimit, int32_t* outCounts, int32_t capacity)
{
    if (casterCount <= 0 || capacity <= 0)
        return 0;
    // Rounds up, so a partly filled chunk still counts. A deviceLimit of 0 or less means no device
    // limit; capacity always applies, since outCounts has only that many slots.
    int32_t chunks = (casterCount + kShadowCasterNodesPerChunk - 1) / kShadowCasterNodesPerChunk;
    chunks = std::max(1, std::min({chunks, deviceLimit > 0 ? deviceLimit : chunks, capacity}));
    const int32_t each = casterCount / chunks;
    for (int32_t c = 0; c < chunks; ++c)
        outCounts[c] = c == chunks - 1 ? casterCount - each * (chunks - 1) : each;
    return chunks;
}

// Packs the sort order into one integer, most significant first: bit 63 for casting mode 2, bits
// 40 to 61 for the material's owner, bit 39 for a mesh draw flag, bits 24 to 38 for the mesh
// batching ID, and below that either the first submesh or the subset and depth. Nodes that share
// state therefore end up next to each other. ShadowCasterKeyBreak relies on this layout, so the
// two must change together.
uint64_t BuildShadowCasterSortKey(const RenderNode& node, const ShadowCasterEntry& entry, const Matrix4x4f& viewProjection)
{
    const RendererData& data = node.rendererData;
    uint64_t key = 0;
    if (data.GetShadowCastingMode() == 2)
        key |= uint64_t(1) << 63;
    const SharedMaterialData* material = static_cast<const SharedMaterialData*>(entry.material);
    // An entry without a material gets ID 0 rather than being dropped here; DrawShadowCasters
    // skips it later. The mask keeps the ID to 22 bits so that it cannot spill into bit 63.
    const uint64_t materialID = material != nullptr ? uint64_t(uint32_t(material->owner)) & 0x3FFFFFu : 0u;
    key |= materialID << 40;
    key |= uint64_t((node.meshDrawFlags2 >> 2) & 1u) << 39;
    key |= uint64_t(node.meshBatchingID & 0x7FFFu) << 24;
    if (data.subMeshCount != 0)
        key |= uint64_t(data.firstSubMesh);
    else
    {
        // Subset in bits 16 to 23, depth in bits 0 to 13. Depth thus orders only casters whose
        // higher fields are all equal.
        key |= uint64_t(uint32_t(entry.subsetIndex) & 0xFFu) << 16;
        const Vector4f p = viewProjection.MultiplyVector4(
            Vector4f(data.worldAABB.m_Center.x, data.worldAABB.m_Center.y, data.worldAABB.m_Center.z, 1.0f));
        // Depth of the bounds' centre, clamped and scaled to 14 bits: 0.5 becomes 8191. A w of
        // zero gives depth 0 and avoids the division.
        const float z = p.w != 0.0f ? std::clamp(p.z / p.w, 0.0f, 1.0f) : 0.0f;
        key |= uint64_t(uint32_t(z * 16383.0f) & 0x3FFFu);
    }
    return key;
}

// Appends one record per entry of the range, starting at count, and returns the new count so that
// calls can be chained over several ranges. The caller must have sized out for all the entries;
// nothing is checked here.
int32_t BuildShadowCasterSortKeys(const ShadowCasterNodeRange& range, const RenderNode* nodes,
                                  const ShadowCasterEntry* entries, const Matrix4x4f& viewProjection,
                                  ShadowCasterSortRecord* out, int32_t count)
{
    for (int32_t e = range.firstEntry; e < range.endEntry; ++e)
    {
        ShadowCasterSortRecord& r = out[count++];
        r.key = BuildShadowCasterSortKey(nodes[range.nodeIndex], entries[e], viewProjection);
        r.nodeIndex = range.nodeIndex;
        r.entryIndex = e;
    }
    return count;
}

// The record count doubles as the partition budget of the sort.
void SortShadowCasters(ShadowCasterSortRecord* records, int32_t count)
{
    if (count > 1)
        IntroSort(records, count, count);
}

// Tells whether two neighbours in sort order need a batch break, and returns the code to flush
// with; 0 means none. Only key bits 39 and up are compared, so mesh, subset and depth differences
// never break a batch here.
int32_t ShadowCasterKeyBreak(uint64_t previous, uint64_t key)
{
    const uint64_t a = previous >> 39, b = key >> 39;
    if (a == b)
        return 0;
    // Bit positions are relative to the shift by 39: bit 24 is key bit 63, the casting mode, and
    // bits 3 to 22 are key bits 42 to 61 of the material field. A difference of exactly 1 is key
    // bit 39 alone. The casting mode is tested first, so it decides the code when several fields
    // differ.
    const uint64_t diff = a ^ b;
    if (diff & (uint64_t(1) << 24))
        return 9;
    if (diff & (uint64_t(0xFFFFF) << 3))
        return 10;
    if (diff == 1)
        return 5;
    return 1;
}

void SetCascadeShaderGlobals(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                             const float splitDistances[5], const Vector4f splitSpheres[4], GlobalShaderState& context)
{
    // Only the matrices of cascades 1 to 3 are written here; the first cascade's matrix is left to
    // other code. A name the device has no matrix for is skipped.
    static const char* const kMatrices[3] = {"vezoz_WorldToShadow1", "vezoz_WorldToShadow2", "vezoz_WorldToShadow3"};
    for (int i = 0; i < 3; ++i)
        if (Matrix4x4f* m = GetBuiltinMatrix(device, kMatrices[i]))
            *m = worldToShadow[i + 1];
    SetBuiltinVector(device, "_LightSplitsNear",
                     Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    // The far distances are the near ones shifted by one entry, so each cascade ends where the
    // next begins. All five distances are read whatever cascadeCount is, so unused entries must be
    // filled too.
    SetBuiltinVector(device, "_LightSplitsFar",
                     Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    static const char* const kSpheres[4] = {"vezoz_ShadowSplitSpheres0", "vezoz_ShadowSplitSpheres1",
                                            "vezoz_ShadowSplitSpheres2", "vezoz_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kSpheres[i], splitSpheres[i]);
    SetBuiltinVector(device, "vezoz_ShadowSplitSqRadii",
                     Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    float lengths[4];
    for (int i = 0; i < 4; ++i)
    {
        const Matrix4x4f& m = worldToShadow[i];
        // The small addend keeps the divisions below finite when an unused cascade's matrix is all
        // zero.
        lengths[i] = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]) + 1e-6f;
    }
    // Each component is the first cascade's scale over that cascade's. With lengths of 0.1 and
    // 0.05, the second component is about 2, as the second cascade covers twice the width.
    SetBuiltinVector(device, "vezoz_ShadowCascadeScales",
                     Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    if (cascadeCount < 2)
        context.keywords.Enable(kKeywordShadowsSingleCascade);
    else
        context.keywords.Disable(kKeywordShadowsSingleCascade);
}

namespace
{
    LightEventCommandBufferExecutor s_LightEventExecutor = nullptr;
}

// One executor serves all lights: a new call replaces the previous one, and null turns light
// command buffers off.
void SetLightEventCommandBufferExecutor(LightEventCommandBufferExecutor executor) { s_LightEventExecutor = executor; }

void ExecuteLightCommandBuffers(const LightSharedData* light, int32_t event, int32_t passMask, GlobalShaderState& context)
{
    if (light != nullptr && s_LightEventExecutor != nullptr)
        s_LightEventExecutor(*light, event, passMask, context);
}

// The set of all pass bits for a light type: 63 is bits 0 to 5, one per cube face; 960 is bits 6
// to 9, one per cascade; 1024 is the spot light's single bit. RenderShadowMap builds its per-pass
// bits to match, as 1 << face and 64 << k.
int32_t GetShadowMapLightEventMask(int32_t lightType)
{
    switch (lightType)
    {
        case kLightPoint: return 63;
        case kLightSpot: return 1024;
        default: return 960;
    }
}

Vector4f CalculateCascadeShadowBias(float bias, float normalBias, const Matrix4x4f& projection, float texelSizeX,
                                    float texelSizeY, bool softScreenSpace)
{
    const float normal = normalBias * (softScreenSpace ? 3.65f : 1.0f);
    return Vector4f(-bias * projection.Get(2, 2), 1.0f, normal * std::max(texelSizeX, texelSizeY), 0.0f);
}

namespace
{
    // Transform pattern of the node flags' low six bits that draws with the
    // normal bias left out.
    bool IsZeroNormalBiasPattern(uint32_t flags) { return (flags & 0x3Du) == 5u || (flags & 0x3Fu) == 6u; }

    void ClearShadowTarget(GfxDevice& device) { device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0); }

    void DrawSplitChunks(int32_t split, const ShadowMapJobHeader& job, GlobalShaderState& context,
                         const Matrix4x4f& viewProjection)
    {
        const int32_t rangeCount = int32_t(job.nodeRanges.size());
        if (rangeCount == 0)
            return;
        // The array size and the capacity passed to the planner must stay equal.
        int32_t counts[64];
        GfxDevice& device = GetGfxDevice();
        const int32_t chunks = PlanShadowCasterChunks(rangeCount, device.GetParallelJobCount(rangeCount), counts, 64);
        int32_t first = 0;
        for (int32_t c = 0; c < chunks; ++c)
        {
            // Each chunk works on its own copy of the pass context.
            GlobalShaderState chunkContext;
            chunkContext.CopyFrom(context);
            chunkContext.keywords.Disable(kKeywordStereoInstancing);
            chunkContext.keywords.Disable(kKeywordStereoMultiview);
            const bool wireframe = device.GetWireframe();
            device.SetWireframe(false);
            // No visibility bytes means that every caster is drawn. The pointer is not advanced
            // with the chunks as the ranges are, because it is indexed by node index and not by
            // position in the range list.
            const uint8_t* visibility = job.nodeVisibility.empty() ? nullptr : job.nodeVisibility.data();
            DrawShadowCasters(split, job, chunkContext, job.nodeRanges.data() + first, visibility, counts[c], viewProjection);
            device.SetWireframe(wireframe);
            first += counts[c];
        }
    }
}

// Draws the entries of the given ranges that are visible in one split. Sorting and batching stay
// within this call, so casters in different chunks never share a batch. The device matrices must
// already be set; viewProjection is used only for the depth in the sort keys. The
// vezoz_LightShadowBias global must also be set beforehand, as it is read here.
void DrawShadowCasters(int32_t split, const ShadowMapJobHeader& job, GlobalShaderState& context,
                       const ShadowCasterNodeRange* ranges, const uint8_t* visibility, int32_t rangeCount,
                       const Matrix4x4f& viewProjection)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const RenderNode* nodes = job.casterQueue.GetNodes();

    // Counts the entries of all ranges, visible or not, as an upper bound for the records; count
    // then holds how many were filled in.
    int32_t entryCount = 0;
    for (int32_t r = 0; r < rangeCount; ++r)
        entryCount += ranges[r].endEntry - ranges[r].firstEntry;
    dynamic_array<ShadowCasterSortRecord> records(kMemTempAlloc);
    records.resize_uninitialized(size_t(entryCount));
    int32_t count = 0;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const ShadowCasterNodeRange& range = ranges[r];
        // Bit split of the node's byte decides: a byte of 5 is drawn in splits 0 and 2 and skipped
        // in split 1.
        if (visibility != nullptr && (visibility[range.nodeIndex] & (1u << split)) == 0)
            continue;
        count = BuildShadowCasterSortKeys(range, nodes, job.entries.data(), viewProjection, records.data(), count);
    }
    SortShadowCasters(records.data(), count);
    if (count > 0)
    {
        device.SetGlobalDepthBias(1.0f, 1.0f);
        PendingPropertySheet sheet(kMemTempJobAlloc);
        BatchRenderer batch(device, sheet, nullptr, job.casterQueue, kBatchDynamicBatching | kBatchInstancing);
        const Vector4f fullBias = GetBuiltinVector(device, "vezoz_LightShadowBias");
        // Drops only z, the normal bias. RenderShadowMap already sets z to 0 for point and spot
        // lights, so the two vectors differ only for directional ones.
        const Vector4f zeroNormalBias(fullBias.x, fullBias.y, 0.0f, fullBias.w);
        uint64_t previousUpper = ~uint64_t(0);
        bool previousZeroPattern = false;
        bool previousLodFade = false;
        int32_t cull = -1;
        const void* lastMaterial = nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            const ShadowCasterSortRecord& record = records[size_t(i)];
            const RenderNode& node = nodes[record.nodeIndex];
            const ShadowCasterEntry& entry = job.entries[size_t(record.entryIndex)];
            const uint64_t upper = record.key >> 39;
            // True when the low six flag bits are 5, 6 or 7. This is not part of the sort key, and
            // neither is the LOD fade, so both are compared separately below.
            const bool zeroPattern = IsZeroNormalBiasPattern(node.rendererData.flags);
            const bool lodFade = node.lodFade != 0.0f;
            // The lower bits lost by shifting back do not matter, as the comparison discards them
            // again. The first record has no predecessor and always counts as a break.
            int32_t breakCode = i == 0 ? 1 : ShadowCasterKeyBreak(previousUpper << 39, record.key);
            if (breakCode == 0 && (zeroPattern != previousZeroPattern || lodFade != previousLodFade))
                breakCode = 1;
            if (breakCode == 0 && batch.CanContinueBatch(nullptr, node.meshDrawFlags, node.meshDrawFlags2) != 0)
                breakCode = 13;
            if (breakCode != 0)
            {
                // The flush comes before any state change, so that nodes already collected are
                // drawn with the state they were added under.
                batch.Flush(breakCode);
                SetLODFadeKeyword(context, lodFade);
                if (i == 0 || zeroPattern != previousZeroPattern)
                    SetBuiltinVector(device, "vezoz_LightShadowBias", zeroPattern ? zeroNormalBias : fullBias);
                const int32_t wantedCull = node.rendererData.GetShadowCastingMode() == 2 ? 0 : -1;
                if (wantedCull != cull)
                {
                    // Culling off for two-sided casters; -1 leaves the pass's own.
                    device.SetForceCullMode(wantedCull);
                    cull = wantedCull;
                }
                if (entry.material != lastMaterial || upper != previousUpper)
                {
                    Shader* shader = const_cast<Shader*>(static_cast<const Shader*>(entry.shader));
                    int32_t passIndex = -1;
                    ShaderKitPass* pass = shader != nullptr ? shader->GetShadowCasterPassForSubShader(entry.subShaderIndex, passIndex)
                                                            : nullptr;
                    const SharedMaterialData* material = static_cast<const SharedMaterialData*>(entry.material);
                    if (pass == nullptr || material == nullptr || !ApplyNodeShaderPass(batch, context, *material, shader, *pass))
                    {
                        // The node is skipped, and both markers are reset so that the next record
                        // breaks and sets up its pass again. A real upper value has at most 25
                        // bits, so it can never equal ~0.
                        lastMaterial = nullptr;
                        previousUpper = ~uint64_t(0);
                        continue;
                    }
                    lastMaterial = entry.material;
                }
            }
            previousUpper = upper;
            previousZeroPattern = zeroPattern;
            previousLodFade = lodFade;
            batch.Add(uint32_t(record.nodeIndex), uint32_t(entry.subsetIndex));
        }
        // Draws what is still pending, so it has to come before the bias, depth bias and cull mode
        // are put back.
        batch.End();
        SetBuiltinVector(device, "vezoz_LightShadowBias", fullBias);
        device.SetGlobalDepthBias(0.0f, 0.0f);
        device.SetForceCullMode(-1);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Returns the finished map, or null when no texture could be obtained or created. On success the
// temporary texture is not released here; that falls to the caller.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& job, GlobalShaderState& context, uint32_t targetFlags)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t renderer = device.GetRenderer();
    // Only these renderer values use the job's own depth format; the others get format 1.
    const bool ownDepthFormat = renderer == 2 || renderer == 13 || renderer == 18 || renderer == 22 || renderer == 23;
    const int32_t depthFormat = ownDepthFormat ? job.depthFormat : 1;
    RenderTexture* texture = GetRenderBufferManager().textures.GetTempBufferFromParams(
        job.width, job.height, 1, depthFormat, job.renderTextureFormat, 1, job.cube ? kTempParamCube : 0u, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    if (!texture->IsCreated() && !texture->Create())
    {
        GetRenderBufferManager().textures.ReleaseTempBuffer(texture);
        return nullptr;
    }
    // The cascades, matrices, visibility and copied light values are written by the job, so they
    // may be read only after this wait. The code above uses just the size, format and cube fields.
    SyncFence(job.fence);

    // The light's values for the caster passes.
    const float biasScale = caps.hasDoubledShadowBias ? 2.0f : 1.0f;
    if (job.lightType == kLightDirectional)
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(-job.lightForward.x, -job.lightForward.y, -job.lightForward.z, 0));
    else
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(job.lightPosition.x, job.lightPosition.y, job.lightPosition.z, 1));
    if (job.lightType == kLightPoint)
    {
        const float f = job.lightRange * 1.01f;
        // The near plane is at least a hundredth of the range, with that floor capped at 0.1. For
        // a range of 10 and a near plane of 0.2, n is 0.2 and f is 10.1.
        const float n = std::max(job.shadowNearPlane, std::min(job.lightRange * 0.01f, 0.1f));
        SetBuiltinVector(device, "_LightPositionRange",
                         Vector4f(job.lightPosition.x, job.lightPosition.y, job.lightPosition.z, 1.0f / job.lightRange));
        // The first two terms rebuild perspective depth from a distance d as y / d - x, which is 0
        // at n and 1 at f. For n = 0.2 and f = 10.1 they are about -1.020 and -0.204.
        SetBuiltinVector(device, "_LightProjectionParams", Vector4f(f / (n - f), n * f / (n - f), job.shadowBias, 0.97f));
        SetBuiltinVector(device, "vezoz_LightShadowBias", Vector4f(job.shadowBias * biasScale, 0, 0, 0));
    }
    // A shadow map is one view: single-pass stereo is off while it draws.
    const int32_t stereoMode = device.GetRenderState().singlePassStereo;
    const int32_t stereoKeyword = stereoMode == kSinglePassStereoSideBySide ? kKeywordSinglePassStereo
                                  : stereoMode == kSinglePassStereoMultiview ? kKeywordStereoMultiview
                                                                             : kKeywordStereoInstancing;
    // Remembered so that the keyword is enabled again at the end only if it was on before.
    const bool stereoKeywordWasOn = stereoMode != kSinglePassStereoOff && context.keywords.IsEnabled(stereoKeyword);
    if (stereoMode != kSinglePassStereoOff)
    {
        device.SetSinglePassStereo(kSinglePassStereoOff);
        context.keywords.Disable(stereoKeyword);
    }
    const bool savedBackfaceMode = device.GetRenderState().userBackfaceMode;
    if (job.lightType == kLightPoint)
        device.SetUserBackfaceMode(true);

    // Used only by the cascade branch, where it selects the larger normal bias.
    const bool softScreenSpace = job.shadowType == 2 && caps.hasSoftShadowFiltering && job.tierCascades &&
                                 job.buildHasShadows && job.buildHasSoftShadows && job.qualityShadows >= 2 &&
                                 job.qualityShadowDistance > 0.0f && !caps.forcesHardShadows;
    const int32_t eventMask = GetShadowMapLightEventMask(job.lightType);
    if (job.lightType == kLightDirectional)
    {
        RenderTexture::SetActive(texture, 0, -1, 0, targetFlags | 0xCu);
        // One clear covers the whole atlas before any tile viewport is set, so the tile of a
        // skipped cascade keeps the cleared values.
        ClearShadowTarget(device);
        ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMap, eventMask, context);
        for (int32_t k = 0; k < job.cascadeCount; ++k)
        {
            const ShadowCascadeInfo& cascade = job.cascades[k];
            if (!cascade.valid)
                continue;
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.lightView);
            device.UpdateViewProjectionMatrix();
            // Set per cascade because both the depth term and the texel size depend on its fit.
            SetBuiltinVector(device, "vezoz_LightShadowBias",
                             CalculateCascadeShadowBias(job.shadowBias, job.shadowNormalBias, cascade.projection,
                                                        cascade.texelSizeX, cascade.texelSizeY, softScreenSpace));
            // Tiles fill the atlas row by row: with two columns and 1024-texel tiles, cascade 3
            // lands at (1024, 1024). The max guards against dividing by zero columns.
            const int32_t column = k % std::max(job.atlasColumns, 1), row = k / std::max(job.atlasColumns, 1);
            const RectInt tile(column * job.tileWidth, row * job.tileHeight, job.tileWidth, job.tileHeight);
            device.SetViewport(tile);
            // A single cascade is drawn one texel in from each edge, leaving a border of cleared
            // values.
            if (job.cascadeCount == 1)
                device.SetScissorRect(RectInt(tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2));
            ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMapPass, 64 << k, context);
            DrawSplitChunks(k, job, context, cascade.worldToCascade);
            ExecuteLightCommandBuffers(job.light, kLightEventAfterShadowMapPass, 64 << k, context);
            device.DisableScissor();
        }
    }
    else if (job.lightType == kLightPoint)
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face, 0, targetFlags | 0xCu);
            ClearShadowTarget(device);
            // Runs once for the whole cube, after the first face is bound and cleared.
            if (face == 0)
                ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMap, eventMask, context);
            device.SetProjectionMatrix(job.faceProjections[face]);
            device.SetViewMatrix(job.faceViews[face]);
            device.UpdateViewProjectionMatrix();
            ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMapPass, 1 << face, context);
            // The face number serves as the split, so it picks bits 0 to 5 of each node's
            // visibility byte.
            DrawSplitChunks(face, job, context, job.faceProjections[face] * job.faceViews[face]);
            ExecuteLightCommandBuffers(job.light, kLightEventAfterShadowMapPass, 1 << face, context);
        }
        device.SetUserBackfaceMode(savedBackfaceMode);
    }
    else
    {
        RenderTexture::SetActive(texture, 0, -1, 0, targetFlags | 0xCu);
        ClearShadowTarget(device);
        ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMap, eventMask, context);
        device.SetProjectionMatrix(job.spotProjection);
        device.SetViewMatrix(job.spotView);
        device.UpdateViewProjectionMatrix();
        // The sign flips with reversed depth, since a larger depth value is then nearer to the
        // light.
        SetBuiltinVector(device, "vezoz_LightShadowBias",
                         Vector4f(job.shadowBias * biasScale * (job.reversedDepth ? -1.0f : 1.0f), 0, 0, 0));
        ExecuteLightCommandBuffers(job.light, kLightEventBeforeShadowMapPass, eventMask, context);
        // A spot light has one view, so bit 0 of the visibility byte applies.
        DrawSplitChunks(0, job, context, job.spotProjection * job.spotView);
        ExecuteLightCommandBuffers(job.light, kLightEventAfterShadowMapPass, eventMask, context);
    }
    if (stereoMode != kSinglePassStereoOff)
    {
        // Stereo is restored before the final event, so its command buffers run with the caller's
        // stereo state.
        device.SetSinglePassStereo(stereoMode);
        if (stereoKeywordWasOn)
            context.keywords.Enable(stereoKeyword);
    }
    ExecuteLightCommandBuffers(job.light, kLightEventAfterShadowMap, eventMask, context);
    return texture;
}
