/*
 * Logs a failed kit call under the caller's file and line and tells the caller whether the call
 * succeeded.
 */
#include "Modules/Audio/AudioKitErrors.h"

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

bool CheckAudioKitCall(audiokit::Result result, const char* file, int line, const char* callText)
{
    // Success returns before any formatting, so a wrapped call that works costs little.
    if (result == audiokit::kOk)
        return true;
    const core::string message = FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, audiokit::ResultText(result));
    // The entry names the call site, not this function.
    LogEntry entry = MakeLogEntry(message.c_str(), kLogModeError, line);
    entry.file = file;
    ReportLogEntry(entry);
    return false;
}
