/*
 * Routes requests for a UI state to whichever state machine is at hand. The screen's UiStateHost
 * is looked up afresh on each call, and a host without a machine counts as no host. The functions
 * differ in what they fall back on: the panel's own visibility, the application root's panel host
 * or the root's screen states.
 */
#include "game/ui/panels/UiStateSwitch.h"

#include "game/flow/PanelServices.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    // The panel's own machine goes first, even when a host exists. Neither route asks
    // UiStateShowsPanel here; that check belongs to GoToUiState.
    void SwitchUiState(PanelBase& panel, const char16_t* state)
    {
        if (panel.get_StateMachine())
        {
            panel.GoToState(mrt::Str(state));
            return;
        }
        // A panel outside the states (the save slots) moves the screen's host.
        if (const mrt::Ref<UiStateHost> host = UiStateHost::Current(); host && host->machine)
        {
            host->machine->ChangeState(mrt::Str(state), nullptr);
            return;
        }
        panel.get_logger()->Warning(mrt::Str(kNoUiHostWarning) + mrt::Str(state));
        panel.SetVisible(false);
    }

    bool UiStateShowsPanel(const char16_t* state)
    {
        const mrt::Ref<UiStateHost> host = UiStateHost::Current();
        if (!host || !host->machine)
            return true;
        if (const auto states = host->machine->get_States())
            for (const mrt::Ref<TallowinCommonCore::AppState>& candidate : *states)
                if (candidate && mrt::String::Equals(candidate->get_Name(), mrt::Str(state)))
                    return candidate->get_Elements() && candidate->get_Elements()->Count() > 0;
        return true;
    }

    void GoToUiState(const mrt::Ref<AppRoot>& appRoot, const char16_t* state, const mrt::Ref<mrt::Object>& argument)
    {
        if (const mrt::Ref<UiStateHost> host = UiStateHost::Current(); host && host->machine)
        {
            // A state no panel of the scene shows would leave an empty screen
            // with nothing to close it: the game stays where it is.
            if (!UiStateShowsPanel(state))
            {
                TallowinCommonCore::Logger::For<UiStateHost>()->Warning(mrt::Str(kNoPanelForStateWarning) + mrt::Str(state));
                // Returns without trying the application root's panel host, which serves only a
                // screen without a host.
                return;
            }
            host->machine->ChangeState(mrt::Str(state), argument);
            return;
        }
        // A given root is final: if its Panels is null nothing happens, and the running game's
        // panels are not tried instead.
        if (const mrt::Ref<IPanelHost> panels = appRoot ? appRoot->Panels : RunningGame::Panels())
            panels->EnterState(mrt::Str(state), argument);
    }

    bool InUiState(const mrt::Ref<AppRoot>& root, const char16_t* state)
    {
        // With a host present its answer stands, and the root is not asked even when the names
        // differ.
        if (const mrt::Ref<UiStateHost> host = UiStateHost::Current(); host && host->machine)
            return mrt::String::Equals(host->get_CurrentStateName(), mrt::Str(state));
        const mrt::Ref<TallowinCommonCore::AppStateMachine> machine = root ? root->ScreenStates : nullptr;
        return machine && mrt::String::Equals(machine->get_CurrentStateName(), mrt::Str(state));
    }
}
