#pragma once

// The thread callbacks of the native plug-in profiler interface. A profiler
// fills the slot when it starts; without one every registration answers
// kPluginProfilerUnavailable.

#include <cstdint>

struct PluginProfilerThreadDesc
{
    const void* thread;
    const char* name;
    const char* groupName;
};

typedef void (*PluginProfilerCreateThreadCallback)(const PluginProfilerThreadDesc* desc, void* userData);

inline constexpr uint32_t kPluginProfilerUnavailable = 0xFFFFFFFFu;

class IPluginProfilerThreads
{
public:
    // Appends the pair and calls it once for every thread already known; 0.
    virtual uint32_t RegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData) = 0;
    // Removes the first equal pair; 0.
    virtual uint32_t UnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData) = 0;

protected:
    ~IPluginProfilerThreads() = default;
};

IPluginProfilerThreads* GetPluginProfilerThreads();
void SetPluginProfilerThreads(IPluginProfilerThreads* profiler);

// The plug-in entry points: forward to the profiler, or
// kPluginProfilerUnavailable when there is none.
uint32_t PluginProfilerRegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData);
uint32_t PluginProfilerUnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData);
