/*
 * Answers script queries about the graphics hardware from the record GetGraphicsCaps returns,
 * keeping no state of its own. Render-texture questions go through a fixed table that pairs each
 * render-texture format with a graphics format. The bindings at the end read fields of the record
 * directly or forward to the format helpers.
 */
#include "Runtime/GfxDevice/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    // Render-texture formats 0..28: the graphics format each renders to, and
    // its sRGB variant where it has one.
    struct RenderTextureFormatEntry
    {
        int32_t graphicsFormat;
        // 0 when the row has no sRGB variant, as in {144, 0}. The row's position is the
        // render-texture format.
        int32_t srgbGraphicsFormat;
    };
    const RenderTextureFormatEntry kRenderTextureFormats[] = {
        {8, 4},  {144, 0}, {48, 0}, {145, 0}, {69, 0}, {67, 0},  {71, 0}, {142, 0}, {75, 0}, {143, 0},
        {24, 0}, {52, 0},  {50, 0}, {46, 0},  {49, 0}, {45, 0},  {5, 0},  {44, 0},  {42, 0}, {41, 0},
        {59, 57}, {146, 0}, {74, 0}, {22, 0},  {32, 0}, {6, 0},   {86, 85}, {84, 83}, {21, 0},
    };
    constexpr int32_t kRenderTextureFormatCount = sizeof(kRenderTextureFormats) / sizeof(kRenderTextureFormats[0]);
    // Keeps the table in step with kNoRenderTextureFormat: 29 is one past the last row, so
    // converting it back gives graphics format 0.
    static_assert(kRenderTextureFormatCount == 29);

    // Usages that render into the format: 3, 4 and 7 to 12.
    constexpr uint32_t kRenderUsageMask = 0x1f98;

    // An empty name becomes a null reference, so scripts see null rather than an empty string.
    mrt::Ref<mrt::String> NameOrNull(const std::string& name)
    {
        return name.empty() ? mrt::Ref<mrt::String>() : ScriptingStringNew(name.c_str());
    }
}

namespace ScriptingGraphicsCaps
{
    int32_t GraphicsFormatToRenderTextureFormat(int32_t graphicsFormat)
    {
        // Must come before the search: 0 marks a missing sRGB variant in the table, so without
        // this test it would match row 1, {144, 0}, and return 1.
        if (graphicsFormat == 0)
            return kNoRenderTextureFormat;
        // Either column matches, so both formats of a row share one result: 59 and 57 both give
        // 20, while converting 20 back gives 59.
        for (int32_t i = 0; i < kRenderTextureFormatCount; ++i)
            if (kRenderTextureFormats[i].graphicsFormat == graphicsFormat || kRenderTextureFormats[i].srgbGraphicsFormat == graphicsFormat)
                return i;
        return kNoRenderTextureFormat;
    }

    int32_t RenderTextureFormatToGraphicsFormat(int32_t renderTextureFormat)
    {
        if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCount)
            return 0;
        return kRenderTextureFormats[renderTextureFormat].graphicsFormat;
    }

    bool HasRenderTexture(int32_t renderTextureFormat)
    {
        // A value outside 0 to 28 becomes 0 here and is refused before the capability lookup.
        const int32_t format = RenderTextureFormatToGraphicsFormat(renderTextureFormat);
        return format != 0 && GetGraphicsCaps().GetFormatCaps(format).render;
    }

    bool SupportsTextureFormat(int32_t textureFormat)
    {
        const std::vector<bool>& formats = GetGraphicsCaps().textureFormats;
        // Indexing the vector does not check its range, so both bounds are tested first; with 10
        // entries, 9 is looked up and 10 answers false.
        return textureFormat >= 0 && (size_t)textureFormat < formats.size() && formats[(size_t)textureFormat];
    }

    bool IsFormatSupported(int32_t graphicsFormat, int32_t usage)
    {
        if (graphicsFormat == 0)
            return false;
        const GraphicsFormatCaps& caps = GetGraphicsCaps().GetFormatCaps(graphicsFormat);
        // The range test guards the shift, which is undefined for a negative count or one of 32
        // and more; such usages come out false.
        const bool supported = usage >= 0 && usage < 32 && (caps.usages & (1u << usage)) != 0;
        if (usage >= 13)
            return supported;
        // Rendering needs the usage bit, the render capability and a row in the table. Format 57
        // meets the last condition through row 20.
        if (usage >= 0 && (kRenderUsageMask & (1u << usage)) != 0)
            return supported && caps.render && GraphicsFormatToRenderTextureFormat(graphicsFormat) != kNoRenderTextureFormat;
        if (usage == 0 || usage == 1)
            return supported && caps.sample;
        // Usages 2, 5 and 6 end here and rest on the usage bit alone; negative ones are already
        // false.
        return supported;
    }
}

int32_t SystemInfoBindings::GetGraphicsMemorySize() { return (int32_t)GetGraphicsCaps().videoMemoryMB; }
mrt::Ref<mrt::String> SystemInfoBindings::GetGraphicsDeviceName() { return NameOrNull(GetGraphicsCaps().rendererString); }
mrt::Ref<mrt::String> SystemInfoBindings::GetGraphicsDeviceVendor() { return NameOrNull(GetGraphicsCaps().vendorString); }
int32_t SystemInfoBindings::GetGraphicsDeviceID() { return GetGraphicsCaps().rendererID; }
int32_t SystemInfoBindings::GetGraphicsDeviceVendorID() { return GetGraphicsCaps().vendorID; }
mrt::Ref<mrt::String> SystemInfoBindings::GetGraphicsDeviceVersion() { return NameOrNull(GetGraphicsCaps().fullVersionString); }
int32_t SystemInfoBindings::GetGraphicsShaderLevel() { return GetGraphicsCaps().shaderLevel; }

bool SystemInfoBindings::SupportsShadows()
{
    // The build always carries shadows; the device decides.
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasShadows && caps.hasRenderToCubemap && caps.hasRenderToTexture > 0;
}

bool SystemInfoBindings::SupportsRenderToCubemap() { return GetGraphicsCaps().hasRenderToCubemap; }
bool SystemInfoBindings::SupportsImageEffects() { return GetGraphicsCaps().hasRenderToTexture > 0; }
bool SystemInfoBindings::Supports3DTextures() { return GetGraphicsCaps().has3DTexture; }
bool SystemInfoBindings::SupportsComputeShaders() { return GetGraphicsCaps().hasComputeShader; }
bool SystemInfoBindings::SupportsInstancing() { return GetGraphicsCaps().hasInstancing; }
int32_t SystemInfoBindings::SupportedRenderTargetCount() { return GetGraphicsCaps().maxMRTs; }
bool SystemInfoBindings::HasRenderTextureNative(int32_t format) { return ScriptingGraphicsCaps::HasRenderTexture(format); }
bool SystemInfoBindings::SupportsTextureFormatNative(int32_t format) { return ScriptingGraphicsCaps::SupportsTextureFormat(format); }
int32_t SystemInfoBindings::GetNPOTSupport() { return GetGraphicsCaps().npotSupport; }
int32_t SystemInfoBindings::GetMaxTextureSize() { return GetGraphicsCaps().maxTextureSize; }
bool SystemInfoBindings::IsFormatSupported(int32_t format, int32_t usage) { return ScriptingGraphicsCaps::IsFormatSupported(format, usage); }
