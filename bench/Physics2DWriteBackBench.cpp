// The 2D step's write-back of 5,000 rigid bodies spread over all 64 depth
// buckets (79 chains, each body the child of the one above it) into their
// transforms, parents first, against a plain loop writing the same poses into
// the same transforms in an order sorted beforehand. Every pass alternates
// the solver poses between two sets, so that each write really moves its
// transform; that alternation and the clearing of the change bits are the
// same in both and not timed. Prints ns per body and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kBodies = 5000;
    constexpr int kDepths = PhysicsSceneData2D::kDepthBucketCount;

    struct Setup
    {
        PhysicsManager2D* manager = GetPhysicsManager2D();
        PhysicsSceneData2D* scene = manager->GetDefaultPhysicsScene();
        std::vector<Rigidbody2DLink*> bodies;
        // Parents before children: the plain loop's order.
        std::vector<Rigidbody2DLink*> sorted;
        int pass = 0;

        Setup()
        {
            std::vector<Rigidbody2DLink*> chainsByDepth[kDepths];
            for (int i = 0; i < kBodies;)
            {
                Transform* parent = nullptr;
                Rigidbody2DLink* ancestor = nullptr;
                for (int depth = 0; depth < kDepths && i < kBodies; ++depth, ++i)
                {
                    GameObject* go = CreateGameObject("body", true, 0, "Transform", nullptr);
                    Transform& transform = *go->QueryComponent<Transform>();
                    if (parent != nullptr)
                        transform.SetParent(parent, Transform::kLocalPositionStays);
                    transform.SetLocalPosition(Vector3f(0.5f, 0.25f, 1.0f));
                    Rigidbody2DLink* body = new Rigidbody2DLink(&transform);
                    b2::b2BodyDef def;
                    def.type = b2::b2_dynamicBody;
                    body->m_Body = scene->GetWorld()->CreateBody(&def);
                    body->m_Ancestor = ancestor;
                    manager->RegisterRigidbody(*body, *scene, true);
                    bodies.push_back(body);
                    chainsByDepth[depth].push_back(body);
                    parent = &transform;
                    ancestor = body;
                }
            }
            for (const std::vector<Rigidbody2DLink*>& level : chainsByDepth)
                sorted.insert(sorted.end(), level.begin(), level.end());
        }

        // Untimed: the solver's poses of this pass (one of two sets), and no
        // change bits left from the last.
        void PreparePass(benchmark::State& state)
        {
            state.PauseTiming();
            MoveSolverBodies();
            manager->ClearTransformChanges();
            state.ResumeTiming();
        }
        void MoveSolverBodies()
        {
            const float shift = (++pass & 1) != 0 ? 1.0f : 0.0f;
            for (size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->m_Body->SetTransform(b2::b2Vec2(0.01f * float(i % 97) + shift, 0.02f * float(i % 89)),
                                                0.001f * float(i % 61) + 0.25f * shift);
        }
    };

    Setup& GetSetup()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_WriteBackByDepth(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        for (auto _ : state)
        {
            setup.PreparePass(state);
            setup.manager->WriteBackPoses(*setup.scene);
        }
    }
    BENCHMARK(BM_WriteBackByDepth)->Unit(benchmark::kMicrosecond);

    void BM_WriteBackPlainLoop(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        for (auto _ : state)
        {
            setup.PreparePass(state);
            for (Rigidbody2DLink* body : setup.sorted)
            {
                Transform& transform = *body->m_Transform;
                Vector3f position;
                Quaternionf rotation;
                transform.GetPositionAndRotation(position, rotation);
                position.x = body->m_Body->GetPosition().x;
                position.y = body->m_Body->GetPosition().y;
                rotation = RotateAboutZToAngle(rotation, body->m_Body->GetAngle());
                transform.SetPositionAndRotation(position, rotation);
                body->m_Pose.current = body->m_Pose.interpolated = Pose2D{position, rotation};
            }
        }
    }
    BENCHMARK(BM_WriteBackPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_WriteBackByDepth");
        const double plain = reporter.Seconds("BM_WriteBackPlainLoop");
        if (ours > 0 && plain > 0)
            std::printf("write-back: %.1f ns per body, plain loop: %.1f ns per body\n", ours * 1e9 / kBodies,
                        plain * 1e9 / kBodies);
        reporter.PrintRatio("BM_WriteBackByDepth", "BM_WriteBackPlainLoop", " (5,000 bodies in 64 depth buckets)");
    });
}
