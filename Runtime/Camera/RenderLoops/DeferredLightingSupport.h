#pragma once

// What the deferred shading and legacy deferred lighting loops share: the
// map from layers to the stencil bits objects write, the stencil bits a
// light's culling mask excludes, the shape each light is drawn with and the
// stencil, raster and depth states of a light's draw.

#include <cstdint>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class GfxDevice;
class Mesh;
struct GlobalShaderState;
struct Rectf;
struct ShaderKeywordSet;
struct VisibleLightEntry;

// Entry 0 the mask it was built from, entries 1 .. 32 the stencil bit of each
// layer (-1: none), entry 33 how many layers asked for one.
struct LayerStencilMap
{
    int32_t entries[34];

    int32_t BitOfLayer(uint32_t layer) const { return entries[layer + 1]; }
};

// At most four layers (ascending) get stencil bits 3, 2, 1, 0.
void BuildLayerStencilMap(LayerStencilMap& map, uint32_t mask);
// The stencil bits of the layers a light with this culling mask leaves unlit.
uint32_t LightCullingMaskToStencilBits(uint32_t cullingMask, const LayerStencilMap& map);
// The layers some light leaves unlit: the complement of the AND of every
// non-zero culling mask, 0 without lights.
uint32_t CombinedExcludedLayers(const VisibleLightEntry* lights, int32_t count);

// A light's lighting mode for rendering: 1 for a mixed light in subtractive
// mode, which lights only objects without lightmaps (the others are lit by
// their lightmaps, or forward), else 0.
int32_t LightingModeForRendering(const VisibleLightEntry& light);

// Stencil bits of the G-buffer and light passes.
enum DeferredStencilBits : uint8_t
{
    kStencilLayerBits = 0x0F,
    kStencilLightVolume = 0x10,
    kStencilNotLightmapped = 0x40,
    kStencilNonBackground = 0x80,
};

// The stencil reference a deferred object writes: its layer's bit and
// 192 for objects that are not lightmapped and use lightmap mode 0 or 1,
// else 128.
int32_t DeferredObjectStencilRef(const LayerStencilMap& map, uint32_t layer, int32_t lightmapMode, uint16_t lightmapIndex);
// The G-buffer pass writes every bit but 4 and 5.
GfxStencilState MakeGBufferStencilState();
// Enabled 0, masks 255, compare always, every operation keep.
GfxStencilState MakeDisabledStencilState();

// The meshes light volumes are drawn with, and the screen-quad form.
enum LightShape : int32_t
{
    kLightShapeQuad = 0,
    kLightShapeIcosahedron = 1,
    kLightShapeIcosphere = 2,
    kLightShapePyramid = 3,
};
// Built-in resource names by shape (null for the quad).
const char* LightShapeMeshName(LightShape shape);

// The light shape's mesh for one device (null for the quad, or when the
// built-in resources have none): loaded on the device's first request and
// destroyed when the device ends, so its buffers never outlive the device.
Mesh* GetLightVolumeMesh(GfxDevice& device, LightShape shape);

// Point lights take the fine sphere when their screen rectangle is more than a
// quarter of the viewport high; spot lights the pyramid; everything else, or
// a forced quad, a screen quad.
LightShape ChooseLightShape(int32_t lightType, bool forceQuad, float screenRectHeight);
// The volume mesh's world matrix: the point light's sphere scaled by the
// range at the light; the spot light's pyramid scaled by (range / cotangent,
// range / cotangent, range) in the light's space.
Matrix4x4f LightShapeMatrix(int32_t lightType, const Vector3f& position, const Matrix4x4f& localToWorld, float range,
                            float spotCotangent);

// A quad over the viewport rectangle at a view distance, drawn with the
// current pass: each corner's normal is its world position (the light and
// reflection shaders rebuild view rays from it), its vertex the viewport
// corner. Cameras here never render in stereo, so it is drawn once.
void DrawFullScreenQuad(GfxDevice& device, const Camera& camera, uint32_t shaderChannels, const Rectf& rect, float depth);

// The depth slice the deferred targets are bound with: all slices (-1) in
// the single-pass stereo modes that draw both eyes into slices (2
// instancing, 3 multiview), else 0.
int32_t StereoDepthSlice(int32_t singlePassStereoMode);

// Only OpenGL ES 3 devices copy the depth buffer for the lights to read.
bool DeviceCopiesDeferredDepth(int32_t renderer);

// How one light of the deferred lighting pass is drawn.
struct DeferredLightDraw
{
    bool asQuad = false;
    // The light volume's stencil pre-pass marks the pixels inside it first.
    bool volumePrePass = false;
    GfxStencilState stencil;
    int32_t stencilRef = 0;
    GfxStencilState prePassStencil;
    int32_t prePassStencilRef = 0;
    int32_t cullMode = 2;
    int32_t depthFunc = 4;
};
// lightingMode 1 restricts the light to objects with stencil bit 6;
// excluded is LightCullingMaskToStencilBits of its culling mask.
DeferredLightDraw ChooseDeferredLightDraw(int32_t lightType, bool crossesNear, bool crossesFar, int32_t lightingMode,
                                          uint32_t excluded);
// The test of a light or probe draw: equal to the reference under readMask;
// after the volume pre-pass it writes only bit 4, clearing it as it goes.
GfxStencilState MakeVolumeTestStencilState(uint8_t readMask, bool afterPrePass);
// The volume pre-pass: inverts bit 4 where the volume's back faces are
// hidden; compares not-equal when the light excludes stencil bits.
GfxStencilState MakeLightVolumeStencilState(uint32_t excluded);

// The device states of the volume pre-pass: no colour writes on target 0,
// no culling, depth test less-or-equal without writes, and the pre-pass
// stencil with reference excluded | base (192 for lights, 128 for probes).
void SetLightVolumeStencilStates(GfxDevice& device, uint32_t excluded, int32_t base);
// Every target writes all channels again.
void RestoreColorWriteMask(GfxDevice& device);
// The stencil, raster and depth states of a light's own draw.
void SetDeferredLightStates(GfxDevice& device, const DeferredLightDraw& draw);

// (source, destination) blend of a light: add in HDR, multiply into the
// encoded light buffer in LDR.
void DeferredLightBlend(bool hdr, int32_t& source, int32_t& destination);

// The shadow type drawn for a light, 0 for none: "shadows" 0 turns them off
// even with a cached map, 1 leaves only hard shadows; non-directional lights
// lose theirs without local light shadows in the build.
int32_t DeferredLightShadowType(int32_t shadowType, bool directional, bool hasLocalLightShadows, int32_t qualityShadows,
                                bool hasShadowCulling, bool hasCachedShadow);

// The light's type keywords and its "_LightPos" (position, 1 / range
// squared), "_LightDir", "_LightColor" and "_LightAsQuad" on the pass
// context.
void SetDeferredLightParameters(GlobalShaderState& passContext, const LightSharedData& light, const Vector3f& position,
                                float range, const Vector3f& direction, const ColorRGBAf& color, bool asQuad);
// Bits 5 .. 10: SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE, SHADOWS_SOFT,
// SHADOWS_SPLIT_SPHERES, SHADOWS_SINGLE_CASCADE.
void ClearShadowKeywords(ShaderKeywordSet& keywords);
// The keywords of a light drawn with shadow type m (1 hard, 2 soft).
void SetDeferredShadowKeywords(ShaderKeywordSet& keywords, int32_t shadowType, int32_t lightType, int32_t shadowProjection);
// "vezoz_LightmapFade" and "_LightShadowData" of a light: lighting mode 1
// keeps the fade's z and w, the others zero them.
void DeferredLightFadeValues(const Vector4f& fade, float shadowStrength, int32_t lightingMode, Vector4f& lightmapFade,
                             Vector4f& shadowData);

// "vezoz_WorldToLight" of directional and spot lights.
Matrix4x4f DirectionalCookieMatrix(const Matrix4x4f& worldToLight, float cookieSize);
Matrix4x4f SpotCookieMatrix(const Matrix4x4f& worldToLight, float spotCotangent, float range);
// "_LightProjectionParams" of a point light's shadow.
void PointShadowProjectionParams(float range, float shadowNearPlane, float shadowBias, float out[4]);
