#pragma once

// Log capture for the GUI module's tests.

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

namespace IMGUITest
{
class LogRecorder
{
public:
    LogRecorder() { RegisterLogCallback(&Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&Record, this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    int Count(const std::string& message) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<std::string> messages;

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LogRecorder*>(self)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
};
}
