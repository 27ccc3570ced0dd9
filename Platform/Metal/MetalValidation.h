#pragma once

// The stand-in's validation layer: each broken rule is counted with its text,
// never a crash. Tests read and reset the count; the process prints it when it
// exits, once any object of the stand-in was made.

#include <string>
#include <vector>

namespace mtl
{
    namespace validation
    {
        int ErrorCount();
        std::vector<std::string> Errors();
        void Reset();

        // Reports one broken rule (printf-style text).
        void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
    }
}
