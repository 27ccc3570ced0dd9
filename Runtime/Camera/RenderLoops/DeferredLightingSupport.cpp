/*
 * Turns lights, layers and camera-crossing results into the stencil values, device states, meshes
 * and shader inputs with which deferred lights are drawn. Objects and lights meet in the stencil
 * buffer: the layer map gives an object its reference bits and a light its excluded bits, so both
 * must come from the same map. The excluded bits then go into the choice of a light's draw, which
 * decides between quad and volume and whether a stencil pre-pass runs first. With a pre-pass the
 * order is volume states, volume mesh, colour writes restored, light states, light draw. Most
 * functions are pure; the volume meshes are held per device in its render context.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

namespace
{
    constexpr uint8_t kCompareEqual = 3;
    constexpr uint8_t kCompareNotEqual = 6;
    constexpr uint8_t kCompareAlways = 8;
    constexpr uint8_t kOpKeep = 0;
    constexpr uint8_t kOpZero = 1;
    constexpr uint8_t kOpReplace = 2;
    constexpr uint8_t kOpInvert = 5;

    // Both faces get the same test and operations, which lets one unculled draw of a volume count
    // its front and back faces alike. Mind the argument order: pass, fail, depth fail.
    GfxStencilState MakeStencil(uint8_t readMask, uint8_t writeMask, uint8_t compare, uint8_t pass, uint8_t fail, uint8_t depthFail)
    {
        GfxStencilState state;
        state.stencilEnable = 1;
        state.readMask = readMask;
        state.writeMask = writeMask;
        state.stencilFuncFront = state.stencilFuncBack = compare;
        state.stencilPassOpFront = state.stencilPassOpBack = pass;
        state.stencilFailOpFront = state.stencilFailOpBack = fail;
        state.stencilZFailOpFront = state.stencilZFailOpBack = depthFail;
        return state;
    }
}

void BuildLayerStencilMap(LayerStencilMap& map, uint32_t mask)
{
    map.entries[0] = int32_t(mask);
    for (int32_t i = 1; i <= 32; ++i)
        map.entries[i] = -1;
    int32_t count = 0;
    for (uint32_t layer = 0; layer < 32; ++layer)
    {
        if ((mask & (1u << layer)) == 0)
            continue;
        // Mask 0x310 (layers 4, 8 and 9) gives layer 4 bit 3, layer 8 bit 2 and layer 9 bit 1.
        // From the fifth layer on the entry stays -1.
        if (count <= 3)
            map.entries[layer + 1] = 3 - count;
        ++count;
    }
    // Counts layers that got no bit too, so a value above 4 tells that some layers of the mask
    // cannot be told apart by stencil.
    map.entries[33] = count;
}

uint32_t LightCullingMaskToStencilBits(uint32_t cullingMask, const LayerStencilMap& map)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (uint32_t layer = 0; layer < 32; ++layer)
    {
        const int32_t bit = map.BitOfLayer(layer);
        // With layer 8 on bit 2, a mask lacking only layer 8 yields 4. An unlit layer without a
        // bit adds nothing, so the stencil test cannot keep the light off it.
        if ((cullingMask & (1u << layer)) == 0 && bit != -1)
            bits |= 1u << bit;
    }
    return bits;
}

uint32_t CombinedExcludedLayers(const VisibleLightEntry* lights, int32_t count)
{
    if (count <= 0)
        return 0;
    uint32_t lit = 0xFFFFFFFFu;
    // A zero mask is skipped, since it would clear every bit and report all 32 layers as excluded.
    // If all masks are zero the result is 0, as without lights.
    for (int32_t i = 0; i < count; ++i)
        if (lights[i].cullingMask != 0)
            lit &= lights[i].cullingMask;
    return ~lit;
}

int32_t LightingModeForRendering(const VisibleLightEntry& light)
{
    return light.effectiveBakeType == 1 && light.bakingOutput[3] == 1 ? 1 : 0;
}

int32_t DeferredObjectStencilRef(const LayerStencilMap& map, uint32_t layer, int32_t lightmapMode, uint16_t lightmapIndex)
{
    // The range check keeps a layer above 31 from reading the count in entry 33 or past the array.
    const int32_t bit = layer < 32 ? map.BitOfLayer(layer) : -1;
    const int32_t layerBit = bit >= 0 ? (1 << bit) : 0;
    // Indices 0xFFFE and 0xFFFF count as having no lightmap. Such an object on a layer with bit 2
    // gets 4 + 128 + 64 = 196.
    const bool notLightmapped = lightmapMode < 2 && lightmapIndex >= 0xFFFE;
    return layerBit | (notLightmapped ? kStencilNonBackground | kStencilNotLightmapped : kStencilNonBackground);
}

GfxStencilState MakeGBufferStencilState()
{
    // Bit 4 is left out of the write mask because it belongs to the light volumes, whose pre-pass
    // toggles it and relies on finding it clear.
    return MakeStencil(0xFF, 0xCF, kCompareAlways, kOpReplace, kOpKeep, kOpKeep);
}

GfxStencilState MakeDisabledStencilState()
{
    GfxStencilState state = MakeStencil(0xFF, 0xFF, kCompareAlways, kOpKeep, kOpKeep, kOpKeep);
    state.stencilEnable = 0;
    return state;
}

const char* LightShapeMeshName(LightShape shape)
{
    switch (shape)
    {
        case kLightShapeIcosahedron: return "icosahedron.fbx";
        case kLightShapeIcosphere: return "icosphere.fbx";
        case kLightShapePyramid: return "pyramid.fbx";
        default: return nullptr;
    }
}

namespace
{
    // The light shapes' meshes of one device, a part of its render context,
    // by shape number (the quad's slot stays empty).
    constexpr size_t kLightShapeSlotCount = size_t(kLightShapePyramid) + 1;

    // Holds instance IDs instead of pointers, so that a mesh destroyed elsewhere is noticed by the
    // registry lookup and requested again.
    struct LightVolumeMeshes : RenderContextPart
    {
        static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kBuiltinResources;
        InstanceID ids[kLightShapeSlotCount] = {};

        ~LightVolumeMeshes() override
        {
            for (InstanceID id : ids)
                if (Object* mesh = id != InstanceID() ? FindObjectInRegistry(id) : nullptr)
                    DestroySingleObject(mesh);
        }

        Mesh* Resolve(LightShape shape, const char* name)
        {
            InstanceID& id = ids[size_t(shape)];
            // The cast below holds because the IDs stored here come from meshes alone.
            if (id != InstanceID())
                if (Object* known = FindObjectInRegistry(id))
                    return static_cast<Mesh*>(known);
            // Not asked for yet on this device, or destroyed meanwhile.
            Mesh* mesh = GetBuiltinResource<Mesh>(name);
            id = mesh != nullptr ? mesh->GetInstanceID() : InstanceID();
            return mesh;
        }
    };
}

Mesh* GetLightVolumeMesh(GfxDevice& device, LightShape shape)
{
    // The null name also guards the array index: just shapes 1 to 3 have a name, so no other value
    // reaches the ID slots.
    const char* name = LightShapeMeshName(shape);
    if (name == nullptr)
        return nullptr;
    return device.GetRenderContext().Get<LightVolumeMeshes>().Resolve(shape, name);
}

LightShape ChooseLightShape(int32_t lightType, bool forceQuad, float screenRectHeight)
{
    if (forceQuad)
        return kLightShapeQuad;
    if (lightType == kLightPoint)
        return screenRectHeight > 0.25f ? kLightShapeIcosphere : kLightShapeIcosahedron;
    if (lightType == kLightSpot)
        return kLightShapePyramid;
    return kLightShapeQuad;
}

Matrix4x4f LightShapeMatrix(int32_t lightType, const Vector3f& position, const Matrix4x4f& localToWorld, float range,
                            float spotCotangent)
{
    Matrix4x4f matrix;
    if (lightType == kLightSpot)
    {
        matrix = localToWorld;
        // Dividing by the cotangent widens the pyramid with the spot angle: range 10 and cotangent
        // 2 scale x and y by 5 and z by 10. The cotangent must not be zero.
        matrix.Scale(Vector3f(range / spotCotangent, range / spotCotangent, range));
        return matrix;
    }
    matrix.SetTranslate(position);
    matrix.Scale(Vector3f(range, range, range));
    return matrix;
}

void DrawFullScreenQuad(GfxDevice& device, const Camera& camera, uint32_t shaderChannels, const Rectf& rect, float depth)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    device.ImmediateBegin(kImmediateQuads, shaderChannels);
    for (const auto& corner : corners)
    {
        // The depth affects just this world position; the vertex itself is submitted at z 0.
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], depth), 2);
        device.ImmediateNormal(world.x, world.y, world.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

int32_t StereoDepthSlice(int32_t singlePassStereoMode)
{
    return singlePassStereoMode == kSinglePassStereoInstancing || singlePassStereoMode == kSinglePassStereoMultiview ? -1 : 0;
}

bool DeviceCopiesDeferredDepth(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES3x;
}

GfxStencilState MakeVolumeTestStencilState(uint8_t readMask, bool afterPrePass)
{
    // After a pre-pass all three operations zero bit 4, so pixels that fail the test are cleaned
    // up as well and the next light starts with the bit clear. Without one nothing is written, as
    // keep leaves the stencil alone.
    return afterPrePass ? MakeStencil(readMask, kStencilLightVolume, kCompareEqual, kOpZero, kOpZero, kOpZero)
                        : MakeStencil(readMask, 0xFF, kCompareEqual, kOpKeep, kOpKeep, kOpKeep);
}

GfxStencilState MakeLightVolumeStencilState(uint32_t excluded)
{
    // Each hidden face flips bit 4. A surface inside the volume hides just the back face, one
    // flip, and is marked; one in front hides both faces and flips back to clear; one behind hides
    // neither. This needs a closed mesh drawn without culling.
    return MakeStencil(0xFF, kStencilLightVolume, excluded != 0 ? kCompareNotEqual : kCompareAlways, kOpKeep, kOpKeep, kOpInvert);
}

DeferredLightDraw ChooseDeferredLightDraw(int32_t lightType, bool crossesNear, bool crossesFar, int32_t lightingMode,
                                          uint32_t excluded)
{
    DeferredLightDraw draw;
    const bool volume = lightType == kLightSpot || lightType == kLightPoint;
    draw.asQuad = (crossesNear && crossesFar) || lightType == kLightDirectional || !volume;
    // The flips only pair up when neither clip plane cuts faces off the volume, hence both
    // crossing tests.
    draw.volumePrePass = !crossesNear && !crossesFar && lightingMode != 1 && volume;
    const uint8_t base = lightingMode == 1 ? kStencilNonBackground | kStencilNotLightmapped : kStencilNonBackground;
    // Excluded bits enter the read mask but not the reference, so a pixel holding any of them
    // fails the equality. With excluded 4, mode 0 and a pre-pass, the mask is 0x94 and the
    // reference 0x90: stencil 0xD8 passes, 0xD4 does not.
    const uint8_t readMask = uint8_t(excluded | base | (draw.volumePrePass ? kStencilLightVolume : 0));
    draw.stencil = MakeVolumeTestStencilState(readMask, draw.volumePrePass);
    draw.stencilRef = base | (draw.volumePrePass ? kStencilLightVolume : 0);
    if (draw.volumePrePass)
    {
        draw.prePassStencil = MakeLightVolumeStencilState(excluded);
        // Not-equal under a full read mask rejects just pixels holding exactly this value. Others
        // with an excluded bit may still be marked, and the light's own test then turns them down.
        draw.prePassStencilRef = int32_t(excluded) | (kStencilNonBackground | kStencilNotLightmapped);
    }
    // A volume around the camera is drawn by its back faces where they lie
    // behind the scene.
    const bool cullFront = crossesNear && !crossesFar && volume;
    draw.cullMode = cullFront ? 1 : 2;
    draw.depthFunc = cullFront ? 5 : 4;
    return draw;
}

void SetLightVolumeStencilStates(GfxDevice& device, uint32_t excluded, int32_t base)
{
    GfxBlendState blend;
    blend.separateMRTBlend = 1;
    blend.renderTargets[0].writeMask = 0;
    device.SetBlendState(device.CreateBlendState(&blend));
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(&raster));
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 4;
    device.SetDepthState(device.CreateDepthState(&depth));
    // Matches the pre-pass stencil kept in the light's draw description as long as the excluded
    // bits are the same.
    const GfxStencilState stencil = MakeLightVolumeStencilState(excluded);
    device.SetStencilState(device.CreateStencilState(&stencil), int32_t(excluded) | base);
}

void RestoreColorWriteMask(GfxDevice& device)
{
    // Needed between the volume pre-pass and the light's draw, because setting the light's states
    // leaves the blend state untouched.
    const GfxBlendState blend;
    device.SetBlendState(device.CreateBlendState(&blend));
}

void SetDeferredLightStates(GfxDevice& device, const DeferredLightDraw& draw)
{
    device.SetStencilState(device.CreateStencilState(&draw.stencil), draw.stencilRef);
    GfxRasterState raster;
    raster.cullMode = draw.cullMode;
    device.SetRasterState(device.CreateRasterState(&raster));
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = uint8_t(draw.depthFunc);
    device.SetDepthState(device.CreateDepthState(&depth));
}

void DeferredLightBlend(bool hdr, int32_t& source, int32_t& destination)
{
    source = hdr ? 1 : 2;
    destination = hdr ? 1 : 0;
}

int32_t DeferredLightShadowType(int32_t shadowType, bool directional, bool hasLocalLightShadows, int32_t qualityShadows,
                                bool hasShadowCulling, bool hasCachedShadow)
{
    int32_t type = shadowType;
    if (!directional && !hasLocalLightShadows)
        type = 0;
    // A cached map stands in for missing shadow culling, but not for disabled quality shadows.
    if (qualityShadows == 0 || (!hasShadowCulling && !hasCachedShadow))
        return 0;
    if (type == 2 && qualityShadows == 1)
        type = 1;
    return type;
}

namespace
{
    // The values must stay consecutive, as the loops below disable them by range.
    enum
    {
        kKeywordShadowsDepth = 5,
        kKeywordShadowsScreen = 6,
        kKeywordShadowsCube = 7,
        kKeywordShadowsSoft = 8,
        kKeywordShadowsSplitSpheres = 9,
        kKeywordShadowsSingleCascade = 10,
    };
}

void SetDeferredLightParameters(GlobalShaderState& passContext, const LightSharedData& light, const Vector3f& position,
                                float range, const Vector3f& direction, const ColorRGBAf& color, bool asQuad)
{
    // The name lookups run once, on the first call.
    static const int32_t s_LightPos = GetPropertyNameId("_LightPos");
    static const int32_t s_LightDir = GetPropertyNameId("_LightDir");
    static const int32_t s_LightColor = GetPropertyNameId("_LightColor");
    static const int32_t s_LightAsQuad = GetPropertyNameId("_LightAsQuad");
    SetupLightKeywords(light, passContext);
    ShaderPropertySheet& properties = passContext.properties;
    properties.SetFloat(s_LightAsQuad, 0, asQuad ? 1.0f : 0.0f);
    // Range 5 gives 0.04 in w; a zero range would divide by zero.
    properties.SetVector(s_LightPos, Vector4f(position.x, position.y, position.z, 1.0f / (range * range)), 0);
    properties.SetVector(s_LightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f), 0);
    properties.SetVector(s_LightColor, Vector4f(color.r, color.g, color.b, color.a), 0);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    for (int32_t k = kKeywordShadowsDepth; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Disable(k);
}

void SetDeferredShadowKeywords(ShaderKeywordSet& keywords, int32_t shadowType, int32_t lightType, int32_t shadowProjection)
{
    // Clears just the depth, screen and cube keywords. Soft and split-sphere keywords are enabled
    // below but never disabled here, so those of an earlier light persist until
    // ClearShadowKeywords runs.
    for (int32_t k = kKeywordShadowsDepth; k <= kKeywordShadowsCube; ++k)
        keywords.Disable(k);
    if (shadowType == 2)
        keywords.Enable(kKeywordShadowsSoft);
    if (lightType == kLightDirectional && shadowProjection == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    keywords.Enable(lightType == kLightPoint ? kKeywordShadowsCube : kKeywordShadowsDepth);
}

void DeferredLightFadeValues(const Vector4f& fade, float shadowStrength, int32_t lightingMode, Vector4f& lightmapFade,
                             Vector4f& shadowData)
{
    const bool keep = lightingMode == 1;
    lightmapFade = Vector4f(fade.x, fade.y, keep ? fade.z : 0.0f, keep ? fade.w : 0.0f);
    // x carries the shadow's remaining light instead of the fade's x: strength 0.8 gives 0.2.
    shadowData = Vector4f(1.0f - shadowStrength, fade.y, keep ? fade.z : 0.0f, keep ? fade.w : 0.0f);
}

Matrix4x4f DirectionalCookieMatrix(const Matrix4x4f& worldToLight, float cookieSize)
{
    // Centres the cookie on the light's axis: with size 10, light-space x from -5 to 5 maps to 0
    // to 1. The z scale of 0 drops the depth, and the size must not be zero.
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    matrix.Scale(Vector3f(1.0f / cookieSize, 1.0f / cookieSize, 0.0f));
    return matrix * worldToLight;
}

Matrix4x4f SpotCookieMatrix(const Matrix4x4f& worldToLight, float spotCotangent, float range)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    // The 0.5 offset is multiplied by w, so it holds only after the reader divides by w. Projected
    // -1 then maps to 1, and 1 to 0.
    matrix.Scale(Vector3f(-0.5f, -0.5f, 1.0f));
    Matrix4x4f perspective;
    perspective.SetPerspectiveCotan(spotCotangent, 0.0f, range);
    return matrix * perspective * worldToLight;
}

void PointShadowProjectionParams(float range, float shadowNearPlane, float shadowBias, float out[4])
{
    const float f = range * 1.01f;
    // The near plane is at least 1% of the range, capped at 0.1, unless the light's own is larger.
    // Range 10 with near plane 0.2 gives n = 0.2 and f = 10.1.
    const float n = std::max(shadowNearPlane, std::min(0.01f * range, 0.1f));
    // The depth terms of a perspective projection: out[1] / d - out[0] is 0 at distance n and 1 at
    // f. The example above gives about -1.020 and -0.204. n must differ from f.
    out[0] = f / (n - f);
    out[1] = f * n / (n - f);
    out[2] = shadowBias;
    out[3] = 0.97f;
}
