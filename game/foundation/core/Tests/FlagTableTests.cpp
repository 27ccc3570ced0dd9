/*
 * Checks the text-keyed flag table and two generic helpers, the shared instance and the negated
 * predicate. In the table Set and Mark write the entries that Get and IsMarked read, and a key
 * without an entry reads false.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/FlagTable.h"
#include "game/foundation/core/SharedInstance.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace FlagTableTestsFile
{

using Game::TextFlagTable;

TEST(FlagTable, UnsetKeysReadFalseAndSetReplaces)
{
    auto table = mrt::New<TextFlagTable>();
    auto key = mrt::Str("milestone_1M_reached");
    EXPECT_FALSE(table->Get(key));
    table->Set(key, false);
    EXPECT_FALSE(table->Get(key));
    table->Set(key, true);
    EXPECT_TRUE(table->Get(key));
    // Keys compare by value, and the game's forms reach the same table.
    EXPECT_TRUE(table->IsMarked(mrt::Str("milestone_1M_reached")));
    table->Mark(key, false);
    EXPECT_FALSE(table->Get(key));
    // Two calls of Set and one of Mark wrote this key, and each replaced the value in place, so
    // one entry remains, even though it holds false.
    EXPECT_EQ(table->flags->Count(), 1);
}

TEST(FlagTable, IsRegisteredAsTheGameGenericInstance)
{
    EXPECT_EQ(mrt::New<TextFlagTable>()->GetClass(), mrt::TypeOf<TextFlagTable>::Get());
    // The `1 suffix is how .NET metadata names a generic type with one type parameter.
    EXPECT_NE(mrt::Registry::Get().FindClass(Game::kGameAssembly, "Game", "FlagTable`1"), nullptr);
}

TEST(SharedInstance, IsMadeOnceOnFirstRequest)
{
    using Shared = Game::SharedInstance<TextFlagTable>;
    auto first = Shared::get_Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(Shared::get_Instance(), first);
    EXPECT_EQ(Shared::PassThrough(41), 41);

    auto isEmpty = mrt::Delegate<bool(int32_t)>::FromCallable([](int32_t v) { return v == 0; });
    auto negated = Game::NegatedPredicate<int32_t>::Negate(isEmpty);
    EXPECT_TRUE(negated->Invoke(3));
    EXPECT_FALSE(negated->Invoke(0));
}

}  // namespace FlagTableTestsFile
