#pragma once

// The passes of the deferred shading loop after the G-buffer: the depth copy
// the lights read, every visible light accumulated into the light buffer,
// and the final pass that decodes an LDR light buffer into the camera's
// target.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
class CameraStackRenderingState;
class ShadowMapJobHeader;
struct CachedShadowMap;
struct CameraShadowMapCache;
class GfxDevice;
class Material;
class RenderTexture;
class SceneCullResults;
class Texture;
struct GlobalShaderState;
struct RenderSurfaceBase;
struct VisibleLightEntry;
class VisibleLightList;

// Only devices that copy the depth buffer (OpenGL ES 3) make "Deferred
// Depth", a depth texture of the G-buffer's depth (built-in temporary 5 of
// the stack's set, released with it) that the lights sample while they test
// against the original. Null on every other device: nothing is made and
// nothing copied.
RenderTexture* CopyDeferredDepth(int32_t renderer, CameraStackRenderingState& stack, RenderSurfaceBase* depth, int32_t width,
                                 int32_t height);

// Screen quads are drawn in viewport space, x and y 0 .. 1, from 0 to the
// far plane in depth, at the near plane x 1.001.
void LoadViewportProjection(GfxDevice& device, const Camera& camera);
float QuadDepth(const Camera& camera);
// A built-in material's pass in its shader's first usable subshader;
// answers the vertex channels (-1: not applied).
int32_t ApplyBuiltinPass(Material& material, int32_t pass, GlobalShaderState& global);

// Runs the camera's hooks and command buffers of a render event over the
// node queue of the camera's render loop (nothing without one).
void FireDeferredEvent(Camera& camera, GlobalShaderState& global, int32_t event);

// A texture as a global shader texture; nothing for null.
void SetGlobalShaderTexture(GlobalShaderState& global, const char* name, const Texture* texture);

// The G-buffer textures and the depth the lights read, as global textures
// "_CameraGBufferTexture0" .. 3 and "_CameraDepthTexture".
void SetDeferredGlobalTextures(GlobalShaderState& global, RenderTexture* const gbuffers[5], RenderTexture* depthTexture);

// What one light's draw sets on the pass context besides its parameters:
// cookie texture and matrix, and the blend of the light buffer.
void SetDeferredLightCookie(GlobalShaderState& global, const VisibleLightEntry& light);

// One light that has shadows this frame: another camera's map of it from
// the shadow cache, or else (with a shadow index and shadows on) its shadow
// culling, run before any light is drawn; neither when it has no casters.
struct ShadowedLight
{
    const VisibleLightEntry* light = nullptr;
    ShadowMapJobHeader* culling = nullptr;
    const CachedShadowMap* cached = nullptr;
};

// The non-main shadowed lights in list order and the main light apart.
struct ShadowedLightList
{
    dynamic_array<ShadowedLight> lights{kMemTempJobAlloc};
    ShadowedLight mainLight;
    bool hasMainLight = false;

    // The entry of a light of the visible list; null when it has none.
    const ShadowedLight* Find(const VisibleLightEntry& light) const;
};

// What the culling of a light's shadow needs besides the light: the
// deferred receivers' bounds, the camera's pixel size, and whether this
// camera draws shadows at all and the build has spot and point ones.
struct ShadowedLightContext
{
    MinMaxAABB receiverBounds;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    bool shadowsEnabled = false;
    bool localLightShadows = false;
};

// Lights the deferred paths draw (directional, point, spot) with a shadow
// type get an entry; a spot or point light only when the build has local
// shadows. Culling runs only where no cached map exists, the light has a
// shadow index, shadows are on and some receiver exists.
void GatherShadowedLights(ShadowedLightList& out, const VisibleLightList& lights, SceneCullResults* cullResults,
                          const CameraShadowMapCache* shadowCache, const ShadowedLightContext& lightContext);
// Releases every culling result (its casters with its reference) and
// empties the list.
void ReleaseShadowedLights(ShadowedLightList& list);

// What the lights' shadows need: the render's context and culling output,
// the bounds of the deferred receivers, the objects drawn forward and whether
// they receive shadows (the maps are then kept in the camera's cache for them),
// the shadow fade vector, and the light buffer with the depth it tests,
// bound again after each shadow map.
struct DeferredLightShadows
{
    RenderLoopContext* context = nullptr;
    SceneCullResults* cullResults = nullptr;
    MinMaxAABB receiverBounds;
    bool forwardReceiverFlag = false;
    const dynamic_array<RenderObjectData>* forwardObjects = nullptr;
    Vector4f fade = Vector4f(1, 0, 0, 0);
    RenderTexture* lightTarget = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Gathered before the lights are drawn; a light without an entry is
    // drawn without shadows.
    const ShadowedLightList* shadowedLights = nullptr;
};

// Gathers the shadowed lights of a deferred render into `out` from the
// render's context, culling output and receivers, and points `shadows` at
// them; the caller releases them after the lights.
void GatherDeferredShadowedLights(Camera& camera, DeferredLightShadows& shadows, ShadowedLightList& out);

// The values every pass of a deferred loop reads: the shadow fade's
// "vezoz_ShadowFadeCenterAndType", "vezoz_Ambient" (the ambient colour,
// made linear in the linear colour space) and "vezoz_LightmapFade", the
// fade vector (the shadow data of a light of strength 0) whose z and w are
// 1 while the G-buffer is drawn. Answers the fade vector.
Vector4f SetDeferredFadeAndAmbient(const SceneCullResults& cullResults, bool gbufferFade);
// The ambient colour as "vezoz_Ambient" holds it.
Vector4f DeferredAmbient(const ColorRGBAf& ambient, bool linear);

// The depth of the objects drawn forward after a deferred path into the
// G-buffer's depth, before the lights read it, when the camera wants a depth
// texture (then every such object) or the main light is a directional light
// with shadows (then its receivers with a forward subshader); the target is
// bound again with the depth afterwards. Nothing without depth textures.
void RenderForwardFallbackDepth(Camera& camera, RenderLoopContext& context, const VisibleLightList& lights,
                                const dynamic_array<RenderObjectData>& forwardObjects, RenderTexture* target,
                                RenderSurfaceBase* depth, GlobalShaderState& global);

// The camera's depth-normals texture from the G-buffer: "Camera
// DepthNormals" (built-in temporary 4 of the stack's set, 32-bit ARGB, no
// depth) cleared to (0.5, 0.5, 1, 1), then the normals target and the depth
// texture combined into it by "Hidden/Internal-CombineDepthNormals"; it
// becomes "_CameraDepthNormalsTexture". Null without the shader.
RenderTexture* RenderDeferredDepthNormals(Camera& camera, CameraStackRenderingState& stack, GlobalShaderState& global,
                                          RenderTexture* normals);
// Destroys the combine material made here and forgets it.
void CleanupDeferredDepthNormals();

// Adds every visible light into the bound light buffer with the material's
// light pass (pass 0 of the deferred shading material, which takes its blend
// from "_SrcBlend" and "_DstBlend"; the legacy material's pass of
// PrePassLightPassIndex, which has its own): a screen quad or the light's
// volume (after the stencil pre-pass where the light needs one), each with
// its stencil test, the main light last. Area lights are not drawn by these
// paths. With `shadows` a shadowed light's map is its gathered cached map
// or is rendered from its gathered culling just before the light; a
// directional light's is resolved into the screen-space texture, which the
// light pass samples.
void RenderDeferredLights(Camera& camera, GlobalShaderState& global, Material& material, const VisibleLightList& lights,
                          const LayerStencilMap& layerStencilMap, bool hdr, int32_t lightPass, bool setsBlend,
                          DeferredLightShadows* shadows);

// The LDR light buffer decoded into the bound camera target with pass 1,
// where objects were drawn.
void RenderDeferredFinalPass(Camera& camera, GlobalShaderState& global, Material& material, RenderTexture* lightBuffer);
