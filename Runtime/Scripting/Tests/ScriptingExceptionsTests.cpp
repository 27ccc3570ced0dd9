/*
 * Tests the functions that create managed exceptions and those that raise them. Creation is
 * checked for class and formatted message, including text that must not be read as a format and
 * text longer than the buffer. Raising is checked through a managed invoke, which catches the
 * exception and hands it back as a native caller would receive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingExceptionsTestsFile
{

using namespace ScriptingTest;

namespace
{
    std::string MessageOf(const ScriptingExceptionPtr& e)
    {
        return e ? mrt::ToUtf8(e->GetMessage()) : std::string("<none>");
    }

    // What a binding does: raise, and let the managed caller catch.
    ScriptingExceptionPtr Caught(void (*raise)())
    {
        // Stays null if raise returns normally, which lets a test tell "nothing was raised" from a
        // wrong exception.
        ScriptingExceptionPtr exception;
        mrt::Invoke(raise, &exception);
        return exception;
    }
}

TEST(ScriptingExceptionsTests, CreatedExceptionsHaveTheirClassesAndFormattedMessages)
{
    struct Case
    {
        ScriptingExceptionPtr exception;
        ScriptingClassPtr klass;
        std::string message;
    };
    // CreateManagedException looks its class up by namespace and name, while the other functions
    // imply theirs. The last case takes no text and must give an empty message.
    const Case cases[] = {
        {CreateArgumentException("bad %s at %d", "index", 3), mrt::TypeOf<mrt::ArgumentException>::Get(), "bad index at 3"},
        {CreateNullReferenceExceptionFormat("no %s", "target"), mrt::TypeOf<mrt::NullReferenceException>::Get(), "no target"},
        {CreateInvalidOperationException("busy"), mrt::TypeOf<mrt::InvalidOperationException>::Get(), "busy"},
        {CreateIndexOutOfRangeException("%d of %d", 5, 4), mrt::TypeOf<mrt::IndexOutOfRangeException>::Get(), "5 of 4"},
        {CreateManagedException("System", "FormatException", "%.2f", 1.5), mrt::TypeOf<mrt::FormatException>::Get(), "1.50"},
        {CreateVezozException("engine %s", "failure"), mrt::TypeOf<VezozException>::Get(), "engine failure"},
        {CreateNullReferenceException(), mrt::TypeOf<mrt::NullReferenceException>::Get(), ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.exception) << c.message;
        EXPECT_EQ(c.exception->GetClass(), c.klass) << c.message;
        EXPECT_EQ(MessageOf(c.exception), c.message);
    }
    // The argument here is the name of the parameter and not a message, so it is read back through
    // GetParamName.
    ScriptingExceptionPtr null = CreateArgumentNullException("target");
    EXPECT_TRUE(mrt::Is<mrt::ArgumentNullException>(null));
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::ArgumentNullException>(null)->GetParamName()), "target");
}

// The counter used at the end counts the arguments that conversions consume: %s takes one, %*d
// takes a width and a value, and %% takes none, which makes 3. It answers -1 for %n and for a
// percent sign with nothing after it.
TEST(ScriptingExceptionsTests, OutsideTextIsNeverAFormat)
{
    // Text from managed code goes through "%s": its conversions stay text.
    const char* managedText = "50% off %s%n%x";
    EXPECT_EQ(MessageOf(CreateArgumentException("%s", managedText)), managedText);
    EXPECT_EQ(MessageOf(CreateManagedExceptionWithMessage("System", "ArgumentException", managedText)), managedText);
    EXPECT_EQ(MessageOf(CreateArgumentException("100%% sure")), "100% sure");
    // A literal whose conversions do not match its arguments, or that writes
    // through "%n", does not compile: CreateArgumentException("%s") and
    // CreateArgumentException("%n", &count) are rejected at compile time.
    static_assert(scripting_detail::CountFormatConversions("%s %*d %%") == 3);
    static_assert(scripting_detail::CountFormatConversions("%n") == -1);
    static_assert(scripting_detail::CountFormatConversions("trailing %") == -1);
}

TEST(ScriptingExceptionsTests, LongMessagesAreCutToTheBuffer)
{
    // The 6000 characters exceed the message buffer. The result has 5119, which leaves one of 5120
    // bytes for the terminating zero.
    const std::string text(6000, 'x');
    ScriptingExceptionPtr e = CreateArgumentException("%s", text.c_str());
    EXPECT_EQ(MessageOf(e), std::string(5119, 'x'));
}

TEST(ScriptingExceptionsTests, RaisedExceptionsReachTheManagedCaller)
{
    // The lambdas capture nothing, so they convert to the plain function pointer that Caught
    // takes.
    ScriptingExceptionPtr e = Caught([] { RaiseIfNull(static_cast<int*>(nullptr)); });
    EXPECT_TRUE(mrt::Is<mrt::NullReferenceException>(e));
    EXPECT_EQ(MessageOf(e), "(null)");

    int value = 0;
    // A pointer that is not null comes back unchanged, so the check can be used inside an
    // expression.
    EXPECT_EQ(RaiseIfNull(&value), &value);

    e = Caught([] { RaiseArgumentException("value %d", 7); });
    EXPECT_TRUE(mrt::Is<mrt::ArgumentException>(e));
    EXPECT_EQ(MessageOf(e), "value 7");
    e = Caught([] { RaiseSystemException("NotSupportedException", "no"); });
    EXPECT_TRUE(mrt::Is<mrt::NotSupportedException>(e));
    // An empty exception pointer still raises something: the caller gets a NullReferenceException
    // and does not carry on as if nothing had happened.
    e = Caught([] { RaiseScriptingException(ScriptingExceptionPtr()); });
    EXPECT_TRUE(mrt::Is<mrt::NullReferenceException>(e));
}

}  // namespace ScriptingExceptionsTestsFile
