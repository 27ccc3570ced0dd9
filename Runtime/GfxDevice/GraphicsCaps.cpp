/*
 * Keeps one process-wide record of what the graphics device can do and answers questions from it.
 * Format queries test a usage bit in the record's per-format masks and may walk a fallback chain
 * through an installed function, held in an atomic outside the record. The start-up check and the
 * deferred-path decision read values that device set-up must already have written, so they come
 * after it. Instancing limits are worked out last, from the finished values.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <atomic>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    std::atomic<GraphicsFormatFallbackFunction> s_Fallback{nullptr};
}

GraphicsCaps::GraphicsCaps()
{
    for (uint32_t& usage : formatUsage)
        usage = kFormatUsageDefault;
    // With every bit set, these two formats pass any usage test without a device filling in their
    // masks.
    formatUsage[142] = 0xFFFFFFFFu;
    formatUsage[143] = 0xFFFFFFFFu;
}

const GraphicsFormatCaps& GraphicsCaps::GetFormatCaps(int32_t graphicsFormat) const
{
    // Shared answer for an out-of-range index, so callers always get a valid reference; one into
    // formats lasts only until that vector is resized.
    static const GraphicsFormatCaps s_None;
    if (graphicsFormat < 0 || (size_t)graphicsFormat >= formats.size())
        return s_None;
    return formats[(size_t)graphicsFormat];
}

void SetGraphicsFormatFallbackFunction(GraphicsFormatFallbackFunction function)
{
    s_Fallback.store(function, std::memory_order_release);
}

bool GraphicsCaps::IsFormatSupported(int32_t graphicsFormat, int32_t usage, int32_t fallbackMode) const
{
    // Neither argument is range-checked: the format must be 0 to 146 and the usage 0 to 31.
    if ((formatUsage[graphicsFormat] & (1u << usage)) != 0)
        return true;
    if (fallbackMode == 1)
        return FindSupportedFallbackFormat(graphicsFormat, usage) != 0;
    return false;
}

int32_t GraphicsCaps::FindSupportedFallbackFormat(int32_t graphicsFormat, int32_t usage) const
{
    // 0 also means "nothing found", so format 0 never starts a walk.
    if (graphicsFormat == 0)
        return 0;
    const GraphicsFormatFallbackFunction fallback = s_Fallback.load(std::memory_order_acquire);
    int32_t current = graphicsFormat;
    for (;;)
    {
        if ((formatUsage[current] & (1u << usage)) != 0)
            return current;
        const int32_t next = fallback != nullptr ? fallback(current) : current;
        // Ends the walk at a step back to the start, a step to itself (also the case with no
        // function installed) or a value outside the table. With 10 to 20 to 10 and neither
        // usable, the second step meets the start and gives 0.
        if (next == graphicsFormat || next == current || next <= 0 || next >= kGraphicsFormatCount)
            return 0;
        current = next;
    }
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps s_Caps;
    return s_Caps;
}

int32_t GetDepthStencilFormatForBits(const GraphicsCaps& caps, int32_t depthKind)
{
    // Rows are indexed by depth kind; kind 2 has two distinct candidates, so 94 is repeated to
    // fill its row.
    static const int32_t kCandidates[3][3] = {{0, 0, 0}, {90, 92, 94}, {92, 94, 94}};
    if (depthKind <= 0 || depthKind > 2)
        return 0;
    const int32_t* candidates = kCandidates[depthKind];
    for (int i = 0; i < 3; ++i)
    {
        if ((caps.formatUsage[candidates[i]] & kFormatUsageRenderBit) != 0)
            return candidates[i];
    }
    // Returned without its render bit, so a non-zero result does not prove support.
    return candidates[2];
}

core::string CheckGpuSupported(const GraphicsCaps& caps, int32_t renderer, bool linearColorSpace)
{
    const char* name = caps.rendererString.c_str();
    if (!caps.hasSRGBReadWrite && renderer != kGfxRendererNull && linearColorSpace)
        return FormatString("Your GPU (%s) or driver doesn't support linear rendering", name);
    const int32_t major = caps.gles.glesMajorVersion;
    const int32_t minor = caps.gles.glesMinorVersion;
    // ES 3.1 becomes 31 and passes the level 3 test below, while 3.0 becomes 30 and is refused.
    const int32_t version = major * 10 + minor;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        const int32_t level = caps.gles.glesLevel;
        if ((level == 3 || level == 4) && version <= 30)
            return FormatString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
        if (level == 1 && version <= 19)
            return FormatString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
        // Must precede the next test, which would also catch 0 and report version 0.0.
        if (level == 2 && version == 0)
            return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
        if (level == 2 && version <= 29)
            return FormatString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
    }
    else if (renderer == 17 && version < 32)
        return FormatString("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, major, minor);
    return core::string();
}

void FinishGraphicsCapsInit(GraphicsCaps& caps, int32_t renderer, int32_t physicalMemoryMB)
{
    if ((caps.shaderCaps & (1u << 7)) != 0 && (caps.formatUsage[144] & kFormatUsageRenderBit) != 0)
    {
        // Unreported memory (0) counts as enough; 449 is refused, 450 accepted.
        caps.hasDeferredLighting = physicalMemoryMB == 0 || physicalMemoryMB >= 450;
        caps.hasDeferredShading = caps.hasDeferredLighting && caps.maxMRTs > 3;
    }
    else
    {
        caps.hasDeferredLighting = false;
        caps.hasDeferredShading = false;
    }
    // Metal can only withdraw deferred shading here, never grant it.
    if (renderer == kGfxRendererMetal)
        caps.hasDeferredShading = caps.hasDeferredShading && caps.metal.hasDeferredShadingFeatureSet;
    // What instancing may do follows from the final capabilities.
    InitInstancingCaps(caps, renderer);
}

void ResetGraphicsCapsStrings(GraphicsCaps& caps)
{
    caps.rendererString.clear();
    caps.vendorString.clear();
    caps.fullVersionString.clear();
}
