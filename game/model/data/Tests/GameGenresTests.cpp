/*
 * Checks how the six genres are found, ordered and weighed, and how a weight table is read by a
 * genre's position. A small concrete table class stands in for the abstract one, so a test can
 * pass full or empty tables. The fixture counts log lines, which shows whether a table was read at
 * all when a genre is refused.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/GameGenres.h"

namespace
{
    class Weights final : public Game::GenreWeights
    {
        MRT_CLASS(Weights, Game::GenreWeights)
    public:
        Weights() { InitEmpty(); }
        explicit Weights(std::initializer_list<double> v) { InitFromValues(v); }
    };

    class GameGenresTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for each test, but a static local is initialised once, so the class is
            // registered a single time per process.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<Weights>("ModelTest", "Weights");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        // Counts lines, not occurrences: a line holding the text twice adds one. Tests call
        // TakeLog() before the step they check, to leave earlier lines out of the count.
        int Count(const char* text)
        {
            int n = 0;
            for (const std::string& line : TakeLog())
                n += line.find(text) != std::string::npos;
            return n;
        }
        ModelTest::World world;
        Game::GameGenres& genres() { return *world.genres; }
    };
}

TEST_F(GameGenresTest, TheFactorWeighsThePrimaryTwice)
{
    EXPECT_EQ(genres().GetGenreFactor(genres().genre0, nullptr), 1.8);
    // Written as a sum because EXPECT_EQ compares doubles exactly, and another order of the
    // additions could round differently.
    EXPECT_EQ(genres().GetGenreFactor(genres().genre0, genres().genre1), (1.8 + 1.8 + 0.4) / 3);
    EXPECT_EQ(genres().GetGenreFactor(genres().genre5, genres().genre3), (0.5 + 0.5 + 1.6) / 3);
}

TEST_F(GameGenresTest, TheFitReadsTheTableByGenrePosition)
{
    auto table = mrt::New<Weights>(std::initializer_list<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
    // Positions 3 and 5 hold 0.4 and 0.6; the first genre counts twice: 1.4 / 3.
    EXPECT_EQ(genres().GetGenreFit(table, genres().genre3, genres().genre5), (0.6 + 0.4 * 2) / 3);
    EXPECT_EQ(genres().GetGenreFit(table, genres().genre2, nullptr), 0.3);

    TakeLog();
    // Without a table the fit is a neutral 1.0, and the mistake shows only as one line in the log.
    EXPECT_EQ(genres().GetGenreFit(nullptr, genres().genre2, nullptr), 1.0);
    EXPECT_EQ(Count(Game::GameGenres::kNoTableError), 1);
}

TEST_F(GameGenresTest, AnUnknownGenreIsRefusedBeforeTheTableIsRead)
{
    auto stranger = ModelTest::Genre("space-opera");
    // Any read of an empty table would log an error, so the count of zero below proves that both
    // genres are checked first.
    auto empty = mrt::New<Weights>();
    TakeLog();
    EXPECT_THROW(genres().GetGenreFit(empty, stranger, nullptr), mrt::ArgumentException::Throwable);
    EXPECT_THROW(genres().GetGenreFit(empty, genres().genre1, stranger), mrt::ArgumentException::Throwable);
    EXPECT_THROW(genres().GetGenreFit(empty, stranger, genres().genre1), mrt::ArgumentException::Throwable);
    EXPECT_THROW(genres().GetGenreFactor(stranger, nullptr), mrt::ArgumentException::Throwable);
    EXPECT_EQ(Count(Game::GenreWeights::kReadOutsideError), 0) << "no table access";

    EXPECT_EQ(genres().IndexOf(stranger), -1);
    // A new genre object with the id of the fifth genre is found at its zero-based position 4.
    EXPECT_EQ(genres().IndexOf(ModelTest::Genre("strategy")), 4) << "by id, not by object";
    auto all = genres().GetAll();
    ASSERT_EQ(all->Count(), 6);
    EXPECT_EQ((*all)[5].Get(), genres().genre5.Get());
}
