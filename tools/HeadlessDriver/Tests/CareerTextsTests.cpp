#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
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

// Every notification a seeded career makes (queued or scheduled, restored
// from a save or not) reads, in english and in german, as its screens show
// it: no header, body, button or reply shows a key of the table (the
// personal notices' header showed "notification_personal"). The default
// button's key is the dialog's own, which it looks up itself.
TEST_F(CareerTextsTest, NoNotificationOfASeededCareerShowsAKeyInEitherLanguage)
{
    LanguageTest::LanguageResources resources;
    const Game::LanguageFragments english = LanguageTest::ReadShippedLanguage("english");
    const Game::LanguageFragments german = LanguageTest::ReadShippedLanguage("german");
    resources.Add("Localization/german", german.TableText());
    resources.LoadEnglish(english);

    std::vector<mrt::Ref<Game::Notification>> made;
    std::set<const void*> seen;
    const auto collect = [&](const mrt::Ref<Game::Company::Notifications>& list) {
        if (list)
            for (const mrt::Ref<Game::Notification>& n : *list)
                if (n && seen.insert(n.Get()).second)
                    made.push_back(n);
    };
    driver::DriverOptions options;
    options.seed = 1;
    options.years = Setting("VZ_CAREER_YEARS", 30);
    options.strategy = driver::Strategy::Default;
    DriverTest::PlayCareer(options, nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
        if (const mrt::Ref<Game::Company>& company = world.director->Company)
        {
            collect(company->scheduledNotifications);
            collect(company->notificationQueue);
        }
        return false;
    }, ContentFolder());
    ASSERT_GT(made.size(), 50u) << "a career makes many notifications";

    const std::u16string defaultButton = Game::Notification::kDefaultButtonKey;
    for (const TallowinCommonCore::SystemLanguage language : {TallowinCommonCore::SystemLanguage::English, TallowinCommonCore::SystemLanguage::German})
    {
        resources.SwitchTo(language);
        std::set<std::string> reported;
        const auto expectNoKey = [&](const mrt::Ref<mrt::String>& shown, const char* what, const Game::Notification& n) {
            if (shown && Localization::Contains(shown) && reported.insert(shown->ToUtf8()).second)
                ADD_FAILURE() << "language " << static_cast<int>(language) << ": a notification of type " << n.type << " shows the key "
                              << shown->ToUtf8() << " as its " << what;
        };
        for (const mrt::Ref<Game::Notification>& n : made)
        {
            n->RebuildTexts();
            expectNoKey(n->ShownHeader(), "header", *n);
            expectNoKey(n->ShownText(), "body", *n);
            if (n->buttonText)
                for (const mrt::Ref<mrt::String>& button : *n->buttonText)
                    if (!button || button->View() != defaultButton)
                        expectNoKey(button, "button", *n);
            if (n->choices)
                for (const mrt::Ref<mrt::String>& choice : *n->choices)
                    expectNoKey(choice, "reply", *n);
        }
    }
}

}  // namespace CareerTextsTestsFile
