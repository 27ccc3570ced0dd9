#pragma once

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

// Collects the engine's log messages while it lives.
class InputLogCapture
{
public:
    InputLogCapture();
    ~InputLogCapture();
    std::vector<std::string> messages;

private:
    static void Capture(void* userData, const LogEntry& entry, LogType, bool);
};
