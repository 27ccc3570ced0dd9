/*
 * Checks the yearly event from booking to result, along with two company queries that stand apart
 * from it. Listing fills a company's stands, booking takes the price from cash and stores the
 * stand's value in officeOffer, and the result step finds the stand again by that value. The
 * visitor figure is then parsed from text and turned into project bonus, sales boost, fans and
 * platform growth. The effect tests share a fixture whose company, games and platforms are made
 * anew for each test. The closing tests cover the market's platform list and the best-selling
 * game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/YearlyEvent.h"
#include "managed/common-framework/Core/Logger.h"

namespace YearlyEventTestsFile
{
    using Game::Company;
    using Game::EventOption;
    using Game::GameProject;
    using Game::Platform;
    using Game::YearlyEvent;
    using TallowinCommonCore::Logger;

    // Collects the text of Error-level log calls while an instance lives. The sink is one shared
    // static and its callback holds this object's address, so the instance must stay in place
    // until its destructor clears the sink. Clearing sets null and does not bring back an earlier
    // sink, so two instances should not overlap.
    class LogLines
    {
    public:
        LogLines()
        {
            Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> text) {
                    // Other levels are dropped, so a test can count errors exactly. A null text
                    // still adds an empty entry, which keeps that count right.
                    if (level == TallowinCommonCore::LogLevel::Error)
                        errors.push_back(text ? text->ToUtf8() : std::string());
                });
        }
        ~LogLines() { Logger::Sink = nullptr; }
        std::vector<std::string> errors;
    };

    // Builds a stand with the given tier, value and price. A null description stays a null
    // reference instead of becoming an empty string, so tests can tell the two kinds of blank
    // apart.
    mrt::Ref<EventOption> Offer(int32_t tier, double value, int64_t price, const char* name, const char* description)
    {
        auto o = mrt::New<EventOption>();
        o->Kind = tier;
        o->Value = value;
        o->price = price;
        o->name = mrt::Str(name);
        o->description = description ? mrt::String::FromUtf8(description) : nullptr;
        return o;
    }

    TEST(YearlyEventBooking, TheFourStandsAreMadeOnceAndAStandWithoutDescriptionIsNotListed)
    {
        auto company = mrt::New<Company>();
        mrt::Ref<YearlyEvent::Offers> listed = YearlyEvent::ListedOffers(company);
        // ASSERT stops the test here when the count is wrong, because the loop below indexes
        // entries 0 to 3.
        ASSERT_EQ(listed->Count(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ((*listed)[i]->get_tier(), i + 1);
            EXPECT_GT((*listed)[i]->price, 0);
            EXPECT_GT((*listed)[i]->name->Length(), 0);
        }
        EXPECT_EQ(YearlyEvent::ListedOffers(company)->Count(), 4) << "a second look makes no more stands";
        EXPECT_EQ(company->eventOptions->Count(), 4);

        // A list of the company's own keeps its entries; only the game's four
        // tiers get their texts, and blank descriptions stay out.
        auto own = mrt::New<Company>();
        // Tier 1 is one of the game's four, so it is listed although its description starts out
        // blank. Tiers 7 and 8 are not, so the empty and the null description both keep them out.
        // Tier 9 brings its own text, which leaves two listed of four.
        own->eventOptions->Add(Offer(1, 0.2, 100, "Corner", ""));
        own->eventOptions->Add(Offer(7, 0.5, 200, "Booth", ""));
        own->eventOptions->Add(Offer(8, 0.6, 200, "Stall", nullptr));
        own->eventOptions->Add(Offer(9, 0.8, 300, "Hall", "A hall of our own."));
        mrt::Ref<YearlyEvent::Offers> ownListed = YearlyEvent::ListedOffers(own);
        ASSERT_EQ(ownListed->Count(), 2);
        EXPECT_EQ((*ownListed)[0]->get_tier(), 1);
        EXPECT_EQ((*ownListed)[1]->name->ToUtf8(), "Hall");
        // Leaving a stand out affects only the returned list; the company's own list still holds
        // all four entries.
        EXPECT_EQ(own->eventOptions->Count(), 4);
    }

    // The price check includes equality: 80000 in cash against a price of 80000 books and leaves
    // 0. What gets stored is the stand's value, 0.35, not its tier, and the cash log takes the
    // price as a negative amount.
    TEST(YearlyEventBooking, CashEqualToThePriceBooksAndLogsTheStandsName)
    {
        auto company = mrt::New<Company>();
        company->cash = 80000;
        mrt::Ref<EventOption> stand = Offer(2, 0.35, 80000, "Small stand", "x");
        ASSERT_TRUE(YearlyEvent::Book(*company, stand));
        EXPECT_EQ(company->cash, 0);
        ASSERT_TRUE(company->officeOffer.HasValue());
        EXPECT_EQ(company->officeOffer.Value(), 0.35);
        ASSERT_EQ(company->cashLog->Count(), 1);
        EXPECT_EQ((*company->cashLog)[0]->amount, -80000);
        EXPECT_EQ((*company->cashLog)[0]->label->ToUtf8(), "Small stand");
    }

    // One unit short of the price, 79999 against 80000, is refused, and so is a null stand. Both
    // calls use the same company, so the checks after them prove that neither touched the cash,
    // the booking or the log.
    TEST(YearlyEventBooking, NoStandOrTooLittleCashChangesNothing)
    {
        auto company = mrt::New<Company>();
        company->cash = 79999;
        EXPECT_FALSE(YearlyEvent::Book(*company, Offer(2, 0.35, 80000, "Small stand", "x")));
        EXPECT_FALSE(YearlyEvent::Book(*company, nullptr));
        EXPECT_EQ(company->cash, 79999);
        EXPECT_FALSE(company->officeOffer.HasValue());
        EXPECT_EQ(company->cashLog->Count(), 0);
    }

    TEST(YearlyEventResult, TheBookedStandIsFoundByItsValueElseTheValueIsLogged)
    {
        // Must exist before the lookups, since only errors logged while the sink is installed are
        // collected.
        LogLines log;
        auto company = mrt::New<Company>();
        company->eventOptions->Add(Offer(1, 0.1, 1, "A", "a"));
        company->eventOptions->Add(Offer(3, 0.7, 3, "C", "c"));
        company->officeOffer = 0.7;
        mrt::Ref<EventOption> found = YearlyEvent::FindBookedOffer(*company);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name->ToUtf8(), "C");
        // A lookup that succeeds logs nothing, so the single error counted further down belongs to
        // the miss.
        EXPECT_TRUE(log.errors.empty());

        // 0.55 matches neither 0.1 nor 0.7. The lookup then returns null and logs one error that
        // carries the value it was looking for.
        company->officeOffer = 0.55;
        EXPECT_FALSE(YearlyEvent::FindBookedOffer(*company));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(YearlyEvent::kNoOfferError), std::string::npos);
        EXPECT_NE(log.errors[0].find("0.55"), std::string::npos) << log.errors[0];
    }

    // Grouping commas and outer spaces are accepted, so "250,000" gives 250000. Text without a
    // number, empty text and null give 0. "Infinity" gives 0 as well, which keeps an endless
    // figure out of the effects.
    TEST(YearlyEventResult, TheFigureTextParsesOrGivesZero)
    {
        const std::vector<std::pair<const char*, double>> cases = {
            {"1000000", 1000000}, {"250,000", 250000}, {" 12000000 ", 12000000}, {"no figure", 0}, {"", 0}, {"Infinity", 0}};
        for (const auto& [text, figure] : cases)
            EXPECT_EQ(YearlyEvent::ParseFigure(mrt::String::FromUtf8(text)), figure) << text;
        EXPECT_EQ(YearlyEvent::ParseFigure(nullptr), 0);
    }

    class YearlyEventEffects : public ::testing::Test
    {
    protected:
        // Runs before each test of the fixture and is also called by hand for each row of the
        // table test, so it has to replace all shared state.
        void SetUp() override
        {
            company = mrt::New<Company>();
            // Not a round number, so that a tenth of a small fraction of it leaves decimals and
            // the tests can see fans being rounded down.
            company->audience = 123456;
            company->currentProject = mrt::New<GameProject>();
            games = mrt::New<YearlyEvent::Games>();
            platforms = mrt::New<YearlyEvent::Platforms>();
        }
        // Adds a game on sale to the shared list and returns the same object, so its changes can
        // be read after the effects ran. An empty pending value and a pending value of 0 are
        // different cases.
        mrt::Ref<GameProject> Selling(double potential, mrt::Nullable<double> pending)
        {
            auto g = mrt::New<GameProject>();
            g->unitsLimit = potential;
            g->weekRevenue = pending;
            games->Add(g);
            return g;
        }
        mrt::Ref<Company> company;
        mrt::Ref<YearlyEvent::Games> games;
        mrt::Ref<YearlyEvent::Platforms> platforms;
    };

    TEST_F(YearlyEventEffects, FiguresGiveBonusFactorBoostAndFans)
    {
        struct Case
        {
            // The figure goes in; the other three are the expected bonus, sales factor and fans.
            // In these rows the bonus is figure / 5000 up to 200 and d is 1 + figure / 10000000,
            // so 250000 gives 50 and 1.025.
            double figure, bonus, d, fans;
        };
        const Case cases[] = {
            {1000000, 200, 1.1, 1234},   // fans: a tenth of the fraction 0.1 of the audience
            {250000, 50, 1.025, 308},    // 0.025 x 123456 / 10 = 308.64
            {12000000, 200, 2.2, 2469},  // the bonus caps; only the fraction 0.2 of d counts
        };
        for (const Case& c : cases)
        {
            // Starts each row with a new company and empty lists. Otherwise games and platforms of
            // earlier rows would still be in the lists and take part again.
            SetUp();
            // With no pending week the whole potential is multiplied: 1000 x 1.1 = 1100 in the
            // first row. With 400 pending only that part earns the boost: 1000 + 0.1 x 400 = 1040.
            // With 0 pending it stays at 1000.
            mrt::Ref<GameProject> noPending = Selling(1000, mrt::Nullable<double>());
            mrt::Ref<GameProject> pending = Selling(1000, 400.0);
            mrt::Ref<GameProject> zero = Selling(1000, 0.0);
            auto p = mrt::New<Platform>();
            p->StartSize = 2;
            platforms->Add(p);
            company->currentProject->bonus = 5;

            const Game::YearlyEventGains gains = YearlyEvent::ApplyEffects(*company, c.figure, *games, *platforms);
            SCOPED_TRACE(c.figure);
            EXPECT_EQ(gains.bonusGain, c.bonus);
            EXPECT_EQ(company->currentProject->bonus, 5 + c.bonus);
            // The boost is reported in percent, so d = 1.1 reads as 10. The tolerance absorbs the
            // rounding of (d - 1) in floating point.
            EXPECT_NEAR(gains.salesBoostPercent, (c.d - 1) * 100, 1e-9);
            EXPECT_EQ(gains.fansGain, c.fans);
            EXPECT_EQ(company->pendingAudienceChange, c.fans);
            EXPECT_NEAR(noPending->unitsLimit, 1000 * c.d, 1e-9);
            EXPECT_NEAR(pending->unitsLimit, 1000 + (c.d - 1) * 400, 1e-9);
            EXPECT_EQ(zero->unitsLimit, 1000) << "a pending week of 0 keeps the potential";
            // After the effects each game has a pending value of 0, including the one that began
            // without any.
            for (const mrt::Ref<GameProject>& g : {noPending, pending, zero})
            {
                ASSERT_TRUE(g->weekRevenue.HasValue());
                EXPECT_EQ(g->weekRevenue.Value(), 0);
            }
            // The platform growth has no cap, unlike the bonus: the figure 12000000 adds 12 x 0.03
            // = 0.36 to the starting 2.
            EXPECT_NEAR(p->StartSize, 2 + c.figure / 1000000 * 0.03, 1e-12);
            ASSERT_TRUE(company->lastEventBonus.HasValue());
            EXPECT_EQ(company->lastEventBonus.Value(), c.bonus);
        }
    }

    // The fixture's games list stays empty here, so the reported boost is 0 although the figure is
    // not. The bonus of 500000 / 5000 = 100 is still remembered on the company, while the gain
    // reports only what a project received.
    TEST_F(YearlyEventEffects, NothingOnSaleLeavesTheBoostAtZeroAndNoProjectStillSetsTheLastBonus)
    {
        company->currentProject = nullptr;
        const Game::YearlyEventGains gains = YearlyEvent::ApplyEffects(*company, 500000, *games, *platforms);
        EXPECT_EQ(gains.salesBoostPercent, 0);
        EXPECT_EQ(gains.bonusGain, 0) << "no project, no bonus gain";
        ASSERT_TRUE(company->lastEventBonus.HasValue());
        EXPECT_EQ(company->lastEventBonus.Value(), 100);
    }

    // Runs parser and effects together: text without a number becomes 0, which is a valid figure
    // that changes nothing. The potential is compared exactly because a factor of 1 leaves 1000 as
    // it is.
    TEST_F(YearlyEventEffects, AFigureOfZeroGivesNoBonusNoFansAndFactorOne)
    {
        mrt::Ref<GameProject> g = Selling(1000, mrt::Nullable<double>());
        const Game::YearlyEventGains gains = YearlyEvent::ApplyEffects(*company, YearlyEvent::ParseFigure(mrt::Str("a lot")), *games, *platforms);
        EXPECT_EQ(gains.bonusGain, 0);
        EXPECT_EQ(gains.fansGain, 0);
        EXPECT_EQ(gains.salesBoostPercent, 0) << "(d - 1) x 100 with d = 1";
        EXPECT_EQ(g->unitsLimit, 1000);
        EXPECT_EQ(company->pendingAudienceChange, 0);
    }

    TEST(YearlyEventMarket, MarketPlatformsLeaveOutRetiredAndDiscontinuedOnes)
    {
        auto company = mrt::New<Company>();
        auto on = mrt::New<Platform>();
        auto retired = mrt::New<Platform>();
        retired->isRetired = true;
        auto ended = mrt::New<Platform>();
        ended->Discontinued = true;
        for (const auto& p : {on, retired, ended})
            company->availablePlatforms->Add(p);
        // A company's own platform must not turn up in the market list, so the expected count
        // stays at 1.
        company->ownPlatforms->Add(mrt::New<Platform>());
        mrt::Ref<mrt::List<mrt::Ref<Platform>>> market = Game::SalesSimulator::GetMarketPlatforms(company);
        ASSERT_EQ(market->Count(), 1);
        EXPECT_EQ((*market)[0], on);
    }

    // A company without released games gives null. Of the two games with 30 units the earlier one
    // must win, and since references are compared, returning the later one would fail although its
    // units are equal.
    TEST(CompanyBestSelling, TheGameWithTheMostUnitsAndTheFirstOfEquals)
    {
        auto company = mrt::New<Company>();
        EXPECT_FALSE(company->GetBestSellingGame());
        std::vector<mrt::Ref<GameProject>> games;
        for (double units : {10.0, 30.0, 30.0, 5.0})
        {
            auto g = mrt::New<GameProject>();
            g->unitsSold = units;
            company->releasedGames->Add(g);
            games.push_back(g);
        }
        EXPECT_EQ(company->GetBestSellingGame(), games[1]);
    }
}
