/*
 * Tests the helpers that bindings use to unwrap receivers, check arguments and convert strings and
 * objects. A few small bindings defined here follow the usual shape, so each helper is seen as a
 * binding would use it. The fixture provides a MonoManager with the core module loaded. The
 * receiver under test lives in s_Receiver, where the helper lambdas can reach it without
 * capturing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // A binding in the shape the core module's bindings take.
    ScriptingStringPtr Binding_GetName(mrt::Object* self)
    {
        // Binding the reference is fine because the helper raises for a null or destroyed receiver
        // before it would return.
        WrapperTestAsset& asset = *ScriptingBindingSelf<WrapperTestAsset>(self);
        return ScriptingBindingStringResult(core::string(asset.GetName()));
    }

    // A plain native struct that is not an engine Object, for receivers that merely hold an
    // address.
    struct Record
    {
        int32_t value;
    };
    int32_t Binding_RecordValue(mrt::Object* self)
    {
        // A missing record raises ArgumentNullException here, where the object form above raises
        // NullReferenceException.
        return ScriptingBindingHandleSelf<Record>(self)->value;
    }

    int32_t Binding_RequiresSource(mrt::Object* source)
    {
        // The name given here is what the exception reports as its parameter, so it should match
        // the managed parameter.
        return ScriptingBindingRequiredArgument<Object>(source, "source")->GetInstanceID();
    }

    // Takes a bare function pointer, so only lambdas without captures can be passed. A null
    // message reads as empty, while a different exception and no exception each give their own
    // marker.
    template<class E>
    std::string CaughtMessage(void (*call)())
    {
        try
        {
            call();
        }
        catch (const typename E::Throwable& e)
        {
            mrt::Ref<mrt::String> m = e.Get()->GetMessage();
            return m ? m->ToUtf8() : std::string();
        }
        catch (...)
        {
            return "<other exception>";
        }
        return "<no exception>";
    }

    class BindingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            // The names must be set before AwakeAfterLoad, which works from the list as it stands
            // at that moment.
            manager->GetAssemblyNames() = {"VezozEngine.CoreModule.dll"};
            manager->AwakeAfterLoad(0);
        }
        void TearDown() override { DestroySingleObject(manager); }
        MonoManager* manager = nullptr;
    };

    // Keeps the managed object alive between calls. Being static it outlasts a test, so each test
    // that uses it sets it back to null.
    mrt::Ref<mrt::Object> s_Receiver;
}

TEST_F(BindingTest, DestroyedOrNullReceiverRaisesNullReferenceWithAnEmptyMessage)
{
    WrapperTestAsset* asset = CreateObjectOfType<WrapperTestAsset>();
    asset->SetName("crate");
    s_Receiver = ScriptingWrapperForObject(asset);
    EXPECT_EQ(Binding_GetName(s_Receiver.Get())->ToUtf8(), "crate");
    // Destroys only the native side; the wrapper stays alive through s_Receiver and is now a
    // receiver whose object is gone.
    DestroySingleObject(asset);

    auto call = [] { Binding_GetName(s_Receiver.Get()); };
    EXPECT_EQ(CaughtMessage<mrt::NullReferenceException>(call), "");
    s_Receiver = nullptr;
    EXPECT_EQ(CaughtMessage<mrt::NullReferenceException>(call), "");
}

TEST_F(BindingTest, HandleReceiverAndRequiredArgumentsRaiseArgumentNull)
{
    Record record{7};
    ScriptingGCHandle handle;
    // The wrapper refers to the record on this stack frame by address, so the record has to
    // outlive its use.
    s_Receiver = GetOrCreateRecordWrapper(handle, &record, mrt::TypeOf<MonoTest::WrapperTestAsset>::Get());
    EXPECT_EQ(Binding_RecordValue(s_Receiver.Get()), 7);
    // Clearing the cached pointer puts the wrapper in the state of a handle object whose record
    // has been released.
    ScriptingObjectSetCachedPtr(s_Receiver.Get(), nullptr);
    auto self = [] { Binding_RecordValue(s_Receiver.Get()); };
    EXPECT_NE(CaughtMessage<mrt::ArgumentNullException>(self), "<no exception>");
    // The earlier check shows just that something was raised; this one pins the exception class
    // and the parameter name.
    try
    {
        Binding_RecordValue(s_Receiver.Get());
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "_vezoz_self");
    }
    handle.Release();

    try
    {
        Binding_RequiresSource(nullptr);
        // Reached only if the null argument was let through.
        ADD_FAILURE() << "a required argument";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "source");
    }
    s_Receiver = nullptr;
}

TEST_F(BindingTest, StringArgumentsConvertOnceAndKeepNullApartFromEmpty)
{
    struct Case
    {
        mrt::Ref<mrt::String> managed;
        std::string copied;
        bool nullAddress;
    };
    // The last text holds a two-byte UTF-8 character, so a conversion that damaged non-ASCII text
    // would show.
    const Case cases[] = {
        {nullptr, "", true},
        {mrt::Str(""), "", false},
        {mrt::Str("h\xC3\xA9llo"), "h\xC3\xA9llo", false},
    };
    for (const Case& c : cases)
    {
        IcallStringArgument argument(c.managed.Get());
        EXPECT_FALSE(argument.IsConverted());
        // For null and empty alike the copying form gives empty text; the pointer form on the next
        // line is what separates them, with null for the first and an address for the second.
        EXPECT_EQ(std::string(argument.ToString().c_str()), c.copied);
        EXPECT_EQ(argument.ToUTF8OrNull() == nullptr, c.nullAddress);
        EXPECT_EQ(argument.IsConverted(), !c.nullAddress) << "a null string is never converted";
    }
    EXPECT_FALSE(ScriptingBindingStringResult(static_cast<const char*>(nullptr)));
    // The explicit length keeps the embedded zero byte, giving three characters where a C string
    // would stop at one.
    EXPECT_EQ(ScriptingBindingStringResult(core::string("a\0b", 3))->Length(), 3);
}

TEST_F(BindingTest, OffsetQueryLocatesTheInstanceIDOfEveryObject)
{
    WrapperTestAsset* asset = CreateObjectOfType<WrapperTestAsset>();
    const int32_t offset = ObjectBindings::GetOffsetOfInstanceIDInCPlusPlusObject();
    int32_t id = 0;
    // The offset counts from the start of the Object base, so the pointer is cast to Object before
    // the bytes are read, as a managed caller would from its cached pointer.
    std::memcpy(&id, reinterpret_cast<const char*>(static_cast<Object*>(asset)) + offset, sizeof(id));
    EXPECT_EQ(id, asset->GetInstanceID());
    EXPECT_FALSE(ScriptingBindingObjectResult(nullptr));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(ScriptingBindingObjectResult(asset).Get()), asset);
    DestroySingleObject(asset);
}
