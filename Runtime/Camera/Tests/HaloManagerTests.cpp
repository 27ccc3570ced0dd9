/*
 * Tests the halo list, its sorting into batches and the vertices built from them. Records get a
 * handle when added; CollectBatches drops those too close, behind the camera or on a layer it does
 * not render, and packs the rest into batches of up to 64. FillHaloVertices then turns each halo
 * into 21 vertices with a faded colour. The last test goes through a real Light, which takes its
 * handle from the global manager and gives it back when destroyed.
 */
#include "Runtime/Camera/HaloManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace HaloManagerTestsFile
{

namespace
{
    // A camera at the origin looking down -z: view space is world space.
    const Matrix4x4f kView = Matrix4x4f::identity;

    // Both positions are the same, which fits the identity view, and the remaining fields keep
    // their defaults.
    HaloBatch OneHalo(float z, float size, ColorRGBA32 color)
    {
        HaloBatch batch;
        batch.count = 1;
        batch.halos[0].viewPosition = Vector3f(0.0f, 0.0f, z);
        batch.halos[0].worldPosition = Vector3f(0.0f, 0.0f, z);
        batch.halos[0].size = size;
        batch.halos[0].color = color;
        return batch;
    }
}

TEST(HaloManager, HandlesFollowTheLastRecord)
{
    // A new handle is the last record's plus one, or 1 for an empty list. After 3 is removed the
    // last is 2, so 3 comes again; removing 1 leaves 3 at the end, so 4 follows.
    HaloManager halos;
    EXPECT_EQ(halos.AddHalo(1), 1);
    EXPECT_EQ(halos.AddHalo(1), 2);
    EXPECT_EQ(halos.AddHalo(1), 3);
    halos.RemoveHalo(3);
    EXPECT_EQ(halos.AddHalo(1), 3) << "removing the last lets its handle be given out again";
    halos.RemoveHalo(1);
    EXPECT_EQ(halos.AddHalo(0), 4);
    // Handle 99 was never given out, so removing or setting it changes nothing.
    halos.RemoveHalo(99);
    halos.SetHalo(99, nullptr, ColorRGBA32(1, 2, 3, 4), 8, 2.0f);
    ASSERT_EQ(halos.GetHalos().size(), 3u);
    // Order kept on removal; the defaults of a new record.
    const HaloRecord& fresh = halos.GetHalos().back();
    EXPECT_EQ(halos.GetHalos()[0].handle, 2);
    EXPECT_EQ(fresh.handle, 4);
    EXPECT_EQ(fresh.systemIndex, 0u);
    EXPECT_EQ(fresh.color.GetUInt32(), ColorRGBA32(0, 0, 0, 255).GetUInt32());
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    EXPECT_FALSE(halos.HasHalosToDraw(true)) << "a render context that suppresses halos";
    EXPECT_TRUE(halos.HasHalosToDraw(false));
}

TEST(HaloManager, VisibilityNeedsTheHalosSizeInFrontAndALayerTheCameraRenders)
{
    struct Case
    {
        float z;
        uint32_t layerMask;
        bool visible;
    };
    // Size 2: at least 2 in front (z <= -2) on a rendered layer.
    const Case cases[] = {{-3.0f, 1, true}, {-2.0f, 1, true}, {-1.9f, 1, false}, {0.0f, 1, false},
                          {5.0f, 1, false}, {-3.0f, 4, false}, {-3.0f, 2, true}};
    // The camera mask 0x3 renders the two lowest layers: a halo mask of 4 shares no bit with it,
    // while 2 does. A hidden halo leaves no batch at all, not an empty one.
    for (const Case& c : cases)
    {
        HaloManager halos;
        const int32_t handle = halos.AddHalo(1);
        halos.SetHalo(handle, nullptr, ColorRGBA32(255, 255, 255, 255), c.layerMask, 2.0f);
        // Without a transform the halo keeps the world position it has.
        const_cast<HaloRecord&>(halos.GetHalos()[0]).worldPosition = Vector3f(0.0f, 0.0f, c.z);
        std::vector<HaloBatch> batches;
        halos.CollectBatches(kView, 0x3u, Vector3f(0, 0, 0), false, batches);
        EXPECT_EQ(batches.size(), c.visible ? 1u : 0u) << c.z << " mask " << c.layerMask;
    }
}

TEST(HaloManager, SixtyFiveHalosMakeTwoBatchesOf1365Vertices)
{
    HaloManager halos;
    for (int i = 0; i < 66; ++i)
        halos.AddHalo(1);
    // Index 30 lies behind the camera, which leaves 65 halos: 64 and 1, or 65 * 21 = 1365
    // vertices. Handles start at 1, so index 31, with handle 32, moves up into place 30.
    std::vector<HaloRecord>& records = const_cast<std::vector<HaloRecord>&>(halos.GetHalos());
    for (size_t i = 0; i < records.size(); ++i)
        records[i].worldPosition = Vector3f((float)i, 0.0f, i == 30 ? 10.0f : -5.0f);
    std::vector<HaloBatch> batches;
    halos.CollectBatches(kView, ~0u, Vector3f(0, 0, 0), false, batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].count, 64);
    EXPECT_EQ(batches[1].count, 1);
    EXPECT_EQ((batches[0].count + batches[1].count) * kHaloVertexCount, 1365);
    EXPECT_EQ(batches[0].halos[30].handle, 32) << "the halo behind the camera is skipped";
}

TEST(HaloManager, FadeScalesEveryChannelBetweenOneAndTwoSizesInFront)
{
    struct Case
    {
        float z;
        int32_t e;
    };
    // e = floor(-z * 255 / size - 255 + 0.5) + 1, from 256 at 2 x size to 1 at 1 x size.
    const Case cases[] = {{-1.5f, 129}, {-1.0f, 1}, {-2.0f, 256}, {-3.0f, 256}};
    // At z = -1.5 and size 1 the factor is floor(382.5 - 255 + 0.5) + 1 = 129, so 200 becomes 200
    // * 129 >> 8 = 100. A factor of 256 leaves a channel unchanged, and farther halos are held at
    // that.
    for (const Case& c : cases)
    {
        const HaloBatch batch = OneHalo(c.z, 1.0f, ColorRGBA32(200, 100, 255, 255));
        HaloVertex v[kHaloVertexCount];
        FillHaloVertices(batch, false, v);
        const ColorRGBA32 expected(uint8_t(200 * c.e >> 8), uint8_t(100 * c.e >> 8), uint8_t(255 * c.e >> 8),
                                   uint8_t(255 * c.e >> 8));
        for (const HaloVertex& vertex : v)
            ASSERT_EQ(vertex.color.GetUInt32(), c.z < -2.0f ? ColorRGBA32(200, 100, 255, 255).GetUInt32() : expected.GetUInt32())
                << c.z;
    }
    // Linear colour space decodes red, green and blue; alpha stays.
    HaloVertex v[kHaloVertexCount];
    // Five sizes in front, the fade is at its full value, so any change comes from the decoding:
    // 188 becomes 128, while 0 and 255 map to themselves.
    FillHaloVertices(OneHalo(-5.0f, 1.0f, ColorRGBA32(255, 188, 0, 77)), true, v);
    EXPECT_EQ(v[0].color.GetUInt32(), ColorRGBA32(255, 128, 0, 77).GetUInt32());
}

TEST(HaloManager, TheStripRunsRoundTheRimFromTheDoubledCentre)
{
    HaloBatch batch = OneHalo(-4.0f, 2.0f, ColorRGBA32(9, 9, 9, 9));
    batch.halos[0].viewPosition = Vector3f(1.0f, 2.0f, -4.0f);
    HaloVertex v[kHaloVertexCount];
    FillHaloVertices(batch, false, v);
    const Vector3f centre(1.0f, 2.0f, -4.0f + 0.333f * 2.0f);
    // Rim L, LD, D, RD, R, RU, U, LU, L at odd positions 2 .. 18.
    const float rim[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // Rim vertices sit at even indices: 2 takes rim[0], 10 takes rim[4] and 18 takes rim[8], which
    // repeats L to close the loop. Every other index is the centre. In a strip, L, centre, LD
    // makes a slice, while centre, LD, centre has no area.
    for (int i = 0; i < kHaloVertexCount; ++i)
    {
        const bool isRim = i >= 2 && i <= 18 && i % 2 == 0;
        if (!isRim)
        {
            EXPECT_EQ(v[i].position, centre) << i;
            EXPECT_EQ(v[i].uv, Vector2f(0.5f, 0.5f)) << i;
            continue;
        }
        const float* r = rim[(i - 2) / 2];
        EXPECT_EQ(v[i].position, Vector3f(1.0f + 2.0f * r[0], 2.0f + 2.0f * r[1], -4.0f)) << i;
        EXPECT_EQ(v[i].uv, Vector2f(0.5f + 0.5f * r[0], 0.5f + 0.5f * r[1])) << i;
    }

    // World space: the disc faces the camera; its centre lies 0.333 x size behind the rim, along -n.
    batch.worldSpace = true;
    batch.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    batch.halos[0].worldPosition = Vector3f(0.0f, 0.0f, -4.0f);
    FillHaloVertices(batch, false, v);
    EXPECT_NEAR(v[0].position.z, -4.0f - 0.666f, 1e-5f);
    for (int i = 2; i <= 18; i += 2)
        EXPECT_NEAR(v[i].position.z, -4.0f, 1e-5f) << "the rim lies in the plane facing the camera";
    // Index 10 is R, one size of 2 from the centre at x = 0.
    EXPECT_NEAR(v[10].position.x, 2.0f, 1e-5f) << "R is +x for a camera looking down -z";
}

TEST(HaloManager, ALightWithDrawHaloGetsAHandleAndGivesItBack)
{
    ASSERT_NE(GetHaloManager(), nullptr);
    GameObject* go = CreateGameObjectWithComponents("Halo light", "Transform", "Light", nullptr);
    Light* light = go->QueryComponent<Light>();
    EXPECT_EQ(light->GetHaloHandle(), 0);
    // Comes before the edit, which writes through a const reference into data that lights can
    // share.
    light->UnshareData();
    const_cast<LightSharedData&>(light->GetLightData()).m_DrawHalo = true;
    light->RecalculateDerivedData();
    const int32_t handle = light->GetHaloHandle();
    EXPECT_NE(handle, 0);
    // This count already includes the light's own record, hence one fewer after the object is
    // destroyed.
    const size_t before = GetHaloManager()->GetHalos().size();
    go->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -20.0f));
    // Without the flag, a list lacking the handle would pass, since the checks in the loop would
    // never run.
    bool found = false;
    for (const HaloRecord& record : GetHaloManager()->GetHalos())
        if (record.handle == handle)
        {
            found = true;
            EXPECT_EQ(record.transform, go->QueryTransform());
            EXPECT_EQ(record.systemIndex, 1u);
            EXPECT_FLOAT_EQ(record.size, 0.5f * 10.0f) << "halo strength x range";
        }
    EXPECT_TRUE(found);
    DestroyObjectHighLevel(go, true);
    EXPECT_EQ(GetHaloManager()->GetHalos().size(), before - 1);
}

}  // namespace HaloManagerTestsFile
