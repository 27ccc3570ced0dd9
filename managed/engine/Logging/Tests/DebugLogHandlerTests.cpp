/*
 * Checks the handler against the engine's own log calls, with EngineLog collecting what arrives.
 * Each test makes its EngineLog before it uses the handler, so no entry is missed, and the refused
 * calls are also checked to leave the log empty.
 */
#include <gtest/gtest.h>

#include "managed/engine/Logging/DebugLogHandler.h"
#include "managed/engine/Logging/Tests/LoggingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace DebugLogHandlerTestsFile
{

using LoggingTest::EngineLog;
using VezozEngine::DebugLogHandler;
using VezozEngine::LogArguments;
using LT = VezozEngine::LogType;

namespace
{
    mrt::Ref<LogArguments> Args(std::initializer_list<mrt::Ref<mrt::Object>> items)
    {
        mrt::Ref<LogArguments> args = LogArguments::New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const mrt::Ref<mrt::Object>& item : items)
            (*args)[i++] = item;
        return args;
    }
}

TEST(DebugLogHandler, FormatsThenLogsWithTheEngineModeOfTheType)
{
    EngineLog log;
    mrt::Ref<DebugLogHandler> handler = mrt::New<DebugLogHandler>();
    // "{1,3}" right-aligns the second argument in three places, so 7 becomes two spaces and "7".
    handler->LogFormat(LT::Warning, nullptr, mrt::Str("{0} of {1,3}"), Args({mrt::Str("two"), mrt::BoxValue(int32_t(7))}));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "two of   7");
    EXPECT_EQ(log.entries[0].mode, 0x200u | 0x4000u);
    EXPECT_EQ(log.entries[0].instanceID, 0);
}

TEST(DebugLogHandler, AFormatThatDoesNotMatchFailsBeforeAnythingIsLogged)
{
    EngineLog log;
    mrt::Ref<DebugLogHandler> handler = mrt::New<DebugLogHandler>();
    // A single argument has only index 0, so "{1}" points past the end.
    EXPECT_THROW(handler->LogFormat(LT::Error, nullptr, mrt::Str("{1}"), Args({mrt::Str("one")})),
                 mrt::FormatException::Throwable);
    EXPECT_TRUE(log.entries.empty());
}

TEST(DebugLogHandler, ANullExceptionIsRefusedAndAnotherLoggedAsAnException)
{
    EngineLog log;
    mrt::Ref<DebugLogHandler> handler = mrt::New<DebugLogHandler>();
    try
    {
        // Getting past this call means that nothing was thrown. The try block takes the place of
        // EXPECT_THROW so that the parameter name can be read from the caught exception.
        handler->LogException(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "exception");
    }
    EXPECT_TRUE(log.entries.empty());

    handler->LogException(mrt::New<mrt::InvalidOperationException>(mrt::Str("boom")), nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    // Only this flag is looked at, so other bits of the mode may be set as well.
    EXPECT_NE(log.entries[0].mode & kLogModeScriptingException, 0u);
}

}  // namespace DebugLogHandlerTestsFile
