#pragma once

// The game's clock as the menus use it: started by the first menu (for the
// rest of the run), stopped or not, and the notices that are due shown. The
// director's clock answers it.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IMenuClock : public mrt::Object
    {
        MRT_CLASS(IMenuClock, mrt::Object)
    public:
        virtual void StartClock() = 0;
        // The start screen has the game data and offers to go on: the clock runs.
        virtual void MarkStartScreenReady() = 0;
        virtual bool IsStopped() = 0;
        virtual void ShowDueNotifications(mrt::Function<void()> onDone) = 0;
    };
}
