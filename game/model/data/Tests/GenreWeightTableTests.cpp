/*
 * Checks that genre weight tables are read from JSON, answer by index and stay consistent with
 * their numbering and flags. Most tests read through a serializer that carries the table
 * converter, once with the table type itself as the target and once with its abstract base. Which
 * JSON forms are accepted depends on that path, so bad input is tried on both.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace GenreWeightTableTestsFile
{

using Game::GenreWeightTable;
using Game::GenreWeightTableJsonConverter;

namespace
{
    class GenreWeightTableTest : public EngineTest::EngineFixture
    {
    protected:
        // The cast gives null if the serializer returns another type, which is why callers assert
        // the table before using it.
        static mrt::Ref<GenreWeightTable> Read(const char* json)
        {
            jsonser::JsonSerializer serializer({mrt::New<GenreWeightTableJsonConverter>()});
            return mrt::As<GenreWeightTable>(serializer.Deserialize(json, mrt::TypeOf<GenreWeightTable>::Get()));
        }
        static std::vector<int32_t> Indices(const GenreWeightTable& t) { return std::vector<int32_t>(t.Indices->begin(), t.Indices->end()); }
    };
}

TEST_F(GenreWeightTableTest, SixNumbersGiveSixWeightsNumberedFromOne)
{
    auto table = Read("[1, 0.9, 0.8, 0.7, 0.6, 1]");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->values->Count(), 6);
    // GetWeight counts from zero while Indices counts from one: index 1 is the second weight, 0.9,
    // whose number is 2.
    EXPECT_EQ(table->GetWeight(1), 0.9);
    EXPECT_EQ(table->GetWeight(5), 1);
    EXPECT_EQ(Indices(*table), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    auto six = mrt::New<GenreWeightTable>(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(six->GetWeight(3), 4);
    EXPECT_EQ(Indices(*six), Indices(*table));
    auto empty = mrt::New<GenreWeightTable>();
    EXPECT_EQ(empty->values->Count(), 0);
    EXPECT_EQ(empty->Indices->Count(), 0);
}

TEST_F(GenreWeightTableTest, AShortTableAnswersOutsideItWithZeroAndALoggedError)
{
    auto table = Read("[1, 0.9, 0.8]");
    ASSERT_TRUE(table);
    // A table with fewer than six weights is accepted, and its numbering stops with it.
    EXPECT_EQ(Indices(*table), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(table->GetWeight(4), 0);
    EXPECT_TRUE(Logged("no weight at that index"));
}

TEST_F(GenreWeightTableTest, OnlyAnArrayOfNumbersIsATableAndTablesAreNeverWritten)
{
    // One wrong element refuses the whole array, and so does a nested array. An object is refused
    // here as well, though the last test reads objects with values and flags through the base
    // type.
    for (const char* bad : {R"({"values": [1]})", R"([1, "x"])", "true", "[[1]]"})
        EXPECT_THROW(Read(bad), jsonser::JsonException::Throwable) << bad;
    auto converter = mrt::New<GenreWeightTableJsonConverter>();
    // The converter declares itself read-only, and calling its writer regardless throws.
    EXPECT_FALSE(converter->CanWrite());
    EXPECT_TRUE(converter->CanConvert(mrt::TypeOf<GenreWeightTable>::Get()));
    jsonser::JsonSerializer serializer;
    jsonser::JsonWriter writer;
    EXPECT_THROW(converter->WriteJson(writer, mrt::New<GenreWeightTable>(), serializer), mrt::NotImplementedException::Throwable);
}

// Topics and configuration items declare their tables as the abstract base.
TEST_F(GenreWeightTableTest, AFieldOfTheBaseKindReadsAnArrayNullOrASavedTableAsAGenreTable)
{
    jsonser::JsonSerializer serializer({mrt::New<GenreWeightTableJsonConverter>()});
    mrt::ClassInfo* base = mrt::TypeOf<Game::GenreWeights>::Get();
    // One JSON text read through the base type, with the weights it must yield.
    struct Case
    {
        const char* json;
        std::vector<double> values;  // empty: null
    };
    const Case cases[] = {
        {"[1, 0.9, 0.8, 0.7, 0.6, 1]", {1, 0.9, 0.8, 0.7, 0.6, 1}},
        {R"({"values": [0.6, 0.7], "isSet": [true, true]})", {0.6, 0.7}},
        // A damaged record: the flags are made afresh from the weights.
        {R"({"values": [0.6, 0.7, 0.8], "isSet": [], "Indices": [7]})", {0.6, 0.7, 0.8}},
        {"null", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        mrt::Ref<GenreWeightTable> table = mrt::As<GenreWeightTable>(serializer.Deserialize(c.json, base));
        // A null in the JSON must come back as no table, not as an empty one; there is nothing
        // further to compare then.
        if (c.values.empty())
        {
            EXPECT_FALSE(table);
            continue;
        }
        ASSERT_TRUE(table);
        EXPECT_EQ(std::vector<double>(table->values->begin(), table->values->end()), c.values);
        // Flags and numbering must match the weights in length whatever the record said: the
        // damaged one has no flags and a single index 7, yet three weights give three of each.
        EXPECT_EQ(table->isSet->Count(), table->values->Count());
        EXPECT_EQ(Indices(*table).size(), c.values.size());
    }
    EXPECT_THROW(serializer.Deserialize("true", base), jsonser::JsonException::Throwable);
}

}  // namespace GenreWeightTableTestsFile
