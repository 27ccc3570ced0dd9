// 100,000 single ray casts into 1,000 unit boxes on a 10 x 10 x 10 grid,
// through PhysicsQuery::Raycast (the scene look-up, the transform sync, the
// cast filter, the kit's tree and its exact box test, the hit conversion)
// against the same rays on Bullet's own world with rayTest and its closest-
// hit callback. Every ray starts outside the grid and aims at a random box,
// from a fixed seed, so both runs cast the same rays. Prints ns per ray and
// the ratio.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kRays = 100000;
    constexpr int kSide = 10;
    constexpr int kBoxes = kSide * kSide * kSide;
    constexpr float kSpacing = 3.0f;

    // The index is read as three decimal digits, x first: i = 345 gives cell (5, 4, 3) and so
    // position (15, 12, 9).
    Vector3f GridPosition(int i)
    {
        return Vector3f(kSpacing * float(i % kSide), kSpacing * float((i / kSide) % kSide), kSpacing * float(i / (kSide * kSide)));
    }

    struct BenchRay
    {
        Vector3f origin;
        Vector3f direction;
    };

    // The origins lie on a sphere of radius 60 around the grid's centre at (13.5, 13.5, 13.5). The
    // farthest box corner is about 24.2 from that centre, so no ray can start inside a box. The
    // most distant box centre is about 83 away, well within the 1000 that both casts reach.
    std::vector<BenchRay> MakeRays()
    {
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> box(0, kBoxes - 1);
        std::uniform_real_distribution<float> angle(-1.0f, 1.0f);
        std::vector<BenchRay> rays;
        rays.reserve(kRays);
        const Vector3f centre = GridPosition(kBoxes - 1) * 0.5f;
        for (int i = 0; i < kRays; ++i)
        {
            Vector3f away(angle(random), angle(random), angle(random));
            // A vector shorter than 0.01 has no dependable direction once normalised, so the x
            // axis stands in for it.
            if (SqrMagnitude(away) < 1e-4f)
                away = Vector3f(1, 0, 0);
            const Vector3f origin = centre + Normalize(away) * 60.0f;
            // The aim is the centre of the drawn box, so the ray meets that box or one in front of
            // it.
            rays.push_back(BenchRay{origin, Normalize(GridPosition(box(random)) - origin)});
        }
        return rays;
    }

    // The rays are made once and shared. Each benchmark fetches them before its timed loop, so
    // generating them isn't measured.
    const std::vector<BenchRay>& Rays()
    {
        static const std::vector<BenchRay> rays = MakeRays();
        return rays;
    }

    void BM_RaycastThroughPhysicsQuery(benchmark::State& state)
    {
        // The benchmark puts a manager of its own in the slot before it creates the boxes, so that
        // code which looks the manager up there finds this one. The previous occupant is kept and
        // put back at the end.
        PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
        manager->Reset();
        Object* previous = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
        SetManagerInSlot(kPhysicsManagerSlot, manager);
        std::vector<GameObject*> objects;
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject* go = CreateGameObject("Box", true, 0, "Transform", nullptr);
            go->QueryComponent<Transform>()->SetLocalPosition(GridPosition(i));
            AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr);
            objects.push_back(go);
        }
        const PhysicsSceneHandle scene = manager->GetDefaultPhysicsSceneHandle();
        const std::vector<BenchRay>& rays = Rays();
        // The count is declared outside the loop and would add up over several iterations; with
        // the single iteration registered below it is the hits of one pass, at most kRays.
        int hits = 0;
        for (auto _ : state)
            for (const BenchRay& r : rays)
            {
                RaycastHit hit;
                // The length of 1000 matches the end point used in the Bullet loop, so both cast
                // equally long rays.
                hits += PhysicsQuery::Raycast(scene, Ray(r.origin, r.direction), hit, -1, 0, 1000.0f) ? 1 : 0;
            }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
        // The order matters: the boxes go while their manager is still in the slot, then the slot
        // gets its old occupant back, and only then is the manager destroyed, so the slot never
        // holds a deleted object.
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        SetManagerInSlot(kPhysicsManagerSlot, previous);
        DestroySingleObject(manager);
    }
    BENCHMARK(BM_RaycastThroughPhysicsQuery)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_RaycastBulletDirectly(benchmark::State& state)
    {
        // The world keeps pointers to these four objects and doesn't own them. Declaring it last
        // means that it is destroyed first, while they still exist.
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        // Bullet takes half extents, so 0.5 makes a unit box. All the bodies share this one shape,
        // which therefore has to outlive them.
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        std::vector<btRigidBody*> bodies;
        for (int i = 0; i < kBoxes; ++i)
        {
            // A mass of zero makes the body static. With no motion state, the body takes its place
            // from m_startWorldTransform, so that must be filled in before the body is
            // constructed.
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &boxShape);
            const Vector3f p = GridPosition(i);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.push_back(new btRigidBody(info));
            world.addRigidBody(bodies.back());
        }
        const std::vector<BenchRay>& rays = Rays();
        int hits = 0;
        for (auto _ : state)
            for (const BenchRay& r : rays)
            {
                const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
                // rayTest wants an end point where the other cast takes a direction and a length,
                // so the end is worked out from the unit direction.
                const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * 1000.0f;
                // The callback remembers the closest hit fraction found so far, so each ray needs
                // a new one; a reused one would reject hits farther along than an earlier ray's.
                btCollisionWorld::ClosestRayResultCallback callback(from, to);
                world.rayTest(from, to, callback);
                hits += callback.hasHit() ? 1 : 0;
            }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
        // The world doesn't delete its bodies. Each is taken out before it is freed, so that the
        // world isn't left with a dangling pointer when it is destroyed at the end of the
        // function.
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
    }
    BENCHMARK(BM_RaycastBulletDirectly)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double query = reporter.Seconds("BM_RaycastThroughPhysicsQuery");
        const double direct = reporter.Seconds("BM_RaycastBulletDirectly");
        // The line is printed only when both times are positive, which also keeps the ratio from
        // dividing by zero. A pass of 0.05 s comes out as 500 ns per ray, and a ratio below 1
        // means that PhysicsQuery was faster.
        if (query > 0.0 && direct > 0.0)
            std::printf("100,000 rays into 1,000 boxes: %.1f ns per ray through PhysicsQuery, %.1f ns on Bullet's rayTest; ratio %.3f\n",
                        query * 1e9 / kRays, direct * 1e9 / kRays, query / direct);
    });
}
