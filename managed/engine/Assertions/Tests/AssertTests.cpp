/*
 * Checks the assertion classes and the listener argument check against a started engine. The
 * Assertions fixture hooks the engine log for the length of each test and collects what arrives,
 * so a test tells a logged failure from a passed check by the size of log. Raised failures are
 * caught as Throwable and examined through the exception object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "managed/engine/Assertions/Assert.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

using VezozEngine::Assertions::Assert;
using VezozEngine::Assertions::AssertionError;
using VezozEngine::Assertions::AssertionMessages;

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        AddEngineAssemblies(options);
    }
    // At namespace scope, so it is constructed before main runs the tests.
    const EngineTestSetup s_Setup(&FillOptions);

    struct Logged
    {
        std::string text;
        LogType type;
    };

    class Assertions : public ::testing::Test
    {
    protected:
        // The fixture itself is the callback's user pointer, so TearDown has to unregister the
        // same pair before the fixture is destroyed.
        void SetUp() override { RegisterLogCallback(&Capture, this); }
        void TearDown() override
        {
            UnregisterLogCallback(&Capture, this);
            // The flag is static and would otherwise carry over into the tests that follow.
            Assert::raiseErrors = false;
        }
        static void Capture(void* user, const LogEntry& entry, LogType type, bool)
        {
            // Copies the text, so a record does not depend on the entry after the callback
            // returns. A null message is recorded as an empty string.
            static_cast<Assertions*>(user)->log.push_back(Logged{entry.message ? entry.message : "", type});
        }
        std::vector<Logged> log;
    };

    // Shows null as "<null>", which keeps it apart from an empty string in comparisons.
    std::string Text(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }
}

TEST_F(Assertions, FailLogsAsAnAssertionWithTheUserMessageFirst)
{
    Assert::Fail(nullptr, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, kLogTypeAssert);
    EXPECT_EQ(log[0].text, "Assertion failed.") << "the default failure text";

    log.clear();
    Assert::Fail(mrt::Str("m"), mrt::Str("u"));
    ASSERT_EQ(log.size(), 1u);
    // The log puts the user's "u" before "m"; the raised form in the next test has them the other
    // way round.
    EXPECT_EQ(log[0].text, "u\nm");
    EXPECT_EQ(log[0].type, kLogTypeAssert);
}

TEST_F(Assertions, WithRaiseErrorsFailRaisesWithTheMessageFirst)
{
    Assert::raiseErrors = true;
    try
    {
        Assert::Fail(mrt::Str("m"), mrt::Str("u"));
        FAIL() << "no AssertionError";
    }
    catch (const AssertionError::Throwable& e)
    {
        EXPECT_EQ(Text(e.Get()->GetMessage()), "m\nu");
        EXPECT_EQ(Text(e.Get()->userMessage), "u");
    }
    EXPECT_TRUE(log.empty()) << "raised, not logged";

    // Without a user message the message stands alone.
    try
    {
        Assert::Fail(mrt::Str("m"), nullptr);
    }
    catch (const AssertionError::Throwable& e)
    {
        EXPECT_EQ(Text(e.Get()->GetMessage()), "m");
    }
}

TEST_F(Assertions, IntegerEqualityLogsOneEqualityMessage)
{
    Assert::AreEqual(3, 3);
    EXPECT_TRUE(log.empty());

    Assert::AreEqual(3, 4);
    ASSERT_EQ(log.size(), 1u);
    const std::string expected = Text(AssertionMessages::GetEqualityMessage(mrt::BoxValue(4), mrt::BoxValue(3), true));
    EXPECT_EQ(log[0].text, expected);
    // Pins the wording to a literal, since the check before it would still hold if the format
    // changed on both sides.
    EXPECT_EQ(expected, "Assertion failure. Values are not equal.\nExpected: 4 == 3") << "actual first, then expected";
    EXPECT_EQ(Text(AssertionMessages::GetEqualityMessage(mrt::BoxValue(1), mrt::BoxValue(2), false)),
              "Assertion failure. Values are equal.\nExpected: 1 != 2");
}

TEST_F(Assertions, GenericEqualityAsksTheComparerWithActualFirst)
{
    std::vector<std::pair<int, int>> asked;
    // Answers unequal whatever it is given, so the failure path runs and the recorded pair shows
    // the argument order.
    auto comparer = [&](const int32_t& a, const int32_t& b) {
        asked.emplace_back(a, b);
        return false;
    };
    Assert::AreEqual<int32_t>(1, 2, mrt::Str("u"), &comparer);
    ASSERT_EQ(asked.size(), 1u);
    // Expected is 1 and actual is 2, so the comparer sees (2, 1).
    EXPECT_EQ(asked[0], std::make_pair(2, 1));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("2 == 1"), std::string::npos) << log[0].text;
    // A reverse search from position 0 can match at the very start only.
    EXPECT_EQ(log[0].text.rfind("u\n", 0), 0u) << "the user message leads";

    // A typed null, because the comparer type cannot be deduced from a bare nullptr. The values
    // passed are equal, which shows that the null check comes before the comparison.
    const decltype(comparer)* none = nullptr;
    EXPECT_THROW(Assert::AreEqual<int32_t>(1, 1, nullptr, none), mrt::NullReferenceException::Throwable);
}

TEST_F(Assertions, ADestroyedEngineObjectEqualsNull)
{
    // A peer whose native object is gone.
    const mrt::Ref<VezozEngine::GameObject> gone = mrt::New<VezozEngine::GameObject>();
    // Both orders are tried, so neither side may treat the destroyed peer differently.
    Assert::AreEqual(mrt::Ref<VezozEngine::Object>(), mrt::Ref<VezozEngine::Object>(gone), nullptr);
    Assert::AreEqual(mrt::Ref<VezozEngine::Object>(gone), mrt::Ref<VezozEngine::Object>(), nullptr);
    // The generic form takes the engine-object path for engine-object types.
    Assert::AreEqual<mrt::Ref<VezozEngine::GameObject>>(nullptr, gone, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(Assertions, InvalidListenerArgumentsAreRefusedButNullPasses)
{
    using VezozEngine::Events::BaseInvokableCall;
    EXPECT_NO_THROW(BaseInvokableCall::ThrowOnInvalidArg<int32_t>(nullptr)) << "null passes for a value type";
    EXPECT_NO_THROW(BaseInvokableCall::ThrowOnInvalidArg<int32_t>(mrt::BoxValue(int32_t(5))));
    EXPECT_NO_THROW(BaseInvokableCall::ThrowOnInvalidArg<mrt::Ref<mrt::String>>(mrt::Str("s")));
    EXPECT_THROW(BaseInvokableCall::ThrowOnInvalidArg<int32_t>(mrt::Str("five")), mrt::ArgumentException::Throwable);
    // A boxed float is no string, so a reference type is checked as strictly as a value type.
    EXPECT_THROW(BaseInvokableCall::ThrowOnInvalidArg<mrt::Ref<mrt::String>>(mrt::BoxValue(1.5f)), mrt::ArgumentException::Throwable);
}
