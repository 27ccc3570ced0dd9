/*
 * Checks how contract offers for game projects are priced, drawn from a seed, kept for a board
 * period and settled. The fixture ties a provider, its board registry and a rules world together,
 * with fixed random seeds so that runs repeat. Some tests call GenerateOffers on a hand-made board
 * state and sweep over many seeds; another calls GetOffers, where the registry holds the state and
 * the world's clock decides when it is renewed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"

// This file's own names: its test program compiles as one unit.
namespace ProjectContractProviderTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::ProjectContractProvider;

namespace
{
    class ProjectContractProviderTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            Game::AppRoot::Get()->engineRandom->Seed(5);
            world = std::make_unique<RulesWorld>();
            world->company->randomSeed = 11;
            board = mrt::New<Game::ContractProviderRegistry>();
            board->Director = world->director;
            provider = mrt::New<ProjectContractProvider>();
            provider->Board = board;
            provider->Weekly = world->rules;
            provider->Platforms = world->catalog;
            provider->TopicSource = world->model.data;
            board->ProjectProvider = provider;
        }
        void TearDown() override
        {
            board->ProjectProvider = nullptr;
            world.reset();
            // The seeded source belongs to the app root, not to this fixture, so the seed comes
            // off here to keep it from reaching later tests.
            Game::AppRoot::Get()->engineRandom->Unseed();
            EngineTest::EngineFixture::TearDown();
        }

        // Topic and known item are tied by their equal id; without the item, the topic is in the
        // game data but unknown to the company.
        void AddTopic(const char* id, bool known)
        {
            world->model.data->topics->Add(mrt::New<Game::Topic>(S(id), S(id)));
            if (known)
            {
                auto item = mrt::New<Game::KnownItem>();
                item->id = S(id);
                world->company->knownItems->Add(item);
            }
        }
        // A board with a fixed seed that lasts.
        mrt::Ref<Game::ContractBoardState> Board(int32_t seed)
        {
            auto state = mrt::New<Game::ContractBoardState>();
            state->Seed = seed;
            // Far beyond the clock values used here, so that the state does not run out and the
            // given seed stays in force.
            state->ExpiresAtMs = 1e12;
            return state;
        }
        // Two offers count as the same when these fields agree. The fractional term is compared to
        // six decimals, as to_string prints it.
        static std::string Key(const Game::Contract& c)
        {
            return c.Title->ToUtf8() + "|" + c.ClientName->ToUtf8() + "|" + std::to_string(c.Payment) + "|" + std::to_string(c.Penalty) + "|" +
                   std::to_string(c.MinimumScore) + "|" + std::to_string(c.ProjectTermValue);
        }

        std::unique_ptr<RulesWorld> world;
        mrt::Ref<Game::ContractProviderRegistry> board;
        mrt::Ref<ProjectContractProvider> provider;
    };
}

// The small base pays 60000 at minimum score 4. With r at 0 the penalty is 1.2 times that, 72000,
// brought to a step of 5000 as 70000; r close to 1 raises it to 175000. For the large base 1.2 *
// 600000 = 720000 is already on a step.
TEST_F(ProjectContractProviderTest, AmountsFollowTheSizeAndTheFit)
{
    struct Case
    {
        double fit, base, r;
        int32_t minimum;
        double payment, penalty, share;
    } cases[] = {
        {0.95, ProjectContractProvider::kBaseLarge, 0, 8, 120 * 5000, 1.2 * 120 * 5000, 0.14},
        {0.0, ProjectContractProvider::kBaseSmall, 0, 4, 60000, 70000, 0.07},
        {0.0, ProjectContractProvider::kBaseSmall, 0.999, 4, 60000, 175000, 0.07},
    };
    for (const Case& c : cases)
    {
        const int32_t minimum = ProjectContractProvider::MinimumScoreFor(c.fit);
        const double payment = ProjectContractProvider::PaymentFor(minimum, c.base);
        EXPECT_EQ(minimum, c.minimum) << c.fit;
        EXPECT_EQ(payment, c.payment) << c.fit;
        EXPECT_EQ(ProjectContractProvider::PenaltyFor(payment, c.r), c.penalty) << c.r;
        EXPECT_DOUBLE_EQ(ProjectContractProvider::RevenueShareFor(c.fit), c.share) << c.fit;
    }
    EXPECT_EQ(ProjectContractProvider::PaymentFor(4, 1000), 5000) << "at least one step of 5000";
}

TEST_F(ProjectContractProviderTest, OffersHoldTheirRangesAndLargeSizesNeedTheResearch)
{
    AddTopic("space", true);
    AddTopic("pirates", false);
    std::set<std::string> sizes;
    int32_t openTitles = 0;
    for (int32_t seed = 0; seed < 120; ++seed)
    {
        auto offers = provider->GenerateOffers(world->company.Get(), Board(seed).Get(), 5);
        EXPECT_LE(offers->Count(), 4);
        for (const auto& o : *offers)
        {
            sizes.insert(o->ProjectTextB->ToUtf8());
            EXPECT_GE(o->MinimumScore, 4);
            EXPECT_LE(o->MinimumScore, 8);
            // Whole multiples of 5000 are exact in a double, so the remainder can be compared with
            // 0 directly.
            EXPECT_EQ(std::fmod(o->Payment, 5000.0), 0.0);
            EXPECT_GT(o->Payment, 0);
            EXPECT_EQ(std::fmod(o->Penalty, 5000.0), 0.0);
            EXPECT_GE(o->ProjectTermValue, 0.07);
            EXPECT_LE(o->ProjectTermValue, 0.14 + 1e-12);
            EXPECT_GE(o->ProjectTermInt, 0);
            EXPECT_LT(o->ProjectTermInt, 65535);
            EXPECT_EQ(o->Category->View(), ProjectContractProvider::kCategory);
            EXPECT_FALSE(o->ProjectTextA) << "no audience before its research";
            if (!o->GenreId && !o->TopicId)
            {
                ++openTitles;
                EXPECT_EQ(o->Title->ToUtf8(), std::string("contract_open_topic / contract_open_genre"));
            }
        }
    }
    // Comparing the whole set says two things: casual offers do occur, and no other size slips
    // through.
    EXPECT_EQ(sizes, (std::set<std::string>{"casual"}));
    // Without this the title check above could pass by never running.
    EXPECT_GT(openTitles, 0);

    world->model.data->TeamLeadsItem = RulesWorld::Item("large-games", u"research");
    world->company->researched->Add(world->model.data->TeamLeadsItem);
    sizes.clear();
    // The name held keeps the returned list alive through the loop; ranging over a dereferenced
    // temporary could leave the loop with a freed list.
    for (int32_t seed = 0; seed < 60; ++seed)
        for (const auto held = provider->GenerateOffers(world->company.Get(), Board(seed).Get(), 5); const auto& o : *held)
            sizes.insert(o->ProjectTextB->ToUtf8());
    EXPECT_EQ(sizes, (std::set<std::string>{"casual", "medium"})) << "large offers ask for the second size";
}

TEST_F(ProjectContractProviderTest, OneBoardPeriodGivesTheSameOffersAndARenewalStartsAfresh)
{
    AddTopic("space", true);
    AddTopic("pirates", true);
    auto first = provider->GetOffers(world->company.Get());
    ASSERT_GE(first->Count(), 1) << "a new board offers at least one";
    auto state = board->GetBoardState(world->company.Get(), S("projects"));
    const int32_t seed = state->Seed.Value();
    // One millisecond before the renewal at 96000, so the same offers must come back.
    world->director->nowMs = 95999;
    auto again = provider->GetOffers(world->company.Get());
    ASSERT_EQ(again->Count(), first->Count());
    for (int32_t i = 0; i < first->Count(); ++i)
        EXPECT_EQ(Key(*(*again)[i]), Key(*(*first)[i]));
    EXPECT_EQ(state->Seed.Value(), seed);
    EXPECT_EQ(state->UsedTopicIds->Count(), 0) << "drawn pairs stay out of the board";

    // Gives the renewal something to clear. At 96000 the next period starts and ends at 96000 +
    // 96000 = 192000. The state is not looked up again, so the renewal must change it in place.
    state->TakenOffers->Add(0);
    world->director->nowMs = 96000;
    provider->GetOffers(world->company.Get());
    EXPECT_EQ(state->TakenOffers->Count(), 0);
    EXPECT_EQ(state->ExpiresAtMs, 96000 + 96000);
    EXPECT_FALSE(state->IsNew);
}

TEST_F(ProjectContractProviderTest, TheTopicRedrawEndsWithAnOpenTopicWhenEveryPairIsUsed)
{
    AddTopic("space", true);
    // The company knows one topic, and its last release used it with genre0, so that pair must be
    // refused whenever it is drawn.
    auto last = world->company->CreateGameProject();
    last->genre = world->model.genres->genre0;
    last->topic = (*world->model.data->topics)[0];
    world->company->releasedGames->Add(last);
    int32_t offers = 0;
    for (int32_t seed = 0; seed < 80; ++seed)
    {
        auto state = Board(seed);
        for (const auto held = provider->GenerateOffers(world->company.Get(), state.Get(), 5); const auto& o : *held)
        {
            ++offers;
            // A named topic needs a named genre other than genre0; an open genre fails as well,
            // since the used pair would fit it.
            if (o->TopicId)
            {
                EXPECT_FALSE(!o->GenreId || mrt::String::Equals(o->GenreId, last->genre->id)) << "a used pair is never offered";
            }
        }
        // The state is new for each seed, so its single entry came from this call, and pairs drawn
        // for offers are not added.
        ASSERT_EQ(state->UsedTopicIds->Count(), 1) << "the board keeps only the last release's pair";
    }
    EXPECT_GT(offers, 0);
}

TEST_F(ProjectContractProviderTest, TheOutcomeIsNoticedAndAFailureChargesThePenalty)
{
    auto contract = mrt::New<Game::Contract>();
    contract->ClientName = S("Hollis Bros.");
    contract->Penalty = 90000;
    // Both outcomes run on the same contract. The count taken before the call is also the index of
    // the notice it appends.
    for (bool success : {true, false})
    {
        const int32_t before = world->company->scheduledNotifications->Count();
        provider->Complete(world->company.Get(), success, contract.Get());
        ASSERT_EQ(world->company->scheduledNotifications->Count(), before + 1);
        const auto n = (*world->company->scheduledNotifications)[before];
        EXPECT_EQ(n->type, Game::NotificationType::RuleNotice);
        EXPECT_GE(n->delay, 2);
        EXPECT_LT(n->delay, 4);
        EXPECT_EQ(n->text->ToUtf8(), success ? "Hollis Bros.: contract_result_success" : "Hollis Bros.: contract_result_failure");
        if (success)
            EXPECT_TRUE(!n->effects || n->effects->Count() == 0);
        else
        {
            // The penalty is expected as a negative amount in the notice's one effect; the
            // company's money itself is not checked here.
            ASSERT_TRUE(n->effects && n->effects->Count() == 1);
            EXPECT_EQ((*n->effects)[0]->data->amount, -90000);
        }
    }
}

}  // namespace ProjectContractProviderTestsFile
