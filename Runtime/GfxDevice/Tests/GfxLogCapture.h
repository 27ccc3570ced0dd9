/*
 * Registers itself as a log callback while it lives and appends the text of each entry it receives
 * to a public list.
 */
#pragma once

// Collects the log entries written while it lives.

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

class GfxLogCapture
{
public:
    GfxLogCapture() { RegisterLogCallback(&Capture, this); }
    ~GfxLogCapture() { UnregisterLogCallback(&Capture, this); }
    // The callback is registered with this object's address, so a copy would unregister an address
    // that it never registered.
    GfxLogCapture(const GfxLogCapture&) = delete;
    GfxLogCapture& operator=(const GfxLogCapture&) = delete;

    std::vector<std::string> messages;

private:
    static void Capture(void* userData, const LogEntry& entry, LogType, bool)
    {
        static_cast<GfxLogCapture*>(userData)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
};
