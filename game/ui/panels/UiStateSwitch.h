#pragma once

// How the screens' panels move the UI to another state: through the state
// host the panel is bound to. A panel the host has not bound (the first
// scene before its host is set up) has nowhere to go: it logs a warning and
// hides itself, so the screen below it shows.

namespace Game
{
    class PanelBase;

    void SwitchUiState(PanelBase& panel, const char16_t* state);

    inline constexpr const char* kNoUiHostWarning = "The panel has no UI state host to switch to the state ";
}
