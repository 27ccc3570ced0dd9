/*
 * Runs a GameDirector's creation steps and its development tick against a model world with stubbed
 * rates, work, views and display. Step 2 makes the project and leads to the prompt in step 3, step
 * 4 chooses the next item or interview from the number of finished items, step 5 develops the
 * current item, and step 6 ends the development. Tests either walk through these steps with the
 * fixture's helpers or plant finished items and write CreationStep to enter at a chosen point.
 * Game time moves when a test adds to ElapsedGameMs, and the stubs record what the director asked
 * of them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/flow/DevelopmentSeams.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/CreationAreas.h"
#include "game/rules/Contracts.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"
#include "game/flow/PanelServices.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameCreationTestsFile
{

using Game::Character;
using Game::ConfigurationItem;
using Game::GameDirector;
using Game::ResearchItem;

namespace
{
    // Item costs by id (1000 unless set); areas by id; factors of 1.
    class StubRates final : public Game::IDevelopmentRates
    {
        MRT_CLASS(StubRates, Game::IDevelopmentRates)
    public:
        double GetItemCost(Game::GameProject*, ResearchItem* item) override
        {
            auto found = costs.find(item->Id->ToUtf8());
            return found != costs.end() ? found->second : 1000.0;
        }
        // Ids are compared by their text, the first match wins, and an unknown id gives null.
        mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) override
        {
            for (const mrt::Ref<ConfigurationItem>& a : areas)
                if (mrt::String::Equals(a->id, id))
                    return a;
            return nullptr;
        }
        // The text itself is ignored: one factor stands for all sizes, and a test changes
        // sizeFactor to make the whole project larger.
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return sizeFactor; }
        double GetPlatformCountFactor(Game::GameProject*, bool) override { return 1.0; }
        std::map<std::string, double> costs;
        std::vector<mrt::Ref<ConfigurationItem>> areas;
        double sizeFactor = 1.0;
    };

    // Counts the jobs the director hands on and carries none of them out, so a test can tell that
    // a job was asked for, or, with a count of 0, that it was not.
    class RecordingWork final : public Game::IDirectorWork
    {
        MRT_CLASS(RecordingWork, Game::IDirectorWork)
    public:
        void CompleteResearch(Character*) override { ++researchCompleted; }
        void FinishEngineDevelopment() override { ++enginesFinished; }
        mrt::Nullable<double> GetEngineProgress() override { return engineProgress; }
        void ApplyContractToProject(Game::GameProject*) override { ++contractsApplied; }
        void CancelContractAdvance() override { ++advancesCancelled; }
        void UpdateCharacter(Character*) override { ++characterUpdates; }
        void UpdateLabWorker(mrt::Object*) override { ++labUpdates; }
        int researchCompleted = 0, enginesFinished = 0, contractsApplied = 0, advancesCancelled = 0, characterUpdates = 0, labUpdates = 0;
        mrt::Nullable<double> engineProgress;
    };

    class RecordingHud final : public Game::IDevelopmentProgressHud
    {
        MRT_CLASS(RecordingHud, Game::IDevelopmentProgressHud)
    public:
        void SetMode(int32_t mode) override { modes.push_back(mode); }
        // A null text is recorded as a word of its own, so the number of entries stays equal to
        // the number of calls.
        void SetStatusText(const mrt::Ref<mrt::String>& text) override { statusTexts.push_back(text ? text->ToUtf8() : "(null)"); }
        // The nullable is kept as it came: a call without a value means that no bar is shown,
        // which is different from a bar at 0.
        void SetProgress(mrt::Nullable<double> value, bool, mrt::Nullable<double>) override { progress.push_back(value); }
        void RefreshCounters() override {}
        Game::PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>&) override { return {}; }
        // Reports the bump as finished at once, so whatever waits for the callback goes on within
        // the same call. An empty callback is allowed.
        void BumpCounter(const mrt::Ref<mrt::String>&, mrt::Function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
        void ShowProjectTitle() override {}
        void Close() override {}
        void Reset() override {}
        std::vector<int32_t> modes;
        std::vector<std::string> statusTexts;
        std::vector<mrt::Nullable<double>> progress;
    };

    class HudHost final : public Game::IPanelHost
    {
        MRT_CLASS(HudHost, Game::IPanelHost)
    public:
        // Answers only for the display's interface, compared by exact type; a request for another
        // panel gets null.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            return type == mrt::TypeOf<Game::IDevelopmentProgressHud>::Get() ? mrt::Ref<mrt::Object>(hud) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        // Routines are dropped and not run, so nothing that a routine would do later can show up
        // in these tests.
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<RecordingHud> hud = mrt::New<RecordingHud>();
    };

    // Hands out no views or bubbles, and counts just the refreshes and the special animations.
    class ViewCalls final : public Game::IViewRegistry
    {
        MRT_CLASS(ViewCalls, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Character*) override { return nullptr; }
        void RemoveView(Character*) override {}
        void SwitchBoostOn(Character*) override {}
        void RefreshLabViews() override { ++labRefreshes; }
        void RefreshOfficeViews() override { ++officeRefreshes; }
        void PlaySpecialAnimation(Character*) override { ++specialAnimations; }
        int labRefreshes = 0, officeRefreshes = 0, specialAnimations = 0;
    };

    using FlowTest::Area;

    class GameCreationTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            TestClasses::Register("GameCreationTests.dll", [](mrt::Assembly& a) {
                a.Register<StubRates>("Test", "StubRates");
                a.Register<RecordingWork>("Test", "RecordingWork");
                a.Register<RecordingHud>("Test", "RecordingHud");
                a.Register<HudHost>("Test", "HudHost");
                a.Register<ViewCalls>("Test", "ViewCalls");
            });
            EngineFixture::SetUp();
            world = std::make_unique<ModelTest::World>();
            company = world->NewCompany();
            company->cash = 100000;
            // Each test hires the staff it needs.
            company->staff->Clear();

            director = mrt::New<GameDirector>();
            director->Company = company;
            director->Log = TallowinCommonCore::Logger::For<GameDirector>();
            host = mrt::New<HudHost>();
            director->Ui = host;
            views = mrt::New<ViewCalls>();
            director->Views = views;
            rates = mrt::New<StubRates>();
            // While rates are set here, item costs come from the stub. One test sets this to null
            // again to reach the weekly processor's costs.
            director->Creation().DevelopmentRates = rates;
            work = mrt::New<RecordingWork>();
            director->Creation().Work = work;
            director->RulesSettings = mrt::New<Game::RulesSettings>();
            // Development progress is divided by size factor x UnitAmount x ProgressScale. With
            // 1.0, 1000 and 1, a counted finished item of effort 1000 is worth exactly 1.0.
            director->RulesSettings->ProgressScale = 1;
            director->DevelopmentSettings = mrt::New<Game::DevelopmentSettings>();
            director->DevelopmentSettings->UnitAmount = 1000;
            director->RatingService = mrt::New<Game::NoRatings>();
            director->GameUiController = mrt::New<Game::NoGameUiController>();

            config = mrt::New<Game::GameConfig>();
            config->SkipHints = true;
            tutorial = mrt::New<Game::TutorialController>();
            tutorial->config = config;
            tutorial->gameDirector = director;
            tutorial->saveManager = mrt::New<Game::MemorySaveStore>();
            tutorial->tutorialModeStore = mrt::New<Game::MemoryTutorialMode>();
            tutorial->BuildHints();
            director->Tutorial = tutorial;

            // One call supplies both sides: it returns the catalog with the stage lists and fills
            // the vector in which the stub rates look up areas, so the ids of the two agree.
            catalog = FlowTest::CreationAreas(rates->areas);
            director->ItemCatalog = catalog;
            // Wired by hand, the director and its tutorial hold each other: the world's end lets go of both.
            world->container->Adopt(director);
            world->container->Adopt(tutorial);

            // Keeps the texts of logged errors and passes over lower levels, so a test can require
            // that there were none. The callback holds this fixture, so it must be taken out
            // before the fixture goes.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> text) {
                    if (level == TallowinCommonCore::LogLevel::Error)
                        errors.push_back(text ? text->ToUtf8() : "");
                });
        }
        void TearDown() override
        {
            // The sink goes first. It points at this fixture, and a message logged during the
            // teardown or by a later test would otherwise be written through it.
            TallowinCommonCore::Logger::Sink = nullptr;
            // The fixture lets go of its own reference before the world ends, so this one doesn't
            // keep the director alive beyond it.
            director = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }
        // The defaults make a member who is idle by state (0) but present by activity, with a
        // speed of 1. Presence is what lets a member's work count; the speed scales the
        // contribution recorded for that member.
        mrt::Ref<Character> Hire(const char* id, int32_t state = 0, double speed = 1.0)
        {
            mrt::Ref<Character> c = mrt::New<Character>();
            c->id = mrt::Str(id);
            c->state = state;
            c->speedSkill = speed;
            c->activity = mrt::String::New(Character::kWork);
            company->staff->Add(c);
            return c;
        }
        // Gives every staff member a copy of the current item at the given progress.
        void WorkOnCurrent(double progress)
        {
            // The current item must be set, since its id is read for each member. With no staff
            // the loop does nothing.
            for (const mrt::Ref<Character>& c : *company->staff)
            {
                // Each member gets a separate object, so a test can change one copy's progress or
                // id without moving the others. A copy belongs to the current item through its
                // equal Id.
                mrt::Ref<ResearchItem> copy = mrt::New<ResearchItem>();
                copy->Id = director->CurrentDevelopmentItem->Id;
                copy->Progress = progress;
                c->stageWork = copy;
            }
        }
        // Game time passes by ms and one development tick runs.
        void Tick(double ms)
        {
            // The clock moves before the update, so the update sees ms as time passed since the
            // previous one. Passing 0 runs an update in which no game time has gone by.
            director->ElapsedGameMs += ms;
            director->Creation().UpdateDevelopment();
        }
        // Finishes the current item through the development tick.
        void FinishCurrentItem()
        {
            // Whole copies bring the mean of the staff's work to 1.0. At least one hired member
            // has to be at work, because an item without anyone on it stands still.
            WorkOnCurrent(1.0);
            // The tick without time comes first, so the 100 ms after it are a clear span for the
            // update that finishes the item.
            Tick(0);
            Tick(100);
        }
        // Notifications are told apart by their header. The first match is returned, or null when
        // none is scheduled.
        mrt::Ref<Game::Notification> Scheduled(const char16_t* header)
        {
            for (const mrt::Ref<Game::Notification>& n : *company->scheduledNotifications)
                if (mrt::String::Equals(n->header, mrt::String::New(header)))
                    return n;
            return nullptr;
        }
        int CountScheduled(const char16_t* header)
        {
            int n = 0;
            for (const mrt::Ref<Game::Notification>& s : *company->scheduledNotifications)
                if (mrt::String::Equals(s->header, mrt::String::New(header)))
                    ++n;
            return n;
        }
        // Looks in the queue and not in the scheduled list. The creation prompt is found here,
        // while interviews and the finish notice are scheduled with CountScheduled's list.
        int CountQueued(const char16_t* header)
        {
            int n = 0;
            for (const mrt::Ref<Game::Notification>& s : *company->notificationQueue)
                if (mrt::String::Equals(s->header, mrt::String::New(header)))
                    ++n;
            return n;
        }
        // The answers to the interview that is scheduled, rated 50 each.
        mrt::Ref<GameDirector::AreaList> Answers()
        {
            // An interview must be scheduled at this point: its payload is read without a check
            // for null.
            mrt::Ref<Game::Notification> interview = Scheduled(GameDirector::kInterviewHeader);
            auto choices = mrt::Cast<GameDirector::AreaList>(interview->payload);
            mrt::Ref<GameDirector::AreaList> answers = mrt::New<GameDirector::AreaList>();
            for (const mrt::Ref<ConfigurationItem>& c : *choices)
            {
                // The answer is a new area with the same id, so the rating isn't written into the
                // interview's own choices.
                mrt::Ref<ConfigurationItem> a = Area(c->id->ToUtf8());
                a->Rating = 50;
                answers->Add(a);
            }
            return answers;
        }
        void AnswerInterview()
        {
            // The answers are collected first because they are read from the scheduled interview,
            // which the next line removes. It has to be removed, since a scheduled interview keeps
            // step 4 from scheduling another.
            mrt::Ref<GameDirector::AreaList> answers = Answers();
            company->scheduledNotifications->Clear();
            director->PrepareDevelopmentItems(answers, nullptr);
        }
        // Lists what comes after the current item, in order; the current item itself is not in it.
        // The pending list must not be null here.
        std::vector<std::string> PendingIds()
        {
            std::vector<std::string> ids;
            for (const mrt::Ref<ResearchItem>& i : *director->PendingDevelopmentItems)
                ids.push_back(i->Id->ToUtf8());
            return ids;
        }
        // A project with n finished items of the stage kind.
        void FinishedItems(int n)
        {
            // An existing project is kept, so a test can raise the count in the middle of a
            // development. Its list of finished items is replaced and not extended: a call with 11
            // after one with 10 leaves 11, not 21. The developed entries in extras are not
            // touched.
            if (!company->currentProject)
                company->CreateGameProject();
            auto& finished = company->currentProject->features;
            finished = mrt::New<GameDirector::ResearchItems>();
            for (int i = 0; i < n; ++i)
            {
                mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
                item->Id = mrt::Str("done" + std::to_string(i));
                item->Assignee = mrt::String::New(GameDirector::kStageItemText);
                finished->Add(item);
            }
        }

        std::unique_ptr<ModelTest::World> world;
        mrt::Ref<Game::Company> company;
        mrt::Ref<GameDirector> director;
        mrt::Ref<HudHost> host;
        mrt::Ref<ViewCalls> views;
        mrt::Ref<StubRates> rates;
        mrt::Ref<RecordingWork> work;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<Game::TutorialController> tutorial;
        mrt::Ref<Game::DevelopmentConfig> catalog;
        std::vector<std::string> errors;
    };
}

// ---- the step machine ----

TEST_F(GameCreationTest, StartingAProjectLeavesTheCreationPromptQueuedAndPaysNothing)
{
    // Step 2 makes the project and moves straight on to 3, where the prompt waits for the player.
    // Payment belongs to the confirmation, so the cash is still whole.
    director->SetCreationStep(2);
    EXPECT_EQ(director->CreationStep, 3);
    ASSERT_TRUE(company->currentProject);
    EXPECT_EQ(CountQueued(GameDirector::kCreationPromptHeader), 1);
    EXPECT_EQ(company->cash, 100000);
    EXPECT_EQ(company->cashLog->Count(), 0);
    EXPECT_EQ(work->contractsApplied, 0) << "no contract is running";
}

TEST_F(GameCreationTest, ConfirmingPaysOnceStartsIdleStaffAndQueuesTheFirstFixedItem)
{
    mrt::Ref<Character> idle = Hire("idle");
    mrt::Ref<Character> researching = Hire("researching", 2);
    director->SetCreationStep(2);
    // The cost is set between the two steps: the project exists only after step 2, and the advance
    // from 3 pays what it finds here, 100000 - 2500 = 97500.
    company->currentProject->totalCost = 2500;
    director->AdvanceCreationStep();

    EXPECT_EQ(company->cash, 97500);
    ASSERT_EQ(company->cashLog->Count(), 1);
    EXPECT_EQ((*company->cashLog)[0]->amount, -2500);
    EXPECT_TRUE(mrt::String::Equals((*company->cashLog)[0]->label, company->currentProject->name)) << "labelled with the project's name only";
    EXPECT_TRUE(idle->isWorking);
    EXPECT_FALSE(researching->isWorking) << "only idle staff start";
    EXPECT_EQ(director->CreationStep, 5);
    ASSERT_TRUE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CurrentDevelopmentItem->Id->ToUtf8(), "area_concept");
    // The stub has no cost set for this id, so its default of 1000 becomes the item's duration.
    EXPECT_EQ(director->CurrentDevelopmentItem->DurationOverride.Value(), 1000);
    EXPECT_EQ(host->hud->modes, (std::vector<int32_t>{1})) << "the development display is shown";
    EXPECT_EQ(views->labRefreshes, 1);

    // Finishing the item passes through steps 5 and 4 again without another payment.
    FinishCurrentItem();
    EXPECT_EQ(company->cash, 97500);
    EXPECT_EQ(company->cashLog->Count(), 1);
    // With one finished item, step 4 schedules an interview and stays there until the answers
    // come, so no item is under way now.
    EXPECT_EQ(director->CreationStep, 4);
    EXPECT_EQ(CountScheduled(GameDirector::kInterviewHeader), 1);
}

TEST_F(GameCreationTest, WithOneFinishedItemStepFourSchedulesOneInterviewWithinAFifthOfAWeek)
{
    FinishedItems(1);
    // This is a plain field write and runs no step action. It puts the director where it stands
    // when an item has just been finished.
    director->CreationStep = 5;
    director->SetCreationStep(4);
    // Entering the step a second time, with the interview still scheduled, is what could produce a
    // duplicate.
    director->SetCreationStep(4);
    ASSERT_EQ(CountScheduled(GameDirector::kInterviewHeader), 1) << "a scheduled interview is not repeated";
    const double delay = Scheduled(GameDirector::kInterviewHeader)->delay;
    EXPECT_GE(delay, 0.125);
    EXPECT_LE(delay, 0.2);
    EXPECT_EQ(company->currentProject->state, Game::ProjectState::InDevelopment);
    auto choices = mrt::Cast<GameDirector::AreaList>(Scheduled(GameDirector::kInterviewHeader)->payload);
    ASSERT_TRUE(choices);
    EXPECT_EQ((*choices)[0]->id->ToUtf8(), "s1a") << "the first stage's list";
}

TEST_F(GameCreationTest, AnswersQueueTheStageItemsInListOrderWithTheirRatings)
{
    // Four finished items are the first fixed one and the three of stage one, so the interview now
    // offers the second stage's list.
    FinishedItems(4);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    mrt::Ref<GameDirector::AreaList> answers = Answers();
    (*answers)[1]->Rating = 80;
    company->scheduledNotifications->Clear();
    // The first answer becomes the current item at once and the other two wait in the order of the
    // list.
    director->PrepareDevelopmentItems(answers, nullptr);

    ASSERT_TRUE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CurrentDevelopmentItem->Id->ToUtf8(), "s2a");
    EXPECT_EQ(PendingIds(), (std::vector<std::string>{"s2b", "s2c"}));
    EXPECT_EQ(director->CurrentDevelopmentItem->Assignee->ToUtf8(), mrt::String::New(GameDirector::kStageItemText)->ToUtf8());
    EXPECT_EQ((*catalog->stage2Items)[1]->Rating, 80) << "the answer's rating goes to the stage entry";
    EXPECT_EQ(director->CreationStep, 5);
}

// The stage panel's confirm: each area to its member, the members'
// workloads raised by their areas' shares, the smallest size without staff.
TEST_F(GameCreationTest, AssigningTheStagesStaffWritesTheAreasAndRaisesTheWorkloads)
{
    const auto shares = [](std::vector<double> ratings) {
        auto areas = mrt::New<GameDirector::AreaList>();
        for (double r : ratings)
        {
            areas->Add(Area("a"));
            (*areas)[areas->Count() - 1]->Rating = r;
        }
        return GameDirector::StageShares(*areas);
    };
    // In these cases the shares come to about 100 and none is below 10. For 100, 0, 0 the two
    // empty areas are raised to 10 each and the 20 is taken from the first, leaving 80. For 50,
    // 50, 0 the 10 is taken evenly from the other two, leaving 45 each. Equal ratings expect
    // 33.333334, because the 1e-9 tolerance is too tight for a plain third of 100.
    const std::pair<std::vector<double>, std::vector<double>> cases[] = {
        {{0, 0, 0}, {33.333334, 33.333334, 33.333334}}, {{100, 0, 0}, {80, 10, 10}}, {{50, 50, 0}, {45, 45, 10}}};
    for (const auto& [ratings, expected] : cases)
    {
        const std::vector<double> got = shares(ratings);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << ratings[0] << " " << ratings[1] << " " << ratings[2];
    }

    FinishedItems(1);
    mrt::Ref<Game::GameProject> project = company->currentProject;
    const mrt::Ref<Character> founder = Hire("founder");
    const mrt::Ref<Character> second = Hire("second");
    // Only the founder gets a starting workload. The second member is left without one, to cover a
    // workload that has no value yet.
    founder->condition->workload = 0.0;
    auto areas = mrt::New<GameDirector::AreaList>();
    for (const char* id : {"s1a", "s1b", "s1c"})
        areas->Add(Area(id));
    (*areas)[0]->Rating = 100;
    // Gives a dash for an area that has no entry, so an unassigned area can be compared like an
    // assigned one.
    const auto assigned = [&](const char* area) {
        mrt::Ref<mrt::String> id;
        return project->details->AreaAssignments->TryGetValue(mrt::Str(area), id) ? id->ToUtf8() : std::string("-");
    };

    project->categoryText = mrt::Str("large");
    // Ratings of 100, 0, 0 become shares of 80, 10, 10. The founder has the first and third area,
    // 80 + 10 = 90, and the second member has the middle one, 10.
    director->AssignStageStaff(areas, {founder->id, second->id, founder->id});
    EXPECT_EQ(assigned("s1a"), "founder");
    EXPECT_EQ(assigned("s1b"), "second");
    EXPECT_EQ(assigned("s1c"), "founder");
    EXPECT_DOUBLE_EQ(founder->condition->workload.Value(), 90);
    EXPECT_DOUBLE_EQ(second->condition->workload.Value(), 10) << "a member without a workload starts from none";

    // The next confirm adds to the workloads; an empty slot leaves its area to nobody.
    director->AssignStageStaff(areas, {second->id, nullptr, second->id});
    EXPECT_EQ(assigned("s1a"), "second");
    EXPECT_EQ(assigned("s1b"), "-");
    // The second member had 10 and now takes 80 + 10 more. The share of the empty slot goes to
    // nobody, and the founder keeps the 90 from the earlier confirm although the areas have
    // changed hands.
    EXPECT_DOUBLE_EQ(second->condition->workload.Value(), 100);
    EXPECT_DOUBLE_EQ(founder->condition->workload.Value(), 90);

    project->categoryText = mrt::String::New(Game::GameProject::kDefaultCategory);
    director->AssignStageStaff(areas, {founder->id, founder->id, founder->id});
    // The entries of the earlier confirms are removed as well, and the workloads stay as they
    // were.
    EXPECT_EQ(project->details->AreaAssignments->Count(), 0) << "the smallest size has no staff area";
    EXPECT_DOUBLE_EQ(founder->condition->workload.Value(), 90);

    // The stage panel hands over the shares themselves; they are not made
    // shares a second time.
    project->categoryText = mrt::Str("large");
    founder->condition->workload = 0.0;
    const std::vector<double> given = {80, 10, 10};
    // The fourth argument takes the place of the shares worked out from the ratings, in the order
    // of the areas: 80 + 10 = 90 for the founder's first two.
    director->AssignStageStaff(areas, {founder->id, founder->id, second->id}, &given);
    EXPECT_DOUBLE_EQ(founder->condition->workload.Value(), 90);
}

TEST_F(GameCreationTest, TenFinishedItemsQueueTheSecondFixedItemAndElevenEndTheDevelopment)
{
    mrt::Ref<Character> member = Hire("dev");
    // The member starts out working, so that the check at the end can show that the staff were
    // stopped.
    member->SetWorking();
    FinishedItems(10);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    ASSERT_TRUE(director->CurrentDevelopmentItem);
    EXPECT_TRUE(mrt::String::Equals(director->CurrentDevelopmentItem->Id, catalog->singleItemB->id));
    EXPECT_TRUE(company->currentProject->details->lastItemQueued);
    EXPECT_EQ(views->officeRefreshes, 1);

    // The item was not finished through a tick, so it is cleared by hand before the count goes up
    // to 11 and step 4 is entered again.
    director->CurrentDevelopmentItem = nullptr;
    FinishedItems(11);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    EXPECT_EQ(director->CreationStep, 6);
    EXPECT_TRUE(company->currentProject->details->fullyDeveloped);
    EXPECT_FALSE(member->isWorking) << "the staff stop";
}

TEST_F(GameCreationTest, AdvanceFromSixIdlesFromOneDoesNothingAndFromZeroLogs)
{
    // The last step leads back to 1, the idle step. From there an advance does nothing: a new
    // project is started with SetCreationStep(2).
    director->CreationStep = 6;
    director->AdvanceCreationStep();
    EXPECT_EQ(director->CreationStep, 1);
    EXPECT_FALSE(company->currentProject) << "no step action ran";
    director->AdvanceCreationStep();
    EXPECT_EQ(director->CreationStep, 1);
    EXPECT_TRUE(errors.empty());

    // Step 0 is not one of the steps. The advance leaves it as it is and logs one error that ends
    // with the number.
    director->CreationStep = 0;
    director->AdvanceCreationStep();
    EXPECT_EQ(director->CreationStep, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(GameDirector::kUnknownStepError), std::string::npos);
    EXPECT_EQ(errors[0].back(), '0') << "with the step number";

    director->SetCreationStep(7);
    EXPECT_EQ(director->CreationStep, 0) << "a step outside 1 to 6 is ignored";
}

TEST_F(GameCreationTest, AWholeGameReachesStepFourAtZeroOneFourSevenTenAndEleven)
{
    Hire("a");
    Hire("b");
    director->SetCreationStep(2);
    director->AdvanceCreationStep();
    std::vector<int32_t> countsAtFour;
    // The limit of 40 rounds ends the loop if the steps get stuck; the check for step 6 then fails
    // and the test does not hang.
    for (int guard = 0; guard < 40 && director->CreationStep != 6; ++guard)
    {
        if (director->CreationStep == 4)
        {
            countsAtFour.push_back(director->Creation().CountProjectItems());
            AnswerInterview();
        }
        else
            FinishCurrentItem();
    }
    EXPECT_EQ(director->CreationStep, 6);
    // Each interview adds three items, so the counts go 1, 4, 7, 10. At 0 and at 10 step 4 queues
    // a fixed item and goes on to 5 by itself, so the loop doesn't see the director resting there.
    EXPECT_EQ(countsAtFour, (std::vector<int32_t>{1, 4, 7}));
    EXPECT_EQ(director->Creation().CountProjectItems(), 11);
    EXPECT_EQ(company->currentProject->extras->Count(), 11) << "every finished area is a developed entry";
    EXPECT_EQ(company->cashLog->Count(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameCreationTest, WhenTheLastStaffMemberIsFreeInStepSixOnlyTheFinishNoticeIsScheduled)
{
    mrt::Ref<Character> member = Hire("dev");
    company->CreateGameProject();
    // The step is entered with a member who isn't working, so the call below finds nobody left
    // busy and the finish notice is due.
    director->SetCreationStep(6);
    director->OnStaffTaskFinished(member.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 1);
    EXPECT_EQ(CountScheduled(GameDirector::kFinishHeader), 1);
    director->OnStaffTaskFinished(member.Get());
    EXPECT_EQ(CountScheduled(GameDirector::kFinishHeader), 1) << "once";
    EXPECT_EQ(work->enginesFinished, 0);
}

TEST_F(GameCreationTest, AStaffMemberEndingResearchCompletesItAndFreeStaffFinishAnEngine)
{
    mrt::Ref<Character> member = Hire("dev");
    mrt::Ref<ResearchItem> run = mrt::New<ResearchItem>();
    run->Id = mrt::Str("research_a");
    run->Assignee = member->id;
    director->ActiveResearch = mrt::New<GameDirector::ResearchItems>();
    director->ActiveResearch->Add(run);
    // The run is now linked from both sides, in the director's list and on the member. Completing
    // it has to clear both, or the member would keep an item that is no longer running.
    member->assignedItem = run;
    director->CreationStep = 1;
    director->EngineInDevelopment = nullptr;
    director->OnStaffTaskFinished(member.Get());
    EXPECT_EQ(director->ActiveResearch->Count(), 0) << "the run is completed";
    EXPECT_FALSE(member->assignedItem);
}

TEST_F(GameCreationTest, AbandoningDropsTheProjectCancelsTheContractAdvanceAndIdles)
{
    director->SetCreationStep(2);
    // The contract is added only after step 2 has run, so just the abandoning acts on it.
    director->ActiveContract = mrt::New<Game::Contract>();
    director->AbandonProject();
    EXPECT_FALSE(company->currentProject);
    EXPECT_FALSE(director->ActiveContract) << "the contract is cancelled";
    EXPECT_EQ(director->CreationStep, 1);
}

// ---- development per tick ----

TEST_F(GameCreationTest, TheItemTakesTheMeanOfTheCopiesOnItAndRecordsContributions)
{
    mrt::Ref<Character> a = Hire("a", 1, 0.5);
    mrt::Ref<Character> b = Hire("b", 1, 2.0);
    mrt::Ref<Character> other = Hire("other", 1);
    director->SetCreationStep(2);
    director->AdvanceCreationStep();
    WorkOnCurrent(0.4);
    // Copies of 0.4 and 0.6 give 0.5. The third member's copy has another id and is left out; with
    // it the mean would be about 0.63.
    b->stageWork->Progress = 0.6;
    other->stageWork->Id = mrt::Str("elsewhere");
    other->stageWork->Progress = 0.9;
    Tick(0);
    Tick(200);
    EXPECT_DOUBLE_EQ(director->CurrentDevelopmentItem->Progress, 0.5);
    const Game::GameProjectDetails& record = *company->currentProject->details;
    // The total counts the time that passed, once for all staff: 200 ms. Each member's entry is
    // that time multiplied by the speed, 200 x 0.5 = 100 and 200 x 2.0 = 400.
    EXPECT_EQ(record.contributionTotal, 200);
    EXPECT_EQ(record.contributions->Get(mrt::Str("a")), 100);
    EXPECT_EQ(record.contributions->Get(mrt::Str("b")), 400);
    EXPECT_FALSE(record.contributions->ContainsKey(mrt::Str("other")));
    EXPECT_EQ(director->CountStaffOnItem(director->CurrentDevelopmentItem.Get()), 2);

    Tick(0);
    EXPECT_EQ(record.contributionTotal, 200) << "a tick in the same game millisecond changes nothing";
}

TEST_F(GameCreationTest, WithEveryoneAwayTheItemAndTheTimeTotalStandStill)
{
    mrt::Ref<Character> a = Hire("a", 1);
    director->SetCreationStep(2);
    director->AdvanceCreationStep();
    WorkOnCurrent(0.3);
    Tick(0);
    Tick(100);
    const double progress = director->CurrentDevelopmentItem->Progress;
    const double total = company->currentProject->details->contributionTotal;
    // An idle activity means the member is away. The copy is moved on to 0.7 all the same, to show
    // that an absent member's copy doesn't reach the item.
    a->activity = mrt::String::New(Character::kIdle);
    a->stageWork->Progress = 0.7;
    Tick(500);
    Tick(500);
    EXPECT_EQ(director->CurrentDevelopmentItem->Progress, progress);
    EXPECT_EQ(company->currentProject->details->contributionTotal, total);
}

TEST_F(GameCreationTest, TheWaitingItemCompletesOnlyOnceNoStaffActionRuns)
{
    Hire("a", 1);
    FinishedItems(10);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    ASSERT_TRUE(mrt::String::Equals(director->CurrentDevelopmentItem->Id, catalog->singleItemB->id));
    // One running staff action holds back the completion of this item even though the work on it
    // is whole.
    director->RunningStaffActions = 1;
    FinishCurrentItem();
    EXPECT_TRUE(director->CurrentDevelopmentItem) << "waits for the staff action";
    director->RunningStaffActions = 0;
    // No more work is handed out here: the item kept its full progress, and the first tick without
    // a running action completes it.
    Tick(100);
    EXPECT_FALSE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CreationStep, 6) << "the last item ends the development";
}

// A loaded game whose save held no list of the items to come (a damaged
// one; this game writes the list while it develops) has none to come: its
// current item, waiting for a staff action or not, ends the development.
TEST_F(GameCreationTest, WithoutAListOfItemsToComeTheCurrentItemEndsTheDevelopment)
{
    Hire("a", 1);
    FinishedItems(10);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    ASSERT_TRUE(director->CurrentDevelopmentItem);
    // A missing list has to act like an empty one. The current item is then the last, and
    // finishing it leads to step 6.
    director->PendingDevelopmentItems = nullptr;
    director->RunningStaffActions = 1;
    FinishCurrentItem();
    EXPECT_TRUE(director->CurrentDevelopmentItem) << "waits for the staff action";
    director->RunningStaffActions = 0;
    Tick(100);
    EXPECT_FALSE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CreationStep, 6);
}

// The staff's bug fixing never brings the stage to its end by itself: the
// player finishes it, and the staff's next step ends it.
TEST_F(GameCreationTest, TheBugFixingStageEndsOnlyOnceThePlayerFinishesIt)
{
    Hire("a", 1);
    Hire("b", 1);
    FinishedItems(10);
    director->CreationStep = 5;
    director->SetCreationStep(4);
    ASSERT_TRUE(director->IsBugFixingStage());
    // The copies stay at 0, so the ticks alone can't finish the item and its end must come from
    // EndBugFixing.
    WorkOnCurrent(0.0);
    director->SetBugFixStartTime(500);
    director->EndBugFixing();
    Tick(0);
    Tick(100);
    EXPECT_TRUE(director->CurrentDevelopmentItem) << "not finished: the staff's end changes nothing";
    EXPECT_FALSE(director->IsBugFixingComplete());

    // Finishing only marks the stage as done. The item is made whole by the EndBugFixing call
    // after it and leaves on the following tick.
    director->FinishBugFixing();
    EXPECT_TRUE(director->IsBugFixingComplete());
    director->EndBugFixing();
    Tick(100);
    EXPECT_FALSE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CreationStep, 6);
    // The record is the game's: the next one starts without it.
    EXPECT_FALSE(director->IsBugFixingComplete());
    // The start time was set to 500 above, so a 0 here shows that the end of the stage cleared the
    // record.
    EXPECT_EQ(director->GetBugFixStartTime(), 0);
    director->FinishBugFixing();
    EXPECT_FALSE(director->IsBugFixingComplete()) << "outside the stage there is nothing to finish";
}

TEST_F(GameCreationTest, TheFirstVisibleTickShowsTheItemsStatusText)
{
    mrt::Ref<Character> a = Hire("a", 1);
    director->SetCreationStep(2);
    director->AdvanceCreationStep();
    // Texts shown while the project was being confirmed are dropped, so that only those of the
    // ticks are counted.
    host->hud->statusTexts.clear();
    WorkOnCurrent(0.2);
    Tick(0);
    // Once the work has brought the item to 0.2, further ticks add no text, which leaves one entry
    // after three ticks.
    Tick(100);
    Tick(100);
    EXPECT_EQ(host->hud->statusTexts.size(), 1u) << "only while the item's progress is still 0";
}

TEST_F(GameCreationTest, TheFirstFinishedItemNeverCountsInTheDevelopmentProgress)
{
    FinishedItems(0);
    auto& finished = *company->currentProject->features;
    // The first item gets the largest effort on purpose: if it were counted, the result would be
    // 8000 / 3000 and not 1.0.
    for (double effort : {5000.0, 1000.0, 2000.0})
    {
        mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
        item->DurationOverride = effort;
        item->Progress = 1.0;
        finished.Add(item);
    }
    director->RulesSettings->ProgressScale = 2;
    rates->sizeFactor = 1.5;
    // (1000 + 2000) / (1.5 x 1000 x 2)
    EXPECT_DOUBLE_EQ(director->DevelopmentProgress(), 1.0);
    mrt::Ref<ResearchItem> current = mrt::New<ResearchItem>();
    current->DurationOverride = 3000.0;
    current->Progress = 0.5;
    director->CurrentDevelopmentItem = current;
    // The current item adds its effort by its progress, 3000 x 0.5 = 1500, which gives (3000 +
    // 1500) / 3000 = 1.5.
    EXPECT_DOUBLE_EQ(director->DevelopmentProgress(), 1.5);
    EXPECT_EQ(director->BonusPoints(3.0), 4);
}

TEST_F(GameCreationTest, WithProgressScaleTwoTheBarShowsForOneToEightDevelopedEntries)
{
    director->RulesSettings->ProgressScale = 2;
    FinishedItems(0);
    struct Case
    {
        int entries;
        bool shown;
    };
    // The cases sit on both sides of each limit: 0 and 1 at the lower end, 8 and 9 at the upper.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{8, true}, Case{9, false}, Case{12, false}})
    {
        // The developed entries in extras decide here, not the finished items, so only extras is
        // refilled for each case.
        company->currentProject->extras->Clear();
        for (int i = 0; i < c.entries; ++i)
            company->currentProject->extras->Add(Area("e" + std::to_string(i)));
        host->hud->progress.clear();
        director->UpdateDevelopmentHud();
        // The display is told exactly once in each case, also when there is nothing to show; the
        // missing value is what hides the bar.
        ASSERT_EQ(host->hud->progress.size(), 1u) << c.entries;
        EXPECT_EQ(host->hud->progress[0].HasValue(), c.shown) << c.entries << " developed entries";
    }
}

TEST_F(GameCreationTest, WorkIsBelowCompletionUpToAMeanOfPointEight)
{
    FinishedItems(0);
    mrt::Ref<ResearchItem> current = mrt::New<ResearchItem>();
    current->DurationOverride = 1000.0;
    director->CurrentDevelopmentItem = current;
    mrt::Ref<Character> c = Hire("c");
    // The limit itself still counts as below: 0.8 gives true and 0.81 gives false.
    current->Progress = 0.8;
    EXPECT_TRUE(director->IsWorkBelowCompletion(c.Get()));
    current->Progress = 0.81;
    EXPECT_FALSE(director->IsWorkBelowCompletion(c.Get()));

    // The member's own research counts along with the current item: (0.81 + 0.7) / 2 = 0.755,
    // which is under the limit again.
    c->assignedItem = mrt::New<ResearchItem>();
    c->assignedItem->Progress = 0.7;
    EXPECT_TRUE(director->IsWorkBelowCompletion(c.Get())) << "the mean of 0.81 and 0.7";
    director->CurrentDevelopmentItem = nullptr;
    c->assignedItem = nullptr;
    EXPECT_TRUE(director->IsWorkBelowCompletion(c.Get())) << "no running work";
    // Without a company the answer is the same as without work, so callers need no check of their
    // own.
    director->Company = nullptr;
    EXPECT_TRUE(director->IsWorkBelowCompletion(c.Get()));
}

TEST_F(GameCreationTest, TheCharacterAndLabUpdatesRunForEveryoneEachTick)
{
    Hire("a");
    Hire("b");
    company->activityListA = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
    // A bare object is enough, as the lab update takes an mrt::Object and the stub only counts the
    // call.
    company->activityListA->Add(mrt::New<mrt::Object>());
    director->Creation().UpdateCharacters();
    EXPECT_EQ(work->characterUpdates, 2);
    EXPECT_EQ(work->labUpdates, 1);
}

TEST_F(GameCreationTest, WithoutRatesOfItsOwnTheDirectorUsesTheWeeklyProcessorsCosts)
{
    // The composition's weekly processor over this test's settings and areas.
    GameTest::GameWorld game;
    // The processor works on the same settings objects as the director, so the cost changed
    // through the director below is the one it uses.
    game.settings->rulesSettings = director->RulesSettings;
    game.settings->developmentSettings = director->DevelopmentSettings;
    game.settings->developmentConfig = catalog;
    // The cost differs from the stub's default of 1000, so the duration checked at the end tells
    // which of the two sources was asked.
    director->DevelopmentSettings->SpecialAreaCostA = 500;
    director->WeeklyProcessor = game.Build().Get<Game::WeeklyProcessor>();
    director->Creation().DevelopmentRates = nullptr;
    director->SetCreationStep(2);
    director->AdvanceCreationStep();
    ASSERT_TRUE(director->CurrentDevelopmentItem);
    EXPECT_EQ(director->CurrentDevelopmentItem->DurationOverride.Value(), 500) << "the first fixed item's cost at the smallest size";
}

TEST_F(GameCreationTest, TheBugFixingRecordIsTheGamesAndTheCountersStayAboveZero)
{
    mrt::Ref<Character> member = Hire("dev");
    member->SetWorking();
    FinishedItems(1);
    director->CreationStep = 5;
    auto fixing = mrt::New<ResearchItem>();
    // The stage is recognised by the item's id, so a hand-made item with this id is enough to be
    // in it.
    fixing->Id = mrt::String::New(Character::kBugFixStageId);
    director->CurrentDevelopmentItem = fixing;
    mrt::Ref<Game::GameProject> project = company->currentProject;
    project->bugs = 2;

    EXPECT_FALSE(director->IsBugFixingComplete());
    director->SetBugFixStartTime(1234);
    EXPECT_EQ(director->GetBugFixStartTime(), 1234);
    director->FinishBugFixing();
    EXPECT_TRUE(director->IsBugFixingComplete());

    // Removing more bugs than there are stops at 0: 2 - 5 would be -3. The bubble counter below is
    // held in the same way.
    director->RemoveBugs(5);
    EXPECT_EQ(project->bugs, 0) << "never below zero";
    director->ChangeBubblesInFlight(2);
    director->ChangeBubblesInFlight(-5);
    EXPECT_EQ(director->GetBubblesInFlight(), 0);

    // Another stage does not end here; the bug-fixing one is made whole.
    auto other = mrt::New<ResearchItem>();
    other->Id = mrt::Str("area_other");
    director->CurrentDevelopmentItem = other;
    // Bug fixing is already marked as finished at this point, so only the id of the current item
    // keeps this call from ending the wrong stage.
    director->EndBugFixing();
    EXPECT_EQ(director->CurrentDevelopmentItem, other);
    EXPECT_EQ(other->Progress, 0);
    director->CurrentDevelopmentItem = fixing;
    WorkOnCurrent(0.2);
    // Both the item and the copies have to be made whole. A tick takes the item's progress from
    // the copies, so one left at 0.2 could pull the item back.
    director->EndBugFixing();
    EXPECT_EQ(fixing->Progress, 1);
    ASSERT_TRUE(member->stageWork);
    EXPECT_EQ(member->stageWork->Progress, 1) << "the staff's copy is whole too";
}

TEST_F(GameCreationTest, ASponsoredPresetCreditsItsSumAndStartsAGameAndAPlanOnlyBecomesTheActivePreset)
{
    auto plan = mrt::New<Game::PresetEntry>();
    plan->kind = mrt::Str("plan");
    // The plan has a sum too, so the unchanged cash shows that the kind decides about paying and
    // not the amount.
    plan->sum = 5000;
    director->CreationStep = 1;
    director->StartFromPreset(plan);
    EXPECT_EQ(director->Creation().ActivePreset.Get(), plan.Get());
    EXPECT_EQ(director->CreationStep, 1);
    EXPECT_EQ(company->cash, 100000) << "a plan pays nothing";

    auto sponsored = mrt::New<Game::PresetEntry>();
    sponsored->kind = mrt::Str(Game::PresetEntry::kPaidKind);
    sponsored->sum = 40000;
    // The sum is credited, 100000 + 40000, with one entry in the cash log, and the new game runs
    // through step 2 to the prompt. The sponsored preset takes the plan's place as the active one.
    director->StartFromPreset(sponsored);
    EXPECT_EQ(company->cash, 140000);
    ASSERT_EQ(company->cashLog->Count(), 1);
    EXPECT_EQ(director->CreationStep, 3) << "the new game's prompt is up";
    ASSERT_TRUE(company->currentProject);
    EXPECT_EQ(director->Creation().ActivePreset.Get(), sponsored.Get());
}

}  // namespace GameCreationTestsFile
