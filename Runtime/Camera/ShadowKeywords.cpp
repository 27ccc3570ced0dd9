/*
 * Decides whether shadows can be used from build, device and quality settings, and switches the
 * global shader keywords that select shadow variants. SetShadowKeywords prepares them for one
 * light, and ClearShadowKeywords turns the whole range off.
 */
#include "Runtime/Camera/ShadowKeywords.h"

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

bool DeviceSupportsShadows(const GraphicsCaps& caps)
{
    return caps.hasShadows && caps.hasRenderToCubemap && caps.hasRenderToTexture > 0;
}

bool DeviceSupportsShadows() { return DeviceSupportsShadows(GetGraphicsCaps()); }

bool AreShadowsEnabled(bool buildHasShadows, bool deviceSupportsShadows, int32_t qualityShadows, float shadowDistance,
                       bool requireDistance)
{
    if (!buildHasShadows || !deviceSupportsShadows || qualityShadows == 0)
        return false;
    // With distance 0 the answer is false if requireDistance is set and true otherwise.
    return shadowDistance > 0.0f || !requireDistance;
}

bool AreShadowsEnabledForCamera(bool requireDistance)
{
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const QualitySettings* quality = GetQualitySettingsOrNull();
    const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
    // Missing build or quality settings count as shadows off, through false and level 0.
    return AreShadowsEnabled(build != nullptr && build->hasShadows, DeviceSupportsShadows(),
                             level != nullptr ? level->shadows : 0, level != nullptr ? level->shadowDistance : 0.0f,
                             requireDistance);
}

bool AreSoftShadowsAllowed(bool buildHasShadows, bool buildHasSoftShadows, int32_t qualityShadows, float shadowDistance)
{
    return buildHasShadows && buildHasSoftShadows && !GetGraphicsCaps().forcesHardShadows && qualityShadows > 1 &&
           shadowDistance > 0.0f;
}

// Writes each keyword it handles on or off, so nothing carries over from the previous light. A
// point light with shadowType 2, softAllowed and no screenSpace ends with soft and cube on, and
// split spheres, screen and depth off.
void SetShadowKeywords(GlobalShaderState& context, int32_t lightType, int32_t shadowType, int32_t projectionMode,
                       bool screenSpace, bool softAllowed)
{
    ShaderKeywordSet& k = context.keywords;
    if (shadowType == 2 && softAllowed)
        k.Enable(kKeywordShadowsSoft);
    else
        k.Disable(kKeywordShadowsSoft);
    if (projectionMode == 1 && shadowType != 0 && lightType == kLightDirectional)
        k.Enable(kKeywordShadowsSplitSpheres);
    else
        k.Disable(kKeywordShadowsSplitSpheres);
    // Exactly one map source is chosen, and screen space takes priority over the light type.
    const int32_t chosen = screenSpace ? kKeywordShadowsScreen
                                       : (lightType == kLightPoint ? kKeywordShadowsCube : kKeywordShadowsDepth);
    for (int32_t bit : {kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsDepth})
        if (bit == chosen)
            k.Enable(bit);
        else
            k.Disable(bit);
}

void ClearShadowKeywords(GlobalShaderState& context)
{
    // Relies on the enumerators being contiguous; a shadow keyword placed outside this range would
    // stay on.
    for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSingleCascade; ++bit)
        context.keywords.Disable(bit);
}
