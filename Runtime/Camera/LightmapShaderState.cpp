/*
 * Turns a renderer's two lightmap indices and a light's baking output into shader keywords,
 * texture bindings and an occlusion-channel vector. Keywords go to the GlobalShaderState, textures
 * to the device, and lightmap texture ids come from the baked and realtime tables of the shared
 * record. SetupLightShadowMask runs SetupLightOcclusionMask, then BindShadowMaskTexture; both
 * write the shadowmask keyword, so the later one decides it.
 */
#include "Runtime/Camera/LightmapShaderState.h"

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    constexpr int32_t kTextureDimension2D = 2;

    bool IsAreaLight(const LightSharedData& light) { return light.m_Type == kLightRectangle || light.m_Type == kLightDisc; }

    // An index at or beyond the table reads the all-zero triple.
    LightmapTextureIds GetTriple(const LightmapTextureIds* table, uint32_t count, uint16_t index)
    {
        // With 3 entries, index 2 reads the last one and index 3 gives zeros.
        if (table == nullptr || index >= count)
            return LightmapTextureIds{0, 0, 0};
        return table[index];
    }

    void SetKeyword(GlobalShaderState& context, int32_t keyword, bool on)
    {
        if (on)
            context.keywords.Enable(keyword);
        else
            context.keywords.Disable(keyword);
    }
}

// The area-light test comes first, so a rectangle or disc light reports 2 even when isBaked is
// false. Other unbaked lights report 4 whatever bake type they store. The mixed mode is copied in
// every case, so it does not by itself show that the light is mixed.
LightBakingMode GetLightBakingMode(const LightSharedData& light)
{
    const LightBakingOutput& output = light.m_BakingOutput;
    int32_t bakeType = 4;
    if (IsAreaLight(light))
        bakeType = 2;
    else if (output.isBaked)
        bakeType = output.lightmapBakeMode.lightmapBakeType;
    return LightBakingMode{bakeType, output.lightmapBakeMode.mixedLightingMode};
}

bool LightUsesShadowMask(const LightSharedData& light)
{
    const LightBakingOutput& output = light.m_BakingOutput;
    return output.isBaked && output.lightmapBakeMode.lightmapBakeType == 1 && output.lightmapBakeMode.mixedLightingMode == 2 &&
           !IsAreaLight(light);
}

void SetupLightOcclusionMask(bool shadowMixing, const LightSharedData& light, GlobalShaderState& context, GfxDevice& device)
{
    const int32_t channel = light.m_BakingOutput.occlusionMaskChannel;
    Vector4f selector(0.0f, 0.0f, 0.0f, 0.0f);
    // The range check guards the write into the vector: channel 2 gives (0, 0, 1, 0), while -1 or
    // 4 falls back to (1, 0, 0, 0).
    if (channel >= 0 && channel < 4)
        selector[channel] = 1.0f;
    else
        selector.x = 1.0f;
    SetBuiltinVector(device, "vezoz_OcclusionMaskSelector", selector);

    if (LightUsesShadowMask(light))
    {
        context.keywords.Enable(kKeywordShadowsShadowmask);
        SetKeyword(context, kKeywordLightmapShadowMixing, shadowMixing);
    }
    else
    {
        context.keywords.Disable(kKeywordShadowsShadowmask);
        // The shadowMixing argument plays no part here; the keyword follows the light's bake
        // class.
        SetKeyword(context, kKeywordLightmapShadowMixing, GetLightBakeClass(light) != 0);
    }
}

void SetupLightShadowMask(bool shadowMixing, const LightSharedData& light, const LightmapSettingsSharedData& lightmaps,
                          uint16_t staticLightmapIndex, GlobalShaderState& context, GfxDevice& device)
{
    // This must run before the bind, which rewrites the shadowmask keyword with the renderer's
    // index taken into account. For a shadowmask light and index 0xFFFF the keyword goes on here
    // and off again there, while the mixing keyword keeps the value set here.
    SetupLightOcclusionMask(shadowMixing, light, context, device);
    // The reserved index 0xFFFE still counts as a lightmap here.
    const bool use = LightUsesShadowMask(light) && staticLightmapIndex != 0xFFFF;
    BindShadowMaskTexture(use, lightmaps, staticLightmapIndex, context, device, true);
}

void BindShadowMaskTexture(bool useShadowMask, const LightmapSettingsSharedData& lightmaps, uint16_t staticLightmapIndex,
                           GlobalShaderState& context, GfxDevice& device, bool setKeyword)
{
    int32_t textureId = 0;
    if (useShadowMask)
        textureId = GetTriple(lightmaps.m_BakedIds, lightmaps.m_BakedCount, staticLightmapIndex).shadowMask;
    // Id 0 covers three cases: no mask wanted, an index outside the table, and an entry whose mask
    // id is 0. White then replaces whatever texture an earlier draw left bound.
    if (textureId == 0)
    {
        const Texture2D* white = GetWhiteTexture();
        textureId = white != nullptr ? (int32_t)white->GetTextureID().m_ID : 0;
    }
    SetBuiltinTexture(device, "vezoz_ShadowMask", textureId, kTextureDimension2D);
    // The keyword follows the request, not the texture found, so index 0xFFFE can turn it on with
    // white bound.
    if (setKeyword)
        SetKeyword(context, kKeywordShadowsShadowmask, useShadowMask);
}

void SetupRendererLightmaps(const LightmapSettingsSharedData& lightmaps, uint16_t staticLightmapIndex,
                            uint16_t dynamicLightmapIndex, GlobalShaderState& context, GfxDevice& device, bool keywordsOnly)
{
    const bool hasStatic = IsLightmapIndexSet(staticLightmapIndex);
    const bool hasDynamic = IsLightmapIndexSet(dynamicLightmapIndex);
    SetKeyword(context, kKeywordDirLightmapCombined,
               (hasStatic || hasDynamic) && lightmaps.m_LightmapsMode == 1 && lightmaps.m_GIMode != 2);

    SetKeyword(context, kKeywordLightmapOn, hasStatic);
    // With keywordsOnly the keywords still change, but the textures bound earlier stay.
    if (hasStatic && !keywordsOnly)
    {
        const LightmapTextureIds ids = GetTriple(lightmaps.m_BakedIds, lightmaps.m_BakedCount, staticLightmapIndex);
        SetBuiltinTexture(device, "vezoz_Lightmap", ids.lightmap, kTextureDimension2D);
        SetBuiltinTexture(device, "vezoz_LightmapInd", ids.directional, kTextureDimension2D);
    }

    SetKeyword(context, kKeywordDynamicLightmapOn, hasDynamic);
    if (hasDynamic && !keywordsOnly)
    {
        const LightmapTextureIds ids = GetTriple(lightmaps.m_RealtimeIds, lightmaps.m_RealtimeCount, dynamicLightmapIndex);
        SetBuiltinTexture(device, "vezoz_DynamicLightmap", ids.lightmap, kTextureDimension2D);
        if (lightmaps.m_LightmapsMode != 0)
            SetBuiltinTexture(device, "vezoz_DynamicDirectionality", ids.directional, kTextureDimension2D);
    }
}

// Neither vector depends on a renderer index or a light, unlike the rest of the state set here.
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, GlobalShaderState& context)
{
    context.properties.SetVector(GetPropertyNameId("vezoz_Lightmap_HDR"), staticDecode, 0);
    context.properties.SetVector(GetPropertyNameId("vezoz_DynamicLightmap_HDR"), dynamicDecode, 0);
}
