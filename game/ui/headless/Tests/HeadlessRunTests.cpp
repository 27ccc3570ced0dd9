#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorCreation.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/CreationAreas.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/staff/Tests/OfficeTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/SmallModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/Tests/StaffTestSupport.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/flow/DevelopmentSeams.h"
#include "game/flow/DirectorSeams.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "game/ui/headless/HeadlessWidgets.h"
#include "game/ui/headless/Tests/HeadlessOfficeTestSupport.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace HeadlessRunTestsFile
{

using Game::Character;
using Game::ConfigurationItem;
using Game::GameDirector;
using Game::ResearchItem;

namespace
{
    // The staff-work side of the running director, for the members the
    // director does not answer itself yet.
    class RunDirector final : public Game::IGameSession
    {
        MRT_CLASS(RunDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return game->Company; }
        mrt::Ref<mrt::String> NewGuidString() override { return game->NewGuidString(); }
        double GetGameTimeMs() override { return game->ElapsedGameMs; }
        double GetDevelopmentProgress() override { return game->GetDevelopmentProgress(); }
        mrt::Ref<ResearchItem> GetCurrentStage() override { return game->CurrentDevelopmentItem; }
        // The director counts by item, not by id, so a throwaway item that is given only the id is
        // passed to it.
        int32_t CountStaffOnStage(const mrt::Ref<mrt::String>& id) override
        {
            auto probe = mrt::New<ResearchItem>();
            probe->Id = id;
            return game->CountStaffOnItem(probe.Get());
        }
        // Inverts the director's answer: work that is not below completion counts as near
        // completion.
        bool IsNearCompletion(Character* c) override { return !game->IsWorkBelowCompletion(c); }
        void ReportWorkFinished(Character* c) override { game->OnStaffTaskFinished(c); }
        int32_t GetBubblesInFlight() override { return inFlight; }
        // The count stops at zero: with 1 in flight, a change of -2 leaves 0, not -1.
        void ChangeBubblesInFlight(int32_t d) override { inFlight = std::max(0, inFlight + d); }
        // The same value at every call, so the stamp changes neither within a run nor between the
        // two runs.
        double GetLoadStamp() override { return 0.25; }
        bool IsBugFixingComplete() override { return game->IsBugFixingComplete(); }
        void EndBugFixing() override { game->EndBugFixing(); }
        double GetBugFixStartTime() override { return game->GetBugFixStartTime(); }
        void SetBugFixStartTime(double t) override { game->SetBugFixStartTime(t); }
        // Part of a reference cycle: this seam holds the director, the director its company, the
        // company its staff, and each member this seam. RunGame sets it to null at the end to
        // break the ring.
        mrt::Ref<GameDirector> game;
        int32_t inFlight = 0;
    };

    // The director's per-tick staff update is the character's own.
    class RunWork final : public Game::IDirectorWork
    {
        MRT_CLASS(RunWork, Game::IDirectorWork)
    public:
        void UpdateCharacter(Character* c) override { c->Update(); }
    };

    // Fixed rates, so that neither the project nor a text changes the figures: an item costs 1000
    // whatever it is, and both factors are 1.
    class RunRates final : public Game::IDevelopmentRates
    {
        MRT_CLASS(RunRates, Game::IDevelopmentRates)
    public:
        double GetItemCost(Game::GameProject*, ResearchItem*) override { return 1000.0; }
        // A linear search by id in which the first match wins. An unknown id gives null.
        mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) override
        {
            for (const mrt::Ref<ConfigurationItem>& a : areas)
                if (mrt::String::Equals(a->id, id))
                    return a;
            return nullptr;
        }
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return 1.0; }
        double GetPlatformCountFactor(Game::GameProject*, bool) override { return 1.0; }
        std::vector<mrt::Ref<ConfigurationItem>> areas;
    };

    // Leaves the weekly sales step without effect: no call here changes the company it is given.
    class NoSales final : public mrt::Object, public Game::IWeeklySales
    {
        MRT_CLASS(NoSales, mrt::Object)
    public:
        void ProcessWeek(Game::Company*) override {}
        void PayEngineLicences(Game::Company*) override {}
        void PayPlatformRoyalty(Game::Company*) override {}
    };

    // Called at the start of each RunGame, so the test registers the same four classes twice under
    // one assembly name. The world creates and casts objects later, so this comes first.
    void RegisterRunClasses()
    {
        TestClasses::Register("HeadlessRunTests.dll", [](mrt::Assembly& a) {
            a.Register<RunDirector>("RunTest", "RunDirector");
            a.Register<RunWork>("RunTest", "RunWork");
            a.Register<RunRates>("RunTest", "RunRates");
            a.Register<NoSales>("RunTest", "NoSales");
        });
    }

    using FlowTest::Area;

    // The counters as they stood at the end of the first tick of a week, not at the end of that
    // week.
    struct WeekCounters
    {
        int32_t week;
        int32_t design;
        int32_t tech;
        int32_t bugs;
        int32_t research;
        // Compares all five fields, so comparing two lists of weeks fails if a single bug count
        // differs.
        bool operator==(const WeekCounters&) const = default;
    };

    // What one seeded run shows.
    struct RunResult
    {
        std::vector<WeekCounters> weeks;
        int32_t finalStep = 0;
        int32_t designPoints = 0;
        int32_t techPoints = 0;
        int32_t landedBumps = 0;
        // Ticks in which the design or tech points changed while no counter was bumped. The test
        // expects none.
        int32_t ticksRaisedWithoutLanding = 0;
        // Ticks that ended with at least one point still pending on some member of the staff.
        int32_t ticksWithPointsInFlight = 0;
        int32_t interviews = 0;
        bool everyoneWorked = false;
        int32_t ticks = 0;
        std::vector<std::string> errors;
    };

    // A company with the founder and two hires makes a size-1 game for one
    // platform in the headless office, on the director's 100 ms tick.
    RunResult RunGame(uint32_t seed)
    {
        RegisterRunClasses();
        StaffTest::RegisterStaffStubs();
        OfficeTest::ErrorCapture capture;
        // The running scheduler is shared by the process. Anything left on it from before would be
        // stepped by this run's updates.
        Game::GameTimeScheduler::Running()->Clear();

        // The office: figures from a fixture registry, the headless widgets.
        OfficeTest::FigureWorld office;
        OfficeTest::FillRegistry(office.assets.Get());
        office.config->SkipHints = true;

        // The areas, rules and development settings the creation steps read.
        auto rules = mrt::New<Game::RulesSettings>();
        rules->ProgressScale = 1;
        auto development = mrt::New<Game::DevelopmentSettings>();
        development->UnitAmount = 1000;
        auto rates = mrt::New<RunRates>();
        // The vector passed in is the one RunRates::FindAreaDefinition searches, so the rates and
        // the catalog come from one call.
        const mrt::Ref<Game::DevelopmentConfig> catalog = FlowTest::CreationAreas(rates->areas);

        // The game's composition with the headless office over these.
        GameTest::GameWorld world;
        // World, game and staff are all given this one configuration object, so a setting changed
        // on it holds for all of them.
        world.config = office.config;
        world.game->gameConfig = office.config;
        world.settings->assetRegistry = office.assets;
        world.settings->rulesSettings = rules;
        world.settings->developmentSettings = development;
        world.settings->developmentConfig = catalog;
        // The run answers the creation prompts itself: no screens.
        world.Substitute<Game::ISpriteViewFactory>(office.sprites)
            .Substitute<Game::IGameUiController>(mrt::New<Game::NoGameUiController>())
            .Build();
        const mrt::Ref<GameDirector> game = world.director;
        game->Creation().Work = mrt::New<RunWork>();
        game->Creation().DevelopmentRates = rates;
        game->WeeklyProcessor->WeeklySales = mrt::New<NoSales>();
        // Chance has two sources here, the engine's shared random and the company's own generator
        // below. Both get the seed, as a draw from an unseeded one could make the second run
        // differ.
        Game::AppRoot::Get()->engineRandom->Seed(seed);

        mrt::Ref<Game::Company> company = world.Get<Game::Company::Factory>()->Create(mrt::Str("Test Co"));
        company->random = mrt::New<Game::MersenneTwister>(static_cast<int32_t>(seed));
        company->cash = 100000;
        auto seam = mrt::New<RunDirector>();
        seam->game = game;
        // The world hands these out by interface. The run needs the headless types themselves, for
        // the list of views and for the count of bumps.
        auto registry = mrt::As<Game::HeadlessViewRegistry>(world.Get<Game::IViewRegistry>());
        auto display = mrt::As<Game::HeadlessPointsDisplay>(world.Get<Game::IPointsDisplay>());

        auto shares = mrt::New<StaffTest::Shares>();
        shares->design = 6;
        shares->tech = 4;
        shares->research = 0.5;
        shares->capacity = 1;
        auto balancing = StaffTest::MakeBalancing();
        auto trainings = world.Get<Game::TrainingCatalog>();
        // Every member gets the same collaborators, and gets them before a view is made or Arrive
        // is called. A member added to the staff later would need the same wiring.
        auto wire = [&](const mrt::Ref<Character>& c) {
            c->director = seam;
            c->viewRegistry = registry;
            c->releaseProcessor = shares;
            c->balancing = balancing;
            c->trainingCatalog = trainings;
            c->settings = office.config;
        };
        wire(company->get_Founder());
        for (int i = 1; i <= 2; ++i)
        {
            mrt::Ref<Character> hire = world.container->Instantiate<Character>();
            hire->id = mrt::Str("hire-" + std::to_string(i));
            hire->name = mrt::Str("Hire " + std::to_string(i));
            hire->seat = i;
            hire->designSkill = hire->techSkill = hire->researchSkill = 0.5;
            // The hires differ only a little: hire 1 gets speed 0.6 and hire 2 gets 0.7, while
            // their other skills are equal.
            hire->speedSkill = 0.5 + 0.1 * i;
            hire->experienceRating = 0.2;
            hire->EnsureExperience();
            // Far beyond the 300000 ms that the loop below can add, so no hire's vacation falls
            // due during the run.
            hire->condition->vacationDueTime = 1e12;
            hire->condition->appearanceA = 1 + i;
            hire->condition->appearanceB = 4 + i;
            wire(hire);
            company->staff->Add(hire);
        }
        game->Company = company;

        // The views exist before the work starts; the new hires walk in.
        for (const mrt::Ref<Character>& c : *company->staff)
        {
            // With false the registry makes a view that does not exist yet; with true it would
            // only look for one.
            registry->FindOrCreateView(c.Get(), false);
            c->Arrive();
        }

        // A new game of the smallest size on one platform; the prompt is confirmed.
        game->SetCreationStep(2);
        mrt::Ref<Game::GameProject> project = company->currentProject;
        EXPECT_TRUE(project);
        // A fatal gtest assertion cannot be used in a function that returns a value, so the
        // failure is recorded above and the run stops here before the null project is used. The
        // empty result has a final step of 0, which fails the test's check for 6 as well.
        if (!project)
            return {};
        project->platforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
        project->platforms->Add(mrt::New<Game::Platform>());
        company->notificationQueue->Clear();
        game->AdvanceCreationStep();

        RunResult r;
        // Used as a set of ids: a member is entered once seen working and stays in it, whatever he
        // does afterwards.
        std::map<std::string, bool> worked;
        // No week yet, so the first tick adds an entry even in week 0.
        int32_t lastWeek = -1;
        // The run ends at step 6 or after 3000 ticks, which is 300000 ms of game time. The cap
        // lets a stalled project end in a failed check instead of an endless loop.
        for (int tick = 0; tick < 3000 && game->CreationStep != 6; ++tick)
        {
            if (game->CreationStep == 4)
            {
                // The interview: every offered area, rated alike.
                mrt::Ref<Game::Notification> interview;
                // The interview may wait in either list, so both are searched and null entries are
                // passed over. Nothing stops the search at a match, so the last one found is the
                // one answered.
                for (auto* list : {&company->scheduledNotifications, &company->notificationQueue})
                    for (const mrt::Ref<Game::Notification>& n : **list)
                        if (n && mrt::String::Equals(n->header, mrt::String::New(GameDirector::kInterviewHeader)))
                            interview = n;
                if (interview)
                {
                    auto choices = mrt::Cast<GameDirector::AreaList>(interview->payload);
                    auto answers = mrt::New<GameDirector::AreaList>();
                    for (const mrt::Ref<ConfigurationItem>& c : *choices)
                    {
                        // The rating goes on an area obtained by id, not on the offered object, so
                        // the interview's payload keeps its own ratings.
                        mrt::Ref<ConfigurationItem> a = Area(c->id->ToUtf8());
                        a->Rating = 50;
                        answers->Add(a);
                    }
                    // Taken out of both lists, whichever held it, before the answers go in. Left
                    // in the scheduled list, it would be found again on a later pass in step 4 and
                    // counted twice.
                    company->scheduledNotifications->Remove(interview);
                    company->notificationQueue->Remove(interview);
                    ++r.interviews;
                    game->PrepareDevelopmentItems(answers, nullptr);
                }
            }
            // The bug-fixing stage lasts until the player finishes it: at once here.
            if (game->IsBugFixingStage())
                game->FinishBugFixing();
            // Taken after the interview and the bug fixing are dealt with, so a difference found
            // below comes from this tick's three updates alone.
            const int32_t designBefore = project->designPoints, techBefore = project->techPoints;
            const int32_t bumpsBefore = display->BumpsOf(StaffTest::Text(Character::kDesignPoint)) + display->BumpsOf(StaffTest::Text(Character::kTechPoint));
            // The place matters: after the search for an interview and before the tick. What this
            // tick queues is then still there when the next pass searches.
            company->notificationQueue->Clear();
            // Director and scheduler go forward by the same 100 ms, and the views are refreshed
            // last, from the state both have left.
            game->Tick(100);
            Game::GameTimeScheduler::Update(100);
            registry->UpdateViews();
            ++r.ticks;

            const int32_t bumpsAfter = display->BumpsOf(StaffTest::Text(Character::kDesignPoint)) + display->BumpsOf(StaffTest::Text(Character::kTechPoint));
            // For example, design points going from 3 to 5 with the bumps staying at 7 count as a
            // fault of this tick; with the bumps going from 7 to 8 they do not. How many points a
            // bump stands for is not compared.
            if ((project->designPoints != designBefore || project->techPoints != techBefore) && bumpsAfter == bumpsBefore)
                ++r.ticksRaisedWithoutLanding;
            int32_t inFlight = 0;
            for (const mrt::Ref<Character>& c : *company->staff)
            {
                inFlight += c->pendingPoints->Count();
                if (StaffTest::Text(c->activity) == StaffTest::Text(Character::kWork))
                    worked[StaffTest::Text(c->id)] = true;
            }
            r.ticksWithPointsInFlight += inFlight > 0;
            const int32_t week = static_cast<int32_t>(company->week);
            // Runs once per change of week, so the list grows with the weeks passed and not with
            // the ticks.
            if (week != lastWeek)
            {
                r.weeks.push_back({week, project->designPoints, project->techPoints, project->bugs, company->researchPoints});
                lastWeek = week;
            }
        }
        r.finalStep = game->CreationStep;
        r.designPoints = project->designPoints;
        r.techPoints = project->techPoints;
        r.landedBumps = display->BumpsOf(StaffTest::Text(Character::kDesignPoint)) + display->BumpsOf(StaffTest::Text(Character::kTechPoint));
        // The ids must differ for this to hold: with a staff of three, three separate ids have to
        // be in the map.
        r.everyoneWorked = worked.size() == static_cast<size_t>(company->staff->Count());
        r.errors = capture.errors;
        // What is still scheduled belongs to this run's objects and must not be stepped by the
        // next run.
        Game::GameTimeScheduler::Running()->Clear();
        // The engine's random outlives the run, so the seed is taken off it again.
        Game::AppRoot::Get()->engineRandom->Unseed();
        // The run's objects hold each other through what was wired here and
        // what the world injected: let go of them, so that nothing outlives the run.
        registry->views->Clear();
        seam->game = nullptr;
        game->Company = nullptr;
        return r;
    }

    class HeadlessRunTest : public EngineTest::EngineFixture
    {
    };
}

// The first run is checked for what happened in it, the second only against the first.
TEST_F(HeadlessRunTest, TheStaffMakeAGameInTheHeadlessOfficeAndSeededRunsRepeat)
{
    const RunResult first = RunGame(20261217);
    EXPECT_EQ(first.finalStep, 6) << "after " << first.ticks << " ticks";
    EXPECT_TRUE(first.everyoneWorked) << "every member reached the desk";
    EXPECT_EQ(first.interviews, 3);
    EXPECT_GT(first.designPoints, 0);
    EXPECT_GT(first.techPoints, 0);
    EXPECT_GT(first.ticksWithPointsInFlight, 0) << "points fly before they count";
    EXPECT_EQ(first.ticksRaisedWithoutLanding, 0) << "the counters move only when a bubble lands";
    // With two entries or more, the comparison of the runs covers a stretch of play and not just
    // its first tick.
    EXPECT_GE(first.weeks.size(), 2u);

    EXPECT_GT(first.landedBumps, 0);
    // The game's one-time log reports the first finished item, once, as an
    // error; nothing else is logged as one.
    const std::string once =
        std::string(Game::OneTimeLog::kPrefix) + mrt::String::New(GameDirector::kItemCompletedEvent)->ToUtf8() + Game::OneTimeLog::kSuffix;
    EXPECT_EQ(first.errors, std::vector<std::string>{once});

    // Runs in the same process, so state that the first run left behind could show up here as a
    // difference too.
    const RunResult second = RunGame(20261217);
    EXPECT_EQ(second.weeks, first.weeks) << "the same seed, the same counters at every week";
    EXPECT_EQ(second.ticks, first.ticks);
}

}  // namespace HeadlessRunTestsFile
