/*
 * Covers four small records: the best-score holder, the JSON serializer for localization texts,
 * the pending experience record and the text form of a gain row. Each test builds its own records,
 * so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SmallModelRecords.h"

// This file's own names: its test program compiles as one unit.
namespace ModelUtilityRecordsTestsFile
{

using Game::BestRecord;

namespace
{
    class ModelUtilityRecordsTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(ModelUtilityRecordsTest, BestRecordKeepsTheHigherScoreAndTakesATie)
{
    auto best = mrt::New<BestRecord>();
    auto first = mrt::Str("first");
    EXPECT_TRUE(best->Offer(first, 5));
    EXPECT_FALSE(best->Offer(mrt::Str("lower"), 4.99));
    EXPECT_EQ(mrt::Cast<mrt::String>(best->value)->ToUtf8(), "first");
    // An equal score replaces the holder, so among equals the latest offer wins: 5 after 5 stores
    // "tie", while 4.99 was refused.
    EXPECT_TRUE(best->Offer(mrt::Str("tie"), 5));
    EXPECT_EQ(mrt::Cast<mrt::String>(best->value)->ToUtf8(), "tie");
    // An empty record takes any value, even one with a negative score.
    auto fresh = mrt::New<BestRecord>();
    EXPECT_TRUE(fresh->Offer(first, -1));
}

TEST_F(ModelUtilityRecordsTest, LocalizationSerializerRoundTripsARecord)
{
    auto pair = mrt::New<Game::TextPair>();
    pair->first = mrt::Str("key");
    pair->second = mrt::Str("Wert \"quoted\"");
    auto own = mrt::New<Game::LocalizationJsonSerializer>();
    // The calls go through the interface; own keeps the object alive for as long as this reference
    // is used.
    TallowinCommonCore::ILocaSerializer& serializer = *own;
    const auto text = serializer.Serialize(pair);
    const auto back = serializer.Deserialize<Game::TextPair>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first->ToUtf8(), "key");
    EXPECT_EQ(back->second->ToUtf8(), "Wert \"quoted\"");
    // Text that breaks off after a key must throw instead of giving back a half-filled record.
    EXPECT_ANY_THROW(serializer.Deserialize<Game::TextPair>(mrt::Str("{\"first\": ")));
}

TEST_F(ModelUtilityRecordsTest, PendingRecordSavesAsAFreshEmptyRecord)
{
    auto pending = mrt::New<Game::PendingExperienceRecord>();
    pending->AddGain(10);
    const auto a = pending->ToSaveData();
    const auto b = pending->ToSaveData();
    ASSERT_TRUE(a && b);
    // Each call builds a new object, so two saves do not share one, and the gain of 10 leaves no
    // trace in the text.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(jsonser::JsonConvert::SerializeObject(a)->ToUtf8(), "{}");
}

TEST_F(ModelUtilityRecordsTest, GainRowTextNamesItemAndText)
{
    auto row = mrt::New<Game::ExperienceGainRow>();
    row->itemText = mrt::Str("Dialogue");
    const std::string text = row->ToString()->ToUtf8();
    // Only the text is set on this row; the part left unset is printed as null.
    EXPECT_NE(text.find("null"), std::string::npos);
    EXPECT_NE(text.find("Dialogue"), std::string::npos);
}

}  // namespace ModelUtilityRecordsTestsFile
