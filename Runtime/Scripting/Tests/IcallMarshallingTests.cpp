#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace IcallMarshallingTestsFile
{

using namespace ScriptingTest;

namespace
{
    std::string MessageOf(const ScriptingExceptionPtr& e)
    {
        return e ? mrt::ToUtf8(e->GetMessage()) : std::string("<none>");
    }

    template<class F>
    ScriptingExceptionPtr Raised(F&& f)
    {
        ScriptingExceptionPtr exception;
        mrt::Invoke([&] { f(); }, &exception);
        return exception;
    }

    mrt::Ref<mrt::Array<Vec>> Vectors(int32_t n)
    {
        mrt::Ref<mrt::Array<Vec>> a = mrt::Array<Vec>::New(n);
        for (int32_t i = 0; i < n; ++i)
            (*a)[i] = Vec{float(i), float(i * 10), float(i * 100)};
        return a;
    }
}

TEST(IcallMarshallingTests, UnwrapSelfRaisesForNullAndDestroyedReceivers)
{
    mrt::Ref<Probe> probe = mrt::New<Probe>();
    ScriptingObjectPtr self = probe;
    const ScriptingObjectPtr* references[] = {nullptr, &self};
    for (const ScriptingObjectPtr* reference : references)
    {
        ScriptingExceptionPtr e = Raised([&] { UnwrapSelfOrRaise<Object>(reference); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetClass()->Name(), "NullReferenceException");
        EXPECT_EQ(MessageOf(e), "");
    }
    // Only the address is handed on; nothing behind it is read.
    alignas(16) static char native[64];
    probe->m_CachedPtr = native;
    EXPECT_EQ(static_cast<void*>(UnwrapSelfOrRaise<Object>(&self)), native);
}

TEST(IcallMarshallingTests, NewStructArraysCopyTheElementsOrRaiseWithoutTheirClass)
{
    const Vec values[2] = {{1, 2, 3}, {4, 5, 6}};
    ScriptingArrayPtr array = MarshalNewStructArray("Managed/Game.dll", "Game", "Vec", values, 2, sizeof(Vec));
    ASSERT_TRUE(array);
    ASSERT_EQ(ScriptingArrayLength(array.Get()), 2);
    EXPECT_EQ(static_cast<const Vec*>(ScriptingArrayElementPtr(array.Get(), 1, sizeof(Vec)))->z, 6);

    ScriptingArrayPtr empty = MarshalNewStructArray("Managed/Game.dll", "Game", "Vec", nullptr, 5, sizeof(Vec));
    ASSERT_TRUE(empty);
    EXPECT_EQ(ScriptingArrayLength(empty.Get()), 0);

    ScriptingExceptionPtr e = Raised([&] { MarshalNewStructArray("Managed/Game.dll", "Game", "Missing", values, 2, sizeof(Vec)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetClass()->Name(), "ArgumentException");
    EXPECT_EQ(MessageOf(e), "Cannot unmarshal. No scripting class type for element!");
}

TEST(IcallMarshallingTests, ArraysFilledInPlaceAliasTheManagedElementsAndCopyBackMovedData)
{
    mrt::Ref<mrt::Array<Vec>> managed = Vectors(3);
    {
        IcallArrayMarshaller marshaller(managed.Get(), "Managed/Game.dll", "Game", "Vec", sizeof(Vec));
        dynamic_array<uint8_t>& native = marshaller.GetNativeArray();
        EXPECT_FALSE(native.owns_data());
        EXPECT_EQ(native.data(), ScriptingArrayElementPtr(managed.Get(), 0, sizeof(Vec)));
        EXPECT_EQ(marshaller.GetElementCount(), 3u);
        reinterpret_cast<Vec*>(native.data())[2].x = 42;
        marshaller.Finish();
    }
    EXPECT_EQ((*managed)[2].x, 42);

    {
        IcallArrayMarshaller marshaller(managed.Get(), "Managed/Game.dll", "Game", "Vec", sizeof(Vec));
        dynamic_array<uint8_t>& native = marshaller.GetNativeArray();
        // Native code that needs its own storage moves the elements out.
        dynamic_array<uint8_t> copy(kMemTempAlloc);
        copy.assign(native.begin(), native.end());
        reinterpret_cast<Vec*>(copy.data())[0].y = -1;
        native.swap(copy);
        marshaller.Finish();
    }
    EXPECT_EQ((*managed)[0].y, -1);

    IcallArrayMarshaller none(nullptr, "Managed/Game.dll", "Game", "Vec", sizeof(Vec));
    EXPECT_TRUE(none.GetNativeArray().empty());
    none.Finish();

    ScriptingExceptionPtr e = Raised([&] {
        IcallArrayMarshaller missing(managed.Get(), "Managed/Game.dll", "Game", "Missing", sizeof(Vec));
        missing.GetNativeArray();
        missing.Finish();
    });
    EXPECT_EQ(MessageOf(e), "Cannot unmarshal. No scripting class type for element!");
}

TEST(IcallMarshallingTests, ATrackedRecordKeepsOneWrapper)
{
    EXPECT_FALSE(ScriptingWrapperForTrackedReference(nullptr, mrt::TypeOf<Probe>::Get()));
    TrackedReferenceRecord record;
    ScriptingObjectPtr first = ScriptingWrapperForTrackedReference(&record, mrt::TypeOf<Probe>::Get());
    ASSERT_TRUE(first);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(first.Get()), &record);
    EXPECT_EQ(ScriptingWrapperForTrackedReference(&record, mrt::TypeOf<Probe>::Get()), first);
    record.monoReference.Release();
}

}  // namespace IcallMarshallingTestsFile
