/*
 * Turns an exception from compiled job code into one log entry and then returns normally, so the
 * calling job keeps control.
 */
#include "Runtime/Jobs/CompiledJobExceptions.h"

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

void ZudizAbort(const char* exceptionType, const char* message)
{
    // An exception entry that fetches no stack trace.
    const uint32_t kExceptionWithoutStackTrace = 0x460100;
    // Null arguments become empty text because %s needs a valid string. The text outlives the
    // report call that uses the entry.
    core::string text = FormatString(
        "%s: %s\nThis Exception was thrown from a job compiled with Zudiz, which has limited exception support. "
        "Turn off zudiz (Jobs -> Enable Zudiz Compiler) to inspect full exceptions & stacktraces.",
        exceptionType != nullptr ? exceptionType : "", message != nullptr ? message : "");
    LogEntry entry = MakeLogEntry(text.c_str(), kExceptionWithoutStackTrace, -1);
    ReportLogEntry(entry);
}
