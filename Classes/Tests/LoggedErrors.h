#pragma once

// What the shell's tests read of the log.

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

// The errors logged while it lives.
class LoggedErrors
{
public:
    LoggedErrors() { RegisterLogCallback(&Capture, this); }
    ~LoggedErrors() { UnregisterLogCallback(&Capture, this); }
    bool Has(const std::string& text) const { return std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end(); }

private:
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LoggedErrors*>(self)->m_Texts.push_back(entry.message);
    }
    std::vector<std::string> m_Texts;
};
