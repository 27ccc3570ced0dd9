#pragma once

// The forward loop's shadow steps: the main shadow light and its receivers,
// the shadow map from another camera's cache or from a new job, rendering
// and collecting it into the screen-space texture, and the release.

struct ForwardShaderRenderLoop;
struct GlobalShaderState;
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
// Drops the loop's shadow jobs.
void ReleaseForwardShadows(ForwardShaderRenderLoop& loop);
