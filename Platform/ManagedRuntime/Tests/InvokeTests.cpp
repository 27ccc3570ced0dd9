/*
 * Tests calling bound methods at run time through Invoke. The sample types list their methods in
 * Bind, Register adds the types to the registry, and the tests look a method up by name and pass
 * its arguments as an array of untyped pointers. Results come back as objects, with value types
 * boxed, and a failure lands in the caller's exception slot instead of being thrown. The tests
 * also follow the managed stack trace, which depends on frames being entered and left around each
 * call.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

// This file's own names: its test program compiles as one unit.
namespace InvokeTestsFile
{

using namespace mrt;

namespace InvokeTest {

// A value type with several fields: it travels as the address of its data and comes back boxed.
struct Vec
{
    float x, y, z;
    float Sum() const { return x + y + z; }
    static void Bind(ClassBuilder<Vec>& c) { c.Method("Sum", &Vec::Sum); }
};
enum class Kind : int32_t { A = 1, B = 2 };

class Target final : public Object
{
    MRT_CLASS(Target, Object)
    std::string seen;

    // Twelve parameters, one of every kind a call record passes.
    Ref<String> Everything(bool b, int32_t i, float f, Ref<String> s, Ref<Object> o, Vec v, Ref<Array<int32_t>> a,
                           Kind k, int64_t l, void* p, uint64_t u, Out<Ref<String>> out)
    {
        // The text records what arrived for the eleven inputs. The object and the pointer are
        // reduced to 1 or 0 and the array to its length, so the expected string doesn't depend on
        // addresses.
        seen = Format(u"{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10}", b, i, f, s, o ? 1 : 0, v.Sum(), a->Length(),
                      static_cast<int32_t>(k), l, p ? 1 : 0, u)
                   ->ToUtf8();
        out = Str("filled");
        return Str(seen);
    }
    // The code picks what is thrown: 1 a managed exception, 2 a standard C++ one, 3 a value that
    // is no exception class at all. Other codes, such as 0, return normally.
    void Fail(int32_t code)
    {
        if (code == 1)
            Throw<ArgumentException>("bad code", "code");
        if (code == 2)
            throw std::runtime_error("native failure");
        if (code == 3)
            throw 42;
    }
    void Twice(int32_t& value) { value *= 2; }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    Vec Make(float x) { return Vec{x, x, x}; }
    // Hands the caught exception back as an ordinary result, so Invoke sees a success and the
    // caller can inspect the trace recorded while this method was still entered.
    Ref<Exception> Captured()
    {
        try
        {
            Throw<InvalidOperationException>("inner");
        }
        catch (const Thrown<Exception>& t)
        {
            return t.Get();
        }
    }

    // A call that fails below this frame, then a capture below it: the
    // failed call's frames are gone, this one still stands.
    Ref<Exception> CapturedAfterAFailure()
    {
        int32_t code = 1;
        void* args[] = {&code};
        Ref<Exception> failure;
        // The nested call puts its error in failure, so this method carries on after it.
        Invoke(TypeOf<Target>::Get()->FindMethod("Fail"), this, args, &failure);
        // Null here means Fail did not fail; the test stops on it, since the rest would prove
        // nothing.
        if (!failure)
            return nullptr;
        Ref<Exception> none;
        return Cast<Exception>(Invoke(TypeOf<Target>::Get()->FindMethod("Captured"), this, nullptr, &none));
    }

    // FindMethod goes by these strings, so renaming one means changing the lookups in the tests
    // and the expected stack traces too.
    static void Bind(ClassBuilder<Target>& c)
    {
        c.Method("Everything", &Target::Everything);
        c.Method("Fail", &Target::Fail);
        c.Method("Twice", &Target::Twice);
        c.Method("Add", &Target::Add);
        c.Method("Make", &Target::Make);
        c.Method("Captured", &Target::Captured);
        c.Method("CapturedAfterAFailure", &Target::CapturedAfterAFailure);
    }
};

void Register()
{
    // Suite setup can run more than once in a process, for instance when tests are repeated, and
    // the types should be added just once.
    static bool done = false;
    if (done)
        return;
    done = true;
    Assembly& a = Registry::Get().AddAssembly("InvokeTest.dll");
    a.Register<Vec>("InvokeTest", "Vec");
    a.Register<Kind>("InvokeTest", "Kind");
    a.Register<Target>("InvokeTest", "Target");
}

} // namespace InvokeTest

using namespace InvokeTest;

class InvokeTests : public ::testing::Test
{
protected:
    // Runs before the first test of the suite, so the types are registered by the time a test asks
    // for their class.
    static void SetUpTestSuite() { Register(); }
    ClassInfo* klass() { return TypeOf<Target>::Get(); }
};

TEST_F(InvokeTests, TwelveArgumentsOfEveryKindThroughArgumentPointers)
{
    MethodInfo* m = klass()->FindMethod("Everything", 12);
    ASSERT_NE(m, nullptr);
    // Parameters count from zero: 11 is the trailing out parameter and 5 is the Vec.
    EXPECT_TRUE(m->Parameter(11).isOut);
    EXPECT_EQ(m->Parameter(5).GetType(), TypeOf<Vec>::Get());

    Ref<Target> t = New<Target>();
    bool b = true;
    int32_t i = -7;
    float f = 2.5f;
    Ref<String> s = Str("text");
    Ref<Object> o = New<Object>();
    Vec v{1, 2, 3};
    Ref<Array<int32_t>> a = Array<int32_t>::New(4);
    Kind k = Kind::B;
    // Too large for 32 bits, as is the unsigned maximum in u below, so a narrowed or wrongly
    // signed argument would change the recorded text.
    int64_t l = 1234567890123;
    // The pointer is itself the value being passed, so the array takes &p and not p.
    void* p = &i;
    uint64_t u = 18446744073709551615ull;
    Ref<String> out;
    // Values by the address of their slot, references as the object itself,
    // the out parameter as the address of a reference slot.
    void* args[12] = {&b, &i, &f, s.Get(), o.Get(), &v, a.Get(), &k, &l, &p, &u, &out};
    Ref<Exception> exc;
    Ref<Object> r = Invoke(m, t.Get(), args, &exc);
    ASSERT_EQ(exc, nullptr);
    // The 6 is 1 + 2 + 3 from the Vec, the 4 is the array's length and the 2 is Kind::B.
    EXPECT_EQ(t->seen, "True -7 2.5 text 1 6 4 2 1234567890123 1 18446744073709551615");
    EXPECT_EQ(ToUtf8(Cast<String>(r)), t->seen);
    EXPECT_EQ(ToUtf8(out), "filled");
}

TEST_F(InvokeTests, ResultsAreBoxedAndStaticAndByRefWork)
{
    Ref<Target> t = New<Target>();
    Ref<Exception> exc;
    int32_t a = 2, b = 40;
    void* args[] = {&a, &b};
    // A static method takes a null receiver. The int32_t result is boxed, hence the Unbox around
    // the call.
    EXPECT_EQ(Unbox<int32_t>(Invoke(klass()->FindMethod("Add"), nullptr, args, &exc)), 42);
    int32_t value = 21;
    // A by-reference argument is passed like a plain value, by address, but the callee writes
    // through it: 21 becomes 42 in the local.
    void* byRef[] = {&value};
    EXPECT_EQ(Invoke(klass()->FindMethod("Twice"), t.Get(), byRef, &exc), nullptr) << "void gives null";
    EXPECT_EQ(value, 42);
    float x = 1.5f;
    void* one[] = {&x};
    Ref<Object> boxed = Invoke(klass()->FindMethod("Make"), t.Get(), one, &exc);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->GetClass(), TypeOf<Vec>::Get());
    EXPECT_EQ(Unbox<Vec>(boxed).y, 1.5f);
    // A value-type receiver: the address 16 bytes before its data, which a
    // boxed value already is.
    Ref<Object> sum = Invoke(TypeOf<Vec>::Get()->FindMethod("Sum"), boxed.Get(), nullptr, &exc);
    // Make filled all three fields with 1.5, so the sum is 4.5.
    EXPECT_EQ(Unbox<float>(sum), 4.5f);
}

TEST_F(InvokeTests, ThrownExceptionsFillTheSlotAndNothingEscapes)
{
    MethodInfo* fail = klass()->FindMethod("Fail");
    Ref<Target> t = New<Target>();
    struct Case
    {
        int32_t code;
        const char* klass;
        const char* message;
    } cases[] = {
        {1, "System.ArgumentException", "bad code\nParameter name: code"},
        {2, "System.Exception", "native failure"},
        {3, "System.Exception", "an unknown native exception was thrown"},
    };
    for (const Case& c : cases)
    {
        int32_t code = c.code;
        void* args[] = {&code};
        Ref<Exception> exc;
        Ref<Object> r;
        // The exception must end up in exc; one that came out of the call itself would fail here.
        EXPECT_NO_THROW(r = Invoke(fail, t.Get(), args, &exc));
        EXPECT_EQ(r, nullptr);
        // Stops the test before the lines below read through an empty slot.
        ASSERT_TRUE(exc) << c.code;
        // Native exceptions have no managed class of their own and arrive as System.Exception,
        // keeping the text of what() where there is one.
        EXPECT_EQ(exc->GetClass()->FullName(), c.klass);
        EXPECT_EQ(ToUtf8(exc->GetMessage()), c.message);
    }
    int32_t ok = 0;
    void* args[] = {&ok};
    // The slot starts out holding an exception, so that a successful call has something to clear.
    Ref<Exception> exc = New<Exception>();
    Invoke(fail, t.Get(), args, &exc);
    EXPECT_EQ(exc, nullptr) << "the slot is cleared first";

    // Wrong target, wrong argument, null method, no slot: all land safely.
    Ref<Object> other = New<Object>();
    Invoke(fail, other.Get(), args, &exc);
    ASSERT_TRUE(exc);
    EXPECT_TRUE(Is<ArgumentException>(exc));
    // Fail is an instance method, so the null receiver that suits a static method is an error
    // here.
    Invoke(fail, nullptr, args, &exc);
    EXPECT_TRUE(Is<NullReferenceException>(exc));
    // Slots 0 to 2 and 11 get valid addresses below, which leaves the plain object in slot 3,
    // where a string is declared, as the intended mismatch.
    void* wrong[] = {other.Get(), other.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    Ref<String> outSlot;
    wrong[11] = &outSlot;
    bool bv = false;
    wrong[0] = &bv;
    int32_t iv = 0;
    wrong[1] = &iv;
    float fv = 0;
    wrong[2] = &fv;
    wrong[3] = other.Get(); // not a string
    Invoke(klass()->FindMethod("Everything"), t.Get(), wrong, &exc);
    EXPECT_TRUE(Is<ArgumentException>(exc));
    Invoke(static_cast<const MethodInfo*>(nullptr), nullptr, nullptr, &exc);
    EXPECT_TRUE(Is<NullReferenceException>(exc));
    // With no slot to fill, the failure is dropped and still must not reach the caller.
    EXPECT_NO_THROW(Invoke(fail, nullptr, args, nullptr));
    // The form with a count compares it with the method's parameters. Fail takes one, and args
    // holds just one pointer, so the mismatch has to be found before a second is read.
    Invoke(fail, t.Get(), args, 2, &exc);
    ASSERT_TRUE(exc);
    EXPECT_EQ(ToUtf8(exc->GetMessage()), "Parameter count mismatch.");
}

TEST_F(InvokeTests, ExceptionsCarryTheManagedStackTrace)
{
    Ref<Target> t = New<Target>();
    Ref<Exception> exc;
    Ref<Object> r = Invoke(klass()->FindMethod("Captured"), t.Get(), nullptr, &exc);
    ASSERT_EQ(exc, nullptr);
    Ref<Exception> inner = Cast<Exception>(r);
    EXPECT_EQ(ToUtf8(inner->GetStackTrace()), "InvokeTest.Target:Captured()");
    // The text is the class name, a colon and the message, with the trace on the following line.
    EXPECT_EQ(ToUtf8(inner->ToString()), "System.InvalidOperationException: inner\nInvokeTest.Target:Captured()");
}

TEST_F(InvokeTests, AStackTraceNamesTheFramesStillEnteredInnermostFirst)
{
    Ref<Target> t = New<Target>();
    Ref<Exception> exc;
    Ref<Exception> inner = Cast<Exception>(Invoke(klass()->FindMethod("CapturedAfterAFailure"), t.Get(), nullptr, &exc));
    ASSERT_EQ(exc, nullptr);
    ASSERT_TRUE(inner);
    // Fail is absent although it ran first: its frame was left before Captured recorded the trace.
    EXPECT_EQ(ToUtf8(inner->GetStackTrace()), "InvokeTest.Target:Captured()\nInvokeTest.Target:CapturedAfterAFailure()");
    // Every frame is left once the calls are back.
    EXPECT_EQ(CurrentStackTrace(), "");
    {
        // The frame counts as entered for the lifetime of this object, so it needs a name; an
        // unnamed temporary would be gone before the check.
        const StackFrame entered(klass()->FindMethod("Captured"));
        EXPECT_EQ(CurrentStackTrace(), "InvokeTest.Target:Captured()");
    }
    EXPECT_EQ(CurrentStackTrace(), "");
}

TEST_F(InvokeTests, CallableFormGuardsToo)
{
    Ref<Exception> exc;
    int32_t v = Invoke([] { return 5; }, &exc);
    EXPECT_EQ(v, 5);
    // The lambda has no return statement to deduce from, so it spells out its result type.
    v = Invoke([]() -> int32_t { Throw<KeyNotFoundException>(); }, &exc);
    // A failed call gives the result type's zero value, replacing the 5 from before.
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(exc);
    EXPECT_EQ(ToUtf8(exc->GetMessage()), "The given key was not present in the dictionary.");
}

}  // namespace InvokeTestsFile
