/*
 * Places circle colliders in the fixture's scene and checks raycasts, point overlaps and 3D rays
 * against them. A query takes the scene and fills the caller's vector, returning how many results
 * it found; what counts depends on a contact filter or on the shared settings' switches. Ray hits
 * name their collider by instance ID, while overlaps give pointers. The normalisation of filter
 * ranges is tested by itself, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
    // Keeps a list of the colliders it makes, so that they can be destroyed ahead of the rest of
    // the fixture.
    class PhysicsQuery2DTest : public Physics2DTest
    {
    protected:
        void TearDown() override
        {
            // Colliders go first, newest to oldest, while the base fixture is still set up; its
            // own teardown has to come last.
            for (auto it = colliders.rbegin(); it != colliders.rend(); ++it)
                DestroyObjectHighLevel(*it, true);
            colliders.clear();
            Physics2DTest::TearDown();
        }

        // Makes a game object with a circle centred on the position, whose z is the depth used by
        // depth filters and 3D rays. At x 3 with the default radius the circle spans x 2.5 to 3.5.
        CircleCollider2D* Ball(const char* name, Vector3f position, float radius = 0.5f)
        {
            GameObject* go = MakeObject(name, nullptr, position);
            // The cast is valid because the component was requested by this very type.
            auto* circle = static_cast<CircleCollider2D*>(AddComponent(*go, CircleCollider2D::GetTypeStatic(), nullptr, nullptr));
            circle->SetRadius(radius);
            colliders.push_back(circle);
            return circle;
        }

        std::vector<Collider2D*> colliders;
    };
}

TEST(ContactFilter2D, NormalisationOrdersAndBoundsItsRanges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // These are the inputs; the members ending in 2 hold what normalisation must turn them
        // into.
        float minDepth, maxDepth, minAngle, maxAngle;
        float minDepth2, maxDepth2, minAngle2, maxAngle2;
    };
    // In the second row 400 and -10 are both bounded and swapped, giving 0 and 359.9999, while 5
    // and -5 are just swapped. NaN angles open up to the full range, and infinite depths become
    // the largest finite float.
    const Case cases[] = {
        {-inf, inf, nan, nan, -3.4028235e38f, 3.4028235e38f, 0.0f, 359.9999f},
        {5, -5, 400, -10, -5, 5, 0.0f, 359.9999f},
        {inf, -inf, -1, inf, -3.4028235e38f, 3.4028235e38f, 0.0f, 359.9999f},
        {1, 2, 90, 45, 1, 2, 45, 90},
    };
    for (const Case& c : cases)
    {
        ContactFilter2D f;
        f.minDepth = c.minDepth;
        f.maxDepth = c.maxDepth;
        f.minNormalAngle = c.minAngle;
        f.maxNormalAngle = c.maxAngle;
        f.Normalise();
        EXPECT_FLOAT_EQ(f.minDepth, c.minDepth2);
        EXPECT_FLOAT_EQ(f.maxDepth, c.maxDepth2);
        EXPECT_FLOAT_EQ(f.minNormalAngle, c.minAngle2);
        EXPECT_FLOAT_EQ(f.maxNormalAngle, c.maxAngle2);
    }
}

TEST_F(PhysicsQuery2DTest, RaycastFindsEveryColliderOnceNearestFirst)
{
    CircleCollider2D* near = Ball("near", Vector3f(3, 0, 0));
    CircleCollider2D* far = Ball("far", Vector3f(6, 0, 0));
    Ball("aside", Vector3f(3, 5, 0));
    std::vector<RaycastHit2D> hits;
    ContactFilter2D filter;
    // The direction has length 2 but counts as a unit vector. The near circle's face lies at 3 -
    // 0.5 = 2.5, so the distance is 2.5 and the fraction 2.5 / 10 = 0.25. The ball at y 5 is
    // missed.
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(2, 0), 10.0f, filter, 8, hits), 2);
    EXPECT_EQ(hits[0].collider, near->GetInstanceID());
    EXPECT_EQ(hits[1].collider, far->GetInstanceID());
    EXPECT_NEAR(hits[0].point.x, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 0.25f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);

    // One hit at most; an infinite distance gives fractions as distances.
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), INFINITY, filter, 1, hits), 1);
    // The value 2.5 belongs to the near ball, so a limit of one keeps the nearest hit and not
    // whichever was found first.
    EXPECT_NEAR(hits[0].fraction, 2.5f, 1e-2f);
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, filter, 0, hits), 0);

    // Starting inside: a shape is not crossed from within, so the one around
    // the origin counts only with the settings' switch, as a hit at the origin.
    settings->m_QueriesStartInColliders = false;
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(3, 0), Vector2f(1, 0), 10.0f, filter, 8, hits), 1);
    EXPECT_EQ(hits[0].collider, far->GetInstanceID());
    settings->m_QueriesStartInColliders = true;
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(3, 0), Vector2f(1, 0), 10.0f, filter, 8, hits), 2);
    EXPECT_EQ(hits[0].collider, near->GetInstanceID());
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    // No surface was crossed, so the normal is the ray's direction reversed.
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-5f);
}

TEST_F(PhysicsQuery2DTest, FiltersTakeTriggersLayersDepthsAndNormalAngles)
{
    CircleCollider2D* trigger = Ball("trigger", Vector3f(3, 0, 0));
    trigger->SetIsTrigger(true);
    trigger->RecreateShapes(nullptr);
    CircleCollider2D* deep = Ball("deep", Vector3f(6, 0, 5));
    deep->GetGameObject().SetLayer(4);
    std::vector<RaycastHit2D> hits;
    ContactFilter2D filter;
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, filter, 8, hits), 1);
    // A trigger is hit when the filter and the settings both allow it: with the filter's flag left
    // on, turning off the settings' switch takes the count from 2 back to 1.
    filter.useTriggers = true;
    settings->m_QueriesHitTriggers = true;
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, filter, 8, hits), 2);
    settings->m_QueriesHitTriggers = false;
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, filter, 8, hits), 1);
    settings->m_QueriesHitTriggers = true;

    // The three filters below start from copies that allow triggers, so without their own
    // condition both balls would be hit.
    ContactFilter2D layers = filter;
    layers.useLayerMask = true;
    // Bit 4, the value 16, selects layer 4, which was given to the deep ball.
    layers.layerMask = 1 << 4;
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, layers, 8, hits), 1);
    EXPECT_EQ(hits[0].collider, deep->GetInstanceID());

    ContactFilter2D depth = filter;
    depth.useDepth = true;
    depth.minDepth = -1;
    depth.maxDepth = 1;
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, depth, 8, hits), 1);
    EXPECT_EQ(hits[0].collider, trigger->GetInstanceID());
    // Turns the range inside out: depth 5 now passes and depth 0 does not.
    depth.useOutsideDepth = true;
    ASSERT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, depth, 8, hits), 1);
    EXPECT_EQ(hits[0].collider, deep->GetInstanceID());

    // Both surfaces face back along the ray (180 degrees).
    ContactFilter2D angles = filter;
    angles.useNormalAngle = true;
    angles.minNormalAngle = 170;
    angles.maxNormalAngle = 190;
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, angles, 8, hits), 2);
    // The normals' 180 degrees lie inside 170 to 190, so taking the outside rejects both hits.
    angles.useOutsideNormalAngle = true;
    EXPECT_EQ(Physics2DQueries::Raycast(scene, Vector2f(0, 0), Vector2f(1, 0), 10.0f, angles, 8, hits), 0);
}

// A 3D ray hits a collider if its x and y, at the moment it reaches the collider's depth, lie
// inside the shape. The slanted ray near the end is at x 5.7 at depth 1 and x 6.7 at depth 3, so
// it misses both circles.
TEST_F(PhysicsQuery2DTest, OverlapPointAndThe3DRay)
{
    CircleCollider2D* front = Ball("front", Vector3f(0, 0, 1), 1.0f);
    CircleCollider2D* back = Ball("back", Vector3f(0.5f, 0, 3), 1.0f);
    std::vector<Collider2D*> found;
    ContactFilter2D filter;
    // The point is 0.2 from the front centre and 0.3 from the back one, well within both radii of
    // 1.
    ASSERT_EQ(Physics2DQueries::OverlapPoint(scene, Vector2f(0.2f, 0), filter, nullptr, found), 2);
    EXPECT_EQ(found[0], front);
    EXPECT_EQ(found[1], back);
    // The collider passed after the filter is left out of the result, so the back one remains.
    EXPECT_EQ(Physics2DQueries::OverlapPoint(scene, Vector2f(0.2f, 0), filter, front, found), 1);
    // From x 1.4 it is 0.9 to the back centre, inside its radius of 1, but 1.4 to the front one.
    EXPECT_TRUE(Physics2DQueries::ColliderOverlapPoint(*back, Vector2f(1.4f, 0)));
    EXPECT_FALSE(Physics2DQueries::ColliderOverlapPoint(*front, Vector2f(1.4f, 0)));

    // A camera's ray straight into the screen meets both levels in depth order.
    std::vector<RaycastHit2D> hits;
    // Distances are measured along the ray from depth -10: 11 to depth 1 and 13 to depth 3.
    ASSERT_EQ(Physics2DQueries::GetRayIntersection(scene, Vector3f(0.2f, 0, -10), Vector3f(0, 0, 1), INFINITY, -1, hits), 2);
    EXPECT_EQ(hits[0].collider, front->GetInstanceID());
    EXPECT_NEAR(hits[0].distance, 11.0f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 13.0f, 1e-4f);
    // From behind, the back one first; a ray that never changes depth finds nothing.
    ASSERT_EQ(Physics2DQueries::GetRayIntersection(scene, Vector3f(0.2f, 0, 10), Vector3f(0, 0, -1), 100.0f, -1, hits), 2);
    EXPECT_EQ(hits[0].collider, back->GetInstanceID());
    // From depth 10 down to 3 is 7, and 7 / 100 = 0.07.
    EXPECT_NEAR(hits[0].fraction, 0.07f, 1e-4f);
    EXPECT_EQ(Physics2DQueries::GetRayIntersection(scene, Vector3f(0.2f, 0, 0), Vector3f(1, 0, 0), 100.0f, -1, hits), 0);
    // A slanted ray that reaches the back level beside its circle.
    EXPECT_EQ(Physics2DQueries::GetRayIntersection(scene, Vector3f(0.2f, 0, -10), Vector3f(0.5f, 0, 1), 100.0f, -1, hits), 0);

    // A scene without colliders answers nothing.
    EXPECT_EQ(Physics2DQueries::OverlapPoint(nullptr, Vector2f(0, 0), filter, nullptr, found), 0);
}
