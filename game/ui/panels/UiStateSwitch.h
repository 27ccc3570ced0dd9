#pragma once

// How the game's panels switch the UI state: through the application root's
// panel host, which hands the change to the screen-state machine.

#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"
#include "game/model/root/AppRoot.h"

namespace Game
{
    // The given root's host, else the running root's; nothing without one.
    inline void GoToUiState(const mrt::Ref<AppRoot>& appRoot, const char16_t* state, const mrt::Ref<mrt::Object>& argument = nullptr)
    {
        const mrt::Ref<AppRoot>& root = appRoot ? appRoot : AppRoot::Get();
        if (root && root->Panels)
            root->Panels->EnterState(mrt::Str(state), argument);
    }
}
