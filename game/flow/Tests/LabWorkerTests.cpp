/*
 * Drives lab workers through game time by hand and checks what their updates do to the company, a
 * platform or a project. The fixture joins a director to a rules world's company, so what a worker
 * changes through the one can be read through the other. Time moves when a test raises
 * ElapsedGameMs, and a worker acts on it at its next Update. The last two tests leave the clock
 * alone and look at how workers are made, saved, restored and released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/LabWorker.h"
#include "game/model/staff/OfficeSeams.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace LabWorkerTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::GameDirector;
using Game::LabWorker;
using Game::ResearchItem;

namespace
{
    // Keeps the kinds played, in order, so that a test can tell silence from a wrong sound.
    class CountingSound final : public Game::IOfficeSound
    {
        MRT_CLASS(CountingSound, Game::IOfficeSound)
    public:
        void PlayKindSound(const mrt::Ref<mrt::String>& kind, bool) override { kinds.push_back(kind->ToUtf8()); }
        std::vector<std::string> kinds;
    };

    class LabWorkerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            TestClasses::Register("LabWorkerTests.dll", [](mrt::Assembly& a) { a.Register<CountingSound>("Test", "CountingSound"); });
            EngineFixture::SetUp();
            world = std::make_unique<RulesWorld>();
            director = mrt::New<GameDirector>();
            director->Company = world->company;
            director->WeeklyProcessor = world->rules;
            director->FilteredPlatforms = mrt::New<GameDirector::Platforms>();
            world->company->progress->LabABudgetShare = 1;
            world->company->progress->LabBBudgetShare = 1;
        }
        void TearDown() override
        {
            // Undoes SetUp backwards: the director lets go of the world's objects before the world
            // itself goes.
            director->Company = nullptr;
            director->WeeklyProcessor = nullptr;
            director = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }

        // Gives a worker ready to be timed. Its first Update is already spent, so the next one
        // counts from the present ElapsedGameMs, whatever earlier cases added to it.
        mrt::Ref<LabWorker> Worker(int32_t kind, double activity)
        {
            auto w = mrt::New<LabWorker>(kind, 3);
            LabWorker::Wire(*w, director);
            w->Init();
            w->BuildPath();
            w->Activity = activity;
            w->Update();  // the first update only notes the time
            return w;
        }
        // Moves the clock before each Update. The span should be a multiple of the step, or it is
        // overrun: 5000 ms in steps of 2000 would advance 6000.
        void Run(LabWorker& w, double ms, double step)
        {
            for (double t = 0; t < ms; t += step)
            {
                director->ElapsedGameMs += step;
                w.Update();
            }
        }
        // An untouched project. It has no OnCompleted of its own and shares its Id with the
        // template in the completion test.
        mrt::Ref<ResearchItem> Project(double work)
        {
            auto p = mrt::New<ResearchItem>();
            p->Id = S("lab_project");
            p->WorkTotal = p->WorkRemaining = work;
            return p;
        }

        std::unique_ptr<RulesWorld> world;
        mrt::Ref<GameDirector> director;
    };
}

// Each row brackets the millisecond at which activity reaches 1. Time times share is not one
// constant: 44000 * 0.25 and 22000 * 0.5 are both 11000, but 14667 * 1.5 is about 22000.
TEST_F(LabWorkerTest, ActivityRampsWithTheBudgetShare)
{
    struct Case
    {
        double share, before, full;
    } cases[] = {{0.25, 43999, 44000}, {1.5, 14666, 14667}, {0.5, 21999, 22000}};
    for (const Case& c : cases)
    {
        world->company->progress->LabBBudgetShare = c.share;
        auto w = Worker(2, 0);
        director->ElapsedGameMs += c.before;
        w->Update();
        EXPECT_LT(w->Activity, 1) << c.share;
        director->ElapsedGameMs += c.full - c.before;
        w->Update();
        EXPECT_DOUBLE_EQ(w->Activity, 1) << c.share;
        EXPECT_EQ(w->Walker->Progress, w->Activity);
    }
    world->company->progress->LabBBudgetShare = 0;
    auto frozen = Worker(2, 0.4);
    Run(*frozen, 5000, 100);
    EXPECT_EQ(frozen->Activity, 0.4) << "a zero share freezes the activity";
}

// The first point falls between 6000 and 7000 ms. The last 14000 ms run in steps of 500 and bring
// two more, 21000 / 7000 = 3 in all, so part points must carry over between updates.
TEST_F(LabWorkerTest, LabBWithoutAProjectEarnsAResearchPointEverySevenSeconds)
{
    auto w = Worker(2, 1);
    const int32_t before = world->company->researchPoints;
    Run(*w, 6000, 1000);
    EXPECT_EQ(world->company->researchPoints, before);
    Run(*w, 1000, 1000);
    EXPECT_EQ(world->company->researchPoints, before + 1);
    Run(*w, 14000, 500);
    EXPECT_EQ(world->company->researchPoints, before + 3);
}

TEST_F(LabWorkerTest, PlatformWorkTakesOnePointOfATickAndTheSoundFollowsTheCamera)
{
    auto platform = mrt::New<Game::Platform>();
    platform->id = S("own");
    platform->SupportScore = 5.0;
    director->FilteredPlatforms->Add(platform);
    auto sound = mrt::New<CountingSound>();
    auto w = Worker(0, 1);
    w->Sound = sound;
    // A single update over 3000 ms takes just one point, 5 to 4; the later 1000 ms update takes
    // the next.
    director->ElapsedGameMs += 3000;
    w->Update();
    EXPECT_EQ(platform->SupportScore.Value(), 4);
    EXPECT_EQ(platform->UnitCount, 1);
    EXPECT_TRUE(sound->kinds.empty()) << "the camera is elsewhere";

    world->company->progress->CameraStop = 0;
    director->ElapsedGameMs += 1000;
    w->Update();
    EXPECT_EQ(platform->SupportScore.Value(), 3);
    EXPECT_EQ(sound->kinds, std::vector<std::string>{"lab"});
}

TEST_F(LabWorkerTest, ProjectPointsFinishTheProjectOnce)
{
    std::vector<std::string> done;
    auto t = mrt::New<ResearchItem>();
    t->Id = S("lab_project");
    // The callback sits on the template, so an entry in done shows that finishing a project
    // reached the template's handler.
    t->OnCompleted = [&](Game::Company*) { done.push_back("done"); };
    world->model.data->LabProjectTemplates->Add(t);
    world->model.data->LabItemA = t;

    // Without a game in development the designated project ends at its first point.
    world->company->currentProject = nullptr;
    director->LabProjectA = Project(10);
    auto w = Worker(0, 1);
    director->ElapsedGameMs += 3000;
    w->Update();
    EXPECT_FALSE(director->LabProjectA);
    EXPECT_EQ(done.size(), 1u);

    // With one, its points raise the game's bonus until the work is done.
    world->company->currentProject = world->project;
    world->project->bonus = 0;
    // With a work total of 2 each point is worth 50 / 2 = 25 of bonus, and the 75 expected below
    // is three such shares.
    director->LabProjectA = Project(2);
    director->ElapsedGameMs += 3000;
    w->Update();
    EXPECT_FALSE(director->LabProjectA);
    EXPECT_EQ(done.size(), 2u);
    EXPECT_DOUBLE_EQ(world->project->bonus, 3 * 50 / 2.0);
}

TEST_F(LabWorkerTest, AnOpenLabOfTheLargestOfficeHasThirteenWorkersThatALoadRebuilds)
{
    auto& company = *world->company;
    company.progress->LabAOpen = true;
    const auto wire = [&](LabWorker& w) { LabWorker::Wire(w, director); };
    // Level 3 is too small even with lab A open; the list may then be null or empty, and both
    // pass.
    company.officeLevel = 3;
    LabWorker::EnsureWorkers(&company, wire);
    EXPECT_TRUE(!company.activityListA || company.activityListA->Count() == 0);

    company.officeLevel = 4;
    LabWorker::EnsureWorkers(&company, wire);
    ASSERT_EQ(company.activityListA->Count(), 13);
    EXPECT_EQ(company.activityListB->Count(), 0) << "lab B is closed";
    auto seventh = mrt::As<LabWorker>((*company.activityListA)[6]);
    ASSERT_TRUE(seventh);
    EXPECT_EQ(seventh->Slot, 6);
    seventh->Activity = 0.6;
    seventh->pointAccumulator->Value = 0.25;
    seventh->Walker->Progress = 0.6;
    LabWorker::EnsureWorkers(&company, wire);
    EXPECT_EQ(company.activityListA->Count(), 13) << "made once";

    // The save record holds the workers' records; the office makes workers of them again.
    auto saved = company.ToSaveData();
    ASSERT_EQ(saved->activityListA->Count(), 13);
    auto record = mrt::As<Game::LabWorkerData>((*saved->activityListA)[6]);
    ASSERT_TRUE(record);
    // Putting the saved records in the live list stands for a load. EnsureWorkers must replace
    // them with real workers that keep the slot and the values set above and have a path again,
    // seen as one leg.
    company.activityListA = saved->activityListA;
    LabWorker::EnsureWorkers(&company, wire);
    auto restored = mrt::As<LabWorker>((*company.activityListA)[6]);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->Slot, 6);
    EXPECT_EQ(restored->Activity, 0.6);
    EXPECT_EQ(restored->pointAccumulator->Value, 0.25);
    EXPECT_EQ(restored->Walker->Progress, 0.6);
    EXPECT_EQ(restored->Walker->Legs.size(), 1u);
}

// The director owns its company and the company its lab workers: a worker
// holding its director back would keep all three alive once the game lets
// the director go.
TEST_F(LabWorkerTest, TheLabWorkersLetTheirDirectorGoWithItsCompany)
{
    auto company = mrt::New<Game::Company>();
    company->officeLevel = 4;
    company->progress->LabAOpen = true;
    auto owner = mrt::New<GameDirector>();
    owner->Company = company;
    LabWorker::EnsureWorkers(company.Get(), [&](LabWorker& w) { LabWorker::Wire(w, owner); });
    ASSERT_EQ(company->activityListA->Count(), 13);
    // This strong reference outlives the company's list, so the final check can ask a living
    // worker for its director.
    const mrt::Ref<LabWorker> first = mrt::As<LabWorker>((*company->activityListA)[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Director.Lock(), owner);

    // Weak references watch without keeping anything alive. The local company reference goes
    // first, to show that the director alone still holds the company.
    const mrt::WeakRef<GameDirector> directorLeft(owner);
    const mrt::WeakRef<Game::Company> companyLeft(company);
    company = nullptr;
    EXPECT_TRUE(companyLeft.IsAlive()) << "its director holds it";
    owner = nullptr;
    EXPECT_FALSE(directorLeft.IsAlive());
    EXPECT_FALSE(companyLeft.IsAlive());
    EXPECT_FALSE(first->Director.Lock()) << "a worker kept elsewhere names no director";
}

}  // namespace LabWorkerTestsFile
