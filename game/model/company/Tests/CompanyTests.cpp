/*
 * Checks the rules of a running company: its starting state, cash, audience, projects, ranking,
 * calendar, random draws and research queries. Tests that depend on injection or the registry take
 * a company from the fixture's world, while the others create a bare one and set only the fields
 * the rule reads. Several rules work in two steps that share state, such as audience changes that
 * wait in a pending field until they are applied. The expected numbers follow from the calls
 * before them, so the order of the statements within a test matters.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/staff/Character.h"

// This file's own names: its test program compiles as one unit.
namespace CompanyTestsFile
{

using Game::Company;
using Game::GameProject;

namespace
{
    // The world is built anew for each test, so registry slots and staff changed by one test do
    // not reach another.
    class CompanyTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;
    };

    // The project has no company, so creating it draws no bonus and gives it no id; a test that
    // needs an id sets it itself.
    mrt::Ref<GameProject> Released(double salesScore)
    {
        auto p = mrt::New<GameProject>();
        p->salesScore = salesScore;
        return p;
    }
}

TEST_F(CompanyTest, ANewCompanyStartsWithTheFounderAndTheStartingValues)
{
    mrt::Ref<Company> c = world.NewCompany("Acme");
    EXPECT_EQ(c->name->ToUtf8(), "Acme");
    EXPECT_EQ(c->officeLevel, 1);
    EXPECT_EQ(c->stageCounter, 1);
    EXPECT_TRUE(c->carriedBonus == 0.0) << "zero with a value";
    EXPECT_EQ(c->randomDraws, 0);
    // A new company has no seed yet, although its draw count is already 0.
    EXPECT_FALSE(c->randomSeed.HasValue());
    ASSERT_EQ(c->staff->Count(), 1);
    mrt::Ref<Game::Character> f = c->get_Founder();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id->View(), Company::kFounderId);
    EXPECT_EQ(f->DesignPoints(), 300);
    EXPECT_EQ(f->TechPoints(), 300);
    EXPECT_EQ(f->SpeedPoints(), 300);
    EXPECT_EQ(f->ResearchPoints(), 300);
    EXPECT_EQ(f->salary, 0);
    EXPECT_EQ(f->seat, 0);
    EXPECT_EQ(f->arrivalMarker, -1);
    EXPECT_TRUE(f->experience == 100.0) << "the threshold of level 0.2 x 5";
    EXPECT_TRUE(f->director) << "the founder was injected";
    EXPECT_EQ(c->get_FounderName()->ToUtf8(), f->name->ToUtf8());
    EXPECT_TRUE(c->director) << "the factory injected the company";

    // With no staff the founder is null, but the name is an empty string, so callers can show it
    // without a null check.
    c->staff->Clear();
    EXPECT_FALSE(c->get_Founder());
    EXPECT_EQ(c->get_FounderName()->ToUtf8(), "");
}

TEST_F(CompanyTest, OfficeLevelsAreTheFourFixedRowsOfTheOfficeTable)
{
    // A bare company is not injected, so the container is set by hand. It is where
    // InitOfficeLevels finds the office table, and it has to be set before that call.
    auto c = mrt::New<Company>();
    auto container = mrt::New<injection::Container>();
    container->Bind<Game::OfficeTable>().ToInstance(ModelTest::ShippedOfficeTable());
    c->containerAtCreation = container;
    c->InitOfficeLevels();
    ASSERT_EQ(c->officeLevels->Count(), 4);
    // The last row has price 0 and, as checked below, an empty description.
    const int64_t prices[4] = {80000, 500000, 1500000, 0};
    const double factors[4] = {0.3, 0.5, 1.3, 2.0};
    for (int i = 0; i < 4; ++i)
    {
        const auto& o = (*c->officeLevels)[i];
        EXPECT_EQ(o->level, i + 1);
        EXPECT_EQ(o->price, prices[i]);
        EXPECT_EQ(o->factor, factors[i]);
        EXPECT_TRUE(o->name);
        // Only the third row, index 2, has a textC; in the others it is null and not empty.
        EXPECT_EQ(o->textC != nullptr, i == 2);
    }
    EXPECT_EQ((*c->officeLevels)[3]->description->ToUtf8(), "");
}

TEST_F(CompanyTest, OfficeLevelsWithoutAnOfficeTableAreAnErrorNamingTheFile)
{
    // This company has no container, so the office table cannot be found.
    auto c = mrt::New<Company>();
    try
    {
        c->InitOfficeLevels();
        FAIL() << "no error";
    }
    catch (const mrt::Thrown<mrt::InvalidOperationException>& e)
    {
        EXPECT_NE(e.Get()->GetMessage()->ToUtf8().find("settings/OfficeTable.json"), std::string::npos);
    }
    // The failed call leaves the list empty, with no partly filled rows behind.
    EXPECT_EQ(c->officeLevels->Count(), 0);
}

TEST_F(CompanyTest, CashChangesAlwaysAndIsLoggedOnlyWithALabel)
{
    auto c = mrt::New<Company>();
    // An empty label and a null one both change the cash without a log entry: 500 + 20 = 520. The
    // labelled change below gives 520 - 75.5 = 444.5 and the only entry.
    c->AdjustCash(500, mrt::Str(""));
    c->AdjustCash(20, nullptr);
    EXPECT_EQ(c->cash, 520);
    EXPECT_EQ(c->cashLog->Count(), 0);
    c->AdjustCash(-75.5, mrt::Str("rent"));
    EXPECT_EQ(c->cash, 444.5);
    ASSERT_EQ(c->cashLog->Count(), 1);
    EXPECT_EQ((*c->cashLog)[0]->amount, -75.5);
    EXPECT_EQ((*c->cashLog)[0]->label->ToUtf8(), "rent");
}

TEST_F(CompanyTest, TheAudienceNeverFallsBelowZero)
{
    auto c = mrt::New<Company>();
    // The limit applies when a change is recorded: -150 against an audience of 100 is cut to -100.
    // Later gains count from the cut value, so +30 and +5 lead to -65 and not to -115.
    c->audience = 100;
    c->AddAudienceChange(-150);
    EXPECT_EQ(c->pendingAudienceChange, -100);
    c->AddAudienceChange(30);
    EXPECT_EQ(c->pendingAudienceChange, -70);
    c->AddAudienceChange(5);
    EXPECT_EQ(c->pendingAudienceChange, -65);

    // What the status display does when it shows the company.
    c->ApplyPendingAudienceChange();
    EXPECT_EQ(c->audience, 35);
    EXPECT_EQ(c->pendingAudienceChange, 0);
    // 35 + 2.9 is 37.9, which is stored as 37. The pending value is then set to 0, so the lost 0.9
    // does not carry over to the next change.
    c->AddAudienceChange(2.9);
    c->ApplyPendingAudienceChange();
    EXPECT_EQ(c->audience, 37) << "the change is truncated";
    EXPECT_EQ(c->pendingAudienceChange, 0);
    // Against the current audience of 37 the change is held to what brings it to exactly 0.
    c->AddAudienceChange(-1000);
    c->ApplyPendingAudienceChange();
    EXPECT_EQ(c->audience, 0);
}

TEST_F(CompanyTest, ANewProjectTakesTheBonusesANumberedNameAndACopyOfTheTags)
{
    mrt::Ref<Company> c = world.NewCompany();
    c->AddProjectBonus(7);
    EXPECT_FALSE(c->currentProject) << "no project: nothing happens";

    // Three released games give the new project a name that ends in 4.
    for (int i = 0; i < 3; ++i)
        c->releasedGames->Add(Released(i));
    c->carriedBonus = 10.0;
    c->progress->bonusPool = 4;
    c->progress->projectTags->Set(mrt::Str("k"), mrt::Str("v"));
    (*c->staff)[0]->condition->workload = {};

    mrt::Ref<GameProject> p = c->CreateGameProject();
    // The method returns the project and also makes it the company's current one; both refer to
    // the same object.
    EXPECT_EQ(c->currentProject.Get(), p.Get());
    // 10.0 carried plus 4 from the pool is 14. Creating the project also empties the pool and
    // leaves a carried bonus of 3, so a second project would not receive the same 14.
    EXPECT_EQ(p->bonus, 14) << "the carried bonus and the pool";
    EXPECT_TRUE(c->carriedBonus == 3.0);
    EXPECT_EQ(c->progress->bonusPool, 0);
    ASSERT_TRUE(p->name);
    EXPECT_EQ(p->name->ToUtf8().back(), '4');
    EXPECT_TRUE(p->id && p->id->Length() == 36);
    // The workload was emptied before the call, so the 0.0 is a value the project's creation has
    // set.
    EXPECT_TRUE((*c->staff)[0]->condition->workload == 0.0);
    EXPECT_TRUE(p->configuration) << "the factory injected the project";

    // The tags are a copy both ways.
    c->progress->projectTags->Set(mrt::Str("later"), mrt::Str("x"));
    // The tag added to the company after the project was created does not reach it; the project
    // still has only "k".
    EXPECT_EQ(p->details->tags->Count(), 1);
    // Now that there is a current project the same call takes effect: 14 + 2 = 16.
    c->AddProjectBonus(2);
    EXPECT_EQ(p->bonus, 16);
}

TEST_F(CompanyTest, RankingSortsACopyHighestFirst)
{
    auto c = mrt::New<Company>();
    // The scores are added out of order, so neither the order of insertion nor its reverse would
    // pass as the ranking.
    for (double s : {2.0, 9.0, 5.0})
        c->releasedGames->Add(Released(s));
    mrt::Ref<Company::Projects> ranked = c->GetGamesByRank();
    ASSERT_EQ(ranked->Count(), 3);
    EXPECT_EQ((*ranked)[0]->salesScore, 9);
    EXPECT_EQ((*ranked)[2]->salesScore, 2);
    EXPECT_EQ((*c->releasedGames)[0]->salesScore, 2) << "the company's own list keeps its order";
    EXPECT_EQ((*c->releasedGames)[1]->salesScore, 9);
}

TEST_F(CompanyTest, UnfollowedGamesAreThoseNoGameNamesAsItsPredecessor)
{
    auto c = mrt::New<Company>();
    // b names a as its predecessor, so a has been followed and only b, which no game names, is
    // left.
    auto a = Released(1);
    a->id = mrt::Str("a");
    auto b = Released(1);
    b->id = mrt::Str("b");
    b->predecessorId = mrt::Str("a");
    c->releasedGames->Add(a);
    c->releasedGames->Add(b);
    auto left = c->GetUnfollowedGames();
    ASSERT_EQ(left->Count(), 1);
    EXPECT_EQ((*left)[0].Get(), b.Get());
    EXPECT_EQ(c->FindGameById(mrt::Str("b")).Get(), b.Get());
    // Ids are compared with regard to case, so "B" does not find "b", and an unknown id gives
    // null.
    EXPECT_FALSE(c->FindGameById(mrt::Str("B")));
}

TEST_F(CompanyTest, WeeksTurnIntoDatesOfFourWeeksAndTwelveMonths)
{
    // A year has 48 weeks and all three parts of a date count from 1. For 103 weeks: 2 full years
    // make year 3, the 7 weeks left hold one full month, so month 2, and the 3 weeks after it make
    // week 4. Fractions are cut, so 3.9 is still week 4. For -5 the year is 0, the month -1 and
    // the week 0.
    struct Case
    {
        double weeks;
        int y, m, w;
    };
    for (const Case& k : {Case{0, 1, 1, 1}, Case{3.9, 1, 1, 4}, Case{4, 1, 2, 1}, Case{47, 1, 12, 4}, Case{47.99, 1, 12, 4},
                          Case{48, 2, 1, 1}, Case{103, 3, 2, 4}, Case{4799, 100, 12, 4}, Case{1e6, 20834, 5, 1},
                          // Before the first week the remainders keep the sign of the count.
                          Case{-0.5, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{-5, 0, -1, 0}})
    {
        mrt::Ref<Game::GameDate> d = Company::WeeksToDate(k.weeks);
        EXPECT_EQ(d->year, k.y) << k.weeks;
        EXPECT_EQ(d->month, k.m) << k.weeks;
        EXPECT_EQ(d->week, k.w) << k.weeks;
    }
}

TEST_F(CompanyTest, DateComparisonsIncludeTheDayItself)
{
    auto c = mrt::New<Company>();
    // The date itself counts for both methods, so HasReached and IsNotAfter are both true for
    // 3/2/4. On other dates exactly one of them holds.
    c->week = 103.5; // 3/2/4
    EXPECT_TRUE(c->HasReached(3, 2, 4));
    EXPECT_TRUE(c->IsNotAfter(3, 2, 4));
    EXPECT_FALSE(c->HasReached(3, 3, 1));
    EXPECT_TRUE(c->IsNotAfter(3, 3, 1));
    EXPECT_FALSE(c->IsNotAfter(2, 12, 4));
    EXPECT_TRUE(c->HasReached(2, 12, 4));
    EXPECT_FALSE(c->HasReached(4, 1, 1));
    EXPECT_NE(c->get_CurrentDate().Get(), c->get_CurrentDate().Get()) << "a new date each time";
}

TEST_F(CompanyTest, NextRandomCountsEachDrawOfTheCompanysGenerator)
{
    auto c = mrt::New<Company>();
    c->random = mrt::New<Game::MersenneTwister>(uint64_t{1234});
    // The twin has the same seed and is drawn from directly, so equal values show that NextRandom
    // passes on one draw per call and only adds the counting.
    auto twin = mrt::New<Game::MersenneTwister>(uint64_t{1234});
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(c->NextRandom(), twin->NextDouble());
        EXPECT_EQ(c->randomDraws, i);
    }
}

TEST_F(CompanyTest, EachResearchTestReadsItsDesignatedItem)
{
    mrt::Ref<Company> c = world.NewCompany();
    mrt::Ref<Game::GameDataRegistry>& d = world.data;
    // These point to the registry's own fields, so the loop below can put new items into them. The
    // order has to match the table of methods, since item i is checked against test i.
    mrt::Ref<Game::ResearchItem>* slots[8] = {&d->AdvancedDevelopmentItem, &d->ExpoPavilionItem, &d->TeamLeadsItem,
                                              &d->MarketingDepartmentItem, &d->LargeProjectsItem, &d->ServiceGamesItem,
                                              &d->CloudSavesItem,          &d->EngineLicencesItem};
    bool (Company::*tests[8])() const = {&Company::HasResearchedAdvancedDevelopment, &Company::HasResearchedExpoPavilion,
                                         &Company::HasResearchedTeamLeads,           &Company::HasResearchedMarketingDepartment,
                                         &Company::HasResearchedLargeProjects,       &Company::HasResearchedServiceGames,
                                         &Company::HasResearchedCloudSaves,          &Company::HasResearchedEngineLicences};
    // Each slot gets an item of its own; a shared one would make several tests true at once.
    for (auto* slot : slots)
        *slot = mrt::New<Game::ResearchItem>();
    for (int i = 0; i < 8; ++i)
    {
        c->researched->Clear();
        c->researched->Add(*slots[i]);
        // Every item is tried with every test, 64 pairs, and only the matching pair may be true. A
        // method that reads another's slot fails twice, once for each item.
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ((c.Get()->*tests[j])(), i == j) << "item " << i << " test " << j;
    }
}

}  // namespace CompanyTestsFile
