// Renderers at scale, each against the plain work it stands for:
// - filling render nodes for 10,000 mesh renderers (common fill, one
//   material, mesh render data) against a memcpy of their data blocks;
// - adding and removing 10,000 renderers in the renderer scene against a
//   std::vector push and swap-remove;
// - the transform update table's UpdateAll after moving 1,000 of 10,000 mesh
//   renderers against a loop that recomputes the same 1,000 world bounds from
//   a list of changed indices.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    // main's PrintRatio notes spell this count and kMoved out as text, so a change here has to be
    // made there too.
    constexpr int kRenderers = 10000;
    // Move and BM_ChangedBoundsLoop pick index i * 10, so kMoved * 10 must not exceed kRenderers.
    // With these values the last index is 999 * 10 = 9990.
    constexpr int kMoved = 1000;

    // objects[i] and renderers[i] belong to the same game object. BM_ChangedBoundsLoop relies on
    // this when it takes the transform from one list and the renderer data from the other.
    struct Scene
    {
        Mesh* mesh = nullptr;
        std::vector<GameObject*> objects;
        std::vector<MeshRenderer*> renderers;

        Scene()
        {
            // One triangle is enough, since the benchmarks measure per-renderer work and every
            // renderer shares this mesh.
            const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 1)};
            const uint32_t indices[] = {0, 1, 2};
            mesh = CreateObjectOfType<Mesh>();
            mesh->SetVertices(positions, 3);
            mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
            mesh->SetDirtyFlags(0);
            for (int i = 0; i < kRenderers; ++i)
            {
                GameObject* go = CreateGameObject("bench", true, 0, "Transform", "MeshRenderer", nullptr);
                // Lays the objects out on a grid of 100 by 100, so no two share a position: i =
                // 1234 lands at (34, 12, 0).
                go->QueryTransform()->SetPosition(Vector3f(float(i % 100), float(i / 100), 0));
                MeshRenderer* r = go->QueryComponent<MeshRenderer>();
                r->SetSharedMesh(mesh->GetInstanceID());
                objects.push_back(go);
                renderers.push_back(r);
            }
            // Creating and placing the objects leaves transform changes behind. Running the table
            // once here keeps that backlog of 10,000 out of the first timed UpdateAll, which
            // should see only the 1,000 moved ones.
            RendererUpdateJobData jobData;
            GetRendererTransformUpdateTable()->UpdateAll(jobData);
        }
        ~Scene()
        {
            // The objects go first because their renderers still refer to the shared mesh.
            for (GameObject* go : objects)
                DestroyObjectHighLevel(go, true);
            DestroySingleObject(mesh);
        }
    };

    Scene& GetScene()
    {
        // Built on the first call and never deleted, so ~Scene does not run for it at exit.
        // Callers fetch it before their timed loop, which keeps the setup out of the measurement.
        // Later benchmarks get the same objects, at whatever positions the earlier ones left them.
        static Scene* s_Scene = new Scene();
        return *s_Scene;
    }

    void BM_FillMeshRendererNodes(benchmark::State& state)
    {
        Scene& scene = GetScene();
        // The node array is allocated once and reused, so the loop measures filling nodes and not
        // growing a vector.
        std::vector<RenderNode> nodes(kRenderers);
        PageAllocator pool("BenchRenderNodes", kMemTempJobAlloc);
        for (auto _ : state)
        {
            // The allocator is new in each iteration while the pool behind it lives on. The
            // scratch holds a pointer to it, so it has to outlive the AddAsRenderNode calls below.
            LinearPageAllocator linear(pool);
            RenderNodeScratch scratch{nullptr, 0, 0, &linear};
            RenderNodeArgs args;
            args.scratch = &scratch;
            for (int i = 0; i < kRenderers; ++i)
            {
                // Each call gets the start of the same array; only args.index changes from one
                // renderer to the next.
                args.index = uint32_t(i);
                scene.renderers[i]->AddAsRenderNode(nodes.data(), args);
            }
            benchmark::ClobberMemory();
            // Releasing the nodes is part of the timed work. It has to come before ReleasePages,
            // while the memory handed out through the scratch is still there.
            for (RenderNode& node : nodes)
                ReleaseRenderNode(node);
            pool.ReleasePages();
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }

    void BM_RendererDataMemcpy(benchmark::State& state)
    {
        Scene& scene = GetScene();
        // The block is built with an explicit argument, so the vector is filled from a prototype.
        // That happens once, before the timing starts.
        std::vector<RendererData> copies(kRenderers, RendererData(0));
        for (auto _ : state)
        {
            // Copies raw bytes without running a copy constructor or assignment, which makes this
            // the floor for filling a node. The cast to void* tells the compiler that overwriting
            // a class object bytewise is intended.
            for (int i = 0; i < kRenderers; ++i)
                std::memcpy(static_cast<void*>(&copies[i]), &scene.renderers[i]->GetRendererData(), sizeof(RendererData));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }

    // Renderers without game objects: the scene alone is measured.
    std::vector<MeshRenderer*>& LooseRenderers()
    {
        // Filled on the first call and then kept, so the scene and the vector benchmark work on
        // the same 10,000 pointers in the same order.
        static std::vector<MeshRenderer*> s_Renderers;
        if (s_Renderers.empty())
            for (int i = 0; i < kRenderers; ++i)
                s_Renderers.push_back(CreateObjectOfType<MeshRenderer>());
        return s_Renderers;
    }

    void BM_RendererSceneAddRemove(benchmark::State& state)
    {
        std::vector<MeshRenderer*>& renderers = LooseRenderers();
        // One scene serves all iterations. Each iteration removes as many renderers as it adds, so
        // the next one starts with an empty scene again.
        RendererScene scene;
        for (auto _ : state)
        {
            // AddRenderer returns the renderer's index in the scene, and storing it in the
            // renderer is left to the caller.
            for (MeshRenderer* r : renderers)
                r->SetSceneIndex(scene.AddRenderer(r));
            // Removal from the middle moves the last node into the hole.
            for (int i = kRenderers; i > 0; --i)
                scene.RemoveRenderer(i / 2);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }

    void BM_VectorPushSwapRemove(benchmark::State& state)
    {
        std::vector<MeshRenderer*>& renderers = LooseRenderers();
        std::vector<MeshRenderer*> list;
        for (auto _ : state)
        {
            for (MeshRenderer* r : renderers)
                list.push_back(r);
            // i is the number of entries left, so i / 2 is a valid index in every step: the first
            // removes 5000 of 10000, the last removes 0 of 1. The same index sequence is used on
            // the RendererScene, so both sides fill the same holes.
            for (int i = kRenderers; i > 0; --i)
            {
                // When the hole is itself the last entry, as with i = 2 and i = 1, this assigns
                // the entry to itself and the pop still removes the right one.
                list[i / 2] = list.back();
                list.pop_back();
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }

    // Callers pass a new offset each time, so every call really changes the positions. The moved
    // objects are spread over the whole set: i = 7 puts object 70 at (7, offset, 1).
    void Move(Scene& scene, float offset)
    {
        for (int i = 0; i < kMoved; ++i)
            scene.objects[i * 10]->QueryTransform()->SetPosition(Vector3f(float(i), offset, 1));
    }

    void BM_TransformTableUpdateAll(benchmark::State& state)
    {
        Scene& scene = GetScene();
        RendererTransformUpdateTable& table = *GetRendererTransformUpdateTable();
        RendererUpdateJobData jobData;
        float offset = 0;
        for (auto _ : state)
        {
            // Moving is timed here and in BM_ChangedBoundsLoop alike. Both sides carry the same
            // cost, which pulls their ratio towards 1.
            Move(scene, offset += 1);
            table.UpdateAll(jobData);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kMoved);
    }

    void BM_ChangedBoundsLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        std::vector<int> changed;
        // Must list the same indices as Move, or the loop would recompute bounds of objects that
        // stayed where they were.
        for (int i = 0; i < kMoved; ++i)
            changed.push_back(i * 10);
        float offset = 0;
        for (auto _ : state)
        {
            Move(scene, offset += 1);
            for (int index : changed)
            {
                // A reference, so the matrix and the box are written into the renderer's own data
                // and not into a copy.
                RendererData& data = scene.renderers[index]->GetRendererData();
                const TransformAccess access = scene.objects[index]->QueryTransform()->GetTransformAccessNoSync();
                // The matrix has to be written first, because the world box on the next line is
                // computed from it.
                access.hierarchy->GetLocalToWorldMatrix(int32_t(access.index), data.localToWorld);
                data.worldAABB = TransformAABB(data.localAABB, data.localToWorld);
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kMoved);
    }

    BENCHMARK(BM_FillMeshRendererNodes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_RendererDataMemcpy)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_RendererSceneAddRemove)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_VectorPushSwapRemove)->Unit(benchmark::kMicrosecond);
    // Wall time is used because CPU time of the calling thread would miss work done on other
    // threads. The loop it is compared with uses the same clock, so the ratio stays meaningful.
    BENCHMARK(BM_TransformTableUpdateAll)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_ChangedBoundsLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // Turns the time of one iteration into a time per renderer: 0.0005 s over 10,000 renderers
        // is 50 ns. A time that is not positive prints no line.
        const auto perRenderer = [&r](const char* name, double count) {
            const double seconds = r.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f ns per renderer\n", name, seconds * 1e9 / count);
        };
        perRenderer("BM_FillMeshRendererNodes", kRenderers);
        perRenderer("BM_RendererDataMemcpy", kRenderers);
        perRenderer("BM_RendererSceneAddRemove", kRenderers);
        perRenderer("BM_VectorPushSwapRemove", kRenderers);
        // These two are divided by kMoved, since only the moved renderers are worked on in an
        // iteration.
        perRenderer("BM_TransformTableUpdateAll", kMoved);
        perRenderer("BM_ChangedBoundsLoop", kMoved);
        r.PrintRatio("BM_FillMeshRendererNodes", "BM_RendererDataMemcpy", "(10,000 mesh renderers, one material each)");
        r.PrintRatio("BM_RendererSceneAddRemove", "BM_VectorPushSwapRemove", "(10,000 renderers added and removed)");
        r.PrintRatio("BM_TransformTableUpdateAll", "BM_ChangedBoundsLoop", "(1,000 of 10,000 mesh renderers moved)");
    });
}
