// 300 steps of 1,000 unit boxes falling onto a plane (a wide static box),
// through the physics module and its kit (PhysicsManager::Simulate: the step
// as a task on the job queue, the main thread waiting on the completion
// task, the fetch with its contact diff) against the same scene stepped
// directly on Bullet's own world on the calling thread. Each run starts from
// the same scene and takes exactly 300 steps of 20 ms. Prints µs per step
// and the ratio: the layer's overhead.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "bench/BenchMain.h"

namespace
{
    // Passed to Iterations of both benchmarks, so the library cannot pick a different count for
    // each. The cost of a step changes as the boxes land and pile up, so averages over different
    // stretches of the fall would not compare.
    constexpr int kSteps = 300;
    constexpr int kBoxesPerSide = 10;
    constexpr float kStep = 0.02f;

    // Splits the index into decimal digits: x runs fastest, then z, then the layer y. Box 234 has
    // x 4, z 3, y 2 and sits at (-1.5, 5, -3). The 1.5 spacing leaves gaps of 0.5 between unit
    // boxes, so none overlap at the start.
    kit3d::Vec3 BoxPosition(int i)
    {
        const int x = i % kBoxesPerSide, z = (i / kBoxesPerSide) % kBoxesPerSide, y = i / (kBoxesPerSide * kBoxesPerSide);
        return kit3d::Vec3{1.5f * float(x - kBoxesPerSide / 2), 2.0f + 1.5f * float(y), 1.5f * float(z - kBoxesPerSide / 2)};
    }
    constexpr int kBoxes = kBoxesPerSide * kBoxesPerSide * kBoxesPerSide;

    void BM_StepThroughModule(benchmark::State& state)
    {
        PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
        manager->Reset();
        SetManagerInSlot(kPhysicsManagerSlot, manager);
        const PhysicsSceneHandle handle = manager->CreatePhysicsScene();
        PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(handle);
        kit3d::Physics& physics = *GetKitPhysics();
        kit3d::Material& material = *physics.getMaterial(0);
        std::vector<kit3d::RigidActor*> actors;
        // The vector holds half extents, so 0.5 gives a unit box. Each actor is also kept in the
        // list for release after the timed loop.
        auto add = [&](kit3d::RigidActor* actor, kit3d::Vec3 half) {
            actor->attachShape(*physics.createShape(kit3d::BoxGeometry{half}, material, true, kit3d::kShapeSimulation));
            scene->m_KitScene->addActor(*actor);
            actors.push_back(actor);
        };
        kit3d::Pose ground;
        // With a half height of 0.5, this centre puts the top of the ground at y = 0.
        ground.p = kit3d::Vec3{0.0f, -0.5f, 0.0f};
        add(physics.createRigidStatic(ground), kit3d::Vec3{100.0f, 0.5f, 100.0f});
        for (int i = 0; i < kBoxes; ++i)
        {
            kit3d::Pose pose;
            pose.p = BoxPosition(i);
            add(physics.createRigidDynamic(pose), kit3d::Vec3{0.5f, 0.5f, 0.5f});
        }
        for (auto _ : state)
            manager->Simulate(handle, kStep);
        // Actors go first, then their scene, and the manager last, after its slot has been emptied
        // so that it never points at a destroyed object.
        for (kit3d::RigidActor* actor : actors)
            actor->release();
        manager->DestroyPhysicsScene(handle);
        SetManagerInSlot(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(manager);
    }
    // Wall time is needed here: work done on job threads would not show in the main thread's CPU
    // time.
    BENCHMARK(BM_StepThroughModule)->Iterations(kSteps)->Unit(benchmark::kMicrosecond)->UseRealTime();

    void BM_StepBulletDirectly(benchmark::State& state)
    {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        // The world keeps pointers to these four objects without owning them. Declared after them,
        // it is destroyed before them.
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        btBoxShape groundShape(btVector3(100.0f, 0.5f, 100.0f));
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia(0, 0, 0);
        // Without this inertia Bullet would treat the boxes as unable to rotate, which would make
        // a different and cheaper simulation.
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<btRigidBody*> bodies;
        // Mass 0 makes a body static in Bullet. With no motion state, the pose comes from
        // m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, nullptr, &groundShape);
        groundInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        bodies.push_back(new btRigidBody(groundInfo));
        for (int i = 0; i < kBoxes; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            const kit3d::Vec3 p = BoxPosition(i);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.push_back(new btRigidBody(info));
        }
        for (btRigidBody* body : bodies)
            world.addRigidBody(body);
        // Zero substeps makes Bullet advance by exactly the given time in one step. With a
        // positive limit it would accumulate time, and rounding could make a call take no step or
        // two.
        for (auto _ : state)
            world.stepSimulation(kStep, 0, kStep);
        // The world does not own its bodies, so each is removed before it is deleted, while the
        // shapes are still alive.
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
    }
    BENCHMARK(BM_StepBulletDirectly)->Iterations(kSteps)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double layer = reporter.Seconds("BM_StepThroughModule");
        const double direct = reporter.Seconds("BM_StepBulletDirectly");
        // Printed only when both times are positive, which also keeps the division valid.
        if (layer > 0.0 && direct > 0.0)
            std::printf("1,000 boxes: %.1f us per step through the module, %.1f us on Bullet directly; ratio %.3f\n",
                        layer * 1e6, direct * 1e6, layer / direct);
    });
}
