// Command lines and version texts come from outside the process: the
// arguments are the input split at zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/EngineVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> storage(1, "player");
    std::string current;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            storage.push_back(current);
            current.clear();
        }
        else
        {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    storage.push_back(current);

    std::vector<const char*> argv;
    for (const std::string& s : storage)
        argv.push_back(s.c_str());

    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    for (const char* name : {"batchmode", "stackTraceLogType", "forceFullStacktrace", "", "x"})
    {
        (void)HasCommandLineArgument(name);
        (void)GetValuesForArgument(core::string(name));
        (void)GetFirstValueForArgument(core::string(name));
    }
    (void)IsHeadless();
    (void)IsInteractiveRun();
    for (const std::string& s : storage)
    {
        EngineVersion v = EngineVersion::Parse(s.c_str());
        (void)EngineVersion::Less(v, EngineVersion::Parse("5.0.0a1"));
    }

    // The store must not keep pointers into this call's storage.
    ParseCommandLine(0, nullptr);
    return 0;
}
