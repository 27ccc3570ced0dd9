#pragma once

// VezozEngine.Time: the engine's frame clock as scripts read it. Every value
// is the time manager's own, read afresh; all but realtimeSinceStartup stay
// the same through one update.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class Time final : public mrt::Object
    {
        MRT_CLASS(Time, mrt::Object)
    public:
        static float get_time();
        static float get_deltaTime();
        static float get_unscaledTime();
        static float get_unscaledDeltaTime();
        static float get_maximumDeltaTime();
        static float get_timeScale();
        // A negative scale is refused by the engine with an error; the old one stays.
        static void set_timeScale(float value);
        static int32_t get_frameCount();
        static float get_realtimeSinceStartup();

        static void Bind(mrt::ClassBuilder<Time>& c);
    };

    void RegisterTimeClasses(mrt::Assembly& coreModule);
}
