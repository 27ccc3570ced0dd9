/*
 * Sorts log entries into lists of texts and instance IDs, through a callback registered for the
 * object's lifetime.
 */
#pragma once

// The warnings and errors logged while a test's log lives.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

struct AudioTestLog
{
    AudioTestLog() { RegisterLogCallback(&AudioTestLog::Record, this); }
    ~AudioTestLog() { UnregisterLogCallback(&AudioTestLog::Record, this); }
    // The registered callback holds this object's address, so it must not be copied.
    AudioTestLog(const AudioTestLog&) = delete;
    AudioTestLog& operator=(const AudioTestLog&) = delete;

    // Whatever is not a warning counts as an error.
    static void Record(void* self, const LogEntry& entry, LogType type, bool)
    {
        auto* log = static_cast<AudioTestLog*>(self);
        // Entries may come from other threads.
        std::lock_guard<std::mutex> lock(log->mutex);
        (type == kLogTypeWarning ? log->warnings : log->errors).push_back(entry.message ? entry.message : "");
        (type == kLogTypeWarning ? log->warningIDs : log->errorIDs).push_back(entry.instanceID);
    }
    void Clear()
    {
        warnings.clear();
        errors.clear();
        warningIDs.clear();
        errorIDs.clear();
    }

    std::mutex mutex;
    std::vector<std::string> warnings, errors;
    // Index i matches the text at i.
    std::vector<int> warningIDs, errorIDs;
};
