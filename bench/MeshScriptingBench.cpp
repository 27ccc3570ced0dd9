// What scripts pay to build a mesh and convert points: Mesh.SetVertices and
// Mesh.SetTriangles of 10,000-element lists through the managed API, against
// the native Mesh::SetVertices and Mesh::SetIndices with the same data; and
// Camera.WorldToScreenPoint 100,000 times against the native conversion.
// Each prints the time per call and the ratio.

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "bench/BenchMain.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Mesh.h"
#include "testing/GameProgramEngine.h"

namespace
{
    // Length of the vertex list and the count given to the native call, so both sides process the
    // same number of elements.
    constexpr int32_t kVertices = 10000;
    // The largest multiple of 3 that fits.
    constexpr int32_t kIndices = 9999;
    // Conversions per iteration. The reported time covers all of them, so 1 ms means 10 ns each.
    constexpr int32_t kConversions = 100000;

    // Starts the engine on the first call and does nothing afterwards. Each benchmark calls it
    // before touching a managed object, so any of them can run alone or in any order.
    void Setup()
    {
        static bool done = [] {
            StartProgramEngine(GameProgram::EngineOptionsThrough(GameProgram::kCoreModuleAssembly));
            // The manager goes into its slot and receives the assembly names before AwakeAfterLoad
            // runs, so the names are in place when it wakes.
            MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, manager);
            manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll"};
            manager->AwakeAfterLoad(0);
            return true;
        }();
        (void)done;
    }

    mrt::Ref<mrt::List<VezozEngine::Vector3>> VertexList()
    {
        // The capacity is reserved up front, so the backing array doesn't have to be regrown while
        // the list is filled.
        mrt::Ref<mrt::List<VezozEngine::Vector3>> list = mrt::New<mrt::List<VezozEngine::Vector3>>(kVertices);
        for (int32_t i = 0; i < kVertices; ++i)
            list->Add(VezozEngine::Vector3((float)i, (float)(i % 7), 0.0f));
        return list;
    }

    mrt::Ref<mrt::List<int32_t>> IndexList()
    {
        mrt::Ref<mrt::List<int32_t>> list = mrt::New<mrt::List<int32_t>>(kIndices);
        // The values run from 0 to 9,998, all below the vertex count, so they are valid for a mesh
        // filled from VertexList.
        for (int32_t i = 0; i < kIndices; ++i)
            list->Add(i);
        return list;
    }

    ::Mesh& NativeOf(const mrt::Ref<VezozEngine::Mesh>& mesh)
    {
        // Goes from the wrapper to the native object behind it. The cached pointer is treated as
        // an Object first and then cast down to the mesh type. The reference is good only until
        // that object is destroyed.
        return *static_cast<::Mesh*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(mesh.Get())));
    }

    void ManagedSetVertices(benchmark::State& state)
    {
        Setup();
        mrt::Ref<VezozEngine::Mesh> mesh = VezozEngine::Mesh::New();
        // Built before the loop, so the timing covers the call and its transfer to the native mesh
        // but not filling the list.
        mrt::Ref<mrt::List<VezozEngine::Vector3>> vertices = VertexList();
        for (auto _ : state)
            mesh->SetVertices(vertices);
        // The native mesh is destroyed explicitly at the end of the run instead of being left to
        // the lifetime of its wrapper.
        DestroySingleObject(&NativeOf(mesh));
    }

    void NativeSetVertices(benchmark::State& state)
    {
        Setup();
        ::Mesh* mesh = CreateObjectOfType<::Mesh>();
        mrt::Ref<mrt::List<VezozEngine::Vector3>> vertices = VertexList();
        // Takes the list's own backing array, so the native call reads the same data without a
        // copy. This relies on both vector types being three floats in the same order. The list
        // must stay alive and unchanged while the pointer is in use.
        const Vector3f* data = static_cast<const Vector3f*>(mrt::As<mrt::ArrayBase>(VezozEngine::NoAllocHelpers::ExtractArrayFromList(vertices))->Data());
        for (auto _ : state)
            mesh->SetVertices(data, kVertices);
        DestroySingleObject(mesh);
    }

    void ManagedSetTriangles(benchmark::State& state)
    {
        Setup();
        mrt::Ref<VezozEngine::Mesh> mesh = VezozEngine::Mesh::New();
        // The vertices have to be there first, since the indices set in the loop refer to them.
        mesh->SetVertices(VertexList());
        mrt::Ref<mrt::List<int32_t>> indices = IndexList();
        for (auto _ : state)
            mesh->SetTriangles(indices, 0);
        DestroySingleObject(&NativeOf(mesh));
    }

    void NativeSetIndices(benchmark::State& state)
    {
        Setup();
        // The mesh is created and filled through the managed API, as in ManagedSetTriangles, so
        // the two timed loops start from the same mesh state.
        mrt::Ref<VezozEngine::Mesh> managed = VezozEngine::Mesh::New();
        managed->SetVertices(VertexList());
        ::Mesh& mesh = NativeOf(managed);
        mrt::Ref<mrt::List<int32_t>> indices = IndexList();
        // The pointer is fetched once, outside the loop, so the reference doesn't include the cost
        // of reaching into the list. The count is passed separately because a backing array can be
        // longer than its list.
        const void* data = VezozEngine::NoAllocHelpers::ExtractArrayFromList(indices)->Data();
        for (auto _ : state)
            mesh.SetIndices(data, kIndices, 0, kMeshTopologyTriangles, 0, 0);
        DestroySingleObject(&mesh);
    }

    // A camera on a game object of its own, kept for the program.
    mrt::Ref<VezozEngine::Camera> BenchCamera()
    {
        // The first call creates the object and its component, and later calls return the same
        // camera. Setup must have run before that, because this already uses managed strings and
        // types.
        static mrt::Ref<VezozEngine::Camera> s_Camera = [] {
            mrt::Ref<VezozEngine::GameObject> go = VezozEngine::GameObject::New(mrt::Str("Bench camera"));
            return mrt::Cast<VezozEngine::Camera>(go->AddComponent(mrt::TypeOf<VezozEngine::Camera>::Get()->GetTypeObject()));
        }();
        return s_Camera;
    }

    void ManagedWorldToScreenPoint(benchmark::State& state)
    {
        Setup();
        mrt::Ref<VezozEngine::Camera> camera = BenchCamera();
        // The x coordinate changes with each conversion, and DoNotOptimize keeps results that
        // nothing else reads from being thrown away.
        for (auto _ : state)
            for (int32_t i = 0; i < kConversions; ++i)
                benchmark::DoNotOptimize(camera->WorldToScreenPoint(VezozEngine::Vector3((float)i, 1.0f, 10.0f)));
    }

    void NativeWorldToScreenPoint(benchmark::State& state)
    {
        // Has to come before BenchCamera on the next line. Both conversion benchmarks share that
        // camera, so they work with the same view and projection.
        Setup();
        ::Camera& camera = *static_cast<::Camera*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(BenchCamera().Get())));
        for (auto _ : state)
            for (int32_t i = 0; i < kConversions; ++i)
                benchmark::DoNotOptimize(camera.WorldToScreenPoint(Vector3f((float)i, 1.0f, 10.0f), 2));
    }
}

// Registered under the plain function names. The strings passed to PrintRatio in main must match
// them exactly.
BENCHMARK(ManagedSetVertices);
BENCHMARK(NativeSetVertices);
BENCHMARK(ManagedSetTriangles);
BENCHMARK(NativeSetIndices);
BENCHMARK(ManagedWorldToScreenPoint);
BENCHMARK(NativeWorldToScreenPoint);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        // Each ratio compares whole iterations, so the note states how much work one iteration
        // contains.
        reporter.PrintRatio("ManagedSetVertices", "NativeSetVertices", "(per 10,000-vertex list)");
        reporter.PrintRatio("ManagedSetTriangles", "NativeSetIndices", "(per 9,999-index list)");
        reporter.PrintRatio("ManagedWorldToScreenPoint", "NativeWorldToScreenPoint", "(per 100,000 conversions)");
    });
}
