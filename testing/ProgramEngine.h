#pragma once

// The engine start of the benchmark and fuzz programs: the one start-up with
// what the program adds, once per process. The engine stays up until the
// process ends, as a fuzzer runs until it is stopped.

#include "Runtime/Application/EngineStartup.h"

inline void StartProgramEngine(const EngineStartOptions& options = EngineStartOptions())
{
    if (!IsEngineStarted())
        StartEngine(options);
}

// The same with one function of fixture types and one of managed classes.
inline void StartProgramEngine(void (*registerNativeTypes)(), void (*registerManagedClasses)() = nullptr)
{
    EngineStartOptions options;
    if (registerNativeTypes != nullptr)
        options.registerNativeTypes.push_back(registerNativeTypes);
    if (registerManagedClasses != nullptr)
        options.registerManagedClasses.push_back(registerManagedClasses);
    StartProgramEngine(options);
}
