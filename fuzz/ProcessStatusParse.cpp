// The process's status record is read as text from outside the process: any
// input either names the tracer on a line of its own or is refused, and the
// answer never depends on bytes after the tracer line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input: reading past it is a finding.
    std::vector<char> text(data, data + size);
    bool traced = false;
    const bool found = ParseTracedState(text.data(), text.size(), traced);
    if (!found && traced)
        std::abort();
    if (found)
    {
        // The same record followed by another tracer line answers the same.
        std::vector<char> longer = text;
        static const char kMore[] = "\nTracerPid:\t1\n";
        longer.insert(longer.end(), kMore, kMore + sizeof(kMore) - 1);
        bool again = false;
        if (!ParseTracedState(longer.data(), longer.size(), again) || again != traced)
            std::abort();
    }
    return 0;
}
