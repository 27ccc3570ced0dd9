#pragma once

// Start and stop of the managed runtime, once per process, and the scope
// through which threads other than the main thread enter managed code.

#include <string>
#include <vector>

// The domain every assembly opens in.
#define SCRIPTING_ROOT_DOMAIN_NAME "DU2VED Root Domain"

// Registers every internal call, then starts the runtime under the root
// domain. False (with an error logged) when the runtime could not start, for
// example because it is already running.
bool ScriptingRuntimeInit(const char* configDirectory, const char* dataDirectory, int argc, const char** argv);
// Tells the start-up's hooks that managed code is gone, then stops the runtime.
void ScriptingRuntimeCleanup();

// What the engine's start-up lends the scripting side for the time managed
// code is there to ask (its stack traces): called when a scripting manager
// has loaded its assemblies, and when a scripting manager goes or the
// runtime stops. Installed and removed by the start-up table only.
struct ScriptingRuntimeHooks
{
    void (*assembliesLoaded)() = nullptr;
    void (*assembliesUnloaded)() = nullptr;
};
void SetScriptingRuntimeHooks(const ScriptingRuntimeHooks& hooks);
void NotifyScriptingAssembliesLoaded();
void NotifyScriptingAssembliesUnloaded();

// What the start handed to the runtime, for inspection.
struct ScriptingRuntimeState
{
    bool started = false;
    std::string domainName;
    std::string configDirectory;
    std::string dataDirectory;
    std::string configurationText;
    int unhandledExceptionPolicy = -1;
    std::vector<std::string> arguments;
};
const ScriptingRuntimeState& GetScriptingRuntimeState();
bool IsScriptingRuntimeStarted();

// Attaches a worker thread to the runtime on first entry; the thread stays
// attached when the scope ends. The main thread is never attached.
class ScriptingThreadAttachScope
{
public:
    ScriptingThreadAttachScope();
    ~ScriptingThreadAttachScope() = default;
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;
};
// How many threads the attach scope has attached, for tests.
int GetScriptingAttachedThreadCount();
