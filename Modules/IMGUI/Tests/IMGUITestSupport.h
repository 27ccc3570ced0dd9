/*
 * Holds what the GUI tests share: the record through which managed stubs and tests exchange counts
 * and answers, and a recorder that collects log entries for as long as it lives.
 */
#pragma once

// Log capture for the GUI module's tests.

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace IMGUITest
{
// What the test module assembly's methods were asked (IMGUITestEngine.cpp).
struct ModuleCalls
{
    int markChanged = 0;
    int removeCapture = 0;
    int masterEvents = 0;
    int targetAnswer = 0;
    // When set, the attribute lookup throws and targetAnswer is not used.
    bool targetThrows = false;
    int beginGUI = 0;
    int endGUI = 0;
    int endFromException = 0;
    // What EndGUIFromException answers.
    bool exitHandled = false;
};
extern ModuleCalls s_ModuleCalls;
// The test assembly's GUIStyle class.
ScriptingClassPtr ModuleStyleClass();

// The callback is registered with the object's own address, so the object must stay where it was
// built; that is why copying is deleted.
class LogRecorder
{
public:
    LogRecorder() { RegisterLogCallback(&Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&Record, this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    // Counts exact matches of the whole message, not parts of it.
    int Count(const std::string& message) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    // The three lists grow together, so one index describes one log entry.
    std::vector<std::string> messages;
    std::vector<int32_t> instanceIDs;
    std::vector<std::string> exceptionClasses;

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        LogRecorder& r = *static_cast<LogRecorder*>(self);
        // A null text is stored as an empty string, which keeps the lists equally long.
        r.messages.push_back(entry.message != nullptr ? entry.message : "");
        r.instanceIDs.push_back(entry.instanceID);
        r.exceptionClasses.push_back(entry.exceptionClassName != nullptr ? entry.exceptionClassName : "");
    }
};
}
