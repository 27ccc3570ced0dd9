/*
 * Drives a real GameDirector through a contract's life: an offer is accepted, staff work is
 * counted, time runs out, an advance is repaid, a project is fixed and a release is reported. The
 * fixture builds a DirectorWorld on a manual clock and plugs in a provider that records the
 * outcomes it is told. Tests set ElapsedGameMs by hand and then run the contract update or a tick,
 * so a time limit passes without waiting. In the expected values one week is 4000 game
 * milliseconds.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "game/flow/DirectorContracts.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelRecords.h"
#include "game/rules/Contracts.h"
#include "game/model/company/ReleaseSeams.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameContractsTestsFile
{

using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;

namespace
{
    class RecordingProvider final : public Game::ContractProvider
    {
        MRT_CLASS(RecordingProvider, Game::ContractProvider)
    public:
        // Contracts are matched to a provider by this id, so it has to stay equal to the
        // ProviderId that WorkOffer writes.
        RecordingProvider() : ContractProvider(u"rec", u"") {}
        std::vector<bool> outcomes;
        void Complete(Game::Company*, bool success, Game::Contract*) override { outcomes.push_back(success); }
    };

    void RegisterTestClasses()
    {
        TestClasses::Register("ContractsTest.dll", [](mrt::Assembly& a) {
            a.Register<RecordingProvider>("ContractsTest", "RecordingProvider");
        });
    }

    class GameContractsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            RegisterTestClasses();
            ManualClock::Install();
            world = std::make_unique<DirectorWorld>();
            hud = mrt::New<DirectorTest::RecordingHud>();
            // The director reaches its display through the world's panel list; the recorder placed
            // there keeps the progress and the calls that tests read back.
            world->panels->panels.push_back(hud);
            provider = mrt::New<RecordingProvider>();
            auto registry = director().GetContractProviders();
            registry->WorkProvider = provider;
        }
        void TearDown() override
        {
            // The link is cut while the world still exists, because weekly is reached through it.
            // The remaining steps undo SetUp in reverse: world, clock, engine.
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }
        Game::GameDirector& director() { return *world->director; }

        // Passing 0 for both amounts makes an offer without work, which AcceptContract leaves with
        // HasWorkAmounts false.
        mrt::Ref<Game::Contract> WorkOffer(double a, double b, int32_t weeks)
        {
            auto c = mrt::New<Game::Contract>();
            c->OfferAmountA = a;
            c->OfferAmountB = b;
            c->TimeLimitWeeks = weeks;
            c->ProviderId = mrt::String::New(u"rec");
            c->Category = mrt::String::New(u"work");
            c->Payment = 11000;
            return c;
        }
        // Starts from an empty work offer and keeps its provider id, so a project contract that
        // completes reports to the same recorder.
        mrt::Ref<Game::Contract> ProjectOffer(double payment)
        {
            auto c = WorkOffer(0, 0, 0);
            c->Category = mrt::String::New(Game::WeeklyProcessor::kProjectContractCategory);
            c->Payment = payment;
            return c;
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<DirectorTest::RecordingHud> hud;
        mrt::Ref<RecordingProvider> provider;
    };
}

TEST_F(GameContractsTest, AcceptingCopiesTheOfferAndStartsTheWorkAmounts)
{
    // The offer's own start time is 0, so a clock that isn't 0 shows that accepting stamped the
    // copy.
    director().ElapsedGameMs = 1234;
    auto offer = WorkOffer(40, 60, 3);
    director().AcceptContract(offer);
    auto running = director().GetActiveContract();
    ASSERT_TRUE(running);
    EXPECT_NE(running.Get(), offer.Get()) << "the running contract is a copy";
    EXPECT_TRUE(running->HasWorkAmounts);
    EXPECT_EQ(running->RemainingAmountA, 40);
    EXPECT_EQ(running->RequiredAmountB, 60);
    EXPECT_EQ(running->StartTimeMs, 1234);
    EXPECT_FALSE(offer->HasWorkAmounts) << "the offer stays untouched";
}

TEST_F(GameContractsTest, AnOfferWithoutWorkAmountsSucceedsAtTheFirstTickWithoutAProject)
{
    // With the clock at 500, a start time still at 0 shows that the stamp is made only together
    // with work amounts.
    director().ElapsedGameMs = 500;
    director().AcceptContract(WorkOffer(0, 0, 2));
    EXPECT_FALSE(director().GetActiveContract()->HasWorkAmounts);
    EXPECT_EQ(director().GetActiveContract()->StartTimeMs, 0) << "the copied start time stays";
    director().Contracts().UpdateContractTime();
    EXPECT_FALSE(director().ActiveContract);
    ASSERT_EQ(provider->outcomes.size(), 1u);
    EXPECT_TRUE(provider->outcomes[0]);
}

TEST_F(GameContractsTest, AWorkContractFailsOnceItsTimeLimitHasPassedWithoutAProject)
{
    struct Case
    {
        double elapsedMs;
        bool hasProject;
        bool ends;
    };
    // Two weeks are 8000 ms. At 7999 the contract still runs, at exactly 8000 it has failed, and
    // at 12000 a current project keeps it alive.
    for (const Case& k : {Case{7999, false, false}, Case{8000, false, true}, Case{12000, true, false}, Case{8001, false, true}})
    {
        provider->outcomes.clear();
        world->company->currentProject = k.hasProject ? mrt::New<Game::GameProject>() : nullptr;
        director().ElapsedGameMs = 0;
        director().AcceptContract(WorkOffer(10, 10, 2));
        director().ElapsedGameMs = k.elapsedMs;
        director().Contracts().UpdateContractTime();
        EXPECT_EQ(!director().ActiveContract, k.ends) << k.elapsedMs;
        if (k.ends)
        {
            ASSERT_EQ(provider->outcomes.size(), 1u);
            EXPECT_FALSE(provider->outcomes[0]) << "the time ran out";
        }
        else if (!k.hasProject)
        {
            // The display shows the share of time left. Only the first case gets here: 1 - 7999 /
            // 8000 = 0.000125.
            EXPECT_NEAR(hud->progress.Value(), 1 - k.elapsedMs / 8000, 1e-12);
        }
    }
}

TEST_F(GameContractsTest, TheTickRunsTheContractClock)
{
    // Without work amounts the contract is already fulfilled, so a single tick ends it well before
    // its limit.
    director().AcceptContract(WorkOffer(0, 0, 1));
    director().Company = world->company;
    director().Tick(1);
    EXPECT_FALSE(director().ActiveContract);
}

TEST_F(GameContractsTest, AbandoningAProjectContractRepaysExactlyTheAdvance)
{
    director().Company = world->company;
    world->company->cash = 61000;
    // The contract is set directly and not accepted, so the cancel alone moves the cash: 61000 -
    // 60000 leaves 1000.
    director().ActiveContract = ProjectOffer(60000);
    director().CancelContractAdvance();
    EXPECT_EQ(world->company->cash, 1000);
    EXPECT_FALSE(director().ActiveContract);
    EXPECT_TRUE(provider->outcomes.empty()) << "no provider is told";
}

TEST_F(GameContractsTest, ApplyingFixesTheProjectAndLeavesAnUnknownPlatformOpen)
{
    auto own = mrt::New<Game::Platform>();
    own->id = mrt::String::New(u"own");
    world->company->ownPlatforms->Add(own);
    // The same offer runs with two platform ids. Only the first is in the company's list, so only
    // that one can be placed in the project and locked.
    for (const char16_t* id : {u"own", u"market_only"})
    {
        auto offer = ProjectOffer(5000);
        offer->PlatformId = mrt::String::New(id);
        offer->ProjectTextA = mrt::String::New(u"young");
        offer->ProjectTextB = mrt::String::New(u"large");
        offer->ProjectTermInt = 77;
        offer->ProjectTermValue = 0.11;
        director().ActiveContract = offer;
        auto project = mrt::New<Game::GameProject>();
        director().ApplyContractToProject(project.Get());
        const auto& locks = project->details->ContractLocks;
        ASSERT_TRUE(locks);
        // The offer names no topic or genre, so both stay free for the player, while the two texts
        // it does name are locked.
        EXPECT_FALSE(locks->TopicLocked);
        EXPECT_FALSE(locks->GenreLocked);
        EXPECT_TRUE(locks->TextALocked);
        EXPECT_TRUE(locks->TextBLocked);
        EXPECT_EQ(project->audienceText->View(), u"young");
        EXPECT_EQ(project->categoryText->View(), u"large");
        EXPECT_EQ(project->details->ProjectTermInt, 77);
        EXPECT_EQ(project->details->ProjectTermValue.Value(), 0.11);
        if (std::u16string_view(id) == u"own")
        {
            EXPECT_TRUE(locks->PlatformLocked);
            ASSERT_EQ(project->platforms->Count(), 1);
            EXPECT_EQ((*project->platforms)[0].Get(), own.Get());
        }
        else
        {
            EXPECT_FALSE(locks->PlatformLocked) << "the choice stays open";
            if (project->platforms)
            {
                for (const auto& p : *project->platforms)
                {
                    EXPECT_TRUE(p) << "never a null entry";
                }
            }
        }
    }
}

TEST_F(GameContractsTest, CompletionTellsOnlyTheProviderWithTheContractsId)
{
    auto offer = WorkOffer(5, 5, 3);
    // The recorder is still registered under its own id. The contract ends as usual, but its
    // report reaches nobody.
    offer->ProviderId = mrt::String::New(u"someone else");
    director().AcceptContract(offer);
    director().Contracts().CompleteContract(false);
    EXPECT_TRUE(provider->outcomes.empty());
    EXPECT_FALSE(director().ActiveContract);
    EXPECT_NE(std::find(hud->calls.begin(), hud->calls.end(), "reset"), hud->calls.end()) << "a work contract resets the display";
}

// Staff work moves the contract's counters; what lands is booked as the
// contract's remaining amounts, and the contract ends once both are in.
TEST_F(GameContractsTest, TheWorkCountersBookWhatLandsAsTheRemainingAmountsUntilTheContractIsDone)
{
    director().Company = world->company;
    auto offer = WorkOffer(40, 60, 3);
    offer->DefinitionExtra = 1.5;
    director().AcceptContract(offer);
    // The counters are made from the running contract: 40 design and 60 technology are each still
    // to be made and still to be delivered.
    mrt::Ref<Game::ContractWork> work = director().GetContractWork();
    ASSERT_TRUE(work);
    EXPECT_TRUE(work->active);
    EXPECT_EQ(work->designNeeded, 40);
    EXPECT_EQ(work->techNeeded, 60);
    EXPECT_EQ(work->designToDeliver, 40);
    EXPECT_EQ(work->researchFactor, 1.5) << "the definition's extra scales the research";

    // All the design made, 25 of it landed; 10 technology made and landed.
    work->designToEmit = 0;
    work->designEmitted = 40;
    work->designToDeliver = 15;
    work->techToEmit = 50;
    work->techEmitted = 10;
    work->techToDeliver = 50;
    EXPECT_EQ(director().GetContractWork().Get(), work.Get()) << "the same counters while the contract runs";
    EXPECT_EQ(work->designNeeded, 0) << "nothing more to make";
    // The remaining amount follows what has landed, not what was made: 40 design points are made,
    // 25 have landed, so 15 stay open although designNeeded is already 0.
    EXPECT_EQ(director().GetActiveContract()->RemainingAmountA, 15);
    EXPECT_EQ(director().GetActiveContract()->RemainingAmountB, 50);

    // A loaded game has a copy of the contract: the counters are made from
    // what it still wants, the points that were in flight made again.
    jsonser::JsonSerializer json;
    // The copy is another contract object, so the old counters no longer belong to it and the next
    // call makes new ones.
    director().ActiveContract = json.Copy(director().ActiveContract);
    const mrt::Ref<Game::ContractWork> loaded = director().GetContractWork();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded.Get(), work.Get());
    // The 15 points that were in flight are to be made again, which leaves 40 - 15 = 25 as
    // emitted. Technology still needs 60 - 10 = 50.
    EXPECT_EQ(loaded->designToEmit, 15);
    EXPECT_EQ(loaded->designEmitted, 25);
    EXPECT_EQ(loaded->techNeeded, 50);

    // Going below zero stands for more points landing than were wanted; that counts as delivered
    // as well. The clock is then at one of the three weeks, so the contract ends in success.
    loaded->designToEmit = loaded->techToEmit = 0;
    loaded->designToDeliver = loaded->techToDeliver = -2;
    director().ElapsedGameMs = 4000;
    director().Contracts().UpdateContractTime();
    EXPECT_FALSE(director().ActiveContract);
    ASSERT_EQ(provider->outcomes.size(), 1u);
    EXPECT_TRUE(provider->outcomes[0]) << "both amounts delivered in time";
    EXPECT_FALSE(director().GetContractWork());

    // A project contract has no work for the staff.
    director().ActiveContract = ProjectOffer(60000);
    EXPECT_FALSE(director().GetContractWork());
}

// The release reaches the running contract and the release notice through the director's link.
TEST_F(GameContractsTest, TheReleaseLinkAnswersWithTheRunningContractAndCompletesIt)
{
    director().Company = world->company;
    const mrt::Ref<Game::IReleaseDirector> link = director().GetReleaseLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(director().GetReleaseLink().Get(), link.Get()) << "made once";
    EXPECT_FALSE(link->GetActiveContractCategory());
    auto offer = ProjectOffer(60000);
    offer->MinimumScore = 6;
    // The link was made before this contract was set and still answers for it, so it looks up the
    // running contract at the time of the call.
    director().ActiveContract = offer;
    ASSERT_TRUE(link->GetActiveContractCategory());
    EXPECT_EQ(link->GetActiveContractCategory()->ToUtf8(), "project");
    EXPECT_EQ(link->GetActiveContractMinimumScore(), 6);
    // The argument is not the outcome: with false the provider still hears of a success.
    link->CompleteContract(false);
    EXPECT_FALSE(director().ActiveContract);
    ASSERT_EQ(provider->outcomes.size(), 1u);
    EXPECT_TRUE(provider->outcomes[0]);
}

}  // namespace GameContractsTestsFile
