/*
 * Drives a GameDirector through research runs, trainings, custom engine builds, lab spending and
 * the list of offered items, with recording services in place of analytics, sound and views. The
 * fixture makes a fresh company for each test, hangs the services on the director and collects
 * logged errors, so a test can check the company's numbers and the error count together. A run
 * takes its member from the selection in the UI state at the moment it starts, so tests select
 * first, then start, then complete for that same member. Engine tests go the same way: start with
 * a part list, land work, finish.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorLabs.h"
#include "game/flow/GameDirector.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/SoundService.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameResearchTestsFile
{

using Game::Character;
using Game::GameDirector;
using Game::ResearchItem;

namespace
{
    // Keeps the names of the events in the order they were sent and drops their parameters, so one
    // comparison of the vector proves both which events went out and that no other did.
    class RecordingAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(RecordingAnalytics, Game::IAnalyticsService)
    public:
        void Send(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>&) override
        {
            events.push_back(name->ToUtf8());
        }
        std::vector<std::string> events;
    };

    // Collects spoken lines as they come, while progressShown holds just the latest of the show
    // and hide calls. A test can therefore tell that the bar is visible now, not how often it was
    // toggled.
    class SpeakingView final : public Game::ICharacterView
    {
        MRT_CLASS(SpeakingView, Game::ICharacterView)
    public:
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double) override { lines.push_back(text->ToUtf8()); }
        void ShowItemProgress() override { progressShown = true; }
        void HideItemProgress() override { progressShown = false; }
        std::vector<std::string> lines;
        bool progressShown = false;
    };

    // Notes name and volume of a sound and ignores the third argument, so the tests say nothing
    // about that one.
    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double volume, double) override { plays.push_back({name->ToUtf8(), volume}); }
        std::vector<std::pair<std::string, double>> plays;
    };

    // Hands out the same SpeakingView whichever character asks, so speech and progress bars of
    // different members land in one object. A test that counts lines must reckon with the lines of
    // earlier runs in the same test.
    class OneView final : public Game::IViewRegistry
    {
        MRT_CLASS(OneView, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Character*, bool) override { return view; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Character*) override { return nullptr; }
        void RemoveView(Character*) override {}
        void SwitchBoostOn(Character*) override {}
        mrt::Ref<SpeakingView> view = mrt::New<SpeakingView>();
    };

    // Sets points, price and duration through the override members, so the numbers a test asserts
    // are the ones written in its call and need no catalogue. By default a run costs 10 points and
    // no cash and lasts 1000.
    mrt::Ref<ResearchItem> Item(const std::string& id, int32_t points = 10, double cash = 0, double duration = 1000)
    {
        mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
        item->Id = mrt::Str(id);
        item->Name = mrt::Str("name_" + id);
        item->ResearchPointsOverride = static_cast<double>(points);
        item->PriceOverride = cash;
        item->DurationOverride = duration;
        return item;
    }

    // Builds on Item, so a part's own price stays 0, and gives it a level value of 100; four such
    // parts take 400 from the cash in the engine test below. Without a generation argument the
    // member stays unset, in which case work on the part records no quality.
    mrt::Ref<ResearchItem> Part(const std::string& id, int32_t effort, mrt::Nullable<int32_t> generation = {})
    {
        mrt::Ref<ResearchItem> part = Item(id);
        part->WorkAmountOverride = effort;
        part->LevelValueOverride = 100.0;
        part->Generation = generation;
        return part;
    }

    // Builds the director by hand instead of starting a new game, so a member that a tested call
    // reads has to be set here or in the test itself. Nothing is shared between tests except the
    // process-wide log sink, which TearDown takes away again.
    class GameResearchTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The test classes are registered before the first mrt::New of them further down.
            TestClasses::Register("GameResearchTests.dll", [](mrt::Assembly& a) {
                a.Register<RecordingAnalytics>("Test", "RecordingAnalytics");
                a.Register<SpeakingView>("Test", "SpeakingView");
                a.Register<OneView>("Test", "OneView");
                a.Register<RecordingSound>("Test", "RecordingSound");
            });
            EngineFixture::SetUp();
            world = std::make_unique<ModelTest::World>();
            company = world->NewCompany();
            // A fixed sum lets the tests compare cash with absolute figures such as 97500.
            company->cash = 100000;
            // The world's company may bring staff of its own; emptied, the list holds just the
            // members a test hires.
            company->staff->Clear();
            director = mrt::New<GameDirector>();
            director->Company = company;
            director->Log = TallowinCommonCore::Logger::For<GameDirector>();
            analytics = mrt::New<RecordingAnalytics>();
            director->Analytics = analytics;
            views = mrt::New<OneView>();
            director->Views = views;
            director->UiState = mrt::New<Game::UiState>();
            // The tests read runs by index and count from this list, so it has to exist and be
            // empty before the first start.
            director->ActiveResearch = mrt::New<GameDirector::ResearchItems>();
            // The lambda captures this fixture and lives in a static member, so it must be removed
            // before the fixture dies. Messages below the Error level are dropped, and an error
            // without text is kept as an empty string so that the count stays right.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> text) {
                    if (level == TallowinCommonCore::LogLevel::Error)
                        errors.push_back(text ? text->ToUtf8() : "");
                });
        }
        void TearDown() override
        {
            // Goes first: whatever the releases below might log would otherwise reach a lambda
            // that writes into a fixture being taken apart. The references to director and company
            // are then dropped before the world that made the company.
            TallowinCommonCore::Logger::Sink = nullptr;
            director = nullptr;
            company = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }

        // Adds the member straight to the staff list, without hiring costs or notices. An id used
        // twice gives two members of the same id.
        mrt::Ref<Character> Hire(const char* id, int32_t state = 0)
        {
            mrt::Ref<Character> c = mrt::New<Character>();
            c->id = mrt::Str(id);
            c->state = state;
            company->staff->Add(c);
            return c;
        }
        // The director finds the member of a run through SelectedCharacterId, so this has to be
        // called before StartResearch. A later Select moves the selection but leaves runs already
        // started with their members.
        mrt::Ref<Character> Select(const char* id)
        {
            mrt::Ref<Character> c = Hire(id);
            director->UiState->SelectedCharacterId = c->id;
            return c;
        }
        // Starts a run of an available item for a selected member and finishes it.
        void Research(const std::string& id)
        {
            // The member's id is derived from the item's, so two calls in one test do not compete
            // for one member: Research("one") hires "r_one". The item goes into availableResearch
            // first, because completion is expected to take it out of there.
            mrt::Ref<Character> c = Select(("r_" + id).c_str());
            mrt::Ref<ResearchItem> item = Item(id);
            company->availableResearch->Add(item);
            director->StartResearch(item, mrt::String::New(GameDirector::kResearchKind));
            director->CompleteResearch(c.Get());
        }
        // Counts scheduled notices of one type, so other notices on the list do not disturb a
        // test. Notices already moved to the queue are not seen.
        int32_t Scheduled(int32_t type) const
        {
            int32_t n = 0;
            for (const mrt::Ref<Game::Notification>& notice : *company->scheduledNotifications)
                n += notice->type == type ? 1 : 0;
            return n;
        }

        std::unique_ptr<ModelTest::World> world;
        mrt::Ref<Game::Company> company;
        mrt::Ref<GameDirector> director;
        mrt::Ref<RecordingAnalytics> analytics;
        mrt::Ref<OneView> views;
        // Errors logged since SetUp, in order; the tests mostly compare its size, so an unexpected
        // extra error fails them too.
        std::vector<std::string> errors;
    };
}

// ---- research runs ----

TEST_F(GameResearchTest, ARunWithoutCashCostChargesOnlyItsPointsAndLogsNoCash)
{
    Select("dev");
    // The run costs 12 points, so 50 leaves 38, and its price of 0 must not even write an entry of
    // nothing into the cash log.
    company->researchPoints = 50;
    const int32_t logged = company->cashLog->Count();
    director->StartResearch(Item("free", 12, 0), mrt::String::New(GameDirector::kResearchKind));
    EXPECT_EQ(company->researchPoints, 38);
    EXPECT_EQ(company->cash, 100000);
    EXPECT_EQ(company->cashLog->Count(), logged);

    // The first member is still busy with his run, so the paid one gets a member of its own. It
    // costs 2500 and no points: 100000 becomes 97500, with one new log entry.
    Select("dev2");
    director->StartResearch(Item("paid", 0, 2500), mrt::String::New(GameDirector::kResearchKind));
    EXPECT_EQ(company->cash, 97500);
    EXPECT_EQ(company->cashLog->Count(), logged + 1);
}

TEST_F(GameResearchTest, ARunIsAssignedToTheSelectedMemberOrStaysUnassignedWithAnError)
{
    mrt::Ref<Character> c = Select("dev");
    director->StartResearch(Item("a"), mrt::String::New(GameDirector::kResearchKind));
    ASSERT_EQ(director->ActiveResearch->Count(), 1);
    // Read back from the active list, since that entry is what the member is linked to; the link
    // goes both ways, assignedItem on the member and Assignee with his id on the run.
    mrt::Ref<ResearchItem> run = (*director->ActiveResearch)[0];
    EXPECT_EQ(c->assignedItem, run);
    EXPECT_EQ(c->state, Game::StaffState::Researching);
    EXPECT_TRUE(c->isWorking);
    EXPECT_TRUE(mrt::String::Equals(run->Assignee, c->id));
    EXPECT_EQ(run->DurationOverride, 1000.0);

    // An id that nobody on the staff has. The run is still added as the second entry, with no
    // assignee, and exactly one error is logged, so a wrong selection is reported without losing
    // the run.
    director->UiState->SelectedCharacterId = mrt::Str("nobody");
    director->StartResearch(Item("b"), mrt::String::New(GameDirector::kResearchKind));
    ASSERT_EQ(director->ActiveResearch->Count(), 2);
    EXPECT_FALSE((*director->ActiveResearch)[1]->Assignee);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(GameResearchTest, OnlyTheFirstResearchEverSendsTheFirstResearchEvent)
{
    // Emptied so that "one" really is the first item ever researched; the event depends on that
    // list, not on the run.
    company->researched->Clear();
    Research("one");
    Research("two");
    EXPECT_EQ(analytics->events, std::vector<std::string>{"first_research"});
    EXPECT_EQ(company->researched->Count(), 2);
    // Completion moved both items out of the available list and ended both runs, so the two lists
    // are empty together.
    EXPECT_EQ(company->availableResearch->Count(), 0);
    EXPECT_EQ(director->ActiveResearch->Count(), 0);
}

TEST_F(GameResearchTest, TheSmallestOfficeSchedulesANoticeLargerOfficesSpeak)
{
    company->scheduledNotifications->Clear();
    company->officeLevel = 1;
    Research("small");
    // At office level 1 the result is scheduled as a notice of type 16 and nobody speaks. From
    // level 2 the member says it through his view instead, and the line contains the item's name.
    EXPECT_EQ(Scheduled(16), 1);
    EXPECT_TRUE(views->view->lines.empty());

    company->officeLevel = 2;
    Research("large");
    EXPECT_EQ(company->scheduledNotifications->Count(), 1) << "no notice from level 2 on";
    ASSERT_EQ(views->view->lines.size(), 1u);
    EXPECT_NE(views->view->lines[0].find("name_large"), std::string::npos);
}

TEST_F(GameResearchTest, TheResearchSoundPlaysOnceAtItsVolumeInTheMainOfficeOfALargerOffice)
{
    auto sound = mrt::New<RecordingSound>();
    director->Sound = sound;
    struct Case
    {
        int32_t level;
        mrt::Nullable<int32_t> cameraStop;
        bool plays;
    };
    // The first case has the right camera stop but the smallest office; the next three have a
    // larger office with the stop unset, 0 and 2. Silence in these four and a sound in the last
    // two shows that both conditions are needed: level 2 or higher, and stop 1.
    const Case cases[] = {{1, 1, false}, {2, {}, false}, {2, 0, false}, {2, 2, false}, {2, 1, true}, {4, 1, true}};
    int n = 0;
    for (const Case& c : cases)
    {
        sound->plays.clear();
        company->officeLevel = c.level;
        company->progress->CameraStop = c.cameraStop;
        // The running number gives every case its own item and member. It is raised here, so the
        // message below counts cases from 1.
        Research("sound" + std::to_string(n++));
        ASSERT_EQ(sound->plays.size(), c.plays ? 1u : 0u) << "office level " << c.level << ", case " << n;
        if (c.plays)
        {
            EXPECT_EQ(sound->plays[0].first, "research_finished");
            EXPECT_DOUBLE_EQ(sound->plays[0].second, 0.3);
        }
    }
}

TEST_F(GameResearchTest, AFoundTopicIsAnnouncedAsTypeTwelveWithItsPictureAndKnown)
{
    company->scheduledNotifications->Clear();
    company->officeLevel = 1;
    mrt::Ref<Game::GameDataRegistry> data = mrt::New<Game::GameDataRegistry>();
    // The topic is built with its id and its text key; the id alone is what StartTopicResearch is
    // given and what later appears in the known items and in the icon name.
    data->topics->Add(mrt::New<Game::Topic>(mrt::Str("pirates"), mrt::Str("topic_pirates")));
    director->TopicCatalog = data;
    // StartTopicResearch receives a topic id and no item, so the item behind the run has to be
    // provided beforehand.
    director->Research().TopicResearchItem = Item("topic_research");
    mrt::Ref<Character> c = Select("dev");
    // The list may not exist yet, which counts as nothing known; the test then checks for exactly
    // one more.
    const int32_t known = company->knownItems ? company->knownItems->Count() : 0;
    director->StartTopicResearch(mrt::Str("pirates"));
    director->CompleteResearch(c.Get());
    ASSERT_EQ(Scheduled(12), 1);
    ASSERT_EQ(company->knownItems->Count(), known + 1);
    EXPECT_TRUE(company->HasKnownItem(mrt::Str("pirates")));
    for (const mrt::Ref<Game::Notification>& notice : *company->scheduledNotifications)
        if (notice->type == 12)
        {
            EXPECT_EQ(mrt::ToUtf8(notice->icon), "topic_icon_pirates") << "the notice shows the topic's picture";
        }
}

TEST_F(GameResearchTest, ProgressIsClampedAndCompletesAtOnceOnlyWhileOtherWorkRuns)
{
    mrt::Ref<Character> c = Select("dev");
    mrt::Ref<ResearchItem> item = Item("a");
    company->availableResearch->Add(item);
    director->StartResearch(item, mrt::String::New(GameDirector::kResearchKind));
    mrt::Ref<ResearchItem> run = (*director->ActiveResearch)[0];

    // 0.95 and then 0.1 would add up to 1.05, so the second call shows the clamp: progress stops
    // at exactly 1.0. The run stays in the list, but the member already counts as not working.
    director->ResearchProgress(c.Get(), 0.95);
    EXPECT_DOUBLE_EQ(run->Progress, 0.95);
    director->ResearchProgress(c.Get(), 0.1);
    EXPECT_EQ(run->Progress, 1.0);
    EXPECT_EQ(director->ActiveResearch->Count(), 1) << "without a game or engine it waits for the member's task to end";
    EXPECT_FALSE(c->isWorking);

    mrt::Ref<Character> d = Select("dev2");
    mrt::Ref<ResearchItem> other = Item("b");
    company->availableResearch->Add(other);
    director->StartResearch(other, mrt::String::New(GameDirector::kResearchKind));
    // With a development item current, a run that reaches full progress is completed inside
    // ResearchProgress. The remaining single entry is the first member's run, which is still
    // waiting.
    director->CurrentDevelopmentItem = mrt::New<ResearchItem>();
    director->ResearchProgress(d.Get(), 0.95);
    director->ResearchProgress(d.Get(), 0.1);
    EXPECT_EQ(director->ActiveResearch->Count(), 1) << "completed at once";
    EXPECT_TRUE(company->researched->Contains(other));
}

// Booked as a training, or as a staff action (the staff research starts its
// picks with the area kind) whose record is a training: either run ends as
// the training, recorded on the member, and researches nothing.
TEST_F(GameResearchTest, ATrainingRunIsCompletedAsATraining)
{
    // The two ways into a training: through the kind of the run, with an ordinary record, and
    // through the record's IsTraining under the area kind.
    const struct
    {
        const char16_t* kind;
        bool trainingRecord;
    } cases[] = {{GameDirector::kTrainingKind, false}, {GameDirector::kAreaKind, true}};
    for (const auto& run : cases)
    {
        SCOPED_TRACE(mrt::ToUtf8(mrt::Str(run.kind)));
        mrt::Ref<Game::TrainingCatalog> catalog = mrt::New<Game::TrainingCatalog>();
        mrt::Ref<Game::TrainingDefinition> training = mrt::New<Game::TrainingDefinition>();
        training->id = mrt::Str("course");
        training->labelKey = mrt::Str("training_course_label");
        training->recorded = true;
        // Declared inside the loop, so it starts at 0 for both cases; the action counts calls,
        // which would uncover a completion run twice.
        int completed = 0;
        training->completionAction = [&](Character*) { ++completed; };
        catalog->definitions->Add(training);
        director->TrainingCatalog = catalog;
        mrt::Ref<Character> c = Select(run.trainingRecord ? "dev_b" : "dev");
        mrt::Ref<ResearchItem> item = Item("course");
        item->IsTraining = run.trainingRecord;
        company->availableResearch->Add(item);
        // Taken before the start, because the check is that a training adds nothing to the
        // researched items, whatever the company already had.
        const int32_t researched = company->researched->Count();
        director->StartResearch(item, mrt::String::New(run.kind));
        director->CompleteResearch(c.Get());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(company->researched->Count(), researched);
        // Unlike a research, a training does not use its item up, so it is still available
        // afterwards. That is also why the loop takes it out by hand before the next case.
        EXPECT_TRUE(company->availableResearch->Contains(item));
        EXPECT_EQ(c->state, Game::StaffState::Idle);
        EXPECT_FALSE(c->assignedItem);
        EXPECT_TRUE(errors.empty());
        company->availableResearch->Remove(item);
    }
}

// What a member researches or trains shows its progress over him from the
// run's start, and the bar goes with the run: a research and a training.
TEST_F(GameResearchTest, AMembersRunShowsItsProgressOverHimUntilItIsComplete)
{
    for (const char16_t* kind : {GameDirector::kResearchKind, GameDirector::kTrainingKind})
    {
        SCOPED_TRACE(mrt::ToUtf8(mrt::Str(kind)));
        mrt::Ref<Character> c = Select("dev");
        mrt::Ref<ResearchItem> item = Item("course");
        company->availableResearch->Add(item);
        director->StartResearch(item, mrt::String::New(kind));
        EXPECT_TRUE(views->view->progressShown);
        director->CompleteResearch(c.Get());
        EXPECT_FALSE(views->view->progressShown);
        // The two kinds leave the item in different places, a research among the researched items
        // and a training among the available ones. Both lists are tidied so that the second kind
        // starts from the same state.
        company->availableResearch->Remove(item);
        company->researched->Remove(item);
    }
}

TEST_F(GameResearchTest, CompletingForAMemberWithoutARunWritesAnError)
{
    mrt::Ref<Character> c = Hire("idle");
    // One error for each of the two calls, none of which finds a run for the member.
    director->CompleteResearch(c.Get());
    director->ResearchProgress(c.Get(), 0.5);
    EXPECT_EQ(errors.size(), 2u);
}

// ---- custom engines ----

TEST_F(GameResearchTest, TheCurrentPartIsTheFirstWhoseRunningEffortReachesTheDoneWork)
{
    mrt::Ref<GameDirector::ResearchItems> parts = mrt::New<GameDirector::ResearchItems>();
    // The running sums of the efforts are 30, 80, 100 and 140. The last is the engine's duration,
    // and the four parts cost 100 each.
    for (auto [id, effort] : {std::pair{"a", 30}, {"b", 50}, {"c", 20}, {"d", 40}})
        parts->Add(Part(id, effort));
    director->StartEngineDevelopment(mrt::Str("Motor"), parts);
    ASSERT_TRUE(director->EngineInDevelopment);
    EXPECT_EQ(director->EngineInDevelopment->duration, 140);
    EXPECT_EQ(company->cash, 100000 - 400);
    EXPECT_EQ(director->EngineInDevelopment->currentItem, (*parts)[0]);

    // With 40 done, part a (30) is passed and b is the first whose sum, 80, reaches it; 140 less
    // 40 leaves 100. Work of 0 right after must not move the part on.
    director->EngineWork(nullptr, 40);
    EXPECT_EQ(director->EngineInDevelopment->currentItem, (*parts)[1]);
    EXPECT_EQ(director->EngineInDevelopment->remainingWork, 100);
    director->EngineWork(nullptr, 0);
    EXPECT_EQ(director->EngineInDevelopment->currentItem, (*parts)[1]);

    // One engine at a time: while one is being built, a start changes nothing, which the unchanged
    // name shows.
    director->StartEngineDevelopment(mrt::Str("Second"), parts);
    EXPECT_TRUE(mrt::String::Equals(director->EngineInDevelopment->name, mrt::Str("Motor"))) << "a second start is ignored";
}

TEST_F(GameResearchTest, WorkBeyondTheRemainderLeavesNothingAndFinishesWithAGameCurrent)
{
    mrt::Ref<GameDirector::ResearchItems> parts = mrt::New<GameDirector::ResearchItems>();
    parts->Add(Part("a", 15, 3));
    director->StartEngineDevelopment(mrt::Str("Motor"), parts);
    // 10 of 15 leaves 5, and the next 10 is more than that. The remainder must not go below zero,
    // and with a development item set the same call also finishes the engine, as seen by the
    // missing EngineInDevelopment.
    director->EngineWork(nullptr, 10);
    EXPECT_EQ(director->EngineInDevelopment->remainingWork, 5);
    director->CurrentDevelopmentItem = mrt::New<ResearchItem>();
    director->EngineWork(nullptr, 10);
    EXPECT_FALSE(director->EngineInDevelopment) << "finished at the call that empties it";
    ASSERT_EQ(company->researchBundles->Count(), 1);
    EXPECT_EQ((*company->researchBundles)[0]->number, 1);
    // The single part has generation 3, and the bundle's total comes out as the same 3.
    EXPECT_EQ((*company->researchBundles)[0]->qualityTotal, 3);
}

TEST_F(GameResearchTest, WithoutAGameTheEngineWaitsForItsWorkersAndNumbersGrow)
{
    mrt::Ref<Character> worker = Hire("w", 3);
    worker->SetWorking();
    mrt::Ref<GameDirector::ResearchItems> parts = mrt::New<GameDirector::ResearchItems>();
    parts->Add(Part("a", 10));
    director->StartEngineDevelopment(mrt::Str("One"), parts);
    // This call does the whole effort, yet without a development item the engine stays until
    // FinishEngineDevelopment is called. The worker has stopped working by then, and the finish
    // puts him back to idle.
    director->EngineWork(worker.Get(), 10);
    EXPECT_TRUE(director->EngineInDevelopment);
    EXPECT_FALSE(worker->isWorking);
    director->FinishEngineDevelopment();
    EXPECT_FALSE(director->EngineInDevelopment);
    EXPECT_EQ(worker->state, Game::StaffState::Idle);

    // Part a is already known from the first engine, so the two engines with three parts between
    // them leave two entries in extraResearch, a and then b.
    mrt::Ref<GameDirector::ResearchItems> more = mrt::New<GameDirector::ResearchItems>();
    more->Add(Part("a", 5));
    more->Add(Part("b", 5));
    director->StartEngineDevelopment(mrt::Str("Two"), more);
    director->EngineWork(nullptr, 10);
    director->FinishEngineDevelopment();
    ASSERT_EQ(company->researchBundles->Count(), 2);
    EXPECT_EQ((*company->researchBundles)[1]->number, 2);
    ASSERT_EQ(company->extraResearch->Count(), 2) << "part a is known once";
    EXPECT_TRUE(mrt::String::Equals((*company->extraResearch)[1]->Id, mrt::Str("b")));
}

// Each landing of a member's engine points adds his work's quality to the
// part being built: skill over the part's generation, slowed by a slow hand,
// plus 0.1 to 0.3 while his boost runs; the finish keeps the mean.
TEST_F(GameResearchTest, EngineWorkRecordsThePartsQualityAndTheFinishKeepsTheMean)
{
    struct Case
    {
        const char* what;
        double tech, speed;
        bool boost;
        mrt::Nullable<int32_t> generation;
        double low, high;  // the contribution's range; none when both are 0
    };
    // Skill 0.6 over generation 3 is 0.2. Speed 0.9 keeps it whole, speed 0.6 gives 0.16, which is
    // four fifths, and speed 0.1 gives 0.1, the half. The boost adds 0.1 to 0.3, hence 0.3 to 0.5.
    // Generation 0 and no generation give no contribution, so there is never a division by zero.
    const Case cases[] = {
        {"a quick hand", 0.6, 0.9, false, 3, 0.2, 0.2},
        {"an average hand", 0.6, 0.6, false, 3, 0.16, 0.16},
        {"a slow hand counts half", 0.6, 0.1, false, 3, 0.1, 0.1},
        {"a running boost adds luck", 0.6, 0.9, true, 3, 0.3, 0.5},
        {"a part of no generation", 0.6, 0.9, false, 0, 0, 0},
        {"a part without a generation", 0.6, 0.9, false, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The cases without a contribution leave the loop early with their engine unfinished, and
        // a start is ignored while one is being built; so the old one is dropped here.
        director->EngineInDevelopment = nullptr;
        mrt::Ref<GameDirector::ResearchItems> parts = mrt::New<GameDirector::ResearchItems>();
        parts->Add(Part("a", 20, c.generation));
        director->StartEngineDevelopment(mrt::Str("Motor"), parts);
        mrt::Ref<Character> worker = Hire("w", Game::StaffState::EngineWork);
        worker->techSkill = c.tech;
        worker->speedSkill = c.speed;
        worker->boostActive = c.boost;
        director->EngineWork(worker.Get(), 10);
        // Work without a member counts towards the effort of 20 but has nobody whose skill could
        // be recorded, so the part still has one result.
        director->EngineWork(nullptr, 5);
        const mrt::Ref<ResearchItem>& part = (*parts)[0];
        if (c.high == 0)
        {
            EXPECT_TRUE(!part->QualityResults || part->QualityResults->Count() == 0) << c.what;
            continue;
        }
        ASSERT_TRUE(part->QualityResults) << c.what;
        ASSERT_EQ(part->QualityResults->Count(), 1) << c.what << ": work without a member adds nothing";
        const double v = (*part->QualityResults)[0];
        EXPECT_GE(v, c.low - 1e-12) << c.what;
        EXPECT_LE(v, c.high + 1e-12) << c.what;
        // Brings the done work to 10 + 5 + 5 = 20, which the finish needs. It records a second
        // result; without a boost both are equal, so their mean is the expected value itself,
        // while with a boost the luck differs and the mean is left unchecked.
        director->EngineWork(worker.Get(), 5);
        director->FinishEngineDevelopment();
        EXPECT_FALSE(director->EngineInDevelopment) << c.what;
        EXPECT_FALSE(part->QualityResults) << c.what;
        if (!c.boost)
        {
            EXPECT_NEAR(part->FinalQuality, c.low, 1e-12) << c.what;
        }
        company->staff->Clear();
    }
}

TEST_F(GameResearchTest, AnUnfinishedEngineIsNotFinished)
{
    mrt::Ref<GameDirector::ResearchItems> parts = mrt::New<GameDirector::ResearchItems>();
    parts->Add(Part("a", 10));
    director->StartEngineDevelopment(mrt::Str("One"), parts);
    // 4 of 10 done: the finish has to refuse and keep the engine.
    director->EngineWork(nullptr, 4);
    director->FinishEngineDevelopment();
    EXPECT_TRUE(director->EngineInDevelopment);
    director->EngineTaskDone();
    // One finished task brings the points to produce to 9, one below the effort of 10; the 4 units
    // that have landed do not show in this number.
    EXPECT_EQ(director->GetEnginePointsToProduce(), 9);
}

// ---- lab spending ----

TEST_F(GameResearchTest, LabSpendingAccruesOnlyForOpenFundedLabsOfTheLargestOffice)
{
    mrt::Ref<Character> labMember = Hire("lab");
    // The lab member is hired and flagged before the budget is asked for, so lab A has staff as
    // well as being open and funded.
    labMember->condition->labFlag = true;
    Game::CompanyProgress& progress = *company->progress;
    progress.LabAOpen = true;
    progress.LabABudgetShare = 0.5;
    // Half a share of lab A gives 1500000 a month. Index 2 is lab B, still closed, and index 1 has
    // no budget.
    EXPECT_EQ(director->GetLabMonthlyBudget(0), 1500000);
    EXPECT_EQ(director->GetLabMonthlyBudget(2), 0) << "lab B is closed";
    EXPECT_EQ(director->GetLabMonthlyBudget(1), 0);

    // Lab A is open and funded here too, so the missing cost comes from the office level alone.
    company->officeLevel = 3;
    director->Labs().UpdateOfficeLevelFour(4000);
    EXPECT_EQ(progress.AccruedLabCostA, 0);

    company->officeLevel = 4;
    director->Labs().UpdateOfficeLevelFour(4000);
    // A step of 4000 books a quarter of the monthly 1500000, which is 375000. The next step at
    // level 4 doubles it to 750000, and once the lab is closed the sum stays: closing stops the
    // accrual but does not clear it.
    EXPECT_DOUBLE_EQ(progress.AccruedLabCostA, 375000);
    EXPECT_EQ(progress.AccruedLabCostB, 0);

    progress.LabBOpen = true;
    progress.LabBBudgetShare = 0;
    director->Labs().UpdateOfficeLevelFour(4000);
    EXPECT_EQ(progress.AccruedLabCostB, 0) << "a zero share";
    EXPECT_DOUBLE_EQ(progress.AccruedLabCostA, 750000);
    progress.LabAOpen = false;
    director->Labs().UpdateOfficeLevelFour(4000);
    EXPECT_DOUBLE_EQ(progress.AccruedLabCostA, 750000) << "a closed lab";

    // Without a company the update must simply return; reaching the end of the test is the check.
    director->Company = nullptr;
    director->Labs().UpdateOfficeLevelFour(4000);
}

// An item the order page paid for: a run of it carries the order and the
// duration and charges nothing more; its completion marks the order's tier
// completed and announces the typed name, with no error for the id the
// catalogue does not hold.
TEST_F(GameResearchTest, AnOrderedItemStartsUnchargedAndItsCompletionCompletesItsTier)
{
    mrt::Ref<Character> c = Select("dev");
    company->researchPoints = 50;
    // Points and price are deliberately not 0, so that a charge at the start would show in the
    // company's 50 points or its cash.
    mrt::Ref<ResearchItem> ordered = Item("custom_research_order", 12, 2500, 1750);
    ordered->Name = mrt::Str("Speedy Chip");
    ordered->Order = mrt::New<Game::ResearchOrder>();
    ordered->Order->Tier = 3;
    director->StartResearchItem(ordered);
    EXPECT_EQ(company->cash, 100000);
    EXPECT_EQ(company->researchPoints, 50);
    ASSERT_EQ(director->ActiveResearch->Count(), 1);
    const mrt::Ref<ResearchItem> run = (*director->ActiveResearch)[0];
    EXPECT_EQ(run->Order, ordered->Order);
    EXPECT_EQ(run->DurationOverride, 1750.0);
    EXPECT_EQ(c->assignedItem, run);

    director->CompleteResearch(c.Get());
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Starts as false and is filled by TryGetValue, so both are checked: the tier's key exists,
    // and its value is true.
    bool done = false;
    ASSERT_TRUE(company->progress->ResearchOrderTiers);
    EXPECT_TRUE(company->progress->ResearchOrderTiers->TryGetValue(Game::CompanyProgress::ResearchOrderTierKey(3), done));
    EXPECT_TRUE(done);
    EXPECT_EQ(Scheduled(Game::NotificationType::ItemResearched), 1);
}

// ---- the items a project may take ----

TEST_F(GameResearchTest, TheOfferedItemsComeInTheirOrderAndAnExtraIdAddsOnlyWhatIsMissing)
{
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->researchItems = mrt::New<GameDirector::ResearchItems>();
    // Puts the item into the general list with the given level and returns it, so a test item can
    // also be entered in further lists.
    const auto levelled = [&](const char* id, mrt::Nullable<int32_t> level) {
        mrt::Ref<ResearchItem> item = Item(id);
        item->Level = level;
        registry->researchItems->Add(item);
        return item;
    };
    for (const char* id : {"always_1", "always_2", "always_3"})
        registry->AlwaysOfferedItems->Add(levelled(id, {}));
    // Three items that differ in one respect each: researched at level 0 is offered, level 0 but
    // not researched is not, and researched at level 1 is not. The fourth, at level 2, gets in
    // only when a project names it.
    const auto known = levelled("known_level_0", 0);
    const auto unknown = levelled("unknown_level_0", 0);
    const auto higher = levelled("known_level_1", 1);
    levelled("named_by_the_project", 2);
    company->researched->Add(known);
    company->researched->Add(higher);
    const mrt::Ref<ResearchItem> extra = Item("company_extra");
    company->extraResearch->Add(extra);
    director->DataRegistry = registry;
    director->WeeklyProcessor = mrt::New<Game::WeeklyProcessor>();
    director->WeeklyProcessor->Registry = registry;

    const auto ids = [](const mrt::Ref<GameDirector::ResearchItems>& items) {
        std::vector<std::string> out;
        for (const mrt::Ref<ResearchItem>& item : *items)
            out.push_back(item->Id->ToUtf8());
        return out;
    };
    // The lists are compared whole, so order counts as much as content: always offered items, then
    // the named ones, then the known items, then the company's extra research.
    struct Case
    {
        std::vector<const char*> extraIds;
        bool noRecord;
        std::vector<std::string> offered;
    };
    // In the second case always_2 is already there, no_such_item is not in the registry, and the
    // project's item is named twice; the result gains just one entry. The first case passes a null
    // list instead of an empty one.
    const Case cases[] = {
        {{}, true, {"always_1", "always_2", "always_3", "known_level_0", "company_extra"}},
        {{"named_by_the_project", "always_2", "no_such_item", "named_by_the_project"},
         false,
         {"always_1", "always_2", "always_3", "named_by_the_project", "known_level_0", "company_extra"}},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> record;
        if (!c.noRecord)
        {
            record = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (const char* id : c.extraIds)
                record->Add(mrt::Str(id));
        }
        EXPECT_EQ(ids(director->GetOfferedResearchItems(record)), c.offered);
    }
    (void)unknown;
    director->WeeklyProcessor = nullptr;
}

}  // namespace GameResearchTestsFile
