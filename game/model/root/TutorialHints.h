#pragma once

// The tutorial's hints, as the model asks for them through the root.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class ITutorialHints : public mrt::Object
    {
        MRT_CLASS(ITutorialHints, mrt::Object)
    public:
        virtual void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) = 0;
    };
}
