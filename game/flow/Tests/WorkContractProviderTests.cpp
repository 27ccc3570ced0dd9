/*
 * Checks the work contract provider in a DirectorWorld with a manual clock and a seeded engine
 * random. One test calls CreateOffer with its own generators and recomputes the payment from the
 * same draws; the others go through GetOffers and Complete, where the board's state decides what
 * is drawn and what is hidden. Offers are compared as sets of keys, because GetOffers shuffles
 * them on each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/flow/WorkContractProvider.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/messages/Notification.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"

// This file's own names: its test program compiles as one unit.
namespace WorkContractProviderTestsFile
{

using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;

namespace
{
    class WorkContractProviderTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            ManualClock::Install();
            // GetOffers shuffles with this generator, so a fixed seed makes the order of the
            // offers, and with it the one a test picks first, repeatable.
            Game::AppRoot::Get()->engineRandom->Seed(3);
            world = std::make_unique<DirectorWorld>();
            provider = mrt::New<Game::WorkContractProvider>();
            provider->Director = world->director;
            // The provider needs the board for its seeds and taken offers, and the director to end
            // contract work. The board is linked back to this same provider.
            provider->Board = world->director->GetContractProviders();
            provider->Board.Lock()->WorkProvider = provider;
        }
        void TearDown() override
        {
            world->weekly->Director = nullptr;
            // Board is a weak reference that is locked and used without a check, so this must come
            // before the world is dropped.
            provider->Board.Lock()->WorkProvider = nullptr;
            world.reset();
            Game::AppRoot::Get()->engineRandom->Unseed();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }
        // Joins title, amounts, payment, penalty and draw index into one text. The time limit is
        // not part of it. The index is the place in the draw, not on the panel, so shuffling does
        // not change a key.
        static std::string Key(const Game::Contract& c)
        {
            return c.Title->ToUtf8() + "|" + std::to_string(c.OfferAmountA) + "|" + std::to_string(c.OfferAmountB) + "|" +
                   std::to_string(c.Payment) + "|" + std::to_string(c.Penalty) + "|" + std::to_string(c.OfferIndex);
        }
        static std::set<std::string> Keys(const mrt::Ref<Game::ContractList>& list)
        {
            std::set<std::string> keys;
            for (const auto& c : *list)
                keys.insert(Key(*c));
            return keys;
        }
        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<Game::WorkContractProvider> provider;
    };
}

TEST_F(WorkContractProviderTest, ASmallOffersPaymentPenaltyAndLimitFollowTheYearlyBase)
{
    const double year = world->company->get_CurrentDate()->year;
    const double base = 11 + 11 * year / 25;
    const auto& definition = *(*provider->Size1)[0];
    for (int32_t seed = 0; seed < 200; ++seed)
    {
        auto randomRef = mrt::New<Game::MersenneTwister>(seed);
        auto peekRef = mrt::New<Game::MersenneTwister>(seed);
        Game::MersenneTwister& random = *randomRef;
        Game::MersenneTwister& peek = *peekRef;
        // peek has the same seed as random and repeats the first draws CreateOffer will make: one
        // value, a second that decides with a chance of one in five, and then perhaps a third to
        // add. A new draw ahead of these in CreateOffer would break the match.
        const double a0 = peek.NextDouble();
        const double a = peek.NextDouble() > 0.8 ? a0 + peek.NextDouble() : a0;
        auto offer = provider->CreateOffer(world->company.Get(), definition, mrt::String::New(Game::WeeklyProcessor::kSize1), random);
        EXPECT_EQ(offer->Payment, std::floor(base + a * base) * 1000) << seed;
        // The penalty is negative, in whole thousands, and between a fifth and half of the
        // payment. For a payment of 11000 that is 2200 to 5500 before rounding, so -2000 to -5000.
        EXPECT_LE(offer->Penalty, -std::floor(offer->Payment * 0.2 / 1000) * 1000 + 0.0);
        EXPECT_GE(offer->Penalty, -offer->Payment * 0.5);
        EXPECT_EQ(std::fmod(offer->Penalty, 1000.0), 0.0);
        EXPECT_GE(offer->TimeLimitWeeks, 3);
        EXPECT_LE(offer->TimeLimitWeeks, 5);
        EXPECT_EQ(offer->DefinitionExtra, 1.5);
    }
    if (year == 1)
    {
        EXPECT_DOUBLE_EQ(base, 11.44);
        EXPECT_EQ(std::floor(base) * 1000, 11000) << "a = 0";
    }
}

TEST_F(WorkContractProviderTest, WithoutTheUnlocksOnlyOneToThreeSmallOffersAppearAndRepeat)
{
    auto first = provider->GetOffers(world->company.Get());
    EXPECT_GE(first->Count(), 1) << "a new board offers at least one";
    EXPECT_LE(first->Count(), 3);
    for (const auto& c : *first)
        EXPECT_EQ(c->SizeText->View(), Game::WeeklyProcessor::kSize1);
    // An unchanged board state gives the same seed and so the same offers.
    EXPECT_EQ(Keys(provider->GetOffers(world->company.Get())), Keys(first)) << "the same board gives the same offers";

    world->company->progress->ContractsSize2Unlocked = true;
    world->company->progress->ContractsSize3Unlocked = true;
    auto more = provider->GetOffers(world->company.Get());
    // Each size draws from a generator of its own, so the unlocks add offers without changing the
    // small ones. The limits 4, 3 and 2 given to the draw lead to at most 3, 2 and 1 offers.
    EXPECT_GE(more->Count(), first->Count());
    EXPECT_LE(more->Count(), 3 + 2 + 1);
}

TEST_F(WorkContractProviderTest, ACompletedOfferStaysHiddenWhileTheSeedLastsAndTheOutcomeIsNoticed)
{
    auto offers = provider->GetOffers(world->company.Get());
    ASSERT_GE(offers->Count(), 1);
    const auto taken = (*offers)[0];
    const std::string takenKey = Key(*taken);
    const auto& scheduled = world->company->scheduledNotifications;
    // The outcome notices among those scheduled from index `from` on (the
    // director's own end-of-contract-work notice comes once per company).
    const auto outcomes = [&](int32_t from) {
        std::vector<mrt::Ref<Game::Notification>> found;
        for (int32_t i = from; i < scheduled->Count(); ++i)
            if ((*scheduled)[i]->type == Game::NotificationType::Warning || (*scheduled)[i]->type == Game::NotificationType::FlowNotice)
                found.push_back((*scheduled)[i]);
        return found;
    };
    const int32_t before = scheduled->Count();
    // Completing marks the offer's index as taken on its board. The next GetOffers draws the same
    // offers again and leaves this one out.
    provider->Complete(world->company.Get(), true, taken.Get());
    const auto first = outcomes(before);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->type, Game::NotificationType::Warning);
    EXPECT_EQ(first[0]->delay, 0.2);
    EXPECT_EQ(Keys(provider->GetOffers(world->company.Get())).count(takenKey), 0u);

    const int32_t middle = scheduled->Count();
    // The contract is completed a second time only to see the failure notice; counting from middle
    // keeps the first notice out.
    provider->Complete(world->company.Get(), false, taken.Get());
    const auto second = outcomes(middle);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->type, Game::NotificationType::FlowNotice);
}

}  // namespace WorkContractProviderTestsFile
