#pragma once

// The one point through which the game asks about fingers on the screen.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Vector.h"

namespace Game
{
    class TouchInput final : public mrt::Object
    {
        MRT_CLASS(TouchInput, mrt::Object)
    public:
        static int32_t get_TouchCount();
        static bool IsTouching();
        // Screen pixels; the engine reports the primary touch there.
        static VezozEngine::Vector3 get_PointerPosition();

        static void Bind(mrt::ClassBuilder<TouchInput>& c);
    };
}
