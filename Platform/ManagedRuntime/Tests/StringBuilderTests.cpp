/*
 * Takes one builder through appending, cutting, growing, a refused length and clearing, each step
 * starting from the text the last one left.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/StringBuilder.h"

// This file's own names: its test program compiles as one unit.
namespace StringBuilderTestsFile
{

using mrt::Text::StringBuilder;

TEST(StringBuilder, AppendsCutsPadsAndClears)
{
    auto b = mrt::New<StringBuilder>();
    // Appending a null string adds nothing and does not throw.
    b->Append(mrt::String::FromUtf8("ab"))->Append(u'c')->Append(mrt::Ref<mrt::String>());
    EXPECT_EQ(mrt::ToUtf8(b->ToString()), "abc");
    b->set_Length(1);
    EXPECT_EQ(mrt::ToUtf8(b->ToString()), "a");
    b->set_Length(3);
    // Growing from 1 to 3 fills with NUL characters, so the expected view needs its explicit
    // length or it would end at the first one.
    EXPECT_EQ(b->ToString()->View(), std::u16string_view(u"a\0\0", 3));
    EXPECT_THROW(b->set_Length(-1), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_EQ(b->get_Length(), 3) << "a refused length changes nothing";
    b->Clear();
    EXPECT_EQ(b->get_Length(), 0);
    EXPECT_EQ(b->ToString()->Length(), 0);
}

}  // namespace StringBuilderTestsFile
