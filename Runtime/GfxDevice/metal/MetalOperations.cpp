// The small operations of the Metal device: viewport, render targets and
// native render passes.

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    constexpr uint32_t kStoreDontCare = 3;
    constexpr uint32_t kMetalMaxColorAttachments = 8;

    // The targets of two setups, not their actions.
    bool SameTargets(const RenderTargetSetup& a, const RenderTargetSetup& b)
    {
        // Compares every slot, also those past colorCount, so a surface left in an unused slot
        // makes two setups differ.
        for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
            if (a.color[i] != b.color[i])
                return false;
        return a.depth == b.depth && a.colorCount == b.colorCount && a.mipLevel == b.mipLevel && a.cubemapFace == b.cubemapFace &&
               a.depthSlice == b.depthSlice;
    }

    // Field i of a remap word: the attachment index, renumbered without the depth attachment.
    uint32_t RemapWord(const dynamic_array<int32_t>& indices, bool inputs, int32_t depthIndex)
    {
        uint32_t word = 0;
        for (uint32_t i = 0; i < 8; ++i)
        {
            // A slot past the end of the list keeps its own number and is not renumbered.
            uint32_t field = i;
            if (i < indices.size())
            {
                field = (uint32_t)indices[i];
                if (inputs && (int32_t)field == depthIndex)
                    field = 7;
                // Unsigned: without a depth attachment nothing is above it.
                if (field > (uint32_t)depthIndex)
                    field -= 1;
            }
            // Four bits a slot, slot 0 lowest. Colours {2, 0} with depth attachment 1 become 1 and
            // 0, and the unlisted slots fill the rest: 0x76543201.
            word |= (field & 0xF) << (4 * i);
        }
        return word;
    }
}

void GfxDeviceMetalBase::SetViewport(const RectInt& rect)
{
    RectInt flipped = rect;
    FlipRectForSurface(m_Command.setup.color[0], flipped);
    // Single-pass stereo sets the per-eye viewports itself.
    if (RenderState().singlePassStereo == kSinglePassStereoSideBySide)
    {
        // Only recorded here, and unflipped; SetViewportImpl is not called in this mode.
        m_Command.viewport = rect;
        return;
    }
    SetViewportImpl(flipped);
}

// The per-eye scissor, flipped as the viewport is; the per-eye viewport is
// given as it applies.
void GfxDeviceMetalBase::StereoApplyScissorRect(const RectInt& rect)
{
    RectInt flipped = rect;
    FlipRectForSurface(m_Command.setup.color[0], flipped);
    SetScissorImpl(flipped);
}

void GfxDeviceMetalBase::SetRenderTargets(const RenderTargetSetup* setup)
{
    if (setup == nullptr)
        return;
    RenderTargetSetup& active = m_Command.setup;
    if (!SameTargets(*setup, active))
    {
        // The null arguments are the clear colours and the depth-stencil clear values, which only
        // BeginRenderPass supplies.
        SetRenderTargetsImpl(*setup, nullptr, nullptr);
        SplitCommandBuffer();
        return;
    }
    // The same targets: only the actions are taken over, and a store the
    // pass already gave up stays given up.
    RenderTargetSetup next = *setup;
    // The second bound keeps the index inside the fixed-size arrays whatever colorCount says.
    for (uint32_t i = 0; i < next.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        if (active.colorStoreAction[i] == kStoreDontCare)
            next.colorStoreAction[i] = kStoreDontCare;
    if (active.depthStoreAction == kStoreDontCare)
        next.depthStoreAction = kStoreDontCare;
    // Load actions are taken as given. Nothing is bound again and the command buffer is not split.
    active = next;
}

void GfxDeviceMetalBase::BeginRenderPass(const RenderPassSetup* pass)
{
    if (pass == nullptr)
        return;
    const int32_t depthIndex = pass->depthAttachment;
    // Counted before anything is changed, so a refused pass leaves the targets, depth index and
    // remap as they were. The limit also keeps clearColors in bounds below. Depth is not counted:
    // nine attachments pass if one of them is the depth.
    uint32_t colors = 0;
    for (size_t j = 0; j < pass->attachments.size(); ++j)
        colors += (int32_t)j != depthIndex ? 1 : 0;
    if (colors > kMetalMaxColorAttachments)
    {
        ErrorString("BeginRenderPass: Metal takes at most 8 colour attachments");
        return;
    }
    RenderTargetSetup setup;
    ColorRGBAf clearColors[kMetalMaxColorAttachments];
    for (ColorRGBAf& c : clearColors)
        c = ColorRGBAf(0, 0, 0, 0);
    float depthStencil[2] = {0.0f, 0.0f};
    // Must be set before the NextSubPass call at the end, which renumbers attachments by it.
    m_RenderPassDepthIndex = depthIndex;
    for (size_t j = 0; j < pass->attachments.size(); ++j)
    {
        const RenderPassAttachment& a = pass->attachments[j];
        if ((int32_t)j == depthIndex)
        {
            setup.depth = a.surface;
            setup.depthLoadAction = (uint8_t)a.loadAction;
            setup.depthStoreAction = (uint8_t)a.storeAction;
            depthStencil[0] = a.clearValue[0];
            depthStencil[1] = a.clearValue[1];
            continue;
        }
        // Colours are packed in order with the depth left out: for colour, depth, colour the slots
        // are 0 and 1. RemapWord lowers the indices above the depth by one to match, so the two
        // must change together.
        const uint32_t c = setup.colorCount++;
        setup.color[c] = a.surface;
        setup.colorLoadAction[c] = (uint8_t)a.loadAction;
        setup.colorStoreAction[c] = (uint8_t)a.storeAction;
        clearColors[c] = ColorRGBAf(a.clearValue[0], a.clearValue[1], a.clearValue[2], a.clearValue[3]);
    }
    if (!pass->attachments.empty())
    {
        const RenderPassAttachment& first = pass->attachments[0];
        // A setup has a single mip level, face and slice, so the first attachment's apply to all,
        // even when it is the depth.
        setup.mipLevel = first.GetMipLevel();
        setup.cubemapFace = first.GetCubemapFace();
        setup.depthSlice = first.GetDepthSlice();
    }
    SetRenderTargetsImpl(setup, clearColors, depthStencil);
    SplitCommandBuffer();
    NextSubPass();
}

void GfxDeviceMetalBase::NextSubPass()
{
    m_AttachmentRemap = 0;
    // Reads the device's render pass state, not the argument of BeginRenderPass, so setup and
    // subpass index must already describe the current pass when this runs.
    const RenderPassSetup& pass = GetRenderPassState().setup;
    const int32_t index = GetCurrentSubpass();
    if (index < 0 || index >= (int32_t)pass.subPasses.size())
    {
        // Outside the list of subpasses, as in a pass that has none, attachments keep their own
        // numbers.
        m_AttachmentRemap = kIdentityRemap;
        return;
    }
    const RenderSubPass& sub = pass.subPasses[index];
    // Colours take the high 32 bits and inputs the low 32. The cast comes before the shift because
    // shifting a 32-bit value by 32 is undefined.
    m_AttachmentRemap = (uint64_t)RemapWord(sub.colors, false, m_RenderPassDepthIndex) << 32 | RemapWord(sub.inputs, true, m_RenderPassDepthIndex);
}

void GfxDeviceMetalBase::EndRenderPass()
{
    // Later draws outside a pass must not inherit the last subpass's numbering. The targets and
    // m_RenderPassDepthIndex are left as they are.
    m_AttachmentRemap = kIdentityRemap;
}
