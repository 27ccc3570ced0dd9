/*
 * Drives the managed 2D colliders, filters and ray casts against the engine's module and compares
 * the answers with geometry worked out by hand. The fixture readies the settings and builds
 * polygon colliders from corner lists; a test places a few boxes, queries them through the managed
 * API and at times reaches through to the native object for state the API does not show. Tests may
 * change the shared settings, since SetUp and TearDown both reset them. The last two tests go
 * further down: one swaps the loaded module to watch the class table's lookups, the other feeds
 * hand-filled contact pairs to the physics manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/Public/PhysicsScripting2D.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Physics2D/Physics2D.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace Collider2DTestsFile
{
    namespace VE = VezozEngine;
    using Hits = mrt::Array<VE::RaycastHit2D>;
    constexpr float kInf = std::numeric_limits<float>::infinity();

    // Colliders made through the managed API on the engine's default 2D scene.
    class Physics2DApiTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes up first. Settings are made only if the engine has none, and
            // ownsSettings remembers that, so TearDown destroys just what this fixture created.
            EngineFixture::SetUp();
            settings = GetPhysics2DSettingsPtr();
            if (settings == nullptr)
            {
                settings = CreatePhysics2DSettings();
                ownsSettings = true;
            }
            // Reset overwrites the switches, so the one below has to be set after it.
            settings->Reset();
            // The fixtures follow the transforms at every query.
            settings->m_AutoSyncTransforms = true;
        }
        void TearDown() override
        {
            // The base teardown runs while the settings still exist; they are reset and, if owned,
            // destroyed only afterwards, the reverse of SetUp's order.
            EngineFixture::TearDown();
            settings->Reset();
            if (ownsSettings)
                DestroyPhysics2DSettings();
        }

        // A polygon collider on a new object at that position, its one path
        // the corners given (in the object's space).
        mrt::Ref<VE::PolygonCollider2D> Polygon(const char* name, VE::Vector3 position, std::vector<VE::Vector2> corners)
        {
            // The points come last, so the given path replaces whatever shape the new component
            // started with.
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            go->get_transform()->set_position(position);
            mrt::Ref<VE::PolygonCollider2D> polygon = go->AddComponent<VE::PolygonCollider2D>();
            polygon->set_points(Points(corners));
            return polygon;
        }
        // An axis-aligned box of that half size around the position.
        mrt::Ref<VE::PolygonCollider2D> Box(const char* name, VE::Vector3 position, float half = 0.5f)
        {
            // The corners run counter-clockwise from the lower left; the default half size of 0.5
            // gives a 1 x 1 box.
            return Polygon(name, position, {{-half, -half}, {half, -half}, {half, half}, {-half, half}});
        }
        // Managed arrays use int32_t lengths and indices, hence the casts. An empty list gives an
        // array of length 0, not null.
        static mrt::Ref<mrt::Array<VE::Vector2>> Points(const std::vector<VE::Vector2>& corners)
        {
            mrt::Ref<mrt::Array<VE::Vector2>> points = mrt::Array<VE::Vector2>::New(static_cast<int32_t>(corners.size()));
            for (size_t i = 0; i < corners.size(); ++i)
                (*points)[static_cast<int32_t>(i)] = corners[i];
            return points;
        }
        static ::PolygonCollider2D& Native(const mrt::Ref<VE::PolygonCollider2D>& collider)
        {
            // The cached pointer is taken as the engine's Object first and cast down to the
            // polygon from there. The collider must still be alive, as the result is a reference.
            return *static_cast<::PolygonCollider2D*>(static_cast<Object*>(collider->GetCachedPtr()));
        }
        static int32_t Id(const mrt::Ref<VE::PolygonCollider2D>& collider) { return collider->GetInstanceID(); }
        // Mask -1 has every bit set, so it includes layer 2, which the default mask leaves out.
        // The trigger flag follows the settings at the time of the call.
        static VE::ContactFilter2D AllLayers() { return VE::ContactFilter2D::CreateLegacyFilter(-1, -kInf, kInf); }

        Physics2DSettings* settings = nullptr;
        bool ownsSettings = false;
    };

    // The point test -------------------------------------------------------

    TEST_F(Physics2DApiTest, APointInsideTheBoxOverlapsAndOneOutsideDoesNot)
    {
        // A 2 x 1 box offset by (0.5, 0) on an object at (10, 5), scaled 2:
        // it covers x 9..13 and y 4..6 in the world.
        mrt::Ref<VE::PolygonCollider2D> box = Polygon("Figure", VE::Vector3(10, 5, 3), {{-0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 0.5f}, {-0.5f, 0.5f}});
        // The offset scales with the object: local x -0.5 .. 1.5 doubled is -1 .. 3, and added to
        // 10 it gives 9 .. 13. No explicit sync follows, because the fixture turns on
        // m_AutoSyncTransforms.
        box->get_transform()->set_localScale(VE::Vector3(2, 2, 1));
        struct Case { float x, y; bool inside; };
        // (9, 4) is exactly a corner and counts as inside. The misses lie 0.1 beyond an edge,
        // apart from the world's origin, which would be a hit if the object's position were
        // ignored.
        for (const Case& c : {Case{11, 5, true}, Case{9, 4, true}, Case{12.9f, 5.9f, true}, Case{8.9f, 5, false},
                              Case{11, 6.1f, false}, Case{0, 0, false}})
            EXPECT_EQ(c.inside, box->OverlapPoint(VE::Vector2(c.x, c.y))) << c.x << ", " << c.y;

        // A quarter turn: the box's x runs up the world's y, 4 long from
        // y 4 to 8, and 2 wide from x 9 to 11.
        box->get_transform()->set_rotation(VE::Quaternion::Euler(0, 0, 90));
        // Before the turn (10, 7.5) was above the box and (12.5, 5) was in it, so both answers
        // change with the rotation.
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(10, 7.5f)));
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(9.1f, 4.1f)));
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(12.5f, 5)));
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(10, 3.5f)));

        // A flat transform builds no shape and holds no point.
        box->get_transform()->set_localScale(VE::Vector3(0, 0, 1));
        // The point is the object's own position, which is inside the box at any scale other than
        // zero.
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(10, 5)));
    }

    TEST_F(Physics2DApiTest, ThePointTestFollowsTheColliderAndItsObject)
    {
        mrt::Ref<VE::PolygonCollider2D> box = Box("Box", VE::Vector3(0, 0, 0), 1.0f);
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(1.0f, 0.3f))) << "a point on an edge is inside";
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(1.001f, 0.3f)));
        box->get_gameObject()->SetActive(false);
        // Deactivating the object takes its shapes away but leaves the collider alive, so the call
        // returns false; the destroyed collider at the end of this test throws instead.
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(0, 0))) << "an inactive object has no shapes";
        box->get_gameObject()->SetActive(true);
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(0, 0)));

        mrt::Ref<VE::GameObject> round = NewGameObject("Round");
        round->get_transform()->set_position(VE::Vector3(5, 0, 0));
        round->AddComponent<VE::CircleCollider2D>();
        // Fetched by the base class, so the point test runs on a circle through a Collider2D
        // reference.
        const mrt::Ref<VE::Collider2D> circle = round->GetComponent<VE::Collider2D>();
        ASSERT_TRUE(circle);
        // The radius is read from the native circle, so the checks hold whatever its default is.
        // The point at 5 + radius is on the rim and counts as inside; one percent further out does
        // not.
        const float radius = static_cast<::CircleCollider2D*>(static_cast<Object*>(circle->GetCachedPtr()))->GetRadius();
        EXPECT_TRUE(circle->OverlapPoint(VE::Vector2(5.0f + radius, 0.0f)));
        EXPECT_FALSE(circle->OverlapPoint(VE::Vector2(5.0f + radius * 1.01f, 0.0f)));

        // The managed reference outlives the native collider, so the internal call finds no
        // collider behind it.
        VE::Object::DestroyImmediate(box);
        EXPECT_THROW(box->OverlapPoint(VE::Vector2(0, 0)), mrt::Thrown<mrt::NullReferenceException>);
    }

    // The polygon's path setters -------------------------------------------

    TEST_F(Physics2DApiTest, PathSettersRefuseWhatWouldBreakThePolygon)
    {
        mrt::Ref<VE::PolygonCollider2D> box = Box("Box", VE::Vector3(0, 0, 0), 1.0f);
        // Null and zero-length arrays go through both setters; the box's four corners must survive
        // all four calls.
        box->set_points(nullptr);
        box->set_points(mrt::Array<VE::Vector2>::New(0));
        box->SetPath(0, nullptr);
        box->SetPath(0, mrt::Array<VE::Vector2>::New(0));
        // Asserted, not just expected, because GetPath(0) on the next line needs a path to be
        // there.
        ASSERT_EQ(Native(box).GetPoints().GetPathCount(), 1u);
        EXPECT_EQ(Native(box).GetPoints().GetPath(0).size(), 4u) << "null and empty arrays change nothing";
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(0.9f, 0.9f)));

        // The two refusals come from different places: SetPath throws in managed code, while
        // set_pathCount passes -1 on and the internal call throws. The count read afterwards shows
        // that neither changed the polygon.
        EXPECT_THROW(box->SetPath(-1, Points({{0, 0}, {1, 0}, {0, 1}})), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
        EXPECT_THROW(box->set_pathCount(-1), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
        EXPECT_EQ(Native(box).GetPoints().GetPathCount(), 1u);

        // The count grows before index 1 is filled. The second square spans x 4 .. 6, clear of the
        // first box at -1 .. 1, so a hit at (5, 0) can come from it alone; going back to one path
        // drops it.
        box->set_pathCount(2);
        box->SetPath(1, Points({{4, -1}, {6, -1}, {6, 1}, {4, 1}}));
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(5, 0))) << "the second path is a shape too";
        box->set_pathCount(1);
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(5, 0)));
    }

    // Contact filters -------------------------------------------------------

    TEST_F(Physics2DApiTest, FiltersKeepTheirRangesInOrderAndInBounds)
    {
        // The limits are compared with the float extremes as literals, so a filter that kept its
        // infinities would fail.
        const VE::ContactFilter2D legacy = VE::ContactFilter2D::CreateLegacyFilter(7, -kInf, kInf);
        EXPECT_EQ(legacy.minDepth, -3.4028235e38f);
        EXPECT_EQ(legacy.maxDepth, 3.4028235e38f);
        EXPECT_TRUE(legacy.useLayerMask && legacy.useDepth);
        EXPECT_EQ(legacy.layerMask, 7);
        // Compared with the live setting, whatever its default. The switch then goes off, and a
        // filter built after that picks up false.
        EXPECT_EQ(legacy.useTriggers, settings->m_QueriesHitTriggers);
        settings->m_QueriesHitTriggers = false;
        EXPECT_FALSE(VE::ContactFilter2D::CreateLegacyFilter(7, 0, 1).useTriggers);

        VE::ContactFilter2D filter;
        filter.SetDepth(5, 1);
        EXPECT_EQ(filter.minDepth, 1.0f);
        EXPECT_EQ(filter.maxDepth, 5.0f);
        EXPECT_TRUE(filter.useDepth);

        struct Angles { float min, max, wantMin, wantMax; };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The four rows take different routes through the check: clamp alone, clamp then swap for
        // (400, -10), a separate default for each NaN, and swap alone for (90, 45).
        for (const Angles& a : {Angles{-10, 400, 0, 359.9999f}, Angles{400, -10, 0, 359.9999f}, Angles{nan, nan, 0, 359.9999f},
                                Angles{90, 45, 45, 90}})
        {
            VE::ContactFilter2D angles;
            angles.minNormalAngle = a.min;
            angles.maxNormalAngle = a.max;
            angles.CheckConsistency();
            EXPECT_EQ(angles.minNormalAngle, a.wantMin) << a.min << " .. " << a.max;
            EXPECT_EQ(angles.maxNormalAngle, a.wantMax) << a.min << " .. " << a.max;
        }
        // The maximum is minus infinity, yet it becomes the highest float: an infinite bound of
        // either sign means no limit on its own side.
        VE::ContactFilter2D depths;
        depths.minDepth = nan;
        depths.maxDepth = -kInf;
        depths.CheckConsistency();
        EXPECT_EQ(depths.minDepth, -3.4028235e38f);
        EXPECT_EQ(depths.maxDepth, 3.4028235e38f);
    }

    // Ray casts ---------------------------------------------------------------

    TEST_F(Physics2DApiTest, RaycastRules)
    {
        // A miss is told by collider id 0. Distance 0 would not be enough, since a ray that starts
        // inside a box reports that too.
        const VE::RaycastHit2D none = VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0));
        EXPECT_EQ(none.m_Collider, 0) << "an empty scene";
        EXPECT_EQ(none.m_Distance, 0.0f);
        EXPECT_FALSE(none.get_collider());

        // A half size of 0.5 at x 7.5 puts the near face at x 7, the distance expected below; the
        // later cast of length 5 stops short of it.
        mrt::Ref<VE::PolygonCollider2D> near = Box("Near", VE::Vector3(7.5f, 0, 0));
        const VE::RaycastHit2D far = VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0));
        EXPECT_EQ(far.m_Collider, Id(near));
        EXPECT_NEAR(far.m_Distance, 7.0f, 1e-4f) << "an infinite distance";
        // An infinite ray has no length to take a share of, so the fraction carries the distance
        // itself.
        EXPECT_NEAR(far.m_Fraction, 7.0f, 1e-4f) << "fractions as distances";
        EXPECT_EQ(far.get_collider().Get(), near.Get());
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), 5.0f).m_Collider, 0) << "too short";

        // Starting inside: the box first, at the origin, facing back.
        const VE::RaycastHit2D inside = VE::Physics2D::Raycast(VE::Vector2(7.5f, 0), VE::Vector2(0, 1));
        EXPECT_EQ(inside.m_Collider, Id(near));
        EXPECT_EQ(inside.m_Fraction, 0.0f);
        EXPECT_EQ(inside.m_Distance, 0.0f);
        // No face was entered, so the normal is the cast's direction turned round: (0, 1) gives
        // (0, -1).
        EXPECT_EQ(inside.m_Normal.y, -1.0f);
        // With this switch off the collider around the ray's origin is skipped, and nothing else
        // lies on the way up.
        settings->m_QueriesStartInColliders = false;
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(7.5f, 0), VE::Vector2(0, 1)).m_Collider, 0);
        settings->m_QueriesStartInColliders = true;
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(7.5f, 0), VE::Vector2(0, 1), 0.0f).m_Collider, Id(near))
            << "a zero-length ray reports what holds its origin";
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(0, 1), 0.0f).m_Collider, 0);

        // Layer 2 is left out without a mask; a trigger needs both switches.
        near->get_gameObject()->set_layer(2);
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0)).m_Collider, 0);
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), kInf, -1).m_Collider, Id(near));
        near->get_gameObject()->set_layer(0);
        // The flag is set on the native collider and the shapes are rebuilt after it, so that the
        // queries below meet them as triggers.
        Native(near).SetIsTrigger(true);
        Native(near).RecreateShapes(nullptr);
        VE::ContactFilter2D triggers = AllLayers();
        triggers.useTriggers = true;
        const VE::PhysicsScene2D scene = VE::Physics2D::get_defaultPhysicsScene();
        EXPECT_EQ(scene.Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), kInf, triggers).m_Collider, Id(near));
        triggers.useTriggers = false;
        EXPECT_EQ(scene.Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), kInf, triggers).m_Collider, 0);
        // The filter is already built when the setting goes off, so the miss shows that the
        // setting is read again at query time and can overrule the filter's flag.
        triggers.useTriggers = true;
        settings->m_QueriesHitTriggers = false;
        EXPECT_EQ(scene.Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), kInf, triggers).m_Collider, 0);
        EXPECT_FALSE(VE::Physics2D::get_queriesHitTriggers());
    }

    TEST_F(Physics2DApiTest, RaycastsIntoAnArrayWriteTheNearestFirst)
    {
        // The boxes are made from the farthest to the nearest, x 10 down to 2, so creation order
        // and distance order are opposite: boxes[4] is at x 2, and boxes[3] at x 4 with its near
        // face at 3.5.
        std::vector<mrt::Ref<VE::PolygonCollider2D>> boxes;
        for (int i = 4; i >= 0; --i)
            boxes.push_back(Box(("Box " + std::to_string(i)).c_str(), VE::Vector3(2.0f + 2.0f * static_cast<float>(i), 0, 0)));
        // Five boxes lie on the ray but the array holds two: the count stops at its length and the
        // nearest two are kept.
        mrt::Ref<Hits> two = Hits::New(2);
        ASSERT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), AllLayers(), two), 2);
        EXPECT_EQ((*two)[0].m_Collider, Id(boxes[4]));
        EXPECT_EQ((*two)[1].m_Collider, Id(boxes[3]));
        EXPECT_NEAR((*two)[1].m_Distance, 3.5f, 1e-4f);
        // No room and no array both give 0 without a throw.
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), AllLayers(), Hits::New(0)), 0);
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), AllLayers(), nullptr), 0);
        mrt::Ref<Hits> all = Hits::New(8);
        // The near faces are at 1.5, 3.5, 5.5, 7.5 and 9.5, so a length of 7 reaches three of
        // them.
        EXPECT_EQ(VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), AllLayers(), all, 7.0f), 3) << "the distance holds";

        // A polygon of two shapes is reported once, at its nearest crossing.
        mrt::Ref<VE::PolygonCollider2D> pair = Box("Pair", VE::Vector3(0, 10, 0));
        // This polygon sits at y 10, away from the row above. Its paths cover x -0.5 .. 0.5 and 2
        // .. 3, so from x -5 the first crossing is 4.5 away, and the second path adds no hit of
        // its own.
        pair->set_pathCount(2);
        pair->SetPath(1, Points({{2, -0.5f}, {3, -0.5f}, {3, 0.5f}, {2, 0.5f}}));
        mrt::Ref<Hits> hits = Hits::New(8);
        ASSERT_EQ(VE::Physics2D::Raycast(VE::Vector2(-5, 10), VE::Vector2(1, 0), AllLayers(), hits), 1);
        EXPECT_NEAR((*hits)[0].m_Distance, 4.5f, 1e-4f);
    }

    TEST_F(Physics2DApiTest, A3DRayMeetsTheCollidersOnTheirLevels)
    {
        // Each collider lies flat at its object's z: 0, 5 and -20. From z -10 towards +z the first
        // two are 10 and 15 ahead, and the third is behind the ray's origin.
        mrt::Ref<VE::PolygonCollider2D> front = Box("Front", VE::Vector3(0, 0, 0), 1.0f);
        mrt::Ref<VE::PolygonCollider2D> back = Box("Back", VE::Vector3(0, 0, 5), 1.0f);
        Box("Behind", VE::Vector3(0, 0, -20), 1.0f);
        const VE::Ray ray(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 1));
        mrt::Ref<Hits> hits = VE::Physics2D::GetRayIntersectionAll(ray);
        ASSERT_EQ(hits->Length(), 2);
        EXPECT_EQ((*hits)[0].m_Collider, Id(front));
        EXPECT_NEAR((*hits)[0].m_Distance, 10.0f, 1e-4f);
        EXPECT_EQ((*hits)[1].m_Collider, Id(back));
        EXPECT_NEAR((*hits)[1].m_Distance, 15.0f, 1e-4f);
        // From z 10 downwards the levels come in the order 5, 0, -20, so the back box is now the
        // first hit.
        const VE::Ray away(VE::Vector3(0, 0, 10), VE::Vector3(0, 0, -1));
        hits = VE::Physics2D::GetRayIntersectionAll(away);
        ASSERT_EQ(hits->Length(), 3) << "towards -z every level is ahead";
        EXPECT_EQ((*hits)[0].m_Collider, Id(back));

        // The ray passes through the front box in x and shares its z of 0, but without a change in
        // z it crosses no level and reports nothing.
        EXPECT_EQ(VE::Physics2D::GetRayIntersectionAll(VE::Ray(VE::Vector3(-5, 0, 0), VE::Vector3(1, 0, 0)))->Length(), 0)
            << "a ray of constant z";
        // Slanted: its 2D path crosses the front box, but it meets z 0 at x 3.
        EXPECT_EQ(VE::Physics2D::GetRayIntersectionAll(VE::Ray(VE::Vector3(-7, 0, -10), VE::Vector3(1, 0, 1)), 12.0f)->Length(), 0);

        // One slot for two possible hits keeps the nearer one; a null array returns 0, as in the
        // 2D casts.
        mrt::Ref<Hits> one = Hits::New(1);
        EXPECT_EQ(VE::Physics2D::GetRayIntersectionNonAlloc(ray, one), 1);
        EXPECT_EQ((*one)[0].m_Collider, Id(front));
        EXPECT_EQ(VE::Physics2D::GetRayIntersectionNonAlloc(ray, nullptr), 0);
    }

    // The module's class table ------------------------------------------------

    class StandInCollision final : public mrt::Object
    {
        MRT_CLASS(StandInCollision, mrt::Object)
    };

    // An assembly in the module's place that lacks `Collision2D` and every
    // optional class.
    struct ListedStandIn
    {
        // The current list is saved in the initializer, before the body replaces it.
        ListedStandIn() : previous(GetScriptingLoadedAssemblies())
        {
            if (mrt::Registry::Get().FindAssembly("Physics2DStandIn.dll") == nullptr)
                mrt::Registry::Get().AddAssembly("Physics2DStandIn.dll").Register<StandInCollision>("VezozEngine", "ContactPoint2D");
            list.Add("VezozEngine.Physics2DModule.dll", 4, mrt::Registry::Get().FindAssembly("Physics2DStandIn.dll"));
            SetScriptingLoadedAssemblies(&list);
        }
        // The engine holds the address of list, a member of this object, so the old pointer must
        // be back before the members are destroyed.
        ~ListedStandIn() { SetScriptingLoadedAssemblies(previous); }
        ScriptingLoadedAssemblies* previous;
        ScriptingLoadedAssemblies list;
    };

    TEST_F(Physics2DApiTest, TheClassTableLooksUpOnceAndReportsOnlyWhatItNeeds)
    {
        // Drops a table filled earlier, and the next line empties the log, so the messages checked
        // below come from this lookup alone.
        ReleasePhysics2DScriptingClasses();
        TakeLog();
        const Physics2DScriptingClasses& real = GetPhysics2DScriptingClasses();
        EXPECT_TRUE(TakeLog().empty()) << "the real module has every class";
        EXPECT_NE(real.collision2D, nullptr);
        EXPECT_NE(real.contactPoint2D, nullptr);
        EXPECT_NE(real.raycastHit2D, nullptr);
        {
            ListedStandIn standIn;
            ReleasePhysics2DScriptingClasses();
            const Physics2DScriptingClasses& partial = GetPhysics2DScriptingClasses();
            const std::vector<std::string> log = TakeLog();
            // RaycastHit2D is missing too, yet only Collision2D is reported, with the module in
            // brackets before the full name.
            ASSERT_EQ(log.size(), 1u) << "optional classes are not reported";
            EXPECT_EQ(log[0], "Unable to find type [VezozEngine.Physics2DModule.dll]VezozEngine.Collision2D");
            EXPECT_EQ(partial.collision2D, nullptr);
            EXPECT_NE(partial.contactPoint2D, nullptr);
            // Read by position from now on: a second get looks nothing up.
            GetPhysics2DScriptingClasses();
            // Collision2D is still null here, so a failed lookup is remembered as well and is not
            // reported twice.
            EXPECT_TRUE(TakeLog().empty());
            // After the release the next get looks every entry up again.
            ReleasePhysics2DScriptingClasses();
            GetPhysics2DScriptingClasses();
            EXPECT_EQ(TakeLog().size(), 1u);

            // Without the hit record's class no result can be handed out.
            Box("Box", VE::Vector3(0, 0, 0));
            for (int form = 0; form < 2; ++form)
            {
                // Caught by hand and not with EXPECT_THROW, because the message is compared too.
                try
                {
                    const VE::Ray ray(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 1));
                    if (form == 0)
                        VE::Physics2D::GetRayIntersectionAll(ray);
                    else
                        VE::Physics2D::Raycast(VE::Vector2(-5, 0), VE::Vector2(1, 0), AllLayers(), Hits::New(2));
                    ADD_FAILURE() << "form " << form << " did not throw";
                }
                catch (const mrt::Thrown<mrt::ArgumentException>& e)
                {
                    EXPECT_EQ(e.Get()->GetMessage()->ToUtf8(), "Cannot unmarshal. No scripting class type for element!") << form;
                }
            }
        }
        ReleasePhysics2DScriptingClasses();
    }
}

namespace Collider2DTestsFile
{
    // Collision arguments -------------------------------------------------------

    // A pair of two boxes with two contact points, as a collision message
    // hands it over.
    struct PairFixture
    {
        ContactPair2D pair;
        // The receiving side and the bodies are left for the test to set. Both points share the
        // normal (0, 1) and a y velocity of -4, while the impulse of 2 belongs to point 1 alone,
        // so a mixed-up index would show.
        void Fill(::Collider2D* a, ::Collider2D* b)
        {
            pair.colliders[0] = a;
            pair.colliders[1] = b;
            pair.entryCount = 1;
            ContactEntry2D& entry = pair.entries[0];
            entry.pointCount = 2;
            entry.normal = b2::b2Vec2(0.0f, 1.0f);
            entry.points[0] = b2::b2Vec2(1.0f, 2.0f);
            entry.points[1] = b2::b2Vec2(3.0f, 2.0f);
            entry.relativeVelocities[0] = b2::b2Vec2(0.5f, -4.0f);
            entry.relativeVelocities[1] = b2::b2Vec2(0.25f, -4.0f);
            entry.separations[0] = -0.01f;
            entry.normalImpulses[1] = 2.0f;
        }
    };

    TEST_F(Physics2DApiTest, ACollisionArgumentIsSeenFromItsReceivingCollider)
    {
        mrt::Ref<VE::PolygonCollider2D> a = Box("A", VE::Vector3(0, 0, 0));
        mrt::Ref<VE::PolygonCollider2D> b = Box("B", VE::Vector3(0, 1, 0));
        PairFixture fixture;
        fixture.Fill(&Native(a), &Native(b));
        PhysicsManager2D& manager = *GetPhysicsManager2D();

        // With the pair's first collider receiving, everything keeps the order and the signs it
        // was filled in with.
        fixture.pair.receiving = &Native(a);
        auto first = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->m_Collider, Id(a));
        EXPECT_EQ(first->m_OtherCollider, Id(b));
        EXPECT_EQ(first->m_ContactCount, 2);
        EXPECT_EQ(first->m_RelativeVelocity.y, -4.0f);
        EXPECT_EQ(first->m_Enabled, 1);
        // After the fixture's reset callbacks are not reused, so the contacts come in an array of
        // their own, sized to the two points.
        ASSERT_TRUE(first->m_LegacyContacts);
        EXPECT_FALSE(first->m_ReusedContacts);
        ASSERT_EQ(first->m_LegacyContacts->Length(), 2);
        const VE::ContactPoint2D& point = (*first->m_LegacyContacts)[1];
        EXPECT_EQ(point.m_Point.x, 3.0f);
        EXPECT_EQ(point.m_Normal.y, 1.0f);
        EXPECT_EQ(point.m_NormalImpulse, 2.0f);
        EXPECT_EQ(point.m_OtherCollider, Id(b));

        // From the other side the ids change places and directions turn.
        fixture.pair.receiving = &Native(b);
        auto second = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        ASSERT_TRUE(second);
        EXPECT_NE(second.Get(), first.Get()) << "a new object per message";
        EXPECT_EQ(second->m_Collider, Id(b));
        EXPECT_EQ(second->m_RelativeVelocity.y, 4.0f);
        EXPECT_EQ((*second->m_LegacyContacts)[0].m_Normal.y, -1.0f);
        EXPECT_EQ((*second->m_LegacyContacts)[0].m_Collider, Id(b));

        // Reused: one object and one array of at least 128 for every message.
        settings->m_ReuseCollisionCallbacks = true;
        auto reused = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        ASSERT_TRUE(reused && reused->m_ReusedContacts);
        EXPECT_FALSE(reused->m_LegacyContacts);
        // The length is the room in the array, not the number of contacts, which is still two for
        // this pair.
        EXPECT_EQ(reused->m_ReusedContacts->Length(), 128);
        fixture.pair.receiving = &Native(a);
        auto again = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        // The same object is filled again, so the reference taken for b's message now shows a's
        // view too. Data from a reused argument has to be copied if it is needed after its
        // message.
        EXPECT_EQ(again.Get(), reused.Get());
        EXPECT_EQ(again->m_Collider, Id(a));
        ReleasePhysics2DScriptingCaches();
        // The variable reused still holds the old object, so the new one cannot have the same
        // address by chance.
        auto fresh = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        EXPECT_NE(fresh.Get(), reused.Get()) << "released at the domain's unload";
        ReleasePhysics2DScriptingCaches();
        EXPECT_EQ(manager.ConvertCollisionToManaged(nullptr).Get(), nullptr);

        // The rigid bodies' ids come from the engine's components.
        mrt::Ref<VE::Rigidbody2D> body = a->get_gameObject()->AddComponent<VE::Rigidbody2D>();
        ASSERT_TRUE(body);
        // The dynamic_cast looks for the link part at run time and gives null if the body has
        // none, which the assert below catches.
        fixture.pair.rigidbodies[0] = dynamic_cast<Rigidbody2DLink*>(static_cast<Object*>(body->GetCachedPtr()));
        ASSERT_NE(fixture.pair.rigidbodies[0], nullptr);
        settings->m_ReuseCollisionCallbacks = false;
        auto moving = mrt::As<VE::Collision2D>(mrt::Ref<mrt::Object>(manager.ConvertCollisionToManaged(&fixture.pair).Get()));
        // The receiver is still a, so slot 0 is its own side. Slot 1 was never filled, and a side
        // without a body reads as id 0.
        EXPECT_EQ(moving->m_Rigidbody, body->GetInstanceID());
        EXPECT_EQ(moving->m_OtherRigidbody, 0);
    }
}
