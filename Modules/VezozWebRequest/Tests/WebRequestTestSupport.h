#pragma once

// The managed redirect rule as the tests need it, registered once per
// process: an absolute target stands, a path joins the base's origin; or,
// while Throws() is set, it throws.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

class VezozWebRequest;

namespace mrt
{
    class Assembly;
}

namespace webrequesttest
{
    std::atomic<bool>& RedirectRuleThrows();
    void RegisterRedirectRule();
    // Makes the given assembly the module's for the scripting lookups, and
    // fills the module's class table again.
    void ListModuleAssembly(mrt::Assembly* image);

    // Runs the main thread's share until the request is final (ten seconds
    // at most), then lets the runner let go of it.
    bool WaitDone(VezozWebRequest* request);

    // The log entries made while it lives, from any thread.
    struct LogRecorder
    {
        LogRecorder() { RegisterLogCallback(&Record, this); }
        ~LogRecorder() { UnregisterLogCallback(&Record, this); }
        static void Record(void* self, const LogEntry& entry, LogType, bool)
        {
            LogRecorder& recorder = *static_cast<LogRecorder*>(self);
            std::lock_guard<std::mutex> lock(recorder.lock);
            recorder.messages.push_back(entry.message);
        }
        bool Contains(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(this->lock);
            for (const std::string& m : messages)
                if (m.find(text) != std::string::npos)
                    return true;
            return false;
        }
        std::mutex lock;
        std::vector<std::string> messages;
    };
} // namespace webrequesttest
