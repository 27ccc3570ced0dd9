/*
 * Checks MD5, TripleDES and Base64 against known outputs, and checks that bad input raises the
 * expected exception. Small helpers turn text or hex into managed byte arrays and turn results
 * back into hex or Base64, so that they compare as strings. The cipher tests set key, mode and
 * padding before use, and one changes the padding between encrypting and decrypting to build
 * damaged fill on purpose.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Cryptography.h"
#include "Platform/ManagedRuntime/Encoding.h"

// This file's own names: its test program compiles as one unit.
namespace CryptographyTestsFile
{

using namespace mrt;
using namespace mrt::Security::Cryptography;

namespace {
Ref<Array<uint8_t>> Bytes(const std::string& s)
{
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        (*a)[static_cast<int32_t>(i)] = static_cast<uint8_t>(s[i]);
    return a;
}
Ref<Array<uint8_t>> Hex(const std::string& hex)
{
    std::string raw;
    // Two digits make one byte. The bound i + 1 drops a lone last digit: "abc" gives the single
    // byte 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        raw.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return Bytes(raw);
}
std::string ToHex(const Ref<Array<uint8_t>>& a)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : *a)
    {
        // The high four bits go first: 0x4e gives '4', then 'e'.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}
std::string Base64(const Ref<Array<uint8_t>>& a) { return ToUtf8(Convert::ToBase64String(a)); }
} // namespace

TEST(Md5, DigestsOfTheReferenceSuite)
{
    // The lengths matter as well as the texts: MD5 works on 64-byte blocks and adds at least 9
    // bytes, so the 62-character text already spills into a second block.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(ToHex(MD5::ComputeHash(Bytes(text))), digest) << text;
    // A null array is refused, unlike an empty one, which has a digest of its own.
    EXPECT_THROW(MD5::ComputeHash(Ref<Array<uint8_t>>()), ArgumentNullException::Throwable);
}

TEST(TripleDes, EcbAndCbcMatchKnownCiphertextsAndRoundTrip)
{
    TripleDES ecb;
    // Sixteen bytes hold two DES keys; the first serves again as the third.
    ecb.SetKey(Hex("00112233445566778899aabbccddeeff"));
    ecb.Mode = CipherMode::ECB;
    // 11 bytes of text and 5 of fill make two 8-byte blocks.
    Ref<Array<uint8_t>> sealed = ecb.Encrypt(Bytes("hello world"));
    EXPECT_EQ(Base64(sealed), "4eW3NTeXfN9jud1/wNbuWg==") << "two-key ECB with PKCS#7 fill";
    EXPECT_EQ(ToUtf8(Encoding::UTF8()->GetString(ecb.Decrypt(sealed))), "hello world");

    // Mode is not set here, so this case also pins the default mode.
    TripleDES cbc;
    cbc.SetKey(Hex("00112233445566778899aabbccddeeff"));
    cbc.SetIV(Hex("0102030405060708"));
    // 16 bytes go in and 24 come out, which is 32 Base64 characters with no '=' at the end.
    EXPECT_EQ(Base64(cbc.Encrypt(Bytes("12345678abcdefgh"))), "uFqHvbZ5nGWyf8Hy0l+UC/zsSo9R5qtm")
        << "a whole-block input still gets a block of fill";

    TripleDES threeKey;
    // Twenty-four bytes give three separate keys.
    threeKey.SetKey(Hex("00112233445566778899aabbccddeeff0123456789abcdef"));
    threeKey.Mode = CipherMode::ECB;
    threeKey.Padding = PaddingMode::None;
    EXPECT_EQ(ToHex(threeKey.Encrypt(Bytes("12345678"))), "489cfd2f92418017");
    // Without fill, the input must already be a multiple of 8 bytes; 3 bytes are refused, not
    // padded.
    EXPECT_THROW(threeKey.Encrypt(Bytes("123")), CryptographicException::Throwable);

    // Empty text becomes one block made of fill alone, which decrypting strips back to length 0.
    Ref<Array<uint8_t>> empty = ecb.Encrypt(Bytes(""));
    EXPECT_EQ(empty->Length(), 8);
    EXPECT_EQ(ecb.Decrypt(empty)->Length(), 0);
}

TEST(TripleDes, RefusesBadKeysDamagedDataAndAClearedKey)
{
    TripleDES des;
    // Eight bytes would be a single DES key, which is refused.
    EXPECT_THROW(des.SetKey(Hex("0011223344556677")), CryptographicException::Throwable);
    EXPECT_THROW(des.Encrypt(Bytes("x")), CryptographicException::Throwable) << "no key yet";
    des.SetKey(Hex("00112233445566778899aabbccddeeff"));
    des.Mode = CipherMode::ECB;
    Ref<Array<uint8_t>> sealed = des.Encrypt(Bytes("hello world"));

    TripleDES other;
    other.SetKey(Hex("ffeeddccbbaa99887766554433221100"));
    other.Mode = CipherMode::ECB;
    // A wrong key leaves garbage whose fill check fails (or, rarely, passes
    // with other bytes); it never gives back the plain text.
    try
    {
        EXPECT_NE(ToHex(other.Decrypt(sealed)), ToHex(Bytes("hello world")));
    }
    catch (const CryptographicException::Throwable&)
    {
    }
    EXPECT_THROW(des.Decrypt(Bytes("1234567")), CryptographicException::Throwable) << "not a whole block";
    // Even empty text encrypts to one block under PKCS7, so empty input cannot be a valid result
    // of it.
    EXPECT_THROW(des.Decrypt(Bytes("")), CryptographicException::Throwable);

    des.Padding = PaddingMode::None;
    // Encrypting with no padding lets the test choose the last plain bytes itself. Decrypting as
    // PKCS7 then reads 9 as the fill length.
    Ref<Array<uint8_t>> badFill = des.Encrypt(Bytes("1234567\x09"));
    des.Padding = PaddingMode::PKCS7;
    EXPECT_THROW(des.Decrypt(badFill), CryptographicException::Throwable) << "a fill length above the block size";
    des.Padding = PaddingMode::None;
    // The last byte claims two bytes of fill, but the one before it is 1 and not 2.
    Ref<Array<uint8_t>> mixedFill = des.Encrypt(Bytes("123456\x01\x02"));
    des.Padding = PaddingMode::PKCS7;
    EXPECT_THROW(des.Decrypt(mixedFill), CryptographicException::Throwable) << "fill bytes that disagree";

    // Clear returns the object to the state before SetKey: data it sealed itself is now refused.
    des.Clear();
    EXPECT_THROW(des.Decrypt(sealed), CryptographicException::Throwable);
}

TEST(Base64, EncodesWithFillAndDecodesStrictly)
{
    // Lengths 0 to 6 cover each remainder modulo 3 twice or more: one byte left over gives "==",
    // two give "=", none gives no fill.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases)
    {
        EXPECT_EQ(Base64(Bytes(plain)), text);
        Ref<Array<uint8_t>> back = Convert::FromBase64String(String::FromUtf8(text));
        EXPECT_EQ(std::string(back->begin(), back->end()), plain);
    }
    Ref<Array<uint8_t>> spaced = Convert::FromBase64String(String::FromUtf8(" Zm9v\r\nYmFy "));
    EXPECT_EQ(std::string(spaced->begin(), spaced->end()), "foobar") << "white space between groups is skipped";
    // The bits of 0xfb 0xff split into 62, 63 and 60, which are '+', '/' and '8'; the URL alphabet
    // would give '-' and '_' for the first two.
    EXPECT_EQ(Base64(Bytes("\xfb\xff")), "+/8=") << "the standard alphabet, not the URL one";

    // In order: a group of three, a character outside the alphabet, data after fill, too much
    // fill, a URL-alphabet character, and fill one '=' short.
    for (const char* bad : {"Zm9", "Zm9v!", "Zg=a", "Z===", "Zm-v", "Zm9vYg="})
        EXPECT_THROW(Convert::FromBase64String(String::FromUtf8(bad)), FormatException::Throwable) << bad;
    EXPECT_THROW(Convert::FromBase64String(Ref<String>()), ArgumentNullException::Throwable);
    EXPECT_THROW(Convert::ToBase64String(Ref<Array<uint8_t>>()), ArgumentNullException::Throwable);
}

}  // namespace CryptographyTestsFile
