#pragma once

// Deferred reflections: the scene's default reflection over the whole screen,
// then every visible probe as a box over the G-buffer, blended one over
// another into the reflections buffer that the loop adds to the emission
// target before the lights.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include <cstddef>

class Camera;
class CameraStackRenderingState;
class Material;
class RenderTexture;
struct GlobalShaderState;
struct RenderSurfaceBase;
struct VisibleReflectionProbe;

// What the pass reads of one visible probe.
struct DeferredReflectionProbe
{
    int16_t importance = 1;
    Vector3f center = Vector3f(0, 0, 0);
    // Half of each absolute size component.
    Vector3f extents = Vector3f(0, 0, 0);
    float blendDistance = 0.0f;
    bool boxProjection = false;
    Vector3f position = Vector3f(0, 0, 0);
    int32_t textureID = 0;
};

// Importance ascending; of equal importance the larger box first (a missing
// probe has importance 1 and no extents).
bool CompareReflectionProbes(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);
void SortReflectionProbes(const DeferredReflectionProbe** first, const DeferredReflectionProbe** last);

// The camera's forward axis (normalised third column of camera-to-world;
// zero when shorter than 1e-5) and the distance of its plane from the origin.
struct ReflectionView
{
    Vector3f forward = Vector3f(0, 0, 0);
    float planeDistance = 0.0f;
};
ReflectionView MakeReflectionView(const Matrix4x4f& cameraToWorld);

// A probe's box as drawn: the cube mesh's matrix (grown by the blend
// distance), the centre's view distance and the radius of the grown box.
struct ProbeBox
{
    Matrix4x4f matrix;
    float viewDistance = 0.0f;
    float radius = 0.0f;
};
ProbeBox MakeProbeBox(const DeferredReflectionProbe& probe, const ReflectionView& view);

// "vezoz_SpecCube0_BoxMin", "..._BoxMax", "..._ProbePosition" and
// "vezoz_SpecCube1_ProbePosition" of one probe.
struct ProbeShaderValues
{
    Vector4f boxMin, boxMax, probePosition, blend;
};
ProbeShaderValues MakeProbeShaderValues(const DeferredReflectionProbe& probe);

enum ProbeBoxDraw : int32_t
{
    // The box holds the whole view depth range.
    kProbeBoxQuad = 0,
    // The box reaches the near plane: back faces, depth compare greater.
    kProbeBoxNearCrossing = 1,
    // The box reaches only the far plane: front faces without the pre-pass.
    kProbeBoxFarCrossing = 2,
    // Inside the view range: the stencil pre-pass marks the box volume.
    kProbeBoxInside = 3,
};
// d: the box centre's view distance; near already x 1.001.
ProbeBoxDraw ClassifyProbeBox(float d, float radius, float nearPlane, float farPlane);
// The blend value the shader divides by is never 0.
float ProbeBlendValue(float blendDistance);

// The probe test reads bit 7; with the pre-pass also bit 4, which it clears.
GfxStencilState MakeProbeStencilState(bool prePass, int32_t& stencilRef);

// What the pass reads of a probe the camera sees.
DeferredReflectionProbe MakeDeferredReflectionProbe(const VisibleReflectionProbe& visible);

// The reflections buffer ("Deferred Reflections", built-in temporary 14 of
// the stack's set, the camera's size) cleared to zero, then the scene's
// default reflection over every G-buffer pixel and each probe in order over
// it, blended by its alpha, with the reflections material's pass 0; the
// buffer stays bound with the depth surface. Null when it cannot be made.
RenderTexture* RenderDeferredReflections(Camera& camera, GlobalShaderState& global, Material& material,
                                         CameraStackRenderingState& stack,
                                         const VisibleReflectionProbe* probes, size_t probeCount, RenderSurfaceBase* depth,
                                         bool hdr);
// Adds the reflections buffer into the emission target with pass 1 (one,
// one in HDR; destination colour, zero into the LDR encoding).
void ApplyDeferredReflections(Camera& camera, GlobalShaderState& global, Material& material, RenderTexture* reflections,
                              RenderTexture* emission, RenderSurfaceBase* depth, bool hdr);
