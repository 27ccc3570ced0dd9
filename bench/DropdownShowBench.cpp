// Opening and closing a set-up dropdown of 100 options (the list copied from
// its template, one item cloned per option, laid out, kept on the canvas,
// the blocker made; then closed and destroyed), against instantiating the
// same template and cloning its item 100 times without the dropdown's steps.
// Prints the time per show and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "bench/BenchMain.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/UiRegistration.h"
#include "managed/ui/Utility/DefaultControls.h"
#include "testing/EngineAssemblies.h"

namespace
{
    namespace VE = VezozEngine;
    namespace UI = VezozEngine::UI;

    constexpr int kOptions = 100;

    // Keeps what it destroys for the loop to destroy at once: the benchmark
    // runs no frames that would end deferred destroys, and the list goes
    // while the dropdown deactivates, when nothing may be destroyed at once.
    class BenchDropdown final : public UI::Dropdown
    {
        MRT_CLASS(BenchDropdown, UI::Dropdown)
    public:
        void CloseNow()
        {
            Hide();
            DestroyListNow();
            DestroyPending();
        }
        void DestroyPending()
        {
            for (const mrt::Ref<VE::GameObject>& go : pending)
                VE::Object::DestroyImmediate(go);
            pending.clear();
        }

    protected:
        void DestroyDropdownList(const mrt::Ref<VE::GameObject>& list) override { pending.push_back(list); }
        void DestroyBlocker(const mrt::Ref<VE::GameObject>& blocker) override { pending.push_back(blocker); }

    private:
        std::vector<mrt::Ref<VE::GameObject>> pending;
    };

    void RegisterUi(mrt::Assembly& ui)
    {
        UI::RegisterUiClasses(ui);
        ui.Register<BenchDropdown>("UiBench", "BenchDropdown");
    }

    struct World
    {
        mrt::Ref<BenchDropdown> dropdown;
        mrt::Ref<VE::GameObject> templateObject;

        World()
        {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", &RegisterUi});
            StartProgramEngine(options);
            if (GetTimeManagerPtr() == nullptr)
                CreateTimeManager();
            MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, manager);
            manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll", "VezozEngine.UIModule.dll",
                                           "VezozEngine.TextRenderingModule.dll"};
            manager->AwakeAfterLoad(0);

            const mrt::Ref<VE::GameObject> canvasObject = VE::GameObject::New(mrt::Str("Canvas"));
            canvasObject->AddComponent<VE::RectTransform>()->set_sizeDelta(VE::Vector2(640.0f, 4000.0f));
            canvasObject->AddComponent<VE::Canvas>();

            // The default dropdown's parts under a dropdown of our own.
            const mrt::Ref<VE::GameObject> go = UI::DefaultControls::CreateDropdown({});
            go->get_transform()->SetParent(canvasObject->get_transform(), false);
            const mrt::Ref<UI::Dropdown> plain = go->GetComponent<UI::Dropdown>();
            const mrt::Ref<VE::RectTransform> templateRect = plain->get_template();
            const mrt::Ref<UI::Text> itemText = plain->get_itemText();
            VE::Object::DestroyImmediate(plain);
            dropdown = go->AddComponent<BenchDropdown>();
            dropdown->set_template(templateRect);
            dropdown->set_itemText(itemText);
            const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> texts = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (int i = 0; i < kOptions; ++i)
                texts->Add(mrt::Str("Option " + std::to_string(i)));
            dropdown->AddOptions(texts);
            templateObject = templateRect->get_gameObject();
            // The first show sets the template up; the loop measures the later ones.
            ShowAndHide();
        }

        void ShowAndHide()
        {
            dropdown->Show();
            dropdown->CloseNow();
        }
    };

    World& TheWorld()
    {
        static World* s_World = new World();
        return *s_World;
    }

    void ShowAndHide(benchmark::State& state)
    {
        World& world = TheWorld();
        for (auto _ : state)
            world.ShowAndHide();
        state.SetItemsProcessed(state.iterations());
    }

    void CloneTemplateAndItems(benchmark::State& state)
    {
        World& world = TheWorld();
        const mrt::Ref<VE::Transform> parent = world.templateObject->get_transform()->get_parent();
        for (auto _ : state)
        {
            world.templateObject->SetActive(true);
            const mrt::Ref<VE::GameObject> list = VE::Object::Instantiate(world.templateObject);
            list->get_transform()->SetParent(parent, false);
            const mrt::Ref<UI::Dropdown::DropdownItem> item = list->GetComponentInChildren<UI::Dropdown::DropdownItem>();
            const mrt::Ref<VE::Transform> content = item->get_transform()->get_parent();
            for (int i = 0; i < kOptions; ++i)
                VE::Object::Instantiate(item)->get_transform()->SetParent(content, false);
            world.templateObject->SetActive(false);
            VE::Object::DestroyImmediate(list);
        }
        state.SetItemsProcessed(state.iterations());
    }
}

BENCHMARK(ShowAndHide)->Unit(benchmark::kMicrosecond);
BENCHMARK(CloneTemplateAndItems)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("ShowAndHide", "CloneTemplateAndItems", "(100 options)");
        const double seconds = reporter.Seconds("ShowAndHide");
        if (seconds > 0)
            std::printf("Dropdown: %.1f us per show\n", seconds * 1e6);
    });
}
