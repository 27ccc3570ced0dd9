/*
 * Keeps two independent process-wide slots for profiler interfaces and forwards plug-in
 * thread-callback registrations to the first. The slots own nothing, so an installed object must
 * outlive its use.
 */
#include "Runtime/Misc/PluginProfilerCallbacks.h"

#include <atomic>

namespace
{
    // Plug-ins may call from any thread.
    std::atomic<IPluginProfilerThreads*> s_Profiler{nullptr};
}

IPluginProfilerThreads* GetPluginProfilerThreads() { return s_Profiler.load(std::memory_order_acquire); }

void SetPluginProfilerThreads(IPluginProfilerThreads* profiler) { s_Profiler.store(profiler, std::memory_order_release); }

uint32_t PluginProfilerRegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData)
{
    // Loaded once, so the pointer tested is the pointer called even if the slot changes meanwhile.
    // A registration made while the slot is empty is not remembered for a later profiler.
    IPluginProfilerThreads* profiler = GetPluginProfilerThreads();
    return profiler ? profiler->RegisterCreateThreadCallback(callback, userData) : kPluginProfilerUnavailable;
}

uint32_t PluginProfilerUnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData)
{
    IPluginProfilerThreads* profiler = GetPluginProfilerThreads();
    return profiler ? profiler->UnregisterCreateThreadCallback(callback, userData) : kPluginProfilerUnavailable;
}

namespace
{
    std::atomic<IPluginProfiler*> s_PluginProfiler{nullptr};
}

IPluginProfiler* GetPluginProfiler() { return s_PluginProfiler.load(std::memory_order_acquire); }

void SetPluginProfiler(IPluginProfiler* profiler) { s_PluginProfiler.store(profiler, std::memory_order_release); }
