#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "game/content/Tests/ContentTestSupport.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/model/company/GameProject.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/model/DirectorSeams.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace ContentCareerTestsFile
{

using ContentTest::Text;
using Game::ResearchCategory;

namespace
{
    constexpr int32_t kWeeksPerYear = 48;

    // The running game as the catalogue and the calendar see it.
    class CareerDirector final : public Game::IGameSession
    {
        MRT_CLASS(CareerDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("career"); }
        double GetGameTimeMs() override { return company->week * 4000; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<Game::Company> company;
    };

    bool HasText(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& list, const std::string& text)
    {
        for (const auto& s : *list)
            if (Text(s) == text)
                return true;
        return false;
    }

    class ContentCareerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("ContentCareerTests.dll",
                                          [](mrt::Assembly& a) { a.Register<CareerDirector>("ContentTest", "CareerDirector"); });
            company = mrt::New<Game::Company>();
            director = mrt::New<CareerDirector>();
            director->company = company;
            // The composition's calendar and catalogue over the shipped market.
            catalog = mrt::New<Game::PlatformCatalog>();
            catalog->Balancing = ContentTest::SettingsAs<Game::BalancingSettings>("BalancingSettings");
            mrt::Ref<Game::PlatformCatalog> data = ContentTest::ReadAs<Game::PlatformCatalog>("InjectedData.json");
            catalog->PlatformsA = data->PlatformsA;
            catalog->PlatformsB = data->PlatformsB;
            world = std::make_unique<GameTest::GameWorld>();
            world->settings->platformCatalog = catalog;
            world->settings->balancingSettings = catalog->Balancing;
            world->Substitute<Game::IGameSession>(director).Build();
            weekly = world->Get<Game::WeeklyProcessor>();
        }
        void TearDown() override
        {
            world.reset();
            EngineFixture::TearDown();
        }
        std::unique_ptr<GameTest::GameWorld> world;
        mrt::Ref<Game::Company> company;
        mrt::Ref<CareerDirector> director;
        mrt::Ref<Game::WeeklyProcessor> weekly;
        mrt::Ref<Game::PlatformCatalog> catalog;
    };
}

// Year y starts at week (y - 1) * 48; the game lasts thirty years.
TEST_F(ContentCareerTest, NewPlatformsArriveInEveryThreeYearsWhileOlderOnesLeave)
{
    const mrt::Ref<Game::PlatformCatalog::Platforms> all = catalog->GetAllPlatforms();
    std::map<int32_t, int32_t> releasesBySpan;
    for (const auto& p : *all)
    {
        const int32_t year = static_cast<int32_t>(catalog->GetReleaseWeek(p.Get())) / kWeeksPerYear + 1;
        ++releasesBySpan[(year - 1) / 3];
    }
    for (int32_t span = 0; span < 10; ++span)
        EXPECT_GE(releasesBySpan[span], 1) << "a new platform in years " << span * 3 + 1 << " to " << span * 3 + 3;

    // Through the career the market always holds several platforms with
    // players, and from year 9 on some earlier platform has left it.
    std::set<std::string> everSeen;
    for (int32_t year = 1; year <= 30; ++year)
    {
        company->week = (year - 1) * kWeeksPerYear + 24;
        int32_t onMarket = 0, gone = 0;
        double players = 0;
        for (const auto& p : *all)
        {
            const bool on = catalog->IsOnMarket(p.Get()) && catalog->GetReleaseWeek(p.Get()) <= company->week;
            if (on)
            {
                ++onMarket;
                players += catalog->GetInstalledBase(p.Get(), company.Get(), true, company->week);
                everSeen.insert(Text(p->id));
            }
            else if (everSeen.count(Text(p->id)))
                ++gone;
        }
        EXPECT_GE(onMarket, year < 3 ? 2 : 3) << "year " << year;
        EXPECT_GT(players, 0) << "year " << year;
        if (year >= 9)
        {
            EXPECT_GE(gone, 1) << "older platforms have left by year " << year;
        }
    }
}

// A company that researches everything it is offered, and gains experience in
// every category as its games use them, finds something new to research in
// every five years up to year 25.
TEST_F(ContentCareerTest, AResearchingCompanyFindsNewResearchInEveryFiveYears)
{
    mrt::Ref<Game::GameDataSnapshot> data = ContentTest::ReadAs<Game::GameDataSnapshot>("DataRegistry.json");
    std::map<std::string, mrt::Ref<Game::ResearchItem>> byId;
    for (const auto& item : *data->researchItems)
        byId[Text(item->Id)] = item;
    const nlohmann::json slots = ContentTest::RawContent("DataRegistry.json").at("designatedIds");
    mrt::Ref<Game::ResearchRegistry> registry = ContentTest::RegistryWithSlots(slots, byId);

    // Category experience grows as in a career of a game every few months
    // that uses every area.
    std::map<std::string, double> categoryExperience;
    auto levels = mrt::New<Game::ExperienceLevels>();
    levels->registry = mrt::New<Game::GameDataRegistry>();
    levels->registry->researchItems = data->researchItems;
    levels->itemExperienceByKey = [&](const mrt::Ref<mrt::String>& key) { return categoryExperience[Text(key)]; };
    registry->experience = levels;
    registry->Initialize();

    company->researched = mrt::New<Game::ResearchRegistry::Items>();
    company->availableResearch = mrt::New<Game::ResearchRegistry::Items>();
    const auto startItems = registry->GetStartItems();
    for (const auto& item : *startItems)
        company->researched->Add(item);
    const nlohmann::json news = ContentTest::RawContent("tables/MessageCatalog.json").at("entries");
    std::map<int32_t, int32_t> foundBySpan;
    for (int32_t week = 0; week < 25 * kWeeksPerYear; week += 4)
    {
        company->week = week;
        const double years = week / static_cast<double>(kWeeksPerYear);
        for (ResearchCategory c : *Game::ResearchRegistry::CategoryDisplayOrder())
            categoryExperience[Text(Game::ResearchRegistry::ExperienceKey(c))] = 1200.0 * years;
        // The news of the timeline reach the company on their dates.
        for (const nlohmann::json& entry : news)
        {
            const mrt::Ref<Game::GameDate> date = Game::GameDate::Parse(mrt::Str(entry.at("date").get<std::string>()));
            const std::string id = entry.at("id").get<std::string>();
            if (company->HasReached(date->year, date->month, date->week) && !HasText(company->firedTimelineIds, id))
                company->firedTimelineIds->Add(mrt::Str(id));
        }
        // The records in use gather experience too.
        for (const auto& item : *company->researched)
            item->ExperiencePoints += 120;
        if (week == 2 * kWeeksPerYear)
            company->researched->Add(registry->d(Game::Designated::AdvancedDevelopment));  // the development unlock, bought in year 3
        company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
        const int32_t before = company->availableResearch->Count();
        registry->UnlockNewResearchItems(company.Get());
        foundBySpan[static_cast<int32_t>(years) / 5] += company->availableResearch->Count() - before;
        // Everything offered is researched at once.
        for (const auto& item : *company->availableResearch)
            company->researched->Add(item);
        company->availableResearch->Clear();
    }
    for (int32_t span = 0; span < 5; ++span)
        EXPECT_GE(foundBySpan[span], 1) << "new research in years " << span * 5 + 1 << " to " << span * 5 + 5;
}

// A first small game: sixteen weeks of work at the smallest office's running
// costs plus the platform's licence, against what its release can sell.
TEST_F(ContentCareerTest, AFirstSmallGameOnTheEarlyPlatformsEarnsBackItsCost)
{
    constexpr double kSmallOfficeWeek = 8000.0 / 4;
    auto sales = mrt::New<Game::SalesSimulator>();
    sales->Platforms = catalog;
    const mrt::Ref<Game::PlatformCatalog::Platforms> all = catalog->GetAllPlatforms();
    auto find = [&](const char* id) {
        for (const auto& p : *all)
            if (Text(p->id) == id)
                return p;
        return mrt::Ref<Game::Platform>();
    };
    auto revenue = [&](const char* platform, const char* audience, double score) {
        auto game = mrt::New<Game::GameProject>();
        game->platforms = mrt::New<Game::PlatformCatalog::Platforms>();
        game->platforms->Add(find(platform));
        game->categoryText = mrt::String::New(Game::WeeklyProcessor::kSize1);
        game->audienceText = mrt::Str(audience);
        const std::array<double, 3> units = sales->ComputeReleasePotentials(company, game, 1, 0, score);
        return (units[0] + units[1] + units[2]) * sales->GetUnitPrice(game);
    };
    struct Case
    {
        const char* platform;
        const char* release;  // the first game comes out about four months in
        double score;
        double atLeastTimesCost;
    };
    const Case cases[] = {
        {"korvane_k8", "1/5/1", 5, 3},
        {"korvane_k8", "1/5/1", 2, 2},
        {"pc", "1/5/1", 5, 3},
        {"halcyon_arc", "2/6/1", 5, 3},
        {"handheld_a", "3/11/1", 5, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.platform) + " at score " + std::to_string(c.score));
        const mrt::Ref<Game::GameDate> at = Game::GameDate::Parse(mrt::Str(c.release));
        company->week = (at->year - 1) * kWeeksPerYear + (at->month - 1) * 4 + (at->week - 1);
        const double cost = 16 * kSmallOfficeWeek + static_cast<double>(find(c.platform)->Price);
        const double earned = revenue(c.platform, "everyone", c.score);
        EXPECT_GE(earned, c.atLeastTimesCost * cost) << "earns " << earned << " against " << cost;
        // Not a gold mine: a middling first game does not buy the largest office at once.
        EXPECT_LT(earned, 12 * cost) << "earns " << earned << " against " << cost;
    }
    // The audience the platform's players are matters.
    company->week = 12;
    EXPECT_GT(revenue("korvane_k8", "young", 6), 1.2 * revenue("korvane_k8", "mature", 6));
}

// The rent a month charges is the office table's: a copy of the shipped table
// with the first office's rent changed, written out and read back the way the
// game reads the file, is charged from the next month on.
TEST_F(ContentCareerTest, TheRentChargedFollowsAChangedCopyOfTheOfficeTable)
{
    const auto readTable = [](const std::string& text) {
        std::string error;
        mrt::Ref<Game::OfficeTable> table = Game::OfficeTable::Read(text, error);
        EXPECT_TRUE(table) << error;
        return table;
    };
    weekly->Platforms = catalog;
    weekly->Offices = readTable(ContentTest::ReadContent(Game::OfficeTable::kFileName));
    ASSERT_TRUE(weekly->Offices);
    company->officeLevel = 1;
    company->cash = 100000;
    const auto lastCharge = [&] { return company->cashLog->Count() ? (*company->cashLog)[company->cashLog->Count() - 1]->amount : 0.0; };
    const double shipped = ContentTest::RawContent(Game::OfficeTable::kFileName).at("levels").at(0).at("monthlyCost").get<double>();

    // Week 1 of the second month, then of the third.
    weekly->ProcessWeek(company, mrt::Nullable<double>(4.5));
    EXPECT_EQ(lastCharge(), -shipped);

    nlohmann::json copy = ContentTest::RawContent(Game::OfficeTable::kFileName);
    for (nlohmann::json& level : copy.at("levels"))
        if (level.at("level") == 1)
            level["monthlyCost"] = shipped + 1234;
    const std::string path = ::testing::TempDir() + "OfficeTable.json";
    {
        std::ofstream out(path, std::ios::binary);
        out << copy.dump(2);
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    weekly->Offices = readTable(text.str());
    ASSERT_TRUE(weekly->Offices);
    const double before = company->cash;
    weekly->ProcessWeek(company, mrt::Nullable<double>(8.5));
    EXPECT_EQ(lastCharge(), -(shipped + 1234));
    EXPECT_EQ(company->cash, before - (shipped + 1234));
    std::remove(path.c_str());
}

}  // namespace ContentCareerTestsFile
