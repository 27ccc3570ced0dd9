/*
 * Turns failed checks into either a logged assertion or a raised AssertionError. The AreEqual
 * forms compare, have AssertionMessages build the text and hand it to Fail, which picks the
 * outcome from the static raiseErrors flag. A user message travels separately from the failure
 * text down to Fail, because the two outcomes join them in opposite orders.
 */
#include "managed/engine/Assertions/Assert.h"

#include "managed/engine/Debug.h"
#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine::Assertions
{
    namespace
    {
        constexpr char16_t kDefaultFailure[] = u"Assertion failed.";
        constexpr char16_t kLeadingText[] = u"Assertion failure.";
        constexpr char16_t kExpectedLabel[] = u"Expected:";
        constexpr char16_t kNegation[] = u"not ";
        constexpr char16_t kEqualOperator[] = u"==";
        constexpr char16_t kUnequalOperator[] = u"!=";
        constexpr char16_t kMessageFormat[] = u"{0} {1}";
        constexpr char16_t kExpectedFormat[] = u"{0}{1}{2} {3}";
        constexpr char16_t kEqualityFormat[] = u"Values are {0}equal.";
        constexpr char16_t kComparisonFormat[] = u"{0} {2} {1}";
        constexpr char16_t kLineSeparator[] = u"\n";

        mrt::Ref<mrt::String> Joined(const mrt::Ref<mrt::String>& first, const mrt::Ref<mrt::String>& second)
        {
            return VezozString::Format(u"{0}\n{1}", {first, second});
        }
    }

    mrt::Ref<mrt::String> AssertionError::GetMessage() const
    {
        // The qualified call reaches the base version; an unqualified one would call this override
        // again without end.
        mrt::Ref<mrt::String> message = mrt::Exception::GetMessage();
        return userMessage ? Joined(message, userMessage) : message;
    }

    void AssertionError::Bind(mrt::ClassBuilder<AssertionError>& c) { c.Field("userMessage", &AssertionError::userMessage).Private(); }

    mrt::Ref<mrt::String> AssertionMessages::GetMessage(const mrt::Ref<mrt::String>& failureMessage)
    {
        // Every message built here gets its lead from this overload: "X" becomes "Assertion
        // failure. X".
        return VezozString::Format(kMessageFormat, {kLeadingText, failureMessage});
    }

    mrt::Ref<mrt::String> AssertionMessages::GetMessage(const mrt::Ref<mrt::String>& failureMessage, const mrt::Ref<mrt::String>& expected)
    {
        // With "Values are not equal." and "4 == 3" the inner text is "Values are not equal.", a
        // line feed, then "Expected: 4 == 3". The one-argument overload then puts the lead before
        // it.
        return GetMessage(VezozString::Format(kExpectedFormat, {failureMessage, kLineSeparator, kExpectedLabel, expected}));
    }

    mrt::Ref<mrt::String> AssertionMessages::GetEqualityMessage(const mrt::Ref<mrt::Object>& actual, const mrt::Ref<mrt::Object>& expected,
                                                                bool expectEqual)
    {
        // The sentence tells what was found and the operator what was wanted, so they point
        // opposite ways: expectEqual true gives "not equal" with "==", false gives "equal" with
        // "!=".
        const mrt::Ref<mrt::String> failure = VezozString::Format(kEqualityFormat, {expectEqual ? kNegation : u""});
        const mrt::Ref<mrt::String> comparison =
            VezozString::Format(kComparisonFormat, {actual, expected, expectEqual ? kEqualOperator : kUnequalOperator});
        return GetMessage(failure, comparison);
    }

    void Assert::Fail(const mrt::Ref<mrt::String>& message, const mrt::Ref<mrt::String>& userMessage)
    {
        // IsDebuggerAttached returns false, so raiseErrors alone decides. The default text is
        // filled in on the logging path only; a null message goes into the exception as it is.
        if (!IsDebuggerAttached() && !raiseErrors)
        {
            mrt::Ref<mrt::String> text = message ? message : mrt::Str(kDefaultFailure);
            if (userMessage)
                text = Joined(userMessage, text);
            Debug::LogAssertion(text);
            return;
        }
        mrt::Throw<AssertionError>(message, userMessage);
    }

    void Assert::AreEqual(const mrt::Ref<VezozEngine::Object>& expected, const mrt::Ref<VezozEngine::Object>& actual,
                          const mrt::Ref<mrt::String>& message)
    {
        // Asked through the engine's operator and not by comparing references, which would tell a
        // destroyed peer from null and fail the check.
        if (VezozEngine::Object::op_Inequality(actual, expected))
            Fail(AssertionMessages::GetEqualityMessage(actual, expected, true), message);
    }

    void Assert::AreEqual(int32_t expected, int32_t actual)
    {
        if (expected == actual)
            return;
        // The explicit template argument selects the generic form, which compares once more with
        // the default equality and boxes both values for the message.
        AreEqual<int32_t>(expected, actual, nullptr);
    }

    void Assert::Bind(mrt::ClassBuilder<Assert>& c) { c.StaticField("raiseErrors", &Assert::raiseErrors); }

    void RegisterAssertionClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<AssertionError>("VezozEngine.Assertions", "AssertionError");
        coreModule.Register<AssertionMessages>("VezozEngine.Assertions", "AssertionMessages");
        coreModule.Register<Assert>("VezozEngine.Assertions", "Assert");
    }
}
