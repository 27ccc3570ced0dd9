#pragma once

// Render targets and render passes. Callers set render targets only through
// ValidateSetRenderTargets and drive passes through RenderPassBegin,
// ValidateNextSubPass and ValidateEndRenderPass; the device's base bodies
// work out per subpass what is loaded, cleared, stored and resolved. The
// threaded client and the render thread call the same entries.

#include <cstdint>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;

inline constexpr int32_t kMaxSupportedRenderTargets = 8;
// Set by the pass code on every subpass's render targets.
inline constexpr uint32_t kRenderTargetFlagPass = 0x20;
// A subpass that reads depth as an input.
inline constexpr uint32_t kRenderTargetFlagReadOnlyDepth = 0x40;

struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    uint32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// One colour surface (none when null) and a depth surface, mip 0, no face:
// how a display's buffers are bound.
inline RenderTargetSetup MakeDisplayTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.color[0] = color;
    setup.depth = depth;
    return setup;
}

struct RenderPassAttachment
{
    RenderSurfaceBase* surface = nullptr;
    int32_t loadAction = kRenderBufferLoadLoad;
    int32_t storeAction = kRenderBufferStoreStore;
    // Colour: four floats; depth: the depth, then the stencil as a 32-bit word.
    float clearValue[4] = {};
    // Bits 0-19 depth slice, 20-27 mip level, 28-31 cube face, each signed.
    uint32_t target = 0;
    uint32_t reserved = 0;

    float GetClearDepth() const { return clearValue[0]; }
    uint32_t GetClearStencil() const;
    void SetClearStencil(uint32_t stencil);
    int32_t GetDepthSlice() const;
    int32_t GetMipLevel() const;
    int32_t GetCubemapFace() const;
    void SetTarget(int32_t depthSlice, int32_t mipLevel, int32_t cubemapFace);
};

struct RenderSubPass
{
    // Attachments read as framebuffer-fetch inputs, at most 8.
    dynamic_array<int32_t> inputs{kMemGfxDevice};
    dynamic_array<int32_t> colors{kMemGfxDevice};
    bool readsDepth = false;
};

struct RenderPassSetup
{
    dynamic_array<RenderSubPass> subPasses{kMemGfxDevice};
    dynamic_array<RenderPassAttachment> attachments{kMemDynamicArray};
    int32_t depthAttachment = -1;
};

struct SubPassActions
{
    dynamic_array<int32_t> colorLoadActions{kMemGfxDevice};
    dynamic_array<int32_t> colorStoreActions{kMemGfxDevice};
    int32_t depthLoadAction = 0;
    int32_t depthStoreAction = 0;
};

// The device's copy of the current pass and the actions computed for it.
struct GfxRenderPassState
{
    RenderPassSetup setup;
    dynamic_array<SubPassActions> actions{kMemGfxDevice};
};

// The names the framebuffer-fetch inputs are bound under, "_VezozFBInput0" to 7.
const char* GetFramebufferFetchInputName(int32_t index);

void ValidateSetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup);
bool ValidateBeginRenderPass(const RenderPassSetup& setup);
void RenderPassBegin(GfxDevice& device, const RenderPassSetup& setup);
void ValidateNextSubPass(GfxDevice& device);
void ValidateEndRenderPass(GfxDevice& device);
