/*
 * Records which texture and sampler each stage has in each slot and hands an encoder just the span
 * of slots that changed. SetTexture fills the slots and widens two spans per stage, one since the
 * last apply and one since the last reset; ApplyStage binds the span it is asked for. Texture
 * slots hold references of their own, while sampler states belong to a cache keyed by description
 * and last until the destructor. Changed sampler parameters go into the texture's entry and reach
 * a slot when the texture is next set.
 */
#include <algorithm>
#include <cstdio>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

namespace MetalTextureBindingFile
{
    uint32_t MinMagFilter(uint8_t mode)
    {
        return mode == 0 ? 0u : 1u;
    }
    uint32_t MipFilter(uint8_t mode)
    {
        // Mode 2 blends between mip levels and the other modes pick the nearest one. The values
        // are Metal's own, where 0 would turn mips off.
        return mode == 2 ? 2u : 1u;
    }
    uint32_t AddressMode(uint8_t wrap)
    {
        switch (wrap)
        {
            case 0: return 2; // repeat
            case 1: return 0; // clamp to edge
            default: return 3; // mirror repeat
        }
    }
}

using namespace MetalTextureBindingFile;

void TextureStateMetal::Range::Mark(int32_t slot)
{
    // One span stands for all changes: marking 2 and then 7 gives 2 to 7, and slots 3 to 6 are
    // bound again with what they already hold.
    if (Empty())
    {
        lowest = slot;
        highest = slot;
        return;
    }
    lowest = std::min(lowest, slot);
    highest = std::max(highest, slot);
}

TextureStateMetal::TextureStateMetal()
{
    m_Pending.reserve(4);
}

TextureStateMetal::~TextureStateMetal()
{
    // The slots let go first, so that no slot still points at a sampler when the cache releases
    // them below.
    ClearStages(0, kStages - 1);
    for (std::pair<mtl::Texture*, uint32_t>& pending : m_Pending)
        pending.first->release();
    m_Pending.clear();
    metal::Release(m_DefaultEntry.texture);
    for (auto& cached : m_Samplers)
        cached.second->release();
    m_Samplers.clear();
}

const TextureMetal& TextureStateMetal::GetDefaultEntry()
{
    // Made on first use, once there is a Metal device. Until then, or if creation fails, the entry
    // has no texture and the next call tries again.
    if (m_DefaultEntry.texture == nullptr && GetMetalDeviceObject() != nullptr)
    {
        mtl::TextureDescriptor d;
        d.textureType = mtl::TextureType2D;
        d.pixelFormat = mtl::PixelFormatRGBA8Unorm;
        d.width = 4;
        d.height = 4;
        d.mipmapLevelCount = 1;
        m_DefaultEntry.texture = GetMetalDeviceObject()->newTextureWithDescriptor(d);
        if (m_DefaultEntry.texture != nullptr)
        {
            const uint8_t black[64] = {};
            // Rows of 4 texels at 4 bytes make the 16 bytes per row, and 4 rows the 64 bytes of
            // zeros, so alpha is 0 too.
            m_DefaultEntry.texture->replaceRegion(mtl::MakeRegion(0, 0, 4, 4), 0, black, 16);
        }
        m_DefaultEntry.sampler = MetalSamplerDesc();
        m_DefaultEntry.sampler.wrapU = m_DefaultEntry.sampler.wrapV = m_DefaultEntry.sampler.wrapW = 1;
    }
    return m_DefaultEntry;
}

// Returns a state the cache owns, so callers must not release it. A failed creation gives null and
// is not remembered, which lets a later call try again.
mtl::SamplerState* TextureStateMetal::GetSampler(const MetalSamplerDesc& desc)
{
    auto found = m_Samplers.find(desc.Key());
    if (found != m_Samplers.end())
        return found->second;
    mtl::SamplerDescriptor d;
    d.minFilter = d.magFilter = MinMagFilter(desc.filterMode);
    d.mipFilter = MipFilter(desc.filterMode);
    // Level 0 leaves the descriptor's default, and anything above 16, Metal's highest, is lowered
    // to 16.
    if (desc.anisoLevel != 0)
        d.maxAnisotropy = std::min<uint32_t>(desc.anisoLevel, 16);
    d.sAddressMode = AddressMode(desc.wrapU);
    d.tAddressMode = AddressMode(desc.wrapV);
    d.rAddressMode = AddressMode(desc.wrapW);
    char label[64];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", desc.filterMode, desc.wrapU, desc.wrapV, desc.wrapW);
    d.label = label;
    mtl::SamplerState* sampler = GetMetalDeviceObject()->newSamplerStateWithDescriptor(d);
    if (sampler == nullptr)
        return nullptr;
    sampler->setLabel(label);
    m_Samplers.emplace(desc.Key(), sampler);
    return sampler;
}

// A negative slot leaves out that half of the binding, and a negative mip level binds the whole
// texture. False comes back just for id 0 without an entry, and then the slots stay as they were.
bool TextureStateMetal::SetTexture(int32_t stage, int32_t textureSlot, int32_t samplerSlot, int32_t mipLevel, TextureID texture)
{
    // Ids out of range are reported by the look-up and bind the default.
    const TextureMetal* entry = metal::GetTextureEntry(texture.m_ID);
    if (entry == nullptr)
    {
        if (texture.m_ID == 0)
            return false;
        entry = &GetDefaultEntry();
    }
    if (stage < 0 || stage >= kStages)
        return true;
    if (textureSlot >= 0 && textureSlot < kTextureSlots)
    {
        mtl::Texture* bound = entry->texture;
        mtl::Texture* view = nullptr;
        // A shader that writes to a texture addresses one mip level, so a view of that level with
        // all its slices is bound. Where views are not supported the whole texture is bound
        // instead.
        if (bound != nullptr && mipLevel >= 0 && (bound->usage() & mtl::TextureUsageShaderWrite) != 0 &&
            GetGraphicsCaps().metal.hasTextureViews)
        {
            view = bound->newTextureViewWithPixelFormat(bound->pixelFormat(), bound->textureType(), (uint32_t)mipLevel, 1, 0,
                                                        MetalTextureSliceCount(*bound));
            bound = view;
        }
        // A new view never equals the slot's texture, which is still held, so setting a mip level
        // again marks the slot each time.
        if (m_Textures[stage][textureSlot] != bound)
        {
            metal::Assign(m_Textures[stage][textureSlot], bound);
            m_TextureRanges[stage][kSinceApply].Mark(textureSlot);
            m_TextureRanges[stage][kSinceReset].Mark(textureSlot);
        }
        // The slot took its own reference in Assign, so the one from creating the view is dropped,
        // and that has to come after the Assign.
        if (view != nullptr)
            view->release();
    }
    if (samplerSlot >= 0 && samplerSlot < kSamplerSlots)
    {
        // The same texture can bring a different sampler once its parameters were changed, so
        // descriptions are compared rather than ids. The null check retries a sampler that could
        // not be created.
        if (m_SamplerDescs[stage][samplerSlot] == entry->sampler && m_BoundSamplers[stage][samplerSlot] != nullptr)
            return true;
        m_SamplerDescs[stage][samplerSlot] = entry->sampler;
        // The cache owns the sampler states; the slots only point at them.
        m_BoundSamplers[stage][samplerSlot] = GetSampler(entry->sampler);
        m_SamplerRanges[stage][kSinceApply].Mark(samplerSlot);
        m_SamplerRanges[stage][kSinceReset].Mark(samplerSlot);
    }
    return true;
}

// Encoder kind 0 is compute, 1 the vertex side of a render encoder and any other value its
// fragment side. The untyped pointer is cast on that basis alone, so kind and encoder must agree.
void TextureStateMetal::ApplyStage(int32_t stage, int32_t encoderKind, void* encoder, RangeKind range)
{
    if (stage < 0 || stage >= kStages || encoder == nullptr)
        return;
    mtl::ComputeCommandEncoder* compute = encoderKind == 0 ? static_cast<mtl::ComputeCommandEncoder*>(encoder) : nullptr;
    mtl::RenderCommandEncoder* render = encoderKind != 0 ? static_cast<mtl::RenderCommandEncoder*>(encoder) : nullptr;
    const Range& textures = m_TextureRanges[stage][range];
    if (!textures.Empty())
    {
        const int32_t first = textures.lowest;
        // Both ends are included: a span from 2 to 7 is 6 slots, starting at slot 2.
        const int32_t count = textures.highest - textures.lowest + 1;
        mtl::Texture* const* slots = &m_Textures[stage][first];
        if (count == 1)
        {
            if (compute != nullptr)
                compute->setTexture(slots[0], first);
            else if (encoderKind == 1)
                render->setVertexTexture(slots[0], first);
            else
                render->setFragmentTexture(slots[0], first);
        }
        else if (compute != nullptr)
            compute->setTextures(slots, first, count);
        else if (encoderKind == 1)
            render->setVertexTextures(slots, first, count);
        else
            render->setFragmentTextures(slots, first, count);
    }
    const Range& samplers = m_SamplerRanges[stage][range];
    if (!samplers.Empty())
    {
        const int32_t first = samplers.lowest;
        const int32_t count = samplers.highest - samplers.lowest + 1;
        mtl::SamplerState* const* slots = &m_BoundSamplers[stage][first];
        if (count == 1 || GetGraphicsCaps().metal.vendorNVIDIA)
        {
            // Some drivers take sampler ranges wrongly: one slot at a time.
            for (int32_t i = 0; i < count; ++i)
            {
                // The span can cover slots that were never given a sampler.
                if (slots[i] == nullptr)
                    continue;
                if (compute != nullptr)
                    compute->setSamplerState(slots[i], first + i);
                else if (encoderKind == 1)
                    render->setVertexSamplerState(slots[i], first + i);
                else
                    render->setFragmentSamplerState(slots[i], first + i);
            }
        }
        else if (compute != nullptr)
            compute->setSamplerStates(slots, first, count);
        else if (encoderKind == 1)
            render->setVertexSamplerStates(slots, first, count);
        else
            render->setFragmentSamplerStates(slots, first, count);
    }
    // The tessellation kernel applies stage 1 to a compute encoder. Clearing the span then would
    // lose those changes for the vertex stage of the draw that follows.
    if (encoderKind == stage)
    {
        m_TextureRanges[stage][kSinceApply] = Range();
        m_SamplerRanges[stage][kSinceApply] = Range();
    }
}

void TextureStateMetal::ClearStages(int32_t first, int32_t last)
{
    // Bounds are clamped to the stages that exist, so a wider range is harmless and a reversed one
    // does nothing.
    for (int32_t stage = std::max(first, 0); stage <= std::min(last, kStages - 1); ++stage)
    {
        for (mtl::Texture*& texture : m_Textures[stage])
            metal::Release(texture);
        for (int32_t i = 0; i < kSamplerSlots; ++i)
        {
            m_BoundSamplers[stage][i] = nullptr;
            m_SamplerDescs[stage][i] = MetalSamplerDesc();
        }
        // The emptied slots are not marked, so ApplyStage does not send the clearing to an
        // encoder; bindings already made there stay.
        m_TextureRanges[stage][0] = m_TextureRanges[stage][1] = Range();
        m_SamplerRanges[stage][0] = m_SamplerRanges[stage][1] = Range();
    }
}

// ---------------------------------------------------------------------------
// The device's binding operations.

void GfxDeviceMetalBase::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* textures)
{
    TextureStateMetal* state = GetMetalTextureState();
    if (state == nullptr || textures == nullptr)
        return;
    // The unit is both the texture slot and, within the sampler slots, the sampler slot.
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t unit = textures[i].unit;
        state->SetTexture(shaderStage, unit, unit < TextureStateMetal::kSamplerSlots ? unit : -1, -1, textures[i].texture);
    }
    // Stage and encoder kind are the same number here, so the span is cleared once bound. Compute
    // textures, and those set with no render encoder open, stay recorded for a later ApplyStage.
    if (m_Command.renderEncoder != nullptr && (shaderStage == 1 || shaderStage == 2))
        state->ApplyStage(shaderStage, shaderStage, m_Command.renderEncoder, TextureStateMetal::kSinceApply);
}

void GfxDeviceMetal::SetTextureSamplerParams(TextureID texture, const GfxSamplerParams* sampler)
{
    TextureMetal* entry = metal::GetTextureEntry(texture.m_ID);
    if (entry == nullptr || sampler == nullptr)
        return;
    // This changes the entry alone. Slots that already hold the texture keep their sampler until
    // SetTexture runs for them again and finds the description different.
    entry->sampler.filterMode = (uint8_t)sampler->filter;
    entry->sampler.wrapU = (uint8_t)sampler->wrapU;
    entry->sampler.wrapV = (uint8_t)sampler->wrapV;
    entry->sampler.wrapW = (uint8_t)sampler->wrapW;
    entry->sampler.anisoLevel = (uint8_t)sampler->anisotropy;
    // The parameters' flag: whether the texture has mips to sample.
    if (sampler->hasMips)
        entry->sampler.samplerFlags |= 1;
    else
        entry->sampler.samplerFlags &= (uint8_t)~1;
}
