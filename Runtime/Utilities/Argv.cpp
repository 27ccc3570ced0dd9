#include "Runtime/Utilities/Argv.h"

#include <atomic>
#include <cstring>

#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Written at start-up; the flags are atomics because the frame step
    // rewrites batch mode while other threads may read it.
    int s_Argc = 0;
    const char* const* s_Argv = nullptr;

    std::atomic<bool> s_BatchMode{false};
    std::atomic<bool> s_Headless{false};
    std::atomic<bool> s_NoGraphics{false};
    std::atomic<bool> s_RunningTests{false};
    std::atomic<bool> s_Automated{false};

    void ApplyStackTraceSwitches();

    std::atomic<BootConfigHeadlessQuery> s_BootConfigHeadless{nullptr};

    inline char FoldAscii(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }

    // "-" + name against one argument, ASCII case-insensitive over the whole
    // argument: a longer argument that only begins with the switch is no match.
    bool ArgumentIsSwitch(const char* arg, const char* name)
    {
        if (arg == nullptr || arg[0] != '-')
            return false;
        const char* a = arg + 1;
        while (*a != 0 && *name != 0)
        {
            if (FoldAscii(*a) != FoldAscii(*name))
                return false;
            ++a;
            ++name;
        }
        return *a == 0 && *name == 0;
    }

    // A value list ends at an empty argument or at "-" followed by anything
    // but a decimal digit; "-" alone and negative numbers stay values.
    bool EndsValueList(const char* arg)
    {
        if (arg == nullptr || arg[0] == 0)
            return true;
        if (arg[0] != '-')
            return false;
        unsigned char next = static_cast<unsigned char>(arg[1]);
        if (next == 0)
            return false;
        return !(next >= '0' && next <= '9');
    }
}

void ParseCommandLine(int argc, const char* const* argv)
{
    SetupArgv(argc, argv);
    s_BatchMode = HasCommandLineArgument("batchmode");
    s_Headless = HasCommandLineArgument("headless");
    s_NoGraphics = HasCommandLineArgument("nographics");
    s_RunningTests = HasCommandLineArgument("runTests") || HasCommandLineArgument("runEditorTests");
    s_Automated = HasCommandLineArgument("automated");
    ApplyStackTraceSwitches();
}

void SetupArgv(int argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = s_Argc > 0 ? argv : nullptr;
}

int GetArgc()
{
    return s_Argc;
}

const char* const* GetArgv()
{
    return s_Argv;
}

bool HasCommandLineArgument(const char* name)
{
    if (name == nullptr)
        return false;
    for (int i = 0; i < s_Argc; ++i)
    {
        if (ArgumentIsSwitch(s_Argv[i], name))
            return true;
    }
    return false;
}

size_t GetValueRangeForArgument(const char* name, size_t* firstIndex)
{
    if (firstIndex != nullptr)
        *firstIndex = 0;
    if (name == nullptr)
        return 0;
    for (int i = 0; i < s_Argc; ++i)
    {
        if (!ArgumentIsSwitch(s_Argv[i], name))
            continue;
        size_t first = static_cast<size_t>(i) + 1;
        size_t count = 0;
        while (first + count < static_cast<size_t>(s_Argc) && !EndsValueList(s_Argv[first + count]))
            ++count;
        if (firstIndex != nullptr)
            *firstIndex = first;
        return count;
    }
    return 0;
}

bool HasCommandLineArgument(const core::string& name)
{
    return HasCommandLineArgument(name.c_str());
}

std::vector<core::string> GetValuesForArgument(const core::string& name)
{
    std::vector<core::string> values;
    values.reserve(static_cast<size_t>(s_Argc));
    size_t first = 0;
    size_t count = GetValueRangeForArgument(name.c_str(), &first);
    for (size_t i = 0; i < count; ++i)
        values.emplace_back(s_Argv[first + i], kMemString);
    return values;
}

core::string GetFirstValueForArgument(const core::string& name)
{
    size_t first = 0;
    if (GetValueRangeForArgument(name.c_str(), &first) == 0)
        return core::string(kMemString);
    return core::string(s_Argv[first], kMemString);
}

bool IsBatchMode()
{
    return s_BatchMode;
}

void SetBatchMode(bool batchMode)
{
    s_BatchMode = batchMode;
}

bool IsNoGraphics()
{
    return s_NoGraphics;
}

bool IsRunningTests()
{
    return s_RunningTests;
}

bool IsAutomated()
{
    return s_Automated;
}

void SetBootConfigHeadlessQuery(BootConfigHeadlessQuery query)
{
    s_BootConfigHeadless.store(query, std::memory_order_release);
}

bool IsHeadless()
{
    if (s_Headless || (s_BatchMode && s_NoGraphics))
        return true;
    BootConfigHeadlessQuery query = s_BootConfigHeadless.load(std::memory_order_acquire);
    return query != nullptr && query();
}

bool IsInteractiveRun()
{
    return !(s_BatchMode || s_Automated || s_RunningTests);
}

namespace
{
    // Requests go through the log's setters, which record them so that the
    // player settings applied later cannot override them.
    void ApplyStackTraceSwitches()
    {
        size_t first = 0;
        if (GetValueRangeForArgument("stackTraceLogType", &first) != 0)
        {
            const char* value = s_Argv[first];
            if (std::strcmp(value, "None") == 0)
                SetStackTraceLogTypeAll(kStackTraceNone);
            else if (std::strcmp(value, "ScriptOnly") == 0)
                SetStackTraceLogTypeAll(kStackTraceScriptOnly);
            else if (std::strcmp(value, "Full") == 0)
                SetStackTraceLogTypeAll(kStackTraceFull);
        }

        static const struct { const char* name; LogType type; } kTypes[] = {
            {"Error", kLogTypeError}, {"Assert", kLogTypeAssert}, {"Warning", kLogTypeWarning},
            {"Log", kLogTypeLog}, {"Exception", kLogTypeException}, {"Debug", kLogTypeDebug},
        };
        size_t count = GetValueRangeForArgument("forceFullStacktrace", &first);
        for (size_t i = 0; i < count; ++i)
        {
            for (const auto& t : kTypes)
            {
                if (std::strcmp(s_Argv[first + i], t.name) == 0)
                    SetStackTraceLogType(t.type, kStackTraceFull);
            }
        }
    }
}
