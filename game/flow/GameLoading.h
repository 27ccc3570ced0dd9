#pragma once

// The loading as the screens that leave the running game use it: the game
// kept in a slot, loaded once the screen's change has run, or the title's
// scenes. The director's saving answers it.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IGameLoading : public mrt::Object
    {
        MRT_CLASS(IGameLoading, mrt::Object)
    public:
        // A failed load hands its message to onError.
        virtual void LoadSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void(mrt::Ref<mrt::String>)> onError) = 0;
        // The title's scenes, behind the overlay.
        virtual void LoadTitle() = 0;
    };
}
