/*
 * Exercises the conversions between native values and managed objects, mostly by direct calls with
 * a class, a slot or an array holder, and once through the bytes of a whole instance. Identity
 * matters as much as value here: a wrapper or array that already fits is reused and just its
 * contents change, while a null slot or a different count leads to new objects.
 */
#include "Modules/IMGUI/GUIValueMarshal.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

using namespace MFTest;

namespace
{
    using MarshalTest = ManagedFieldTest;
}

TEST_F(MarshalTest, ToManagedCreatesTheWrapperOnceAndCopiesTheValueIn)
{
    ScriptingClassPtr klass = mrt::TypeOf<MFTest::RectOffset>::Get();
    ScriptingObjectPtr slot;
    RectOffsetMarshal::ToManaged(klass, ::RectOffset(1, 2, 3, 4), slot);
    ASSERT_TRUE(slot);
    // The raw address is kept to show that the second call writes into the same wrapper instead of
    // replacing it.
    mrt::Object* first = slot.Get();
    RectOffsetMarshal::ToManaged(klass, ::RectOffset(5, 6, 7, 8), slot);
    EXPECT_EQ(slot.Get(), first);
    EXPECT_EQ(*mrt::As<MFTest::RectOffset>(slot)->m_Ptr, ::RectOffset(5, 6, 7, 8));

    ::RectOffset out;
    ScriptingObjectPtr empty;
    RectOffsetMarshal::FromManaged(klass, empty, out);
    EXPECT_TRUE(empty) << "a null slot gets a constructed wrapper";
    EXPECT_EQ(out, ::RectOffset());
}

TEST_F(MarshalTest, ArraysAreReplacedOnlyWhenTheCountDiffers)
{
    ScriptingClassPtr klass = mrt::TypeOf<MFTest::RectOffset>::Get();
    // The holder carries the array and its count side by side; when it is filled by hand, the two
    // must agree.
    ManagedArrayHolder holder;
    holder.array = mrt::Array<mrt::Ref<MFTest::RectOffset>>::New(2);
    holder.count = 2;
    mrt::ArrayBase* original = holder.array.Get();
    dynamic_array<::RectOffset> two(kMemTempAlloc);
    two.push_back(::RectOffset(1, 1, 1, 1));
    two.push_back(::RectOffset(2, 2, 2, 2));
    RectOffsetMarshal::ArrayToManaged(two, holder, klass);
    EXPECT_EQ(holder.array.Get(), original);
    // Fetched after the first copy, because a new array of references starts with null elements.
    ScriptingObjectPtr wrapper = holder.array->GetReference(1);
    RectOffsetMarshal::ArrayToManaged(two, holder, klass);
    EXPECT_EQ(holder.array->GetReference(1).Get(), wrapper.Get()) << "same count: the wrappers are kept";

    // The count goes from 2 to 3, which an array of length 2 cannot hold, so the holder gets a new
    // array and a new count.
    two.push_back(::RectOffset(3, 3, 3, 3));
    RectOffsetMarshal::ArrayToManaged(two, holder, klass);
    EXPECT_NE(holder.array.Get(), original);
    EXPECT_EQ(holder.count, 3);
    EXPECT_NE(holder.array->GetReference(1).Get(), wrapper.Get()) << "a new array holds new wrappers";

    holder.array->SetReference(0, nullptr);
    dynamic_array<::RectOffset> back(kMemTempAlloc);
    RectOffsetMarshal::ArrayFromManaged(back, holder);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], ::RectOffset()) << "a null element gives the default";
    EXPECT_EQ(back[2], ::RectOffset(3, 3, 3, 3));
}

TEST_F(MarshalTest, ReferenceRecordsBecomeWrappersAndIdZeroBecomesNull)
{
    MFTexture* texture = MakeObject<MFTexture>();
    dynamic_array<ManagedObjectReferenceRecord> records(kMemTempAlloc);
    // Record 0 keeps its initial id 0, the id of no object; record 1 gets the id of a live one.
    records.resize_initialized(2);
    records[1].instanceID = texture->GetInstanceID();
    ManagedArrayHolder holder;
    ObjectReferenceMarshal::ArrayToManaged(records, holder, mrt::TypeOf<Texture>::Get(), 0, "textures");
    ASSERT_EQ(holder.count, 2);
    EXPECT_FALSE(holder.array->GetReference(0));
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(holder.array->GetReference(1).Get()), texture->GetInstanceID());
    dynamic_array<ManagedObjectReferenceRecord> back(kMemTempAlloc);
    ObjectReferenceMarshal::ArrayFromManaged(back, holder);
    EXPECT_EQ(back[0].instanceID, 0);
    EXPECT_EQ(back[1].instanceID, texture->GetInstanceID());
}

TEST_F(MarshalTest, AStoredTruthValueReadsAsZeroOrOne)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    dynamic_array<uint8_t> data = WriteFields(e.Get());
    data[4] = 2;   // the flag's byte, after baseValue
    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadFields(target.Get(), data));
    uint8_t stored = 0;
    // The raw byte is compared, since a plain truth test would accept 2 as well as 1.
    std::memcpy(&stored, &target->flag, 1);
    EXPECT_EQ(stored, 1);
}
