/*
 * Checks single game projects: how they load from a save record, which ids they resolve or refuse,
 * how milestones are asked for and how the record passes through JSON. The fixture fills the
 * world's platform catalogue and research items, and GameProject::Load resolves the ids of a
 * record against them and against the company passed in. Milestone tests set an answer in the
 * world and then read its counter, so they see whether a question was asked as well as what came
 * back. Projects made without a company stay free of ids and bonuses, which suits the tests of
 * plain calculations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"

// This file's own names: its test program compiles as one unit.
namespace GameProjectTestsFile
{

using Game::Company;
using Game::GameProject;
using Game::GameProjectSaveRecord;

namespace
{
    class GameProjectTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;

        // The platform goes into the world's catalogue, so a record can name it by id without the
        // company owning it.
        mrt::Ref<Game::Platform> AddPlatform(const char* id)
        {
            auto p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            world.platforms->all->Add(p);
            return p;
        }
        // The item is returned so that a test can check that a loaded project refers to this very
        // object and not to a copy.
        mrt::Ref<Game::ResearchItem> AddItem(const char* id)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            world.data->researchItems->Add(item);
            return item;
        }
    };
}

TEST_F(GameProjectTest, AProjectWithoutACompanyHasNoIdAndTakesNoBonus)
{
    auto c = mrt::New<Company>();
    // The company has a bonus to give but is not passed to the project, so the project's bonus
    // stays 0 and the 9.0 is left untouched.
    c->carriedBonus = 9.0;
    auto p = mrt::New<GameProject>();
    EXPECT_FALSE(p->id);
    EXPECT_EQ(p->bonus, 0);
    EXPECT_TRUE(c->carriedBonus == 9.0);
    EXPECT_EQ(p->multiplier, 1.0);
    EXPECT_TRUE(p->details && p->details->contributions && p->details->milestoneFlags);
}

TEST_F(GameProjectTest, LoadingResolvesIdsDropsWhatIsGoneAndEndsSalesAtTheLimit)
{
    mrt::Ref<Company> c = world.NewCompany();
    // A null record yields a null project and no exception.
    EXPECT_FALSE(GameProject::Load(nullptr, c, world.container));

    AddPlatform("p1");
    // This platform is known only through the company's own list, so its id resolves only if the
    // loader searches that list as well as the catalogue.
    auto own = mrt::New<Game::Platform>();
    own->id = mrt::Str("own");
    c->ownPlatforms->Add(own);
    auto r = mrt::New<GameProjectSaveRecord>();
    r->id = mrt::Str("");
    r->genreId = mrt::Str("adventure");
    // An unknown genre id is dropped and leaves the genre null, unlike an unknown platform id,
    // which is refused.
    r->secondGenreId = mrt::Str("no-such-genre");
    r->platformIds = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("p1"), mrt::Str("own")});
    r->unitsSold = 500;
    r->unitsLimit = 500;
    r->salesScore = 3;
    r->multiplier = 1.5;

    mrt::Ref<GameProject> p = GameProject::Load(r, c, world.container);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->id);
    EXPECT_EQ(p->id->Length(), 36) << "an empty saved id gets a new GUID text";
    EXPECT_EQ(p->genre.Get(), world.genres->genre3.Get());
    EXPECT_FALSE(p->secondGenre);
    // Catalogue platforms first, then the company's own.
    ASSERT_EQ(p->platforms->Count(), 2);
    EXPECT_EQ((*p->platforms)[0]->id->ToUtf8(), "p1");
    EXPECT_EQ((*p->platforms)[1].Get(), own.Get());
    EXPECT_FALSE(p->salesEnded) << "units at their limit still await the weekly end of the sales";
    // The record sets no salesScoreUnit, so the 2.0 is calculated during the load. With the score
    // of 3 the revenue of 6.0 matches 3 x 2.0.
    EXPECT_EQ(p->salesScoreUnit, 2.0) << "recomputed by the sales rules";
    EXPECT_EQ(p->totalRevenue, 6.0);
    EXPECT_FALSE(p->features) << "a record without features leaves none";

    // Sold and limit are equal again, this time at 0. Neither case sets salesEnded; only the saved
    // flag does, as the last load shows.
    r->unitsSold = 0;
    r->unitsLimit = 0;
    r->id = mrt::Str("kept");
    mrt::Ref<GameProject> q = GameProject::Load(r, c, world.container);
    EXPECT_FALSE(q->salesEnded) << "no sales is not the end of the sales";
    r->salesEnded = true;
    EXPECT_TRUE(GameProject::Load(r, c, world.container)->salesEnded);
    EXPECT_EQ(q->id->ToUtf8(), "kept");
}

TEST_F(GameProjectTest, APlatformIdTheGameDoesNotKnowIsRefusedNamingTheMember)
{
    // The platform list has one good id and one unknown id. A single unknown id is enough to
    // refuse the whole record, and the message names the member and the id.
    mrt::Ref<Company> c = world.NewCompany();
    AddPlatform("p1");
    auto r = mrt::New<GameProjectSaveRecord>();
    r->genreId = mrt::Str("adventure");
    r->platformIds = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("p1"), mrt::Str("gone")});
    try
    {
        GameProject::Load(r, c, world.container);
        ADD_FAILURE() << "a game on an unknown platform loaded";
    }
    catch (const mrt::Thrown<mrt::FormatException>& e)
    {
        EXPECT_NE(std::string(e.what()).find("GameProjectSaveRecord: platformIds names nothing the game knows: \"gone\""), std::string::npos) << e.what();
    }
}

TEST_F(GameProjectTest, ValuedResearchKeepsTheItemsOwnValueThroughASaveAndLoad)
{
    mrt::Ref<Company> c = world.NewCompany();
    mrt::Ref<Game::ResearchItem> item = AddItem("r1");
    // The value belongs to the shared item and not to the project, so the record has to copy it
    // from there when it is saved.
    item->SavedValue = 42.5;
    auto p = mrt::New<GameProject>();
    p->valuedResearch = mrt::List<mrt::Ref<Game::ResearchItem>>::From({item});
    mrt::Ref<GameProjectSaveRecord> r = p->ToSaveData();
    ASSERT_EQ(r->valuedResearch->Count(), 1);
    EXPECT_EQ((*r->valuedResearch)[0]->value, 42.5);

    mrt::Ref<GameProject> loaded = GameProject::Load(r, c, world.container);
    ASSERT_EQ(loaded->valuedResearch->Count(), 1);
    // The loaded list holds the registry's own item, so a value written to it by the load would
    // change it for the whole company.
    EXPECT_EQ((*loaded->valuedResearch)[0].Get(), item.Get());
    EXPECT_EQ(item->SavedValue, 42.5) << "loading the project leaves the company's value";
}

TEST_F(GameProjectTest, TheTopMilestoneIsAskedOnlyAtAPerfectScore)
{
    mrt::Ref<Company> c = world.NewCompany();
    auto p = mrt::New<GameProject>(c);
    world.container->Inject(p);
    // The history needs entries before a milestone is considered; each one stands for an addition
    // to the sales history, and its value plays no part in the checks here.
    for (int i = 0; i < 8; ++i)
        p->salesHistory->Add(1);
    // The answer is ready from the start, so the empty result at 9.5 comes from the score and not
    // from a missing answer; the counter of 0 confirms that nothing was asked.
    world.milestones->answers[4] = 77.0;
    p->details->milestoneCount = 2;

    p->score = 9.5; // tier 2, which reaches the count, but not a 10
    EXPECT_FALSE(p->CheckSalesMilestones().HasValue());
    EXPECT_EQ(world.milestones->asked[4], 0);

    p->score = 10;
    EXPECT_TRUE(p->CheckSalesMilestones() == 77.0);
    EXPECT_EQ(world.milestones->asked[4], 1);
    // A milestone that was met raises the count from 2 to 3 and sets its flag. The second call
    // then returns nothing, and the counter stays at 1.
    EXPECT_EQ(p->details->milestoneCount, 3);
    EXPECT_TRUE(p->details->milestoneFlagB);
    EXPECT_FALSE(p->CheckSalesMilestones().HasValue()) << "once";
    EXPECT_EQ(world.milestones->asked[4], 1);
}

TEST_F(GameProjectTest, TheTopHitEventIsAskedForAGameTheReviewMarkedATopHit)
{
    mrt::Ref<Company> c = world.NewCompany();
    auto p = mrt::New<GameProject>(c);
    world.container->Inject(p);
    for (int i = 0; i < 4; ++i)
        p->salesHistory->Add(1);
    // As the answer is already set, the first call shows that a project without the TopHit mark is
    // not even asked about. Only the mark changes between the two calls.
    world.milestones->answers[3] = 5.0;
    EXPECT_FALSE(p->CheckSalesMilestones().HasValue());
    EXPECT_EQ(world.milestones->asked[3], 0);
    p->details->TopHit = true;
    EXPECT_TRUE(p->CheckSalesMilestones() == 5.0);
    EXPECT_EQ(world.milestones->asked[3], 1);
}

TEST_F(GameProjectTest, TheSaveRecordRoundTripsThroughJsonInDeclaredOrder)
{
    mrt::Ref<Company> c = world.NewCompany();
    auto p = mrt::New<GameProject>(c);
    world.container->Inject(p);
    p->name = mrt::Str("Quest");
    p->genre = world.genres->genre1;
    // 2^60 + 3 is beyond the 2^53 up to which a double holds every integer, so the last digits
    // survive only if the figure stays a 64-bit integer throughout.
    p->previousFigure = (int64_t(1) << 60) + 3;
    p->figureA = std::numeric_limits<double>::quiet_NaN();
    p->weekExtra = 2.5;
    // A zero extraFigure is expected as null in the text below, while the weekExtra of 2.5 comes
    // back as a value.
    p->extraFigure = 0.0;
    // "z" is added before "a", so the text shows whether the table keeps its order of insertion or
    // sorts its keys.
    p->details->contributions->Set(mrt::Str("z"), 1.0);
    p->details->contributions->Set(mrt::Str("a"), 2.0);
    auto feature = mrt::New<Game::ResearchItem>();
    feature->Id = mrt::Str("f1");
    feature->Level = 4;
    p->features->Add(feature);

    jsonser::JsonSerializer s;
    const std::string text = s.Serialize(p->ToSaveData());
    // rfind with position 0 can match only at the start, so this tests the beginning of the text
    // and with it the order of the first members.
    EXPECT_EQ(text.rfind(R"({"salesScore":0.0,"bugs":0,"extraFigure":null,"totalCost":0.0,"unitsSold":0.0,"previousFigure":1152921504606846979,)", 0), 0u)
        << text;
    EXPECT_NE(text.find(R"("figureA":"NaN")"), std::string::npos);
    EXPECT_NE(text.find(R"("contributions":{"z":1.0,"a":2.0})"), std::string::npos);
    EXPECT_NE(text.find(R"("secondGenreId":null)"), std::string::npos);
    EXPECT_LT(text.find("\"flagC\""), text.find("\"counterE\""));

    auto back = mrt::Cast<GameProjectSaveRecord>(s.Deserialize(text, mrt::TypeOf<GameProjectSaveRecord>::Get()));
    ASSERT_TRUE(back);
    // Writing the parsed record again has to give the same text, which covers members that are not
    // checked one by one below.
    EXPECT_EQ(s.Serialize(back), text);
    mrt::Ref<GameProject> q = GameProject::Load(back, c, world.container);
    EXPECT_EQ(q->name->ToUtf8(), "Quest");
    EXPECT_EQ(q->previousFigure, p->previousFigure);
    // NaN is not equal to itself, so a plain comparison would fail even after a correct load.
    EXPECT_TRUE(std::isnan(q->figureA));
    EXPECT_TRUE(q->weekExtra == 2.5);
    EXPECT_EQ(q->genre.Get(), world.genres->genre1.Get());
    ASSERT_EQ(q->features->Count(), 1);
    EXPECT_NE((*q->features)[0].Get(), feature.Get()) << "features come back as new items";
    EXPECT_EQ((*q->features)[0]->get_BasePrice(), 30000);
}

TEST_F(GameProjectTest, ContributionSharesAndGenreText)
{
    auto p = mrt::New<GameProject>();
    auto member = mrt::New<Game::Character>();
    member->id = mrt::Str("m");
    // A total of 0 gives a share of 0 and avoids a division by zero; a member missing from the
    // table also has 0. With an entry of 1.0 and a total of 4 the share is 0.25.
    EXPECT_EQ(p->GetContributionShare(member), 0) << "a total of 0";
    p->details->contributionTotal = 4;
    EXPECT_EQ(p->GetContributionShare(member), 0) << "not in the table";
    p->details->contributions->Set(mrt::Str("m"), 1.0);
    EXPECT_EQ(p->GetContributionShare(member), 0.25);

    // Only the first genre is set, so the text is just that genre's display name.
    p->genre = world.genres->genre0;
    EXPECT_EQ(p->GetGenreText()->ToUtf8(), world.genres->genre0->get_DisplayName()->ToUtf8());
}

}  // namespace GameProjectTestsFile
