/*
 * Checks the helpers that convert strings, reach array elements and create objects, including what
 * they return for null. Several tests compare raw addresses and offsets, so they also pin down the
 * memory layout of managed arrays and objects.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingUtilityTestsFile
{

using namespace ScriptingTest;

TEST(ScriptingUtilityTests, StringsToUTF8)
{
    EXPECT_TRUE(ScriptingStringToUTF8(ScriptingStringPtr()).empty());
    EXPECT_EQ(ScriptingStringGetLength(nullptr), 0);

    struct Case
    {
        std::u16string text;
        std::string utf8;
    };
    // The expected bytes cover UTF-8 lengths from one to four: the accented letter takes two, the
    // euro sign three, and the emoji, a surrogate pair in UTF-16, four. The long rows expect 499 *
    // 3 = 1497 and 500 * 3 = 1500 bytes.
    const Case cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xed\xa0\x80"}, // unpaired surrogate, encoded alone
        {std::u16string(499, u'\u20ac'), [] { std::string s; for (int i = 0; i < 499; ++i) s += "\xe2\x82\xac"; return s; }()},
        {std::u16string(500, u'\u20ac'), [] { std::string s; for (int i = 0; i < 500; ++i) s += "\xe2\x82\xac"; return s; }()},
    };
    for (const Case& c : cases)
    {
        ScriptingStringPtr s = mrt::String::New(c.text);
        core::string utf8 = ScriptingStringToUTF8(s);
        EXPECT_EQ(std::string(utf8.c_str(), utf8.size()), c.utf8) << c.text.size();
        EXPECT_EQ(utf8.get_memory_label(), kMemString);
    }
    // Only the first three bytes are taken, although the text goes on.
    EXPECT_EQ(mrt::ToUtf8(ScriptingStringNewWithLength("abcdef", 3)), "abc");
    EXPECT_FALSE(ScriptingStringNew(nullptr));
}

TEST(ScriptingUtilityTests, ArrayElementsAndLengths)
{
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
    ScriptingArrayPtr ints = ScriptingArrayNew(mrt::TypeOf<int32_t>::Get(), 4, 4);
    ASSERT_TRUE(ints);
    EXPECT_EQ(ScriptingArrayLength(ints.Get()), 4);
    // Index 3 with 4-byte elements lies 12 bytes into the data, and the data starts 32 bytes into
    // the array, which gives 44.
    EXPECT_EQ(static_cast<char*>(ScriptingArrayElementPtr(ints.Get(), 3, 4)), reinterpret_cast<char*>(ints.Get()) + 44);

    ScriptingArrayPtr strings = ScriptingArrayNew(mrt::TypeOf<mrt::String>::Get(), 8, 2);
    ScriptingStringPtr s = ScriptingStringNew("element");
    ScriptingArraySetReference(strings.Get(), 1, s.Get());
    void* stored;
    // Copies the raw slot, which leaves the reference count alone.
    std::memcpy(&stored, ScriptingArrayElementPtrRef(strings.Get(), 1), sizeof stored);
    EXPECT_EQ(stored, s.Get());
    // One reference is held by s and the other by the array slot.
    EXPECT_EQ(s->GetReferenceCount(), 2);
}

TEST(ScriptingUtilityTests, CachedPointerIsTheFirstField)
{
    mrt::Ref<Probe> probe = mrt::New<Probe>();
    int native = 0;
    ScriptingObjectSetCachedPtr(probe.Get(), &native);
    EXPECT_EQ(probe->m_CachedPtr, &native);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(probe.Get()), &native);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    // Unboxing gives the address of the first field, not the pointer stored in it.
    EXPECT_EQ(ScriptingObjectUnbox(probe.Get()), static_cast<void*>(&probe->m_CachedPtr));
}

TEST(ScriptingUtilityTests, ObjectsByClass)
{
    ScriptingObjectPtr made = ScriptingObjectNew(mrt::TypeOf<Probe>::Get());
    ASSERT_TRUE(made);
    EXPECT_EQ(ScriptingObjectGetClass(made.Get()), mrt::TypeOf<Probe>::Get());
    EXPECT_FALSE(ScriptingObjectNew(nullptr));
    // Stays empty when construction succeeds.
    ScriptingExceptionPtr exception;
    EXPECT_TRUE(ScriptingObjectNewAndConstruct(mrt::TypeOf<DerivedProbe>::Get(), &exception));
    EXPECT_FALSE(exception);
}

}  // namespace ScriptingUtilityTestsFile
