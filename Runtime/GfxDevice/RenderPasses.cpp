/*
 * Runs a render pass as a series of ordinary render-target changes. RenderPassBegin checks the
 * setup, copies it into the device's pass state and selects subpass 0; the base BeginRenderPass
 * then works out the load and store actions of every subpass and binds the first through
 * NextSubPass. ValidateNextSubPass moves the index on and binds the next one, and
 * ValidateEndRenderPass has the resolves done and sets the index to -1, the value that means no
 * pass is open. The copied setup and the actions must stay in the pass state from begin to end,
 * because the later steps read them there.
 */
#include "Runtime/GfxDevice/RenderPasses.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Indexed by an input's position in its subpass's list, not by its attachment index.
    const char* const kFramebufferFetchInputNames[kMaxSupportedRenderTargets] = {
        "_VezozFBInput0", "_VezozFBInput1", "_VezozFBInput2", "_VezozFBInput3",
        "_VezozFBInput4", "_VezozFBInput5", "_VezozFBInput6", "_VezozFBInput7",
    };

    // A signed field of the packed attachment target.
    int32_t SignedBits(uint32_t word, int32_t shift, int32_t bits)
    {
        // The left shift drops the bits above the field and the arithmetic right shift copies the
        // field's top bit downwards. For the mip field (shift 20, 8 bits), 0x0FF00000 becomes
        // 0xFF000000 and then -1.
        return (int32_t)(word << (32 - shift - bits)) >> (32 - bits);
    }

    // What the whole pass does with one attachment. It has to be gathered over all subpasses
    // before the actions of any one of them can be chosen.
    struct AttachmentUsage
    {
        // Starts above any real subpass index, so that the first std::min against a subpass
        // replaces it.
        int32_t firstUse = 0x7FFFFFF;
        int32_t lastUse = 0;
        bool readAsInput = false;
    };

    // Only the first subpass that draws to an attachment may clear or discard it; the later ones
    // must load what earlier ones drew. A cleared colour used in subpasses 1 and 3 has firstUse 1,
    // so it gets clear in 1 and load in 3. An action other than clear or don't-care passes through
    // unchanged.
    int32_t LoadActionFor(int32_t action, const AttachmentUsage& usage, int32_t subPass)
    {
        if (action == kRenderBufferLoadClear)
            return usage.firstUse >= subPass ? kRenderBufferLoadClear : kRenderBufferLoadLoad;
        if (action == kRenderBufferLoadDontCare)
            return usage.firstUse < subPass ? kRenderBufferLoadLoad : kRenderBufferLoadDontCare;
        return action;
    }

    // Resolves happen once, when the pass ends; inside it every subpass stores.
    int32_t StoreActionFor(int32_t action, const AttachmentUsage& usage, int32_t subPass)
    {
        if (action == kRenderBufferStoreResolve || action == kRenderBufferStoreStoreAndResolve)
            return kRenderBufferStoreStore;
        if (action == kRenderBufferStoreDontCare)
            return (usage.firstUse >= subPass && !usage.readAsInput) ? kRenderBufferStoreDontCare : kRenderBufferStoreStore;
        return action;
    }
}

uint32_t RenderPassAttachment::GetClearStencil() const
{
    uint32_t stencil;
    // The stencil is kept as raw bits in a float slot, and memcpy moves them without a numeric
    // conversion. A colour attachment uses the same slot for its green value, so the result means
    // something for a depth attachment only.
    std::memcpy(&stencil, &clearValue[1], sizeof(stencil));
    return stencil;
}

void RenderPassAttachment::SetClearStencil(uint32_t stencil)
{
    std::memcpy(&clearValue[1], &stencil, sizeof(stencil));
}

int32_t RenderPassAttachment::GetDepthSlice() const { return SignedBits(target, 0, 20); }
int32_t RenderPassAttachment::GetMipLevel() const { return SignedBits(target, 20, 8); }
int32_t RenderPassAttachment::GetCubemapFace() const { return SignedBits(target, 28, 4); }

void RenderPassAttachment::SetTarget(int32_t depthSlice, int32_t mipLevel, int32_t cubemapFace)
{
    // Each value is cut to its field: 20 bits of slice, 8 of mip, 4 of face. The getters
    // sign-extend, so -1 survives the round trip, but values outside -524288 to 524287, -128 to
    // 127 and -8 to 7 come back changed. Slice -1, mip 2, face 3 pack to 0x302FFFFF.
    target = ((uint32_t)depthSlice & 0xFFFFFu) | (((uint32_t)mipLevel & 0xFFu) << 20) | (((uint32_t)cubemapFace & 0xFu) << 28);
}

const char* GetFramebufferFetchInputName(int32_t index)
{
    return (index >= 0 && index < kMaxSupportedRenderTargets) ? kFramebufferFetchInputNames[index] : nullptr;
}

void GfxDevice::SetRenderTargetPlacement(int32_t cubemapFace, int32_t mipLevel, int32_t depthSlice)
{
    GfxRenderStateValues& state = RenderState();
    state.renderTargetFace = cubemapFace;
    state.renderTargetMip = mipLevel;
    state.renderTargetSlice = depthSlice;
    state.stateDirty = 1;
}

GfxRenderPassState& GfxDevice::GetRenderPassState()
{
    // Made on first request, so a device that never runs a pass carries no pass state. The object
    // is built by placement new in labelled memory, so a plain delete must not be used to free it.
    if (m_RenderPass == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(GfxRenderPassState), kMemGfxDevice, alignof(GfxRenderPassState));
        m_RenderPass = new (memory) GfxRenderPassState();
    }
    return *m_RenderPass;
}

void ValidateSetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup)
{
    // Both checks come before any change to the device, so a refused setup leaves the current
    // targets and placement as they were. Null colour entries are let through.
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxSupportedRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    // The placement is recorded first, so that it is already in the render state when the targets
    // are set.
    device.SetRenderTargetPlacement(setup.cubemapFace, setup.mipLevel, setup.depthSlice);
    device.SetRenderTargets(&setup);
}

bool ValidateBeginRenderPass(const RenderPassSetup& setup)
{
    if (setup.attachments.empty())
    {
        ErrorString("BeginRenderPass: No attachments specified");
        return false;
    }
    if (setup.subPasses.empty())
    {
        ErrorString("BeginRenderPass: No subpasses specified");
        return false;
    }
    // These hold the reference size and sample count that the other attachments are compared with.
    int32_t width = 0, height = 0, samples = 0;
    for (size_t i = 0; i < setup.attachments.size(); ++i)
    {
        const RenderSurfaceBase* surface = setup.attachments[i].surface;
        if (surface == nullptr)
        {
            ErrorString("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        // A reference with a zero side is replaced by the next attachment. With sizes 0x0,
        // 1920x1080 and 1280x720, the second becomes the reference and the third is refused.
        if (i == 0 || width == 0 || height == 0)
        {
            width = surface->width;
            height = surface->height;
            samples = surface->samples;
            continue;
        }
        // A surface without a size is not compared at all, not even by its sample count.
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != width || surface->height != height)
        {
            ErrorString(FormatString("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d",
                                     width, height, (int)surface->width, (int)surface->height, (int)i));
            return false;
        }
        if (surface->samples != samples)
        {
            ErrorString("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    const int32_t attachmentCount = (int32_t)setup.attachments.size();
    // Only -1 means a pass without depth; other negative indices are refused below.
    if (setup.depthAttachment != -1)
    {
        // An index past the list is refused with the same message as a colour
        // surface: there is no depth surface there to use.
        if (setup.depthAttachment < 0 || setup.depthAttachment >= attachmentCount ||
            setup.attachments[setup.depthAttachment].surface->colorSurface)
        {
            ErrorString("BeginRenderPass: Cannot use color surface as depth attachment");
            return false;
        }
    }
    for (const RenderSubPass& subPass : setup.subPasses)
    {
        for (int32_t index : subPass.colors)
        {
            if (index < 0 || index >= attachmentCount || !setup.attachments[index].surface->colorSurface)
            {
                ErrorString("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
        // Inputs may be colour or depth surfaces, so only their range matters.
        for (int32_t index : subPass.inputs)
        {
            if (index < 0 || index >= attachmentCount)
            {
                ErrorString("BeginRenderPass: Input attachment index out of range");
                return false;
            }
        }
    }
    return true;
}

void RenderPassBegin(GfxDevice& device, const RenderPassSetup& setup)
{
    // A refused setup returns before the pass state or the subpass index is touched.
    if (!ValidateBeginRenderPass(setup))
        return;
    GfxRenderPassState& state = device.GetRenderPassState();
    // The caller may pass the state's own setup, in which case there is nothing to copy. Otherwise
    // the lists are copied, since later subpasses read them from the state after this call has
    // returned.
    if (&setup != &state.setup)
    {
        state.setup.subPasses = setup.subPasses;
        state.setup.attachments = setup.attachments;
    }
    state.setup.depthAttachment = setup.depthAttachment;
    // Must come before BeginRenderPass, whose base body ends by binding the subpass this index
    // names.
    device.SetCurrentSubpass(0);
    device.BeginRenderPass(&setup);
}

void ValidateNextSubPass(GfxDevice& device)
{
    const int32_t current = device.GetCurrentSubpass();
    if (current == -1)
    {
        ErrorString("NextSubPass: Not inside a renderpass");
        return;
    }
    const int32_t next = current + 1;
    // The index is stored before the device call because NextSubPass reads it to find its subpass.
    // It moves on even when no subpass is left: in a pass of two, a call made in subpass 1 sets it
    // to 2 and reports the error, and the pass still counts as open until it is ended.
    device.SetCurrentSubpass(next);
    if (next < (int32_t)device.GetRenderPassState().setup.subPasses.size())
        device.NextSubPass();
    else
        ErrorString("NextSubPass: Already at the last subpass");
}

void ValidateEndRenderPass(GfxDevice& device)
{
    if (device.GetCurrentSubpass() == -1)
    {
        ErrorString("EndRenderPass: Not inside a renderpass");
        return;
    }
    // The index is reset only after the device has finished, so the pass still counts as open
    // while its resolves run.
    device.EndRenderPass();
    device.SetCurrentSubpass(-1);
}

// The base bodies.

void GfxDevice::BeginRenderPass(const RenderPassSetup* setup)
{
    // Works in two sweeps: the first records how each attachment is used, the second turns that
    // into actions for each subpass. The indices are used unchecked, so the setup must have passed
    // ValidateBeginRenderPass.
    const size_t attachmentCount = setup->attachments.size();
    const int32_t subPassCount = (int32_t)setup->subPasses.size();
    dynamic_array<AttachmentUsage> usage(attachmentCount, kMemTempAlloc);
    // Depth has one attachment for the whole pass and counts as used from subpass 0. A requested
    // clear therefore happens there, and every later subpass loads.
    if (setup->depthAttachment >= 0)
    {
        usage[setup->depthAttachment].firstUse = 0;
        usage[setup->depthAttachment].lastUse = subPassCount - 1;
    }
    for (int32_t j = 0; j < subPassCount; ++j)
    {
        const RenderSubPass& subPass = setup->subPasses[j];
        // Reading as an input does not move firstUse; only drawing to a colour does.
        for (int32_t index : subPass.inputs)
            usage[index].readAsInput = true;
        for (int32_t index : subPass.colors)
        {
            usage[index].firstUse = std::min(usage[index].firstUse, j);
            usage[index].lastUse = std::max(usage[index].lastUse, j);
        }
    }

    // Kept in the pass state rather than locally, because NextSubPass picks up the entry for its
    // index each time.
    dynamic_array<SubPassActions>& actions = GetRenderPassState().actions;
    actions.resize(subPassCount);
    for (int32_t j = 0; j < subPassCount; ++j)
    {
        const RenderSubPass& subPass = setup->subPasses[j];
        SubPassActions& out = actions[j];
        out.colorLoadActions.resize(subPass.colors.size());
        out.colorStoreActions.resize(subPass.colors.size());
        for (size_t i = 0; i < subPass.colors.size(); ++i)
        {
            const int32_t index = subPass.colors[i];
            const RenderPassAttachment& attachment = setup->attachments[index];
            out.colorLoadActions[i] = LoadActionFor(attachment.loadAction, usage[index], j);
            out.colorStoreActions[i] = StoreActionFor(attachment.storeAction, usage[index], j);
        }
        if (setup->depthAttachment >= 0)
        {
            const RenderPassAttachment& depth = setup->attachments[setup->depthAttachment];
            out.depthLoadAction = LoadActionFor(depth.loadAction, usage[setup->depthAttachment], j);
            out.depthStoreAction = StoreActionFor(depth.storeAction, usage[setup->depthAttachment], j);
        }
    }
    // Binds subpass 0, which RenderPassBegin has already selected.
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    GfxRenderPassState& state = GetRenderPassState();
    const int32_t current = GetCurrentSubpass();
    // Outside a pass, or past the last subpass, this does nothing and reports nothing;
    // ValidateNextSubPass does the reporting. The test on the actions keeps the lookup below
    // within that list too.
    if (current < 0 || current >= (int32_t)state.setup.subPasses.size() || current >= (int32_t)state.actions.size())
        return;
    const RenderSubPass& subPass = state.setup.subPasses[current];
    const SubPassActions& actions = state.actions[current];
    const dynamic_array<RenderPassAttachment>& attachments = state.setup.attachments;

    RenderTargetSetup setup;
    setup.cubemapFace = 0;
    setup.flags = kRenderTargetFlagPass;
    // Colours past the supported number of targets are left out rather than refused.
    setup.colorCount = (uint32_t)std::min<size_t>(subPass.colors.size(), kMaxSupportedRenderTargets);

    uint32_t clearFlags = 0;
    ColorRGBAf clearColor;
    float clearDepth = 0.0f;
    uint32_t clearStencil = 0;
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        const RenderPassAttachment& attachment = attachments[subPass.colors[i]];
        setup.color[i] = attachment.surface;
        setup.colorLoadAction[i] = (uint8_t)actions.colorLoadActions[i];
        setup.colorStoreAction[i] = (uint8_t)actions.colorStoreActions[i];
        if (actions.colorLoadActions[i] == kRenderBufferLoadClear)
        {
            // One clear serves every colour: the last cleared one's value.
            clearColor = ColorRGBAf(attachment.clearValue[0], attachment.clearValue[1], attachment.clearValue[2], attachment.clearValue[3]);
            clearFlags |= 1;
        }
        // One placement serves the whole target set, so the face, mip and slice come from the
        // first colour; those packed in the other attachments are not read.
        if (i == 0)
        {
            setup.mipLevel = attachment.GetMipLevel();
            setup.cubemapFace = attachment.GetCubemapFace();
            setup.depthSlice = attachment.GetDepthSlice();
        }
    }
    if (state.setup.depthAttachment >= 0)
    {
        const RenderPassAttachment& depth = attachments[state.setup.depthAttachment];
        setup.depth = depth.surface;
        setup.depthLoadAction = (uint8_t)actions.depthLoadAction;
        setup.depthStoreAction = (uint8_t)actions.depthStoreAction;
        if (actions.depthLoadAction == kRenderBufferLoadClear)
        {
            // A single load action governs depth and stencil, so the two are cleared together,
            // each with its own value.
            clearFlags |= 6;
            clearDepth = depth.GetClearDepth();
            clearStencil = depth.GetClearStencil();
        }
        if (subPass.readsDepth)
            setup.flags |= kRenderTargetFlagReadOnlyDepth;
    }
    // The targets have to be set before the clear, which works on whatever is bound.
    ValidateSetRenderTargets(*this, setup);
    if (clearFlags != 0)
        Clear(clearFlags, clearColor, clearDepth, clearStencil);

    const auto setGlobalTexture = GetGfxDeviceModuleSlots().setGlobalShaderTexture;
    const size_t inputCount = std::min<size_t>(subPass.inputs.size(), kMaxSupportedRenderTargets);
    // The k-th input goes to the k-th name: inputs {2, 0} put attachment 2's texture in
    // _VezozFBInput0 and attachment 0's in _VezozFBInput1. When the module slot is empty, no input
    // is set.
    for (size_t k = 0; k < inputCount && setGlobalTexture != nullptr; ++k)
        setGlobalTexture(GetFramebufferFetchInputName((int32_t)k), attachments[subPass.inputs[k]].surface->textureID);
}

void GfxDevice::EndRenderPass()
{
    for (const RenderPassAttachment& attachment : GetRenderPassState().setup.attachments)
    {
        // Reads the action the attachment was given, not the per-subpass ones, in which
        // StoreActionFor has replaced both resolve actions by a plain store.
        if (attachment.storeAction != kRenderBufferStoreResolve && attachment.storeAction != kRenderBufferStoreStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        // An attachment that cannot be resolved is reported and the loop goes on, so the others
        // still get their resolve.
        if (surface == nullptr || surface->resolveSurface == nullptr)
            ErrorString("Error: Attempting to resolve render surface with no resolve target specified.");
        else if (surface->samples <= 1)
            ErrorString("Error: Attempting to resolve a render surface that isn't antialiased.");
        else if (surface->colorSurface)
            ResolveColorSurface(surface, surface->resolveSurface);
        else
            ResolveDepthIntoTexture(surface, surface->resolveSurface);
    }
}

// The size and kind of the target are colour target 0's, whatever the
// targets after it are.
int32_t GfxDevice::GetActiveRenderTargetWidth()
{
    // Without a colour target 0 the width is 0, even if a depth surface is bound.
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color != nullptr ? color->width : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight()
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color != nullptr ? color->height : 0;
}

bool GfxDevice::IsActiveRenderTargetBackBuffer()
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    // No colour target 0 counts as not being the back buffer.
    return color != nullptr && color->backBuffer != 0;
}

int32_t GfxDevice::GetActiveRenderTargets(RenderSurfaceBase** outColors, RenderSurfaceBase** outDepth)
{
    // The caller's array needs room for this many entries, and outDepth must not be null, as it is
    // written unconditionally.
    const int32_t count = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < count; ++i)
        outColors[i] = GetActiveRenderColorSurface(i);
    *outDepth = GetActiveRenderDepthSurface();
    return count;
}
