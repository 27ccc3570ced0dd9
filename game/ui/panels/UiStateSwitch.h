#pragma once

// How the screens' panels move the UI to another state: through the state
// machine the panel is bound to, else the screen's UI-state host. Without
// either (a scene without the host) there is nowhere to go: the panel logs
// a warning and hides itself, so the screen below it shows.
//
// GoToUiState carries an opening argument: the screen's UI-state host takes
// it when there is one, else the application root's panel host (the flow's
// screens, and the recording hosts of the tests).

#include "Platform/ManagedRuntime/String.h"
#include "game/flow/AppRoot.h"

namespace Game
{
    class PanelBase;

    void SwitchUiState(PanelBase& panel, const char16_t* state);

    inline constexpr const char* kNoUiHostWarning = "The panel has no UI state host to switch to the state ";

    // False when the screen's UI-state host has the state but no panel of
    // the scene shows it; true without a host.
    bool UiStateShowsPanel(const char16_t* state);

    inline constexpr const char* kNoPanelForStateWarning = "No panel of the screen shows the UI state; it is not entered: ";

    // A state of the screen's UI-state host that no panel shows is not
    // entered. The given root's host is used when the screen has no UI-state host; the
    // running root's when none is given; nothing without either.
    void GoToUiState(const mrt::Ref<AppRoot>& appRoot, const char16_t* state, const mrt::Ref<mrt::Object>& argument = nullptr);

    // True when the screen stands in that UI state: the screen's UI-state
    // host's, else (a scene without the host) the given root's screen
    // states'. The root's machine runs the flow's states on a full screen,
    // so it never names a UI state there.
    bool InUiState(const mrt::Ref<AppRoot>& root, const char16_t* state);
}
