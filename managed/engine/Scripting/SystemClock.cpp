/*
 * Registers the clock class, binds get_now by name and builds the epoch as a UTC value during
 * static initialization.
 */
#include "managed/engine/Scripting/SystemClock.h"

namespace VezozEngine
{
    const mrt::DateTime SystemClock::s_Epoch(1970, 1, 1, 0, 0, 0, mrt::DateTimeKind::Utc);

    void SystemClock::Bind(mrt::ClassBuilder<SystemClock>& c) { c.Method("get_now", &SystemClock::get_now); }

    void RegisterSystemClockClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<SystemClock>("VezozEngine", "SystemClock");
    }
}
