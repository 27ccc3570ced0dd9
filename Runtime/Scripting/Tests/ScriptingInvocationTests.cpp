/*
 * Tests the record that carries a call from native code into a managed method: a target, a method
 * and up to twelve arguments. Adders fill parallel arrays of values, kinds and argument pointers,
 * and an invoke passes the pointers on, stores an escaping exception in the caller's slot and logs
 * it unless logging is off. Typed and checked invokes build on the same record. The managed Probe
 * counts its calls, which shows whether a refused call really was not made.
 */
#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingInvocationTestsFile
{

using namespace ScriptingTest;

namespace
{
    class ScriptingInvocationTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A new probe for each test, so call counts from earlier tests cannot leak in.
            probe = mrt::New<Probe>();
            StackTraceUtility::s_Fail = false;
            StackTraceUtility::s_ExceptionTrace = "VezozEngine.Debug:Log (Object)\n"
                                                  "Game.Probe:Fail (Int32) [0x00012] in <filename unknown>:0\n";
        }
        ScriptingMethodPtr Method(const char* name, int32_t count)
        {
            return ScriptingFindMethodByName(mrt::TypeOf<Probe>::Get(), name, count);
        }
        mrt::Ref<Probe> probe;
    };
}

TEST_F(ScriptingInvocationTests, TwelveArgumentsOfEveryKindReachTheMethod)
{
    // The struct and the out variable are passed by address, not copied into the record, so they
    // must outlive the invocation.
    Vec v{1, 2, 3};
    auto array = mrt::Array<int32_t>::New(4);
    ScriptingStringPtr out;

    ScriptingInvocation invocation(ScriptingObjectPtr(probe), Method("Everything", 12));
    invocation.AddBoolean(true);
    invocation.AddInt(-7);
    invocation.AddFloat(2.5f);
    invocation.AddString("text");
    invocation.AddObject(ScriptingObjectPtr(probe));
    invocation.AddStruct(&v);
    invocation.AddArray(array);
    invocation.AddEnum(static_cast<int32_t>(Kind::B));
    // Minus 2 to the power 40, too large for 32 bits: it arrives as -1099511627776 only if the
    // whole 64-bit value is passed.
    invocation.AddInt64(-(int64_t(1) << 40));
    invocation.AddIntPtr(reinterpret_cast<void*>(0x1234));
    invocation.AddUInt64(~uint64_t(0));
    invocation.AddOutArgument(&out);
    ASSERT_EQ(invocation.argumentCount, 12);

    // The kinds are not consecutive: none of these twelve adders gives kind 3.
    const int32_t expectedKinds[12] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(invocation.argumentKinds[i], expectedKinds[i]) << i;
    // Value kinds point at their own slots, references are passed as themselves.
    EXPECT_EQ(invocation.arguments[1], &invocation.values[1]);
    EXPECT_EQ(invocation.arguments[4], probe.Get());
    EXPECT_EQ(invocation.arguments[5], &v);
    EXPECT_EQ(invocation.arguments[11], &out);

    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    EXPECT_FALSE(exception);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->seen, "True -7 2.5 text 1 6 4 2 -1099511627776 1 18446744073709551615");
    // The method wrote through the address given to AddOutArgument, so the result appears in the
    // caller's own variable.
    EXPECT_EQ(mrt::ToUtf8(out), "filled");
}

TEST_F(ScriptingInvocationTests, AThirteenthArgumentIsRefusedAndTheCallIsNotMade)
{
    LogCapture log;
    ScriptingInvocation invocation(ScriptingObjectPtr(probe), Method("One", 1));
    // Thirteen integers for twelve slots: 0 to 11 are stored, and the one with value 12 is
    // refused.
    for (int i = 0; i < 13; ++i)
        invocation.AddInt(i);
    invocation.AddString("fourteenth");
#if defined(VZ_ASSERTIONS_OFF)
    // The Release build has no assertion: the error alone tells.
    const size_t asserts = 0;
#else
    const size_t asserts = 1;
    ASSERT_FALSE(log.entries.empty());
    EXPECT_NE(log.entries[0].mode & kLogModeAssert, 0u);
#endif
    // The refusal is reported once. The string added as a fourteenth argument leaves no further
    // entry.
    ASSERT_EQ(log.entries.size(), asserts + 1);
    EXPECT_NE(log.entries[asserts].mode & kLogModeError, 0u);
    // The last valid slot still points at its own value, so the refused arguments did not
    // overwrite it.
    EXPECT_EQ(invocation.arguments[11], &invocation.values[11]);

    ScriptingExceptionPtr exception;
    EXPECT_FALSE(invocation.Invoke(&exception));
    EXPECT_EQ(probe->calls, 0);
    // Invoke adds one more entry for the call it declined. The probe's count of 0 shows that the
    // method was not run with the arguments that did fit.
    EXPECT_EQ(log.entries.size(), asserts + 2);
}

TEST_F(ScriptingInvocationTests, AnEscapingExceptionFillsTheSlotAndIsLoggedOnce)
{
    {
        LogCapture log;
        ScriptingInvocation invocation(ScriptingObjectPtr(probe), Method("Fail", 1));
        // This ID ends up in the log entry, which ties the exception to an object.
        invocation.objectInstanceIDContextForException = 42;
        invocation.AddInt(1);
        ScriptingExceptionPtr exception;
        EXPECT_FALSE(invocation.Invoke(&exception));
        ASSERT_TRUE(exception);
        EXPECT_TRUE(mrt::Is<mrt::InvalidOperationException>(exception));

        ASSERT_EQ(log.entries.size(), 1u);
        const CapturedLog& e = log.entries[0];
        EXPECT_EQ(e.mode, 0x420100u);
        EXPECT_EQ(e.message, "InvalidOperationException: first failure");
        EXPECT_EQ(e.className, "InvalidOperationException");
        EXPECT_EQ(e.stackTrace, StackTraceUtility::s_ExceptionTrace);
        // The raw trace is kept as it was, while the stripped one loses "[0x00012] in <filename
        // unknown>:0". The engine frame stays, since it is the last of its run.
        EXPECT_EQ(e.strippedStackTrace, "VezozEngine.Debug:Log (Object)\nGame.Probe:Fail (Int32)\n");
        EXPECT_EQ(e.file, "currently not available on du2ved");
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(e.instanceID, 42);
    }
    {
        // A caller that handles the exception itself turns logging off.
        LogCapture log;
        // This constructor takes a method name and finds the method through the target.
        ScriptingInvocation invocation(ScriptingObjectPtr(probe), "Fail");
        invocation.logException = false;
        invocation.AddInt(2);
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
        EXPECT_TRUE(exception);
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(ScriptingInvocationTests, NothingEscapesIntoNativeCode)
{
    LogCapture log;
    // A null method, a missing target and too few arguments all come back in the slot.
    ScriptingExceptionPtr exception;
    // The cast selects the constructor that takes a method.
    ScriptingInvocation nullMethod(static_cast<ScriptingMethodPtr>(nullptr));
    EXPECT_FALSE(nullMethod.Invoke(&exception));
    EXPECT_TRUE(exception);

    ScriptingInvocation noTarget(Method("One", 1));
    noTarget.AddInt(1);
    // The slot still holds the exception of the call before, and this call has to replace it.
    EXPECT_FALSE(noTarget.Invoke(&exception));
    EXPECT_TRUE(mrt::Is<mrt::NullReferenceException>(exception));

    ScriptingInvocation tooFew(ScriptingObjectPtr(probe), Method("One", 1));
    // The caller may pass no slot. The exception is then seen in the log alone, as the third
    // entry.
    EXPECT_FALSE(tooFew.Invoke(nullptr));
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(log.entries.size(), 3u);
}

TEST_F(ScriptingInvocationTests, TypedResults)
{
    ScriptingExceptionPtr exception;
    // Add needs no target, so the record is built from the method alone.
    ScriptingInvocation add(Method("Add", 2));
    add.AddInt(40);
    add.AddInt(2);
    EXPECT_EQ(add.InvokeInt(&exception), 42);

    ScriptingInvocation positive(ScriptingObjectPtr(probe), Method("IsPositive", 1));
    positive.AddInt(5);
    EXPECT_TRUE(positive.InvokeBool(&exception));
    ScriptingInvocation negative(ScriptingObjectPtr(probe), Method("IsPositive", 1));
    negative.AddInt(-5);
    EXPECT_FALSE(negative.InvokeBool(&exception));

    ScriptingInvocation name(ScriptingObjectPtr(probe), Method("Name", 0));
    EXPECT_EQ(mrt::ToUtf8(name.InvokeString(&exception)), "probe");

    ScriptingInvocation failing(ScriptingObjectPtr(probe), Method("Fail", 1));
    failing.logException = false;
    failing.AddInt(1);
    // A failed call answers false, just as a method returning false does. The exception slot is
    // what tells the two apart.
    EXPECT_FALSE(failing.InvokeBool(&exception));
    EXPECT_TRUE(exception);
}

TEST_F(ScriptingInvocationTests, ValueTypeTargetIsCalledThroughItsData)
{
    Vec v{1, 2, 3};
    ScriptingInvocation scale(mrt::TypeOf<Vec>::Get()->FindMethod("Scale", 1));
    // The target is the address of the struct itself and not a boxed copy, so Scale changes v in
    // place: 1 * 2 = 2 and 3 * 2 = 6.
    scale.valueTarget = &v;
    scale.AddFloat(2);
    ScriptingExceptionPtr exception;
    scale.Invoke(&exception);
    EXPECT_FALSE(exception);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.z, 6);
}

TEST_F(ScriptingInvocationTests, CheckedInvokeRefusesAWrongCountUntilAdjusted)
{
    LogCapture log;
    ScriptingInvocation invocation(ScriptingObjectPtr(probe), Method("One", 1));
    invocation.AddInt(1);
    invocation.AddString("extra");
    // One takes a single argument but two were added, so the checked invoke returns null without
    // calling or logging. AdjustArgumentCount then cuts the count to what the method takes, and
    // the same record can be invoked.
    EXPECT_FALSE(invocation.InvokeChecked(nullptr));
    EXPECT_EQ(probe->calls, 0);

    invocation.AdjustArgumentCount();
    EXPECT_EQ(invocation.argumentCount, 1);
    ScriptingObjectPtr result = invocation.InvokeChecked(nullptr);
    ASSERT_TRUE(result);
    // The result comes back boxed, so it has to be unboxed to the exact type.
    EXPECT_EQ(mrt::Unbox<int32_t>(result), 2);
    EXPECT_TRUE(log.entries.empty());

    ScriptingInvocation none(static_cast<ScriptingMethodPtr>(nullptr));
    EXPECT_FALSE(none.InvokeChecked(nullptr));
    // Unlike a wrong argument count, a null method is logged.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Failed to call function because it was null");
}

TEST_F(ScriptingInvocationTests, CopiedArgumentsOwnTheirValues)
{
    // The method is never invoked here, so three of its twelve arguments are enough to test
    // copying.
    ScriptingInvocation source(ScriptingObjectPtr(probe), Method("Everything", 12));
    source.AddBoolean(true);
    source.AddInt(9);
    source.AddString("kept");
    source.values[0] = 0x0101; // only a low byte of exactly 1 copies as true
    {
        ScriptingInvocation copy(source);
        EXPECT_EQ(copy.argumentCount, 3);
        // The copy must point at its own slot. A pointer taken over from the source would show
        // later changes there and dangle once the source is gone.
        EXPECT_EQ(copy.arguments[1], &copy.values[1]);
        EXPECT_EQ(copy.values[0], 1u);
        EXPECT_EQ(copy.values[1], source.values[1]);
        // References are not cloned: both records point at the same string.
        EXPECT_EQ(copy.arguments[2], source.arguments[2]);
        // Copying a record onto itself must leave it whole, without clearing the arguments before
        // they are read.
        ScriptingInvocation::CopyArguments(copy, copy);
        EXPECT_EQ(copy.argumentCount, 3);
    }
    // The string made from C text lives as long as the record that holds it.
    auto* text = static_cast<mrt::String*>(source.arguments[2]);
    EXPECT_EQ(text->ToUtf8(), "kept");
    // The copy has been destroyed and gave up its hold on the string, so the source's reference is
    // the one left.
    EXPECT_EQ(text->GetReferenceCount(), 1);
}

}  // namespace ScriptingInvocationTestsFile
