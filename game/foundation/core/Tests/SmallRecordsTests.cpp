#include <gtest/gtest.h>

#include "game/foundation/core/SmallRecords.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SmallRecordsTestsFile
{

using Game::EmptyContext;
using Game::IconKey;

TEST(SmallRecords, EmptyContextsAreAllEqual)
{
    auto a = mrt::New<EmptyContext>();
    auto b = mrt::New<EmptyContext>();
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_FALSE(a->Equals(mrt::Str("EmptyContext").Get()));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_EQ(static_cast<uint32_t>(a->GetHashCode()), 0xa6f0079eu);
}

TEST(SmallRecords, IconKeyNamesItsSprite)
{
    auto key = mrt::New<IconKey>(3, 12);
    EXPECT_EQ(key->value, 0);
    EXPECT_EQ(key->get_Name()->ToUtf8(), "icon_3_12");
    EXPECT_EQ(key->ToString()->ToUtf8(), "icon_3_12");
}

TEST(SmallRecords, TheMarkerAttributeIsAnAttributeWithoutFields)
{
    mrt::ClassInfo* marker = mrt::TypeOf<Game::GameMarkerAttribute>::Get();
    EXPECT_TRUE(marker->IsSubclassOf(mrt::TypeOf<mrt::Attribute>::Get()));
    EXPECT_TRUE(marker->Fields().empty());
    EXPECT_TRUE(mrt::New<Game::GameMarkerAttribute>());
}

}  // namespace SmallRecordsTestsFile
