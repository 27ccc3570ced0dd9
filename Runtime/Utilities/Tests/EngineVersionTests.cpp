/*
 * Pins how version texts are parsed, how versions are ordered, which constant texts the engine
 * reports, and how the startup clock begins. The fixture hooks the log around each of its tests,
 * so a parse can be judged by the fields it returns and by the messages it logs. The capture
 * function and the tests share one message vector, so a test that counts messages per case has to
 * empty it itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    std::vector<std::string> g_Messages;

    // The callback is registered without a user pointer, so it has nowhere but a namespace-level
    // vector to put its messages.
    void CaptureLog(const LogEntry& entry, LogType, bool)
    {
        g_Messages.emplace_back(entry.message);
    }

    class EngineVersionFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Emptied before the hook goes in, so messages left by an earlier test are not
            // counted.
            g_Messages.clear();
            RegisterLogCallback(CaptureLog);
        }
        void TearDown() override { UnregisterLogCallback(CaptureLog); }
    };

    EngineVersion V(int a, int b, int c, int t, int n)
    {
        EngineVersion v;
        v.major = a;
        v.minor = b;
        v.patch = c;
        v.releaseType = t;
        v.releaseNumber = n;
        return v;
    }
}

// GoogleTest finds this through argument-dependent lookup and prints the five fields when a
// comparison fails.
inline void PrintTo(const EngineVersion& v, std::ostream* os)
{
    *os << "{" << v.major << ", " << v.minor << ", " << v.patch << ", " << v.releaseType << ", " << v.releaseNumber << "}";
}

TEST_F(EngineVersionFixture, ParseWellFormedTexts)
{
    struct Case
    {
        const char* text;
        EngineVersion expected;
    };
    // The letters a, b, f, p and x become 0 to 4. A text that ends before its letter gets 2, the
    // value of f, as "6" and "" show. The 7 in "6.4.24x7" is not kept.
    const Case cases[] = {
        {"6.4.24f1", V(6, 4, 24, 2, 1)},
        {"6", V(6, 0, 0, 2, 0)},
        {"6.4.24x7", V(6, 4, 24, 4, 0)},
        {"6.4.24F1", V(6, 4, 24, 2, 1)},
        {"2018.4.24p3", V(2018, 4, 24, 3, 3)},
        {"5.0.0a1", V(5, 0, 0, 0, 1)},
        {"1.2.3b", V(1, 2, 3, 1, 0)},
        {"", V(0, 0, 0, 2, 0)},
    };
    for (const Case& c : cases)
    {
        EngineVersion v = EngineVersion::Parse(c.text);
        EXPECT_EQ(c.expected, v) << c.text;
    }
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(EngineVersionFixture, ParseReportsTheFaultAndKeepsLaterFieldsZero)
{
    struct Case
    {
        const char* text;
        EngineVersion expected;
        const char* message;
    };
    // Fields read before the fault stay, but the release type is 0 here: "6-4" gives {6, 0, 0, 0,
    // 0}, while a plain "6" ends with type 2.
    const Case cases[] = {
        {"6-4", V(6, 0, 0, 0, 0), "Invalid version provided - separator (.) or end of string expected, got -"},
        {"v6", V(0, 0, 0, 0, 0), "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
        {"6.4.24q1", V(6, 4, 24, 0, 0), "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"6.4.a", V(6, 4, 0, 0, 0), "Invalid version provided - number digit(0 - 9) or end of string expected, got a"},
    };
    for (const Case& c : cases)
    {
        g_Messages.clear();
        EngineVersion v = EngineVersion::Parse(c.text);
        EXPECT_EQ(c.expected, v) << c.text;
        // Stops the test unless there is exactly one message, since the next line indexes it.
        ASSERT_EQ(1u, g_Messages.size()) << c.text;
        EXPECT_EQ(c.message, g_Messages[0]);
    }
}

TEST_F(EngineVersionFixture, LessComparesFieldsInOrder)
{
    struct Case
    {
        EngineVersion a, b;
        bool less;
    };
    // The first differing field decides: 5.9.9 sorts before 6.0.0 although its later fields are
    // larger. The equal pair checks that the order is strict.
    const Case cases[] = {
        {V(2018, 4, 24, 2, 1), V(2018, 4, 24, 3, 0), true},  // 'p' sorts after 'f'
        {V(2018, 4, 24, 3, 0), V(2018, 4, 24, 2, 1), false},
        {V(6, 4, 24, 2, 1), V(6, 4, 24, 2, 1), false},
        {V(5, 9, 9, 4, 9), V(6, 0, 0, 0, 0), true},
        {V(6, 4, 23, 4, 0), V(6, 4, 24, 0, 0), true},
        {V(6, 4, 24, 2, 1), V(6, 4, 24, 2, 2), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.less, EngineVersion::Less(c.a, c.b));

    EXPECT_TRUE(EngineVersion::Less(EngineVersion::Parse("4.7.2f1"), EngineVersion::Parse("5.0.0a1")));
    EXPECT_FALSE(EngineVersion::Less(EngineVersion::Parse(GetEngineVersionRevisionString()), EngineVersion::Parse("5.0.0a1")));
}

TEST(EngineVersionTexts, Constants)
{
    EXPECT_STREQ("6.4.24f1 (5e0c2b7d41a8)", GetEngineVersionString());
    EXPECT_STREQ("6.4/staging", GetEngineBranchString());
    EXPECT_STREQ("6.4.24f1_5e0c2b7d41a8", GetEngineVersionRevisionString());
}

TEST(TimeSinceStartup, FirstCallIsZeroThenGrows)
{
    // Exactly zero is expected, so this must be the first call in the process; a test that calls
    // the clock earlier would break it.
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    double later = GetTimeSinceStartup();
    // Two quick calls may read the same time, so equality with zero is allowed.
    EXPECT_GE(later, 0.0);
    EXPECT_LT(later, 60.0);
}
