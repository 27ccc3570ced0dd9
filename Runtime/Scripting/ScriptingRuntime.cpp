/*
 * Starts and stops the managed runtime by keeping its settings in one shared state, and passes
 * load and unload notices to optional hooks. Initialisation registers the internal calls, stores
 * paths and arguments, then has StartRuntime claim the started flag, which admits one start until
 * cleanup resets the state. Thread attachment is separate and keeps its own atomic count.
 */
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <atomic>
#include <clocale>
#include <mutex>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    std::mutex s_StateMutex;
    ScriptingRuntimeState s_State;
    std::atomic<int> s_AttachedThreads{0};
    ScriptingRuntimeHooks s_Hooks;

    // The runtime's own start: the C locale from the environment, then the
    // root domain. A second start while running has no domain to give.
    bool StartRuntime(const char* domainName)
    {
        std::setlocale(LC_ALL, "");
        std::lock_guard<std::mutex> lock(s_StateMutex);
        // Test and set happen under one lock, so of two simultaneous starts exactly one succeeds.
        if (s_State.started)
            return false;
        s_State.started = true;
        s_State.domainName = domainName;
        return true;
    }
}

bool ScriptingRuntimeInit(const char* configDirectory, const char* dataDirectory, int argc, const char** argv)
{
    RegisterAllInternalCalls();
    {
        // This scope must close before StartRuntime, which locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(s_StateMutex);
        // Settings change only while stopped, so a refused second start leaves the running
        // runtime's paths and arguments alone.
        if (!s_State.started)
        {
            s_State.unhandledExceptionPolicy = 0;
            s_State.arguments.clear();
            // A null entry becomes an empty string, so later arguments keep their positions.
            for (int i = 0; i < argc && argv != nullptr; ++i)
                s_State.arguments.emplace_back(argv[i] ? argv[i] : "");
            s_State.configDirectory = configDirectory ? configDirectory : "";
            s_State.dataDirectory = dataDirectory ? dataDirectory : "";
        }
    }
    if (!StartRuntime(SCRIPTING_ROOT_DOMAIN_NAME))
    {
        ErrorString(FormatString("Failed to start the managed runtime with domain '%s'.", SCRIPTING_ROOT_DOMAIN_NAME).c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(s_StateMutex);
    s_State.configurationText = "unused_application_configuration";
    return true;
}

void SetScriptingRuntimeHooks(const ScriptingRuntimeHooks& hooks)
{
    s_Hooks = hooks;
}

void NotifyScriptingAssembliesLoaded()
{
    if (s_Hooks.assembliesLoaded != nullptr)
        s_Hooks.assembliesLoaded();
}

void NotifyScriptingAssembliesUnloaded()
{
    if (s_Hooks.assembliesUnloaded != nullptr)
        s_Hooks.assembliesUnloaded();
}

void ScriptingRuntimeCleanup()
{
    // Runs before the lock is taken and the state is reset, so a hook may call
    // IsScriptingRuntimeStarted without deadlocking.
    NotifyScriptingAssembliesUnloaded();
    std::lock_guard<std::mutex> lock(s_StateMutex);
    s_State = ScriptingRuntimeState();
}

const ScriptingRuntimeState& GetScriptingRuntimeState()
{
    return s_State;
}

bool IsScriptingRuntimeStarted()
{
    std::lock_guard<std::mutex> lock(s_StateMutex);
    return s_State.started;
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope()
{
    // Threads attached by other means are left out of the count too.
    if (CurrentThread::IsMainThread() || ScriptingThreadIsAttached())
        return;
    ScriptingThreadAttach();
    s_AttachedThreads.fetch_add(1, std::memory_order_relaxed);
}

int GetScriptingAttachedThreadCount()
{
    return s_AttachedThreads.load(std::memory_order_relaxed);
}
