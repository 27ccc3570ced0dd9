#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Cryptography.h"
#include "managed/common-framework/Text/CryptoHelpers.h"

// This file's own names: its test program compiles as one unit.
namespace CryptoHelpersTestsFile
{

using namespace TallowinCommonCore;

TEST(CryptoHelpers, Md5HexGivesTwoLowerCaseDigitsPerByte)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        {"\u00e9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
    };
    for (const auto& [text, hex] : cases)
        EXPECT_EQ(mrt::ToUtf8(CryptoHelpers::Md5Hex(mrt::Str(text))), hex) << text;
}

TEST(CryptoHelpers, TextAndBytesRoundTripInTheLegacyFormat)
{
    mrt::Ref<mrt::String> sealed = CryptoHelpers::EncryptText(mrt::Str("hello world"), mrt::Str("secret"));
    EXPECT_EQ(mrt::ToUtf8(sealed), "Dz59uFclSL+aQ0OYoLWDIg==") << "Triple-DES ECB under the MD5 of the pass phrase";
    EXPECT_EQ(mrt::ToUtf8(CryptoHelpers::DecryptText(sealed, mrt::Str("secret"))), "hello world");

    const std::string texts[] = {"", "x", "exactly8", "gr\u00fc\u00dfe \u2603 and more than one block"};
    for (const std::string& text : texts)
        EXPECT_EQ(mrt::ToUtf8(CryptoHelpers::DecryptText(CryptoHelpers::EncryptText(mrt::Str(text), mrt::Str("p")), mrt::Str("p"))), text);

    mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New(3);
    (*bytes)[0] = 0;
    (*bytes)[1] = 255;
    (*bytes)[2] = 7;
    mrt::Ref<mrt::Array<uint8_t>> back = CryptoHelpers::DecryptBytes(CryptoHelpers::EncryptBytes(bytes, mrt::Str("k")), mrt::Str("k"));
    EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->end()), (std::vector<uint8_t>{0, 255, 7}));
}

TEST(CryptoHelpers, DecryptRefusesDamagedInput)
{
    EXPECT_THROW(CryptoHelpers::DecryptText(mrt::Str("not base64!"), mrt::Str("secret")), mrt::FormatException::Throwable);
    EXPECT_THROW(CryptoHelpers::DecryptText(mrt::Str("AAAA"), mrt::Str("secret")),
                 mrt::Security::Cryptography::CryptographicException::Throwable)
        << "three bytes are no whole block";
    EXPECT_THROW(CryptoHelpers::DecryptText(mrt::Str("Dz59uFclSL+aQ0OYoLWDIg=="), nullptr), mrt::ArgumentNullException::Throwable);
}

TEST(CryptoHelpers, ReadPairTableTakesFieldsInPairs)
{
    mrt::Ref<TextDictionary> pairs = CryptoHelpers::ReadPairTable(mrt::Str("k1;v1;k2\nk3;line\\nbreak\nk1;again\n\n"), true);
    ASSERT_EQ(pairs->Count(), 3);
    EXPECT_EQ(mrt::ToUtf8(pairs->Get(mrt::Str("k2"))), "") << "the odd field of a row of three gets the empty value";
    EXPECT_EQ(mrt::ToUtf8(pairs->Get(mrt::Str("k1"))), "again") << "a later pair replaces an earlier one";
    EXPECT_EQ(mrt::ToUtf8(pairs->Get(mrt::Str("k3"))), "line\nbreak") << "the exported line-break escape is undone";
    EXPECT_EQ(pairs->Keys()[0]->View(), u"k1");
}

}  // namespace CryptoHelpersTestsFile
