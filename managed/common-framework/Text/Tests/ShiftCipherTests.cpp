#include <gtest/gtest.h>

#include <string>

#include "managed/common-framework/Text/ShiftCipher.h"

// This file's own names: its test program compiles as one unit.
namespace ShiftCipherTestsFile
{

using namespace TallowinCommonCore;

TEST(ShiftCipher, ShiftsByTheRepeatingKeyAndWrapsBy255)
{
    mrt::Ref<mrt::String> text = mrt::Str("plain text");
    EXPECT_EQ(ShiftCipher::Encode(text, mrt::String::Empty()).Get(), text.Get()) << "the empty key gives the text itself";

    const mrt::Ref<mrt::String> one = mrt::String::New(std::u16string(1, char16_t(1)));
    const mrt::Ref<mrt::String> top = mrt::String::New(std::u16string(1, char16_t(255)));
    mrt::Ref<mrt::String> encoded = ShiftCipher::Encode(top, one);
    EXPECT_EQ(encoded->View(), std::u16string(1, char16_t(1))) << "256 wraps to 1";
    EXPECT_EQ(ShiftCipher::Decode(encoded, one)->View(), std::u16string(1, char16_t(0))) << "and 1 - 1 reads back as 0";

    const mrt::Ref<mrt::String> key = mrt::Str("k3");
    mrt::Ref<mrt::String> abc = ShiftCipher::Encode(mrt::Str("abc"), key);
    EXPECT_EQ(abc->View(), (std::u16string{char16_t('a' + 'k'), char16_t('b' + '3'), char16_t('c' + 'k')})) << "the key repeats";
    EXPECT_EQ(mrt::ToUtf8(ShiftCipher::Decode(abc, key)), "abc");
    const mrt::Ref<mrt::String> latin = mrt::Str("d\u00e9j\u00e0 vu \u00fe");
    EXPECT_EQ(ShiftCipher::Decode(ShiftCipher::Encode(latin, mrt::Str("0f9a")), mrt::Str("0f9a"))->View(), latin->View());
}

TEST(ShiftCipher, NullTextOrKeyIsANullReference)
{
    EXPECT_THROW(ShiftCipher::Encode(nullptr, mrt::Str("k")), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(ShiftCipher::Decode(mrt::Str("x"), nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(mrt::ToUtf8(ShiftCipher::Decode(mrt::Str("x"), mrt::String::Empty())), "x");
}

}  // namespace ShiftCipherTestsFile
