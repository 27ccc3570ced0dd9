#pragma once

// How the screens' panels move the UI to another state: through the state
// machine the panel is bound to, else the screen's UI-state host. Without
// either (a scene without the host) there is nowhere to go: the panel logs
// a warning and hides itself, so the screen below it shows.

namespace Game
{
    class PanelBase;

    void SwitchUiState(PanelBase& panel, const char16_t* state);

    inline constexpr const char* kNoUiHostWarning = "The panel has no UI state host to switch to the state ";
}
