/*
 * Raises unhandled exceptions on the current domain and checks what reaches the log and the
 * engine's crash report. The suite replaces the native call with a recorder and registers the
 * catcher once; each test then installs a recording log handler and starts with an empty list of
 * reports. Raising an exception drives the whole path, from the domain's event through the log to
 * the recorder.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/AppDomain.h"
#include "managed/engine/Logging/Tests/LoggingTestSupport.h"
#include "managed/engine/Logging/UnhandledExceptionHandler.h"

// This file's own names: its test program compiles as one unit.
namespace UnhandledExceptionHandlerTestsFile
{

using VezozEngine::Debug;

namespace
{
    // The null flags are kept beside the texts because a null string is recorded as empty text,
    // which would otherwise look the same as a real empty one.
    struct Sent
    {
        bool typeNull, messageNull, stackNull;
        std::string type, message, stack;
    };
    std::vector<Sent> s_Sent;

    // Stands in for the engine's crash report, which would stop the process.
    void RecordUnhandled(mrt::String* type, mrt::String* message, mrt::String* stack)
    {
        auto text = [](mrt::String* s) { return s ? s->ToUtf8() : std::string(); };
        s_Sent.push_back(Sent{type == nullptr, message == nullptr, stack == nullptr, text(type), text(message), text(stack)});
    }

    class UnhandledExceptions : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The full managed signature is the key under which the native function is found, so
            // it must match the declared parameters.
            mrt::RegisterInternalCall(
                "VezozEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)",
                &RecordUnhandled);
            // Once per process, as the engine does.
            VezozEngine::UnhandledExceptionHandler::RegisterUECatcher();
        }
        void SetUp() override
        {
            s_Sent.clear();
            // The default logger is shared by the whole process, so its handler is kept here and
            // put back in TearDown.
            previous = Debug::get_defaultLogger()->get_logHandler();
            handler = mrt::New<LoggingTest::RecordingHandler>();
            Debug::get_defaultLogger()->set_logHandler(mrt::Ref<VezozEngine::ILogHandler>(handler));
        }
        void TearDown() override { Debug::get_defaultLogger()->set_logHandler(previous); }

        mrt::Ref<VezozEngine::ILogHandler> previous;
        mrt::Ref<LoggingTest::RecordingHandler> handler;
    };
}

TEST_F(UnhandledExceptions, TheChainIsLoggedOutermostFirstThenHandedToTheEngine)
{
    mrt::Ref<mrt::Exception> innermost = mrt::New<mrt::InvalidOperationException>(mrt::Str("innermost"));
    mrt::Ref<mrt::Exception> middle = mrt::New<mrt::Exception>(mrt::Str("middle"), innermost);
    mrt::Ref<mrt::Exception> outer = mrt::New<mrt::Exception>(mrt::Str("outer"), middle);
    outer->SetStackTrace(mrt::Str("Game.Outer:Run()"));
    mrt::AppDomain::get_CurrentDomain()->RaiseUnhandledException(outer, true);
    // Three linked exceptions give three log calls, but the crash report below is sent once and
    // describes only the outermost one.
    ASSERT_EQ(handler->calls.size(), 3u);
    EXPECT_EQ(handler->calls[0].exception, outer);
    EXPECT_EQ(handler->calls[1].exception, middle);
    EXPECT_EQ(handler->calls[2].exception, innermost);
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].type, "Exception");
    EXPECT_EQ(s_Sent[0].message, "outer");
    EXPECT_EQ(s_Sent[0].stack, "Game.Outer:Run()");
}

TEST_F(UnhandledExceptions, ANonExceptionObjectSendsThreeNullsWithoutLogging)
{
    // Any managed object can be raised, not just an exception. The report still goes out, with
    // nulls in place of the details.
    mrt::AppDomain::get_CurrentDomain()->RaiseUnhandledException(mrt::Str("not an exception"), true);
    EXPECT_TRUE(handler->calls.empty());
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_TRUE(s_Sent[0].typeNull && s_Sent[0].messageNull && s_Sent[0].stackNull);
}

}  // namespace UnhandledExceptionHandlerTestsFile
