/*
 * Checks the packed text format in both directions: a 4-byte little-endian UTF-8 length, then a
 * GZip stream, and the same bytes as Base64 when the result is a string. The helpers turn strings
 * into byte arrays and back, read the length, and rewrite it on a copy, so one good packed text
 * serves as the base for many bad ones. Stored data files are unpacked too, which ties the format
 * to bytes that the tests don't make themselves. A wrong length or bad Base64 must raise a format
 * error, damaged GZip bytes an invalid-data error.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Compression.h"
#include "game/foundation/core/TextCompression.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace TextCompressionTestsFile
{

using Game::TextCompression;
using Bytes = TextCompression::Bytes;

namespace
{
    std::string ReadFile(const char* name)
    {
        // Binary mode keeps the GZip bytes free of newline translation. A file that can't be
        // opened reads as an empty string, without an error here.
        std::ifstream in(std::string(VZ_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    mrt::Ref<Bytes> ToBytes(const std::string& s)
    {
        mrt::Ref<Bytes> a = Bytes::New(static_cast<int32_t>(s.size()));
        if (!s.empty())
            std::memcpy(a->begin(), s.data(), s.size());
        return a;
    }
    std::string FromBytes(const mrt::Ref<Bytes>& a) { return std::string(a->begin(), a->end()); }
    uint32_t LengthPrefix(const mrt::Ref<Bytes>& packed)
    {
        // The bytes promote to int, so the top one is cast first: shifted by 24 as an int, 0x80 or
        // more would reach the sign bit. Bytes 0b 00 00 00 give 11.
        return (*packed)[0] | (*packed)[1] << 8 | (*packed)[2] << 16 | static_cast<uint32_t>((*packed)[3]) << 24;
    }
    // The packed form with its 4-byte length replaced.
    mrt::Ref<Bytes> WithLength(const mrt::Ref<Bytes>& packed, uint32_t length)
    {
        // Works on a copy, so the caller can reuse the same packed bytes for its next case.
        mrt::Ref<Bytes> copy = Bytes::New(packed->Length());
        std::memcpy(copy->begin(), packed->begin(), static_cast<size_t>(packed->Length()));
        for (int i = 0; i < 4; ++i)
            (*copy)[i] = static_cast<uint8_t>(length >> (8 * i));
        return copy;
    }
}

TEST(TextCompression, EmptyTextPacksToAZeroLengthAndAnEmptyGZipStream)
{
    mrt::Ref<Bytes> packed = TextCompression::PackText(mrt::String::Empty());
    ASSERT_GT(packed->Length(), 4 + 18) << "a GZip header and trailer follow the length";
    EXPECT_EQ(LengthPrefix(packed), 0u);
    EXPECT_EQ((*packed)[4], 0x1f);
    EXPECT_EQ((*packed)[5], 0x8b);
    EXPECT_EQ(TextCompression::UnpackText(packed)->Length(), 0);
}

TEST(TextCompression, TheLengthIsTheUtf8ByteCount)
{
    mrt::Ref<mrt::String> text = mrt::Str("Grüße ✓");
    mrt::Ref<Bytes> packed = TextCompression::PackText(text);
    // The ü and ß take 2 bytes each, the ✓ takes 3 and the other four characters 1 each: 4 + 4 + 3
    // = 11.
    EXPECT_EQ(LengthPrefix(packed), 11u) << "7 characters, 11 UTF-8 bytes";
    EXPECT_EQ(TextCompression::UnpackText(packed), text);
}

TEST(TextCompression, GZipMadeByTheDebianToolUnpacks)
{
    std::string source = ReadFile("debian-gzip-source.txt");
    std::string gz = ReadFile("debian-gzip-source.txt.gz");
    ASSERT_GT(source.size(), 4096u);
    EXPECT_EQ(FromBytes(TextCompression::DecompressBytes(ToBytes(gz))), source) << "reads past one 4096-byte chunk";

    // Puts the length prefix together by hand, low byte first, so UnpackText is tested without
    // relying on PackText.
    std::string packed(4, '\0');
    uint32_t n = static_cast<uint32_t>(source.size());
    for (int i = 0; i < 4; ++i)
        packed[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    EXPECT_EQ(TextCompression::UnpackText(ToBytes(packed + gz))->ToUtf8(), source);
}

TEST(TextCompression, BytesRoundTripAndConcatenatedMembersReadAsOne)
{
    std::string data(20000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7919) >> 3);
    mrt::Ref<Bytes> gz = TextCompression::CompressBytes(ToBytes(data));
    EXPECT_EQ(FromBytes(TextCompression::DecompressBytes(gz)), data);
    // GZip allows several members back to back, and a reader must go on after the first trailer
    // instead of stopping there.
    std::string twice = FromBytes(gz) + FromBytes(TextCompression::CompressBytes(ToBytes("tail")));
    EXPECT_EQ(FromBytes(TextCompression::DecompressBytes(ToBytes(twice))), data + "tail");
    // Zero input bytes give zero output bytes; the absent GZip header is no error.
    EXPECT_EQ(TextCompression::DecompressBytes(Bytes::New(0))->Length(), 0);
}

TEST(TextCompression, AStoredLengthUnlikeTheDataIsRefused)
{
    mrt::Ref<Bytes> packed = TextCompression::PackText(mrt::Str("twelve chars"));
    ASSERT_EQ(LengthPrefix(packed), 12u);
    struct Case
    {
        uint32_t length;
        const char* why;
    };
    // The true length is 12, so 11 and 13 miss it by one on either side. Only the first entry
    // names Case: the list's type is deduced from it, and the rest can be bare braces.
    for (Case c : {Case{11, "shorter than the data"}, {13, "longer than the data"}, {0x80000000u, "negative"},
                   {0x7fffffffu, "above the cap, refused before any allocation"},
                   {static_cast<uint32_t>(TextCompression::kMaxUnpackedBytes) + 1, "one above the cap"}})
        EXPECT_THROW(TextCompression::UnpackText(WithLength(packed, c.length)), mrt::FormatException::Throwable) << c.why;
    EXPECT_THROW(TextCompression::UnpackText(Bytes::New(3)), mrt::FormatException::Throwable) << "no room for the length";
}

TEST(TextCompression, DamagedGZipDataIsADataError)
{
    std::string gz = FromBytes(TextCompression::PackText(mrt::Str("some text that is long enough to matter")));
    // A GZip trailer is 8 bytes, so cutting 6 leaves the compressed data whole and breaks only the
    // checksum and size behind it.
    std::string truncated = gz.substr(0, gz.size() - 6);
    EXPECT_THROW(TextCompression::UnpackText(ToBytes(truncated)), mrt::IO::InvalidDataException::Throwable);
    std::string garbled = gz;
    // Index 4 is the first byte after the length, the 0x1f of the GZip magic.
    garbled[4] = 'x';
    EXPECT_THROW(TextCompression::UnpackText(ToBytes(garbled)), mrt::IO::InvalidDataException::Throwable);
    std::string trailing = gz + "junk";
    EXPECT_THROW(TextCompression::UnpackText(ToBytes(trailing)), mrt::IO::InvalidDataException::Throwable);
}

TEST(TextCompression, PackedTextsAreBase64OfTheLengthAndTheGZipData)
{
    mrt::Ref<mrt::String> empty = TextCompression::CompressString(mrt::String::Empty());
    // Six bytes fill eight Base64 characters exactly, so this start doesn't depend on the header
    // bytes that follow: 00 00 00 gives AAAA and 00 1f 8b gives AB+L.
    ASSERT_TRUE(empty->StartsWith(u"AAAAAB+L")) << empty->ToUtf8() << ": 4 zero bytes, then the GZip magic";
    EXPECT_EQ(TextCompression::DecompressString(empty)->Length(), 0);

    mrt::Ref<mrt::String> text = mrt::Str("Spielstand: Café ✓");
    EXPECT_EQ(TextCompression::DecompressString(TextCompression::CompressString(text)), text);

    std::string packed = ReadFile("debian-gzip-packed.txt");
    EXPECT_EQ(TextCompression::DecompressString(mrt::Str(packed))->ToUtf8(), ReadFile("debian-gzip-source.txt"));
}

TEST(TextCompression, TextThatIsNoBase64IsAFormatError)
{
    EXPECT_THROW(TextCompression::DecompressString(mrt::Str("not base64!")), mrt::FormatException::Throwable);
    // Valid Base64, but it decodes to 2 bytes where the length alone needs 4.
    EXPECT_THROW(TextCompression::DecompressString(mrt::Str("AAA=")), mrt::FormatException::Throwable) << "too short for the length";
    EXPECT_THROW(TextCompression::DecompressString(nullptr), mrt::ArgumentNullException::Throwable);
}

}  // namespace TextCompressionTestsFile
