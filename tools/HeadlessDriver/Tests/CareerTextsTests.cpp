#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "managed/common-framework/Localization/Localization.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// This file's own names: its test program compiles as one unit.
namespace CareerTextsTestsFile
{

using TallowinCommonCore::Localization;

namespace
{
    class CareerTextsTest : public EngineTest::EngineFixture
    {
    };

    int32_t Setting(const char* name, int32_t fallback)
    {
        const char* value = std::getenv(name);
        return value && *value ? std::atoi(value) : fallback;
    }

    // The game's shipped content, which the careers play on as the player does.
    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }
}

// The twenty seeded 30-year careers of the default strategy on the shipped
// content with the shipped english table: every text they asked for is in
// it. VZ_CAREER_SEEDS and VZ_CAREER_YEARS change how many careers of how many
// years are played.
TEST_F(CareerTextsTest, TheSeededCareersFindEveryTextTheyAskForInTheEnglishTable)
{
    LanguageTest::LanguageResources resources;
    const Game::LanguageFragments english = LanguageTest::ReadShippedLanguage("english");
    ASSERT_EQ(english.Errors(), std::vector<std::string>{});
    resources.LoadEnglish(english);
    ASSERT_GT(Localization::get_CurrentTable()->get_Count(), 1000);

    const int32_t seeds = Setting("VZ_CAREER_SEEDS", 20);
    const int32_t years = Setting("VZ_CAREER_YEARS", 30);
    // The missing keys with the first seed that asked for each.
    std::map<std::string, uint32_t> missing;
    for (uint32_t seed = 1; seed <= static_cast<uint32_t>(seeds); ++seed)
    {
        driver::DriverOptions options;
        options.seed = seed;
        options.years = years;
        options.strategy = driver::Strategy::Default;
        const DriverTest::CareerRun run = DriverTest::PlayCareer(options, nullptr, ContentFolder());
        EXPECT_FALSE(run.summary.games.empty()) << "seed " << seed << ": " << run.summary.ToText();
        if (std::getenv("VZ_CAREER_PRINT"))
            std::printf("seed %u:\n%s", seed, run.summary.ToText().c_str());
        for (const auto table = Localization::get_MissingTable(); const auto& pair : *table->entries)
            missing.emplace(pair.Key->ToUtf8(), seed);
    }
    for (const auto& [key, seed] : missing)
        ADD_FAILURE() << "the career of seed " << seed << " asked for the key " << key << ", which the english table lacks";
}

}  // namespace CareerTextsTestsFile
