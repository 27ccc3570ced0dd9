/*
 * Checks how circle and polygon colliders turn their settings into solver fixtures. The tests
 * build game objects, change a transform, a setting or a stored field, and read the result from
 * the shapes the solver holds. A rebuild replaces fixtures, so they are fetched again after a
 * change. Offset, enable and path edits are expected to show at once, while a moved transform is
 * followed by a sync of the manager before it is checked. The stored form is covered too, by round
 * trips through a byte buffer and by the type tree that describes the field layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

namespace
{
    // Keeps a list of the colliders a test adds, so that they can be destroyed ahead of what the
    // base class tears down. A collider added to an object without going through Add is not on
    // that list.
    class Collider2DTest : public Physics2DTest
    {
    protected:
        void TearDown() override
        {
            // The colliders go before the bodies they sit on.
            for (auto it = colliders.rbegin(); it != colliders.rend(); ++it)
                DestroyObjectHighLevel(*it, true);
            colliders.clear();
            Physics2DTest::TearDown();
        }

        // The new component is remembered for TearDown, so a test must not destroy it itself: the
        // list would keep a dangling pointer.
        template<class T>
        T* Add(GameObject* go)
        {
            T* collider = static_cast<T*>(AddComponent(*go, T::GetTypeStatic(), nullptr, nullptr));
            colliders.push_back(collider);
            return collider;
        }

        // Needs at least one fixture, and that one must hold a circle, because the cast is
        // unchecked; tests assert the fixture count first. The reference points into the current
        // fixture, so call this again after a rebuild.
        static const b2::b2CircleShape& Circle(const Collider2D& collider)
        {
            return *static_cast<const b2::b2CircleShape*>(collider.GetFixtures()[0]->GetShape());
        }

        std::vector<Collider2D*> colliders;
    };

    constexpr float kQuarterTurn = 1.5707964f;

    // A turn about z by an angle has the half angle in its quaternion: a quarter turn gives z and
    // w of about 0.7071 and leaves x and y at zero.
    Quaternionf AboutZ(float angle) { return Quaternionf(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)); }
}

TEST_F(Collider2DTest, WithoutARigidBodyTheCircleSitsOnTheGroundBodyInWorldSpace)
{
    GameObject* go = MakeObject("ball", nullptr, Vector3f(3, 4, 0));
    TransformOf(go).SetLocalScale(Vector3f(2, -3, 1));
    CircleCollider2D* circle = Add<CircleCollider2D>(go);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), scene->GetGroundBody());
    // 1.5 is half of 3, the larger scale by size. The sign of the -3 is dropped, so a mirrored
    // object still gets a positive radius.
    EXPECT_FLOAT_EQ(Circle(*circle).m_radius, 1.5f);
    EXPECT_FLOAT_EQ(Circle(*circle).m_p.x, 3.0f);
    EXPECT_FLOAT_EQ(Circle(*circle).m_p.y, 4.0f);
    EXPECT_TRUE(circle->GetFixtures()[0]->GetUserData() == circle);

    // Moved by game code: the next sync rebuilds it where the object is now.
    TransformOf(go).SetPosition(Vector3f(-1, 0, 0));
    manager->SyncTransformChanges();
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(Circle(*circle).m_p.x, -1.0f);
}

TEST_F(Collider2DTest, BodyRelativePlacement)
{
    // On the body's own object: the body's position and z turn stay out.
    GameObject* own = MakeObject("own", nullptr, Vector3f(5, 5, 0));
    TransformOf(own).SetRotation(AboutZ(kQuarterTurn));
    TestRigidbody* body = AddBody(own);
    CircleCollider2D* circle = Add<CircleCollider2D>(own);
    circle->SetOffset(Vector2f(1, 0));
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), body->m_Body);
    // The offset (1, 0) comes through unchanged. Had the object's quarter turn been applied again
    // it would read (0, 1), and its position would have added (5, 5).
    EXPECT_NEAR(Circle(*circle).m_p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Circle(*circle).m_p.y, 0.0f, 1e-5f);
    EXPECT_EQ(circle->GetAttachedRigidbody(false), body);

    // Two levels down: the inverse of the ancestor body's pose.
    GameObject* root = MakeObject("root", nullptr, Vector3f(2, 0, 0));
    TransformOf(root).SetRotation(AboutZ(kQuarterTurn));
    TestRigidbody* rootBody = AddBody(root);
    GameObject* middle = MakeObject("middle", root, Vector3f(1, 0, 0));
    GameObject* leaf = MakeObject("leaf", middle, Vector3f(0, 1, 0));
    CircleCollider2D* deep = Add<CircleCollider2D>(leaf);
    ASSERT_EQ(deep->GetFixtures().size(), 1u);
    EXPECT_EQ(deep->GetFixtures()[0]->GetBody(), rootBody->m_Body);
    // The local steps (1, 0) and (0, 1) add up to (1, 1) in the root's frame. The root's own
    // position and turn drop out, since its body already carries them.
    EXPECT_NEAR(Circle(*deep).m_p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Circle(*deep).m_p.y, 1.0f, 1e-5f);
    EXPECT_EQ(deep->GetAttachedRigidbody(false), rootBody);
}

TEST_F(Collider2DTest, OffsetsEnableAndActivationRebuildOrRemoveTheFixtures)
{
    GameObject* go = MakeObject("ball");
    CircleCollider2D* circle = Add<CircleCollider2D>(go);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    const b2::b2Fixture* before = circle->GetFixtures()[0];
    // A change this small counts as none: the fixture stays the same and the getter still returns
    // 0, so the tiny value is not stored either.
    circle->SetOffset(Vector2f(0.000001f, 0));
    EXPECT_EQ(circle->GetFixtures()[0], before);
    EXPECT_FLOAT_EQ(circle->GetOffset().x, 0.0f);
    circle->SetOffset(Vector2f(0.5f, 0));
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(Circle(*circle).m_p.x, 0.5f);

    circle->SetEnabled(false);
    EXPECT_TRUE(circle->GetFixtures().empty());
    // Asks the body as well as the collider, so a fixture dropped from the collider's list but
    // left in the solver would be caught.
    EXPECT_EQ(scene->GetGroundBody()->GetFixtureCount(), 0);
    circle->SetEnabled(true);
    EXPECT_EQ(circle->GetFixtures().size(), 1u);

    go->SetActive(false);
    EXPECT_TRUE(circle->GetFixtures().empty());
    go->SetActive(true);
    EXPECT_EQ(circle->GetFixtures().size(), 1u);

    circle->SetIsTrigger(true);
    // The flag is read from fixtures built after it was set, so the rebuild has to carry it over
    // to the sensor state.
    circle->RecreateShapes(nullptr);
    EXPECT_TRUE(circle->GetFixtures()[0]->IsSensor());
}

TEST_F(Collider2DTest, ConsistencyChecksRepairStoredValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject* go = MakeObject("ball");
    CircleCollider2D* circle = Add<CircleCollider2D>(go);
    struct Case
    {
        // The first three values go in; the three ending in 2 are what must be left after the
        // check.
        float density, radius;
        Vector2f offset;
        float density2, radius2;
        Vector2f offset2;
    };
    // Density is held to 0 to 1000000 and radius to 0.0001 to 1000000, with a NaN radius ending at
    // the lower bound. One non-finite component resets the whole offset: (NaN, 1) becomes (0, 0),
    // not (0, 1).
    const Case cases[] = {
        {-1.0f, 1e7f, Vector2f(nan, 1), 0.0f, 1000000.0f, Vector2f(0, 0)},
        {2e6f, 0.0f, Vector2f(1, INFINITY), 1000000.0f, 0.0001f, Vector2f(0, 0)},
        {3.0f, nan, Vector2f(1, 2), 3.0f, 0.0001f, Vector2f(1, 2)},
    };
    for (const Case& c : cases)
    {
        circle->SetDensity(c.density);
        // Switched on again in each round, because the check is expected to leave it off for a
        // circle.
        circle->SetUsedByComposite(true);
        // The stored fields as a read leaves them.
        struct Access : CircleCollider2D
        {
            // Writes the fields past the setters, so NaN and out-of-range values reach
            // CheckConsistency as they are.
            static void Store(CircleCollider2D& o, float r, Vector2f offset)
            {
                static_cast<Access&>(o).m_Offset = offset;
                static_cast<Access&>(o).m_Radius = r;
            }
        };
        Access::Store(*circle, c.radius, c.offset);
        circle->CheckConsistency();
        EXPECT_FLOAT_EQ(circle->GetDensity(), c.density2);
        EXPECT_FLOAT_EQ(circle->GetRadius(), c.radius2);
        EXPECT_EQ(circle->GetOffset(), c.offset2);
        EXPECT_FALSE(circle->GetUsedByComposite());
    }
}

TEST_F(Collider2DTest, PolygonColliderStartsAsAPentagonAndFollowsItsEdits)
{
    // Lives for the whole test, so the count of one error further down also shows that the earlier
    // edits, including the refused empty one, logged none.
    Physics2DLog log;
    GameObject* go = MakeObject("rock");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(go);
    polygon->ResetFromContext();
    ASSERT_EQ(polygon->GetPoints().GetPathCount(), 1u);
    ASSERT_EQ(polygon->GetPoints().GetPath(0).size(), 5u);
    EXPECT_NEAR(polygon->GetPoints().GetPath(0)[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(polygon->GetPoints().GetPath(0)[0].y, 1.0f, 1e-6f);

    const Vector2f square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(polygon->SetPoints(square, 4));
    ASSERT_EQ(polygon->GetFixtures().size(), 1u);
    EXPECT_EQ(polygon->GetFixtures()[0]->GetType(), b2::b2Shape::e_polygon);
    EXPECT_FALSE(polygon->SetPoints(square, 0));

    // A hole cut by a second path: more pieces, none over 8 corners.
    const Vector2f hole[4] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
    polygon->SetPathCount(2);
    polygon->SetPath(1, hole, 4);
    // A square ring is not convex, so one piece cannot cover it. The exact number is left to the
    // decomposition.
    EXPECT_GE(polygon->GetFixtures().size(), 2u);

    // Out of range: the error, and the shapes are rebuilt all the same.
    const size_t pieces = polygon->GetFixtures().size();
    polygon->SetPath(5, hole, 4);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Failed setting path. Index is out of bounds.");
    EXPECT_EQ(polygon->GetFixtures().size(), pieces);

    // Non-finite points become the origin.
    const Vector2f bad[3] = {{NAN, 0}, {1, 0}, {0, 1}};
    polygon->SetPath(0, bad, 3);
    EXPECT_EQ(polygon->GetPoints().GetPath(0)[0], Vector2f(0, 0));
}

TEST_F(Collider2DTest, StoredFormsRoundTripAndOldCentresLoadAsOffsets)
{
    GameObject* go = MakeObject("stored");
    CircleCollider2D* circle = Add<CircleCollider2D>(go);
    circle->SetRadius(2.5f);
    circle->SetOffset(Vector2f(1, -2));
    circle->SetDensity(7.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*circle, bytes);
    // This copy sits on no game object and is not in the colliders list, so the test destroys it
    // by hand.
    CircleCollider2D* copy = CreateObjectOfType<CircleCollider2D>();
    ReadObjectFromBuffer(*copy, bytes);
    EXPECT_FLOAT_EQ(copy->GetRadius(), 2.5f);
    EXPECT_EQ(copy->GetOffset(), Vector2f(1, -2));
    EXPECT_FLOAT_EQ(copy->GetDensity(), 7.0f);
    DestroySingleObject(copy);

    PolygonCollider2D* polygon = Add<PolygonCollider2D>(MakeObject("outline"));
    const Vector2f triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
    polygon->SetPathCount(2);
    polygon->SetPath(0, triangle, 3);
    // Two points enclose no area, yet the path must survive storing with both of them.
    polygon->SetPath(1, triangle, 2);
    WriteObjectToBuffer(*polygon, bytes);
    PolygonCollider2D* outline = CreateObjectOfType<PolygonCollider2D>();
    ReadObjectFromBuffer(*outline, bytes);
    ASSERT_EQ(outline->GetPoints().GetPathCount(), 2u);
    EXPECT_EQ(outline->GetPoints().GetPath(0)[2], Vector2f(0, 1));
    EXPECT_EQ(outline->GetPoints().GetPath(1).size(), 2u);

    // The fuzz target's seeds: VZ_WRITE_COLLIDER_SEEDS=<dir> writes them
    // (fuzz/corpus/Collider2DRead is made this way).
    if (const char* dir = std::getenv("VZ_WRITE_COLLIDER_SEEDS"))
    {
        // A seed is one mode byte followed by the serialized object. The shared buffer is
        // overwritten, so this runs after the last read from it. A failed open fails the test but
        // leaves only the lambda, so the remaining seeds are still tried.
        auto write = [&](const char* name, uint8_t mode, Object& object) {
            WriteObjectToBuffer(object, bytes);
            FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputc(mode, f);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        };
        write("circle_binary", 0, *circle);
        write("polygon_binary", 4, *polygon);
        // Ten corners exceed the 8 a single piece may have, so this outline has to be split.
        const Vector2f ring[10] = {{1, 0}, {0.8f, 0.6f}, {0.3f, 0.95f}, {-0.3f, 0.95f}, {-0.8f, 0.6f}, {-1, 0}, {-0.8f, -0.6f}, {-0.3f, -0.95f}, {0.3f, -0.95f}, {0.8f, -0.6f}};
        polygon->SetPathCount(1);
        polygon->SetPath(0, ring, 10);
        write("polygon_ring_binary", 4, *polygon);
        SpriteTilingProperty tiled{};
        tiled.border = Vector4f(0.2f, 0.2f, 0.2f, 0.2f);
        tiled.pivot = Vector2f(0.5f, 0.5f);
        tiled.oldSize = Vector2f(2, 2);
        tiled.newSize = Vector2f(5, 3);
        tiled.drawMode = 2;
        tiled.adaptiveTilingThreshold = 0.5f;
        polygon->SetTilingProperty(&tiled);
        polygon->SetAutoTiling(true);
        write("polygon_tiled_binary", 4, *polygon);
        write("polygon_tiled_tree", 5, *polygon);
    }
    DestroySingleObject(outline);
}

TEST_F(Collider2DTest, PolygonTreeStoresTheTilingSettingsBeforeThePaths)
{
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(MakeObject("tree"));
    TypeTree tree;
    GenerateTypeTree(*polygon, tree);
    const TypeTreeIterator tiling = FindTypeTreeNodeByPath(tree.Root(), "m_SpriteTilingProperty");
    const TypeTreeIterator autoTiling = FindTypeTreeNodeByPath(tree.Root(), "m_AutoTiling");
    // The dot steps into a child: m_Paths is looked up inside m_Points.
    const TypeTreeIterator paths = FindTypeTreeNodeByPath(tree.Root(), "m_Points.m_Paths");
    ASSERT_FALSE(tiling.IsNull());
    ASSERT_FALSE(autoTiling.IsNull());
    ASSERT_FALSE(paths.IsNull());
    EXPECT_STREQ(tiling.Type(), "SpriteTilingProperty");
    // The child-aligned bit is masked out, so the comparison covers only the flags of the field
    // itself.
    EXPECT_EQ(tiling.GetNode().m_MetaFlag & ~(uint32_t)kFieldMetaAnyChildAligned, 0x800011u);
    EXPECT_STREQ(autoTiling.Type(), "bool");
    EXPECT_EQ(autoTiling.GetNode().m_ByteSize, 1);
    // Not bindable, and no more than that: the field is no animatable switch.
    EXPECT_EQ(autoTiling.GetNode().m_MetaFlag & ~(uint32_t)kFieldMetaAlignBytes, 0x800000u);
    // Checked apart from the other flags: the bool takes one byte, and alignment pads the data
    // after it.
    EXPECT_NE(autoTiling.GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u);
    // Node indices follow the order in which fields are stored, so a smaller index means an
    // earlier field.
    EXPECT_LT(autoTiling.GetIndex(), paths.GetIndex());
}

TEST_F(Collider2DTest, AutoTilingBuildsTheTiledOutlineAndFollowsTheRenderersState)
{
    GameObject* go = MakeObject("panel");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(go);
    const Vector2f square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    polygon->SetPoints(square, 4);
    // Adds up every fixture, since an outline may be split into several pieces. It reads the
    // current fixtures on each call, so it can be used again after a rebuild.
    auto area = [&] {
        float total = 0;
        for (b2::b2Fixture* f : polygon->GetFixtures())
        {
            b2::b2MassData mass;
            f->GetShape()->ComputeMass(&mass, 1.0f);
            total += mass.area;
        }
        return total;
    };
    EXPECT_NEAR(area(), 4.0f, 1e-3f);

    // Sliced to twice the size: the outline follows the drawn panel.
    SpriteTilingProperty sliced{};
    sliced.border = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    sliced.pivot = Vector2f(0.5f, 0.5f);
    sliced.oldSize = Vector2f(2, 2);
    sliced.newSize = Vector2f(4, 4);
    sliced.drawMode = 1;
    sliced.adaptiveTilingThreshold = 0.5f;
    MessageData message;
    // Stands in for a renderer's notice. The message carries only a pointer, so the struct must
    // outlive the send.
    message.value.pointerValue = &sliced;
    go->SendMessageAny(kMsgOnSpriteTilingPropertyChange, message);
    EXPECT_EQ(polygon->GetSpriteTilingProperty().drawMode, 1);
    EXPECT_NEAR(area(), 4.0f, 1e-3f); // automatic tiling is off
    polygon->SetAutoTiling(true);
    EXPECT_TRUE(polygon->IsTilingActive());
    // The 2 by 2 square is drawn at 4 by 4 about its centre, so its corners move from 1 to 2 on
    // each axis and the area grows from 4 to 16.
    EXPECT_NEAR(area(), 16.0f, 1e-2f);
    Polygon2D outline(kMemTempAlloc);
    polygon->GetShapeOutline(outline);
    EXPECT_EQ(outline.GetPathCount(), 1u);

    // No data: back to the plain draw mode and the stored outline.
    message.value.pointerValue = nullptr;
    go->SendMessageAny(kMsgOnSpriteTilingPropertyChange, message);
    // Automatic tiling is still on here, so the missing data alone ends the tiling. The area of 4
    // shows that the tiled outline never replaced the stored points.
    EXPECT_FALSE(polygon->IsTilingActive());
    EXPECT_NEAR(area(), 4.0f, 1e-3f);
}
