/*
 * Checks what happens when job code raises an exception through ZudizAbort: one log entry is
 * reported and the call returns to the job. A log callback copies the entry into a local record,
 * which the test compares once the job has ended.
 */
#include "Runtime/Jobs/CompiledJobExceptions.h"
#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct Captured
    {
        int count = 0;
        std::string message;
        std::string file;
        uint32_t mode = 0;
        int32_t line = 0;
    };
    void Capture(void* userData, const LogEntry& entry, LogType, bool)
    {
        Captured* captured = static_cast<Captured*>(userData);
        captured->count++;
        captured->message = entry.message;
        captured->file = entry.file;
        captured->mode = entry.mode;
        captured->line = entry.line;
    }

    // Stands in for compiled job code: it must get control back with its
    // locals intact, so their destructors run.
    struct Guard
    {
        int* destroyed;
        ~Guard() { ++*destroyed; }
    };
    int JobThatThrows(int* destroyed)
    {
        Guard guard{destroyed};
        // This call returns normally, so the 7 below reaches the caller and guard is destroyed on
        // the way out.
        ZudizAbort("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
        return 7;
    }
}

TEST(CompiledJobExceptions, AbortReportsAnExceptionEntryAndReturnsToTheJob)
{
    Captured captured;
    RegisterLogCallback(Capture, &captured);
    int destroyed = 0;
    EXPECT_EQ(7, JobThatThrows(&destroyed));
    // Unregister before the first ASSERT, which can leave the test early: the callback must not
    // stay registered with a pointer to a dead local.
    UnregisterLogCallback(Capture, &captured);

    EXPECT_EQ(1, destroyed);
    ASSERT_EQ(1, captured.count);
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.\n"
              "This Exception was thrown from a job compiled with Zudiz, which has limited exception support. "
              "Turn off zudiz (Jobs -> Enable Zudiz Compiler) to inspect full exceptions & stacktraces.",
              captured.message);
    EXPECT_EQ(0x460100u, captured.mode);
    EXPECT_EQ(-1, captured.line);
    EXPECT_EQ("", captured.file);
}
