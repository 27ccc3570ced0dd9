/*
 * Checks how the platform catalogue works out release and end weeks, installed bases, market
 * shares, icon names and saved form. A test builds a RulesWorld, adds platforms through
 * MarketPlatform or Custom, sets company->week and then asks the catalogue. The answers depend on
 * that shared world, so a platform added or a week changed early in a test alters what later calls
 * return. A catalogue platform counts towards the market total once the company holds it in
 * availablePlatforms, while custom ones come from ownPlatforms.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/rules/PlatformCatalog.h"

// This file's own names: its test program compiles as one unit.
namespace PlatformCatalogTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::Platform;
using Game::PlatformCatalog;

namespace
{
    // Platform sizes are multiples of this installed base: a StartSize of 2 stands for 10,000,000.
    constexpr double kUnit = 5000000.0;

    class PlatformCatalogTest : public EngineTest::EngineFixture
    {
    protected:
        // Counts messages, not occurrences: the comparison yields 0 or 1, so a message holding the
        // fragment twice still adds one. Nothing is cleared here, so a later call in the same test
        // includes the earlier messages too.
        int CountLogged(const std::string& fragment) const
        {
            int n = 0;
            for (const auto& m : log)
                n += m.text.find(fragment) != std::string::npos;
            return n;
        }
        // Builds a custom platform and puts it in ownPlatforms at once, so the call itself changes
        // the market from then on. Repeated calls give platforms with the same id; tests tell them
        // apart by the returned reference.
        mrt::Ref<Platform> Custom(RulesWorld& w, double start, double salesTotal)
        {
            auto p = mrt::New<Platform>();
            p->id = S("own-console");
            p->name = S("Own Console");
            p->IsCustom = true;
            // 1/1/1 is week 0, so the platform is already out in whichever week a test picks.
            p->ReleaseDate = Game::GameDate::Parse(S("1/1/1"));
            // On a catalogue platform this date means an open end. A custom platform's end week is
            // instead the current week plus the balancing lifetime.
            p->EndDate = Game::GameDate::Parse(S("0/0/0"));
            p->StartSize = start;
            p->SalesTotal = salesTotal;
            w.company->ownPlatforms->Add(p);
            return p;
        }
    };
}

// Between release and end the base grows in a straight line. A year is 48 weeks, so 2/1/1 is week
// 48 and 4/1/1 is week 144; week 96 is halfway, giving 2 + (4 - 2) / 2 = 3 units.
TEST_F(PlatformCatalogTest, TheInstalledBaseRisesFromReleaseToEndAndHoldsAfter)
{
    RulesWorld w;
    // Weeks 48 to 144.
    auto p = w.MarketPlatform("console", "2/1/1", "4/1/1", 2, 4);
    // 47.9 and 48 pin the jump at release: the base goes from nothing straight to the start size,
    // not up from zero.
    const std::pair<double, double> cases[] = {{0, 0}, {47.9, 0}, {48, 2 * kUnit}, {96, 3 * kUnit}, {144, 4 * kUnit}, {300, 4 * kUnit}};
    for (auto [week, base] : cases)
        EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBase(p.Get(), w.company.Get(), false, week), base) << week;
    EXPECT_EQ(w.catalog->GetReleaseWeek(p.Get()), 48);
    EXPECT_EQ(w.catalog->GetEndWeek(p.Get()), 144);
}

// A stage splits the line in two, each part interpolated on its own. With 2 units at week 48, 10
// at week 96 and 4 at week 144, week 72 gives (2 + 10) / 2 = 6 and week 120 gives (10 + 4) / 2 =
// 7. The base may therefore fall after a stage.
TEST_F(PlatformCatalogTest, MarketStagesBendTheCurveAndAStageAtTheWeekIsItsOwnSize)
{
    RulesWorld w;
    auto p = w.MarketPlatform("console", "2/1/1", "4/1/1", 2, 4);
    // The list is created here because the test needs one to add its stage to.
    p->MarketStages = mrt::New<mrt::List<mrt::Ref<Game::MarketStage>>>();
    auto stage = mrt::New<Game::MarketStage>();
    stage->Date = Game::GameDate::Parse(S("3/1/1")); // week 96
    stage->Size = 10;
    p->MarketStages->Add(stage);
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBase(p.Get(), w.company.Get(), false, 96), 10 * kUnit) << "both ends at the stage";
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBase(p.Get(), w.company.Get(), false, 72), 6 * kUnit) << "halfway from release to stage";
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBase(p.Get(), w.company.Get(), false, 120), 7 * kUnit) << "halfway from stage to end";
}

// Sales count for a tenth: 1,000,000 sold gives 100,000. A start of 0.01 is only 50,000, so sales
// win; a start of 0.03 is 150,000 and wins over the same sales.
TEST_F(PlatformCatalogTest, ACustomPlatformsBaseIsItsSalesOrItsStartWhicheverIsLarger)
{
    RulesWorld w;
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(Custom(w, 0.01, 1000000).Get(), w.company.Get()), 100000);
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(Custom(w, 0.03, 1000000).Get(), w.company.Get()), 150000);
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(Custom(w, 0.5, 0).Get(), w.company.Get()), 0.5 * kUnit);
    // The lifetime runs from the current week, not from the release at week 0, so the week has to
    // be set before the end is asked for.
    w.company->week = 10;
    EXPECT_DOUBLE_EQ(w.catalog->GetEndWeek(Custom(w, 1, 0).Get()), 10 + w.catalog->Balancing->CustomPlatformLifetime);
}

// Follows one custom platform through three states: no leader, behind the leader, and leading.
// Leading matters because, with royalties enabled, the leader's current base is raised by 5
// percent.
TEST_F(PlatformCatalogTest, WithRoyaltiesOnNothingLeadsWhileTheLeadingPlatformIsUnavailable)
{
    RulesWorld w;
    w.company->progress->PlatformRoyaltyEnabled = true;
    w.company->week = 10;
    auto own = Custom(w, 0.01, 1000000);
    // Released at week 48, so at week 10 it is not out yet, and it has not been added to the held
    // platforms either.
    auto pc = w.MarketPlatform("pc", "2/1/1", "0/0/0", 2, 4);
    // Before its release, and while the company does not hold it.
    EXPECT_FALSE(w.catalog->IsLeadingPlatform(own.Get(), w.company.Get(), 10));
    // The plain tenth of the sales, without the 5 percent: being the only platform with a base
    // does not make it the leader.
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(own.Get(), w.company.Get()), 100000);
    EXPECT_NO_THROW(w.catalog->GetMarketShare(own.Get(), w.company.Get()));

    // Held and released: the custom platform is far behind it.
    w.company->availablePlatforms->Add(pc);
    // Twelve weeks after the release, pc has at least its starting 10,000,000 against 100,000 for
    // the custom platform.
    w.company->week = 60;
    EXPECT_FALSE(w.catalog->IsLeadingPlatform(own.Get(), w.company.Get(), 60));
    EXPECT_TRUE(w.catalog->IsLeadingPlatform(pc.Get(), w.company.Get(), 60));
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(pc.Get(), w.company.Get()),
                     w.catalog->GetInstalledBase(pc.Get(), w.company.Get(), true, 60) * 1.05);
    // A custom platform ahead of it leads and earns the bonus.
    own->SalesTotal = 1e12;
    EXPECT_TRUE(w.catalog->IsLeadingPlatform(own.Get(), w.company.Get(), 60));
    // The bonus is applied to the sales before rounding down to whole steps of 50, each worth 5.
    // Here 1.05e12 / 50 = 2.1e10 steps, which makes a base of 1.05e11. Applying it after the
    // rounding could give another result for sales that are not a multiple of 50.
    EXPECT_DOUBLE_EQ(w.catalog->GetInstalledBaseNow(own.Get(), w.company.Get()), std::floor(1.05 * 1e12 / 50) * 5);
}

// Two orders are at stake. The full list puts the custom platform behind the three catalogue ones,
// while the available list follows the order in which the company came to hold its platforms.
TEST_F(PlatformCatalogTest, AvailablePlatformsAreTheHeldOnesOnTheMarketInOrder)
{
    RulesWorld w;
    auto gone = w.MarketPlatform("old", "1/1/1", "1/6/1", 1, 1);
    auto open = w.MarketPlatform("open", "1/1/1", "0/0/0", 1, 1);
    auto later = w.MarketPlatform("later", "9/1/1", "12/1/1", 1, 1);
    auto own = Custom(w, 1, 0);
    // Held in a different order than created, so that a result sorted by the catalogue would fail
    // the index checks below.
    for (auto p : {later, gone, open})
        w.company->availablePlatforms->Add(p);
    // Late enough that the platform ending at 1/6/1 has left the market, yet long before the one
    // released at 9/1/1, which is week 384.
    w.company->week = 30;
    auto all = w.catalog->GetCompanyPlatforms(w.company.Get(), true);
    ASSERT_EQ(all->Count(), 4);
    EXPECT_EQ((*all)[3].Get(), own.Get()) << "the catalogue, then the company's own";
    auto available = w.catalog->GetAvailablePlatforms(w.company.Get());
    ASSERT_EQ(available->Count(), 3);
    EXPECT_EQ((*available)[0].Get(), later.Get()) << "a held platform not yet out is still on the market";
    EXPECT_EQ((*available)[1].Get(), open.Get());
    EXPECT_EQ((*available)[2].Get(), own.Get());
    EXPECT_EQ(w.catalog->GetEndWeek(open.Get()), 1030) << "an open end stays 1000 weeks ahead";
    // Discontinuing takes a custom platform off the market at once, whatever its end week says.
    own->Discontinued = true;
    EXPECT_FALSE(w.catalog->IsOnMarket(own.Get()));
}

// Guards against treating a date as open because one or two of its numbers are zero. Using the
// same text for release and end makes the check independent of how such a date converts to weeks:
// both sides must agree.
TEST_F(PlatformCatalogTest, OnlyTheEndDateOfAllZerosIsOpen)
{
    RulesWorld w;
    // Gives the open end a known value, 30 + 1000 = 1030, which the dated platforms must not
    // return.
    w.company->week = 30;
    // A date with some of its numbers zero is a date like any other: it ends
    // the platform at its own week, as the same date starts one.
    for (const char* date : {"0/0/1", "0/1/0", "1/0/0", "10/0/0"})
    {
        auto p = w.MarketPlatform("dated", date, date, 1, 1);
        EXPECT_EQ(w.catalog->GetEndWeek(p.Get()), w.catalog->GetReleaseWeek(p.Get())) << date;
        EXPECT_NE(w.catalog->GetEndWeek(p.Get()), 1030) << date;
    }
    auto open = w.MarketPlatform("open", "1/1/1", "0/0/0", 1, 1);
    EXPECT_EQ(w.catalog->GetEndWeek(open.Get()), 1030);
    open->EndDate = nullptr;
    EXPECT_ANY_THROW(w.catalog->GetEndWeek(open.Get())) << "a platform without an end date is no open end";
}

// A share is measured against the total base of the market, so a total of zero has to be caught
// before the division. The platform is held but comes out only at week 192, which leaves nothing
// to divide by.
TEST_F(PlatformCatalogTest, AMarketShareOverNoInstalledBaseLogsOnceAndIsZero)
{
    RulesWorld w;
    auto p = w.MarketPlatform("console", "5/1/1", "8/1/1", 2, 4);
    w.company->availablePlatforms->Add(p);
    EXPECT_EQ(w.catalog->GetMarketShare(p.Get(), w.company.Get()), 0);
    EXPECT_EQ(CountLogged("no platform on the market has an installed base"), 1);

    auto q = w.MarketPlatform("other", "1/1/1", "8/1/1", 1, 1);
    w.company->availablePlatforms->Add(q);
    // Week 192, the very week the first platform comes out; both now have a base and their shares
    // must fill the market.
    w.company->week = 48 * 4;
    EXPECT_DOUBLE_EQ(w.catalog->GetMarketShare(p.Get(), w.company.Get()) + w.catalog->GetMarketShare(q.Get(), w.company.Get()), 100);
}

// Compares the batch call with the single call for each platform asked. The request names one
// platform twice and includes one the company does not hold, so results must line up by position
// and not by platform.
TEST_F(PlatformCatalogTest, SharesOfSeveralPlatformsAreEachPlatformsOwnShare)
{
    const char* noBase = "no platform on the market has an installed base";
    RulesWorld w;
    auto p = w.MarketPlatform("console", "5/1/1", "8/1/1", 2, 4);
    auto held = w.MarketPlatform("handheld", "2/1/1", "9/1/1", 3, 5);
    auto unheld = w.MarketPlatform("elsewhere", "1/1/1", "9/1/1", 1, 1);
    for (auto x : {p, held})
        w.company->availablePlatforms->Add(x);
    // With nothing asked, the missing base is not reported either.
    EXPECT_TRUE(w.catalog->GetMarketShares({}, w.company.Get()).empty());
    EXPECT_EQ(CountLogged(noBase), 0);
    const std::vector<Platform*> asked = {p.Get(), unheld.Get(), held.Get(), p.Get()};

    // Before any base: each platform asked is 0 and logs, as its own share does.
    std::vector<double> shares = w.catalog->GetMarketShares(asked, w.company.Get());
    // The unheld platform is already out from week 0, but its base does not enter the total, so
    // its share is 0 like the others.
    EXPECT_EQ(shares, std::vector<double>(asked.size(), 0.0));
    EXPECT_EQ(CountLogged(noBase), static_cast<int>(asked.size()));

    // Early on and with every platform out, the custom one among them; a
    // platform the company does not hold counts against the same total.
    auto own = Custom(w, 0.5, 0);
    // At week 96 the console, due at week 192, is still missing; by week 288 it is out as well.
    for (double week : {48.0 * 2, 48.0 * 6})
    {
        w.company->week = week;
        shares = w.catalog->GetMarketShares(asked, w.company.Get());
        ASSERT_EQ(shares.size(), asked.size());
        // Exact equality, so the batch call has to reach bit for bit the result of the single
        // call, not just a close one.
        for (size_t i = 0; i < asked.size(); ++i)
            EXPECT_EQ(shares[i], w.catalog->GetMarketShare(asked[i], w.company.Get())) << "week " << week << ", platform " << i;
        EXPECT_GT(shares[1], 0) << "week " << week;
        // The held platforms and the custom one fill the 100 by themselves. The unheld platform's
        // positive share comes on top of that.
        const std::vector<double> heldShares = w.catalog->GetMarketShares({p.Get(), held.Get(), own.Get()}, w.company.Get());
        EXPECT_DOUBLE_EQ(heldShares[0] + heldShares[1] + heldShares[2], 100) << "week " << week;
    }
    // The count is still the one from the empty market, so no call in the loop logged the message.
    EXPECT_EQ(CountLogged(noBase), static_cast<int>(asked.size()));
}

// The name is built from a prefix, the id and a stage suffix. The first stage has no suffix and
// the second adds _2 from its own date on: 3/1/1 is week 96, so week 50 still shows the plain
// name. An explicit IconName replaces the whole result, suffix included.
TEST_F(PlatformCatalogTest, IconNamesFollowTheListTheStagesAndAnExplicitName)
{
    RulesWorld w;
    auto p = w.MarketPlatform("console", "1/1/1", "9/1/1", 1, 1);
    auto pc = w.MarketPlatform("pc", "1/1/1", "9/1/1", 1, 1);
    auto b = mrt::New<Platform>();
    b->id = S("tablet");
    // Being in this list is what gives tablet the alt prefix; pc gets the same prefix without
    // being added here.
    w.catalog->PlatformsB->Add(b);
    for (auto x : {p, pc})
    {
        x->IconStageDates = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        x->IconStageDates->Add(S("1/1/1"));
        x->IconStageDates->Add(S("3/1/1"));
    }
    // The tablet has no stage dates, so it keeps its plain name even at week 96.
    const std::tuple<Platform*, double, const char*> cases[] = {
        {p.Get(), 0, "platform_console"},          {p.Get(), 50, "platform_console"},     {p.Get(), 96, "platform_console_2"},
        {pc.Get(), 96, "platform_alt_pc_2"},        {b.Get(), 96, "platform_alt_tablet"}, {nullptr, 96, ""},
    };
    for (auto [platform, week, name] : cases)
        EXPECT_EQ(w.catalog->GetIconName(platform, week)->ToUtf8(), name) << week;
    p->IconName = S("custom_icon");
    EXPECT_EQ(w.catalog->GetIconName(p.Get(), 96)->ToUtf8(), "custom_icon");
}

// A catalogue platform is saved as a reference by id, a custom one with its full data, since the
// catalogue could not supply it on loading.
TEST_F(PlatformCatalogTest, SavesKeepCatalogueIdsAndCustomPlatformsWhole)
{
    RulesWorld w;
    auto p = w.MarketPlatform("console", "1/1/1", "9/1/1", 1, 1);
    auto own = Custom(w, 0.25, 1234);
    own->Generation = 3;
    own->GenreWeights = mrt::New<Game::GenreWeightTable>(1.0, 0.9, 0.8, 0.7, 0.6, 1.0);
    auto converter = mrt::New<Game::PlatformJsonConverter>();
    // Needed for reading: a saved id is looked up here and resolves to the existing object, or to
    // null when it is unknown.
    converter->Catalog = w.catalog;
    jsonser::JsonSerializer serializer({converter});

    const std::string saved = serializer.Serialize(p);
    EXPECT_EQ(saved, R"({"id":"console"})");
    EXPECT_EQ(serializer.Deserialize(saved, mrt::TypeOf<Platform>::Get()).Get(), p.Get()) << "the catalogue's own instance";
    EXPECT_EQ(serializer.Deserialize(R"({"id":"unknown"})", mrt::TypeOf<Platform>::Get()).Get(), nullptr);

    const std::string whole = serializer.Serialize(own);
    auto back = mrt::As<Platform>(serializer.Deserialize(whole, mrt::TypeOf<Platform>::Get()));
    ASSERT_TRUE(back);
    // A custom platform comes back as a new object, so only its values can be compared.
    EXPECT_NE(back.Get(), own.Get());
    EXPECT_EQ(back->id->ToUtf8(), "own-console");
    EXPECT_EQ(back->StartSize, 0.25);
    EXPECT_EQ(back->SalesTotal, 1234);
    EXPECT_EQ(back->Generation, 3);
    ASSERT_TRUE(back->GenreWeights);
    // Weights are indexed from 0 in constructor order, so index 4 is the fifth argument.
    EXPECT_EQ(back->GenreWeights->GetWeight(4), 0.6);
    EXPECT_EQ(back->ReleaseDate->ToString()->ToUtf8(), "1/1/1");

    EXPECT_THROW(converter->WriteJson(*std::make_unique<jsonser::JsonWriter>(), mrt::Str("no platform"), serializer),
                 mrt::InvalidCastException::Throwable);
}

// Applying the data must leave the catalogue with lists of its own, so that later changes to the
// data cannot reach it. The transfer works in one direction; reading back from a catalogue is
// refused with an exception.
TEST_F(PlatformCatalogTest, CatalogueDataReplacesTheListsWithCopies)
{
    RulesWorld w;
    auto data = mrt::New<Game::PlatformCatalogData>();
    data->PlatformsA->Add(mrt::New<Platform>());
    data->PlatformsB->Add(mrt::New<Platform>());
    data->PlatformsB->Add(mrt::New<Platform>());
    data->ApplyTo(w.catalog.Get());
    EXPECT_EQ(w.catalog->GetAllPlatforms()->Count(), 3);
    data->PlatformsA->Clear();
    EXPECT_EQ(w.catalog->PlatformsA->Count(), 1) << "copies, not the data's lists";
    EXPECT_THROW(data->ReadFrom(w.catalog.Get()), mrt::NotImplementedException::Throwable);
}

}  // namespace PlatformCatalogTestsFile
