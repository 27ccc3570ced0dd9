#include "game/ui/UiStateHost.h"

#include "game/flow/AppRootStartup.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace
    {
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
        if (!host->machine)
            return nullptr;
        // The states change without a transition effect; the player keeps
        // the machine from reporting a missing one at every change.
        host->machine->TransitionPlayer = host->machine->get_gameObject()->AddComponent<TallowinCommonCore::EffectPlayer>();
        if (mainScreen)
            if (const mrt::Ref<TallowinCommonCore::AppState> inGame = host->machine->get_CurrentState())
            {
                inGame->get_Elements()->Add(mainScreen);
                mainScreen->BindToState(host->machine, false, inGame);
            }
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

    mrt::Ref<UiStateHost> UiStateHost::Current() { return LastHost().Lock(); }

    void UiStateHost::FollowFlowState(const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument)
    {
        EnterUiStateFor(machine.Get(), flowState, argument, TallowinCommonCore::Logger::For<UiStateHost>().Get());
    }

    mrt::Ref<mrt::String> UiStateHost::get_CurrentStateName() const { return machine ? machine->get_CurrentStateName() : nullptr; }
}
