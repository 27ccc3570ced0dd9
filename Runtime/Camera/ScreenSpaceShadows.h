#pragma once

// The main directional light's cascades resolved into a screen-sized
// texture ("Screenspace ShadowMap") by one full-screen pass of the built-in
// screen-space shadow shader.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class RenderTexture;
class Shader;
class ShadowMapJobHeader;
struct GlobalShaderState;

// The "ShadowmapFilter" subshader of the resolve: the soft filter (with
// the inverse-projection variant when asked for and present), the hard
// inverse-projection one, else 0.
int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, bool soft, bool forceInverse);
// An explicit projection whose last row is not (0, 0, 0, 1).
bool ProjectionNeedsInverseInPixelShader(int32_t projectionMatrixMode, const Matrix4x4f& projection);
// View-space rays to the far plane at the viewport's bottom-left,
// bottom-right, top-right and top-left corners.
void ComputeScreenSpaceShadowRays(const Camera& camera, Vector3f outRays[4]);
// The same for one eye while the device renders single-pass stereo: from the
// field of view and aspect, or with an explicit projection from the eye's
// projection unprojected at depth 0.95 and scaled to the far distance.
void ComputeStereoScreenSpaceShadowRays(const Camera& camera, int32_t eye, Vector3f outRays[4]);

// The screen-space shadow texture (the map goes back to the pool), or null
// when the built-in shader is disabled: the warning is logged once and the
// map stays with the caller, which samples it directly.
RenderTexture* ResolveScreenSpaceShadows(Camera& camera, const ShadowMapJobHeader& job, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t projectionMode, GlobalShaderState& context,
                                         uint32_t targetFlags);
// Unit clean-up: the cached material goes.
void CleanupScreenSpaceShadows();
