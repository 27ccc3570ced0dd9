/*
 * Checks handle validity, the type query on playables and access to a list's backing array.
 * Validity is tested with bare nodes on the stack, since the version comparison needs nothing
 * more. The type query needs a real Playable, which the test allocates, asks for its handle, and
 * then destroys by hand.
 */
#include "Runtime/Export/Director/PlayableHandleBindings.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace
{
    // The raised exception's class, then its parameter name or message.
    std::string RaisedBy(HPlayable handle)
    {
        // ArgumentNullException comes first because in .NET it derives from ArgumentException, and
        // the broader handler could otherwise take it.
        try
        {
            PlayableHandleBindings::GetPlayableType_Injected(&handle);
        }
        catch (const mrt::ArgumentNullException::Throwable& e)
        {
            // For a null playable the explanatory text travels as the parameter name, not as the
            // message.
            return "ArgumentNullException: " + e.Get()->GetParamName()->ToUtf8();
        }
        catch (const mrt::ArgumentException::Throwable& e)
        {
            return "ArgumentException: " + e.Get()->GetMessage()->ToUtf8();
        }
        return "<no exception>";
    }
}

TEST(PlayableHandleBindings, ValidityComparesTheNodeVersionWithoutBitZero)
{
    DirectorHandleNode node{{}, 6, nullptr};
    // Versions 6 and 7 differ only in bit zero and still match; 8 differs in higher bits and does
    // not.
    HPlayable handle{&node, 7};
    EXPECT_TRUE(PlayableHandleBindings::IsValid_Injected(&handle));
    handle.version = 8;
    EXPECT_FALSE(PlayableHandleBindings::IsValid_Injected(&handle));
    HPlayable null{nullptr, 0};
    EXPECT_FALSE(PlayableHandleBindings::IsValid_Injected(&null));
}

TEST(PlayableHandleBindings, TypeQueryRaisesWhatTheHandleCheckReports)
{
    EXPECT_EQ(RaisedBy(HPlayable{nullptr, 0}), "ArgumentNullException: The Playable is null.");
    // The node exists, but its version 2 does not match the handle's 4, which is reported as
    // invalid and not as null.
    DirectorHandleNode node{{}, 2, nullptr};
    EXPECT_EQ(RaisedBy(HPlayable{&node, 4}),
              "ArgumentException: The Playable is invalid. It has either been Disposed or was never created.");
}

TEST(PlayableHandleBindings, TypeQueryGivesTheBehavioursTypeOrTheCorePlayableType)
{
    mrt::Ref<mrt::String> behaviour = mrt::String::FromUtf8("behaviour");
    // The first pass has a managed behaviour whose type is expected back; the second has none and
    // falls back to the node's scripting class.
    for (mrt::Object* object : {static_cast<mrt::Object*>(behaviour.Get()), static_cast<mrt::Object*>(nullptr)})
    {
        Playable* node = new (AllocateWithLabel(sizeof(Playable), kMemDirector, 16)) Playable(0, nullptr, object);
        HPlayable handle = node->GetHandle();
        ScriptingObjectPtr type = PlayableHandleBindings::GetPlayableType_Injected(&handle);
        if (object != nullptr)
            EXPECT_EQ(type.Get(), behaviour->GetClass()->GetTypeObject().Get());
        else if (mrt::ClassInfo* core = node->GetScriptingClass())
            EXPECT_EQ(type.Get(), core->GetTypeObject().Get());
        else
            EXPECT_FALSE(type) << "no core class table in this program";
        // Placement new on labelled memory rules out a plain delete: the destructor runs
        // explicitly, then the memory goes back under the label it was allocated with.
        node->~Playable();
        FreeWithLabel(node, kMemDirector);
    }
}

TEST(PlayableHandleBindings, ExtractArrayFromListHandsOutTheBackingArray)
{
    EXPECT_FALSE(NoAllocHelpersBindings::ExtractArrayFromList(nullptr));
    mrt::Ref<mrt::List<int32_t>> list = mrt::List<int32_t>::From({1, 2, 3});
    ScriptingArrayPtr array = NoAllocHelpersBindings::ExtractArrayFromList(list.Get());
    ASSERT_TRUE(array);
    mrt::ArrayBase* ints = array.Get();
    // The backing array may have spare capacity, so its length can exceed the three items in the
    // list.
    EXPECT_GE(ints->Length(), 3);
    EXPECT_EQ(static_cast<int32_t*>(ints->Data())[2], 3);
}
