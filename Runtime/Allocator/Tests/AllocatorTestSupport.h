/*
 * Lets a test read back what the code it calls has logged. A static callback passes each entry to
 * the one live capture, which copies it under a mutex because entries may arrive from other
 * threads. Only one capture may live at a time: they share a static pointer, which the constructor
 * overwrites and the destructor sets to null.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

// Collects the log entries reported while it lives, fatal ones included: the
// fatal hook makes them return instead of ending the process.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        uint32_t mode;
    };

    LogCapture()
    {
        s_Current = this;
        RegisterLogCallback(&LogCapture::OnEntry);
        m_PreviousFatalHook = GetFatalLogEntryHook();
        SetFatalLogEntryHook(&LogCapture::OnFatal);
    }
    ~LogCapture()
    {
        SetFatalLogEntryHook(m_PreviousFatalHook);
        UnregisterLogCallback(&LogCapture::OnEntry);
        s_Current = nullptr;
    }

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    int Count(const std::string& needle)
    {
        // Counts entries, not occurrences: a message that holds the text twice adds 1.
        int n = 0;
        for (const Entry& e : Entries())
            n += e.message.find(needle) != std::string::npos;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    static void OnEntry(const LogEntry& entry, LogType, bool)
    {
        if (LogCapture* c = s_Current)
        {
            std::lock_guard<std::mutex> lock(c->m_Mutex);
            // The text is copied, so it can be read after the callback has returned.
            c->m_Entries.push_back({entry.message ? entry.message : "", entry.mode});
        }
    }
    static void OnFatal(const LogEntry&) {}

    static inline LogCapture* s_Current = nullptr;
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    FatalLogEntryHook m_PreviousFatalHook;
};
