#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/GameAudio/AudioController.h"
#include "tools/PlayerDataBuilder/GeneratedMusic.h"
#include "tools/PlayerDataBuilder/GeneratedSound.h"

namespace GeneratedSoundTestsFile
{
    using namespace PlayerDataBuild;

    gameaudio::ItemTable GameTable()
    {
        std::ifstream in(std::string(VZ_GAME_CONTENT_DIR) + "/tables/SoundItems.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        gameaudio::ItemTable table;
        std::string error;
        EXPECT_TRUE(gameaudio::ReadItemTable(text.str(), table, error)) << error;
        return table;
    }

    // Every effect of the game's table is drawn at its length, peaks at the
    // builder's level, starts and ends silent (no click at either end) and
    // is the same in two builds; music is left to the playlist.
    TEST(GeneratedSound, EveryEffectOfTheGamesTableIsDrawnAtItsLengthAndLevel)
    {
        const gameaudio::ItemTable table = GameTable();
        int effects = 0;
        for (const gameaudio::ItemDefinition& item : table.items)
        {
            if (item.category == "music")
                continue;
            ++effects;
            const std::vector<int16_t> samples = GeneratedSound::Synthesize(item.id, item.lengthSeconds);
            ASSERT_EQ(samples.size(), (size_t)std::lround(item.lengthSeconds * GeneratedSound::kRate)) << item.id;
            int peak = 0;
            for (int16_t s : samples)
                peak = std::max(peak, std::abs((int)s));
            const int expectedPeak = item.id == "click_soft" ? 13760 : 22937;
            EXPECT_NEAR(peak, expectedPeak, 40) << item.id;
            EXPECT_EQ(samples.front(), 0) << item.id;
            EXPECT_EQ(samples.back(), 0) << item.id;
            EXPECT_EQ(GeneratedSound::Synthesize(item.id, item.lengthSeconds), samples) << item.id;
        }
        EXPECT_EQ(effects, 23);
    }

    // Ids the builder does not draw give no samples (the build then stops
    // with the id), the music among them and a kind of point it does not know.
    TEST(GeneratedSound, AnIdItDoesNotDrawGivesNoSamples)
    {
        for (const char* id : {"music_menu", "point_art", "point__land", "", "clicks"})
            EXPECT_TRUE(GeneratedSound::Synthesize(id, 0.3).empty()) << id;
    }

    // Every music item of the game's table is a loop as long as the table
    // says, at the common level and the same in two builds; it sounds all
    // through (no quarter second near silence), comes round without a seam
    // (what rings at its end goes on at its start, so the step from its last
    // sample to its first is a small one), and no two pieces are the same.
    // The kit's 8-bit form is the loop to within its step and dither.
    TEST(GeneratedMusic, EveryMusicItemOfTheGamesTableIsALoopOfItsLength)
    {
        const gameaudio::ItemTable table = GameTable();
        std::vector<std::vector<float>> pieces;
        for (const gameaudio::ItemDefinition& item : table.items)
        {
            if (item.category != GeneratedSound::kMusicCategory)
                continue;
            const double length = GeneratedMusic::Length(item.id);
            EXPECT_NEAR(length, item.lengthSeconds, GeneratedSound::kMusicLengthTolerance) << item.id;
            const std::vector<float> samples = GeneratedMusic::Play(item.id);
            ASSERT_EQ(samples.size(), (size_t)std::lround(length * GeneratedMusic::kRate)) << item.id;
            float peak = 0;
            for (float v : samples)
                peak = std::max(peak, std::fabs(v));
            EXPECT_NEAR(peak, 0.9f, 1e-4f) << item.id;
            const size_t quarter = GeneratedMusic::kRate / 4;
            for (size_t start = 0; start + quarter <= samples.size(); start += quarter)
            {
                double sum = 0;
                for (size_t i = start; i < start + quarter; ++i)
                    sum += double(samples[i]) * samples[i];
                EXPECT_GT(std::sqrt(sum / double(quarter)), 0.01) << item.id << " at " << double(start) / GeneratedMusic::kRate << " s";
            }
            EXPECT_LT(std::fabs(samples.back() - samples.front()), 0.1f) << item.id;
            EXPECT_EQ(GeneratedMusic::Play(item.id), samples) << item.id;
            const std::vector<uint8_t> bytes = GeneratedMusic::Play8Bit(item.id);
            ASSERT_EQ(bytes.size(), samples.size()) << item.id;
            int worst = 0;
            for (size_t i = 0; i < bytes.size(); ++i)
                worst = std::max(worst, std::abs(int(bytes[i]) - 128 - int(std::lround(samples[i] * 127.0f))));
            EXPECT_LE(worst, 1) << item.id;
            for (const std::vector<float>& other : pieces)
                EXPECT_NE(std::vector<float>(other.begin(), other.begin() + quarter), std::vector<float>(samples.begin(), samples.begin() + quarter))
                    << item.id;
            pieces.push_back(samples);
        }
        EXPECT_EQ(pieces.size(), 8u);
        EXPECT_EQ(GeneratedMusic::Length("music_lobby"), 0.0);
        EXPECT_TRUE(GeneratedMusic::Play("music_lobby").empty());
        EXPECT_TRUE(GeneratedMusic::Play8Bit("").empty());
    }
}
