#pragma once

// The running game's interface state as a screen reads and keeps it (the
// staff search in hand, the figures the status display last showed), and
// the check of the notifications that have come due. The state is kept with
// the save, and a new game or a load puts another in its place, so a screen
// asks for it each time. The director answers it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class UiState;

    class IInterfaceState : public mrt::Object
    {
        MRT_CLASS(IInterfaceState, mrt::Object)
    public:
        // Null while no game runs.
        virtual mrt::Ref<UiState> GetUiState() = 0;
        // Collects the notifications due and shows them (the clock's check).
        virtual void ShowDueNotifications() = 0;
    };
}
