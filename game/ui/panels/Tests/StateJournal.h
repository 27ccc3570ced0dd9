#pragma once

// The root's panel host for the panels' tests: every entered state with its
// argument, and a modal element that shows or not.

#include <string>
#include <vector>

#include "game/GameAssembly.h"
#include "game/flow/PanelServices.h"

namespace ScreenPanelTest
{
    class StateJournal final : public Game::IPanelHost
    {
        MRT_CLASS(StateJournal, Game::IPanelHost)
    public:
        std::vector<std::string> states;
        std::vector<mrt::Ref<mrt::Object>> arguments;
        bool modalShown = false;
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo*) override { return nullptr; }
        void EnterState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& argument) override
        {
            states.push_back(name->ToUtf8());
            arguments.push_back(argument);
        }
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        bool AnyModalShown(bool) override { return modalShown; }

        // Registered once for the test program.
        static mrt::Ref<StateJournal> Make()
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<StateJournal>("ScreenPanelTest", "StateJournal");
                return true;
            }();
            (void)s_Registered;
            return mrt::New<StateJournal>();
        }
    };
}
