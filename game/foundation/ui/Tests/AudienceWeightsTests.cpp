/*
 * Checks that audience weights are built with their values marked as set, are read from JSON only
 * as an array of numbers, and cannot be written back. Reading goes through one helper, which runs
 * a serializer that holds the converter; the writing test calls the converter directly. The last
 * test covers a few small records of the UI.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/foundation/ui/UiRecords.h"

// This file's own names: its test program compiles as one unit.
namespace AudienceWeightsTestsFile
{

using Game::AudienceWeights;
using Game::AudienceWeightsConverter;

namespace
{
    class AudienceWeightsTest : public EngineTest::EngineFixture
    {
    protected:
        static mrt::Ref<AudienceWeights> Read(const char* json)
        {
            jsonser::JsonSerializer serializer({mrt::New<AudienceWeightsConverter>()});
            return mrt::As<AudienceWeights>(serializer.Deserialize(json, mrt::TypeOf<AudienceWeights>::Get()));
        }
    };
}

TEST_F(AudienceWeightsTest, TheConstructorsFillValuesThatAreAllKnown)
{
    auto empty = mrt::New<AudienceWeights>();
    EXPECT_EQ(empty->values->Count(), 0);
    auto three = mrt::New<AudienceWeights>(0.5, 1.0, 1.5);
    EXPECT_EQ(three->GetWeight(2), 1.5);
    EXPECT_TRUE(three->IsSet(0) && three->IsSet(1) && three->IsSet(2));
    // The list's length sets the count: 4 and 5 give two values, and index 1 is the last.
    auto listed = mrt::New<AudienceWeights>(mrt::List<double>::From({4, 5}));
    EXPECT_EQ(listed->values->Count(), 2);
    EXPECT_TRUE(listed->IsSet(1));
}

TEST_F(AudienceWeightsTest, AJsonArrayOfNumbersIsReadAndNothingElse)
{
    auto weights = Read("[1, 2.5, 0]");
    ASSERT_TRUE(weights);
    // Stops the test on a wrong count, before the lookups by index.
    ASSERT_EQ(weights->values->Count(), 3);
    EXPECT_EQ(weights->GetWeight(0), 1);
    EXPECT_EQ(weights->GetWeight(1), 2.5);
    EXPECT_EQ(weights->GetWeight(2), 0);
    // The zero at index 2 matters here: it has to count as a set weight, not as an absent one.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(weights->IsSet(i)) << i;
    // One bad element refuses the entire array, even after a good number, and a bare null throws
    // instead of giving a null result.
    for (const char* bad : {R"({"a": 1})", R"([1, "2"])", R"("1")", "[1, null]", "null"})
        EXPECT_THROW(Read(bad), jsonser::JsonException::Throwable) << bad;
}

TEST_F(AudienceWeightsTest, WritingIsRefused)
{
    auto converter = mrt::New<AudienceWeightsConverter>();
    EXPECT_TRUE(converter->CanRead());
    EXPECT_FALSE(converter->CanWrite());
    EXPECT_TRUE(converter->CanConvert(mrt::TypeOf<AudienceWeights>::Get()));
    // Another weights type is turned down, so the converter does not answer for GenreWeights.
    EXPECT_FALSE(converter->CanConvert(mrt::TypeOf<Game::GenreWeights>::Get()));
    jsonser::JsonSerializer serializer;
    jsonser::JsonWriter writer;
    // Calling WriteJson directly, in spite of CanWrite, has to throw as well.
    EXPECT_THROW(converter->WriteJson(writer, mrt::New<AudienceWeights>(1, 2, 3), serializer), mrt::NotSupportedException::Throwable);
}

TEST_F(AudienceWeightsTest, TheSmallRecordsHoldWhatTheirUsersSet)
{
    auto label = mrt::New<Game::FactorLabel>(0.2, mrt::Str("quality"));
    EXPECT_EQ(label->factor, 0.2);
    auto named = mrt::New<Game::NamedValueBase>();
    named->set_Value(3.5);
    EXPECT_EQ(named->get_Value(), 3.5);
    auto stub = mrt::New<Game::StubService>();
    EXPECT_EQ(stub->GetFactor(), 1.0);
    // The stub has to accept null for each argument.
    EXPECT_NO_THROW(stub->Apply(nullptr, nullptr, nullptr));
}

}  // namespace AudienceWeightsTestsFile
