#pragma once

// The legacy deferred lighting loop: a base pass writes normals and specular
// power, the lights are accumulated into a light buffer and a final pass
// draws every object again reading it. Objects without a base pass go back
// to the caller for the forward loop.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
struct DeferredLightShadows;
struct DeferredRenderLoop;
struct DeferredRenderLoopScratch;
class CameraStackRenderingState;
class Material;
class Object;
class RenderTexture;
class SceneCullResults;
class VisibleLightList;
struct GlobalShaderState;
struct LayerStencilMap;
struct RenderNode;
struct RenderSurfaceBase;

// The light buffer's neutral value: nothing added in HDR, a factor of 1 in
// the encoded LDR buffer.
ColorRGBAf LightBufferClearColor(bool hdr);
// What the final pass reads without any light buffer.
const char* LightBufferFallbackTextureName(bool hdr);
// The legacy material's light pass: 1 in HDR, 0 in LDR.
int32_t PrePassLightPassIndex(bool hdr);
// The placeholder light buffer drawn when no light made one.
inline constexpr int32_t kFakeLightBufferSize = 16;

// The base pass's forward list: in index order, the objects without a
// base-pass subshader; receivers inside the shadow distance grow the bounds
// and set the flag.
void CollectPrePassForwardObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes,
                                  const Vector4f& viewAxis, float shadowDistance,
                                  dynamic_array<RenderObjectData>& forwardObjects, bool& forwardReceiverFlag,
                                  MinMaxAABB& receiverBounds);

// On OpenGL ES 2 the separately drawn depth texture is the first output.
bool PrePassRendersSeparateDepth(int32_t renderer);

// The legacy material (two passes at least), null without one.
Object* GetLegacyDeferredMaterial();
// Destroys the material made here and forgets it.
void CleanupLegacyDeferredMaterial();

// OpenGL ES 2's depth of the base pass: the objects' base passes drawn again
// into "Deferred BasePassDepth" (built-in temporary 6 of the stack's set, the
// camera's size, 24-bit depth), cleared first; it stays bound.
RenderTexture* RenderPrePassBaseDepth(CameraStackRenderingState& stack, DeferredRenderLoop& loop,
                                      DeferredRenderLoopScratch& scratch, GlobalShaderState& global, int32_t width, int32_t height);

// The light buffer the lights were added into: at the target's size when
// a light is drawn, else the 16 x 16 placeholder; each cleared to the
// neutral value and bound with the depth surface. Without the legacy
// material nothing is drawn and the answer is null. The lights draw their
// shadows with `shadows` (none without).
RenderTexture* RenderPrePassLighting(Camera& camera, GlobalShaderState& global, CameraStackRenderingState& stack,
                                     const VisibleLightList& lights, const LayerStencilMap& layerStencilMap, bool hdr,
                                     RenderSurfaceBase* depth, int32_t width, int32_t height, DeferredLightShadows* shadows);

// The final pass: the target made current and its colour cleared, the light
// buffer (or the neutral built-in texture) read as "_LightBuffer", and every
// object's final passes drawn again over the base pass's depth, between
// camera events 8 and 9. No stencil is written.
void RenderPrePassFinal(Camera& camera, GlobalShaderState& global, DeferredRenderLoop& loop, DeferredRenderLoopScratch& scratch,
                        RenderTexture* target, RenderTexture* lightBuffer, bool hdr);

// The legacy deferred lighting loop on the main thread: the opaque objects
// sorted, their base passes into "Deferred NormalsSpec" (with the stencil
// bits of the deferred loop), the lights into the light buffer and the final
// passes into the camera's target, which stays bound. forwardObjects gets
// the objects without a base pass. Answers whether the path ran: it needs
// the camera's stack for its targets.
bool DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                         dynamic_array<RenderObjectData>& forwardObjects, SceneCullResults& cullResults, void*& firstTarget,
                         void*& depthNormalsTexture, bool& depthWasResolved);
