#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/AudioToolkit/AudioController.h"
#include "tools/PlayerDataBuilder/GeneratedSound.h"

namespace GeneratedSoundTestsFile
{
    using namespace PlayerDataBuild;

    audiotoolkit::ItemTable GameTable()
    {
        std::ifstream in(std::string(VZ_GAME_CONTENT_DIR) + "/tables/SoundItems.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        audiotoolkit::ItemTable table;
        std::string error;
        EXPECT_TRUE(audiotoolkit::ReadItemTable(text.str(), table, error)) << error;
        return table;
    }

    // Every effect of the game's table is drawn at its length, peaks at the
    // builder's level, starts and ends silent (no click at either end) and
    // is the same in two builds; music is left to the playlist.
    TEST(GeneratedSound, EveryEffectOfTheGamesTableIsDrawnAtItsLengthAndLevel)
    {
        const audiotoolkit::ItemTable table = GameTable();
        int effects = 0;
        for (const audiotoolkit::ItemDefinition& item : table.items)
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
}
