#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

#define MRT_ICALL_LIST "Platform/ManagedRuntime/Tests/ListProbe.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

// This file's own names: its test program compiles as one unit.
namespace InternalCallTestsFile
{

using namespace mrt;

namespace {
int32_t Twice(int32_t v) { return v * 2; }
int32_t Thrice(int32_t v) { return v * 3; }
int32_t Negate(int32_t v) { return -v; }
float Half(float v) { return v / 2; }

std::string MissingMessage(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const MissingMethodException::Throwable& t)
    {
        return ToUtf8(t.Get()->GetMessage());
    }
    return "(nothing thrown)";
}
} // namespace

TEST(InternalCallTests, FullNameFirstThenBareName)
{
    RegisterInternalCall("Test.Math::Twice", &Twice);
    RegisterInternalCall("Test.Math::Scale(System.Int32)", &Thrice);
    RegisterInternalCall("Test.Math::Scale", &Negate);
    struct Case
    {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"Test.Math::Twice(System.Int32)", 10}, // only the bare name is registered
        {"Test.Math::Twice", 10},
        {"Test.Math::Scale(System.Int32)", 15}, // the full name wins
        {"Test.Math::Scale(System.Single)", -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveInternalCall<int32_t (*)(int32_t)>(c.name)(5), c.expected) << c.name;
    EXPECT_EQ(FindInternalCall("Test.Math::Nothing"), nullptr);
}

TEST(InternalCallTests, MissingOrMistypedNamesRaiseMissingMethodExceptionNamingThem)
{
    RegisterInternalCall("Test.Typed::Half", &Half);
    // Registrations stay for the process: each run of the test asks for a
    // name no earlier run registered.
    static int s_Run = 0;
    const std::string missingClass = "Test.Missing" + std::to_string(++s_Run);
    const std::string missingName = missingClass + "::Call(System.Int32)";
    InternalCall<int32_t(int32_t)> missing(missingName.c_str());
    InternalCall<int32_t(int32_t)> mistyped("Test.Typed::Half(System.Int32)");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(MissingMessage([&] { missing(1); }), missingName);
        EXPECT_FALSE(missing.IsResolved()) << "a failed lookup caches nothing";
    }
    EXPECT_EQ(MissingMessage([&] { mistyped(1); }), "Test.Typed::Half(System.Int32)");
    // Once registered, the next call finds it.
    RegisterInternalCall(missingClass + "::Call", &Twice);
    EXPECT_EQ(missing(4), 8);
}

TEST(InternalCallTests, WrapperCachesTheFunctionOnFirstUse)
{
    RegisterInternalCall("Test.Cached::Get", &Twice);
    InternalCall<int32_t(int32_t)> call("Test.Cached::Get(System.Int32)");
    EXPECT_FALSE(call.IsResolved());
    EXPECT_EQ(call(3), 6);
    EXPECT_TRUE(call.IsResolved());
    // A later registration replaces the table's entry, not the resolved slot.
    RegisterInternalCall("Test.Cached::Get", &Thrice);
    EXPECT_EQ(call(3), 6);
    EXPECT_EQ(ResolveInternalCall<int32_t (*)(int32_t)>("Test.Cached::Get")(3), 9);
}

namespace {
Ref<String> ListedName(Object*) { return String::FromUtf8("listed"); }
} // namespace

TEST(InternalCallTests, ListSlotsCarryTheRegisteredNameAndTheManagedParameters)
{
    EXPECT_STREQ(icall::Outer_Inner::Twice.Name(), "Test.Lists.Outer/Inner::Twice(System.Int32)");
    EXPECT_STREQ(icall::Outer_Inner::get_name.Name(), "Test.Lists.Outer/Inner::get_name()");
    EXPECT_STREQ(MRT_ICALL_NAME(Outer_Inner, Twice), "Test.Lists.Outer/Inner::Twice");

    // A native side registers each entry under its bare name; the slots find
    // them through the part before "(".
    RegisterInternalCall(MRT_ICALL_NAME(Outer_Inner, Twice), &Twice);
    RegisterInternalCall(MRT_ICALL_NAME(Outer_Inner, get_name), &ListedName);
    EXPECT_EQ(icall::Outer_Inner::Twice(21), 42);
    EXPECT_EQ(ToUtf8(icall::Outer_Inner::get_name(nullptr)), "listed");
}

}  // namespace InternalCallTestsFile
