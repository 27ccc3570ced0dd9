#include "Runtime/Export/Director/PlayableHandleBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/List.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace
{
    std::string MessageOf(PlayableHandleData handle)
    {
        try
        {
            PlayableHandleBindings::GetPlayableType_Injected(&handle);
        }
        catch (const mrt::InvalidOperationException::Throwable& e)
        {
            return e.Get()->GetMessage()->ToUtf8();
        }
        return "<no exception>";
    }
}

TEST(PlayableHandleBindings, ValidityComparesTheNodeVersionWithoutBitZero)
{
    PlayableNodeVersion node{6};
    PlayableHandleData handle{&node, 7};
    EXPECT_TRUE(PlayableHandleBindings::IsValid_Injected(&handle));
    handle.m_Version = 8;
    EXPECT_FALSE(PlayableHandleBindings::IsValid_Injected(&handle));
    PlayableHandleData null{nullptr, 0};
    EXPECT_FALSE(PlayableHandleBindings::IsValid_Injected(&null));
}

TEST(PlayableHandleBindings, TypeQueryReportsNullAndInvalidHandles)
{
    EXPECT_EQ(MessageOf(PlayableHandleData{nullptr, 0}), "The Playable is null.");
    PlayableNodeVersion node{2};
    EXPECT_EQ(MessageOf(PlayableHandleData{&node, 4}), "The Playable is invalid. It has either been Disposed or was never created.");
}

TEST(PlayableHandleBindings, ExtractArrayFromListHandsOutTheBackingArray)
{
    EXPECT_FALSE(NoAllocHelpersBindings::ExtractArrayFromList(nullptr));
    mrt::Ref<mrt::List<int32_t>> list = mrt::List<int32_t>::From({1, 2, 3});
    ScriptingArrayPtr array = NoAllocHelpersBindings::ExtractArrayFromList(list.Get());
    ASSERT_TRUE(array);
    mrt::ArrayBase* ints = array.Get();
    EXPECT_GE(ints->Length(), 3);
    EXPECT_EQ(static_cast<int32_t*>(ints->Data())[2], 3);
}
