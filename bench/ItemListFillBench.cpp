// Filling a list of 500 entries: the list builder's fill into a fresh parent
// (every view a new copy of the prefab through the injection container) and
// its refill of the same parent from its pool (the screens' usual case: a
// list shown again), against instantiating the same 500 prefabs directly
// with the engine's instantiate and parenting them. The headline is the
// refill against the direct instantiation (goal: at most 0.3).
//
// What the refill costs: the builder parks the parent's views in its pool
// rather than hiding and detaching them, and takes them back in place (a
// move to the end of the parent's children), so the refill runs the
// engine's activation and layout passes only for the views it does not take
// back. Before that, each view was hidden, detached, re-parented and shown
// again, which cost about as much as instantiating it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Platform/Injection/Container.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "bench/BenchMain.h"
#include "game/GameAssembly.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"
#include "testing/GameProgramEngine.h"

namespace
{
    namespace VE = VezozEngine;
    constexpr int kEntries = 500;

    class Entry final : public mrt::Object
    {
        MRT_CLASS(Entry, mrt::Object)
    public:
        int32_t value = 0;
    };

    class EntryView final : public Game::SelectableListItem<Entry>
    {
        MRT_CLASS(EntryView, Game::SelectableListItem<Entry>)
    public:
        int32_t shown = 0;

    protected:
        void OnBind(const mrt::Ref<Entry>& entry, const mrt::Ref<mrt::Object>&) override { shown = entry->value; }
    };

    using Builder = Game::ItemListBuilder<EntryView, Entry>;

    void RegisterGame()
    {
        GameProgram::RegisterGame();
        mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        a.Register<Entry>("Bench", "ListEntry");
        Game::RegisterListItemClass<EntryView>(a, "Bench", "EntryView");
        Game::RegisterItemListBuilder<EntryView, Entry>(a);
    }

    struct World
    {
        World()
        {
            StartProgramEngine(GameProgram::EngineOptions(&RegisterGame));
            TallowinCommonCore::Logger::DisableAllCategories();
            if (GetMonoManagerPtr() == nullptr)
            {
                MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
                SetManagerInSlot(kMonoManagerSlot, manager);
                for (const GameProgram::Assembly& row : GameProgram::Assemblies())
                    manager->GetAssemblyNames().push_back(core::string(row.fileName));
                manager->AwakeAfterLoad(0);
            }
            // A row as the screens' item prefabs are: a button with its
            // image and three parts below it. The parts are images: this
            // program has no font asset, so a text would log a warning at
            // every enable and the log would be measured.
            mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("EntryPrefab"));
            go->AddComponent<VE::RectTransform>();
            go->AddComponent<VE::CanvasRenderer>();
            go->AddComponent<VE::UI::Image>();
            go->AddComponent<VE::UI::Button>();
            for (const char* part : {"Label", "Icon", "Detail"})
            {
                mrt::Ref<VE::GameObject> child = VE::GameObject::New(mrt::Str(part));
                child->AddComponent<VE::RectTransform>()->SetParent(go->get_transform(), false);
                child->AddComponent<VE::CanvasRenderer>();
                child->AddComponent<VE::UI::Image>();
            }
            go->AddComponent<Game::ButtonWidget>()->Awake();
            prefab = go->AddComponent<EntryView>();
            data = mrt::New<Builder::DataList>();
            for (int i = 0; i < kEntries; ++i)
            {
                mrt::Ref<Entry> e = mrt::New<Entry>();
                e->value = i;
                data->Add(e);
            }
            container = mrt::New<injection::Container>();
            // The screens' default options, with a completion action so that
            // no warning is logged per fill.
            options = mrt::New<Game::ListBuildOptions>();
            options->OnComplete = mrt::Action<>::FromCallable([] {});
        }
        mrt::Ref<VE::Transform> NewParent()
        {
            mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("Content"));
            return go->AddComponent<VE::RectTransform>();
        }
        mrt::Ref<EntryView> prefab;
        mrt::Ref<Builder::DataList> data;
        mrt::Ref<injection::Container> container;
        mrt::Ref<Game::ListBuildOptions> options;
    };

    World& TheWorld()
    {
        static World s_World;
        return s_World;
    }

    void DestroyWithChildren(const mrt::Ref<VE::Transform>& parent)
    {
        VE::Object::DestroyImmediate(parent->get_gameObject());
    }

    // The engine's instantiate of each prefab, parented and bound by hand.
    void DirectInstantiate(benchmark::State& state)
    {
        World& w = TheWorld();
        for (auto _ : state)
        {
            state.PauseTiming();
            mrt::Ref<VE::Transform> parent = w.NewParent();
            state.ResumeTiming();
            for (int i = 0; i < kEntries; ++i)
            {
                mrt::Ref<EntryView> view = mrt::Cast<EntryView>(VE::Object::Instantiate(mrt::Ref<VE::Object>(w.prefab)));
                view->get_transform()->SetParent(parent, true);
                view->Bind((*w.data)[i], nullptr);
            }
            state.PauseTiming();
            DestroyWithChildren(parent);
            state.ResumeTiming();
        }
    }

    // A builder with an empty pool fills a fresh parent.
    void FreshFill(benchmark::State& state)
    {
        World& w = TheWorld();
        for (auto _ : state)
        {
            state.PauseTiming();
            mrt::Ref<Builder> builder = mrt::New<Builder>();
            builder->container = w.container;
            mrt::Ref<VE::Transform> parent = w.NewParent();
            state.ResumeTiming();
            builder->Build(w.prefab, parent, w.data, nullptr, w.options, 0.0f);
            state.PauseTiming();
            DestroyWithChildren(parent);
            state.ResumeTiming();
        }
    }

    // The same list built again on its parent: its views go back to the
    // pool and come out again.
    void PooledRefill(benchmark::State& state)
    {
        World& w = TheWorld();
        mrt::Ref<Builder> builder = mrt::New<Builder>();
        builder->container = w.container;
        mrt::Ref<VE::Transform> parent = w.NewParent();
        builder->Build(w.prefab, parent, w.data, nullptr, w.options, 0.0f);
        for (auto _ : state)
            builder->Build(w.prefab, parent, w.data, nullptr, w.options, 0.0f);
        if (builder->ItemsUnder(parent)->size() != static_cast<size_t>(kEntries))
            state.SkipWithError("the refill did not place every entry");
        DestroyWithChildren(parent);
    }
}

BENCHMARK(DirectInstantiate)->Unit(benchmark::kMillisecond);
BENCHMARK(FreshFill)->Unit(benchmark::kMillisecond);
BENCHMARK(PooledRefill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("500 entries: direct %.3f ms, fresh fill %.3f ms, pooled refill %.3f ms\n", reporter.Seconds("DirectInstantiate") * 1e3,
                    reporter.Seconds("FreshFill") * 1e3, reporter.Seconds("PooledRefill") * 1e3);
        reporter.PrintRatio("PooledRefill", "DirectInstantiate", "(goal: at most 0.3)");
        reporter.PrintRatio("FreshFill", "DirectInstantiate");
    });
}
