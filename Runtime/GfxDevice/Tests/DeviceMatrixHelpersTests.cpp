/*
 * Checks rectangle rounding, projection between world and screen, and two scope objects that guard
 * device state. The first two tests feed plain values to the helpers and compare them with results
 * that can be worked out by hand. The last two open a scope in an inner block on a
 * RecordingGfxDevice and look at the device after the block, because the scope's destructor has to
 * run before the checks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

TEST(DeviceMatrixHelpers, RoundRectToPixels)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    };
    // Edges are rounded, not sizes: 0.4 + 10.2 = 10.6 gives a right edge of 11 and a width of 11,
    // while 0.6 to 10.8 gives 1 to 11 and a height of 10. Halves go up, so -1.5 becomes -1 and 2.5
    // becomes 3. In the third case the width of 5 reaches from -5 to 0, not to the edge at -4.
    const Case cases[] = {
        {{0.4f, 0.6f, 10.2f, 10.2f}, {0, 1, 11, 10}},
        {{-1.5f, 0.0f, 3.0f, 3.0f}, {-1, 0, 3, 3}},
        {{-5.0f, 0.0f, 1.0f, 1.0f}, {-5, 0, 5, 1}},
        {{2.5f, -0.6f, 1.0f, 1.0f}, {3, -1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectToPixels(c.rect);
        EXPECT_EQ(r.x, c.expected.x) << c.rect.x;
        EXPECT_EQ(r.y, c.expected.y) << c.rect.y;
        EXPECT_EQ(r.width, c.expected.width) << c.rect.x;
        EXPECT_EQ(r.height, c.expected.height) << c.rect.y;
    }
}

TEST(DeviceMatrixHelpers, ProjectAndUnprojectThroughCameras)
{
    // A camera at (1, 2, 3) looking down -z.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f worldToCamera;
    InvertMatrix4x4Full(cameraToWorld, worldToCamera);

    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    const Matrix4x4f viewProjection = perspective * worldToCamera;
    // Starts away from zero so that the zeros below show that a failed projection still writes its
    // output.
    Vector3f out(5.0f, 5.0f, 5.0f);
    // A point on the camera plane has w = 0.
    EXPECT_FALSE(ProjectWorldToScreen(Vector3f(4.0f, 2.0f, 3.0f), cameraToWorld, viewProjection, Rectf(0, 0, 100, 100), out));
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    ASSERT_TRUE(ProjectWorldToScreen(Vector3f(1.0f, 2.0f, -7.0f), cameraToWorld, viewProjection, Rectf(0, 0, 100, 100), out));
    EXPECT_NEAR(out.x, 50.0f, 1e-3f);
    EXPECT_NEAR(out.y, 50.0f, 1e-3f);
    // The z result is the distance in front of the camera in world units, 3 - (-7) = 10, not a
    // normalized depth.
    EXPECT_NEAR(out.z, 10.0f, 1e-4f);

    // Orthographic: depth 10 lands 10 units in front, on the pixel's ray.
    Matrix4x4f ortho;
    ortho.SetOrtho(-5.0f, 5.0f, -5.0f, 5.0f, 0.3f, 100.0f);
    Matrix4x4f inverse;
    InvertMatrix4x4Full(ortho * worldToCamera, inverse);
    ASSERT_TRUE(UnprojectScreenToWorld(Vector3f(75.0f, 50.0f, 10.0f), cameraToWorld, inverse, RectInt(0, 0, 100, 100), out));
    // Pixel 75 of 100 lies halfway from the centre to the right edge, so the offset is half of the
    // half-width 5, which is 2.5.
    EXPECT_NEAR(out.x, 1.0f + 2.5f, 1e-4f);
    EXPECT_NEAR(out.y, 2.0f, 1e-4f);
    EXPECT_NEAR(out.z, 3.0f - 10.0f, 1e-4f);
}

TEST(DeviceMatrixHelpers, RestoringSavedMatricesRecomputesTheFrustumPlanes)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    {
        // Everything set up to the closing brace is undone by the destructor, so the pixel
        // projection and the world translation must both be gone afterwards.
        SavedDeviceMatrices saved(device);
        LoadPixelProjection(Rectf(0, 0, 640, 480), device, true);
        device.SetWorldMatrix(Matrix4x4f().SetTranslate(Vector3f(3, 4, 5)));
    }
    EXPECT_EQ(device.GetSourceProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 0.0f);
    Plane expected[6];
    Matrix4x4f viewProjection;
    // The expected planes come from the matrices the device holds after the restore, so planes
    // left over from the pixel projection would not match.
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    ExtractProjectionPlanes(viewProjection, expected);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(device.GetFrustumPlanes()[i].distance, expected[i].distance) << i;
        EXPECT_EQ(device.GetFrustumPlanes()[i].normal.x, expected[i].normal.x) << i;
    }
    // The left plane of an orthographic box of half-width 1: x >= -1.
    EXPECT_NEAR(device.GetFrustumPlanes()[0].normal.x, 1.0f, 1e-6f);
    EXPECT_NEAR(device.GetFrustumPlanes()[0].distance, 1.0f, 1e-6f);
}

TEST(DeviceMatrixHelpers, StereoScopeTouchesNothingWithoutSinglePassStereo)
{
    RecordingGfxDevice device;
    // Forgets whatever was recorded before the scope, so the empty lists below speak for its
    // constructor and destructor alone.
    device.calls.clear();
    {
        StereoStateScope scope(device);
    }
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(device.stereoCalls.empty());
}
