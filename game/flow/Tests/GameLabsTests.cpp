#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorLabs.h"
#include "game/flow/GameDirector.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/staff/StaffViews.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameLabsTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::GameDirector;
using Game::ResearchItem;

namespace
{
    // Records the two lab refresh calls in one shared list, so their relative order can be checked
    // as well as their number. The remaining overrides do nothing or return null, which means code
    // under test gets no view from here.
    class LabViews final : public Game::IViewRegistry
    {
        MRT_CLASS(LabViews, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        void RefreshLabViews() override { calls.push_back("views"); }
        void RefreshLabBudgets() override { calls.push_back("budgets"); }
        std::vector<std::string> calls;
    };

    class LabAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(LabAnalytics, Game::IAnalyticsService)
    public:
        void Send(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& p) override
        {
            // Starts null so that an event without an id is recorded as its name and a bare colon
            // instead of failing.
            mrt::Ref<mrt::Object> id;
            p->TryGetValue(S("id"), id);
            events.push_back(name->ToUtf8() + ":" + (id ? id->ToString()->ToUtf8() : ""));
        }
        std::vector<std::string> events;
    };

    class GameLabsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // Done before any mrt::New of these two classes further down in SetUp.
            TestClasses::Register("GameLabsTests.dll", [](mrt::Assembly& a) {
                a.Register<LabViews>("Test", "LabViews");
                a.Register<LabAnalytics>("Test", "LabAnalytics");
            });
            EngineFixture::SetUp();
            world = std::make_unique<RulesWorld>();
            director = mrt::New<GameDirector>();
            // The director is wired by hand. Company and rules come from the same RulesWorld, so
            // changes a test makes through world are what the director sees.
            director->Company = world->company;
            director->Log = TallowinCommonCore::Logger::For<GameDirector>();
            director->WeeklyProcessor = world->rules;
            views = mrt::New<LabViews>();
            director->Views = views;
            analytics = mrt::New<LabAnalytics>();
            director->Analytics = analytics;
            director->Events = mrt::New<Game::SpecialEventRecords>();
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> text) {
                    if (level == TallowinCommonCore::LogLevel::Error)
                        errors.push_back(text ? text->ToUtf8() : "");
                });
        }
        void TearDown() override
        {
            // The sink goes first because its callback captures this fixture. The director is
            // released before the world it was wired to, and the engine fixture is torn down last,
            // after both.
            TallowinCommonCore::Logger::Sink = nullptr;
            director = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }

        // Adds the template to the model's list as well as returning it, because completion finds
        // callbacks there by project id. The points become the running project's work total: 400
        // here gives WorkTotal 400. Ids should differ within a test.
        mrt::Ref<ResearchItem> Template(const char16_t* id, int32_t kind, double points)
        {
            auto t = mrt::New<ResearchItem>();
            t->Id = mrt::String::New(id);
            t->Name = S("lab project");
            t->LabKind = kind;
            t->ResearchPointsOverride = points;
            world->model.data->LabProjectTemplates->Add(t);
            return t;
        }
        // Puts a platform in the company's list without going through a launch, so no freezing or
        // flags result from it. The id is built from the generation, for example "own4", so two
        // platforms of one generation would share an id.
        mrt::Ref<Game::Platform> Owned(int32_t generation, bool custom)
        {
            auto p = mrt::New<Game::Platform>();
            p->id = S(("own" + std::to_string(generation)).c_str());
            p->Generation = generation;
            p->IsCustom = custom;
            world->company->ownPlatforms->Add(p);
            return p;
        }
        // Appends a finished game directly to the released list. A null audience leaves the text
        // null, which the weight test uses as a case of its own.
        void Release(const char* audience, Game::GameGenreType* genre)
        {
            auto game = world->company->CreateGameProject();
            game->audienceText = audience ? S(audience) : nullptr;
            game->genre = mrt::Ref<Game::GameGenreType>(genre);
            world->company->releasedGames->Add(game);
        }

        std::unique_ptr<RulesWorld> world;
        mrt::Ref<GameDirector> director;
        mrt::Ref<LabViews> views;
        mrt::Ref<LabAnalytics> analytics;
        std::vector<std::string> errors;
    };
}

TEST_F(GameLabsTest, ProjectsStartCompleteAndCancelThroughTheirTemplates)
{
    std::vector<std::string> actions;
    // Kind 0 lands in LabProjectA and kind 2, used for the next template, in LabProjectB. The
    // callbacks capture the local list by reference, so it has to outlive the projects' use of
    // them.
    auto a = Template(u"lab_faster_kits", 0, 400);
    a->OnCompleted = [&](Game::Company*) { actions.push_back("a done"); };
    a->OnClosed = [&](Game::Company*) { actions.push_back("a closed"); };
    auto b = Template(u"lab_motion_study", 2, 250);
    b->OnCompleted = [&](Game::Company*) { actions.push_back("b done"); };
    world->company->progress->LabAOpen = true;
    director->ElapsedGameMs = 1234;

    EXPECT_TRUE(director->Labs().CanStartLabProjectA());
    director->Labs().StartLabProject(a);
    ASSERT_TRUE(director->LabProjectA);
    // The lab is still open; the occupied slot is what now refuses a second project.
    EXPECT_FALSE(director->Labs().CanStartLabProjectA());
    EXPECT_NE(director->LabProjectA, a) << "the running project is a record of its own";
    EXPECT_EQ(director->LabProjectA->WorkTotal, 400);
    EXPECT_EQ(director->LabProjectA->WorkRemaining, 400);
    EXPECT_EQ(director->LabProjectA->StartTimeMs, 1234);
    EXPECT_EQ(views->calls, std::vector<std::string>{"views"});

    director->Labs().StartLabProject(b);
    ASSERT_TRUE(director->LabProjectB);
    // Cancelling takes the running record, not the template. It empties that record's slot, leaves
    // the other lab alone and runs the template's OnClosed, not OnCompleted.
    director->Labs().CancelLabProject(director->LabProjectA);
    EXPECT_FALSE(director->LabProjectA);
    EXPECT_TRUE(director->LabProjectB);
    EXPECT_EQ(views->calls, (std::vector<std::string>{"views", "views", "budgets"}));

    // A project that runs in neither lab still completes.
    auto stray = mrt::New<ResearchItem>();
    // Only the id is set. That is enough to find b's template and run its callback, while lab B
    // keeps its project because the slot is matched by object and not by id.
    stray->Id = b->Id;
    director->Labs().CompleteLabProject(stray);
    EXPECT_TRUE(director->LabProjectB);
    director->Labs().CompleteLabProject(director->LabProjectB);
    EXPECT_FALSE(director->LabProjectB);
    // One "b done" comes from the stray and one from the project in lab B. "a done" is absent
    // since a was cancelled, and the cancel sent no analytics event either.
    EXPECT_EQ(actions, (std::vector<std::string>{"a closed", "b done", "b done"}));
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"Lab project completed:lab_motion_study", "Lab project completed:lab_motion_study"}));
}

TEST_F(GameLabsTest, TheOwnPlatformIsAnnouncedOnceAtThreeQuartersEvenInASmallerOffice)
{
    int32_t built = 0;
    director->Events->ResearchAnnouncement = mrt::New<Game::RescueEvent>();
    director->Events->ResearchAnnouncement->Builder = [&](Game::Company*) {
        ++built;
        return mrt::New<Game::Notification>(S("announcement"));
    };
    auto t = Template(GameDirector::kOwnPlatformProjectId, 0, 1000);
    t->Generation = 3;
    t->Quality = 0.25;
    director->Labs().StartLabProject(t);
    ASSERT_TRUE(director->LabProjectA);
    EXPECT_EQ(director->LabProjectA->Generation.Value(), 3) << "the template's values carry over";
    EXPECT_EQ(director->LabProjectA->Quality, 0.25);
    // Set below the level in the updating method's name, to show that the announcement does not
    // depend on having reached it.
    world->company->officeLevel = 2;
    // Counted after the start, so only what the progress updates schedule is measured.
    const int32_t before = world->company->scheduledNotifications->Count();
    // The values close in on the threshold: 0.7499 is still short, 0.75 reaches it, and 0.9 and
    // 1.0 must add nothing because AnnouncementRaised is already set on the running project.
    for (double progress : {0.5, 0.7499, 0.75, 0.9, 1.0})
    {
        director->LabProjectA->Progress = progress;
        director->Labs().UpdateOfficeLevelFour(16);
    }
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(director->LabProjectA->AnnouncementRaised);
    EXPECT_EQ(world->company->scheduledNotifications->Count(), before + 1);
}

TEST_F(GameLabsTest, TheLaunchFactorAndFreezingOfEarlierPlatforms)
{
    // One custom and one non-custom platform. The custom one's generation 4 is the base for the
    // new platform's generation step, and the pair shows that a launch freezes custom platforms
    // only.
    auto earlier = Owned(4, true);
    auto licensed = Owned(2, false);
    auto project = mrt::New<ResearchItem>();
    project->Id = mrt::String::New(GameDirector::kOwnPlatformProjectId);
    project->Name = S("Homestead One");
    project->Generation = 5;
    project->Quality = 0.5;
    project->GenerationNumber = 2;
    project->ProjectValueA = 7;
    director->Labs().LaunchOwnPlatform(project);

    ASSERT_EQ(world->company->ownPlatforms->Count(), 3);
    // A launch appends, so the new platform follows the two added above.
    auto launched = (*world->company->ownPlatforms)[2];
    // 1.1 + (5 - 4) / 5 + clamp((5 - 5) / 20) = 1.3, then 0.7 x 1.3 with no counted component.
    EXPECT_NEAR(launched->LaunchFactor, 0.91, 1e-12);
    EXPECT_EQ(launched->ComponentScore, 0);
    EXPECT_TRUE(launched->IsCustom);
    EXPECT_TRUE(launched->IsTopGeneration);
    EXPECT_EQ(launched->name->ToUtf8(), "Homestead One");
    EXPECT_EQ(launched->Maker, world->company->name);
    EXPECT_EQ(launched->ProjectValueA, 7);
    EXPECT_FALSE(launched->FreezeSize) << "not frozen by its own launch";
    EXPECT_TRUE(earlier->FreezeSize);
    EXPECT_FALSE(licensed->FreezeSize);
    bool flag = false;
    ASSERT_TRUE(world->company->progress->LaunchFlags);
    // The 2 in the key matches the project's GenerationNumber, not its Generation of 5. The flag
    // must be present and also true.
    EXPECT_TRUE(world->company->progress->LaunchFlags->TryGetValue(S("own_platform_2_launched"), flag) && flag);

    // A generation above the best component cap: the factor is damped above 1.
    auto strong = mrt::New<ResearchItem>();
    strong->Id = project->Id;
    strong->Generation = 9;
    strong->Quality = 1.0;
    director->Labs().LaunchOwnPlatform(strong);
    // The step is now measured from the platform just launched, 9 - 5. That gives 0.7 x (1.1 + 0.8
    // + 0.05) = 1.365, and the part above 1 is scaled by 0.3, so the factor is 1.1095. The leading
    // 0.7 is the same as for the first launch although the quality differs.
    const double raw = 0.7 * (1.1 + (9 - 5) / 5.0 + 0.05);
    EXPECT_NEAR((*world->company->ownPlatforms)[3]->LaunchFactor, (raw - 1) * 0.3 + 1, 1e-12);
    // The platform that its own launch left unfrozen is frozen by the next one.
    EXPECT_TRUE(launched->FreezeSize);
}

TEST_F(GameLabsTest, AProjectWithoutAGenerationLaunchesNothing)
{
    // Generation is nullable and stays unset here. The launch then logs one error and returns
    // without adding a platform.
    auto project = mrt::New<ResearchItem>();
    project->Id = mrt::String::New(GameDirector::kOwnPlatformProjectId);
    director->Labs().LaunchOwnPlatform(project);
    EXPECT_EQ(world->company->ownPlatforms->Count(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{GameDirector::kNoGenerationError});
}

TEST_F(GameLabsTest, WeightTablesFollowTheReleasedGames)
{
    using A = std::array<double, 3>;
    EXPECT_EQ(director->Labs().ComputeAudienceWeights(), (A{1.0, 1.0, 1.0})) << "no games: all counts equal";
    // Borrowed pointers; the world's model keeps both genres alive for the whole test.
    auto* g0 = world->model.genres->genre0.Get();
    auto* g1 = world->model.genres->genre1.Get();
    Release("young", g0);
    Release("young", g0);
    Release("young", g1);
    // Counts are 3, 0 and 0: the largest gets 1.0, and the two tied at the bottom both get 0.8
    // instead of one of them taking the middle 0.9.
    EXPECT_EQ(director->Labs().ComputeAudienceWeights(), (A{1.0, 0.8, 0.8}));
    Release("mature", g0);
    // A game without audience text counts towards the middle entry. Counts become 3, 1 and 1; were
    // it skipped, they would be 3, 0 and 1 and the last weight would already be 0.9.
    Release(nullptr, g0);
    EXPECT_EQ(director->Labs().ComputeAudienceWeights(), (A{1.0, 0.8, 0.8})) << "one each of the others ties at the smallest";
    // Counts are now 3, 1 and 2, which breaks the tie and lifts the last entry to the middle
    // weight.
    Release("mature", g0);
    EXPECT_EQ(director->Labs().ComputeAudienceWeights(), (A{1.0, 0.8, 0.9}));

    // Genre 0 five times, genre 1 once, the rest never: the four tied at zero
    // take the lowest position's factor.
    const auto genres = director->Labs().ComputeGenreWeights();
    // Positions run upwards from the least released genre, so the top one of six takes index 5 and
    // the runner-up index 4. The zeros fill positions 0 to 3 but share index 0.
    EXPECT_EQ(genres[0], GameDirector::kGenrePositionFactors[5]);
    EXPECT_EQ(genres[1], GameDirector::kGenrePositionFactors[4]);
    for (size_t j = 2; j < 6; ++j)
        EXPECT_EQ(genres[j], GameDirector::kGenrePositionFactors[0]) << j;
}

}  // namespace GameLabsTestsFile
