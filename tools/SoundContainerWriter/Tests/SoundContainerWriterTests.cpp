/*
 * Checks the writer by a round trip: the kit makes WAV bytes from known samples, the writer packs
 * them, and the kit's parser reads the container back for comparison, first as a bank and then as
 * a single sound. The second test feeds the writer input it must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/AudioKit/SoundData.h"
#include "tools/SoundContainerWriter/SoundContainerWriter.h"

namespace SoundContainerWriterTestsFile
{
TEST(SoundContainerWriter, WavSourcesBecomeABankTheKitReadsBack)
{
    const int16_t a[] = {100, -100, 200, -200};
    const float b[] = {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f};
    const std::vector<std::vector<uint8_t>> sources = {audiokit::WriteWav({audiokit::kFormatPcm16, 1, 22050, 4, a}),
                                                       audiokit::WriteWav({audiokit::kFormatPcmFloat, 2, 48000, 3, b})};
    std::vector<uint8_t> container;
    std::string error;
    ASSERT_TRUE(soundcontainer::WriteSoundContainer(sources, true, container, error)) << error;
    audiokit::ParsedSound parsed;
    ASSERT_EQ(audiokit::ParseSoundBytes(container.data(), container.size(), parsed), audiokit::kOk);
    ASSERT_TRUE(parsed.bank);
    ASSERT_EQ(parsed.sounds.size(), 2u);
    EXPECT_EQ(parsed.sounds[0].format, audiokit::kFormatPcm16);
    EXPECT_EQ(parsed.sounds[0].rate, 22050);
    // The offset counts from the container's first byte. Equal bytes, 8 here and 24 for the floats
    // below, show that the samples kept their encoding.
    EXPECT_EQ(std::memcmp(container.data() + parsed.sounds[0].dataOffset, a, sizeof(a)), 0);
    EXPECT_EQ(parsed.sounds[1].channels, 2);
    EXPECT_EQ(parsed.sounds[1].frames, 3u);
    EXPECT_EQ(std::memcmp(container.data() + parsed.sounds[1].dataOffset, b, sizeof(b)), 0);

    ASSERT_TRUE(soundcontainer::WriteSoundContainer({sources[0]}, false, container, error)) << error;
    ASSERT_EQ(audiokit::ParseSoundBytes(container.data(), container.size(), parsed), audiokit::kOk);
    EXPECT_FALSE(parsed.bank);
}

TEST(SoundContainerWriter, RefusesWhatIsNotAWavFile)
{
    const int16_t a[] = {1, 2};
    const std::vector<uint8_t> container = audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 8000, 2, a}}, false);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(soundcontainer::WriteSoundContainer({container}, false, out, error));
    EXPECT_NE(error.find("sound 0"), std::string::npos) << error;
    // Four bytes that begin with 'R' pass the writer's own length and letter tests, so this
    // refusal rests on what the parser reports.
    EXPECT_FALSE(soundcontainer::WriteSoundContainer({{'R', 'I', 'F', 'F'}}, false, out, error));
    // An empty list is refused even for a bank.
    EXPECT_FALSE(soundcontainer::WriteSoundContainer({}, true, out, error));
}
}
