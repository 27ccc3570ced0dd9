/*
 * Sends single particle paths and small segment blocks through the manager's default 2D scene and
 * checks the hits, push forces and crossing flags that come back. The fixture packs one path into
 * a block and runs it with parameters that persist for the whole test, so a changed limit or mask
 * also applies to later queries until it is set back. Colliders are altered through their setters
 * and then rebuilt with RecreateShapes before the next query. Hits and forces are cleared on every
 * query, so their sizes describe the latest one alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
class ParticleCollisions2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        params.maxCollisionShapes = 16;
        params.colliderForce = 2.0f;
    }
    void TearDown() override
    {
        // Newest first, so a body added after its collider goes before it. The list is emptied
        // before the base teardown destroys the game objects that hold these components.
        for (auto it = components.rbegin(); it != components.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        components.clear();
        Physics2DTest::TearDown();
    }
    template<class T>
    T* Add(GameObject* go)
    {
        T* component = static_cast<T*>(AddComponent(*go, T::GetTypeStatic(), nullptr, nullptr));
        components.push_back(component);
        return component;
    }
    // A circle collider of radius 0.5 at the position.
    CircleCollider2D* Disc(Vector3f position)
    {
        return Add<CircleCollider2D>(MakeObject("disc", nullptr, position));
    }
    // One block whose first particle moves from start to end.
    static ParticleCollisionBlock Block(b2::b2Vec2 start, b2::b2Vec2 end, float radius = 0.1f)
    {
        // The braces leave the other lanes at radius 0, which is too small to collide, so only
        // lane 0 can report a hit.
        ParticleCollisionBlock block{};
        // An index other than the lane number 0 shows that a hit reports the block's index, not
        // the lane.
        block.indices[0] = 7;
        block.startX[0] = start.x;
        block.startY[0] = start.y;
        block.endX[0] = end.x;
        block.endY[0] = end.y;
        block.z[0] = 3.0f;
        block.radii[0] = radius;
        return block;
    }
    void Find(const ParticleCollisionBlock& block, float timeStep = 0.02f)
    {
        hits.clear();
        forces.clear();
        manager->FindParticleCollisions(manager->GetDefaultPhysicsSceneHandle(), timeStep, &block, 1, params, hits, forces);
    }

    ParticleCollisionParams params;
    ParticleCollisionHitList hits{kMemTempAlloc};
    ParticleColliderForceList forces{kMemTempAlloc};
    std::vector<Object*> components;
};
}

TEST_F(ParticleCollisions2DTest, APathThroughAColliderStopsAtItsSurface)
{
    CircleCollider2D* disc = Disc(Vector3f(0, 0, 0));
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    ASSERT_EQ(hits.size(), 1u);
    const ParticleCollisionHit& hit = hits[0];
    EXPECT_EQ(hit.particleIndex, 7);
    EXPECT_FLOAT_EQ(hit.start[0], -2.0f);
    // The query is two-dimensional, but the block's z must still reach the hit.
    EXPECT_FLOAT_EQ(hit.start[2], 3.0f);
    EXPECT_FLOAT_EQ(hit.direction[0], 1.0f);
    // The path runs towards +x and meets the left side, so the outward normal is -x. The
    // particle's centre touches at 0.5 + 0.1 = 0.6 left of the disc's centre.
    EXPECT_NEAR(hit.normal[0], -1.0f, 1e-5f);
    // The impact search stops just within the touching distance.
    EXPECT_NEAR(hit.position[0], -0.6f, 0.02f);
    EXPECT_EQ(hit.colliderInstanceID, disc->GetInstanceID());
    EXPECT_EQ(hit.bodyInstanceID, disc->GetInstanceID()) << "no body: the collider's own id";
    EXPECT_TRUE(forces.empty()) << "a static collider is pushed by nothing";

    // Too small to collide; no shape budget; a path that misses.
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0), 1e-4f));
    EXPECT_TRUE(hits.empty());
    params.maxCollisionShapes = 0;
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    EXPECT_TRUE(hits.empty());
    // The parameters outlive each query. Without restoring the budget, the next path would be
    // empty for that reason and not because it misses.
    params.maxCollisionShapes = 16;
    Find(Block(b2::b2Vec2(-2, 2), b2::b2Vec2(2, 2)));
    EXPECT_TRUE(hits.empty());
}

TEST_F(ParticleCollisions2DTest, AParticleStartingInsideIsPushedOutAtOnce)
{
    Disc(Vector3f(0, 0, 0));
    // The start is 0.3 from the centre, inside the 0.5 radius. The path heads down, yet the
    // expected normal is +x, from the centre through the start.
    Find(Block(b2::b2Vec2(0.3f, 0), b2::b2Vec2(0.3f, -0.1f)));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].normal[0], 1.0f, 1e-4f);
    EXPECT_GT(hits[0].position[0], 0.3f) << "moved out along the normal from where it started";
}

TEST_F(ParticleCollisions2DTest, SensorsLayersAndDynamicBodies)
{
    CircleCollider2D* disc = Disc(Vector3f(0, 0, 0));
    disc->SetIsTrigger(true);
    disc->RecreateShapes(nullptr);
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    EXPECT_TRUE(hits.empty()) << "sensors never stop particles";
    disc->SetIsTrigger(false);
    disc->RecreateShapes(nullptr);
    // Clears bit 0 only, so every layer except the disc's own is still asked for.
    params.collidesWith = ~(1u << 0);
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    EXPECT_TRUE(hits.empty()) << "the default layer is not asked for";
    params.collidesWith = 0xFFFFFFFFu;

    Rigidbody2D* body = Add<Rigidbody2D>(disc->GetGameObjectPtr());
    // Rebuilt after the body is added, so the shape belongs to the dynamic body and the hit
    // carries the body's id.
    disc->RecreateShapes(nullptr);
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    EXPECT_TRUE(hits.empty()) << "dynamic colliders only when asked";
    params.collidesWithDynamic = 1;
    params.multiplyColliderForceByParticleSpeed = 1;
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].bodyInstanceID, body->GetInstanceID());
    ASSERT_EQ(forces.size(), 1u);
    // 4 m in 0.02 s: speed 200, force 2 x 200 along the path, at the contact point.
    EXPECT_NEAR(forces[0].force[0], 400.0f, 1e-2f);
    // The force acts at the disc's surface, x = -0.5, not at the particle's centre near -0.6.
    EXPECT_NEAR(forces[0].point[0], -0.5f, 0.02f);
    EXPECT_EQ(forces[0].rigidbody, static_cast<Rigidbody2DLink*>(body));
    Find(Block(b2::b2Vec2(-2, 0), b2::b2Vec2(2, 0)), 0.0f);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(forces.empty()) << "no step length, no force";

    // A null list with a count of 0 must be accepted.
    manager->ApplyParticleForces(nullptr, 0);
    // The path is 0.2 above the centre, so a push towards +x has the torque -y * Fx, which is
    // negative.
    Find(Block(b2::b2Vec2(-2, 0.2f), b2::b2Vec2(2, 0.2f)));
    ASSERT_EQ(forces.size(), 1u);
    body->SetAwake(true);
    manager->ApplyParticleForces(forces.data(), forces.size());
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_GT(body->m_Body->GetForce().x, 0.0f);
    EXPECT_LT(body->m_Body->GetTorque(), 0.0f) << "pushed right above the centre: turned clockwise";
}

TEST_F(ParticleCollisions2DTest, SegmentsThatStartInOrCrossColliders)
{
    CircleCollider2D* disc = Disc(Vector3f(0, 0, 0));
    CircleCollider2D* zone = Disc(Vector3f(5, 0, 0));
    zone->SetIsTrigger(true);
    zone->RecreateShapes(nullptr);
    ParticleSegmentBlock block{};
    const float startX[4] = {-2, 0.1f, -2, 3};
    const float startY[4] = {0, 0, 2, 0};
    const float endX[4] = {2, 0.1f, 2, 7};
    const float endY[4] = {0, 0.05f, 2, 0};
    for (int i = 0; i < 4; ++i)
    {
        block.startX[i] = startX[i];
        block.startY[i] = startY[i];
        block.endX[i] = endX[i];
        block.endY[i] = endY[i];
    }
    // The trigger is listed too, so its 0 shows that the call itself skips triggers.
    Collider2D* colliders[2] = {disc, zone};
    manager->SegmentHitsColliders(&block, 1, colliders, 2);
    EXPECT_EQ(block.hits[0], 1) << "crosses the disc";
    EXPECT_EQ(block.hits[1], 1) << "starts inside";
    EXPECT_EQ(block.hits[2], 0) << "passes above";
    EXPECT_EQ(block.hits[3], 0) << "the trigger is left out";
}
