/*
 * Checks the lookup between achievement keys and platform ids in both directions, and the
 * condition test of a single definition. The first test builds one table and changes it as it
 * goes, so its later expectations depend on the entries added before them. Rows flattens a table
 * to text in list order, so one comparison covers both content and position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/AchievementIdTable.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

namespace AchievementIdTableTestsFile
{

using Game::Achievement;
using Game::AchievementIdTable;

namespace
{
    class AchievementIdTableTest : public EngineTest::EngineFixture
    {
    };

    mrt::Ref<mrt::String> S(const char* s) { return mrt::Str(s); }

    std::vector<std::string> Rows(const AchievementIdTable& table)
    {
        std::vector<std::string> rows;
        for (const auto& e : table)
            rows.push_back(mrt::ToUtf8(e->key) + "=" + mrt::ToUtf8(e->platformId));
        return rows;
    }
}

TEST_F(AchievementIdTableTest, LooksUpBothWaysWithTheFirstEntryAndFixedDefaults)
{
    auto table = mrt::New<AchievementIdTable>();
    table->SetPlatformId(S("a"), S("native.a"));
    table->SetPlatformId(S("b"), S("native.b"));
    auto twin = mrt::New<Game::AchievementIdEntry>();
    twin->key = S("a");
    twin->platformId = S("native.a2");
    // Added straight to the list, because SetPlatformId would change the first entry of "a"
    // instead of making a second.
    table->entries->Add(twin);

    EXPECT_EQ(mrt::ToUtf8(table->GetPlatformId(S("a"))), "native.a") << "two entries with one key: the first";
    EXPECT_EQ(mrt::ToUtf8(table->GetKey(S("native.a2"))), "a");
    EXPECT_EQ(mrt::ToUtf8(table->GetKey(S("native.b"))), "b");
    // An assertion, so that a null result ends the test before the next line converts it.
    ASSERT_TRUE(table->GetKey(S("native.zzz")));
    EXPECT_EQ(mrt::ToUtf8(table->GetKey(S("native.zzz"))), AchievementIdTable::kUnknownKey);
    EXPECT_EQ(mrt::ToUtf8(table->GetPlatformId(S("zzz"))), AchievementIdTable::kUnknownPlatformId);
    EXPECT_EQ(mrt::ToUtf8(table->GetPlatformId(nullptr)), AchievementIdTable::kUnknownPlatformId);

    table->SetPlatformId(S("a"), S("native.a3"));
    table->SetPlatformId(S("c"), S("native.c"));
    EXPECT_EQ(Rows(*table), (std::vector<std::string>{"a=native.a3", "b=native.b", "a=native.a2", "c=native.c"}))
        << "the first of a key changes; a new key goes to the end";
}

TEST_F(AchievementIdTableTest, ADefinitionWithoutAConditionIsNeverMet)
{
    auto definition = mrt::New<Achievement>();
    EXPECT_FALSE(definition->IsMet(nullptr));
    // This condition accepts only null, so the true result shows that the argument reaches it
    // unchanged.
    definition->condition = [](Game::Company* c) { return c == nullptr; };
    EXPECT_TRUE(definition->IsMet(nullptr));
}

}
