/*
 * Tests the logger's filtering and text conversion with a RecordingHandler in place of the engine,
 * so that calls which pass can be counted and read back. The Logger helper gives a test its own
 * logger and handler, which keeps filter and enabled changes from leaking into other tests.
 */
#include <gtest/gtest.h>

#include "managed/engine/Logging/DebugLogger.h"
#include "managed/engine/Logging/Tests/LoggingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace DebugLoggerTestsFile
{

using LoggingTest::RecordingHandler;
using VezozEngine::DebugLogger;
using LT = VezozEngine::LogType;

namespace
{
    // The handler must stand before the logger: members are initialised in this order, and the
    // logger is built from the handler. Both refer to the same object, so what goes through the
    // logger shows up in handler->calls.
    struct Logger
    {
        mrt::Ref<RecordingHandler> handler = mrt::New<RecordingHandler>();
        mrt::Ref<DebugLogger> logger = mrt::New<DebugLogger>(mrt::Ref<VezozEngine::ILogHandler>(handler));
    };
}

TEST(DebugLogger, StartsEnabledWithTheLogFilterOverItsHandler)
{
    Logger l;
    EXPECT_TRUE(l.logger->get_logEnabled());
    EXPECT_EQ(l.logger->get_filterLogType(), LT::Log);
    // The cast picks the ILogHandler part of the object, so that the two pointers compared have
    // the same type and address.
    EXPECT_EQ(l.logger->get_logHandler().Get(), static_cast<VezozEngine::ILogHandler*>(l.handler.Get()));
}

TEST(DebugLogger, TheFilterPassesMoreSevereTypesAndExceptionsStandApart)
{
    // Rows: filter; columns: log types 0 to 4.
    const struct
    {
        LT filter;
        bool allowed[5];
    } rows[] = {
        {LT::Error, {true, false, false, false, true}},
        {LT::Warning, {true, true, true, false, true}},
        {LT::Log, {true, true, true, true, true}},
        {LT::Exception, {false, false, false, false, true}},
    };
    // With the filter Warning (2), types 0, 1 and 2 pass by number, 3 does not, and 4 passes as
    // the exception type.
    for (const auto& row : rows)
    {
        Logger l;
        l.logger->set_filterLogType(row.filter);
        for (int32_t type = 0; type < 5; ++type)
        {
            const LT t = static_cast<LT>(type);
            EXPECT_EQ(l.logger->IsLogTypeAllowed(t), row.allowed[type]) << "filter " << int(row.filter) << " type " << type;
            l.handler->calls.clear();
            l.logger->Log(t, mrt::Str("m"));
            l.logger->LogFormat(t, nullptr, mrt::Str("{0}"), VezozEngine::LogArguments::New(1));
            // An allowed type reaches the handler twice, once through Log and once through
            // LogFormat.
            EXPECT_EQ(l.handler->calls.size(), row.allowed[type] ? 2u : 0u) << "filter " << int(row.filter) << " type " << type;
        }
        // The filter does not apply to exceptions.
        l.handler->calls.clear();
        l.logger->LogException(mrt::New<mrt::Exception>(mrt::Str("x")), nullptr);
        EXPECT_EQ(l.handler->calls.size(), 1u);
    }
}

TEST(DebugLogger, DisabledLogsNothingExceptionsIncluded)
{
    Logger l;
    l.logger->set_logEnabled(false);
    for (int32_t type = 0; type < 5; ++type)
    {
        EXPECT_FALSE(l.logger->IsLogTypeAllowed(static_cast<LT>(type)));
        l.logger->Log(static_cast<LT>(type), mrt::Str("m"));
    }
    l.logger->LogFormat(LT::Error, nullptr, mrt::Str("{0}"), VezozEngine::LogArguments::New(1));
    l.logger->LogException(mrt::New<mrt::Exception>(mrt::Str("x")), nullptr);
    // Not even a null exception reaches the handler.
    l.logger->LogException(nullptr, nullptr);
    EXPECT_TRUE(l.handler->calls.empty());
}

TEST(DebugLogger, MessagesArriveAsTheOneArgumentOfAPlainFormat)
{
    Logger l;
    mrt::Ref<VezozEngine::Object> context = mrt::New<VezozEngine::Object>();
    l.logger->Log(LT::Warning, mrt::BoxValue(1.5f));
    // As a format this text would fail for want of a second argument; it gets through because the
    // logger hands it over as the argument of "{0}".
    l.logger->Log(LT::Error, mrt::Str("{1} is not a format"), context);
    ASSERT_EQ(l.handler->calls.size(), 2u);
    EXPECT_EQ(l.handler->calls[0].type, LT::Warning);
    EXPECT_EQ(l.handler->calls[0].format, "{0}");
    // The logger has already made a string of the number, so the recorder's own ToString does not
    // decide how it is written.
    EXPECT_EQ(l.handler->calls[0].args, std::vector<std::string>{"1.5"});
    EXPECT_FALSE(l.handler->calls[0].context);
    EXPECT_EQ(l.handler->calls[1].args, std::vector<std::string>{"{1} is not a format"});
    EXPECT_EQ(l.handler->calls[1].context.Get(), context.Get());
}

TEST(DebugLogger, GetStringWritesNullNumbersAndObjects)
{
    // The fractions used are exact in binary, so rounding plays no part in the expected texts.
    const struct
    {
        mrt::Ref<mrt::Object> message;
        const char* text;
    } cases[] = {
        {nullptr, "Null"},
        {mrt::BoxValue(1.5), "1.5"},
        {mrt::BoxValue(-0.25f), "-0.25"},
        {mrt::BoxValue(int32_t(1000000)), "1000000"},
        {mrt::BoxValue(true), "True"},
        {mrt::Str("text"), "text"},
        {mrt::New<LoggingTest::Shout>(), "HEY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mrt::ToUtf8(DebugLogger::GetString(c.message)), c.text);
}

TEST(DebugLogger, AMissingHandlerFailsOnlyForMessagesThatPass)
{
    mrt::Ref<DebugLogger> logger = mrt::New<DebugLogger>(nullptr);
    logger->set_filterLogType(LT::Error);
    // Log (3) is above the filter Error (0), so this returns before the null handler is used. The
    // two calls below get as far as the handler: Error equals the filter, and exceptions skip it.
    logger->Log(LT::Log, mrt::Str("filtered before the handler is needed"));
    EXPECT_THROW(logger->Log(LT::Error, mrt::Str("m")), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(logger->LogException(mrt::New<mrt::Exception>(mrt::Str("x")), nullptr),
                 mrt::NullReferenceException::Throwable);
}

}  // namespace DebugLoggerTestsFile
