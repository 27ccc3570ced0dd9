#pragma once

// The forward loop's shadow steps: the main shadow light and its receivers,
// the shadow map from another camera's cache or from a new job, rendering
// and collecting it into the screen-space texture, and the release.

class GfxDevice;
struct CameraShadowMapCache;
class ShadowMapJobHeader;
class LightSharedData;
class Matrix4x4f;
class RenderTexture;
struct Vector4f;
struct ForwardShaderRenderLoop;
struct GlobalShaderState;
struct VisibleLightEntry;
struct RenderLoopContext;
class SceneCullResults;

// Opaque lists only, with shadows enabled: the first shadow-casting main
// light of a receiving object becomes the main shadow light; its receivers'
// bounds are gathered and its shadow map job prepared (or taken from the
// cache). A main shadow light with neither is dropped.
void PrepareForwardShadowLights(ForwardShaderRenderLoop& loop, RenderLoopContext& context, SceneCullResults& results);
// Renders (or takes) the shadow maps and publishes them; true when any light
// rendered one.
bool RenderForwardShadowMaps(ForwardShaderRenderLoop& loop);
// A base pass's shadow keywords: the main shadow light's when the object
// receives its shadow, none otherwise.
void ApplyReceiverShadowKeywords(const ForwardShaderRenderLoop& loop, GlobalShaderState& context, bool receives);
// A further light's shadow for one "FORWARDADD" draw: its map's values and
// keywords when the object receives it and the light rendered a map, else
// the shadow keywords cleared.
void ApplyAdditionalLightShadow(const ForwardShaderRenderLoop& loop, GlobalShaderState& context, GfxDevice& device,
                                const VisibleLightEntry& light, bool receives);
// After an object's further lights: the main light's map (or screen-space
// texture) is the one base passes sample again.
void RestoreMainShadowTexture(const ForwardShaderRenderLoop& loop, GlobalShaderState& context);
// "vezoz_WorldToShadow0", "_ShadowMapTexture", the point light's range and
// projection values, "_LightShadowData" (also "vezoz_LightmapFade") and
// "_ShadowOffsets0".."3" (half a texel each way).
void SetupShadowMapParameters(GfxDevice& device, GlobalShaderState& context, const LightSharedData& light,
                              RenderTexture* shadowMap, const Matrix4x4f& worldToShadow, const Vector4f& lightShadowData);
// Enters a map rendered from `job` in the camera's cache under the light,
// with the job's cascade matrices, splits and spheres (worldToShadow, when
// given, as its first matrix).
void CacheShadowMapOfJob(CameraShadowMapCache& cache, RenderTexture* shadowMap, const ShadowMapJobHeader& job,
                         const LightSharedData& light, const Matrix4x4f* worldToShadow);
// Drops the loop's shadow jobs.
void ReleaseForwardShadows(ForwardShaderRenderLoop& loop);
