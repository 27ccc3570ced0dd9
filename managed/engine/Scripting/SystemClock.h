#pragma once

// The current local time and the Unix epoch for the engine API.

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class SystemClock final : public mrt::Object
    {
        MRT_CLASS(SystemClock, mrt::Object)
    public:
        // 1 January 1970, 00:00:00 UTC.
        static const mrt::DateTime s_Epoch;
        static mrt::DateTime get_now() { return mrt::DateTime::get_Now(); }
        static void Bind(mrt::ClassBuilder<SystemClock>& c);
    };

    void RegisterSystemClockClasses(mrt::Assembly& coreModule);
}
