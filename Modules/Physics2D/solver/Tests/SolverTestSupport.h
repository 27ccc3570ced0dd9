#pragma once

#include "Runtime/Logging/LogSystem.h"

#if defined(VZ_ASSERTIONS_OFF)
inline constexpr int kAssertionsLogged = 0;
#else
inline constexpr int kAssertionsLogged = 1;
#endif

// Counts the assertions logged while it lives.
struct AssertCapture
{
    int count = 0;
    AssertCapture() { RegisterLogCallback(&Capture, this); }
    ~AssertCapture() { UnregisterLogCallback(&Capture, this); }
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        if (entry.mode & kLogModeAssert)
            ++static_cast<AssertCapture*>(self)->count;
    }
};
