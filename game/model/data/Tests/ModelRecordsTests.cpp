/*
 * Checks how the displayed player name is chosen and what state a new platform record starts in.
 * The account class stands in for the signed-in player: the test hangs it on the app root and
 * changes its alias between calls, so each lookup has to read the current alias.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/PlatformAccount.h"
#include "testing/TestClasses.h"

namespace
{
    class NamedPlayer final : public Game::IPlatformAccount
    {
        MRT_CLASS(NamedPlayer, Game::IPlatformAccount)
    public:
        mrt::Ref<mrt::String> GetPlayerAlias() override { return alias; }
        mrt::Ref<mrt::String> alias;
    };

    class ModelRecordsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("ModelRecordsTests.dll", [](mrt::Assembly& a) { a.Register<NamedPlayer>("Test", "NamedPlayer"); });
        }
        void TearDown() override
        {
            // The app root is reached through static calls and so outlives the test object.
            // Clearing it here keeps the account of one test from supplying the name in the next.
            Game::AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }
    };
}

TEST_F(ModelRecordsTest, ThePlayersNameIsTheSignedInAliasOrTheDefault)
{
    auto player = mrt::New<NamedPlayer>();
    Game::AppRoot::Get()->platformAccount = player;
    // Without a text table the default name's key comes back.
    EXPECT_EQ(Game::Platform::GetPlayerName()->ToUtf8(), "company_founder_name");
    // An empty alias counts as no alias, just like the null one a new account starts with.
    player->alias = mrt::Str("");
    EXPECT_EQ(Game::Platform::GetPlayerName()->ToUtf8(), "company_founder_name");
    player->alias = mrt::Str("Ada");
    EXPECT_EQ(Game::Platform::GetPlayerName()->ToUtf8(), "Ada");
}

TEST_F(ModelRecordsTest, APlatformStartsWithEmptyHistoriesAndTheNeutralPriceFactor)
{
    auto p = mrt::New<Game::Platform>();
    p->id = mrt::Str("console");
    EXPECT_EQ(p->PriceFactor, 1.0);
    EXPECT_EQ(p->SalesHistoryA->Count(), 0);
    EXPECT_EQ(p->SalesHistoryB->Count(), 0);
    EXPECT_EQ(p->ToString()->ToUtf8(), "Platform(console)");
}
