#pragma once

// Whether and how shadows are rendered: the queries the render loops ask
// first and the shadow keywords of a pass context.

#include <cstdint>

struct GlobalShaderState;
struct GraphicsCaps;

// Built-in keyword bits (the built-in registration order).
enum ShadowKeywordBit : int32_t
{
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordShadowsSingleCascade = 10,
    kKeywordSoftParticles = 22,
    kKeywordLodFadeCrossfade = 24,
    kKeywordInstancing = 25,
    kKeywordProceduralInstancing = 26,
    kKeywordSinglePassStereo = 27,
    kKeywordStereoInstancing = 29,
    kKeywordStereoMultiview = 30,
    kKeywordStereoCubemapRender = 31,
};

// The device's three shadow capabilities are all present.
bool DeviceSupportsShadows(const GraphicsCaps& caps);
bool DeviceSupportsShadows();
// The build, the device and the quality level's "shadows"; with
// requireDistance also a shadow distance above 0.
bool AreShadowsEnabledForCamera(bool requireDistance);
bool AreShadowsEnabled(bool buildHasShadows, bool deviceSupportsShadows, int32_t qualityShadows, float shadowDistance,
                       bool requireDistance);
// Both build flags, no hard shadows forced by the device, all shadows in
// quality and a distance above 0.
bool AreSoftShadowsAllowed(bool buildHasShadows, bool buildHasSoftShadows, int32_t qualityShadows, float shadowDistance);

// SHADOWS_SOFT and SHADOWS_SPLIT_SPHERES from the light and then exactly
// one of SHADOWS_SCREEN, SHADOWS_CUBE and SHADOWS_DEPTH.
void SetShadowKeywords(GlobalShaderState& context, int32_t lightType, int32_t shadowType, int32_t projectionMode,
                       bool screenSpace, bool softAllowed);
// Clears SHADOWS_DEPTH to SHADOWS_SINGLE_CASCADE.
void ClearShadowKeywords(GlobalShaderState& context);
