/*
 * Checks the helpers that deferred lighting is built from, mostly as tables of inputs and expected
 * values run through one call each. The first tests cover pure choices: stencil bits, light
 * shapes, draw states, blend, shadow type and cookie matrices. Tests of code that talks to a
 * device use a recording device and read back the states or vertices it was given last. The final
 * test builds a small culled scene with real lights and one caster, gathers the shadowed lights
 * from it and checks who owns each reference before and after release.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Camera/CameraStack.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace DeferredLightingSupportTestsFile
{
namespace
{
    // The states set last and the immediate-mode quad.
    class StateDevice : public ShaderKitFixtures::StateRecordingDevice
    {
    public:
        // Normals and vertices are kept in separate lists, so a test sees the order within each
        // list but not how the calls were interleaved.
        std::vector<Vector3f> normals, vertices;
        // Starts at a value no test expects, so a quad drawn without ImmediateBegin fails the
        // comparison.
        int32_t begunKind = -1;
        uint32_t begunChannels = 0;
        // A count rather than a flag, so that ending the quad twice is noticed as well as never
        // ending it.
        int ended = 0;
        void ImmediateBegin(int32_t kind, uint32_t channels) override
        {
            begunKind = kind;
            begunChannels = channels;
        }
        void ImmediateNormal(float x, float y, float z) override { normals.push_back(Vector3f(x, y, z)); }
        void ImmediateVertex(float x, float y, float z) override { vertices.push_back(Vector3f(x, y, z)); }
        void ImmediateEnd() override { ++ended; }
    };
}

// Stencil has room for four layer bits, handed out from bit 3 downwards as the layer number rises.
// With six layers in the mask, 1, 4, 8 and 9 take bits 3, 2, 1 and 0, while 20 and 31 get none and
// report -1, just like layers that are not in the mask.
TEST(DeferredLightingSupport, OnlyTheFirstFourLayersAscendingGetStencilBits)
{
    LayerStencilMap map;
    // Layers 1, 4, 8, 9, 20 and 31.
    const uint32_t mask = (1u << 1) | (1u << 4) | (1u << 8) | (1u << 9) | (1u << 20) | (1u << 31);
    BuildLayerStencilMap(map, mask);
    // Entry 0 holds the mask itself and entry 33 the number of layers in it. That count includes
    // layers that received no bit, hence 6 and not 4.
    EXPECT_EQ(uint32_t(map.entries[0]), mask);
    EXPECT_EQ(map.entries[33], 6);
    EXPECT_EQ(map.BitOfLayer(1), 3);
    EXPECT_EQ(map.BitOfLayer(4), 2);
    EXPECT_EQ(map.BitOfLayer(8), 1);
    EXPECT_EQ(map.BitOfLayer(9), 0);
    for (uint32_t layer : {0u, 2u, 20u, 31u})
        EXPECT_EQ(map.BitOfLayer(layer), -1) << layer;

    // The light's mask decides which of the mapped layers it excludes.
    struct Case
    {
        uint32_t cullingMask;
        uint32_t bits;
    };
    // A light excludes a layer when its culling mask lacks it. Without layers 1, 9 and 31 the
    // result is bits 3 and 0, or 0x9, since 31 is mapped but has no bit to give. An empty mask
    // excludes all four mapped layers, 0xF.
    const Case cases[] = {
        {0xFFFFFFFFu, 0},
        // Missing layers without a bit (0, 20) exclude nothing.
        {~((1u << 0) | (1u << 20)), 0},
        {~(1u << 4), 1u << 2},
        {~((1u << 1) | (1u << 9) | (1u << 31)), (1u << 3) | (1u << 0)},
        {0, 0xF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightCullingMaskToStencilBits(c.cullingMask, map), c.bits) << std::hex << c.cullingMask;

    // The same map is built again on purpose: the count and bits of the earlier mask must not
    // survive. With no layers mapped, even a light that reaches nothing has no bits to exclude.
    BuildLayerStencilMap(map, 0);
    EXPECT_EQ(map.entries[33], 0);
    EXPECT_EQ(LightCullingMaskToStencilBits(0, map), 0u);
}

// The result is the union of the layers missing from the lights' masks. A mask of 0 would by that
// rule exclude everything, so such a light has to be skipped; otherwise lights[1] would turn the
// first two-light result from 0 into all bits set.
TEST(DeferredLightingSupport, ExcludedLayersIgnoreLightsWithoutLayers)
{
    VisibleLightEntry lights[3];
    // A count of zero must give 0 whatever the entries hold; their masks are not set up until
    // below.
    EXPECT_EQ(CombinedExcludedLayers(lights, 0), 0u);
    lights[0].cullingMask = 0xFFFFFFFFu;
    lights[1].cullingMask = 0;
    lights[2].cullingMask = ~(1u << 5);
    EXPECT_EQ(CombinedExcludedLayers(lights, 2), 0u);
    // The full mask adds nothing and the empty one is skipped, which leaves layer 5 from
    // lights[2].
    EXPECT_EQ(CombinedExcludedLayers(lights, 3), 1u << 5);
    // Lights without layers take no part.
    EXPECT_EQ(CombinedExcludedLayers(lights + 1, 1), 0u);
}

// Both conditions must hold: bake type 1 and a mixed mode of 1, read from bakingOutput[3]. The
// table changes one of the two at a time, so a check that tests just one of them fails a row.
TEST(DeferredLightingSupport, OnlyMixedSubtractiveLightsUseLightingMode1)
{
    struct Case
    {
        int32_t bakeType, mixedMode, mode;
    };
    const Case cases[] = {{1, 1, 1}, {1, 2, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}};
    for (const Case& c : cases)
    {
        VisibleLightEntry light;
        light.effectiveBakeType = c.bakeType;
        light.bakingOutput[3] = c.mixedMode;
        EXPECT_EQ(LightingModeForRendering(light), c.mode) << c.bakeType << " " << c.mixedMode;
    }
}

TEST(DeferredLightingSupport, ObjectsWriteTheirLayerBitAndWhetherTheyAreLightmapped)
{
    LayerStencilMap map;
    // With layer 3 alone in the mask it is the first layer mapped and takes bit 3, which is the
    // 0x08 in the references below.
    BuildLayerStencilMap(map, 1u << 3);
    struct Case
    {
        uint32_t layer;
        int32_t lightmapMode;
        uint16_t lightmapIndex;
        int32_t ref;
    };
    // Each reference has 0x80. Mode 1 adds 0x40 for either index tried, and mode 2 does not even
    // with 0xFFFF. In mode 0 the index decides: 0xFFFF adds 0x40, 0xFFFD does not. Layers 0 and 31
    // have no bit in this map, so their low four bits stay clear.
    const Case cases[] = {
        {3, 1, 0xFFFF, 0x80 | 0x40 | 0x08},
        {3, 1, 0xFFFE, 0x80 | 0x40 | 0x08},
        {0, 0, 0xFFFD, 0x80},
        {0, 2, 0xFFFF, 0x80},
        {31, 0, 0xFFFF, 0xC0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeferredObjectStencilRef(map, c.layer, c.lightmapMode, c.lightmapIndex), c.ref) << c.layer << " " << c.lightmapIndex;

    const GfxStencilState gbuffer = MakeGBufferStencilState();
    EXPECT_EQ(gbuffer.stencilEnable, 1);
    // 0xCF covers 0x80, 0x40 and the four layer bits. Bits 4 and 5 stay out of reach, and bit 4 is
    // the one the light volume pre-pass works with.
    EXPECT_EQ(gbuffer.writeMask, 0xCF);
    EXPECT_EQ(gbuffer.stencilFuncFront, 8);
    EXPECT_EQ(gbuffer.stencilPassOpBack, 2);
    EXPECT_EQ(MakeDisabledStencilState().stencilEnable, 0);
}

// The quad wins whenever it is forced. Otherwise the type decides, and for point lights the screen
// height too: exactly 0.25 still takes the coarser icosahedron, and anything above it takes the
// icosphere. The spot keeps its pyramid at any height tried here.
TEST(DeferredLightingSupport, LightShapesFollowTypeAndScreenSize)
{
    struct Case
    {
        int32_t type;
        bool forceQuad;
        float height;
        LightShape shape;
    };
    const Case cases[] = {
        {kLightPoint, false, 0.25f, kLightShapeIcosahedron},
        {kLightPoint, false, 0.2501f, kLightShapeIcosphere},
        {kLightPoint, true, 0.9f, kLightShapeQuad},
        {kLightSpot, false, 0.9f, kLightShapePyramid},
        {kLightDirectional, false, 0.1f, kLightShapeQuad},
        {kLightRectangle, false, 0.1f, kLightShapeQuad},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLightShape(c.type, c.forceQuad, c.height), c.shape) << c.type << " " << c.height;
    EXPECT_STREQ(LightShapeMeshName(kLightShapeIcosahedron), "icosahedron.fbx");
    EXPECT_STREQ(LightShapeMeshName(kLightShapeIcosphere), "icosphere.fbx");
    EXPECT_STREQ(LightShapeMeshName(kLightShapePyramid), "pyramid.fbx");
    // The quad has no mesh file, so callers must handle a null name.
    EXPECT_EQ(LightShapeMeshName(kLightShapeQuad), nullptr);

    // The point sphere is scaled by the range at the light; the spot pyramid
    // by (range / cotangent, range / cotangent, range) in the light's space.
    Matrix4x4f lightToWorld;
    lightToWorld.SetTranslate(Vector3f(1, 2, 3));
    // The point matrix uses the position argument and not the translation in lightToWorld: x is 4
    // + 1 * 2 = 6, while y and z stay at 5 and 6.
    const Matrix4x4f point = LightShapeMatrix(kLightPoint, Vector3f(4, 5, 6), lightToWorld, 2.0f, 1.0f);
    EXPECT_EQ(point.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(6, 5, 6));
    // The spot matrix does the reverse and ignores the position. The scale is (8 / 2, 8 / 2, 8) =
    // (4, 4, 8), and adding the translation (1, 2, 3) gives (5, 6, 11).
    const Matrix4x4f spot = LightShapeMatrix(kLightSpot, Vector3f(0, 0, 0), lightToWorld, 8.0f, 2.0f);
    EXPECT_EQ(spot.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(5, 6, 11));
}

TEST(DeferredLightingSupport, OnlyOpenGLES3CopiesTheDepthBuffer)
{
    EXPECT_TRUE(DeviceCopiesDeferredDepth(kGfxRendererOpenGLES3x));
    EXPECT_FALSE(DeviceCopiesDeferredDepth(kGfxRendererMetal));
    EXPECT_FALSE(DeviceCopiesDeferredDepth(kGfxRendererOpenGLES20));
    EXPECT_FALSE(DeviceCopiesDeferredDepth(kGfxRendererNull));

    // Elsewhere the copy makes no "Deferred Depth" temporary and reports none.
    RenderSurfaceBase depth;
    CameraStackRenderingState stack;
    for (int32_t renderer : {int32_t(kGfxRendererMetal), int32_t(kGfxRendererOpenGLES20)})
    {
        EXPECT_EQ(CopyDeferredDepth(renderer, stack, &depth, 16, 16), nullptr) << renderer;
        // A null result alone could also come from a failed attempt; this shows that the texture
        // was never asked for.
        EXPECT_FALSE(stack.HasTriedBuiltinTexture(5)) << renderer;
    }
}

TEST(DeferredLightingSupport, LightDrawsChooseQuadVolumeCullingAndStencil)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool nearPlane, farPlane;
        int32_t lightingMode;
        uint32_t excluded;
        bool quad, prePass;
        int32_t cull, depth, readMask, writeMask, ref;
    };
    // The reference starts at 128, lighting mode 1 adds 64 and the pre-pass adds 16. The pre-pass
    // runs for a volume that crosses neither plane in mode 0. Crossing the near plane flips
    // culling and the depth test, and crossing both planes falls back to the quad. Excluded bits
    // enter the read mask but not the reference: 149 is 128 + 16 + 5 against 144, so a pixel with
    // either excluded bit cannot match the reference.
    const Case cases[] = {
        {"all layers, directional", kLightDirectional, false, false, 0, 0, true, false, 2, 4, 128, 255, 128},
        {"all layers, lighting mode 1", kLightDirectional, false, false, 1, 0, true, false, 2, 4, 192, 255, 192},
        {"point inside the view", kLightPoint, false, false, 0, 0, false, true, 2, 4, 144, 16, 144},
        {"point with excluded layers", kLightPoint, false, false, 0, 0x5, false, true, 2, 4, 149, 16, 144},
        {"point around the near plane", kLightPoint, true, false, 0, 0, false, false, 1, 5, 128, 255, 128},
        {"point across both planes", kLightPoint, true, true, 0, 0, true, false, 2, 4, 128, 255, 128},
        {"spot beyond the far plane", kLightSpot, false, true, 0, 0, false, false, 2, 4, 128, 255, 128},
        {"spot in mode 1 skips the pre-pass", kLightSpot, false, false, 1, 0, false, false, 2, 4, 192, 255, 192},
        {"area lights are quads", kLightRectangle, true, false, 0, 0, true, false, 2, 4, 128, 255, 128},
    };
    for (const Case& c : cases)
    {
        const DeferredLightDraw draw = ChooseDeferredLightDraw(c.type, c.nearPlane, c.farPlane, c.lightingMode, c.excluded);
        EXPECT_EQ(draw.asQuad, c.quad) << c.what;
        EXPECT_EQ(draw.volumePrePass, c.prePass) << c.what;
        EXPECT_EQ(draw.cullMode, c.cull) << c.what;
        EXPECT_EQ(draw.depthFunc, c.depth) << c.what;
        EXPECT_EQ(draw.stencil.readMask, c.readMask) << c.what;
        // After a pre-pass the light draw may write bit 4 alone, so the layer and lightmap bits of
        // the objects survive for the lights that follow.
        EXPECT_EQ(draw.stencil.writeMask, c.writeMask) << c.what;
        EXPECT_EQ(draw.stencilRef, c.ref) << c.what;
        EXPECT_EQ(draw.stencil.stencilFuncFront, 3) << c.what;
        // The pass operation differs from 0 just in the rows that had a pre-pass, since only those
        // have a mark in bit 4 to deal with.
        EXPECT_EQ(draw.stencil.stencilPassOpFront, c.prePass ? 1 : 0) << c.what;
    }
    // The pre-pass inverts bit 4 where the back faces are hidden; it compares
    // not-equal only when the light excludes bits.
    const DeferredLightDraw excluded = ChooseDeferredLightDraw(kLightPoint, false, false, 0, 0x5);
    EXPECT_EQ(excluded.prePassStencil.stencilFuncFront, 6);
    EXPECT_EQ(excluded.prePassStencil.stencilZFailOpBack, 5);
    EXPECT_EQ(excluded.prePassStencil.writeMask, 16);
    EXPECT_EQ(excluded.prePassStencilRef, 0x5 | 192);
    EXPECT_EQ(ChooseDeferredLightDraw(kLightPoint, false, false, 0, 0).prePassStencil.stencilFuncFront, 8);
}

// Covers three independent choices: the blend factors, the shadow type a light ends up with, and
// the projection values for point shadows.
TEST(DeferredLightingSupport, BlendAndShadowChoicesOfALight)
{
    // Both outputs start at -1, so a factor that is left unwritten shows up as a failure.
    int32_t source = -1, destination = -1;
    DeferredLightBlend(true, source, destination);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(destination, 1);
    DeferredLightBlend(false, source, destination);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(destination, 0);

    struct Case
    {
        const char* what;
        int32_t type;
        bool directional, localShadows;
        int32_t quality;
        bool culling, cached;
        int32_t result;
    };
    // The light's own type is capped by the quality, so type 2 at quality 1 becomes 1 and quality
    // 0 gives none. After that there must be a source, either culling or a cached map. Lights that
    // are not directional also need local shadows in the build.
    const Case cases[] = {
        {"soft, all shadows", 2, true, true, 2, true, false, 2},
        {"hard-only quality turns soft hard", 2, true, true, 1, true, false, 1},
        {"shadows off, even cached", 2, true, true, 0, false, true, 0},
        {"cached shadow alone", 1, false, true, 2, false, true, 1},
        {"nothing to draw from", 2, true, true, 2, false, false, 0},
        {"no local light shadows in the build", 2, false, false, 2, true, false, 0},
        {"directional keeps them", 2, true, false, 2, true, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeferredLightShadowType(c.type, c.directional, c.localShadows, c.quality, c.culling, c.cached), c.result)
            << c.what;

    float params[4];
    PointShadowProjectionParams(10.0f, 0.2f, 0.05f, params);
    // The far plane is the range plus one percent, 10 * 1.01 = 10.1, and the near plane 0.2 is
    // used as given. The third and fourth values are the last argument and a constant 0.97.
    const float f = 10.1f, n = 0.2f;
    EXPECT_FLOAT_EQ(params[0], f / (n - f));
    EXPECT_FLOAT_EQ(params[1], f * n / (n - f));
    EXPECT_EQ(params[2], 0.05f);
    EXPECT_EQ(params[3], 0.97f);
    // A tiny shadow near plane takes min(0.01 range, 0.1).
    PointShadowProjectionParams(5.0f, 0.0f, 0.0f, params);
    // Range 5 gives a far plane of 5.05, and a near plane of 0 is replaced by min(0.05, 0.1) =
    // 0.05, which keeps the quotient from collapsing to zero.
    EXPECT_FLOAT_EQ(params[1], 5.05f * 0.05f / (0.05f - 5.05f));
}

TEST(DeferredLightingSupport, CookieMatricesMapLightSpaceToTextureSpace)
{
    Matrix4x4f worldToLight;
    worldToLight.SetTranslate(Vector3f(-1, 0, 0));
    // In light space the point below is (2, 2, 9). Dividing by the cookie size 4 and adding 0.5 to
    // centre it gives 1 for both x and y, and the depth is flattened to 0.
    const Matrix4x4f directional = DirectionalCookieMatrix(worldToLight, 4.0f);
    // A world point 2 units along x from the light sits half a cookie away.
    const Vector3f p = directional.MultiplyPoint3(Vector3f(3, 2, 9));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);

    // The spot's axis maps to the cookie centre at any distance.
    Matrix4x4f identity;
    const Matrix4x4f spot = SpotCookieMatrix(identity, 2.0f, 10.0f);
    // The result is projective, so x and y mean nothing until they are divided by w. That is also
    // why this needs MultiplyVector4 and not a point transform that drops w.
    Vector4f onAxis = spot.MultiplyVector4(Vector4f(0, 0, 5, 1));
    EXPECT_FLOAT_EQ(onAxis.x / onAxis.w, 0.5f);
    EXPECT_FLOAT_EQ(onAxis.y / onAxis.w, 0.5f);
}
// The calls run on one device in the order of a frame: pre-pass states, colour mask restored, then
// the light's own states. Each check reads what was bound last, so moving a call changes what the
// later checks see.
TEST(DeferredLightingSupport, TheVolumePrePassWritesOnlyStencilAndTheLightDrawSetsItsStates)
{
    StateDevice device;
    SetLightVolumeStencilStates(device, 0x3, 192);
    // Colour writes are turned off for target 0 alone. The other targets keep a full mask and
    // plain blend factors, so the loop starts at 1.
    EXPECT_EQ(device.BoundBlend().renderTargets[0].writeMask, 0);
    for (int i = 1; i < kGfxBlendRenderTargetCount; ++i)
    {
        EXPECT_EQ(device.BoundBlend().renderTargets[i].writeMask, 15) << i;
        EXPECT_EQ(device.BoundBlend().renderTargets[i].srcBlend, 1) << i;
        EXPECT_EQ(device.BoundBlend().renderTargets[i].dstBlend, 0) << i;
    }
    EXPECT_EQ(device.BoundRaster().cullMode, 0);
    EXPECT_EQ(device.BoundRaster().depthBias, 0);
    EXPECT_EQ(device.BoundDepth().depthWrite, 0);
    EXPECT_EQ(device.BoundDepth().depthFunc, 4);
    EXPECT_EQ(device.BoundStencil().writeMask, 16);
    EXPECT_EQ(device.BoundStencil().stencilFuncFront, 6);
    // The excluded layer bits are combined with the base value: 0x3 | 192 is 195.
    EXPECT_EQ(device.lastStencilReference, 0x3 | 192);
    // The reflections' pre-pass: nothing excluded, base 128, compare always.
    SetLightVolumeStencilStates(device, 0, 128);
    EXPECT_EQ(device.BoundStencil().stencilFuncBack, 8);
    EXPECT_EQ(device.lastStencilReference, 128);
    // Needed between the pre-pass and the light draw; the zero mask on target 0 would otherwise
    // still be in force and the light would leave no colour.
    RestoreColorWriteMask(device);
    for (int i = 0; i < kGfxBlendRenderTargetCount; ++i)
        EXPECT_EQ(device.BoundBlend().renderTargets[i].writeMask, 15) << i;

    // A point light around the near plane is used because its cull mode and depth test differ from
    // the usual 2 and 4, and its read mask and reference are plain 128. States left over from the
    // pre-pass would therefore show.
    SetDeferredLightStates(device, ChooseDeferredLightDraw(kLightPoint, true, false, 0, 0));
    EXPECT_EQ(device.BoundRaster().cullMode, 1);
    EXPECT_EQ(device.BoundDepth().depthFunc, 5);
    EXPECT_EQ(device.BoundDepth().depthWrite, 0);
    EXPECT_EQ(device.BoundStencil().readMask, 128);
    EXPECT_EQ(device.lastStencilReference, 128);
}
TEST(DeferredLightingSupport, TheFullScreenQuadCarriesTheViewRaysOfItsCorners)
{
    RenderLoopsTest::ScopedCamera scoped;
    Camera& camera = *scoped.camera;
    scoped.transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));

    StateDevice device;
    // The normals hold world-space points on the plane at distance 4, not unit directions. The
    // rectangle's x runs from 0.25 to 0.75, which is -2 to 2 of the span, and the camera's x of 1
    // makes that -1 to 3. For y, -4 to 4 plus 2 gives -2 to 6, and z is 3 + 4 = 7.
    DrawFullScreenQuad(device, camera, 0x5, Rectf(0.25f, 0.0f, 0.5f, 1.0f), 4.0f);
    EXPECT_EQ(device.begunKind, 2);
    EXPECT_EQ(device.begunChannels, 0x5u);
    EXPECT_EQ(device.ended, 1);
    // These two are assertions because the loop below indexes four elements of each list.
    ASSERT_EQ(device.vertices.size(), 4u);
    ASSERT_EQ(device.normals.size(), 4u);
    // (x0, y0), (x0, y1), (x1, y1), (x1, y0); at distance 4 a 90 degree
    // view spans -4 .. 4 around the camera's axis.
    const Vector3f vertices[4] = {{0.25f, 0, 0}, {0.25f, 1, 0}, {0.75f, 1, 0}, {0.75f, 0, 0}};
    const Vector3f normals[4] = {{-1, -2, 7}, {-1, 6, 7}, {3, 6, 7}, {3, -2, 7}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(device.vertices[size_t(i)], vertices[i]) << i;
        // Compared with a tolerance, unlike the vertices, because the corners pass through the
        // camera's projection and pick up rounding.
        EXPECT_NEAR(device.normals[size_t(i)].x, normals[i].x, 1e-4f) << i;
        EXPECT_NEAR(device.normals[size_t(i)].y, normals[i].y, 1e-4f) << i;
        EXPECT_NEAR(device.normals[size_t(i)].z, normals[i].z, 1e-4f) << i;
    }
}
// Follows one context through two lights, then checks the shadow keywords and the fade vectors on
// their own. Reusing the context shows that the second light leaves nothing of the first one
// behind.
TEST(DeferredLightingSupport, LightParametersAndKeywordsOfOneLight)
{
    GlobalShaderState context;
    LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
    light->m_Type = kLightPoint;
    light->m_HasCookie = true;
    // Earlier lights' type keywords go.
    context.keywords.Enable(0);
    context.keywords.Enable(3);
    SetDeferredLightParameters(context, *light, Vector3f(1, 2, 3), 4.0f, Vector3f(0, 0, 1),
                               ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), false);
    EXPECT_FALSE(context.keywords.IsEnabled(0));
    EXPECT_FALSE(context.keywords.IsEnabled(3));
    EXPECT_TRUE(context.keywords.IsEnabled(4));
    // A reference to the context's sheet, so the reads after the second call see the new values.
    const ShaderPropertySheet& p = context.properties;
    // The w component is one over the squared range, here 1 / (4 * 4).
    EXPECT_EQ(p.GetVector(p.FindVectorIndex(GetPropertyNameId("_LightPos"))), Vector4f(1, 2, 3, 1.0f / 16.0f));
    EXPECT_EQ(p.GetVector(p.FindVectorIndex(GetPropertyNameId("_LightDir"))), Vector4f(0, 0, 1, 0));
    EXPECT_EQ(p.GetVector(p.FindVectorIndex(GetPropertyNameId("_LightColor"))), Vector4f(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(p.GetFloat(p.FindFloatIndex(GetPropertyNameId("_LightAsQuad"))), 0.0f);
    light->m_Type = kLightDirectional;
    light->m_HasCookie = false;
    SetDeferredLightParameters(context, *light, Vector3f(0, 0, 0), 1.0f, Vector3f(0, -1, 0), ColorRGBAf(1, 1, 1, 1), true);
    EXPECT_TRUE(context.keywords.IsEnabled(1));
    // The point light with a cookie had turned on keyword 4; it must go when a directional light
    // without one follows.
    EXPECT_FALSE(context.keywords.IsEnabled(4));
    EXPECT_EQ(p.GetFloat(p.FindFloatIndex(GetPropertyNameId("_LightAsQuad"))), 1.0f);
    ReleaseSharedRecord(light);

    struct Case
    {
        int32_t shadowType, lightType, projection;
        std::vector<int32_t> enabled;
    };
    // Type 2 adds keyword 8. A point light uses 7 where the directional and spot lights use 5.
    // Keyword 9 appears for the directional light with projection 1, and the spot row shows that
    // projection 1 alone does not bring it.
    const Case cases[] = {
        {2, kLightDirectional, 1, {5, 8, 9}},
        {1, kLightDirectional, 0, {5}},
        {2, kLightPoint, 1, {7, 8}},
        {1, kLightSpot, 1, {5}},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        // Keywords 6 and 10 appear in no expected set, so they show that the clearing covers more
        // than the keywords the cases below turn on.
        keywords.Enable(6);
        keywords.Enable(10);
        ClearShadowKeywords(keywords);
        EXPECT_TRUE(keywords.IsEmpty());
        SetDeferredShadowKeywords(keywords, c.shadowType, c.lightType, c.projection);
        ShaderKeywordSet expected;
        for (int32_t k : c.enabled)
            expected.Enable(k);
        EXPECT_EQ(keywords, expected) << c.shadowType << " " << c.lightType << " " << c.projection;
    }

    Vector4f lightmapFade, shadowData;
    // The first shadow component becomes 1 - 0.75 = 0.25 while the lightmap fade keeps its own 1.
    // With a last argument of 1 both vectors keep z and w; with 0 both lose them.
    DeferredLightFadeValues(Vector4f(1, 2, 3, 4), 0.75f, 1, lightmapFade, shadowData);
    EXPECT_EQ(lightmapFade, Vector4f(1, 2, 3, 4));
    EXPECT_EQ(shadowData, Vector4f(0.25f, 2, 3, 4));
    DeferredLightFadeValues(Vector4f(1, 2, 3, 4), 0.75f, 0, lightmapFade, shadowData);
    EXPECT_EQ(lightmapFade, Vector4f(1, 2, 0, 0));
    EXPECT_EQ(shadowData, Vector4f(0.25f, 2, 0, 0));
}
} // namespace DeferredLightingSupportTestsFile

namespace
{
    // The caller receives the record's reference and has to release it. In the scene below the
    // visible light entry takes it over.
    LightSharedData* NewLight(int32_t type, int32_t shadowType, int32_t owner)
    {
        LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
        light->m_Type = type;
        light->m_Shadows.m_Type = shadowType;
        light->m_OwnerID = owner;
        light->m_Range = 20.0f;
        light->m_SpotAngle = 60.0f;
        // Ten units up, pointing straight down.
        Matrix4x4f& m = light->m_LocalToWorld;
        m.SetIdentity();
        // Turns the axes a quarter turn about x: the light's y axis becomes world +z and its z
        // axis world -y, which is the downward direction.
        m.Get(1, 1) = 0, m.Get(2, 1) = 1;
        m.Get(1, 2) = -1, m.Get(2, 2) = 0;
        m.Get(1, 3) = 10.0f;
        // Derived from the finished matrix, so it has to come after the last element is set or the
        // two would disagree.
        InvertMatrix4x4Full(m, light->m_WorldToLocal);
        return light;
    }

    // The culling output of a camera at the origin looking down -z with one
    // caster (a mesh renderer) that light shadow index 0 sees.
    struct ShadowCullingScene
    {
        ShadowCullingScene()
        {
            caster = CreateGameObjectWithComponents("Caster", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            node.renderer = static_cast<BaseRenderer*>(caster->QueryComponent<Renderer>());
            box = AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
            // The list points at the box and node members of this object, so a scene must stay
            // where it was built and must not be copied.
            results.lists[0] = RendererCullingList{&box, &node, 1};
            ShadowCasterLight* casters = new ShadowCasterLight();
            // The 0 pushed here is the index of the caster in lists[0], the single node set up
            // above.
            casters->casters[0].push_back(0);
            results.shadowLights.push_back(casters);
            ShadowCullData& c = results.shadowCullData;
            c.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
            c.worldToCamera.SetIdentity();
            c.nearPlane = 0.3f;
            c.farPlane = 100.0f;
            c.fieldOfView = 60.0f;
            // The shadow range ends at 50, well short of the far plane, and the caster's box at z
            // -5 with an extent of 1 lies inside it.
            c.rangeStart = 0.3f;
            c.rangeEnd = 50.0f;
        }
        ~ShadowCullingScene()
        {
            // Gives back the reference each entry got from AddLight. The list is emptied right
            // after, so no released pointer stays in the results.
            for (VisibleLightEntry& entry : results.visibleLights.entries)
                ReleaseSharedRecord(entry.lightData);
            results.visibleLights.entries.clear();
            DestroyObjectHighLevel(caster, true);
        }
        // Use the returned reference at once: the next AddLight may move the entries. Pointers
        // into the list should be taken after the last light is added.
        VisibleLightEntry& AddLight(int32_t type, int32_t shadowType, int32_t owner, int32_t shadowIndex)
        {
            VisibleLightEntry entry;
            entry.lightData = NewLight(type, shadowType, owner);
            entry.shadowIndex = shadowIndex;
            entry.scissorRects[0] = Rectf(0, 0, 1, 1);
            results.visibleLights.entries.push_back(entry);
            return results.visibleLights.entries.back();
        }

        GameObject* caster = nullptr;
        RendererSceneNode node;
        AABB box;
        SceneCullResults results;
    };
}

// Every shadowed light the deferred paths draw gets its entry before any
// light is drawn: another camera's cached map where there is one, else its
// shadow culling when it has a shadow index and shadows are on; the main
// light apart. Releasing drops the culling results' references.
TEST(DeferredLightingSupport, ShadowedLightsAreGatheredBeforeTheLightsAndReleasedAfter)
{
    ShadowCullingScene scene;
    VisibleLightList& lights = scene.results.visibleLights;
    lights.hasMainLight = true;
    scene.AddLight(kLightDirectional, 2, 11, 0); // main, cached below
    scene.AddLight(kLightSpot, 1, 12, 0);        // culled
    scene.AddLight(kLightPoint, 0, 13, 0);       // no shadows: no entry
    scene.AddLight(4, 1, 14, 0);                 // an area light: not drawn
    // Shows that having an entry and being culled are separate: this light casts shadows but has
    // no index to find its casters by.
    scene.AddLight(kLightPoint, 1, 15, -1);      // shadows, no index: entry only
    scene.AddLight(kLightDirectional, 1, 16, 0); // culled
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    CachedShadowMap cachedMap;
    cachedMap.cascadeCount = 2;
    // Filed under owner 11, the main light's owner ID, which is how the gathering matches a cached
    // map to a light.
    cache->Insert(cachedMap, 11);

    ShadowedLightContext context;
    context.receiverBounds = MinMaxAABB(Vector3f(-5, -1, -10), Vector3f(5, 1, 0));
    context.viewWidth = context.viewHeight = 64.0f;
    context.shadowsEnabled = true;
    context.localLightShadows = true;

    ShadowedLightList list;
    GatherShadowedLights(list, lights, &scene.results, cache, context);
    ASSERT_TRUE(list.hasMainLight);
    EXPECT_EQ(list.mainLight.light, &lights.entries[0]);
    // The entry points at the cache's own map and not at a copy, so the cache must outlive the
    // gathered list.
    EXPECT_EQ(list.mainLight.cached, cache->Find(11));
    EXPECT_EQ(list.mainLight.culling, nullptr) << "a cached map needs no culling";
    ASSERT_EQ(list.lights.size(), 3u);
    // Entries 0, 2 and 3 are left out: the main light has its own slot, the point light has no
    // shadows and the area light is not drawn. The others keep the order of the visible lights.
    const VisibleLightEntry* expected[3] = {&lights.entries[1], &lights.entries[4], &lights.entries[5]};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list.lights[i].light, expected[i]) << i;
        EXPECT_EQ(list.lights[i].cached, nullptr) << i;
        // Find returns the stored element itself, so its result is valid only while the list is
        // left unchanged.
        EXPECT_EQ(list.Find(*expected[i]), &list.lights[i]) << i;
    }
    ASSERT_NE(list.lights[0].culling, nullptr);
    EXPECT_EQ(list.lights[1].culling, nullptr);
    ASSERT_NE(list.lights[2].culling, nullptr);
    EXPECT_EQ(list.Find(lights.entries[2]), nullptr);
    EXPECT_EQ(list.Find(lights.entries[3]), nullptr);

    // The list's own reference goes; a holder's stays.
    ShadowMapJobHeader* held = list.lights[0].culling;
    // Taken before the release, because the list's reference might otherwise be the last one and
    // held would dangle.
    held->AddRef();
    ReleaseShadowedLights(list);
    EXPECT_TRUE(list.lights.empty());
    EXPECT_FALSE(list.hasMainLight);
    // Waits for the culling job before the count is read, so that nothing the job still does can
    // disturb it. One reference is then left, the one added above.
    SyncFence(held->fence);
    EXPECT_EQ(held->refCount.load(), 1);
    held->Release();

    // Without the cache the main light is culled as the others are.
    struct Case
    {
        const char* name;
        bool shadowsEnabled, localLightShadows, receivers;
        size_t entries;
        int culled;
    };
    // The main light is not part of the entry count but is part of the culled count. Without local
    // shadows the spot and point lights drop out, leaving one entry, and both directional lights
    // are culled, which makes 2. The other two cases keep all three entries, for lights 1, 4 and
    // 5, and start no culling.
    const Case cases[] = {
        {"shadows off: entries without culling", false, true, true, 3, 0},
        {"no local light shadows: only the directional lights", true, false, true, 1, 2},
        {"no receivers: nothing to cull for", true, true, false, 3, 0},
    };
    for (const Case& c : cases)
    {
        ShadowedLightContext other = context;
        other.shadowsEnabled = c.shadowsEnabled;
        other.localLightShadows = c.localLightShadows;
        if (!c.receivers)
            other.receiverBounds = MinMaxAABB();
        GatherShadowedLights(list, lights, &scene.results, nullptr, other);
        ASSERT_EQ(list.lights.size(), c.entries) << c.name;
        ASSERT_TRUE(list.hasMainLight) << c.name;
        int culled = list.mainLight.culling != nullptr ? 1 : 0;
        for (const ShadowedLight& entry : list.lights)
            culled += entry.culling != nullptr ? 1 : 0;
        EXPECT_EQ(culled, c.culled) << c.name;
        // The same list serves each case, so its references go back before the next gathering
        // fills it again.
        ReleaseShadowedLights(list);
    }
    // Destroyed at the end, when no gathered list refers to its maps any more.
    CameraShadowMapCache::Destroy(cache);
}
