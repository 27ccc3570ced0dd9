// The managed members the engine calls once when it has loaded the managed
// assemblies, seen through what they leave behind.
#include "Platform/ManagedRuntime/AppDomain.h"
#include "Platform/ManagedRuntime/Console.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace
{
    int s_NullReports = 0;

    // Stands in for the crash report, which would stop the process.
    void RecordUnhandled(mrt::String* type, mrt::String* message, mrt::String* stack)
    {
        if (type == nullptr && message == nullptr && stack == nullptr)
            ++s_NullReports;
    }

    class EngineStartCalls : public EngineTest::EngineFixture
    {
    };
}

TEST_F(EngineStartCalls, TheConsoleIsRoutedThroughTheLogWriter)
{
    // Without the class-library start the console has no hook and writes to stdout itself.
    mrt::ConsoleHook installed = mrt::Console::SetHook({});
    mrt::Console::SetHook(installed);
    EXPECT_TRUE(static_cast<bool>(installed));
}

TEST_F(EngineStartCalls, TheUnhandledExceptionHookIsSubscribed)
{
    mrt::RegisterInternalCall(
        "VezozEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)",
        &RecordUnhandled);
    s_NullReports = 0;
    mrt::AppDomain::get_CurrentDomain()->RaiseUnhandledException(mrt::Str("not an exception"), false);
    EXPECT_EQ(s_NullReports, 1);
}
