// Managed-field transfer of one script instance: compiling its command list,
// writing it with the binary write visitor and reading it back, with the
// cached list (the load path) and with a list built per call.

#include <benchmark/benchmark.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "testing/ProgramEngine.h"
#include "testing/TestCoreModule.h"

namespace BenchManaged
{
    using TestCoreModule::EngineObject;
    using TestCoreModule::MonoBehaviour;
    using TestCoreModule::Vector3;
    // The benchmarks transfer one Script, whose fields mix plain values, a struct, strings, an
    // array and a list of Entry objects. Initialize must run first, since it starts the engine,
    // registers both classes and creates the handler tables. MakeScript then builds the sample,
    // Write turns it into bytes, and the read benchmark feeds those bytes into a second instance.
    // The range argument chooses between a prebuilt cache and a null one.
    class Entry final : public mrt::Object
    {
        MRT_CLASS(Entry, mrt::Object)
    public:
        int32_t id = 0;
        float weight = 0;
        mrt::Ref<mrt::String> name;
        static void Bind(mrt::ClassBuilder<Entry>& c)
        {
            c.Serializable();
            c.Field("id", &Entry::id);
            c.Field("weight", &Entry::weight);
            c.Field("name", &Entry::name);
        }
    };
    class Script final : public MonoBehaviour
    {
        MRT_CLASS(Script, MonoBehaviour)
    public:
        int32_t count = 0;
        bool enabled = false;
        float speed = 0;
        Vector3 position{};
        mrt::Ref<mrt::String> title;
        mrt::Ref<mrt::Array<int32_t>> numbers;
        mrt::Ref<mrt::List<mrt::Ref<Entry>>> entries;
        // Ties each field name to its member by pointer, so renaming a member alone leaves the
        // registered name as it was.
        static void Bind(mrt::ClassBuilder<Script>& c)
        {
            c.Field("count", &Script::count);
            c.Field("enabled", &Script::enabled);
            c.Field("speed", &Script::speed);
            c.Field("position", &Script::position);
            c.Field("title", &Script::title);
            c.Field("numbers", &Script::numbers);
            c.Field("entries", &Script::entries);
        }
    };

    void Initialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        // The registration runs as a callback of the engine start. The core assembly and its
        // script bases come before the game assembly, because Script derives from MonoBehaviour.
        StartProgramEngine(nullptr, [] {
            mrt::Registry& r = mrt::Registry::Get();
            mrt::Assembly& core = r.AddAssembly("VezozEngine.CoreModule.dll");
            TestCoreModule::RegisterScriptBases(core);
            TestCoreModule::DeclareAbsentEntries();
            mrt::Assembly& game = r.AddAssembly("BenchGame.dll");
            game.Register<Entry>("Bench", "Entry");
            game.Register<Script>("Bench", "Script");
        });
        // Comes after the engine start and before any benchmark builds a command list or transfers
        // a field.
        CreateManagedHandlerTables();
    }

    // Gives the collections most of the payload: 256 integers and 64 entries. Fields not set here,
    // such as speed, position and each entry's weight, keep their initial values.
    mrt::Ref<Script> MakeScript()
    {
        mrt::Ref<Script> s = mrt::New<Script>();
        s->count = 5;
        s->title = mrt::String::FromUtf8("benchmark");
        s->numbers = mrt::Array<int32_t>::New(256);
        s->entries = mrt::New<mrt::List<mrt::Ref<Entry>>>();
        for (int i = 0; i < 64; ++i)
        {
            mrt::Ref<Entry> e = mrt::New<Entry>();
            e->id = i;
            e->name = mrt::String::FromUtf8("entry");
            s->entries->Add(e);
        }
        return s;
    }

    // Serializes into a new buffer on each call, so the growth of that buffer is part of the timed
    // write. The sink writes into data, which therefore has to outlive the writer's Begin and End
    // pair. A null cache selects the path that builds the command list per call.
    dynamic_array<uint8_t> Write(Script* s, MonoScriptCache* cache)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, s, s->GetClass(), cache);
        writer.GetCachedWriter().End();
        return data;
    }
}

static void BM_ManagedFieldListBuild(benchmark::State& state)
{
    BenchManaged::Initialize();
    ScriptingClassPtr klass = mrt::TypeOf<BenchManaged::Script>::Get();
    for (auto _ : state)
    {
        // Declared inside the loop so that each pass fills an empty list; its construction and
        // destruction are timed too.
        ManagedFieldCommandList list;
        BuildManagedFieldCommandList(klass, kManagedKeyBinaryRead, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
}
BENCHMARK(BM_ManagedFieldListBuild);

static void BM_ManagedFieldBinaryWrite(benchmark::State& state)
{
    BenchManaged::Initialize();
    mrt::Ref<BenchManaged::Script> s = BenchManaged::MakeScript();
    // With argument 1 the cache is built before the loop, which keeps its cost out of the timing;
    // with 0 it stays null. The benchmark owns it and releases it at the end.
    MonoScriptCache* cache = state.range(0) ? BuildMonoScriptCache(s->GetClass(), nullptr, 0) : nullptr;
    size_t bytes = 0;
    for (auto _ : state)
        bytes += BenchManaged::Write(s.Get(), cache).size();
    // The sum already covers every iteration, so it is not multiplied by the iteration count.
    state.SetBytesProcessed((int64_t)bytes);
    if (cache)
        ReleaseMonoScriptCache(cache);
}
BENCHMARK(BM_ManagedFieldBinaryWrite)->Arg(1)->Arg(0)->ArgName("cached");

static void BM_ManagedFieldBinaryRead(benchmark::State& state)
{
    BenchManaged::Initialize();
    mrt::Ref<BenchManaged::Script> s = BenchManaged::MakeScript();
    MonoScriptCache* cache = state.range(0) ? BuildMonoScriptCache(s->GetClass(), nullptr, 0) : nullptr;
    const dynamic_array<uint8_t> data = BenchManaged::Write(s.Get(), cache);
    // One target serves all passes: the first read fills an untouched instance, later ones
    // overwrite fields that are already set.
    mrt::Ref<BenchManaged::Script> target = mrt::New<BenchManaged::Script>();
    for (auto _ : state)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        TransferManagedFields(reader, target.Get(), target->GetClass(), cache);
        reader.End();
    }
    // Each pass reads the same buffer, so the total is its size times the iterations.
    state.SetBytesProcessed((int64_t)(data.size() * state.iterations()));
    if (cache)
        ReleaseMonoScriptCache(cache);
}
BENCHMARK(BM_ManagedFieldBinaryRead)->Arg(1)->Arg(0)->ArgName("cached");

BENCHMARK_MAIN();
