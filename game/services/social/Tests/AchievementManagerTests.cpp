/*
 * Drives an AchievementManager through its conditions, reports, unlocks, platform sync and reset,
 * with a test platform behind the social service and a recording analytics backend. Condition
 * tests either fill an AchievementFacts by hand or let ReadFacts take it from a company, then ask
 * which of the 35 definitions hold. Reporting tests sign in, act, drain the platform and compare
 * what reached it, the analytics and the save record. Delayed actions are captured instead of run,
 * so a test decides when a sync starts. Tests that depend on platform behaviour run once for each
 * of the two backends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "Platform/NativeServices/SocialPlatform.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"
#include "game/services/social/SocialTexts.h"
#include "game/services/social/Tests/SocialBackends.h"
#include "game/events/EventDefinitions.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/NewCompanyPanel.h"

namespace AchievementManagerTestsFile
{

using Game::Achievement;
using Game::AchievementFacts;
using Game::AchievementManager;
using Game::PlatformAchievement;
using SocialBackendsForTests::Backend;
using PlatformServiceTest::S;
using TallowinCommonCore::AnalyticsService;
namespace fs = std::filesystem;

namespace
{
    class CountingBackend final : public TallowinCommonCore::IAnalyticsBackend
    {
        MRT_CLASS(CountingBackend, TallowinCommonCore::IAnalyticsBackend)
    public:
        // One text per event in arrival order, such as "achievement_reported:market_mover", so a
        // single vector comparison checks name, id, order and count together.
        std::vector<std::string> events;
        bool OnEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<TallowinCommonCore::AnalyticsParameters>& p) override
        {
            events.push_back(mrt::ToUtf8(name) + ":" + mrt::ToUtf8(p->Get(S(Game::SocialTexts::kAchievementParameter))));
            return true;
        }
    };

    // Builds a new manager with its own save manager, config and platform for each test. The log
    // entries, the Count helper and the folder for the files come from the base fixture.
    class AchievementManagerTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // Comes first because the steps below use what the base fixture prepares, such as the
            // folder given to the platform backend.
            Fixture::SetUp();
            TestClasses::Register("AchievementManagerTests.dll",
                                  [](mrt::Assembly& a) { a.Register<CountingBackend>("AchievementManagerTests", "CountingBackend"); });
            platform = SocialBackendsForTests::MakeBackend(UnderTest(), folder);
            auto service = mrt::New<Game::GameCenterService>();
            service->idMap = mrt::New<Game::AchievementIdTable>();
            // Gives every definition a platform id that differs from its game id,
            // "native.fan_club" for fan_club. A comparison against a "native." text therefore also
            // proves that the id went through the map.
            for (const auto& row : Game::SocialTexts::kAchievements)
                service->idMap->SetPlatformId(S(row.id), mrt::Str(std::string("native.") + row.id));
            service->platform = &platform->Seam();
            backend = mrt::New<CountingBackend>();
            // Backends are registered with the analytics service as a whole, not with this
            // manager, which is why TearDown has to clear them before the next test.
            AnalyticsService::AddBackend(backend);
            genres = mrt::New<Game::GameGenres>();
            manager = mrt::New<AchievementManager>();
            manager->saveManager = mrt::New<Game::SaveManager>();
            manager->saveManager->Initialize();
            manager->analytics = mrt::New<Game::AnalyticsEvents>();
            manager->genres = genres;
            manager->config = mrt::New<Game::GameConfig>();
            manager->social = service;
            // Replaces the timer: the action and its seconds are stored and nothing runs until a
            // test calls the stored action itself.
            manager->delayed = [this](mrt::Function<void()> action, float seconds) { delays.push_back({action, seconds}); };
        }
        void TearDown() override
        {
            // Undone from the outside in. The service keeps a bare pointer to the platform's seam,
            // so the manager that holds the service is let go before the platform is destroyed.
            AnalyticsService::ClearBackends();
            manager = nullptr;
            platform.reset();
            Fixture::TearDown();
        }
        // Takes the number from 1 to 35 used throughout these tests and turns it into the list's
        // index from 0.
        mrt::Ref<Achievement> Definition(int n) { return manager->achievements[static_cast<size_t>(n - 1)]; }
        // The numbers of the definitions met now, in order.
        std::vector<int> Met(const AchievementFacts& facts)
        {
            // Asking is not free of side effects: definitions 17 and 18 set a game's latch when
            // they hold. The ascending order means that 17 gets the first claim on a game.
            std::vector<int> met;
            for (int n = 1; n <= 35; ++n)
                if (manager->Holds(n, facts))
                    met.push_back(n);
            return met;
        }
        std::vector<int> Numbers(const mrt::Ref<mrt::List<mrt::Ref<Achievement>>>& list)
        {
            // Translates definitions back to their numbers, keeping the list's order and any
            // repeats, so expectations can be written as plain numbers.
            std::vector<int> out;
            for (const auto& a : *list)
                for (int n = 1; n <= 35; ++n)
                    if (Definition(n) == a)
                        out.push_back(n);
            return out;
        }
        std::vector<std::string> UnlockedIds()
        {
            // Ids in the order they were recorded, which lets tests check the sequence of unlocks
            // as well as the set.
            std::vector<std::string> ids;
            const auto unlocks = manager->saveManager->GetAchievementData()->unlocks;
            for (const auto& u : *unlocks)
                ids.push_back(mrt::ToUtf8(u->id));
            return ids;
        }
        // A company with one released game, for the conditions that depend on a game's name and
        // the office level. The genre comes from the same genres object the manager holds.
        mrt::Ref<Game::Company> CompanyWithGame(const char* name, int officeLevel)
        {
            auto company = mrt::New<Game::Company>();
            company->officeLevel = officeLevel;
            auto game = mrt::New<Game::GameProject>();
            game->name = S(name);
            game->genre = genres->genre0;
            company->releasedGames->Add(game);
            return company;
        }
        // The other facts keep their defaults. Inside this class Game:: still means the namespace,
        // because the lookup of a name before :: ignores functions.
        static AchievementFacts::ReleasedGame Game(double units = 0, bool revenue = false)
        {
            AchievementFacts::ReleasedGame g;
            g.unitsSold = units;
            g.positiveWeekRevenue = revenue;
            return g;
        }

        // The platform the service reports to: the scripted one, unless a
        // test runs on both.
        virtual Backend UnderTest() const { return Backend::Scripted; }

        // Owns the platform, while the service only borrows its seam and must not be used after
        // this is reset.
        std::unique_ptr<SocialBackendsForTests::SocialBackend> platform;
        mrt::Ref<CountingBackend> backend;
        mrt::Ref<Game::GameGenres> genres;
        mrt::Ref<AchievementManager> manager;
        std::vector<std::pair<mrt::Function<void()>, float>> delays;
    };
}

TEST_F(AchievementManagerTest, PointsAreNormalisedUpwardInSinglePrecision)
{
    // One definition for each distinct declared value: 10 gives 3, 20 gives 5, 50 gives 11, 70
    // gives 15, 80 gives 17, 100 gives 21, 150 gives 32, 200 gives 42 and 250 gives 53.
    const std::pair<int, int> declaredToPoints[] = {{1, 3}, {35, 5}, {6, 11}, {31, 15}, {7, 17}, {8, 21}, {20, 32}, {15, 42}, {9, 53}};
    for (const auto& [number, points] : declaredToPoints)
        EXPECT_EQ(Definition(number)->points, points) << number;
    int total = 0;
    const auto definitions = manager->get_Definitions();
    for (const auto& entry : *definitions)
        total += entry.Value->points;
    // By declared value: 5 x 3, 1 x 5, 6 x 11, 2 x 15, 1 x 17, 8 x 21, 10 x 32, 1 x 42 and 1 x 53
    // add up to 716. Changing any row's points in the table means working this out again.
    EXPECT_EQ(total, 716);
    EXPECT_EQ(manager->get_Definitions()->Count(), 35);
}

TEST_F(AchievementManagerTest, WithoutReleasedGamesOnlyTheCompanyConditionsCanHold)
{
    struct Case
    {
        std::vector<int32_t> counts;
        int32_t staff;
        std::vector<int> met;
    };
    // The fan limit of definition 3 is exclusive: 100000 fails and 100001 passes. The row with 7
    // and 500001 shows that one large counter is enough wherever it stands. Definition 14 wants
    // exactly seven staff, so six and eight both fail.
    const Case cases[] = {
        {{100000}, 1, {}},
        {{100001}, 1, {3}},
        {{7, 500001}, 1, {3, 4}},
        {{1000001}, 1, {3, 4, 5}},
        {{}, 7, {14}},
        {{}, 6, {}},
        {{}, 8, {}},
    };
    for (const Case& c : cases)
    {
        AchievementFacts f;
        f.counterCounts = c.counts;
        f.staffCount = c.staff;
        EXPECT_EQ(Met(f), c.met) << c.staff;
    }
    AchievementFacts team;
    team.staffCategories = {0, 1, 2};
    // The first entry is the founder's. Among the rest, 1 and 2 differ, so the team is mixed;
    // without the final 2 only the founder's 5 stands apart and definition 12 drops out.
    team.staffVariants = {5, 1, 1, 2};
    team.progressFlagA = true;
    team.officeLevel = 2;
    team.statusCode = 3;
    EXPECT_EQ(Met(team), (std::vector<int>{10, 11, 12, 16}));
    team.staffVariants = {5, 1, 1};
    EXPECT_EQ(Met(team), (std::vector<int>{10, 11, 16})) << "the founder's variant does not count";
}

// The facts the play writes into the model reach the conditions: fans,
// specialists and experts, a mixed team, the second office's item, the
// headquarters' labs and a hit released in debt that still sells once the
// company is out of it.
TEST_F(AchievementManagerTest, ThePlaysFactsOfTheModelMeetTheirConditions)
{
    auto member = [](int32_t gender) {
        auto c = mrt::New<Game::Character>();
        c->gender = gender;
        return c;
    };
    // Each case changes a new company the way play would, so ReadFacts is tested together with the
    // conditions and not just the conditions alone.
    struct Case
    {
        const char* what;
        std::function<void(Game::Company&)> play;
        std::vector<int> met;
    };
    // Five billion fans exceed the largest 32-bit count, 2147483647, and must still meet all three
    // fan definitions. In the staff cases the first member added is the founder: 0, 1, 1, 0 leaves
    // a mixed rest, while 1, 0, 0 leaves a uniform one.
    const Case cases[] = {
        {"nothing yet", [](Game::Company&) {}, {}},
        {"100,001 fans", [](Game::Company& c) { c.audience = 100001; }, {3}},
        {"a million and one fans", [](Game::Company& c) { c.audience = 1000001; }, {3, 4, 5}},
        {"more fans than a count holds", [](Game::Company& c) { c.audience = int64_t(5000000000); }, {3, 4, 5}},
        {"a specialist", [&](Game::Company& c) { c.staff->Add(member(0)); c.staff->Add(member(0)); (*c.staff)[1]->condition->SpecialtyId = S("design_item"); }, {10}},
        {"an expert", [&](Game::Company& c) { c.staff->Add(member(0)); (*c.staff)[0]->condition->SpecialistSecondFlag = true; }, {11}},
        {"a mixed team", [&](Game::Company& c) { for (int g : {0, 1, 1, 0}) c.staff->Add(member(g)); }, {12}},
        {"the founder alone differs", [&](Game::Company& c) { for (int g : {1, 0, 0}) c.staff->Add(member(g)); }, {}},
        {"the second office's item", [](Game::Company& c) { c.officeLevel = 2; c.progress->OfficeItemBought = true; }, {16}},
        {"the item in the third office", [](Game::Company& c) { c.officeLevel = 3; c.progress->OfficeItemBought = true; }, {}},
        {"a hit released in debt, still selling, the debt paid",
         [](Game::Company& c) {
             // Definition 2 needs the earlier debt warning, a top hit that still earns and cash
             // that is positive again. The next case differs only in its cash of -1000 and meets
             // nothing.
             c.progress->DebtWarnedSmallOffice = true;
             c.cash = 1000;
             auto g = mrt::New<Game::GameProject>();
             g->details->TopHit = true;
             g->weekRevenue = 500.0;
             c.releasedGames->Add(g);
         },
         {2}},
        {"the same hit, still in debt",
         [](Game::Company& c) {
             c.progress->DebtWarnedSmallOffice = true;
             c.cash = -1000;
             auto g = mrt::New<Game::GameProject>();
             g->details->TopHit = true;
             g->weekRevenue = 500.0;
             c.releasedGames->Add(g);
         },
         {}},
    };
    for (const Case& c : cases)
    {
        auto company = mrt::New<Game::Company>();
        // Starts every case from zero fans, so a new company's own audience cannot meet a fan
        // condition.
        company->audience = 0;
        c.play(*company);
        EXPECT_EQ(Met(manager->ReadFacts(company.Get())), c.met) << c.what;
    }
    // The headquarters' egg names count once a lab is open.
    mrt::Ref<Game::Company> headquarters = CompanyWithGame(Game::SocialTexts::kEggNameLower27, 4);
    headquarters->audience = 0;
    // The name and office level 4 already fit, so opening the lab below is the one change that
    // makes definition 27 hold.
    EXPECT_EQ(Met(manager->ReadFacts(headquarters.Get())), std::vector<int>{});
    headquarters->progress->LabBOpen = true;
    EXPECT_EQ(Met(manager->ReadFacts(headquarters.Get())), std::vector<int>{27});
}

// Every achievement the game reports by its id names a definition, so the
// report reaches the platform and the next check unlocks it.
TEST_F(AchievementManagerTest, EveryIdTheGameReportsNamesADefinition)
{
    // Takes the constants from the classes that report them, so renaming an id on one side only
    // fails here. Nothing is signed in or drained; the check is on Report's answer alone.
    const std::u16string_view ids[] = {
        Game::GameUiController::kSpecialistAchievement, Game::EventDefinitions::kSponsorAchievementId,
        Game::FinalScorePanel::kFirstFixedAchievement,  Game::FinalScorePanel::kSecondFixedAchievement,
        Game::GameCreationPanel::kAchievementId,        Game::NewCompanyPanel::kFixedNameAchievement,
        Game::NewCompanyPanel::kListedNameAchievement,  Game::NewCompanyPanel::kStartAchievement,
        Game::OfficeTexts::kCelebrationAchievement,
    };
    for (std::u16string_view id : ids)
        EXPECT_TRUE(manager->Report(mrt::String::New(id))) << mrt::ToUtf8(mrt::String::New(id));
}

TEST_F(AchievementManagerTest, SalesCountOnlyWithoutARevenueDivisor)
{
    // These limits are inclusive, unlike the fan limit: 499999 meets nothing and 500000 meets
    // definition 6. The definitions accumulate, so 100000000 units meet all four from 6 to 9.
    const std::pair<double, std::vector<int>> cases[] = {
        {499999, {}}, {500000, {6}}, {1000000, {6, 7}}, {10000000, {6, 7, 8}}, {100000000, {6, 7, 8, 9}}};
    for (const auto& [units, met] : cases)
    {
        AchievementFacts f;
        f.released.push_back(Game(units));
        EXPECT_EQ(Met(f), met) << units;
        // The same game and units with only the divisor changed, so it alone is what takes every
        // sales definition away.
        f.released.back().revenueDivisorEmpty = false;
        EXPECT_EQ(Met(f), std::vector<int>{}) << units;
    }
}

TEST_F(AchievementManagerTest, TheReviewLatchLetsAGameMeetSeventeenOrEighteenOnce)
{
    // Declared before the facts and written through their pointer, although Holds is only being
    // asked a question. ReadFacts results can likewise change the answer to a later call.
    bool latch = false;
    AchievementFacts f;
    f.released.push_back(Game(0, true));
    f.released.back().latch = &latch;
    f.released.back().markedReviews = 9;
    EXPECT_FALSE(manager->Holds(17, f));
    // Definition 17 starts at 10 marked reviews. Success sets the latch, so asking the same
    // question again gives false.
    f.released.back().markedReviews = 10;
    EXPECT_TRUE(manager->Holds(17, f));
    EXPECT_TRUE(latch);
    EXPECT_FALSE(manager->Holds(17, f));
    f.released.back().markedReviews = 11;
    EXPECT_FALSE(manager->Holds(18, f)) << "the same game no longer counts for the other";

    bool second = false;
    AchievementFacts g;
    g.released.push_back(Game(0, false));
    g.released.back().latch = &second;
    g.released.back().markedReviews = 11;
    // Neither week revenue nor the extra flag is set, so the game does not count despite its 11
    // reviews. The refusal leaves the latch open, or the next check could not succeed.
    EXPECT_FALSE(manager->Holds(18, g));
    g.released.back().extraFlag = true;
    EXPECT_TRUE(manager->Holds(18, g));

    // A game with no week revenue booked is not selling.
    auto company = CompanyWithGame("Quiet Game", 1);
    company->releasedGames->operator[](0)->weekRevenue = mrt::Nullable<double>();
    EXPECT_FALSE(manager->ReadFacts(company.Get()).released[0].positiveWeekRevenue);
    company->releasedGames->operator[](0)->weekRevenue = 0.5;
    EXPECT_TRUE(manager->ReadFacts(company.Get()).released[0].positiveWeekRevenue);
}

TEST_F(AchievementManagerTest, GenreMasterNeedsAGoodGameInEachOfTheFirstFiveGenres)
{
    AchievementFacts f;
    // Adds to the same facts on every call and asks at once, so each line below sees all releases
    // so far.
    auto release = [&](int genre, double score) {
        AchievementFacts::ReleasedGame g;
        g.primaryGenre = genre;
        g.reviewScore = score;
        f.released.push_back(g);
        return manager->Holds(31, f);
    };
    // Genre 5 lies outside the five that count, 0 to 4. After the score of 7.5 only genre 2 is
    // open, as its 6.9 fell short; the later 7.0 closes it, and the weak game still in the list
    // does no harm.
    EXPECT_FALSE(release(5, 2.0));
    EXPECT_FALSE(release(0, 7.0));
    EXPECT_FALSE(release(1, 9.0));
    EXPECT_FALSE(release(2, 6.9)) << "6.9 does not count";
    EXPECT_FALSE(release(3, 8.0));
    EXPECT_FALSE(release(4, 7.5));
    EXPECT_TRUE(release(2, 7.0)) << "right after the release that covers the last genre";
}

// The platform's share of the manager's work runs on the scripted platform
// and on the engine's Social over the local kit alike.
class AchievementManagerOnPlatform : public AchievementManagerTest, public ::testing::WithParamInterface<Backend>
{
protected:
    // SetUp calls this after construction, when the override is already in place, so the platform
    // is built for the test's own parameter.
    Backend UnderTest() const override { return GetParam(); }
};

TEST_P(AchievementManagerOnPlatform, ReportsAreSentOncePerRunAndUnlockedAtTheNextCheck)
{
    platform->SignIn();
    auto company = mrt::New<Game::Company>();
    // Unlocking 13 does not keep the following report from being sent. Reporting 15 twice, on the
    // other hand, gives one event and one platform report.
    manager->Unlock(Definition(13));
    manager->Report(Definition(13));
    manager->Report(Definition(15));
    manager->Report(Definition(15));
    platform->Drain();
    EXPECT_EQ(backend->events, (std::vector<std::string>{"achievement_reported:market_mover", "achievement_reported:secret_studio"}));
    // The engine's kit completes the two reports in its own order.
    std::vector<std::string> reported = platform->ReportedIds();
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{"native.market_mover", "native.secret_studio"}));
    // The company is empty, so 15 is listed purely because it was reported.
    EXPECT_EQ(Numbers(manager->GetNewlyMetDefinitions(company.Get())), (std::vector<int>{15})) << "13 is unlocked already";

    platform->SignOut();
    // Drops earlier log lines so that the count below covers the signed-out report alone.
    entries.clear();
    manager->Report(Definition(19));
    EXPECT_TRUE(platform->Idle());
    EXPECT_EQ(platform->ReportedIds().size(), 2u);
    EXPECT_EQ(Count(kLogTypeWarning, Game::SocialTexts::kNotSignedInReport), 1u);
    // The signed-out report of 19 was remembered though it never reached the platform. 15 appears
    // again because listing a definition does not unlock it.
    EXPECT_EQ(Numbers(manager->GetNewlyMetDefinitions(company.Get())), (std::vector<int>{15, 19}));
}

TEST_F(AchievementManagerTest, AnEasterEggReportsTheCollectorWhichTheNextCheckUnlocks)
{
    platform->SignIn();
    auto company = CompanyWithGame("Pixel Pioneer", 2);
    auto met = manager->GetNewlyMetDefinitions(company.Get());
    // The collector, 20, is absent from this first check. Unlocking 22 is what reports it, so it
    // turns up only in the second.
    EXPECT_EQ(Numbers(met), (std::vector<int>{22}));
    for (const auto& a : *met)
        manager->Unlock(a);
    EXPECT_EQ(Numbers(manager->GetNewlyMetDefinitions(company.Get())), (std::vector<int>{20}));
    company->officeLevel = 3;
    // The condition looks at the present company: in office 3 the name no longer counts, even
    // though 22 is already unlocked.
    EXPECT_FALSE(Definition(22)->IsMet(company.Get()));
}

TEST_F(AchievementManagerTest, UnlockRecordsOnceAndSavesAndDisabledAchievementsDoNothing)
{
    const std::string file = folder + "/" + mrt::ToUtf8(S("persistent")) + ".txt";
    manager->Unlock(Definition(14));
    ASSERT_TRUE(fs::exists(file));
    // Taken after the first unlock, which saved the file. The second unlock must leave both the
    // record and this time as they are.
    const auto written = fs::last_write_time(file);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("team_of_seven"), std::string::npos);
    manager->Unlock(Definition(14));
    EXPECT_EQ(UnlockedIds(), (std::vector<std::string>{"team_of_seven"})) << "the first unlock stays";
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_NE(manager->saveManager->GetAchievementData()->unlocks->operator[](0)->unlockedAt, 0);

    // From here on Report, Unlock and the check for new definitions must leave no trace, while
    // what was unlocked earlier can still be read.
    manager->config->AchievementsDisabled = true;
    auto company = mrt::New<Game::Company>();
    company->staff->Add(mrt::New<Game::Character>());
    manager->Report(Definition(15));
    manager->Unlock(Definition(15));
    EXPECT_EQ(manager->GetNewlyMetDefinitions(company.Get())->Count(), 0);
    EXPECT_EQ(manager->reportedIds->Count(), 0);
    EXPECT_TRUE(backend->events.empty());
    EXPECT_TRUE(manager->IsUnlocked(Definition(14)));
    EXPECT_FALSE(manager->IsUnlocked(Definition(15)));
}

TEST_P(AchievementManagerOnPlatform, TheSyncUnlocksWhatThePlatformHasAndResendsWhatItLacks)
{
    platform->SignIn();
    manager->Unlock(Definition(14));
    // Three situations at once: one completed on the platform but not in the game, one unlocked in
    // the game but incomplete on the platform, and one completed that the id map does not know.
    platform->Hold({{"native.office_secret", true}, {"native.team_of_seven", false}, {"native.retired", true}});
    entries.clear();
    manager->RequestSync();
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0].second, 2.0f);
    EXPECT_EQ(platform->Loads(), 0) << "nothing before the delay";
    // Runs the captured sync by hand. The platform's answers are only complete after the drain
    // that follows.
    delays[0].first();
    platform->Drain();
    EXPECT_EQ(UnlockedIds(), (std::vector<std::string>{"team_of_seven", "office_secret"}));
    EXPECT_TRUE(manager->reportedIds->Count() == 1 && mrt::ToUtf8(manager->reportedIds->operator[](0)) == "egg_hunter")
        << "the unlocked egg's callback reported the collector";
    // The collector is reported while the platform's list is being applied, and team_of_seven is
    // sent again after that. The direct unlock at the start sent nothing itself, or there would be
    // a third entry.
    EXPECT_EQ(platform->ReportedIds(), (std::vector<std::string>{"native.egg_hunter", "native.team_of_seven"}));
    EXPECT_EQ(backend->events, (std::vector<std::string>{"achievement_reported:egg_hunter"})) << "the re-send has no analytics";
    // The unknown platform id is logged once and skipped, and the rest of the sync goes on.
    EXPECT_EQ(Count(kLogTypeError, std::string(Game::SocialTexts::kUnknownPlatformAchievement) + Game::AchievementIdTable::kUnknownKey), 1u);

    platform->SignOut();
    manager->RequestSync();
    // Still the one action from the first request: being signed out is noticed before anything is
    // scheduled.
    EXPECT_EQ(delays.size(), 1u);
    EXPECT_EQ(Count(kLogTypeError, Game::SocialTexts::kNotSignedInSync), 1u);
}

TEST_F(AchievementManagerTest, ResetAllEmptiesTheRecordAndReportsTheFreshStartWithoutSaving)
{
    // This unlock makes sure the save file exists, and the report after it puts an id in the run's
    // list, so the reset has both to empty.
    manager->Unlock(Definition(33));
    manager->Report(Definition(14));
    const std::string file = folder + "/persistent.txt";
    const auto written = fs::last_write_time(file);
    manager->ResetAll();
    EXPECT_TRUE(UnlockedIds().empty());
    // The fresh start itself is not left in the list either, although its event was sent.
    EXPECT_EQ(manager->reportedIds->Count(), 0);
    EXPECT_EQ(backend->events.back(), "achievement_reported:fresh_start");
    // The file on disk keeps the state from before the reset until something else saves.
    EXPECT_EQ(fs::last_write_time(file), written);
}

// The director's check: an unlock it makes reaches the signed-in platform at
// once, without analytics; one a report of this run told the platform of
// already, one unlocked before, and one made signed out send nothing.
TEST_P(AchievementManagerOnPlatform, TheDirectorsUnlockTellsTheSignedInPlatformOnce)
{
    auto seam = mrt::New<Game::DirectorAchievements>();
    seam->manager = manager;
    platform->SignIn();
    // Unlike the manager's own Unlock, the seam passes a new unlock on to the platform.
    seam->Unlock(Definition(14));
    manager->Report(Definition(15));
    // Recorded as an unlock but not sent, since the report just before already told the platform.
    seam->Unlock(Definition(15));
    seam->Unlock(Definition(14));
    platform->Drain();
    // The engine's kit completes the two reports in its own order.
    std::vector<std::string> reported = platform->ReportedIds();
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{"native.secret_studio", "native.team_of_seven"}));
    EXPECT_EQ(backend->events, (std::vector<std::string>{"achievement_reported:secret_studio"}));
    EXPECT_EQ(UnlockedIds(), (std::vector<std::string>{"team_of_seven", "secret_studio"}));

    platform->SignOut();
    seam->Unlock(Definition(10));
    // The signed-out unlock is recorded, yet the platform stays at its two reports.
    EXPECT_EQ(platform->ReportedIds().size(), 2u);
    EXPECT_EQ(UnlockedIds().back(), "first_specialist");
}

// Without this the TEST_P cases above would not run. The generator's text ends each test's name,
// so it has to be unique and made of characters that googletest accepts.
INSTANTIATE_TEST_SUITE_P(BothPlatforms, AchievementManagerOnPlatform, ::testing::Values(Backend::Scripted, Backend::Engine),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(SocialBackendsForTests::BackendName(info.param)); });

}
