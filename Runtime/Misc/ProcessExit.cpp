#include "Runtime/Misc/ProcessExit.h"

#include <atomic>
#include <cstdlib>

namespace
{
    std::atomic<ProcessExitFunction> s_Exit{nullptr};
}

void ExitPlayerProcess(int status)
{
    if (ProcessExitFunction function = s_Exit.load())
    {
        function(status);
        return;
    }
    std::exit(status);
}

ProcessExitFunction SetProcessExitFunction(ProcessExitFunction function)
{
    return s_Exit.exchange(function);
}
