/*
 * Checks that the managed print turns any object, null included, into a plain log message, by
 * collecting log entries through a callback and comparing their text and mode.
 */
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace
{
    struct PrintedEntry
    {
        std::string message;
        uint32_t mode;
    };
    void Capture(void* userData, const LogEntry& entry, LogType, bool)
    {
        // The pointer is the vector given at registration. Text and mode are copied, so they can
        // be checked after the callback returns.
        static_cast<std::vector<PrintedEntry>*>(userData)->push_back({entry.message, entry.mode});
    }

    class Print : public EngineTest::EngineFixture
    {
    };
}

TEST_F(Print, WritesAPlainLogMessageOfAnyObjectNullIncluded)
{
    std::vector<PrintedEntry> logged;
    RegisterLogCallback(&Capture, &logged);
    VezozEngine::MonoBehaviour::print(mrt::String::FromUtf8("hello"));
    VezozEngine::MonoBehaviour::print(mrt::Ref<mrt::Object>());
    VezozEngine::MonoBehaviour::print(mrt::New<mrt::Box<double>>(1.5));
    // Done before the first assertion, which may leave the test early: a callback still registered
    // would write into a vector that no longer exists.
    UnregisterLogCallback(&Capture, &logged);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].message, "hello");
    EXPECT_EQ(logged[1].message, "Null");
    EXPECT_EQ(logged[2].message, "1.5") << "invariant culture";
    for (const PrintedEntry& entry : logged)
        EXPECT_TRUE(entry.mode & kLogModeScriptingLog) << entry.message;
}
