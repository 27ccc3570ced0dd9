/*
 * Exercises the research registry: its ordered lists, names and category keys, and above all the
 * pass that offers newly opened records to a company and reports them in notifications. The
 * fixture fills the registry with simple records, ties it to the experience levels and collects
 * logged errors. A typical test narrows the records that can open, sets up the company, runs Pass
 * and then looks at the available list and the notices. Company state carries over from pass to
 * pass, while the notice list is renewed each time.
 */
#include <gtest/gtest.h>

#include <vector>

#include <functional>

#include <map>
#include <string>

#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "managed/common-framework/Core/Logger.h"

// This file's own names: its test program compiles as one unit.
namespace ResearchRegistryTestsFile
{

using Game::ResearchCategory;
using Game::ResearchRegistry;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    class ResearchRegistryTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The sink captures this fixture and keeps only messages of level Error, so tests can
            // count failures without other log lines getting in.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
            registry = mrt::New<ResearchRegistry>();
            // The arrays count from 0 but the records from 1, so D1 sits at index 0. The ids and
            // names carry the record's number, which is how the notice texts below can be checked
            // by name.
            for (int32_t n = 1; n <= 81; ++n)
                registry->D[static_cast<size_t>(n - 1)] = Item("d" + std::to_string(n));
            for (int32_t n = 1; n <= 11; ++n)
                registry->F[static_cast<size_t>(n - 1)] = Item("f" + std::to_string(n));
            levels = mrt::New<Game::ExperienceLevels>();
            // The levels get a data registry of their own, separate from the one under test. Ids
            // such as "k1" are not found in it, which is what makes some level reads fail in the
            // tests further down.
            levels->registry = mrt::New<Game::GameDataRegistry>();
            // Category experience comes from the test's map, and a key that was not set counts as
            // 0 experience.
            levels->itemExperienceByKey = [this](const mrt::Ref<mrt::String>& key) {
                auto it = categoryExperience.find(key ? key->ToUtf8() : "");
                return it == categoryExperience.end() ? 0.0 : it->second;
            };
            registry->experience = levels;
            // Runs last, once the records and the experience levels are in place, since the lists
            // that the tests read are built from those records.
            registry->Initialize();
            company = mrt::New<Game::Company>();
        }
        void TearDown() override
        {
            // The sink points into this fixture, so it has to go before the fixture does;
            // otherwise a later log call would write into a destroyed vector.
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        static mrt::Ref<Game::ResearchItem> Item(const std::string& id)
        {
            auto i = mrt::New<Game::ResearchItem>();
            i->Id = mrt::Str(id);
            i->Name = mrt::Str("name_" + id);
            return i;
        }
        // The experience that reaches a level, for the category levels.
        void SetCategoryLevel(ResearchCategory c, int32_t level)
        {
            // Stores exactly the experience at which the level begins. The category must be one
            // that has a key, because the key is dereferenced without a check.
            categoryExperience[ResearchRegistry::ExperienceKey(c)->ToUtf8()] = levels->GetLevelThreshold(level);
        }
        // Turns a year, month and week, each counted from 1, into a running week number with 4
        // weeks to the month and 48 to the year. 9/1/1 gives 8 * 48 = 384.
        void SetDate(int32_t y, int32_t m, int32_t w) { company->week = (y - 1) * 48 + (m - 1) * 4 + (w - 1); }
        // Looks for the very same record object, not for an equal id. A company without a list has
        // nothing available.
        bool Available(const mrt::Ref<Game::ResearchItem>& item) const
        {
            if (!company->availableResearch)
                return false;
            for (const auto& i : *company->availableResearch)
                if (i.Get() == item.Get())
                    return true;
            return false;
        }
        int Notices() const { return company->scheduledNotifications->Count(); }
        // Needs at least one notice, since an empty list would be read at index -1. The tests
        // therefore assert the count before they call it.
        std::string LastNoticeText() const { return company->scheduledNotifications->operator[](Notices() - 1)->text->ToUtf8(); }
        void Pass()
        {
            // A fresh list makes Notices count this pass alone. The available and researched lists
            // stay as they were, so a second call shows what is not reported again.
            company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
            registry->UnlockNewResearchItems(company.Get());
        }
        // Unlock only the records the test looks at.
        void KeepOnly(std::initializer_list<int32_t> designated)
        {
            // A record without a requirement is not offered by the pass. The six level records are
            // closed too, as they match no designated number. The old requirement is lost, so a
            // test that needs one of a feature must save it before this call.
            for (const auto& item : *registry->AllResearchItems)
            {
                bool keep = false;
                for (int32_t n : designated)
                    keep = keep || item.Get() == registry->d(n).Get();
                if (!keep)
                    item->Requirement = nullptr;
            }
            for (const auto& item : *registry->FeatureItems)
                item->Requirement = nullptr;
        }

        mrt::Ref<ResearchRegistry> registry;
        mrt::Ref<Game::ExperienceLevels> levels;
        mrt::Ref<Game::Company> company;
        std::map<std::string, double> categoryExperience;
        std::vector<std::string> errors;
    };
}

// The numbered records (the design and tech focus series, the levels) are
// named in the player's language: picking another one names them again.
TEST_F(ResearchRegistryTest, TheNumberedNamesFollowALanguageChange)
{
    LanguageTest::LanguageResources resources;
    Game::LanguageFragments english, german;
    ASSERT_TRUE(english.Add("research.txt", "research_pattern_a;Design Focus {0}\nresearch_pattern_b;Tech Focus {0}\nresearch_level_name;Level {0}"));
    ASSERT_TRUE(german.Add("research.txt", "research_pattern_a;Designfokus {0}\nresearch_pattern_b;Technikfokus {0}\nresearch_level_name;Stufe {0}"));
    resources.Add("Localization/german", german.TableText());
    resources.LoadEnglish(english);
    // The fixture initialized the registry before this language table was loaded, so the names
    // have to be made again by hand this once.
    registry->RefreshItemNames();
    ASSERT_EQ(registry->d(Game::Designated::DesignFocus1)->Name->ToUtf8(), "Design Focus 1");

    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    // The registry learns of the new language through this event; the test does not call
    // RefreshItemNames again.
    Game::AppRoot::Get()->RaiseLanguageChanged();
    EXPECT_EQ(registry->d(Game::Designated::DesignFocus1)->Name->ToUtf8(), "Designfokus 1");
    EXPECT_EQ(registry->d(Game::Designated::DesignFocus5)->Name->ToUtf8(), "Designfokus 5");
    EXPECT_EQ(registry->d(Game::Designated::TechFocus7)->Name->ToUtf8(), "Technikfokus 7");
    EXPECT_EQ(registry->l(6)->Name->ToUtf8(), "Stufe 6");
    EXPECT_EQ(registry->d(Game::Designated::BaseCodeLibrary)->Name->ToUtf8(), "name_d3") << "a record named by the data keeps its name";

    resources.SwitchTo(VezozEngine::SystemLanguage::English);
    Game::AppRoot::Get()->RaiseLanguageChanged();
    EXPECT_EQ(registry->d(Game::Designated::DesignFocus1)->Name->ToUtf8(), "Design Focus 1");
    EXPECT_EQ(registry->l(1)->Name->ToUtf8(), "Level 1");
}

TEST_F(ResearchRegistryTest, ListsAndCategoriesFollowTheRegistryOrder)
{
    mrt::Ref<ResearchRegistry::Items> design = registry->GetItemsOfCategory(ResearchCategory::GameDesign);
    ASSERT_EQ(design->Count(), 17);
    // The order within a category is set by hand and not by number: 42, 41 and 38 follow one
    // another. Sorting the records by number would break this list.
    const int32_t expected[] = {34, 35, 36, 37, 39, 40, 42, 41, 38, 43, 44};
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ((*design)[i].Get(), registry->d(expected[i]).Get()) << i;
    // The six level records follow the eleven design records, so l(1) stands at index 11 and l(6)
    // at 16, which makes 17 in all.
    for (int32_t n = 1; n <= 6; ++n)
        EXPECT_EQ((*design)[10 + n].Get(), registry->l(n).Get());
    EXPECT_EQ(registry->l(3)->Level.Value(), 6);

    // 1 and 8 are values without a category. Each lookup gives null and logs one error, hence the
    // two errors expected below.
    EXPECT_FALSE(registry->GetItemsOfCategory(static_cast<ResearchCategory>(1)));
    EXPECT_FALSE(registry->GetCategoryName(static_cast<ResearchCategory>(8)));
    EXPECT_EQ(errors.size(), 2u);

    // 80 designated records (D23 is in no group) and the six level records.
    EXPECT_EQ(registry->AllResearchItems->Count(), 86);
    EXPECT_EQ((*registry->AllResearchItems)[0].Get(), registry->d(Game::Designated::GameAnalysis).Get());
    EXPECT_EQ((*registry->FeatureItems)[0].Get(), registry->f(Game::Feature::CasualPolish).Get());
    EXPECT_EQ((*registry->FeatureItems)[2].Get(), registry->f(Game::Feature::FanFollowing).Get());

    // Starts the error count anew for the calls below. Only the empty text, the null text, the
    // unknown text and the null record log an error; "none" and a level record give None quietly.
    errors.clear();
    EXPECT_EQ(registry->ParseCategory(mrt::Str("")), ResearchCategory::None);
    EXPECT_EQ(registry->ParseCategory(nullptr), ResearchCategory::None);
    // Both the readable name and the experience key are accepted as names of a category.
    EXPECT_EQ(registry->ParseCategory(mrt::Str("Game Design")), ResearchCategory::GameDesign);
    EXPECT_EQ(registry->ParseCategory(mrt::Str("experience_sound")), ResearchCategory::Sound);
    EXPECT_EQ(registry->ParseCategory(mrt::Str("none")), ResearchCategory::None);
    EXPECT_EQ(registry->ParseCategory(mrt::Str("Nonsense")), ResearchCategory::None);
    EXPECT_EQ(registry->GetCategoryOfItem(nullptr), ResearchCategory::None);
    EXPECT_EQ(registry->GetCategoryOfItem(registry->l(1)), ResearchCategory::None);
    EXPECT_EQ(errors.size(), 4u) << "empty, null, unknown and no record";
}

TEST(ResearchExperienceKeys, EachCategoryHasItsOwnKeyAndOtherValuesNone)
{
    // The values have gaps at 1, 5, 8 and 12. These, like a negative or a far too large value,
    // must give a null text and must not be used as an index unchecked.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "experience_graphics"},
        {1, nullptr},
        {2, "experience_sound"},
        {3, "research_category_game_design"},
        {4, "research_category_story"},
        {5, nullptr},
        {6, "research_category_engine"},
        {7, "research_category_ai"},
        {8, nullptr},
        {9, "research_category_platforms"},
        {10, "research_category_market"},
        {11, "research_category_hardware"},
        {12, nullptr},
        {-1, nullptr},
        {1000, nullptr},
    };
    for (const auto& [value, key] : cases)
    {
        const mrt::Ref<mrt::String>& text = ResearchRegistry::ExperienceKey(static_cast<ResearchCategory>(value));
        if (key)
        {
            ASSERT_TRUE(text) << value;
            EXPECT_EQ(text->ToUtf8(), key) << value;
            // One text per key: the configuration's lookups compare texts by identity first.
            EXPECT_EQ(text.Get(), ResearchRegistry::ExperienceKey(static_cast<ResearchCategory>(value)).Get()) << value;
        }
        else
            EXPECT_FALSE(text) << value;
    }
}

TEST_F(ResearchRegistryTest, ALevelledCandidateWaitsForD2AndOnePassReportsAllFoundOnce)
{
    KeepOnly({72, 75});
    registry->d(Game::Designated::OnlineStorefront)->Level = 4;
    // Two staff members are enough to open D72, and the date is enough to open D75 once D2 is
    // researched; other tests here use each of the two alone.
    company->staff->Add(mrt::New<Game::Character>());
    company->staff->Add(mrt::New<Game::Character>());
    SetDate(9, 1, 1);
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::TeamLeads)));
    EXPECT_FALSE(Available(registry->d(Game::Designated::OnlineStorefront))) << "levelled: locked while D2 is not researched";
    ASSERT_EQ(Notices(), 1);
    EXPECT_EQ((*company->scheduledNotifications)[0]->type, Game::NotificationType::Unlocked);

    // Empties the offers so that D72 is a candidate again. With D2 researched, both records open
    // in the same pass and must share a single notice, in registry order.
    company->availableResearch->Clear();
    company->researched->Add(registry->d(Game::Designated::AdvancedDevelopment));
    Pass();
    ASSERT_EQ(Notices(), 1) << "one notification for both";
    EXPECT_EQ(LastNoticeText(), "research_unlocked_intro\nname_d72\nname_d75");

    Pass();
    EXPECT_EQ(Notices(), 0) << "available records are not reported again";

    // A record listed twice, and an empty entry, still give each record once, in list order.
    company->availableResearch->Clear();
    // The second insert goes in front of the first, so the list starts with null, then D75, and
    // ends with an extra D72. D75 is now met before D72, which turns the order in the notice
    // around.
    registry->AllResearchItems->Insert(0, registry->d(Game::Designated::OnlineStorefront));
    registry->AllResearchItems->Insert(0, nullptr);
    registry->AllResearchItems->Add(registry->d(Game::Designated::TeamLeads));
    Pass();
    ASSERT_EQ(Notices(), 1);
    EXPECT_EQ(LastNoticeText(), "research_unlocked_intro\nname_d75\nname_d72");
    EXPECT_EQ(company->availableResearch->Count(), 2);
    // Undoes the three additions: two at the front and one at the end. The last index is taken
    // from the count after the first two removals.
    registry->AllResearchItems->RemoveAt(0);
    registry->AllResearchItems->RemoveAt(0);
    registry->AllResearchItems->RemoveAt(registry->AllResearchItems->Count() - 1);

    // Researched, handled and start records are never candidates.
    company->availableResearch->Clear();
    // Each record is held back for a different reason: D72 is researched, D75 is in the handled
    // list, and D3 is a start record whose requirement would say yes.
    company->researched->Add(registry->d(Game::Designated::TeamLeads));
    registry->handledResearchItems = [this](Game::Company*) {
        auto l = mrt::New<ResearchRegistry::Items>();
        l->Add(registry->d(Game::Designated::OnlineStorefront));
        return l;
    };
    registry->d(Game::Designated::BaseCodeLibrary)->Requirement = [](Game::Company*) { return true; };
    Pass();
    EXPECT_EQ(Notices(), 0);
}

// The development unlock is offered from the first release on; researched,
// it opens the levelled records.
TEST_F(ResearchRegistryTest, TheDevelopmentUnlockIsOfferedOnceAGameIsOut)
{
    KeepOnly({2, 75});
    registry->d(Game::Designated::OnlineStorefront)->Level = 4;
    SetDate(9, 1, 1);
    Pass();
    EXPECT_FALSE(Available(registry->d(Game::Designated::AdvancedDevelopment))) << "nothing released yet";
    // The release opens D2 but not yet D75: being offered D2 is not enough, it must be researched.
    company->releasedGames->Add(mrt::New<Game::GameProject>());
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::AdvancedDevelopment)));
    EXPECT_FALSE(Available(registry->d(Game::Designated::OnlineStorefront)));
    // With the offers emptied, D2 could come back. That it does not shows that the researched list
    // holds it back, not an entry left over from the earlier pass.
    company->availableResearch->Clear();
    company->researched->Add(registry->d(Game::Designated::AdvancedDevelopment));
    Pass();
    EXPECT_FALSE(Available(registry->d(Game::Designated::AdvancedDevelopment))) << "researched: not offered again";
    EXPECT_TRUE(Available(registry->d(Game::Designated::OnlineStorefront)));
}

// D42 opens once F8 is researched. The pass sets aside the records the
// company has researched or been offered, and sets F8 aside in both cases;
// only a researched F8 opens D42, wherever it stands in the lists.
TEST_F(ResearchRegistryTest, ARecordOpensByAResearchedRecordNotByOneMerelyOffered)
{
    KeepOnly({42});
    const mrt::Ref<Game::ResearchItem> f8 = registry->f(Game::Feature::EngineLicences);
    // The cases differ in which list holds F8 and at what position, so a check that looks only at
    // the first entry, or that mixes up the two lists, fails at least one of them.
    const struct
    {
        const char* where;
        std::vector<mrt::Ref<Game::ResearchItem>> researched, offered;
        bool opens;
    } cases[] = {
        {"in no list", {}, {}, false},
        {"offered only", {}, {f8}, false},
        {"researched", {f8}, {}, true},
        {"researched after others", {registry->d(Game::Designated::GameAnalysis), registry->d(Game::Designated::BaseCodeLibrary), f8}, {}, true},
        {"researched and offered", {f8}, {f8}, true},
        {"others researched, it offered", {registry->d(Game::Designated::GameAnalysis)}, {f8}, false},
    };
    for (const auto& c : cases)
    {
        company = mrt::New<Game::Company>();
        company->researched = mrt::New<Game::GameDataRegistry::Items>();
        company->availableResearch = mrt::New<Game::GameDataRegistry::Items>();
        for (const auto& item : c.researched)
            company->researched->Add(item);
        for (const auto& item : c.offered)
            company->availableResearch->Add(item);
        // The second pass runs with whatever the first one added to the offers. An opened D42 must
        // stay available, and a closed one must not open merely because a pass has already run.
        for (int pass = 0; pass < 2; ++pass)
        {
            Pass();
            EXPECT_EQ(Available(registry->d(Game::Designated::CommunityTools)), c.opens) << c.where << ", pass " << pass;
        }
    }
}

TEST_F(ResearchRegistryTest, StoryRecordsOpenByLevelDateAndD2)
{
    KeepOnly({27, 30, 31});
    company->researched->Add(registry->d(Game::Designated::AdvancedDevelopment));
    SetCategoryLevel(ResearchCategory::StoryTelling, 6);
    // This is week 11 * 48 + 11 * 4 + 3 = 575. The later date 13/1/1 is week 576, so the two
    // checks of D30 lie one week apart on either side of its limit.
    SetDate(12, 12, 4);
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::BranchingDialogue)));
    EXPECT_FALSE(Available(registry->d(Game::Designated::CinematicScenes))) << "before 13/1/1";
    EXPECT_FALSE(Available(registry->d(Game::Designated::EmergentPlots))) << "needs a level above 6";
    SetDate(13, 1, 1);
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::CinematicScenes)));
    EXPECT_FALSE(Available(registry->d(Game::Designated::EmergentPlots)));

    // Without D2 the level alone does not open D27.
    const mrt::Ref<Game::Company> first = company;
    company = mrt::New<Game::Company>();
    // The experience map belongs to the fixture, so level 5 now holds for both companies. They
    // differ in whether D2 is researched, which is what the checks below rely on.
    SetCategoryLevel(ResearchCategory::StoryTelling, 5);
    Pass();
    EXPECT_FALSE(Available(registry->d(Game::Designated::BranchingDialogue)));

    // Read outside a pass, the requirement follows the researched list as it
    // is, whatever the last pass found for either company.
    EXPECT_TRUE(registry->d(Game::Designated::BranchingDialogue)->Requirement(first.Get()));
    // Asked right after the first company, the same requirement must answer for this one. A result
    // remembered for the other company, or from the last pass, would be wrong here.
    EXPECT_FALSE(registry->d(Game::Designated::BranchingDialogue)->Requirement(company.Get()));
    company->researched->Add(registry->d(Game::Designated::AdvancedDevelopment));
    EXPECT_TRUE(registry->d(Game::Designated::BranchingDialogue)->Requirement(company.Get()));
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::BranchingDialogue)));
    // Taking D2 away closes the requirement at once, with no pass in between, although D27 is
    // still in the list of offers.
    company->researched->Clear();
    EXPECT_FALSE(registry->d(Game::Designated::BranchingDialogue)->Requirement(company.Get()));
}

// The second feature's notice tells of the lab's updates for the company's
// own platform only when it has made one: a platform it may merely develop
// for (free or licensed) gets the other text.
TEST_F(ResearchRegistryTest, TheSecondFeaturesNoticeNamesTheOwnPlatformOnlyForACustomOne)
{
    // The expected words go through the same text lookup as the notice, so the comparison does not
    // depend on whether a language table is loaded.
    const auto text = [](const char* key) { return Game::StaticHelpers::LocaGet(mrt::Str(key))->ToUtf8(); };
    struct Case
    {
        const char* what;
        bool available, custom;
        const char* expected;
    };
    const Case cases[] = {
        {"a free platform", true, false, "feature_text_2c"},
        {"a platform of its own", false, true, "feature_text_2b"},
    };
    for (const Case& c : cases)
    {
        company = mrt::New<Game::Company>();
        auto platform = mrt::New<Game::Platform>();
        platform->isAvailable = c.available;
        platform->IsCustom = c.custom;
        company->ownPlatforms->Add(platform);
        // Calls the completion directly, without a pass, so the one notice counted below comes
        // from this call on a new company.
        registry->f(Game::Feature::HardwareLab)->OnCompleted(company.Get());
        ASSERT_EQ(Notices(), 1) << c.what;
        EXPECT_NE(LastNoticeText().find(text(c.expected)), std::string::npos) << c.what << ": " << LastNoticeText();
        // The other text must be missing as well, since a notice that held both would pass the
        // first check.
        EXPECT_EQ(LastNoticeText().find(text(c.custom ? "feature_text_2c" : "feature_text_2b")), std::string::npos) << c.what;
        EXPECT_TRUE(company->progress->F2Granted) << c.what;
    }
}

// The sequel feature's notice adds its second sentence only while no staff
// member carries the walked-in mark of a new hire.
TEST_F(ResearchRegistryTest, TheSequelNoticeAddsItsSecondSentenceOnlyWithoutANewArrival)
{
    const auto text = [](const char* key) { return Game::StaticHelpers::LocaGet(mrt::Str(key))->ToUtf8(); };
    struct Case
    {
        const char* what;
        // One staff member is created for each marker. Only the 1 in the third case suppresses the
        // second sentence; -1 and 0 do not, and neither does an empty staff list.
        std::vector<int32_t> markers;
        bool second;
    };
    const Case cases[] = {
        {"the founder alone", {-1}, true},
        {"a hire settled in", {-1, 0}, true},
        {"a hire just walked in", {-1, 0, 1}, false},
        {"nobody", {}, true},
    };
    for (const Case& c : cases)
    {
        company = mrt::New<Game::Company>();
        for (int32_t marker : c.markers)
        {
            auto member = mrt::New<Game::Character>();
            member->arrivalMarker = marker;
            company->staff->Add(member);
        }
        ASSERT_TRUE(registry->f(Game::Feature::Sequels)->Requirement(company.Get())) << c.what;
        registry->f(Game::Feature::Sequels)->OnCompleted(company.Get());
        ASSERT_EQ(Notices(), 1) << c.what;
        EXPECT_NE(LastNoticeText().find(text("feature_text_7a")), std::string::npos) << c.what;
        EXPECT_EQ(LastNoticeText().find(text("feature_text_7b")) != std::string::npos, c.second) << c.what << ": " << LastNoticeText();
        // Completing the feature closes its own requirement, so it cannot be granted a second
        // time.
        EXPECT_FALSE(registry->f(Game::Feature::Sequels)->Requirement(company.Get())) << c.what;
    }
}

// The large projects open for a released game of the second size that
// scored a 10, and for nothing less.
TEST_F(ResearchRegistryTest, LargeProjectsOpenForATenOnAMediumGame)
{
    struct Case
    {
        const char* size;
        double score;
        bool opens;
    };
    const Case cases[] = {
        {"medium", 10, true},
        {"medium", 9.9, false},
        {"casual", 10, false},
        {"large", 10, false},
        {nullptr, 10, false},
    };
    // 9.9 must not round up to 10, and a perfect score on a smaller or larger game does not count
    // either. The last case has no size at all and must be refused without failing.
    for (const Case& c : cases)
    {
        company = mrt::New<Game::Company>();
        auto game = mrt::New<Game::GameProject>();
        game->score = c.score;
        if (c.size)
            game->categoryText = mrt::Str(c.size);
        // A blank game comes first, so the search has to get past an entry without a size before
        // it reaches the one that matters.
        company->releasedGames->Add(mrt::New<Game::GameProject>());
        company->releasedGames->Add(game);
        const std::string what = std::string(c.size ? c.size : "no size") + " scoring " + std::to_string(c.score);
        EXPECT_EQ(registry->f(Game::Feature::LargeProjects)->Requirement(company.Get()), c.opens) << what;
        if (!c.opens)
            continue;
        registry->f(Game::Feature::LargeProjects)->OnCompleted(company.Get());
        // The completion itself puts the feature in the researched list; the test does not add it.
        EXPECT_TRUE(company->researched->Contains(registry->f(Game::Feature::LargeProjects))) << what;
        EXPECT_FALSE(registry->f(Game::Feature::LargeProjects)->Requirement(company.Get())) << "researched: not granted again";
    }
}

// A release that earns the large projects grants them at once with the
// granted-feature notice, and no later release grants them again.
TEST_F(ResearchRegistryTest, AReleaseEarningTheLargeProjectsGrantsThemOnce)
{
    struct Case
    {
        const char* what;
        const char* size;
        double score;
        bool granted;
    };
    const Case cases[] = {
        {"a 10 on a medium game", "medium", 10, true},
        {"a 9.9 on a medium game", "medium", 9.9, false},
        {"a 10 on a casual game", "casual", 10, false},
    };
    for (const Case& c : cases)
    {
        company = mrt::New<Game::Company>();
        company->gameData = registry;
        company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
        auto game = mrt::New<Game::GameProject>();
        game->score = c.score;
        game->categoryText = mrt::Str(c.size);
        company->releasedGames->Add(game);
        // The grant happens in this call and needs no pass. As Pass is not used in this test, the
        // notices add up over all the calls for one company.
        registry->GrantReleaseFeatures(company.Get());
        EXPECT_EQ(company->HasResearchedLargeProjects(), c.granted) << c.what;
        ASSERT_EQ(Notices(), c.granted ? 1 : 0) << c.what;
        if (c.granted)
        {
            const auto& n = (*company->scheduledNotifications)[0];
            EXPECT_NE(LastNoticeText().find("feature_text_9a"), std::string::npos) << c.what << ": " << LastNoticeText();
            ASSERT_TRUE(n->caption) << c.what;
            EXPECT_EQ(n->caption->ToUtf8(), "feature_granted_header") << c.what;
        }
        // The next release that earns them grants them where they were not
        // yet granted, and nothing more where they were.
        auto next = mrt::New<Game::GameProject>();
        next->score = 10;
        next->categoryText = mrt::Str("medium");
        company->releasedGames->Add(next);
        // Called twice in a row, so the second call meets a feature that is already granted. In
        // the first case both calls add nothing to the one notice; in the others the first adds
        // one and the second none.
        registry->GrantReleaseFeatures(company.Get());
        registry->GrantReleaseFeatures(company.Get());
        EXPECT_TRUE(company->HasResearchedLargeProjects()) << c.what;
        EXPECT_EQ(Notices(), 1) << c.what << ": granted once";
        // Counts entries by identity, since the check that the feature is researched would not
        // notice a record listed twice.
        int times = 0;
        for (const auto& item : *company->researched)
            times += item.Get() == registry->f(Game::Feature::LargeProjects).Get();
        EXPECT_EQ(times, 1) << c.what;
    }
}

TEST_F(ResearchRegistryTest, FeaturesAreAnnouncedOnlyAfterTheUpgradeAndOnce)
{
    // KeepOnly clears the requirement of every feature, so these two are saved first and put back
    // afterwards.
    auto f3 = registry->f(Game::Feature::FanFollowing)->Requirement;
    auto f6 = registry->f(Game::Feature::ResearchBundles)->Requirement;
    KeepOnly({});
    registry->f(Game::Feature::FanFollowing)->Requirement = f3;
    registry->f(Game::Feature::ResearchBundles)->Requirement = f6;

    SetDate(23, 1, 1);
    // Nine bundles are one short of what F6 needs, so at first only F3 can be announced.
    for (int i = 0; i < 9; ++i)
        company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
    Pass();
    EXPECT_EQ(Notices(), 0) << "no announcement before the upgrade";

    company->progress->UpgradeBPurchased = true;
    Pass();
    ASSERT_EQ(Notices(), 1);
    // Features are reported in a notice of their own whose heading ends in a space and a blank
    // line, unlike the one for research records, where a single line break follows the heading.
    EXPECT_EQ(LastNoticeText(), "research_unlocked_intro \n\nname_f3") << "F3 is due in year 23; F6 needs 10 bundles";

    company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
    Pass();
    ASSERT_EQ(Notices(), 1);
    // Pass replaced the notice list, so F3 stays silent because its announcement is remembered
    // elsewhere, not because an old notice is still there.
    EXPECT_EQ(LastNoticeText(), "research_unlocked_intro \n\nname_f6") << "F3 is not announced again";
    Pass();
    EXPECT_EQ(Notices(), 0);
}

TEST_F(ResearchRegistryTest, AFailingRequirementIsLoggedAndCountsAsNotMet)
{
    KeepOnly({72});
    company->staff->Add(mrt::New<Game::Character>());
    company->staff->Add(mrt::New<Game::Character>());
    // Two failures in one pass: each is reported, and the pass goes on past both.
    for (int32_t n : {6, 7})
        registry->d(n)->Requirement = [](Game::Company*) -> bool { mrt::Throw<mrt::InvalidOperationException>("broken rule"); };
    // F4 reads the unguarded level of an id the data lacks.
    registry->f(Game::Feature::EngineMasteryI)->Requirement = [this](Game::Company* c) {
        // The levels' own data registry has no "k8", so this read fails inside the requirement and
        // F4 must be left out of the notice.
        return levels->GetResearchLevel(c, mrt::Str("k8")) > 3;
    };
    registry->f(Game::Feature::EngineLicences)->Requirement = [](Game::Company*) { return true; };
    // Features are announced only after this purchase; without it the checks on F4 and F8 would
    // have nothing to look at.
    company->progress->UpgradeBPurchased = true;
    Pass();
    EXPECT_TRUE(Available(registry->d(Game::Designated::TeamLeads))) << "the pass goes on after the failure";
    EXPECT_FALSE(Available(registry->d(Game::Designated::DesignFocus3)));
    EXPECT_FALSE(Available(registry->d(Game::Designated::DesignFocus4)));
    // One notice is for D72 and one for the features. The feature notice comes last and names F8
    // alone.
    ASSERT_EQ(Notices(), 2);
    EXPECT_EQ(LastNoticeText(), "research_unlocked_intro \n\nname_f8");
    for (const char* id : {"'d6'", "'d7'"})
    {
        // Each failing record must be logged exactly once, with its id in quotes and the message
        // of the exception, so that a broken rule can be traced to its record.
        size_t logged = 0;
        for (const auto& e : errors)
            logged += e.find(id) != std::string::npos && e.find("broken rule") != std::string::npos ? 1 : 0;
        EXPECT_EQ(logged, 1u) << id;
    }
}

TEST_F(ResearchRegistryTest, LevelsAreReadAnewEachPassAndAFailedReadIsReportedByEachRequirement)
{
    // D6 and D9 both read the level of k1, which the data lacks; D46 and D47
    // read the market level against 2 and 3.
    KeepOnly({6, 9, 46, 47});
    // Matches on part of the message, so rewording that log text in the code means changing it
    // here as well.
    const auto failedReads = [this] {
        size_t n = 0;
        for (const auto& e : errors)
            n += e.find("could not be read") != std::string::npos ? 1 : 0;
        return n;
    };
    // Level 3 is above 2 but not above 3, so it opens D46 and leaves D47 closed; level 4 opens
    // both. The company is the same in both rounds, so D46 is still on offer in the second.
    for (int32_t level : {3, 4})
    {
        SetCategoryLevel(ResearchCategory::MarketReach, level);
        // Cleared in each round, so the second pass has to report both failed reads again.
        // Reporting a failure once and then staying quiet would fail the count of 2.
        errors.clear();
        Pass();
        EXPECT_TRUE(Available(registry->d(Game::Designated::FanClub))) << level;
        EXPECT_EQ(Available(registry->d(Game::Designated::Trailers)), level == 4) << "the level changed since the last pass";
        EXPECT_EQ(failedReads(), 2u) << "each requirement reports the failed read, " << level;
        EXPECT_FALSE(Available(registry->d(Game::Designated::DesignFocus3)));
    }
}

TEST_F(ResearchRegistryTest, AResearchLevelFollowsTheRecordListFromPassToPass)
{
    // D6 opens at a level of k1 above 2. The levels read this registry's own
    // list; each case changes the list between two passes in one way.
    levels->registry = registry;
    KeepOnly({6});
    // The experience at which level 3 begins, the lowest level that is above 2.
    const double high = levels->GetLevelThreshold(3);
    const auto k1 = [this](double experience) {
        mrt::Ref<Game::ResearchItem> item = Item("k1");
        item->ExperiencePoints = experience;
        return item;
    };
    // Before sets up a list in which D6 stays closed, and between makes the one change that should
    // open it. Together the cases cover a change in length, in order, in an id, in a record, in
    // its experience and in the list object itself.
    const struct
    {
        const char* change;
        std::function<void()> before;
        std::function<void()> between;
    } cases[] = {
        {"a record with the id added", [] {}, [&] { registry->AllResearchItems->Add(k1(high)); }},
        {"a record inserted before the first match", [&] { registry->AllResearchItems->Add(k1(0)); },
         [&] { registry->AllResearchItems->Insert(0, k1(high)); }},
        {"an earlier record given the id in place",
         [&] {
             // The first record starts with another id, and a later one matches with 0 experience.
             // Once the first is renamed to "k1" it has to win, so a remembered position of the
             // old match would give the wrong level.
             registry->AllResearchItems->Insert(0, Item("other"));
             registry->AllResearchItems->Add(k1(0));
         },
         [&] {
             (*registry->AllResearchItems)[0]->Id = mrt::Str("k1");
             (*registry->AllResearchItems)[0]->ExperiencePoints = high;
         }},
        {"the matching record replaced in its place",
         [&] { registry->AllResearchItems->Add(k1(0)); },
         [&] { (*registry->AllResearchItems)[registry->AllResearchItems->Count() - 1] = k1(high); }},
        {"the matching record's experience raised",
         [&] { registry->AllResearchItems->Add(k1(0)); },
         [&] { (*registry->AllResearchItems)[registry->AllResearchItems->Count() - 1]->ExperiencePoints = high; }},
        {"the whole list replaced",
         [&] { registry->AllResearchItems->Add(k1(0)); },
         [&] {
             auto copy = mrt::New<Game::GameDataRegistry::Items>();
             // The new record goes in ahead of the copied ones, among them the "k1" with 0
             // experience, because the first match decides the level.
             copy->Add(k1(high));
             for (const auto& item : *registry->AllResearchItems)
                 copy->Add(item);
             registry->AllResearchItems = copy;
         }},
    };
    const mrt::Ref<Game::GameDataRegistry::Items> original = registry->AllResearchItems;
    for (const auto& c : cases)
    {
        // Each case works on a copy of the list, so what it adds does not reach the next case. The
        // copied records are shared, which does no harm as the cases alter only records they added
        // themselves.
        registry->AllResearchItems = mrt::New<Game::GameDataRegistry::Items>();
        for (const auto& item : *original)
            registry->AllResearchItems->Add(item);
        company = mrt::New<Game::Company>();
        c.before();
        // Two passes run before the change, so anything kept from the first has already been used
        // again by the second while the record is still closed.
        Pass();
        Pass();
        ASSERT_FALSE(Available(registry->d(Game::Designated::DesignFocus3))) << c.change;
        // Nothing tells the registry or the levels of this change; the next pass has to find it in
        // the list by itself.
        c.between();
        Pass();
        EXPECT_TRUE(Available(registry->d(Game::Designated::DesignFocus3))) << c.change;
    }
    // The levels and the registry hold each other only for this test.
    levels->registry = nullptr;
}

}  // namespace ResearchRegistryTestsFile
