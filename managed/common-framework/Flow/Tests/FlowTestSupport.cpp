/*
 * Gives a test control over time and a record of the log. SetUp switches to the stepped clock,
 * starts the engine and then hooks the log; TearDown undoes this in reverse order. Tick moves the
 * clock and runs one frame, RunFor repeats it, and the log callback fills `lines`, which the query
 * methods read until TakeLines empties it.
 */
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"

#include <algorithm>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"

namespace FlowTest
{
    namespace
    {
        void Capture(void* user, const LogEntry& entry, LogType type, bool)
        {
            Line line;
            // Exceptions and asserts count as errors as well, so a test that expects zero errors
            // also fails on those.
            line.error = type == kLogTypeError || type == kLogTypeException || type == kLogTypeAssert;
            line.warning = type == kLogTypeWarning;
            line.text = entry.message ? entry.message : "";
            static_cast<FlowFixture*>(user)->lines.push_back(std::move(line));
        }
    }

    mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }

    void FlowFixture::SetUp()
    {
        appshell::UseSteppedClock();
        EngineFixture::SetUp();
        // The framework's components are scripts of its own assembly, which
        // the engine's script lookup must list.
        std::vector<core::string>& names = GetMonoManager().GetAssemblyNames();
        // Added only when absent, so repeated set-ups do not list the assembly twice.
        if (std::find(names.begin(), names.end(), TallowinCommonCore::kCommonFrameworkAssembly) == names.end())
        {
            names.push_back(TallowinCommonCore::kCommonFrameworkAssembly);
            GetMonoManager().AwakeAfterLoad(0);
        }
        RegisterLogCallback(&Capture, this);
    }

    void FlowFixture::TearDown()
    {
        // Unhooked first, so messages logged while the engine goes down no longer reach this
        // fixture.
        UnregisterLogCallback(&Capture, this);
        EngineFixture::TearDown();
        appshell::UseSystemClock();
    }

    void FlowFixture::Tick(float realSeconds)
    {
        // The engine's own clock update: the scaled frame time follows the
        // stepped process clock and the time scale.
        appshell::StepClock(realSeconds);
        TimeManager& time = GetTimeManager();
        time.Update();
        // The frame below counts the frame itself.
        time.SetFrameCount(time.GetFrameCount() - 1);
        Frame(0.0f);
    }

    void FlowFixture::RunFor(float seconds, float realSeconds)
    {
        // The small margin absorbs float drift: for 0.2 s at 0.1 s a frame, exactly two frames run
        // and no third. Zero or negative `seconds` run none; `realSeconds` must be above zero for
        // the loop to end.
        for (float passed = 0.0f; passed + 1e-4f < seconds; passed += realSeconds)
            Tick(realSeconds);
    }

    std::vector<Line> FlowFixture::TakeLines()
    {
        std::vector<Line> out;
        out.swap(lines);
        // The base fixture's log is emptied together with `lines`, so both start afresh from the
        // same moment.
        log.clear();
        return out;
    }

    int FlowFixture::Errors() const
    {
        int n = 0;
        for (const Line& l : lines)
            n += l.error ? 1 : 0;
        return n;
    }

    int FlowFixture::Warnings() const
    {
        int n = 0;
        for (const Line& l : lines)
            n += l.warning ? 1 : 0;
        return n;
    }

    bool FlowFixture::HasLine(const std::string& fragment) const
    {
        for (const Line& l : lines)
            if (l.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    std::string FlowFixture::Dump() const
    {
        std::string out;
        for (const Line& l : lines)
            out += (l.error ? "E: " : l.warning ? "W: " : "L: ") + l.text + "\n";
        return out;
    }
}
