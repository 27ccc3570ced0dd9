/*
 * Checks how a light and a camera view become a shadow map job: map size, cascade splits, atlas
 * layout, fitted matrices and the mask of splits that see each caster. Sizes, splits and depth
 * reversal are tested by direct calls; the rest goes through PrepareShadowMapJob, which returns
 * null or a reference-counted header that also holds a reference to the light. Work behind a
 * header can still be running when it is returned, so tests wait on its fence before reading
 * fitted data such as nodeVisibility. HeaderPtr does the same wait and then the release when a
 * test's scope ends.
 */
#include "Runtime/Camera/ShadowMapJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Graphics/RenderNode.h"

namespace
{
    // A camera at the origin looking down -z: 60 degrees, near 0.3, far 100,
    // shadows up to 50.
    ShadowCameraView MakeCamera(float viewWidth = 1920.0f, float viewHeight = 1080.0f)
    {
        // The frustum does not follow the view size: the projection keeps an aspect of 1 even at
        // 1920 x 1080, so a test can change the pixel size without moving what the camera sees.
        ShadowCameraView camera;
        camera.viewWidth = viewWidth;
        camera.viewHeight = viewHeight;
        ShadowCullData& c = camera.cullData;
        c.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        c.worldToCamera.SetIdentity();
        c.nearPlane = 0.3f;
        c.farPlane = 100.0f;
        c.fieldOfView = 60.0f;
        c.rangeStart = 0.3f;
        c.rangeEnd = 50.0f;
        // The planes come from the full 0.3 to 100 projection, so projection and worldToCamera
        // must both be set before this call.
        ExtractProjectionPlanes(c.projection * c.worldToCamera, c.cameraPlanes);
        // Shadows use a second frustum that ends at 50 instead of 100. Its inverse takes
        // clip-space corners back to the world, so the far corners of the shadowed volume lie at
        // depth 50.
        Matrix4x4f rangeProjection;
        rangeProjection.SetPerspective(60.0f, 1.0f, 0.3f, 50.0f);
        InvertMatrix4x4Full(rangeProjection * c.worldToCamera, c.shadowClipToWorld);
        camera.cameraToWorld.SetIdentity();
        return camera;
    }

    // Owns one reference to a light record for the length of a test. A prepared header takes its
    // own, so a count of 1 means that no header holds the light any more.
    struct LightHolder
    {
        explicit LightHolder(int32_t type)
        {
            light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
            light->m_Type = type;
            light->m_Shadows.m_Type = 1;
            // A range of 20 reaches the floor at y = -2 from the heights the tests use; the
            // highest, 10, needs 12.
            light->m_Range = 20.0f;
            light->m_SpotAngle = 60.0f;
        }
        ~LightHolder() { ReleaseSharedRecord(light); }
        // Pointing straight down from (x, y, z).
        void PointDown(const Vector3f& position)
        {
            // The columns are the light's axes in the world, with its position in column 3. x maps
            // to (1, 0, 0), y to (0, 0, 1) and z to (0, -1, 0); x cross y gives z, so nothing is
            // mirrored. A local point (0, 0, 5) ends up 5 below the light.
            Matrix4x4f& m = light->m_LocalToWorld;
            m.SetIdentity();
            // x stays, y becomes -z... : rows chosen so that the z axis is (0, -1, 0).
            m.Get(0, 0) = 1, m.Get(1, 0) = 0, m.Get(2, 0) = 0;
            m.Get(0, 1) = 0, m.Get(1, 1) = 0, m.Get(2, 1) = 1;
            m.Get(0, 2) = 0, m.Get(1, 2) = -1, m.Get(2, 2) = 0;
            m.Get(0, 3) = position.x, m.Get(1, 3) = position.y, m.Get(2, 3) = position.z;
            // Both matrices must describe the same placement, so the inverse is taken once the
            // last element is written.
            InvertMatrix4x4Full(m, light->m_WorldToLocal);
        }
        LightSharedData* light;
    };

    struct ReleaseHeader
    {
        void operator()(ShadowMapJobHeader* h) const
        {
            if (h != nullptr)
            {
                // The wait has to come first: the job may still be using the header, and dropping
                // the last reference would free it underneath.
                SyncFence(h->fence);
                h->Release();
            }
        }
    };
    using HeaderPtr = std::unique_ptr<ShadowMapJobHeader, ReleaseHeader>;

    // A 1 x 1 x 1 cube in front of the camera above a floor 20 x 20 at y = -2.
    const AABB kCaster(Vector3f(0, 0, -8), Vector3f(0.5f, 0.5f, 0.5f));
    // Unlike the caster's centre and half-sizes, this box is given by its two corners. It reaches
    // from the camera's own z to 30 units in front of it.
    const MinMaxAABB kReceivers(Vector3f(-10, -2.1f, -30), Vector3f(10, -1.9f, 0));
}

TEST(ShadowMapJobs, MapSizesFollowTheLightKindTheViewAndTheLimits)
{
    // A custom size of -1 means that none is set. The projected size is a share of the view, so
    // 0.1 of a 1000 pixel view is 100 pixels.
    struct Case
    {
        const char* name;
        int32_t type;
        float viewW, viewH;
        Vector2f projected;
        int32_t shift, custom;
        float videoMemory;
        int32_t maxRenderBuffer, maxCube;
        int32_t expected;
    };
    // The memory cap comes before the shift: 8192 is cut to 4096 and then halved to 2048, whereas
    // halving first would leave 4096. The device limit is taken as it is, so 1000 stays 1000 and
    // is not a power of two. A custom size is rounded up, 5000 to 8192, and is not held to the
    // 4096 memory cap.
    const Case cases[] = {
        // nextPow2(1920 * 3.8 = 7296) = 8192, limited by the memory class.
        {"directional", kLightDirectional, 1920, 1080, Vector2f(1, 1), 0, -1, 512, 16384, 16384, 4096},
        {"directional, small memory", kLightDirectional, 1920, 1080, Vector2f(1, 1), 0, -1, 400, 16384, 16384, 2048},
        {"directional, small device", kLightDirectional, 1920, 1080, Vector2f(1, 1), 0, -1, 512, 1000, 16384, 1000},
        {"directional, shift 1", kLightDirectional, 1920, 1080, Vector2f(1, 1), 1, -1, 512, 16384, 16384, 2048},
        {"directional floor", kLightDirectional, 4, 4, Vector2f(1, 1), 0, -1, 512, 16384, 16384, 32},
        {"directional custom", kLightDirectional, 1920, 1080, Vector2f(1, 1), 0, 5000, 512, 16384, 16384, 8192},
        // nextPow2(100 * 2) = 256, >> 1.
        {"spot", kLightSpot, 1000, 500, Vector2f(0.1f, 0.1f), 1, -1, 512, 16384, 16384, 128},
        {"spot, small memory cap", kLightSpot, 4000, 4000, Vector2f(1, 1), 0, -1, 400, 16384, 16384, 1024},
        {"point floor", kLightPoint, 100, 100, Vector2f(0.01f, 0.01f), 0, -1, 512, 16384, 16384, 16},
        {"point", kLightPoint, 1000, 1000, Vector2f(0.5f, 0.25f), 0, -1, 512, 16384, 16384, 512},
        {"point cube limit", kLightPoint, 4000, 4000, Vector2f(1, 1), 0, -1, 512, 16384, 256, 256},
        {"point custom", kLightPoint, 100, 100, Vector2f(0.1f, 0.1f), 0, 700, 512, 16384, 16384, 1024},
        {"area", kLightRectangle, 1000, 1000, Vector2f(1, 1), 0, -1, 512, 16384, 16384, 128},
    };
    // Tiny results meet a floor: 4 * 3.8 = 15.2 would round to 16, but the directional map gets
    // 32. A point light takes the larger axis: 0.5 * 1000 = 500 rounds up to 512. The full 4000
    // pixel view would give far more than 256, so there the cube map limit decides.
    for (const Case& c : cases)
    {
        ShadowJobSettings settings;
        settings.videoMemoryMB = c.videoMemory;
        settings.maxRenderBufferSize = c.maxRenderBuffer;
        settings.maxCubeMapSize = c.maxCube;
        EXPECT_EQ(CalculateShadowMapSize(settings, MakeCamera(c.viewW, c.viewH), c.type, c.projected, c.shift, c.custom),
                  c.expected)
            << c.name;
    }
}

TEST(ShadowMapJobs, SplitsFillPastTheLastCascadeByOnePercent)
{
    // The distances are borders: cascade k runs from entry k to entry k + 1, so five entries serve
    // four cascades.
    struct Case
    {
        int32_t cascades;
        bool tier, orthographic;
        int32_t type;
        int32_t expectedCount;
        float expectedDistances[5];
    };
    // Four rows fall back to one cascade for four reasons: one was asked for, the tier has no
    // cascades, the camera is orthographic, or the light is a spot. Past the last real border each
    // entry is 1.01 times the one before it: 100, 101, 102.01, 103.0301.
    const Case cases[] = {
        {1, true, false, kLightDirectional, 1, {0, 100, 101, 102.01f, 103.0301f}},
        {4, false, false, kLightDirectional, 1, {0, 100, 101, 102.01f, 103.0301f}},
        {4, true, true, kLightDirectional, 1, {0, 100, 101, 102.01f, 103.0301f}},
        {4, true, false, kLightSpot, 1, {0, 100, 101, 102.01f, 103.0301f}},
        {2, true, false, kLightDirectional, 2, {0, 25, 100, 101, 102.01f}},
        {4, true, false, kLightDirectional, 4, {0, 10, 20, 50, 100}},
    };
    for (const Case& c : cases)
    {
        ShadowJobSettings settings;
        settings.shadowCascades = c.cascades;
        settings.tierCascades = c.tier;
        settings.shadowCascade2Split = 0.25f;
        // The split values are cumulative shares of the range, not widths: 0.1, 0.2 and 0.5 of 100
        // put the borders at 10, 20 and 50.
        settings.shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
        int32_t count = 0;
        float distances[5], fractions[5];
        CalculateShadowSplits(settings, c.type, c.orthographic, 0.0f, 100.0f, count, distances, fractions);
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, type " << c.type);
        EXPECT_EQ(count, c.expectedCount);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(distances[i], c.expectedDistances[i], 1e-3f) << i;
        // These two are compared exactly, since the used cascades have to cover the range from end
        // to end. The 1 sits at index count, not at index 4.
        EXPECT_EQ(fractions[0], 0.0f);
        EXPECT_EQ(fractions[count], 1.0f);
    }
}

TEST(ShadowMapJobs, LightsWithoutReceiversCastersOrAFormatGetNoJob)
{
    ShadowJobSettings settings;
    const ShadowCameraView camera = MakeCamera();
    LightHolder directional(kLightDirectional);
    directional.PointDown(Vector3f(0, 10, 0));
    const Vector2f full(1, 1);

    // A default MinMaxAABB is an empty box, so the first call has nothing to receive a shadow. The
    // second has receivers but no caster boxes of either kind.
    EXPECT_EQ(PrepareShadowMapJob(settings, camera, *directional.light, full, MinMaxAABB(), &kCaster, 1, nullptr, 0), nullptr);
    EXPECT_EQ(PrepareShadowMapJob(settings, camera, *directional.light, full, kReceivers, nullptr, 0, nullptr, 0), nullptr);
    EXPECT_EQ(directional.light->GetRefCount(), 1) << "a refused light keeps no reference";

    // Extra bounds alone are enough.
    HeaderPtr extraOnly(PrepareShadowMapJob(settings, camera, *directional.light, full, kReceivers, nullptr, 0, &kCaster, 1));
    EXPECT_NE(extraOnly, nullptr);

    struct PointCase
    {
        const char* name;
        bool support, nativeCube, encode, rgba8, rFloat, rgFloat, rHalf;
        int32_t format; // -1: no job
    };
    // The order of choice is native cube maps, 8-bit encoding, one-channel float, two-channel
    // float, then half. Encoding has no fallback: when it is asked for and RGBA8 does not render,
    // there is no job even though the float formats do.
    const PointCase cases[] = {
        {"no point shadows", false, true, false, true, true, true, true, -1},
        {"native cube maps", true, true, false, true, true, true, true, kShadowMapFormatShadowmap},
        {"8-bit encoding", true, false, true, true, false, false, false, kShadowMapFormatARGB32},
        {"8-bit encoding unrenderable", true, false, true, false, true, true, true, -1},
        {"float", true, false, false, true, true, true, true, kShadowMapFormatRFloat},
        {"two-channel float", true, false, false, true, false, true, true, kShadowMapFormatRGFloat},
        {"half", true, false, false, true, false, false, true, kShadowMapFormatRHalf},
        {"nothing renders", true, false, false, true, false, false, false, -1},
    };
    LightHolder point(kLightPoint);
    // The light hangs 3 above the caster's centre, well within its range. Its placement therefore
    // allows a job in every row, and a null result comes from the capabilities alone.
    point.PointDown(Vector3f(0, 3, -8));
    for (const PointCase& c : cases)
    {
        ShadowJobSettings s;
        s.pointLightShadows = c.support;
        s.nativeCubeShadowMaps = c.nativeCube;
        s.encodeDepthInColor = c.encode;
        s.rgba8Renders = c.rgba8;
        s.rFloatRenders = c.rFloat;
        s.rgFloatRenders = c.rgFloat;
        s.rHalfRenders = c.rHalf;
        HeaderPtr h(PrepareShadowMapJob(s, camera, *point.light, Vector2f(0.5f, 0.5f), kReceivers, &kCaster, 1, nullptr, 0));
        if (c.format < 0)
        {
            EXPECT_EQ(h, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(h->renderTextureFormat, c.format) << c.name;
        EXPECT_TRUE(h->cube);
    }
}

TEST(ShadowMapJobs, CascadeCountShapesTheAtlas)
{
    LightHolder light(kLightDirectional);
    light.PointDown(Vector3f(0, 10, 0));
    struct Case
    {
        int32_t cascades;
        int32_t width, height, columns, rows;
    };
    // Two cascades sit side by side as 2048 x 2048 tiles, so the height drops to 2048. Four fill a
    // 2 x 2 grid with tiles of that same size.
    const Case cases[] = {{1, 4096, 4096, 1, 1}, {2, 4096, 2048, 2, 1}, {4, 4096, 4096, 2, 2}};
    for (const Case& c : cases)
    {
        // Memory and device limits keep their defaults, so the sizes in the table depend on those
        // as well as on the resolution of 3.
        ShadowJobSettings settings;
        settings.shadowCascades = c.cascades;
        settings.shadowResolution = 3;
        HeaderPtr h(PrepareShadowMapJob(settings, MakeCamera(), *light.light, Vector2f(1, 1), kReceivers, &kCaster, 1,
                                        nullptr, 0));
        ASSERT_NE(h, nullptr);
        SyncFence(h->fence);
        SCOPED_TRACE(c.cascades);
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->atlasColumns, c.columns);
        EXPECT_EQ(h->atlasRows, c.rows);
        EXPECT_EQ(h->tileWidth, c.width / c.columns);
        EXPECT_EQ(h->tileHeight, c.height / c.rows);
        EXPECT_EQ(h->cascadeCount, c.cascades);
        for (int k = c.cascades; k < kMaxShadowCascades; ++k)
        {
            // Slots past the cascade count are checked at their first and last elements. The 0
            // tells them from an identity matrix, which has 1 there.
            EXPECT_EQ(h->worldToShadow[k].m_Data[0], 0.0f);
            EXPECT_EQ(h->worldToShadow[k].m_Data[15], 1.0f);
        }
    }
}

TEST(ShadowMapJobs, FittedCascadesSeeTheCasterInsideTheirTile)
{
    LightHolder light(kLightDirectional);
    light.PointDown(Vector3f(0, 10, 0));
    // Projection 0 is the close fit and 1 the stable fit. Both are tried with one cascade and with
    // four, as the count changes the caster's cascade and its tile.
    for (int32_t projection : {0, 1})
        for (int32_t cascades : {1, 4})
        {
            ShadowJobSettings settings;
            settings.shadowCascades = cascades;
            settings.shadowProjection = projection;
            // The shares apply between 0.3 and 50: 0.3 + 0.05 * 49.7 = 2.8 and 0.3 + 0.3 * 49.7 =
            // 15.2. The near caster spans depths 7.5 to 8.5, so it is wholly inside the second
            // slice.
            settings.shadowCascade4Split = Vector3f(0.05f, 0.3f, 0.6f);
            // The second caster is far outside the view.
            const AABB casters[2] = {kCaster, AABB(Vector3f(300, 0, -8), Vector3f(0.5f, 0.5f, 0.5f))};
            HeaderPtr h(PrepareShadowMapJob(settings, MakeCamera(), *light.light, Vector2f(1, 1), kReceivers, casters, 2,
                                            nullptr, 0));
            ASSERT_NE(h, nullptr);
            SyncFence(h->fence);
            SCOPED_TRACE(testing::Message() << "projection " << projection << ", " << cascades << " cascades");
            // Only the caster that can reach the view bounds the fit.
            EXPECT_EQ(h->casterBounds.m_Max.x, 0.5f);
            // Stable spheres keep the far one out; a single close-fit cascade
            // has neither a sphere nor planes of its own. (Planes parallel to
            // the light give no edge planes, so the sideways caster passes
            // the close-fit cascades' planes too.)
            if (projection == 1)
            {
                EXPECT_EQ(h->nodeVisibility[1], 0u);
            }
            else if (cascades == 1)
            {
                EXPECT_EQ(h->nodeVisibility[1], 1u);
            }
            // The caster at depth 8 of a 50-unit range lies in the second cascade
            // of four (5%..30%), the first of one.
            const int expected = cascades == 4 ? 1 : 0;
            ASSERT_TRUE(h->cascades[expected].valid);
            // Bit k of a node's mask stands for cascade k.
            EXPECT_TRUE(h->nodeVisibility[0] & (1u << expected));
            // Tiles fill the atlas row by row. Cascade 1 of a 2 x 2 atlas is column 1, row 0, so u
            // must lie in 0.5 to 1 and v in 0 to 0.5; a single cascade owns 0 to 1 on both axes.
            const int column = expected % h->atlasColumns, row = expected / h->atlasColumns;
            for (const Vector3f& corner : {kCaster.GetMin(), kCaster.GetMax()})
            {
                // The matrix already contains the tile's scale and offset, so the result is a
                // position in the whole atlas.
                const Vector3f uv = h->worldToShadow[expected].MultiplyPoint3(corner);
                EXPECT_GE(uv.x, float(column) / h->atlasColumns);
                EXPECT_LE(uv.x, float(column + 1) / h->atlasColumns);
                EXPECT_GE(uv.y, float(row) / h->atlasRows);
                EXPECT_LE(uv.y, float(row + 1) / h->atlasRows);
                EXPECT_GT(uv.z, 0.0f);
                EXPECT_LT(uv.z, 1.0f);
            }
            // Close fit keeps the unfitted sphere; stable fit stores the slice's.
            if (projection == 0)
            {
                // w is a squared radius, so 1e18 means a radius of 1e9, far beyond the 50-unit
                // range.
                EXPECT_FLOAT_EQ(h->splitSpheres[expected].w, 1e18f);
            }
            else
            {
                EXPECT_LT(h->splitSpheres[expected].w, 50.0f * 50.0f);
            }
            EXPECT_EQ(h->light, light.light);
        }
    // Each header went out of scope at the end of its loop pass, which leaves the holder's own
    // reference.
    EXPECT_EQ(light.light->GetRefCount(), 1) << "released headers drop the light";
}

// A light slanted along the view gives the near and far planes edge planes
// of their own; each cascade's must keep its own slice inside, so a caster
// on the floor within a cascade's depths gets that cascade's bit, whatever
// the fit. (An interior point taken from the whole range would sit in front
// of a later cascade's near edge and flip it.)
TEST(ShadowMapJobs, CastersInsideALaterCascadesSliceKeepItsBit)
{
    LightHolder light(kLightDirectional);
    // The axes keep the handedness of PointDown, x cross y = z. forward must not be vertical here:
    // its cross product with the world's up would be zero and could not be normalised. Its
    // positive z runs against the camera's view along -z.
    const Vector3f forward = Normalize(Vector3f(0.3f, -1.0f, 0.8f));
    const Vector3f right = Normalize(Cross(Vector3f(0, 1, 0), forward));
    const Vector3f up = Cross(forward, right);
    Matrix4x4f& m = light.light->m_LocalToWorld;
    m.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) = (&right.x)[r];
        m.Get(r, 1) = (&up.x)[r];
        m.Get(r, 2) = (&forward.x)[r];
    }
    m.Get(1, 3) = 10.0f;
    InvertMatrix4x4Full(m, light.light->m_WorldToLocal);
    struct Case
    {
        float depth;
        int cascade;
    };
    // Splits at 5%, 30% and 60% of a range of 50 (near 0.3): 2.8, 15.2, 30.1.
    const Case cases[] = {{8.0f, 1}, {22.0f, 2}, {40.0f, 3}};
    for (int32_t projection : {0, 1})
        for (const Case& c : cases)
        {
            ShadowJobSettings settings;
            settings.shadowCascades = 4;
            settings.shadowProjection = projection;
            settings.shadowCascade4Split = Vector3f(0.05f, 0.3f, 0.6f);
            // The box stands on the floor, from y = -2 to -1, and reaches half a unit either side
            // of its depth. The middle case covers 21.5 to 22.5, clear of the borders at 15.2 and
            // 30.1.
            const AABB caster(Vector3f(0, -1.5f, -c.depth), Vector3f(0.5f, 0.5f, 0.5f));
            // A floor through the whole range, so that every close-fit slice has receivers.
            const MinMaxAABB floor(Vector3f(-10, -2.1f, -60), Vector3f(10, -1.9f, 0));
            HeaderPtr h(PrepareShadowMapJob(settings, MakeCamera(), *light.light, Vector2f(1, 1), floor, &caster, 1,
                                            nullptr, 0));
            ASSERT_NE(h, nullptr);
            SyncFence(h->fence);
            SCOPED_TRACE(testing::Message() << "projection " << projection << ", depth " << c.depth);
            ASSERT_TRUE(h->cascades[c.cascade].valid);
            // Bits of other cascades may be set too; the test asks that the slice holding the
            // caster does not lose it.
            EXPECT_TRUE(h->nodeVisibility[0] & (1u << c.cascade)) << int(h->nodeVisibility[0]);
        }
}

TEST(ShadowMapJobs, SpotAndPointFits)
{
    ShadowJobSettings settings;
    LightHolder spot(kLightSpot);
    spot.PointDown(Vector3f(0, 5, -8));
    HeaderPtr h(PrepareShadowMapJob(settings, MakeCamera(), *spot.light, Vector2f(0.5f, 0.5f), kReceivers, &kCaster, 1,
                                    nullptr, 0));
    ASSERT_NE(h, nullptr);
    SyncFence(h->fence);
    // The point straight below the light lands in the map's centre.
    const Vector4f p = h->spotWorldToShadow.MultiplyVector4(Vector4f(0, 0, -8, 1));
    // The spot projection is a perspective one, so x and y reach the map's 0 to 1 range after the
    // division by w.
    EXPECT_NEAR(p.x / p.w, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y / p.w, 0.5f, 1e-5f);
    EXPECT_EQ(h->nodeVisibility[0], 1u);

    LightHolder point(kLightPoint);
    // From 3 above the caster's centre, its top face is 2.5 away and reaches 0.5 to each side.
    // That is well inside the 45 degree half-angle of one cube face, so no neighbouring face
    // should see it.
    point.PointDown(Vector3f(0, 3, -8));
    settings.nativeCubeShadowMaps = true;
    HeaderPtr c(PrepareShadowMapJob(settings, MakeCamera(), *point.light, Vector2f(0.5f, 0.5f), kReceivers, &kCaster, 1,
                                    nullptr, 0));
    ASSERT_NE(c, nullptr);
    SyncFence(c->fence);
    // The caster lies straight below: only the -Y face sees it.
    EXPECT_EQ(c->nodeVisibility[0], 1u << 3);
    // The stored direction is the opposite of the one the face looks in: face 3 looks down and
    // holds (0, 1, 0).
    EXPECT_EQ(c->faceDirections[3], Vector3f(0, 1, 0));
}

TEST(ShadowMapJobs, ReversedDepthNegatesTheThirdRow)
{
    // Sixteen different non-zero values, so a row that is swapped, skipped or negated by mistake
    // shows up.
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i + 1);
    Matrix4x4f out;
    ApplyReversedDepthToProjection(false, m, out);
    EXPECT_EQ(out, m);
    // Row 2 produces clip-space z. Negating it alone reverses the depth and leaves the position on
    // the map as it was.
    ApplyReversedDepthToProjection(true, m, out);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(out.Get(2, c), -m.Get(2, c));
        EXPECT_EQ(out.Get(1, c), m.Get(1, c));
    }
}

namespace
{
    // A renderer that makes empty nodes and counts them. The count shows whether a callback ran
    // before or after node creation.
    class CasterRenderer : public BaseRenderer
    {
    public:
        explicit CasterRenderer(uint32_t type) : BaseRenderer(type) {}
        uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override
        {
            nodes[args.index].renderer = this;
            ++nodesMade;
            return args.index;
        }
        uint32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 0; }
        InstanceID GetMaterialID(int32_t) const override { return 0; }
        int nodesMade = 0;
    };

    struct CasterBatches
    {
        std::vector<BaseRenderer*> renderers;
        int calls = 0;
        int nodesBefore = 0;
        Vector3f viewPosition = Vector3f(0, 0, 0);
        bool lightView = false;
    };
    // Records one batch. The renderer list is replaced on each call, so the call count is what
    // reveals a second batch. nodesBefore adds up the nodes the renderers already have at this
    // moment, and 0 means that the callback came first.
    void RecordCasters(void* userData, BaseRenderer** renderers, int count, const CameraRenderParams* params)
    {
        CasterBatches& batches = *static_cast<CasterBatches*>(userData);
        ++batches.calls;
        batches.renderers.assign(renderers, renderers + count);
        for (int i = 0; i < count; ++i)
            batches.nodesBefore += static_cast<CasterRenderer*>(renderers[i])->nodesMade;
        if (params != nullptr && params->view != nullptr)
        {
            batches.viewPosition = params->view->position;
            batches.lightView = params->view->fromProbe;
        }
    }
}

// The casters of a type whose list has listeners reach it in one batch, seen
// from the light and before their nodes are made.
TEST(ShadowCasterDispatch, CastersReachTheirTypesListFromTheLightBeforeTheirNodes)
{
    LightHolder spot(kLightSpot);
    spot.PointDown(Vector3f(0, 10, -8));
    CasterRenderer meshA(kRendererMesh), sprite(kRendererSprite), meshB(kRendererMesh);
    BaseRenderer* renderers[3] = {&meshA, &sprite, &meshB};
    // Box i belongs to renderer i. All three boxes are the same, so culling treats them alike and
    // the renderer type makes the difference.
    const AABB boxes[3] = {kCaster, kCaster, kCaster};
    CasterBatches meshes;
    GetWillRenderCallbacks(kRendererMesh).Register(&RecordCasters, &meshes);
    ShadowJobSettings settings;
    HeaderPtr h(PrepareShadowMapJob(settings, MakeCamera(), *spot.light, Vector2f(0.5f, 0.5f), kReceivers, boxes, 3,
                                    nullptr, 0, renderers));
    // Unregistered before the first assertion: a failed ASSERT leaves the test at once, and the
    // list would keep a pointer to a local that is gone.
    GetWillRenderCallbacks(kRendererMesh).Unregister(&RecordCasters, &meshes);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(meshes.calls, 1);
    EXPECT_EQ(meshes.renderers, (std::vector<BaseRenderer*>{&meshA, &meshB}));
    EXPECT_EQ(meshes.nodesBefore, 0);
    EXPECT_TRUE(meshes.lightView);
    EXPECT_NEAR(Magnitude(meshes.viewPosition - Vector3f(0, 10, -8)), 0.0f, 1e-5f);
    // The sprite's type has no listener from this test, yet its node counts as well. The counts
    // are read without waiting on the fence, so the nodes have to exist when PrepareShadowMapJob
    // returns.
    EXPECT_EQ(meshA.nodesMade + sprite.nodesMade + meshB.nodesMade, 3) << "every caster still gets its node";
}

// A stereo camera's map is sized for the eye that sees the light larger; a
// camera that is not stereo ignores the second eye.
TEST(ShadowMapJobs, AStereoCamerasMapServesTheLargerEye)
{
    LightHolder spot(kLightSpot);
    spot.PointDown(Vector3f(0, 10, -8));
    ShadowJobSettings settings;
    int32_t widths[2] = {};
    for (bool stereo : {false, true})
    {
        ShadowCameraView camera = MakeCamera(1000.0f, 1000.0f);
        camera.stereo = stereo;
        camera.secondEyeProjectedSize = Vector2f(0.8f, 0.8f);
        HeaderPtr h(PrepareShadowMapJob(settings, camera, *spot.light, Vector2f(0.1f, 0.1f), kReceivers, &kCaster, 1,
                                        nullptr, 0));
        ASSERT_NE(h, nullptr);
        const Vector2f larger = stereo ? camera.secondEyeProjectedSize : Vector2f(0.1f, 0.1f);
        // The header's own shift goes into the expected size, so the test does not depend on the
        // default shadow resolution.
        EXPECT_EQ(h->width, CalculateShadowMapSize(settings, camera, kLightSpot, larger, h->resolutionShift, -1)) << stereo;
        widths[stereo ? 1 : 0] = h->width;
    }
    // Before caps and shift, 0.1 of 1000 pixels gives 200 and rounds to 256, while 0.8 gives 1600
    // and rounds to 2048.
    EXPECT_GT(widths[1], widths[0]);
}
