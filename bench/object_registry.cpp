// The object model's hot paths: a PPtr dereference (one id-map probe under the
// map's reader lock), the derived-type test, class look-up by name and id,
// and registering plus destroying a run-time object.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "testing/ProgramEngine.h"

namespace
{
    // Each benchmark calls this before it touches a type or an object, and calls after the first
    // return at once. The look-up benchmarks then step through a small fixed set of inputs, so
    // that no single answer is timed alone. The benchmarks that create registered objects also
    // destroy them, which keeps the registry from growing between runs.
    void SetUpRegistry()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        StartProgramEngine();
    }

    void BM_PPtrResolve(benchmark::State& state)
    {
        SetUpRegistry();
        std::vector<TagManager*> objects;
        for (int i = 0; i < state.range(0); ++i)
            objects.push_back(CreateObjectOfType<TagManager>());
        // Built from the live objects before timing starts, so the loop measures only Resolve and
        // the index step.
        std::vector<PPtr<TagManager> > references(objects.begin(), objects.end());
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(references[i].Resolve());
            // Visits the references in turn and wraps at the end: with 16 objects, index 15 is
            // followed by 0.
            i = (i + 1) % references.size();
        }
        for (TagManager* o : objects)
            DestroySingleObject(o);
    }
    BENCHMARK(BM_PPtrResolve)->Arg(16)->Arg(4096);

    void BM_DerivedTypeTest(benchmark::State& state)
    {
        SetUpRegistry();
        TagManager tags(kMemBaseObject);
        // This object lives on the stack and does not come from CreateObjectOfType, so its
        // run-time type index is set by hand before the type tests.
        tags.SetRuntimeTypeIndexFromRecord();
        const RuntimeTypeRecord* types[] = {GameManager::GetTypeStatic(), LevelGameManager::GetTypeStatic(),
                                            NamedObject::GetTypeStatic(), TagManager::GetTypeStatic()};
        size_t i = 0;
        for (auto _ : state)
        {
            // The mask wraps the index over exactly four entries (i = 5 picks entry 1), so a
            // change in the array's length needs a different wrap.
            benchmark::DoNotOptimize(tags.Is(types[i & 3]));
            ++i;
        }
    }
    BENCHMARK(BM_DerivedTypeTest);

    void BM_FindTypeByName(benchmark::State& state)
    {
        SetUpRegistry();
        // The last name is there to time a failed look-up, once in every four iterations.
        const char* names[] = {"TagManager", "NamedObject", "GlobalGameManager", "Missing"};
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(GetTypeRegistry().FindTypeByName(names[i & 3]));
            ++i;
        }
    }
    BENCHMARK(BM_FindTypeByName);

    void BM_FindByPersistentTypeID(benchmark::State& state)
    {
        SetUpRegistry();
        const int32_t ids[] = {78, 130, 6, 12345};
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(FindByPersistentTypeID(ids[i & 3]));
            ++i;
        }
    }
    BENCHMARK(BM_FindByPersistentTypeID);

    void BM_CreateAndDestroyObject(benchmark::State& state)
    {
        SetUpRegistry();
        for (auto _ : state)
        {
            // Destroying the object in the same pass keeps at most one of them alive, so the cost
            // does not drift with the iteration count.
            TagManager* tags = CreateObjectOfType<TagManager>();
            DestroySingleObject(tags);
        }
    }
    BENCHMARK(BM_CreateAndDestroyObject);
}

int main(int argc, char** argv) { return RunBenchmarkProgram(argc, argv); }
