/*
 * Checks the sound parser on bytes built in memory by WriteWav and WritePcmContainer, then patched
 * at fixed offsets to make variants and damage. Parsing fills a ParsedSound with one layout per
 * sound, whose dataOffset leads ConvertToFloat to the samples. ParseSoundHeaders is held to the
 * answer ParseSoundBytes gives for the same bytes, at every possible cut. The offsets rest on a
 * WAV head of 12 bytes, a 24-byte "fmt " chunk and an 8-byte data header, 44 in all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/AudioKit/SoundData.h"

namespace audiokit::SoundDataTestsFile
{
namespace
{
// Overwrites four bytes in little-endian order, so 0x12345678 becomes 78 56 34 12. The vector must
// already reach at + 4, as nothing is grown.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One sample of each encoding, through a WAV file of that encoding.
TEST(SoundData, WavOfEachEncodingDecodesToTheSameValues)
{
    // Each array holds -1, 0 and 0.5 in its own scale. 8-bit is unsigned around 128, so 192 gives
    // (192 - 128) / 128 = 0.5; in 24-bit, the bytes 00 00 40 are 0x400000 / 0x800000 = 0.5.
    const uint8_t pcm8[] = {0, 128, 192};
    const int16_t pcm16[] = {-32768, 0, 16384};
    const uint8_t pcm24[] = {0x00, 0x00, 0x80, 0, 0, 0, 0x00, 0x00, 0x40};
    const int32_t pcm32[] = {INT32_MIN, 0, 1 << 30};
    const float pcmFloat[] = {-1.0f, 0.0f, 0.5f};
    const struct
    {
        int format;
        const void* samples;
    } cases[] = {{kFormatPcm8, pcm8}, {kFormatPcm16, pcm16}, {kFormatPcm24, pcm24}, {kFormatPcm32, pcm32}, {kFormatPcmFloat, pcmFloat}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> wav = WriteWav({c.format, 1, 22050, 3, c.samples});
        ParsedSound parsed;
        ASSERT_EQ(ParseSoundBytes(wav.data(), wav.size(), parsed), kOk) << c.format;
        ASSERT_EQ(parsed.sounds.size(), 1u);
        const SoundLayout& l = parsed.sounds[0];
        EXPECT_EQ(l.format, c.format);
        EXPECT_EQ(l.rate, 22050);
        EXPECT_EQ(l.frames, 3u);
        float out[3];
        ConvertToFloat(wav.data() + l.dataOffset, l.format, 3, out);
        // Exact comparison is sound here because all three values are representable without
        // rounding in every encoding.
        EXPECT_EQ(out[0], -1.0f) << c.format;
        EXPECT_EQ(out[1], 0.0f) << c.format;
        EXPECT_EQ(out[2], 0.5f) << c.format;
    }
}

TEST(SoundData, WavChunksBeforeTheDataAndTheExtensibleForm)
{
    const float samples[] = {0.25f, -0.25f};
    std::vector<uint8_t> wav = WriteWav({kFormatPcmFloat, 2, 48000, 1, samples});
    // A "LIST" chunk of odd length (padded) between "fmt " and "data".
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is where "fmt " ends. The chunk takes 8 + 3 + 1 = 12 bytes; a reader that missed
    // the pad byte would look for "data" one byte early.
    wav.insert(wav.begin() + 36, list, list + sizeof(list));
    ParsedSound parsed;
    ASSERT_EQ(ParseSoundBytes(wav.data(), wav.size(), parsed), kOk);
    EXPECT_EQ(parsed.sounds[0].channels, 2);
    EXPECT_EQ(parsed.sounds[0].frames, 1u);

    // Extensible: tag 0xFFFE, the encoding in the sub-format.
    std::vector<uint8_t> ext = WriteWav({kFormatPcm16, 1, 8000, 0, nullptr});
    // Cutting at 36 drops the data header, leaving room to lengthen "fmt " from 16 to 40 bytes.
    // The resize to 60 below zero-fills the extension.
    ext.resize(36);
    Put32(ext, 16, 40);
    ext[20] = 0xFE;
    ext[21] = 0xFF;
    ext.resize(20 + 40, 0);
    ext[20 + 24] = 1; // PCM
    const uint8_t data[] = {'d', 'a', 't', 'a', 2, 0, 0, 0, 0x00, 0x40};
    ext.insert(ext.end(), data, data + sizeof(data));
    // parsed still holds the float sound from above, so finding PCM16 at index 0 shows that
    // parsing replaces earlier results. The data is 2 bytes, one mono 16-bit frame.
    ASSERT_EQ(ParseSoundBytes(ext.data(), ext.size(), parsed), kOk);
    EXPECT_EQ(parsed.sounds[0].format, kFormatPcm16);
    EXPECT_EQ(parsed.sounds[0].frames, 1u);
}

TEST(SoundData, DamagedHeadersAreRefusedWithTheirCode)
{
    const int16_t s[] = {1, 2, 3, 4};
    const std::vector<uint8_t> wav = WriteWav({kFormatPcm16, 1, 8000, 4, s});
    const std::vector<uint8_t> bank = WritePcmContainer({{kFormatPcm16, 1, 8000, 2, s}, {kFormatPcm16, 1, 8000, 2, s + 2}}, true);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        Result expected;
    };
    std::vector<Case> cases;
    // Takes the bytes by value, so each case damages its own copy and wav and bank stay whole for
    // the next.
    auto with = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        Put32(b, at, v);
        return b;
    };
    cases.push_back({"empty", {}, kErrFormat});
    // One 32-bit write covers two 16-bit fields: the low half is the format tag (0x0055), the high
    // half the channel count (1).
    cases.push_back({"compressed wav", with(wav, 20, 0x00010055), kErrFormat});
    // Here the low half is the block size, 2, and the high half the bits per sample, 12.
    cases.push_back({"12-bit pcm", with(wav, 32, 0x000C0002), kErrFormat});
    cases.push_back({"zero channels", with(wav, 20, 0x00000001), kErrFileBad});
    cases.push_back({"data past the end", with(wav, 40, 1000), kErrFileEof});
    cases.push_back({"fmt past the end", with(wav, 16, 0x7FFFFFFF), kErrFileBad});
    cases.push_back({"no data chunk", std::vector<uint8_t>(wav.begin(), wav.begin() + 36), kErrFileEof});
    // The count multiplies 20-byte entries: 0x10000000 of them need over 5 billion bytes, more
    // than 32 bits can hold.
    cases.push_back({"bank count past the bytes", with(bank, 12, 0x10000000), kErrFileBad});
    // Entries start at 16 and take 20 bytes each, so this is the second entry's data offset, at
    // byte 52. The frame count patched next is at byte 12 of the first entry.
    cases.push_back({"bank data offset past the end", with(bank, 16 + 20 + 16, 0xFFFFFF00), kErrFileBad});
    cases.push_back({"bank frames past the end", with(bank, 16 + 12, 0x10000000), kErrFileEof});
    cases.push_back({"bank format 6", with(bank, 16, 6), kErrFileBad});
    cases.push_back({"bank version 2", with(bank, 8, 2), kErrFormat});
    cases.push_back({"cut bank", std::vector<uint8_t>(bank.begin(), bank.end() - 1), kErrFileEof});
    for (const Case& c : cases)
    {
        ParsedSound parsed;
        EXPECT_EQ(ParseSoundBytes(c.bytes.data(), c.bytes.size(), parsed), c.expected) << c.what;
        // A failed parse must leave no sounds, even when an earlier entry of the bank was good.
        EXPECT_TRUE(parsed.sounds.empty()) << c.what;
    }
}

// From the first bytes of a sound, its headers give the whole read's answer
// (the layouts, or the error), or say that more bytes are needed: never
// another answer, whatever the cut.
TEST(SoundData, HeadersFromTheFirstBytesGiveTheWholeReadsAnswerOrAskForMore)
{
    const int16_t s[] = {1, 2, 3, 4};
    const std::vector<uint8_t> wav = WriteWav({kFormatPcm16, 1, 8000, 4, s});
    std::vector<uint8_t> listed = wav;
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listed.insert(listed.begin() + 36, list, list + sizeof(list));
    const std::vector<uint8_t> bank = WritePcmContainer({{kFormatPcm16, 1, 8000, 2, s}, {kFormatPcm16, 1, 8000, 2, s + 2}}, true);
    // The data size claims 1000 bytes where 8 follow. With the total size known, the 44 header
    // bytes are enough to report the end-of-file error.
    std::vector<uint8_t> cutData = wav;
    Put32(cutData, 40, 1000);
    std::vector<uint8_t> noChannels = wav;
    Put32(noChannels, 20, 1);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t enough; // the first bytes that hold every header
    } cases[] = {{"wav", wav, 44},
                 {"wav with a chunk before its data", listed, 56},
                 {"bank", bank, 56},
                 {"wav whose data runs past the end", cutData, 44},
                 {"wav of no channels", noChannels, 36},
                 {"too short to tell", std::vector<uint8_t>(wav.begin(), wav.begin() + 6), 6}};
    for (const auto& c : cases)
    {
        ParsedSound whole;
        const Result expected = ParseSoundBytes(c.bytes.data(), c.bytes.size(), whole);
        // Runs from no bytes up to and including all of them. At the full size asking for more is
        // no longer allowed, which the 6-byte case checks.
        for (size_t available = 0; available <= c.bytes.size(); ++available)
        {
            ParsedSound parsed;
            const Result r = ParseSoundHeaders(c.bytes.data(), available, c.bytes.size(), parsed);
            if (available < c.enough)
            {
                // An early answer is allowed, but only the one the whole read gives.
                EXPECT_TRUE(r == kErrNotReady || r == expected) << c.what << ", " << available << " bytes";
                if (r == kErrNotReady)
                {
                    EXPECT_TRUE(parsed.sounds.empty()) << c.what;
                }
                continue;
            }
            ASSERT_EQ(r, expected) << c.what << ", " << available << " bytes";
            // Stops the test on unequal counts, since the loop below indexes both lists by the
            // size of one.
            ASSERT_EQ(parsed.sounds.size(), whole.sounds.size()) << c.what;
            EXPECT_EQ(parsed.bank, whole.bank) << c.what;
            for (size_t i = 0; i < whole.sounds.size(); ++i)
            {
                EXPECT_EQ(parsed.sounds[i].frames, whole.sounds[i].frames) << c.what;
                EXPECT_EQ(parsed.sounds[i].dataOffset, whole.sounds[i].dataOffset) << c.what;
                EXPECT_EQ(parsed.sounds[i].format, whole.sounds[i].format) << c.what;
            }
        }
    }
}
}
}
