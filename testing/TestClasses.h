#pragma once

// A test program's own classes (stand-ins, recording seams) in an assembly of
// their own, registered once: a fixture's set-up runs for every test, and the
// registry keeps an assembly for the life of the process.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TestClasses
{
    // Registers the classes in the named assembly unless the program has it
    // already; a name stands for one set of classes.
    inline void Register(const char* assembly, void (*registerClasses)(mrt::Assembly& a))
    {
        if (mrt::Registry::Get().FindAssembly(assembly) == nullptr)
            registerClasses(mrt::Registry::Get().AddAssembly(assembly));
    }
}
