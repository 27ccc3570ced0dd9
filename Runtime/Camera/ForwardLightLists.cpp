/*
 * Sorts an object's candidate lights into main, pixel, vertex and SH shares, packs the result into
 * a byte buffer, and later turns a packed block into shader vectors and keywords.
 * BuildForwardLightBlock makes the choice on the CPU and works out fades and occlusion, using
 * AddLightToSH for lights that get no slot of their own. A block built in the normal mode is meant
 * for SetupForwardVertexLights; one built vertex-lit goes through CollectVertexLitLights to
 * SetupVertexLitLights. The two sides share an implied contract: the order of the light pointers,
 * and which vertex slot each fade applies to. Blocks hold pointers into the visible light list, so
 * that list must stay alive and unmoved until the setup calls are done.
 */
#include "Runtime/Camera/ForwardLightLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/RendererLightLists.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The base pass feeds its vertex lights as four-wide vectors, one component per light, so this
    // cannot grow without changing the shader values too.
    constexpr int32_t kMaxForwardVertexLights = 4;
    constexpr int32_t kKeywordVertexLightOn = 21;
    // Scores this far apart never cross-fade.
    constexpr float kFadeScoreRange = 1000.0f;

    float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

    // Where the next score sits between its neighbours: 1 at the upper one,
    // 0 at the lower one.
    bool ComputeFade(const RendererLightEntry* candidates, int32_t position, int32_t count, float& fade)
    {
        // A fade needs a neighbour on both sides, so the first and last candidates never fade.
        // This also turns away the -1 that the caller passes when no light qualifies; `fade` is
        // then left untouched.
        if (position < 1 || position >= count - 1)
            return false;
        const float upper = candidates[position - 1].importance;
        const float lower = candidates[position + 1].importance;
        // Written as a negated "less than" so that a NaN difference is turned away as well.
        if (!(upper - lower < kFadeScoreRange))
            return false;
        // The small term keeps the division finite when both neighbours score the same. With
        // neighbours at 10 and 6 and an own score of 9, the fade is 3 / 4.001, about 0.75.
        fade = Clamp01((candidates[position].importance - lower) / (upper - lower + 0.001f));
        return true;
    }

    // The renderer's SH as the sheet holds it (the seven packed vectors);
    // the packing is undone so the block keeps coefficients.
    void ReadSheetSH(const ShaderPropertySheet& sheet, SphericalHarmonicsL2& out)
    {
        Vector4f v[kSHShaderConstantCount];
        for (int32_t i = 0; i < kSHShaderConstantCount; ++i)
        {
            const int32_t index = sheet.FindVectorIndex(GetPropertyNameId(kSHShaderConstantNames[i]));
            // A vector the sheet does not hold reads as zero, so a partly filled sheet still gives
            // defined coefficients.
            v[i] = index >= 0 ? sheet.GetVector(index) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (int32_t c = 0; c < SphericalHarmonicsL2::kChannelCount; ++c)
        {
            const Vector4f& a = v[c];
            const Vector4f& b = v[3 + c];
            // The packed form stores coefficient 6 times three and has it subtracted from the
            // constant term. With b.z = 0.6 and a.w = 0.5, k6 is 0.2 and coefficient 0 comes back
            // as 0.7.
            const float k6 = b.z / 3.0f;
            out.GetCoefficient(c, 0) = a.w + k6;
            out.GetCoefficient(c, 1) = a.y;
            out.GetCoefficient(c, 2) = a.z;
            out.GetCoefficient(c, 3) = a.x;
            out.GetCoefficient(c, 4) = b.x;
            out.GetCoefficient(c, 5) = b.y;
            out.GetCoefficient(c, 6) = k6;
            out.GetCoefficient(c, 7) = b.w;
            // The last vector is shared: its x, y and z hold coefficient 8 of the three channels.
            out.GetCoefficient(c, 8) = v[6][c];
        }
    }

    // One interpolation of the light probes at the renderer's anchor, taken
    // on first need and shared by the SH and the occlusion steps.
    class ProbeSampler
    {
    public:
        ProbeSampler(const ForwardLightProbeContext& context, const Vector3f& position) : m_Context(context), m_Position(position) {}
        const LightProbeSample* Get()
        {
            if (m_Context.probes == nullptr)
                return nullptr;
            if (!m_Taken)
            {
                // The hint goes in as the starting cell and the updated one is written back, so
                // the next object sharing it can start its search from there.
                uint32_t hint = m_Context.tetrahedronHint != nullptr ? *m_Context.tetrahedronHint : 0xFFFFFFFFu;
                m_Context.probes->Interpolate(m_Position, hint, m_Sample);
                if (m_Context.tetrahedronHint != nullptr)
                    *m_Context.tetrahedronHint = hint;
                m_Taken = true;
            }
            // Points into this sampler, so the result is valid only as long as the sampler lives.
            return &m_Sample;
        }

    private:
        // Held by reference: the context must outlive the sampler.
        const ForwardLightProbeContext& m_Context;
        Vector3f m_Position;
        LightProbeSample m_Sample;
        bool m_Taken = false;
    };

    // Picks the light's baked occlusion channel out of four values. A missing light, or a channel
    // outside 0 to 3, counts as unoccluded and ignores the offset. Channel 2 with a value of 0.4
    // and an offset of 0.1 gives 0.5.
    float OcclusionFor(const VisibleLightEntry* entry, const float values[4], float offset)
    {
        if (entry == nullptr || entry->lightData == nullptr)
            return 1.0f;
        const int32_t channel = entry->lightData->m_BakingOutput.occlusionMaskChannel;
        if (channel < 0 || channel > 3)
            return 1.0f;
        return Clamp01(values[channel] + offset);
    }
}

size_t ForwardLightBlock::GetByteSize(int32_t lightCount)
{
    const size_t bytes = sizeof(ForwardLightBlock) + (size_t)lightCount * (sizeof(void*) + sizeof(float));
    // Rounds up to the block's alignment, which must be a power of two for this mask. With 8-byte
    // pointers and alignment, three lights add 36 bytes, which are padded to 40.
    return (bytes + alignof(ForwardLightBlock) - 1) & ~(alignof(ForwardLightBlock) - 1);
}

// Gathers the counts and fades in a local header while pixel lights go straight into the buffer,
// then appends the vertex lights and occlusion values and copies the header in last. An offset is
// returned because a later append may move the buffer. The new block is aligned only if the
// buffer's size already was, which holds while it contains nothing but these blocks.
size_t BuildForwardLightBlock(dynamic_array<uint8_t>& output, const RendererLightEntry* candidates, int32_t candidateCount,
                              const VisibleLightList& lights, const ForwardRendererLighting& renderer,
                              const ShaderPropertySheet* propertySheet, bool dropOffScreen, const ForwardLightFlags& flags,
                              float occlusionOffset, const ForwardLightProbeContext& probes)
{
    const uint8_t bits = flags.flags;
    const bool vertexLit = (bits & kForwardLightsVertexLit) != 0;
    const bool noVertexLights = (bits & kForwardLightsNoVertexLights) != 0;
    const bool noLights = (bits & kForwardLightsNoLights) != 0;
    // Flags of 0x14 give (0x14 & 0x1C) >> 2 = 5, the mode that reads the sheet.
    const int32_t shMode = (bits & kForwardLightsSHModeMask) >> kForwardLightsSHModeShift;
    // SH modes 0 and 1 (bits 3 and 4 clear) take the renderer's own SH.
    const bool rendererSHMode = (bits & (3 << 3)) == 0;
    const VisibleLightEntry* entries = lights.entries.data();
    const int32_t entryCount = (int32_t)lights.entries.size();
    // Stands in for missing bounds: local lights folded into the SH are then measured from the
    // world origin with no extent.
    static const AABB kNoBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const AABB& bounds = renderer.bounds != nullptr ? *renderer.bounds : kNoBounds;

    dynamic_array<RendererLightEntry> onScreen(kMemTempAlloc);
    const RendererLightEntry* list = candidates;
    int32_t count = candidates != nullptr ? std::max(0, candidateCount) : 0;
    // Filtering comes before any slot is given out, so an off-screen light uses up no pixel slot
    // and the fades compare only neighbours that remain in the list.
    if (dropOffScreen && !vertexLit)
    {
        onScreen.reserve((size_t)count);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t index = candidates[i].lightIndex;
            if (index >= 0 && index < entryCount && entries[index].offScreen == 0)
                onScreen.push_back(candidates[i]);
        }
        list = onScreen.data();
        count = (int32_t)onScreen.size();
    }

    // Room for every candidate; pixel lights are written in place and the
    // buffer is cut to the block's size at the end.
    const size_t offset = output.size();
    // The extra room matters even outside vertex-lit mode: a cross-fading light is listed twice,
    // once as pixel and once as vertex light, so the total can exceed the candidate count.
    output.resize_uninitialized(offset + ForwardLightBlock::GetByteSize(count + kMaxVertexLitLights));
    ForwardLightBlock header;
    header.shMode = shMode;
    header.mainLight = nullptr;
    header.mainLightOcclusion = 1.0f;
    header.pixelLightCount = 0;
    header.vertexLightCount = 0;
    header.lastPixelLightFade = 1.0f;
    header.lastVertexLightFade = 1.0f;
    // Points into the buffer, so `output` must not grow from here until the block is finished.
    const VisibleLightEntry** pixel = reinterpret_cast<const VisibleLightEntry**>(output.data() + offset + sizeof(ForwardLightBlock));
    // Vertex lights wait here because their place in the block depends on the final number of
    // pixel lights.
    const VisibleLightEntry* vertex[kMaxVertexLitLights] = {};
    SphericalHarmonicsL2 sh;
    ProbeSampler sampler(probes, renderer.probeAnchorPosition);

    // An index outside the visible light list yields null, which the callers skip.
    auto entryOf = [&](int32_t position) -> const VisibleLightEntry* {
        const int32_t index = list[position].lightIndex;
        return index >= 0 && index < entryCount ? &entries[index] : nullptr;
    };

    if (vertexLit)
    {
        // The pixel count stays 0 here, so the vertex lights start the pointer list;
        // CollectVertexLitLights relies on that.
        for (int32_t i = 0; i < count && header.vertexLightCount < kMaxVertexLitLights; ++i)
            if (const VisibleLightEntry* e = entryOf(i))
                vertex[header.vertexLightCount++] = e;
    }
    else
    {
        // Entry 0 is the list's main light, but this object takes it only if its layer is in the
        // light's mask and the light has no cookie. Layer 8, for example, tests bit 0x100. If it
        // is refused, the candidate loop may still pick another.
        if (lights.hasMainLight && entryCount > 0)
        {
            const VisibleLightEntry& first = entries[0];
            if ((first.cullingMask & (1u << (renderer.layer & 31))) != 0 && !first.hasCookie)
                header.mainLight = &first;
        }
        if (rendererSHMode && flags.rendererSH != nullptr)
            std::memcpy(sh.sh, flags.rendererSH, sizeof(sh.sh));

        if (!noLights)
        {
            const int32_t maxPixel = flags.maxPixelLights;
            // Stays -1 unless a light that may fade takes the last budgeted slot, and ComputeFade
            // refuses -1.
            int32_t lastSlot = -1;
            for (int32_t i = 0; i < count; ++i)
            {
                const VisibleLightEntry* e = entryOf(i);
                if (e == nullptr || e->lightData == nullptr)
                    continue;
                // Entry 0 is passed over once there is a main light, so a main light taken from it
                // is not lit a second time as a pixel or vertex light.
                if (list[i].lightIndex == 0 && header.mainLight != nullptr)
                    continue;
                // With no main light yet, the first directional candidate that qualifies is
                // promoted. The candidates come in importance order, so it is the most important
                // of those.
                if (header.mainLight == nullptr && e->type == kLightDirectional && e->renderMode != 2 && !e->hasCookie)
                {
                    header.mainLight = e;
                    continue;
                }
                const bool pixelAllowed = (bits & kForwardLightsNoPixelLights) == 0;
                // Render mode 1 gets a pixel slot even beyond the budget, and mode 2 never gets
                // one. With a budget of 2, three mode 1 lights give three pixel lights, and no
                // other light gets a slot after them.
                if (pixelAllowed && (e->renderMode == 1 || (e->renderMode != 2 && header.pixelLightCount < maxPixel)))
                {
                    pixel[header.pixelLightCount++] = e;
                    // Only a light that is there because of the budget can fade. If a mode 1 light
                    // fills the last slot, no later score could push it out, so nothing is
                    // recorded.
                    if (header.pixelLightCount == maxPixel && e->renderMode != 1)
                        lastSlot = i;
                    continue;
                }
                if (noVertexLights)
                    continue;
                // The vertex path passes only positions and attenuation, which cannot describe a
                // directional light, so these go to the SH along with local lights beyond the
                // fourth.
                if (e->type == kLightDirectional || header.vertexLightCount >= kMaxForwardVertexLights)
                    AddLightToSH(bounds, *e->lightData, sh, 1.0f);
                else
                    vertex[header.vertexLightCount++] = e;
            }

            // The light that took the last pixel slot fades out as the next
            // one's score nears it, and fades in on the vertex side.
            bool vertexWasFull = false;
            float fade = 1.0f;
            if (ComputeFade(list, lastSlot, count, fade))
            {
                header.lastPixelLightFade = fade;
                const VisibleLightEntry* e = entryOf(lastSlot);
                if (!noVertexLights && e != nullptr && e->lightData != nullptr)
                {
                    // What the pixel side loses is added here: a pixel fade of 0.75 puts a weight
                    // of 0.25 into the SH.
                    if (e->type == kLightDirectional)
                        AddLightToSH(bounds, *e->lightData, sh, 1.0f - fade);
                    else
                    {
                        // Noted before the insertion, since afterwards the count is 4 whether a
                        // light was pushed out or not.
                        vertexWasFull = header.vertexLightCount == kMaxForwardVertexLights;
                        // Moves from the back so no pointer is overwritten before it is copied.
                        // Starting at index 3 at most means a full set loses its fourth light.
                        for (int32_t j = std::min(header.vertexLightCount, kMaxForwardVertexLights - 1); j > 0; --j)
                            vertex[j] = vertex[j - 1];
                        // Slot 0 is where SetupForwardVertexLights applies one minus the pixel
                        // fade.
                        vertex[0] = e;
                        header.vertexLightCount = std::min(header.vertexLightCount + 1, kMaxForwardVertexLights);
                    }
                }
            }
            // The doubled light adds to the count but not to the list positions. Take pixel lights
            // at 0 and 1 and a full vertex set at 2 to 5: inserting light 1 leaves 1, 2, 3, 4, and
            // 2 + 4 - 2 = 4 is the position of the last one.
            const int32_t last = header.pixelLightCount + header.vertexLightCount - (vertexWasFull ? 2 : 1);
            if (header.vertexLightCount >= 1 && ComputeFade(list, last, count, fade))
                header.lastVertexLightFade = fade;
        }

        if (shMode >= 2 && shMode <= 4)
        {
            // A proxy volume replaces the probes for this object. If it gives no result, nothing
            // is added and the probes are not tried instead.
            if (renderer.useProxyVolume)
            {
                SphericalHarmonicsL2 volume;
                if (probes.sampleProxyVolume != nullptr &&
                    probes.sampleProxyVolume(renderer.proxyVolumeIndex, renderer.probeAnchorPosition, volume))
                    sh.Add(volume);
            }
            else if (const LightProbeSample* sample = sampler.Get())
            {
                SphericalHarmonicsL2 probe;
                std::memcpy(probe.sh, sample->sh, sizeof(probe.sh));
                sh.Add(probe);
            }
        }
    }

    // The sheet's SH replaces whatever was gathered above, including lights folded in. Without a
    // sheet, mode 5 keeps the gathered SH.
    if (shMode == kForwardSHModeFromSheet && propertySheet != nullptr)
        ReadSheetSH(*propertySheet, header.sh);
    else
        header.sh = sh;

    // The vertex lights follow the pixel lights; then one occlusion value
    // per listed light.
    const int32_t pixelCount = header.pixelLightCount;
    const int32_t listed = pixelCount + header.vertexLightCount;
    for (int32_t i = 0; i < header.vertexLightCount; ++i)
        pixel[pixelCount + i] = vertex[i];
    // Must match GetLightOcclusion, which finds the values right after the last pointer.
    float* occlusion = reinterpret_cast<float*>(pixel + listed);
    const float* values = nullptr;
    float sheetValues[4];
    if (propertySheet != nullptr && shMode == kForwardSHModeFromSheet)
    {
        const int32_t index = propertySheet->FindVectorIndex(GetPropertyNameId("vezoz_ProbesOcclusion"));
        // If the sheet lacks this vector, `values` stays null and each light gets an occlusion of
        // 1.
        if (index >= 0)
        {
            const Vector4f v = propertySheet->GetVector(index);
            sheetValues[0] = v.x;
            sheetValues[1] = v.y;
            sheetValues[2] = v.z;
            sheetValues[3] = v.w;
            values = sheetValues;
        }
    }
    else if (!rendererSHMode && (flags.secondFlags & kForwardLightsProbeOcclusion) != 0)
    {
        // Used when there are no probes. The offset still applies to lights with a valid channel,
        // so an offset of -0.2 gives 0.8.
        static const float kUnoccluded[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const LightProbeSample* sample = sampler.Get();
        values = sample != nullptr ? sample->occlusion : kUnoccluded;
    }
    if (values != nullptr)
    {
        header.mainLightOcclusion = OcclusionFor(header.mainLight, values, occlusionOffset);
        for (int32_t i = 0; i < listed; ++i)
            occlusion[i] = OcclusionFor(pixel[i], values, occlusionOffset);
    }
    else
    {
        // The buffer was grown without initialising it, so the ones have to be written out.
        for (int32_t i = 0; i < listed; ++i)
            occlusion[i] = 1.0f;
    }

    std::memcpy(output.data() + offset, &header, sizeof(header));
    // Cuts the room down to what was listed: with 10 candidates there was space for 18 lights, and
    // a block listing 5 keeps space for 5. The occlusion values were placed by the final count, so
    // they lie inside the part that is kept.
    output.resize_uninitialized(offset + ForwardLightBlock::GetByteSize(listed));
    return offset;
}

void AddLightToSH(const AABB& bounds, const LightSharedData& light, SphericalHarmonicsL2& sh, float weight)
{
    const ColorRGBAf& finalColor = light.m_FinalColor;
    Vector3f direction;
    float attenuation = 1.0f;
    // The SH wants the direction towards the light, hence the negated forward axis.
    if (light.m_Type == kLightDirectional)
        direction = -light.m_LocalToWorld.GetAxisZ();
    else
    {
        const Vector3f d = light.m_LocalToWorld.GetPosition() - bounds.m_Center;
        const float distanceSquared = SqrMagnitude(d);
        // A light sitting at the centre has no direction; the zero vector avoids dividing by zero.
        direction = distanceSquared > 1e-30f ? d / std::sqrt(distanceSquared) : Vector3f(0.0f, 0.0f, 0.0f);
        const float range = light.GetLightRange();
        const float rangeSquared = range * range;
        const float extentSquared = SqrMagnitude(bounds.m_Extent);
        // The distance is never taken as less than the box's half diagonal, so a light inside a
        // large object does not become overly bright.
        const float dist2 = std::max(distanceSquared, extentSquared);
        // With a range of 10 and a distance of 5 this is 1 / (0.25 * 25 + 1), about 0.14. At the
        // full range it is still 1/26, not zero.
        attenuation = 1.0f / (25.0f / rangeSquared * dist2 + 1.0f);
        // Bounds larger than the light's reach take a share of it.
        if (extentSquared > rangeSquared)
            attenuation *= rangeSquared / extentSquared;
    }
    const float scale = weight * attenuation;
    const float color[4] = {finalColor.r * scale, finalColor.g * scale, finalColor.b * scale, finalColor.a * scale};
    sh.AddDirectionalLight(direction, color);
}

// Expects a block built without the vertex-lit flag, as it reads vertex lights from behind the
// pixel lights and applies the two fades by slot.
void SetupForwardVertexLights(const ForwardLightBlock& block, GlobalShaderState& context, GfxDevice& device,
                              const SheetTextureSource* spotCookie, const SheetTextureSource* attenuation)
{
    const int32_t count = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    // Only the keyword is switched off; the vertex light vectors keep their earlier values.
    if (count <= 0)
        context.keywords.Disable(kKeywordVertexLightOn);
    else
    {
        static const char* const kColorNames[kMaxForwardVertexLights] = {"vezoz_LightColor0", "vezoz_LightColor1",
                                                                        "vezoz_LightColor2", "vezoz_LightColor3"};
        const VisibleLightEntry* const* lights = block.GetLights() + block.pixelLightCount;
        const float* occlusion = block.GetLightOcclusion() + block.pixelLightCount;
        float x[4] = {}, y[4] = {}, z[4] = {}, atten[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Runs over all four slots, not just `count`, so unused ones are set to black instead of
        // keeping a previous object's light.
        for (int32_t i = 0; i < kMaxForwardVertexLights; ++i)
        {
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            if (i < count && lights[i] != nullptr && lights[i]->lightData != nullptr)
            {
                const LightSharedData& light = *lights[i]->lightData;
                float weight = 1.0f;
                // A local light that also holds the last pixel slot sits in slot 0, and its two
                // weights add up to one. When there is a single vertex light both conditions
                // match, and this one wins.
                if (i == 0 && block.lastPixelLightFade != 1.0f)
                    weight = 1.0f - block.lastPixelLightFade;
                else if (i == count - 1)
                    weight = block.lastVertexLightFade;
                const float scale = weight * occlusion[i];
                const Vector4f& c = light.m_ShaderRecord.color;
                color = Vector4f(c.x * scale, c.y * scale, c.z * scale, c.w * scale);
                const Vector3f position = light.m_LocalToWorld.GetPosition();
                x[i] = position.x;
                y[i] = position.y;
                z[i] = position.z;
                const float range = light.GetLightRange();
                // The same falloff factor as in AddLightToSH, so a light moving between a vertex
                // slot and the SH keeps a similar strength. A range of 10 gives 0.25.
                atten[i] = 25.0f / (range * range);
            }
            SetBuiltinVector(device, kColorNames[i], color);
        }
        SetBuiltinVector(device, "vezoz_4LightPosX0", Vector4f(x[0], x[1], x[2], x[3]));
        SetBuiltinVector(device, "vezoz_4LightPosY0", Vector4f(y[0], y[1], y[2], y[3]));
        SetBuiltinVector(device, "vezoz_4LightPosZ0", Vector4f(z[0], z[1], z[2], z[3]));
        SetBuiltinVector(device, "vezoz_4LightAtten0", Vector4f(atten[0], atten[1], atten[2], atten[3]));
        context.keywords.Enable(kKeywordVertexLightOn);
    }

    if (block.mainLight != nullptr && block.mainLight->lightData != nullptr)
    {
        const LightSharedData& light = *block.mainLight->lightData;
        const Vector3f forward = light.m_LocalToWorld.GetAxisZ();
        // A w of 0 marks a direction, here pointing towards the light, rather than a position.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        if (Matrix4x4f* worldToLight = GetBuiltinMatrix(device, "vezoz_WorldToLight"))
            SetupLightMatrix(light, *worldToLight);
        SetupLightKeywords(light, context);
        // The main light never has a cookie.
        SetupLightColorAndTexture(light, context, device, nullptr, spotCookie, attenuation, block.mainLightOcclusion);
    }
    else
    {
        // Zeroed so that a main light set for an earlier object does not light this one.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// For blocks built with the vertex-lit flag: it reads from the start of the pointer list, where
// other blocks keep their pixel lights.
void CollectVertexLitLights(const ForwardLightBlock& block, GlobalShaderState& context, GfxDevice& device)
{
    LightShaderRecord records[kMaxVertexLitLights];
    const int32_t available = std::min(block.vertexLightCount, kMaxVertexLitLights);
    const VisibleLightEntry* const* lights = block.GetLights();
    const float* occlusion = block.GetLightOcclusion();
    int32_t count = 0;
    for (int32_t i = 0; i < available; ++i)
    {
        if (lights[i] == nullptr || lights[i]->lightData == nullptr)
            continue;
        // `count` advances only for usable lights, so the records stay packed even when an entry
        // is skipped.
        LightShaderRecord& record = records[count++];
        // Copied before scaling, because the record belongs to light data shared by other objects.
        record = lights[i]->lightData->m_ShaderRecord;
        const float scale = lights[i]->fade * occlusion[i];
        record.color = Vector4f(record.color.x * scale, record.color.y * scale, record.color.z * scale, 1.0f);
    }
    SetupVertexLitLights(count, records, context, device);
}

void SetupVertexLitLights(int32_t count, const LightShaderRecord* lights, GlobalShaderState& context, GfxDevice& device)
{
    count = std::max(0, std::min(count, kMaxVertexLitLights));
    static const char* const kColor[kMaxVertexLitLights] = {"vezoz_LightColor0", "vezoz_LightColor1", "vezoz_LightColor2",
                                                           "vezoz_LightColor3", "vezoz_LightColor4", "vezoz_LightColor5",
                                                           "vezoz_LightColor6", "vezoz_LightColor7"};
    static const char* const kPosition[kMaxVertexLitLights] = {
        "vezoz_LightPosition0", "vezoz_LightPosition1", "vezoz_LightPosition2", "vezoz_LightPosition3",
        "vezoz_LightPosition4", "vezoz_LightPosition5", "vezoz_LightPosition6", "vezoz_LightPosition7"};
    static const char* const kSpot[kMaxVertexLitLights] = {
        "vezoz_SpotDirection0", "vezoz_SpotDirection1", "vezoz_SpotDirection2", "vezoz_SpotDirection3",
        "vezoz_SpotDirection4", "vezoz_SpotDirection5", "vezoz_SpotDirection6", "vezoz_SpotDirection7"};
    static const char* const kAtten[kMaxVertexLitLights] = {"vezoz_LightAtten0", "vezoz_LightAtten1", "vezoz_LightAtten2",
                                                           "vezoz_LightAtten3", "vezoz_LightAtten4", "vezoz_LightAtten5",
                                                           "vezoz_LightAtten6", "vezoz_LightAtten7"};
    // Positions and directions are moved into view space with the device's current view matrix, so
    // that must be set before this call.
    const Matrix4x4f view = device.GetBuiltinParamValues().matrices[kShaderMatView];
    bool anySpot = false;
    bool anyPositional = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const LightShaderRecord& light = lights[i];
        SetBuiltinVector(device, kColor[i], light.color);
        const Vector3f p(light.positionOrDirection.x, light.positionOrDirection.y, light.positionOrDirection.z);
        if (light.type == kLightDirectional)
        {
            const Vector3f d = view.MultiplyVector3(p);
            // Directions are only rotated, then negated to point towards the light; w is 0 for
            // them and 1 for positions.
            SetBuiltinVector(device, kPosition[i], Vector4f(-d.x, -d.y, -d.z, 0.0f));
        }
        else
        {
            const Vector3f q = view.MultiplyPoint3(p);
            SetBuiltinVector(device, kPosition[i], Vector4f(q.x, q.y, q.z, 1.0f));
            anyPositional = true;
        }
        const float rangeSquared = light.range * light.range;
        if (light.spotAngle > 0.0f)
        {
            const Vector3f s = view.MultiplyVector3(Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
            SetBuiltinVector(device, kSpot[i], Vector4f(-s.x, -s.y, -s.z, 0.0f));
            // The full cone angle, turned from degrees into radians.
            const float angle = light.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
            const float outer = std::cos(angle * 0.5f);
            // The cosine at half the cone's half-angle minus the cosine at its edge. For a 60
            // degree spot this is 0.966 - 0.866 = 0.1, so the scale passed below is about 10 and
            // (cosine - outer) * scale runs from 0 at the edge to 1 at 15 degrees.
            const float difference = std::cos(angle * 0.25f) - outer;
            // For a very narrow cone both cosines can round to the same value; the scale then
            // falls back to 1 instead of dividing by zero.
            SetBuiltinVector(device, kAtten[i],
                             Vector4f(outer, difference != 0.0f ? 1.0f / difference : 1.0f, light.attenuationFactor, rangeSquared));
            anySpot = true;
        }
        else
        {
            SetBuiltinVector(device, kSpot[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
            // Neutral cone values: (cosine - -1) * 1 is at least 1 for a cosine of zero or more,
            // so lights without a cone can go through the same spot formula.
            SetBuiltinVector(device, kAtten[i], Vector4f(-1.0f, 1.0f, light.attenuationFactor, rangeSquared));
        }
    }
    // Leftover slots get black and a unit direction, so they add no light but still hold a vector
    // that can be normalised. Their spot and attenuation vectors are not touched.
    for (int32_t i = count; i < kMaxVertexLitLights; ++i)
    {
        SetBuiltinVector(device, kColor[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetBuiltinVector(device, kPosition[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    SetBuiltinVector(device, "vezoz_VertexLightParams", Vector4f((float)count, 0.0f, 1.0f, 0.0f));
    // Clears the whole run of light keywords first, which relies on the enum keeping them
    // contiguous between these two.
    for (int32_t bit = kLightKeywordSpot; bit <= kLightKeywordPointCookie; ++bit)
        context.keywords.Disable(bit);
    // One spot light is enough to select the spot keyword for the whole set; the neutral cone
    // values above let the other lights share it. With directional lights only, neither keyword is
    // set.
    if (anySpot)
        context.keywords.Enable(kLightKeywordSpot);
    else if (anyPositional)
        context.keywords.Enable(kLightKeywordPoint);
}
