// Loads a serialized file of 10,000 objects completely through the persistent
// manager (open, produce, read, awake in queue order), once with the build's
// own stored layout (plain binary reads after one layout check per type) and
// once with a stored layout that differs (every object read through the
// stored type tree); prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "bench/BenchRatio.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "testing/ProgramEngine.h"

namespace
{
// Two benchmarks share LoadAll and differ in the path they hand it. The first call of BenchFiles
// starts the engine and writes both files, which happens while LoadAll's argument is evaluated, so
// the engine runs before a persistent manager is created and none of the writing is timed. Each
// timed round loads one file completely; counting, destroying and unloading its objects happen
// with the clock stopped. main deletes the files once the ratio is printed.
constexpr int kObjectCount = 10000;
constexpr int32_t kBenchClassID = 32001;

class BenchAsset : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(BenchAsset, EditorExtension)
public:
    explicit BenchAsset(MemLabelId label) : EditorExtension(label), links(label) {}
    DECLARE_OBJECT_SERIALIZE()

    int32_t id = 0;
    float weight = 0.0f;
    core::string name;
    dynamic_array<int32_t> links;

    // Writing, reading, building the type tree and reading through a stored tree all go through
    // this one template, so the order of the calls is the byte order in the file and the strings
    // are the names in the tree. Adding or moving a field here changes all four together.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(links, "m_Links");
    }
};
} // namespace

RUNTIME_TYPE_RECORD(BenchAsset, &EditorExtension::s_TypeRecord, "BenchAsset", "", kBenchClassID, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
void BenchAsset::TransferBinaryWrite(BinaryWriteVisitor& transfer) { Transfer(transfer); }
void BenchAsset::TransferBinaryRead(BinaryReadVisitor& transfer) { Transfer(transfer); }
// The fields are plain numbers, a string and an integer array, with no object references, so there
// is nothing to remap.
void BenchAsset::TransferRemapPPtrs(PPtrRemapVisitor&) {}
void BenchAsset::TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) { Transfer(transfer); }
void BenchAsset::TransferTypeTreeRead(TypeTreeReadVisitor& transfer) { Transfer(transfer); }

namespace
{
struct Files
{
    std::string folder;
    core::string sameLayout;
    core::string otherLayout;
};

void RegisterBenchTypes()
{
    RegisterTypeWithModule(BenchAsset::s_TypeRecord, "Core", ProduceHelper<BenchAsset>);
}

const Files& BenchFiles()
{
    // A non-empty folder marks the work as done: the first call fills the paths and writes the
    // files, and later calls return the same paths at once.
    static Files files;
    if (!files.folder.empty())
        return files;
    StartProgramEngine(&RegisterBenchTypes);

    // This has to be a writable array, because mkdtemp replaces the six X characters in place with
    // the name it picked.
    char pattern[] = "/tmp/vz-sfload-XXXXXX";
    files.folder = mkdtemp(pattern);
    files.sameLayout = core::string((files.folder + "/same.assets").c_str());
    files.otherLayout = core::string((files.folder + "/other.assets").c_str());

    SerializedFileWriter same;
    SerializedFileWriter other;
    BenchAsset* sample = CreateObjectOfType<BenchAsset>();
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(*sample, tree, 0);
    // A newer version of the class: the same bytes, but the trees differ.
    // Objects added afterwards take this entry of their class.
    tree.GetNode(0).m_Version = 2;
    other.AddType(kBenchClassID, &tree);
    // One sample object is refilled for each entry. That relies on AddObject taking the values out
    // during the call, since the next round overwrites them and the sample is destroyed before
    // either file is written.
    for (int i = 1; i <= kObjectCount; ++i)
    {
        sample->id = i;
        sample->weight = (float)i * 0.5f;
        sample->name = "asset";
        // Without the clear, links of earlier objects would pile up. Object 7 gets 7 % 5 = 2
        // links, 7 and 8, and object 10 gets none, so empty arrays are covered too.
        sample->links.clear();
        for (int k = 0; k < i % 5; ++k)
            sample->links.push_back(i + k);
        same.AddObject(i, *sample);
        other.AddObject(i, *sample);
    }
    // The sample has to go before the loads, because LoadAll counts the live BenchAsset objects
    // and expects exactly kObjectCount.
    DestroySingleObject(sample);
    if (!same.WriteToFile(files.sameLayout) || !other.WriteToFile(files.otherLayout))
        std::abort();
    return files;
}

void LoadAll(benchmark::State& state, const core::string& path)
{
    CreatePersistentManager();
    int64_t loaded = 0;
    for (auto _ : state)
    {
        PersistentManager& manager = GetPersistentManager();
        if (manager.LoadFileCompletely(path) != 0)
            std::abort();
        // The clock stands still from here to ResumeTiming, so the search, the check and the
        // teardown stay out of the result.
        state.PauseTiming();
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(BenchAsset::GetTypeStatic(), objects, false);
        loaded += (int64_t)objects.size();
        // A smaller count means objects were not loaded, and a larger one means some survived the
        // round before. Either would make the timing meaningless, so the program stops.
        if (objects.size() != (size_t)kObjectCount)
            std::abort();
        for (Object* object : objects)
            DestroySingleObject(object);
        // Mode 1 forgets the destroyed objects, so the next round reads them all again.
        manager.UnloadSerializedFile(path, 1);
        state.ResumeTiming();
    }
    // The next benchmark creates its own manager, so no state of this file carries over.
    DestroyPersistentManager();
    // The total over all rounds becomes a rate: three rounds add up to 30,000 objects, which the
    // library divides by the measured time.
    state.counters["objects"] = benchmark::Counter((double)loaded, benchmark::Counter::kIsRate);
}


void BM_LoadFileSameLayout(benchmark::State& state)
{
    LoadAll(state, BenchFiles().sameLayout);
}
void BM_LoadFileStoredTreeLayout(benchmark::State& state)
{
    LoadAll(state, BenchFiles().otherLayout);
}
BENCHMARK(BM_LoadFileSameLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileStoredTreeLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_LoadFileStoredTreeLayout", "BM_LoadFileSameLayout");
    benchmark::Shutdown();
    const Files& files = BenchFiles();
    std::remove(files.sameLayout.c_str());
    std::remove(files.otherLayout.c_str());
    // rmdir removes only an empty directory, so both files have to be deleted first.
    rmdir(files.folder.c_str());
    return 0;
}
