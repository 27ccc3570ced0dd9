#pragma once

// A test program's own classes (stand-ins, recording seams) in an assembly of
// their own, registered once: a fixture's set-up runs for every test, and the
// registry keeps an assembly for the life of the process.

#include "Platform/ManagedRuntime/Reflection.h"

namespace GameTest
{
    inline void RegisterTestClasses(const char* assembly, void (*registerClasses)(mrt::Assembly& a))
    {
        if (mrt::Registry::Get().FindAssembly(assembly) == nullptr)
            registerClasses(mrt::Registry::Get().AddAssembly(assembly));
    }
}
