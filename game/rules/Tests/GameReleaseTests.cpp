/*
 * Closes game projects through WeeklyProcessor and checks what that leaves on the project, the
 * company and the recording doubles. The fixture wires one company to review, sales and tutorial
 * objects and gives it a project in development. ReleaseGame and DiscardGame take that project
 * away, so a test calls NewProject before it closes another one. Several expected numbers rest on
 * two fixture values, the company week of 10.5 and the review score of 4.25. RecordingDirector and
 * ReleaseEventSource keep the calls they receive in order, and tests compare those lists whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/MarketTrend.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/services/ServiceDefaults.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameReleaseTestsFile
{

using Game::WeeklyProcessor;

namespace
{
    // Answers the contract questions from plain fields and records the calls a closing makes. The
    // lists grow across several closings, so a test that loops over cases clears the one it
    // compares. With category left null there is no active contract.
    class RecordingDirector final : public Game::IReleaseDirector
    {
        MRT_CLASS(RecordingDirector, Game::IReleaseDirector)
    public:
        mrt::Ref<mrt::String> GetActiveContractCategory() override { return category; }
        double GetActiveContractMinimumScore() override { return minimumScore; }
        // The flag means failure, so a recorded false is a contract that was fulfilled.
        void CompleteContract(bool failed) override { completions.push_back(failed); }
        void ScheduleReleaseNotice(Game::Company*, Game::GameProject* project) override { notices.push_back(project->name->ToUtf8()); }
        bool InvokeProjectClosed(Game::GameProject*, double weeksAhead) override
        {
            // The weeks are noted before the answer is given, so the list shows the call even when
            // hasCallback is false.
            closed.push_back(weeksAhead);
            return hasCallback;
        }
        mrt::Ref<mrt::String> category;
        double minimumScore = 0;
        bool hasCallback = true;
        std::vector<bool> completions;
        std::vector<std::string> notices;
        std::vector<double> closed;
    };

    // An event group whose events may settle a released project's deal.
    class ReleaseEventSource final : public Game::IEventSource
    {
        MRT_CLASS(ReleaseEventSource, Game::IEventSource)
    public:
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> GetEvents() override { return events; }
        // Adds an event and gives it a release handler only when settles is true. An event without
        // one leaves OnProjectReleased empty, which is how the tests make an event that has to be
        // passed over.
        mrt::Ref<Game::GameEvent> Add(const char* id, bool settles)
        {
            auto e = mrt::New<Game::GameEvent>();
            e->Id = mrt::Str(id);
            // The handler keeps a plain pointer to this source and the bare id pointer. The source
            // must therefore outlive its events' use, and the id must be a string that stays
            // valid, as the literals in the tests do.
            if (settles)
                e->OnProjectReleased = [this, id](Game::GameProject* p, double weeks) { settled.emplace_back(std::string(id) + ":" + p->name->ToUtf8(), weeks); };
            events->Add(e);
            return e;
        }
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> events = mrt::New<mrt::List<mrt::Ref<Game::GameEvent>>>();
        std::vector<std::pair<std::string, double>> settled;
    };

    // Holds a complete set of objects for closing games, all tied to one company. The parts are
    // connected by hand, so a test can swap or reach a single one, such as the registry or the
    // release recorder.
    class GameReleaseTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            FlowTest::RegisterFlowTestClasses();
            TestClasses::Register("GameReleaseTests.dll", [](mrt::Assembly& a) {
                a.Register<RecordingDirector>("Test", "RecordingDirector");
                a.Register<ReleaseEventSource>("Test", "ReleaseEventSource");
            });

            genres = mrt::New<Game::GameGenres>();
            genres->genre0 = mrt::New<Game::GameGenreType>(mrt::Str("action"), mrt::Str("genre_action"));
            director = mrt::New<FlowTest::TestDirector>();
            company = mrt::New<Game::Company>();
            // A fixed seed keeps whatever the review and the sales set-up draw the same from run
            // to run.
            company->random = mrt::New<Game::MersenneTwister>(5);
            // The half week is deliberate input for the date checks: a release at 10.5 is dated
            // week 11, so 0.5 weeks lie ahead.
            company->week = 10.5;
            // The company and the weekly processor are given the same registry, so an item a test
            // sets on it later is seen through both.
            company->gameData = registry = mrt::New<Game::GameDataRegistry>();
            registry->FirstReleaseItemA = Item("first_a");
            registry->FirstReleaseItemB = Item("first_b");
            auto founder = mrt::New<Game::Character>();
            founder->id = mrt::Str("founder");
            // The founder is added first and stays at index 0 of the staff, which the share test
            // relies on.
            company->staff->Add(founder);
            director->company = company;

            tutorial = mrt::New<Game::TutorialController>();
            tutorial->gameDirector = director;
            tutorial->saveManager = mrt::New<Game::MemorySaveStore>();
            tutorial->tutorialModeStore = mrt::New<Game::MemoryTutorialMode>();
            tutorial->config = mrt::New<Game::GameConfig>();
            tutorial->BuildHints();

            reviews = mrt::New<Game::ReviewCalculator>();
            // The review gets its own default rules here and not the processor under test, which
            // is created further down.
            reviews->weeklyProcessor = mrt::New<Game::DefaultReleaseRules>();
            reviews->notificationBuilder = mrt::New<Game::DefaultReviewMail>();
            reviews->gameDirector = director;
            reviews->genres = genres;

            sales = mrt::New<Game::SalesSimulator>();
            sales->Log = TallowinCommonCore::Logger::For<Game::SalesSimulator>();
            release = mrt::New<RecordingDirector>();
            weekly = mrt::New<WeeklyProcessor>();
            weekly->Director = director;
            weekly->Reviews = reviews;
            weekly->Registry = registry;
            weekly->Tutorial = tutorial;
            weekly->Sales = sales;
            weekly->ReleaseDirector = release;
            // Each test begins with a project in development, so it can release at once without
            // building one.
            NewProject("Game 1");
        }

        static mrt::Ref<Game::ResearchItem> Item(const char* id)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            return item;
        }

        // 20 points on one platform with a perfect topic: a review score of 4.25.
        mrt::Ref<Game::GameProject> NewProject(const char* name)
        {
            auto p = mrt::New<Game::GameProject>();
            p->id = mrt::Str(name);
            p->name = mrt::Str(name);
            p->state = Game::ProjectState::InDevelopment;
            p->genre = genres->genre0;
            p->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            p->techPoints = 10;
            p->designPoints = 10;
            p->platforms->Add(mrt::New<Game::Platform>());
            // The processor's own size constant is used, so the project stays valid if the text of
            // that size changes.
            p->categoryText = mrt::String::New(WeeklyProcessor::kSize1);
            // Making the project current is part of creating it. A closing leaves currentProject
            // empty, and another ReleaseGame without a new project would throw.
            company->currentProject = p;
            return p;
        }

        bool HasHint(int n) const
        {
            const std::string id = Game::TutorialController::HintId(n)->ToUtf8();
            // The hints are compared by their text, because the id built here is a new string and
            // need not be the same object as the stored one.
            for (const auto& s : *company->seenHints)
                if (s->ToUtf8() == id)
                    return true;
            return false;
        }

        int Unlocked(const char* id) const
        {
            int n = 0;
            // Counts the matches instead of stopping at the first, so an item unlocked twice shows
            // up as 2 and fails a check for 1.
            for (const auto& item : *company->availableResearch)
                n += item->Id->ToUtf8() == id;
            return n;
        }

        mrt::Ref<Game::GameGenres> genres;
        mrt::Ref<FlowTest::TestDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::GameDataRegistry> registry;
        mrt::Ref<Game::TutorialController> tutorial;
        mrt::Ref<Game::ReviewCalculator> reviews;
        mrt::Ref<Game::SalesSimulator> sales;
        mrt::Ref<RecordingDirector> release;
        mrt::Ref<WeeklyProcessor> weekly;
    };
}

// Follows one release from start to end. The founder's assignment and the audience are set
// beforehand, since the release reads them and keeps them on the project and in the company's
// progress.
TEST_F(GameReleaseTest, ReleasingClosesTheProjectAfterReviewAndSalesSetUp)
{
    const auto p = company->currentProject;
    company->audience = 1234;
    p->details->AreaAssignments->Add(mrt::Str("graphics"), mrt::Str("founder"));
    weekly->ReleaseGame(company.Get());

    EXPECT_EQ(p->state, Game::ProjectState::Released);
    // Week 10.5 goes up to the next whole week, 11.
    EXPECT_EQ(p->releaseWeek, 11);
    EXPECT_EQ(p->reviews->Count(), 4);
    EXPECT_DOUBLE_EQ(p->score, 4.25);
    // The sales are set up: the audience is noted and the unit price set.
    EXPECT_EQ(p->details->AudienceAtRelease, 1234);
    EXPECT_GT(p->salesScoreUnit, 0);
    ASSERT_EQ(company->releasedGames->Count(), 1);
    EXPECT_EQ((*company->releasedGames)[0], p);
    EXPECT_FALSE(company->currentProject);
    // The assignments are remembered as a copy of the game's own.
    mrt::Ref<mrt::String> member;
    // The lookup is asserted before its result is used, because member stays null when the key is
    // missing.
    ASSERT_TRUE(company->progress->LastAreaAssignments->TryGetValue(mrt::Str("graphics"), member));
    EXPECT_EQ(member->ToUtf8(), "founder");
    // This compares the two references, not their contents. If the progress shared the project's
    // own map, a later edit of one would change the other.
    EXPECT_NE(company->progress->LastAreaAssignments, p->details->AreaAssignments);
    EXPECT_TRUE(HasHint(9));
}

// Releases two games and clears the flag in between. The flag staying false and the counts staying
// at 1 show that a cleared flag does not make the second release count as a first one.
TEST_F(GameReleaseTest, OnlyTheFirstReleaseUnlocksItsItemsAndSetsTheFlag)
{
    weekly->ReleaseGame(company.Get());
    EXPECT_TRUE(company->firstReleaseDone);
    EXPECT_EQ(Unlocked("first_a"), 1);
    EXPECT_EQ(Unlocked("first_b"), 1);
    EXPECT_TRUE(HasHint(10));

    company->firstReleaseDone = false;
    company->week = 20;
    NewProject("Game 2");
    weekly->ReleaseGame(company.Get());
    EXPECT_FALSE(company->firstReleaseDone);
    EXPECT_EQ(Unlocked("first_a"), 1);
    EXPECT_EQ(Unlocked("first_b"), 1);
}

// The shares go to the members' records; the experience they earn is the
// release report's award, which the release itself does not give again.
TEST_F(GameReleaseTest, StaffAreCreditedWithTheirShares)
{
    auto member = mrt::New<Game::Character>();
    member->id = mrt::Str("m1");
    member->condition->extraValue = 0.5;
    member->experience = 120.0;
    auto idle = mrt::New<Game::Character>();
    idle->id = mrt::Str("m2");
    company->staff->Add(member);
    company->staff->Add(idle);
    const auto p = company->currentProject;
    p->details->contributions->Add(mrt::Str("founder"), 3.0);
    p->details->contributions->Add(mrt::Str("m1"), 1.0);
    p->details->contributionTotal = 4.0;
    weekly->ReleaseGame(company.Get());
    // The founder did 3.0 of 4.0 and starts from 0, so the record reads 0.75.
    EXPECT_DOUBLE_EQ((*company->staff)[0]->condition->extraValue, 0.75);
    // This member starts at 0.5 and did 1.0 of 4.0, which also ends at 0.75. Overwriting the old
    // value would leave 0.25.
    EXPECT_DOUBLE_EQ(member->condition->extraValue, 0.75);
    EXPECT_DOUBLE_EQ(idle->condition->extraValue, 0.0);
    // Experience that was never set stays without a value, and the other member's 120.0 stays as
    // it was, so the release adds none in either state.
    EXPECT_FALSE((*company->staff)[0]->experience.HasValue());
    EXPECT_EQ(member->experience.Value(), 120.0);
}

// Four games are released in a row. The first two come too early for a notice, the third gets one,
// and the fourth would get one too but for the switch turned on just before it.
TEST_F(GameReleaseTest, TheReleaseNoticeComesFromTheThirdReleaseWhileNoticesAreOn)
{
    for (int i = 1; i <= 4; ++i)
    {
        if (i == 4)
            company->progress->ReleaseNoticesOff = true;
        // The weeks run 30.5, 50.5, 70.5 and 90.5, so no two releases fall in the same week.
        company->week = 10.5 + 20 * i;
        NewProject(("Game " + std::to_string(i)).c_str());
        weekly->ReleaseGame(company.Get());
    }
    EXPECT_EQ(release->notices, (std::vector<std::string>{"Game 3"}));
}

// The first two cases stand on both sides of the score: a minimum of 4.25 is met by a score of
// 4.25, and one slightly higher is missed. The other two have no project contract, so nothing may
// be completed although the minimum of 9 is far out of reach.
TEST_F(GameReleaseTest, AProjectContractIsJudgedOnTheReviewScoreAndDiscardingFailsIt)
{
    struct Case
    {
        const char16_t* category;
        double minimum;
        std::vector<bool> completions;
    };
    const Case cases[] = {
        {WeeklyProcessor::kProjectContractCategory, 4.25, {false}},
        {WeeklyProcessor::kProjectContractCategory, 4.2500001, {true}},
        {u"work", 9, {}},
        {nullptr, 9, {}},
    };
    for (const Case& c : cases)
    {
        // The recorder lives as long as the fixture, so without clearing it a case would also see
        // the completions of the cases before it.
        release->completions.clear();
        // A null category has to stay a null reference, since it stands for having no contract,
        // and is not turned into a string.
        release->category = c.category ? mrt::String::New(c.category) : nullptr;
        release->minimumScore = c.minimum;
        NewProject("Contract game");
        weekly->ReleaseGame(company.Get());
        EXPECT_EQ(release->completions, c.completions) << c.minimum;
    }

    release->completions.clear();
    release->category = mrt::String::New(WeeklyProcessor::kProjectContractCategory);
    // A minimum of 0 could not be missed by any score, so the failure recorded below comes from
    // the discarding alone.
    release->minimumScore = 0;
    const auto p = NewProject("Shelved");
    weekly->DiscardGame(company.Get());
    EXPECT_EQ(release->completions, (std::vector<bool>{true}));
    EXPECT_EQ((*company->otherGames)[0], p);
    EXPECT_FALSE(company->currentProject);
    // A discarded game moves to the other games without passing through the release: it keeps its
    // development state and gets no reviews.
    EXPECT_EQ(p->state, Game::ProjectState::InDevelopment);
    EXPECT_EQ(p->reviews->Count(), 0);
}

// Closes three games and expects two entries. The released game with an amount gives 11 - 10.5 =
// 0.5, the plain one gives no call, and the discarded one gives 0.
TEST_F(GameReleaseTest, AGameWithAnEventAmountClosesItsViewWithTheWeeksAhead)
{
    company->currentProject->details->EventAmount = 2.0;
    weekly->ReleaseGame(company.Get());
    NewProject("Plain");
    weekly->ReleaseGame(company.Get());
    NewProject("Shelved")->details->EventAmount = 1.0;
    // The last closing has a director without a callback. The call is still made and recorded, and
    // the discard goes through.
    release->hasCallback = false;
    weekly->DiscardGame(company.Get());
    EXPECT_EQ(release->closed, (std::vector<double>{0.5, 0.0}));
}

// Registers a source whose event has no handler ahead of one with two handlers. The search has to
// pass the first source, take "investor" and stop there, so "second" never settles anything.
TEST_F(GameReleaseTest, TheFirstRegisteredEventWithAReleaseHandlerSettlesTheDealInsteadOfTheDirector)
{
    auto quiet = mrt::New<ReleaseEventSource>();
    quiet->Add("no_handler", false);
    auto deals = mrt::New<ReleaseEventSource>();
    deals->Add("investor", true);
    deals->Add("second", true);
    weekly->RegisterEvent(quiet);
    weekly->RegisterEvent(deals);

    company->currentProject->name = mrt::Str("Backed");
    company->currentProject->details->EventAmount = 2.0;
    // The weeks handed to the event are the same as those the director would get, 0.5 for a
    // release and 0 for a discard.
    weekly->ReleaseGame(company.Get());
    NewProject("Shelved")->details->EventAmount = 1.0;
    weekly->DiscardGame(company.Get());
    EXPECT_EQ(deals->settled, (std::vector<std::pair<std::string, double>>{{"investor:Backed", 0.5}, {"investor:Shelved", 0.0}}));
    // Once an event has settled the deal the director must not hear of it, or the same deal would
    // be closed twice.
    EXPECT_TRUE(release->closed.empty());
}

// Each name sets its own flag. The check between the two releases shows that the first name leaves
// the second flag alone.
TEST_F(GameReleaseTest, TheSpecialNamesSetTheirFlags)
{
    NewProject("Vezoz Quest");
    weekly->ReleaseGame(company.Get());
    EXPECT_TRUE(company->progress->NamedGameFlagA);
    EXPECT_FALSE(company->progress->NamedGameFlagB);
    NewProject("Tallowin Tales");
    weekly->ReleaseGame(company.Get());
    EXPECT_TRUE(company->progress->NamedGameFlagB);
}

// A release opens the staff's commands: the research and courses always, the
// lab work from the third office, the specialist courses in the top office.
TEST_F(GameReleaseTest, AReleaseOpensTheStaffActionsItsOfficeHolds)
{
    struct Case
    {
        int32_t officeLevel;
        bool research, lab, upgrades;
    };
    const Case cases[] = {{1, true, false, false}, {2, true, false, false}, {3, true, true, false}, {4, true, true, true}};
    for (const Case& c : cases)
    {
        // The progress is replaced for each office level, because an action opened in one round
        // would still be open in the next and hide a wrong answer.
        company->progress = mrt::New<Game::CompanyProgress>();
        company->officeLevel = c.officeLevel;
        NewProject("Game");
        weekly->ReleaseGame(company.Get());
        EXPECT_TRUE(company->staffCommandsOn);
        EXPECT_EQ(company->progress->StaffResearchActionsOpen, c.research) << "office " << c.officeLevel;
        EXPECT_EQ(company->progress->StaffLabActionsOpen, c.lab) << "office " << c.officeLevel;
        EXPECT_EQ(company->progress->StaffUpgradesOpen, c.upgrades) << "office " << c.officeLevel;
    }
}

// The release asks for the features a game can earn once the game is
// reviewed and among the released ones, at each release.
TEST_F(GameReleaseTest, EachReleaseAsksForTheFeaturesItEarns)
{
    // The last released game and its review score when the feature is asked for.
    std::vector<std::pair<Game::GameProject*, double>> seen;
    registry->LargeProjectsItem = Item("large_projects");
    // The requirement runs during the release and notes the last released game with its score. It
    // captures the local list by reference, so the list has to live until the last release is
    // done.
    registry->LargeProjectsItem->Requirement = [&seen](Game::Company* c) {
        // Reading the last entry needs a list that is not empty. The item must therefore be asked
        // about after the game has joined the released ones, even at the first release.
        const auto& last = (*c->releasedGames)[c->releasedGames->Count() - 1];
        seen.emplace_back(last.Get(), last->score);
        // Saying no keeps the feature open, so the next release asks again. It also means
        // OnCompleted must not run, and that handler fails the test if it does.
        return false;
    };
    registry->LargeProjectsItem->OnCompleted = [](Game::Company*) { ADD_FAILURE() << "granted without its requirement"; };
    const auto first = company->currentProject;
    weekly->ReleaseGame(company.Get());
    company->week = 20;
    const auto second = NewProject("Game 2");
    weekly->ReleaseGame(company.Get());
    // Exactly two entries mean one question per release. This is asserted because the lines below
    // index into the list.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, first.Get());
    EXPECT_EQ(seen[1].first, second.Get());
    EXPECT_DOUBLE_EQ(seen[0].second, 4.25);
    // The second score is compared with the project's own final value, which shows that the review
    // was finished when the question came.
    EXPECT_DOUBLE_EQ(seen[1].second, second->score);
    EXPECT_GT(seen[1].second, 0);
}

// Both ways of closing need a current project. Without one they throw, and the lists checked
// afterwards show that neither added an entry on the way.
TEST_F(GameReleaseTest, ClosingWithoutAGameInDevelopmentIsAnErrorThatChangesNothing)
{
    company->currentProject = nullptr;
    EXPECT_THROW(weekly->ReleaseGame(company.Get()), mrt::Thrown<mrt::InvalidOperationException>);
    EXPECT_THROW(weekly->DiscardGame(company.Get()), mrt::Thrown<mrt::InvalidOperationException>);
    EXPECT_EQ(company->releasedGames->Count(), 0);
    EXPECT_EQ(company->otherGames->Count(), 0);
}

}  // namespace GameReleaseTestsFile
