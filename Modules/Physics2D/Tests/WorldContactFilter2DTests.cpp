/*
 * Places overlapping circles in a scene and checks which pairs the engine's contact filter lets
 * touch, depending on body types, triggers, layers and enabled state. A test changes one of these
 * conditions, has the affected colliders refresh their contacts or rebuild their shapes, and steps
 * the world to see whether a touching contact appears. The last check asks a filter directly,
 * without a step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/WorldContactFilter2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace
{
    class WorldContactFilterTest : public Physics2DTest
    {
    protected:
        // Colliders go in reverse order and before the base class tears down.
        void TearDown() override
        {
            for (auto it = colliders.rbegin(); it != colliders.rend(); ++it)
                DestroyObjectHighLevel(*it, true);
            colliders.clear();
            Physics2DTest::TearDown();
        }

        CircleCollider2D* Ball(GameObject* go)
        {
            auto* circle = static_cast<CircleCollider2D*>(AddComponent(*go, CircleCollider2D::GetTypeStatic(), nullptr, nullptr));
            colliders.push_back(circle);
            return circle;
        }

        // Whether the collider's fixture touches anything after two steps: a
        // pair found at the end of one step is first brought up to date in the next.
        bool TouchAfterAStep(const Collider2D& a)
        {
            // Without gravity the circles do not fall apart between the steps, so the overlap set
            // up by the test lasts.
            settings->m_Gravity = Vector2f(0, 0);
            manager->SetGravity(Vector2f(0, 0));
            scene->StepWorld(8, 3, 0.02f);
            scene->StepWorld(8, 3, 0.02f);
            // The contact list belongs to the body, not to the single fixture. The collider must
            // have at least one fixture, as the first is read without a check.
            for (b2::b2ContactEdge* e = a.GetFixtures()[0]->GetBody()->GetContactList(); e != nullptr; e = e->next)
                if (e->contact->IsTouching())
                    return true;
            return false;
        }

        std::vector<Collider2D*> colliders;
    };
}

TEST_F(WorldContactFilterTest, TheSceneWorldAsksTheEnginesFilter)
{
    // The cast gives null for a filter of another class, so this also fails if the world kept the
    // solver's default one.
    EXPECT_NE(dynamic_cast<WorldContactFilter2D*>(scene->GetWorld()->GetContactManager().m_contactFilter), nullptr);
}

TEST_F(WorldContactFilterTest, BodiesThatAreNotDynamicTouchOnlyThroughFullKinematicContactsOrASensor)
{
    GameObject* a = MakeObject("a", nullptr, Vector3f(0, 0, 0));
    // The centres are 0.5 apart, less than the circles' diameter, so only the filter can keep the
    // pair from touching.
    GameObject* b = MakeObject("b", nullptr, Vector3f(0.5f, 0, 0));
    TestRigidbody* bodyA = AddBody(a, kRigidbodyKinematic);
    AddBody(b, kRigidbodyKinematic);
    CircleCollider2D* ca = Ball(a);
    CircleCollider2D* cb = Ball(b);
    EXPECT_FALSE(TouchAfterAStep(*ca));

    // Set on one of the two bodies only: that is enough to let the kinematic pair touch.
    bodyA->m_UseFullKinematicContacts = true;
    // The pair was already judged under the old setting; the refresh makes the next steps ask the
    // filter again.
    ca->RefreshContacts();
    cb->RefreshContacts();
    EXPECT_TRUE(TouchAfterAStep(*ca));

    bodyA->m_UseFullKinematicContacts = false;
    ca->RefreshContacts();
    EXPECT_FALSE(TouchAfterAStep(*ca));
    cb->SetIsTrigger(true);
    // The trigger state is carried by the fixture as its sensor flag, so the shapes are rebuilt
    // before the world is stepped.
    cb->RecreateShapes(nullptr);
    EXPECT_TRUE(TouchAfterAStep(*ca));
}

TEST_F(WorldContactFilterTest, TheLayerMatrixAndDisabledCollidersKeepPairsApart)
{
    GameObject* ball = MakeObject("ball", nullptr, Vector3f(0, 0, 0));
    GameObject* wall = MakeObject("wall", nullptr, Vector3f(0.5f, 0, 0));
    // The layers differ so that the pair is ruled by two separate entries of the matrix.
    ball->SetLayer(9);
    wall->SetLayer(8);
    AddBody(ball, kRigidbodyDynamic);
    CircleCollider2D* moving = Ball(ball);
    CircleCollider2D* still = Ball(wall);
    EXPECT_TRUE(TouchAfterAStep(*moving));

    // The matrix is kept symmetric, as setting a pair's switch keeps it.
    settings->m_LayerCollisionMatrix[8] &= ~(1u << 9);
    // Row 8 holds the bit of layer 9 and row 9 the bit of layer 8. Clearing both gives the same
    // answer whichever collider comes first.
    settings->m_LayerCollisionMatrix[9] &= ~(1u << 8);
    moving->RefreshContacts();
    EXPECT_FALSE(TouchAfterAStep(*moving));
    settings->m_LayerCollisionMatrix[8] |= 1u << 9;
    settings->m_LayerCollisionMatrix[9] |= 1u << 8;
    moving->RefreshContacts();
    EXPECT_TRUE(TouchAfterAStep(*moving));

    // The filter's own test of a disabled collider, for a pair it is asked about.
    WorldContactFilter2D filter(*scene);
    EXPECT_TRUE(filter.ShouldCollide(moving->GetFixtures()[0], still->GetFixtures()[0]));
    // Taken while the collider is enabled, so that the same fixture is asked about after the
    // switch.
    b2::b2Fixture* fixture = still->GetFixtures()[0];
    // The qualified call runs the Behaviour version even if the collider overrides it, so the
    // filter alone has to notice the disabled state.
    still->Behaviour::SetEnabled(false);
    EXPECT_FALSE(filter.ShouldCollide(moving->GetFixtures()[0], fixture));
    // Enabled again so that the collider reaches TearDown in its usual state.
    still->Behaviour::SetEnabled(true);
}
