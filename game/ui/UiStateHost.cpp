/*
 * Runs the state machine whose UI states show and hide the screen's panels, and keeps it in step
 * with the flow. Create builds the machine and hooks into the panel host, so a flow state entered
 * there arrives in FollowFlowState and goes through the state table to the machine. BindPanel and
 * StartIn find a state by its name and change nothing when there is none. Current reaches the
 * newest host through a weak reference, which doesn't keep it alive.
 */
#include "game/ui/UiStateHost.h"

#include "game/flow/AppRootStartup.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace
    {
        // Made on first use and never deleted, so it can still be read while other statics are
        // destroyed at exit.
        mrt::WeakRef<UiStateHost>& LastHost()
        {
            static auto* s_Host = new mrt::WeakRef<UiStateHost>();
            return *s_Host;
        }
    }

    mrt::Ref<UiStateHost> UiStateHost::Create(const mrt::Ref<MainScreenPanel>& mainScreen, RootPanelHost* panels)
    {
        auto host = mrt::New<UiStateHost>();
        host->machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str(kMachineName), CreateUiStates(), mrt::Str(UiStateNames::InGame));
        // Returns before LastHost and the panel host are touched, so an earlier host stays in
        // place if this one fails.
        if (!host->machine)
            return nullptr;
        // The states change without a transition effect; the player keeps
        // the machine from reporting a missing one at every change.
        host->machine->TransitionPlayer = host->machine->get_gameObject()->AddComponent<TallowinCommonCore::EffectPlayer>();
        if (mainScreen)
            host->BindPanel(mainScreen, UiStateNames::InGame, true);
        // The callback is assigned, so a second Create with the same panel host takes the place of
        // the first host's callback.
        if (panels)
        {
            // The panel host keeps the UI states for as long as it lives.
            panels->StateEntered = [host](const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& argument) {
                host->FollowFlowState(name, argument);
            };
        }
        LastHost() = mrt::WeakRef<UiStateHost>(host);
        return host;
    }

    namespace
    {
        // Compares by text and returns the first match, or null if the machine has no list or no
        // such state.
        mrt::Ref<TallowinCommonCore::AppState> StateNamed(TallowinCommonCore::AppStateMachine& machine, const char16_t* name)
        {
            if (const auto states = machine.get_States())
                for (const mrt::Ref<TallowinCommonCore::AppState>& state : *states)
                    if (mrt::String::Equals(state->get_Name(), mrt::Str(name)))
                        return state;
            return nullptr;
        }
    }

    bool UiStateHost::BindPanel(const mrt::Ref<PanelBase>& panel, const char16_t* stateName, bool onlyInState)
    {
        // The machine and the panel are checked first, because StateNamed takes the machine by
        // reference.
        const mrt::Ref<TallowinCommonCore::AppState> state = machine && panel ? StateNamed(*machine, stateName) : nullptr;
        if (!state)
            return false;
        state->get_Elements()->Add(panel);
        const bool current = machine->get_CurrentState() == state;
        panel->BindToState(machine, onlyInState, state);
        // Binding hides an element that shows only in its state; the current one stays.
        if (onlyInState && current)
            panel->get_gameObject()->SetActive(true);
        return true;
    }

    void UiStateHost::StartIn(const char16_t* stateName)
    {
        const mrt::Ref<TallowinCommonCore::AppState> state = machine ? StateNamed(*machine, stateName) : nullptr;
        if (!state)
            return;
        // Read before the switch, which would otherwise lose the state left behind. The new
        // state's own panels are not switched on here.
        const mrt::Ref<TallowinCommonCore::AppState> before = machine->get_CurrentState();
        machine->set_CurrentState(state);
        // What shows only in the state left behind goes.
        if (before && before != state)
        {
            const auto elements = before->get_Elements();
            for (const mrt::Ref<TallowinCommonCore::CommonUIElement>& element : *elements)
                if (element->get_AutoActivate())
                    element->get_gameObject()->SetActive(false);
        }
    }

    mrt::Ref<UiStateHost> UiStateHost::Current() { return LastHost().Lock(); }

    void UiStateHost::FollowFlowState(const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument)
    {
        // The UI state is noted as soon as the change is asked for, not when it lands. The row is
        // looked up again because EnterUiStateFor reports only whether it found one; without a row
        // the earlier value stays.
        if (EnterUiStateFor(machine.Get(), flowState, argument, TallowinCommonCore::Logger::For<UiStateHost>().Get()))
            if (const UiStateRow* row = FindUiStateRow(flowState))
                followedState = mrt::Str(row->uiState);
    }

    mrt::Ref<mrt::String> UiStateHost::get_CurrentStateName() const { return machine ? machine->get_CurrentStateName() : nullptr; }
}
