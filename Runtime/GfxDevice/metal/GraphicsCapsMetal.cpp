// The capability record for the Metal device: feature sets, the system level
// and the optional methods decide what the device's other parts may use.

#include <cstdlib>
#include <strings.h>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/GfxDevice/GraphicsMemoryEstimate.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // The platform's GPU families: family 1 v3, family 2 v1, family 3 v1, family 3 v2.
    constexpr uint32_t kFS1 = 1, kFS4 = 4, kFS5 = 5, kFS7 = 7;
    // SetRange does no bounds check, so these counts must stay above the highest indices set
    // below, 63 and 28.
    constexpr int kTextureFormatCount = 66;
    constexpr int kRenderTextureFormatCount = 29;

    bool NameHas(const std::string& name, const char* word)
    {
        // Matches anywhere in the name and ignores case.
        return strcasestr(name.c_str(), word) != nullptr;
    }

    void SetRange(std::vector<bool>& table, int first, int last)
    {
        // Both ends are included, and the table must already have its full size.
        for (int i = first; i <= last; ++i)
            table[i] = true;
    }
}

void GraphicsCaps::InitMetal(mtl::Device* device)
{
    const MetalShellServices& shell = GetMetalShellServices();
    const std::string name = device->name();
    PrintConsole("Initializing Metal device caps: %s\n", name.c_str());

    // Each feature set is asked for separately; support for one is not inferred from another.
    const bool fs5 = device->supportsFeatureSet(kFS5);
    const bool fs1 = device->supportsFeatureSet(kFS1);
    const bool fs4 = device->supportsFeatureSet(kFS4);
    const bool fs7 = device->supportsFeatureSet(kFS7);
    const int32_t os = shell.osVersion();

    metal.vendorAMD = NameHas(name, "amd");
    metal.vendorApple = NameHas(name, "apple");
    metal.vendorIntel = NameHas(name, "intel");
    metal.vendorNVIDIA = NameHas(name, "nvidia");

    rendererString = name;
    vendorString = "Apple";
    fullVersionString = "Metal";
    vendorID = 0;
    rendererID = 0;
    // The base value must be set before the feature sets add their bits: fs1 turns 0x10CFEB into
    // 0x10CFFB, and fs7 adds 0x30000 on top.
    shaderCaps = 0x10CFEB;
    videoMemoryMB = static_cast<float>(GraphicsMemoryEstimateForPhysicalMB(shell.physicalMemoryMB()));
    maxTexturesPerProgram = 31;
    // Only Intel devices depend on the system level, and the comparison is strict: exactly 101303
    // does not pass.
    metal.intelDriverLevelOK = metal.vendorIntel ? os > 101303 : true;

    // fs4 takes precedence, so 8192 applies only to a device with fs5 but without fs4.
    maxTextureSize = fs4 ? 16384 : (fs5 ? 8192 : 16384);
    maxRenderTextureSize = maxTextureSize;
    maxMRTs = fs1 ? 8 : 4;
    if (fs1)
        shaderCaps |= 0x10;
    maxRandomWritesPerProgram = 8;
    // Above 0 lets shaders keep their grab passes.
    grabPassCount = 2;
    metal.hasFeatureSet7 = fs7;
    if (fs7)
        shaderCaps |= 0x30000;

    // Assigning resets the whole table, so formats left out of the ranges, such as 10 to 12, are
    // unsupported.
    textureFormats.assign(kTextureFormatCount, false);
    SetRange(textureFormats, 1, 9);
    SetRange(textureFormats, 13, 22);
    SetRange(textureFormats, 30, 34);
    SetRange(textureFormats, 41, 47);
    SetRange(textureFormats, 62, 63);
    if (fs1)
        SetRange(textureFormats, 48, 59);
    std::vector<bool>& rt = metal.renderTextureFormats;
    rt.assign(kRenderTextureFormatCount, false);
    SetRange(rt, 0, 6);
    rt[8] = true;
    SetRange(rt, 10, 19);
    SetRange(rt, 22, 25);
    rt[28] = true;
    // Formats 26 and 27 depend on fs7; 7, 9, 20 and 21 stay off for all devices.
    if (fs7)
        SetRange(rt, 26, 27);
    // A sample count n sets bit n << 8, so 2, 4 and 8 become 0x200, 0x400 and 0x800.
    metal.multisampleBits = (device->supportsTextureSampleCount(2) ? 0x200u : 0u) |
                            (device->supportsTextureSampleCount(4) ? 0x400u : 0u) |
                            (device->supportsTextureSampleCount(8) ? 0x800u : 0u);

    // The per-format adjustments the Metal formats need on top of the tables.
    const uint32_t all = metal.multisampleBits | 0x119;
    // These edits clear or add single bits, so they rely on formatUsage already holding its
    // general values.
    for (int f : {32, 41, 42, 44})
        formatUsage[f] &= ~0x10u;
    // The mask covers 0x10 and also the three multisample bits, so format 52 loses multisampling
    // whatever the device supports.
    formatUsage[52] &= ~0x1E10u;
    for (int f : {92, 93, 94})
        formatUsage[f] |= 0x9;
    // Replaced outright, not merged: with 2 and 4 samples supported the value is 0x719.
    for (int f : {0, 142, 143, 144, 145})
        formatUsage[f] = all;

    // Formats 83 and 84 need both the active wide gamut and fs7; either one missing falls back to
    // 4 and 8.
    if (GetPlatformServices().wideColorGamutActive() && fs7)
    {
        defaultFormats[0] = 83;
        defaultFormats[1] = 84;
    }
    else
    {
        defaultFormats[0] = 4;
        defaultFormats[1] = 8;
    }
    defaultFormats[2] = 48;

    has3DTexture = true;
    npotSupport = 2;

    // Skinning and blend shapes run as compute, the influences in buffers of
    // their own; compute writes the skinned vertex buffers.
    gpuSkinningCaps = kGPUSkinningAvailable | kGPUSkinningCompute | kGPUSkinningBlendShapes;
    hasComputeWritableVertexBuffers = true;

    metal.hasMemorylessAndStoreAndResolve = fs7;
    metal.hasDeferredStoreActions = fs7;
    metal.hasDepthResolve = fs4;
    // True only when both fs7 and fs4 are missing.
    metal.noHardwareResolve = !fs7 && !fs4;
    metal.hasIndirectDraws = fs4;
    metal.hasPipelineDescriptors = os > 89999;
    metal.swapStencilFacesWithFlippedWinding = os < 80100;
    // Must be set before hasHeaps, which reads it.
    metal.hasOS10 = os > 99999;
    metal.hasHeaps = metal.hasOS10 && fs5;
    metal.hasMemorylessRenderSurfaces = os > 99999;
    metal.hasFeatureSet7OnOS10 = os > 99999 && fs7;
    mtl::Bundle& bundle = mtl::Bundle::MetalFramework();
    // These checks ask the runtime whether the protocol has the method, so they do not depend on a
    // version number. The selector must be spelled exactly, colons included.
    metal.hasBufferOffsetRebinding = bundle.protocolHasInstanceMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    metal.hasTextureViews = bundle.protocolHasInstanceMethod("MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:");
    metal.hasPipelineLabels = bundle.protocolHasInstanceMethod("MTLRenderPipelineDescriptor", "setLabel:");
    metal.hasFeatureSet1 = fs1;

    metal.commandBufferSplitting = false;
    // Unset leaves splitting off. "0" or text that is not a number also gives false, yet the
    // message is printed whenever the variable exists.
    if (const char* split = std::getenv("VEZOZ_METAL_SPLITTING_CB_COMMITS"))
    {
        metal.commandBufferSplitting = std::atoi(split) != 0;
        PrintConsole("Metal command buffer splitting enabled: %d", metal.commandBufferSplitting ? 1 : 0);
    }
}
