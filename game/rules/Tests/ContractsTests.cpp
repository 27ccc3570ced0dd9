/*
 * Checks how a contract board keeps and renews its seed, how a random pick stays in range and how
 * the offers of two providers are joined. The fixture gives the registry a session whose clock is
 * a plain field, so a test moves time by assigning nowMs between calls. Clock, registry and
 * company are built anew for each test, after the test classes are registered and the engine's
 * generator is seeded.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/MersenneTwister.h"
#include "game/rules/Contracts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "testing/TestClasses.h"

namespace
{
    class ClockDirector final : public Game::IGameSession
    {
        MRT_CLASS(ClockDirector, Game::IGameSession)
    public:
        double nowMs = 0;
        mrt::Ref<Game::Company> GetCompany() override { return nullptr; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::String::New(u"x"); }
        double GetGameTimeMs() override { return nowMs; }
        double GetDevelopmentProgress() override { return 0; }
    };

    // Returns as many offers as asked for, stamped with its own Id, so count and order show which
    // providers took part; a count of 0 or less gives an empty list.
    class CountingProvider final : public Game::ContractProvider
    {
        MRT_CLASS(CountingProvider, Game::ContractProvider)
    public:
        CountingProvider(const char16_t* id, const char16_t* category) : ContractProvider(id, category) {}
        mrt::Ref<Game::ContractList> GetOffers(Game::Company*, int32_t count) override
        {
            auto list = mrt::New<Game::ContractList>();
            for (int32_t i = 0; i < count; ++i)
            {
                auto c = mrt::New<Game::Contract>();
                c->ProviderId = Id;
                list->Add(c);
            }
            return list;
        }
    };

    void RegisterTestClasses()
    {
        TestClasses::Register("RulesContractsTest.dll", [](mrt::Assembly& a) {
            a.Register<ClockDirector>("RulesContractsTest", "ClockDirector");
            a.Register<CountingProvider>("RulesContractsTest", "CountingProvider");
        });
    }

    class ContractsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            RegisterTestClasses();
            Game::AppRoot::Get()->engineRandom->Seed(5);
            clock = mrt::New<ClockDirector>();
            registry = mrt::New<Game::ContractProviderRegistry>();
            registry->Director = clock;
            company = mrt::New<Game::Company>();
        }
        void TearDown() override
        {
            // The seeding acts on the engine's generator, not on the fixture, so it is undone here
            // to keep the fixed sequence out of later tests.
            Game::AppRoot::Get()->engineRandom->Unseed();
            EngineTest::EngineFixture::TearDown();
        }
        mrt::Ref<ClockDirector> clock;
        mrt::Ref<Game::ContractProviderRegistry> registry;
        mrt::Ref<Game::Company> company;
    };
}

TEST_F(ContractsTest, ABoardKeepsItsSeedForTwentyFourWeeksThenRenewsAndForgetsTakenOffers)
{
    auto state = registry->GetBoardState(company.Get(), mrt::String::New(u"work"));
    EXPECT_EQ(state.Get(), registry->GetBoardState(company.Get(), mrt::String::New(u"work")).Get()) << "one state per key";
    clock->nowMs = 1000;
    const int32_t seed = registry->GetSeed(state.Get());
    EXPECT_TRUE(state->IsNew);
    EXPECT_GE(seed, 0);
    EXPECT_LE(seed, 65535);
    state->TakenOffers->Add(2);
    // 96999 is the last millisecond before the expiry at 1000 + 96000 = 97000. Seed and taken
    // offers must survive up to here, while 97000 itself already counts as expired.
    clock->nowMs = 1000 + 95999;
    EXPECT_EQ(registry->GetSeed(state.Get()), seed);
    EXPECT_EQ(state->TakenOffers->Count(), 1);
    clock->nowMs = 1000 + 96000;
    registry->GetSeed(state.Get());
    EXPECT_FALSE(state->IsNew) << "renewed after expiry";
    EXPECT_EQ(state->TakenOffers->Count(), 0);
    // The new term runs from the moment of renewal: 97000 + 96000 = 193000. The seed is not
    // compared with the old one, since a renewal may land on the same number.
    EXPECT_EQ(state->ExpiresAtMs, 1000 + 96000 + 96000);
}

TEST_F(ContractsTest, PickCountStaysBelowN)
{
    for (int32_t seed = 0; seed < 300; ++seed)
    {
        auto randomRef = mrt::New<Game::MersenneTwister>(seed);
        Game::MersenneTwister& random = *randomRef;
        // One generator serves all five limits in turn; n = 1 leaves 0 as the sole valid result.
        for (int32_t n : {1, 2, 3, 4, 1000000})
        {
            const int32_t k = Game::ContractProviderRegistry::PickCount(random, n);
            EXPECT_GE(k, 0);
            EXPECT_LT(k, n);
        }
    }
}

TEST_F(ContractsTest, ProvidersWithoutACategoryContributeToEveryCollection)
{
    // The empty category matches both "project" and "other": 2 + 2 offers in the first case, 2 in
    // the second, where the project provider drops out.
    registry->WorkProvider = mrt::New<CountingProvider>(u"work", u"");
    registry->ProjectProvider = mrt::New<CountingProvider>(u"project", u"project");
    auto all = registry->CollectOffers(company.Get(), 2, mrt::String::New(u"project"));
    ASSERT_EQ(all->Count(), 4);
    EXPECT_EQ((*all)[0]->ProviderId->View(), u"work") << "the work provider comes first";
    EXPECT_EQ((*all)[3]->ProviderId->View(), u"project");
    EXPECT_EQ(registry->CollectOffers(company.Get(), 2, mrt::String::New(u"other"))->Count(), 2);
}
