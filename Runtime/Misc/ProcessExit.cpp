/*
 * Sends process exits through one replaceable hook, with std::exit as the fallback.
 */
#include "Runtime/Misc/ProcessExit.h"

#include <atomic>
#include <cstdlib>

namespace
{
    std::atomic<ProcessExitHook> s_Hook{nullptr};
}

void ExitProcess(int status)
{
    // One load serves both test and call, so clearing the hook meanwhile cannot cause a null call.
    if (ProcessExitHook hook = s_Hook.load(std::memory_order_acquire))
    {
        hook(status);
        return;
    }
    std::exit(status);
}

void SetProcessExitHook(ProcessExitHook hook)
{
    s_Hook.store(hook, std::memory_order_release);
}

ProcessExitHook GetProcessExitHook()
{
    return s_Hook.load(std::memory_order_acquire);
}
