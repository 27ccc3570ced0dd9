#pragma once

// The screen's own state machine. The application root's screen states are
// the flow's; the panels open and close as UI states of this host, which
// follows the flow through the state table (UiStateTable.h): each flow
// state entered switches the host to its row's UI state with the flow's
// record. The main screen is the in-game state's element.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace TallowinCommonCore
{
    class AppStateMachine;
}

namespace Game
{
    class MainScreenPanel;
    class PanelBase;
    class RootPanelHost;

    class UiStateHost final : public mrt::Object
    {
        MRT_CLASS(UiStateHost, mrt::Object)
    public:
        static constexpr const char16_t* kMachineName = u"UI States";

        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;

        // A host in the in-game state, the main screen (when given) its
        // element, following the flow states the panel host enters.
        static mrt::Ref<UiStateHost> Create(const mrt::Ref<MainScreenPanel>& mainScreen, RootPanelHost* panels);
        // Makes the panel an element of the named state. Shown only in its
        // state when `onlyInState` (hidden at once unless that is current).
        bool BindPanel(const mrt::Ref<PanelBase>& panel, const char16_t* state, bool onlyInState);
        // The state the host starts in, before its first frame.
        void StartIn(const char16_t* state);
        // The host the screen made last, or null.
        static mrt::Ref<UiStateHost> Current();

        void FollowFlowState(const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument);
        // The UI state the host last entered for a flow state, null since
        // it was forgotten. A state change runs over frames: a screen that
        // switches after a load asks here whether the loaded game has
        // already opened a panel of its own.
        const mrt::Ref<mrt::String>& get_FollowedState() const { return followedState; }
        void ForgetFollowedState() { followedState = nullptr; }
        mrt::Ref<mrt::String> get_CurrentStateName() const;

        static void Bind(mrt::ClassBuilder<UiStateHost>&) {}

    private:
        mrt::Ref<mrt::String> followedState;
    };
}
