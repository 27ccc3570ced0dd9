/*
 * Exercises a table of weights by index through a small concrete subclass: growth on writing,
 * reading out of range and building from values. The fixture registers the subclass with the type
 * registry and counts error lines in the captured log. Taking the log empties it, so each count
 * covers just the calls made since the one before.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

namespace
{
    // A concrete table as the game's tables make them.
    class SampleWeights final : public Game::GenreWeights
    {
        MRT_CLASS(SampleWeights, Game::GenreWeights)
    public:
        SampleWeights() { InitEmpty(); }
        explicit SampleWeights(std::initializer_list<double> initial) { InitFromValues(initial); }
        explicit SampleWeights(const mrt::Ref<Values>& initial) { InitFromList(initial); }
    };

    class GenreWeightsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but the static's initializer runs once in the process,
            // so the class is registered a single time.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<SampleWeights>("GameTests", "SampleWeights");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        int Errors()
        {
            int n = 0;
            for (const std::string& line : TakeLog())
                n += line.find(Game::GenreWeights::kReadOutsideError) != std::string::npos;
            return n;
        }
    };
}

TEST_F(GenreWeightsTest, SettingBeyondTheEndGrowsTheTable)
{
    auto table = mrt::New<SampleWeights>();
    table->SetWeight(4, 0.5);
    ASSERT_EQ(table->values->Count(), 5);
    for (int i = 0; i < 5; ++i)
    {
        // Writing index 4 of an empty table fills 0 to 3 with zeros. Those fillers still count as
        // not set, so a value of 0.0 alone does not tell whether an entry was given.
        EXPECT_EQ((*table->values)[i], i == 4 ? 0.5 : 0.0) << i;
        EXPECT_EQ(table->IsSet(i), i == 4) << i;
    }
    EXPECT_DOUBLE_EQ(table->Total(), 0.5);
    table->SetWeight(1, 0.25);
    EXPECT_EQ(table->values->Count(), 5);
    EXPECT_DOUBLE_EQ(table->Total(), 0.75);
    EXPECT_THROW(table->SetWeight(-1, 1.0), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_EQ(table->values->Count(), 5);
}

TEST_F(GenreWeightsTest, ReadingOutsideLogsOneErrorPerCallAndGivesZero)
{
    auto table = mrt::New<SampleWeights>(std::initializer_list<double>{0.2, 0.8});
    // Drops what set-up and construction may have logged, so that the first count starts from
    // nothing.
    TakeLog();
    EXPECT_EQ(table->GetWeight(-1), 0.0);
    EXPECT_EQ(Errors(), 1);
    // With two entries, index 2 is the first one past the end.
    EXPECT_EQ(table->GetWeight(2), 0.0);
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(table->GetWeight(1), 0.8);
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(table->IsSet(2));
    EXPECT_FALSE(table->IsSet(-1));
}

TEST_F(GenreWeightsTest, TablesBuiltFromValuesReportEveryEntrySet)
{
    auto source = mrt::List<double>::From({1.0, 2.0, 3.0});
    auto table = mrt::New<SampleWeights>(source);
    source->Add(4.0);
    EXPECT_EQ(table->values->Count(), 3) << "the table holds a copy";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(table->IsSet(i));
    EXPECT_DOUBLE_EQ(table->Total(), 6.0);
    EXPECT_DOUBLE_EQ(mrt::New<SampleWeights>()->Total(), 0.0);
}
