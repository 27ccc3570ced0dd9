#pragma once

// The loading of a kept game as a screen that goes back to one uses it: the
// game in a slot, loaded once the screen's change has run. The director's
// saving answers it.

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
    };
}
