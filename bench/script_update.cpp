// The per-frame cost of script components: an update pass over behaviours
// whose class has Update, and the same pass when their class has none (they
// never join the list, so the pass has nothing to do), against the same number
// of bare managed invokes of the method (the reference); prints the ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace {

class Ticker final : public VezozEngine::MonoBehaviour
{
    MRT_CLASS(Ticker, VezozEngine::MonoBehaviour)
    int32_t ticks = 0;
    void Update() { ++ticks; }
    static void Bind(mrt::ClassBuilder<Ticker>& c) { c.Method("Update", &Ticker::Update); }
};

class Idle final : public VezozEngine::MonoBehaviour
{
    MRT_CLASS(Idle, VezozEngine::MonoBehaviour)
};

void RegisterBenchClasses(mrt::Assembly& game)
{
    game.Register<Ticker>("Bench", "Ticker");
    game.Register<Idle>("Bench", "Idle");
}

void Setup()
{
    static bool done = [] {
        // The engine's assemblies; the benchmark's classes stand in for the game's.
        EngineStartOptions options = GameProgram::EngineOptionsThrough(GameProgram::kCoreModuleAssembly);
        options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", &RegisterBenchClasses});
        StartProgramEngine(options);
        MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
        SetManagerInSlot(kMonoManagerSlot, manager);
        manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll"};
        manager->AwakeAfterLoad(0);
        SetManagerInSlot(kDelayedCallManagerSlot, CreateObjectOfType<DelayedCallManager>());
        CreateTimeManager();
        return true;
    }();
    (void)done;
}

template<class Script>
void UpdatePass(benchmark::State& state)
{
    Setup();
    std::vector<InstanceID> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        mrt::Ref<VezozEngine::GameObject> go = VezozEngine::GameObject::New(mrt::Str("Bench"));
        go->AddComponent<Script>();
        objects.push_back(go->GetInstanceID());
    }
    // The first pass runs the start steps.
    GetBehaviourManager().Update();
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (InstanceID id : objects)
        if (Object* object = FindObjectInRegistry(id))
            DestroyObjectHighLevel(object, true);
}

// The reference: the runtime's invoke of Update on as many live instances,
// with nothing of the engine around it.
void BareInvoke(benchmark::State& state)
{
    Setup();
    std::vector<mrt::Ref<Ticker>> scripts;
    for (int64_t i = 0; i < state.range(0); ++i)
        scripts.push_back(mrt::New<Ticker>());
    const mrt::MethodInfo* update = mrt::TypeOf<Ticker>::Get()->FindMethod("Update", 0);
    mrt::Ref<mrt::Exception> exception;
    for (auto _ : state)
        for (const mrt::Ref<Ticker>& script : scripts)
            mrt::Invoke(update, script.Get(), nullptr, 0, &exception);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WithUpdate(benchmark::State& state) { UpdatePass<Ticker>(state); }
void WithoutUpdate(benchmark::State& state) { UpdatePass<Idle>(state); }

}

BENCHMARK(WithUpdate)->Arg(1000);
BENCHMARK(WithoutUpdate)->Arg(1000);
BENCHMARK(BareInvoke)->Arg(1000);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("WithUpdate/1000", "BareInvoke/1000", "(per script Update call)");
    });
}
