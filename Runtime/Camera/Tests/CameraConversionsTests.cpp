/*
 * Checks the camera's conversions between world, viewport and screen, its picking rays, frustum
 * sizes and raycasts. The fixture puts a camera at a known place on a 200 x 100 screen, so the
 * aspect is 2 and expected values can be worked out by hand. Points are often sent one way and
 * back again, so two conversions check each other. The screen manager and physics modules are
 * engine-wide pointers, so they are swapped for local fakes and put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace CameraConversionsTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // A static object, so the setup is registered before any test runs. It passes a function that
    // adds nothing to the start options.
    const EngineTestSetup s_Setup(&NoAdditions);

    class Screen200x100 : public ScreenManager
    {
    public:
        int GetWidth() const override { return 200; }
        int GetHeight() const override { return 100; }
    };

    // Remembers what the camera asked the physics module for.
    class FakePhysics : public IPhysics
    {
    public:
        GameObject* answer = nullptr;
        // Lets a test show that physics was not asked at all, which a null result alone would not
        // prove.
        int calls = 0;
        uint32_t mask = 0;
        Ray ray;
        GameObject* RaycastClosestGameObject(const GameObject&, const Ray& r, float, uint32_t layerMask) override
        {
            ++calls;
            ray = r;
            mask = layerMask;
            return answer;
        }
    };

    // A camera at (1, 2, 3) looking along +z on a 200 x 100 screen.
    class CameraConversionsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousScreen = GetScreenManagerPtr();
            // Installed before the camera is created, so the camera only ever sees the 200 x 100
            // screen.
            SetScreenManager(&m_Screen);
            // The null pointer ends the list of component names and must stay last.
            m_Object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
            camera = m_Object->QueryComponent<Camera>();
            m_Object->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
            camera->SetNear(0.3f);
            camera->SetFar(1000.0f);
            camera->SetFieldOfView(60.0f);
        }
        void TearDown() override
        {
            // The camera goes while its screen is still installed. The old screen is then
            // restored, because m_Screen is a member and dies with the fixture.
            DestroyObjectHighLevel(m_Object, true);
            SetScreenManager(m_PreviousScreen);
        }
        Transform& CameraTransform() { return *m_Object->QueryComponent<Transform>(); }

        Camera* camera = nullptr;

    private:
        Screen200x100 m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        GameObject* m_Object = nullptr;
    };

    void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

TEST_F(CameraConversionsTest, TheLookAtPointIsTheViewportCentreAtItsDistanceAndPointsBehindHaveNegativeDepth)
{
    const Vector3f origin(1.0f, 2.0f, 3.0f);
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        // The tolerance grows with the distance, since float error does too: 0.00005 at 0.5 and
        // 0.075 at 750.
        for (float distance : {0.5f, 10.0f, 750.0f})
            ExpectNear(camera->WorldToViewportPoint(origin + Vector3f(0.0f, 0.0f, distance), 2),
                       Vector3f(0.5f, 0.5f, distance), 1e-4f * distance);
    }
    // The loop above ends in orthographic mode, and the next checks are about perspective.
    camera->SetOrthographic(false);
    bool ok = false;
    // Only the z offset of -4 decides the depth. A point behind the camera still projects, so ok
    // is true and the sign of z is what tells the caller.
    const Vector3f behind = camera->WorldToScreenPoint(origin + Vector3f(0.5f, 0.25f, -4.0f), 2, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(behind.z, -4.0f);
    // A point in the camera's own plane cannot be projected.
    EXPECT_EQ(camera->WorldToScreenPoint(origin + Vector3f(3.0f, 0.0f, 0.0f), 2, &ok).x, 0.0f);
    // The point is offset along x only, so its depth is 0 and a perspective division has nothing
    // to divide by. The call then reports false and a zero result.
    EXPECT_FALSE(ok);

    // Viewport and screen points are one scale apart.
    const Vector3f screen = camera->ViewportToScreenPoint(Vector3f(0.25f, 0.75f, 7.0f));
    // 0.25 * 200 = 50 and 0.75 * 100 = 75; the depth of 7 passes through unchanged.
    ExpectNear(screen, Vector3f(50.0f, 75.0f, 7.0f), 1e-5f);
    ExpectNear(camera->ScreenToViewportPoint(screen), Vector3f(0.25f, 0.75f, 7.0f), 1e-6f);
}

TEST_F(CameraConversionsTest, ScreenPointsGoBackToTheWorldAtTheirDepth)
{
    // Turns the camera so that its axes no longer match the world's. Code that mixed the two up
    // would still pass with an unturned camera.
    CameraTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f, 0.0f), kOrderDefault));
    const Vector3f forward = RotateVectorByQuat(CameraTransform().GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    struct Case
    {
        bool orthographic;
        Vector3f screen;
    };
    const Case cases[] = {
        {false, Vector3f(100.0f, 50.0f, 0.3f)}, {false, Vector3f(13.0f, 91.0f, 0.3f)}, {false, Vector3f(170.0f, 20.0f, 42.0f)},
        {true, Vector3f(100.0f, 50.0f, 0.3f)},  {true, Vector3f(13.0f, 91.0f, 5.0f)},  {true, Vector3f(170.0f, 20.0f, 42.0f)},
    };
    for (const Case& c : cases)
    {
        camera->SetOrthographic(c.orthographic);
        const Vector3f world = camera->ScreenToWorldPoint(c.screen, 2);
        // Its depth along the view is the z asked for (the near plane at z = near),
        // to the float precision of the far point it is moved from.
        const float depth = -camera->GetWorldToCameraMatrix().MultiplyPoint3(world).z;
        // The perspective tolerance follows the depth, about 0.0013 at 0.3 and 0.043 at 42.
        EXPECT_NEAR(depth, c.screen.z, c.orthographic ? 2e-4f : 1e-3f * (1.0f + c.screen.z));
        // Measures the depth a second way, along the camera's forward vector, so the result does
        // not rest on the view matrix alone.
        EXPECT_NEAR(Dot(world - Vector3f(1.0f, 2.0f, 3.0f), forward), depth, 1e-4f * (1.0f + c.screen.z));
        // And it projects back onto the same pixel.
        ExpectNear(camera->WorldToScreenPoint(world, 2), c.screen, 2e-2f);
        // Going through viewport coordinates must reach the same world point as going straight
        // from the screen.
        ExpectNear(camera->ViewportToWorldPoint(camera->ScreenToViewportPoint(c.screen), 2), world, 1e-3f * (1.0f + c.screen.z));
    }
}

TEST_F(CameraConversionsTest, RaysStartOnTheNearPlaneAndAZeroRectangleGivesTheFallbackSilently)
{
    const Vector3f origin(1.0f, 2.0f, 3.0f);
    const Ray centre = camera->ScreenPointToRay(Vector2f(100.0f, 50.0f), 2);
    ExpectNear(centre.origin, origin + Vector3f(0.0f, 0.0f, 0.3f), 1e-4f);
    ExpectNear(centre.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-5f);
    const Ray corner = camera->ScreenPointToRay(Vector2f(200.0f, 100.0f), 2);
    // Along the frustum's top-right edge: tan(30) up, tan(30) x 2 across.
    const float up = std::tan(30.0f * 3.14159265f / 180.0f);
    // The tangent of 30 degrees is about 0.577, half of the 60 degree field of view. With an
    // aspect of 2 the direction before normalizing is about (1.155, 0.577, 1).
    ExpectNear(corner.direction, Normalize(Vector3f(2.0f * up, up, 1.0f)), 1e-4f);

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    const Ray parallel = camera->ScreenPointToRay(Vector2f(200.0f, 0.0f), 2);
    // The size of 5 is half the view's height, so half its width is 10. Pixel (200, 0) is the
    // bottom right corner, which gives +10 and -5 from the camera.
    ExpectNear(parallel.origin, origin + Vector3f(10.0f, -5.0f, 0.3f), 1e-4f);
    ExpectNear(parallel.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-6f);

    // Created before the rectangle is emptied, so it would catch a message from the fallback.
    LightingTest::LogRecorder log;
    camera->SetOrthographic(false);
    CameraTransform().SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    CameraTransform().SetRotation(EulerToQuaternion(Vector3f(0.3f, 1.0f, 0.0f), kOrderDefault));
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    const Ray fallback = camera->ScreenPointToRay(Vector2f(10.0f, 10.0f), 2);
    ExpectNear(fallback.origin, Vector3f(4.0f, 5.0f, 6.0f), 1e-5f);
    // The camera was turned above, so this is the world's z axis and not the camera's forward. The
    // tolerance is 0 because the direction is a constant and not computed.
    ExpectNear(fallback.direction, Vector3f(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(CameraConversionsTest, FrustumSizesAndCornersFollowTheFieldOfView)
{
    const float halfHeight = std::tan(30.0f * 3.14159265f / 180.0f);
    const Vector2f size = camera->GetFrustumSizeAtDistance(10.0f);
    // Height is 2 * 10 * 0.577, about 11.55, and width twice that. At the far plane of 1000 the
    // width is about 2309, hence the looser tolerance there.
    EXPECT_NEAR(size.y, 20.0f * halfHeight, 1e-4f);
    EXPECT_NEAR(size.x, 40.0f * halfHeight, 1e-4f);
    EXPECT_NEAR(camera->GetFrustumWidthAtFar(), 4000.0f * halfHeight, 1e-1f);

    Vector3f corners[4];
    camera->GetFrustumCornersAtDistance(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 2, 10.0f, corners);
    // Corner 0 is the bottom left and corner 2 the top right. They are relative to the camera,
    // since its position (1, 2, 3) does not appear in them.
    ExpectNear(corners[0], Vector3f(-20.0f * halfHeight, -10.0f * halfHeight, 10.0f), 1e-3f);
    ExpectNear(corners[2], Vector3f(20.0f * halfHeight, 10.0f * halfHeight, 10.0f), 1e-3f);

    // The same projection given explicitly measures the same.
    camera->SetProjectionMatrix(camera->GetProjectionMatrix());
    const Vector2f explicitSize = camera->GetFrustumSizeAtDistance(10.0f);
    EXPECT_NEAR(explicitSize.x, size.x, 1e-3f);
    EXPECT_NEAR(explicitSize.y, size.y, 1e-3f);

    // The explicit projection is still set here. At depth 0.3 the right edge lies at 0.3 * 2 *
    // 0.577, about 0.35.
    EXPECT_NEAR(camera->ViewportToCameraPoint(Vector3f(1.0f, 1.0f, 0.3f), 2).x, 0.6f * halfHeight, 1e-4f);
}

TEST_F(CameraConversionsTest, RaycastsAskThePhysicsModulesWithTheCameraMaskWithoutLayerTwo)
{
    IPhysics* previous3D = GetIPhysics();
    IPhysics2D* previous2D = GetIPhysics2D();
    // With no module installed both raycasts must return null and not fail.
    SetIPhysics(nullptr);
    SetIPhysics2D(nullptr);
    const Ray ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(camera->RaycastTry(ray, 100.0f, -1), nullptr);
    EXPECT_EQ(camera->RaycastTry2D(ray, 100.0f, -1), nullptr);

    FakePhysics physics;
    GameObject* hit = CreateGameObjectWithComponents("Hit", "Transform", nullptr);
    physics.answer = hit;
    SetIPhysics(&physics);
    camera->SetCullingMask(0xFFFFFFFFu);
    EXPECT_EQ(camera->RaycastTry(ray, 100.0f, 0), hit);
    // The value 4 is bit 2, which stands for layer two. The camera's mask has all bits set here,
    // so only the event mask and this exclusion limit the result.
    EXPECT_EQ(physics.mask, camera->GetEventMask() & ~4u);
    // The ray was given with length 3, so this shows that the direction is normalized before
    // physics receives it.
    ExpectNear(physics.ray.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-6f);
    camera->SetCullingMask(0x13u);
    camera->RaycastTry(ray, 100.0f, -1);
    // 0x13 is bits 0, 1 and 4, so a narrower culling mask narrows what physics is asked for.
    EXPECT_EQ(physics.mask, 0x13u & camera->GetEventMask() & ~4u);
    // Too short a ray or no direction asks nothing.
    const int calls = physics.calls;
    EXPECT_EQ(camera->RaycastTry(ray, 1e-8f, -1), nullptr);
    EXPECT_EQ(camera->RaycastTry(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.000001f)), 100.0f, -1), nullptr);
    EXPECT_EQ(physics.calls, calls);

    // The fake lives on this function's stack, so the earlier modules must be back before it
    // returns.
    SetIPhysics(previous3D);
    SetIPhysics2D(previous2D);
    DestroyObjectHighLevel(hit, true);
}
}
