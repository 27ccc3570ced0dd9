#pragma once

// The engine start of the benchmark and fuzz programs: the one start-up with
// what the program adds, once per process. The engine stays up until the
// process ends, as a fuzzer runs until it is stopped.

#include <type_traits>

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

// A program's own set-up, run once per process the first time it is reached:
// a fuzzer's entry runs for every input. Each call site passes its own
// lambda, so each runs once.
template <class SetUp> inline void RunOncePerProcess(SetUp&& setUp)
{
    // A function pointer's type is shared by every function of its kind.
    static_assert(!std::is_pointer_v<std::decay_t<SetUp>>, "pass a lambda: one type, one set-up");
    static const bool s_Done = (setUp(), true);
    (void)s_Done;
}
