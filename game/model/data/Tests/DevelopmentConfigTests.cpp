/*
 * Checks how a development configuration collects its items, finds them by key, rates them for a
 * project and applies them to a company. The first tests fill bare configurations with keyed items
 * and compare the lists and lookups that come back, before and after the inputs change. Static
 * rules such as the repeat factor are checked on plain numbers. The later tests share one prepared
 * world in which company, project, topic and genres already belong together, so a rating there
 * draws on all of them. Many expected values are written as formulas, so that a failing term can
 * be traced to its rule.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/Topic.h"

// This file's own names: its test program compiles as one unit.
namespace DevelopmentConfigTestsFile
{

using Game::DevelopmentConfig;

namespace
{
    class DevelopmentConfigTest : public EngineTest::EngineFixture
    {
    protected:
        // Sets the key alone, which is enough for grouping and lookup. Tests that rate or apply
        // items need weights and a kind as well and use ItemWorld::Add instead.
        static mrt::Ref<Game::ConfigurationItem> Item(const char* key)
        {
            auto i = mrt::New<Game::ConfigurationItem>();
            i->id = mrt::Str(key);
            return i;
        }
    };
}

TEST_F(DevelopmentConfigTest, GroupsAndLookupsFollowTheStageOrder)
{
    auto config = mrt::New<DevelopmentConfig>();
    config->stage1Items->Add(Item("a"));
    config->stage2Items->Add(Item("b"));
    config->stage3Items->Add(Item("c"));
    config->stage3Items->Add(Item("d"));
    config->extraItems->Add(Item("e"));
    config->singleItemA = Item("f");
    // Repeats the key of the stage 2 item on purpose, so that the lookup below has two candidates
    // to choose from.
    config->singleItemB = Item("b");

    // Joins the keys in list order, so one string comparison covers content, order and length
    // together. A null item would show as "-".
    auto keys = [](const mrt::Ref<DevelopmentConfig::ItemList>& l) {
        std::string s;
        for (const auto& i : *l)
            s += i ? i->id->ToUtf8() : "-";
        return s;
    };
    EXPECT_EQ(keys(config->GetStageItems()), "abcd");
    // The whole list is the stage items, then the extra items, then the two single items. The
    // second "b" stays in it, as duplicate keys are not merged.
    EXPECT_EQ(keys(config->GetAllItems()), "abcdefb");
    EXPECT_EQ(config->GetAllItems().Get(), config->GetAllItems().Get()) << "the cache list itself";
    EXPECT_EQ(keys(config->GetAllItems()), "abcdefb") << "refilled, not appended";
    // Both b items are in the whole list; the one from stage 2 comes before singleItemB and wins.
    EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), (*config->stage2Items)[0].Get()) << "the first match";
    EXPECT_FALSE(config->FindItem(mrt::Str("z")));

    EXPECT_EQ(keys(config->GetStageGroup(0)), "a");
    EXPECT_EQ(keys(config->GetStageGroup(1)), "b");
    EXPECT_EQ(keys(config->GetStageGroup(2)), "cd");
    // Indexes other than 0 and 1 fall through to the third group, even 5 and -1, instead of
    // failing.
    EXPECT_EQ(keys(config->GetStageGroup(5)), "cd");
    EXPECT_EQ(keys(config->GetStageGroup(-1)), "cd");
    // The group is handed out as a copy, so a caller that edits it leaves stage3Items as it was.
    // The whole list differs here: it is the kept list itself.
    EXPECT_NE(config->GetStageGroup(2).Get(), config->stage3Items.Get()) << "a new list";
}

// The lists are kept between calls; every way their inputs change is seen.
TEST_F(DevelopmentConfigTest, KeptListsFollowEveryChangeOfTheirInputs)
{
    // Unlike the helper in the test above, this one also accepts an item whose key is null and
    // shows it as "-".
    auto keys = [](const mrt::Ref<DevelopmentConfig::ItemList>& l) {
        std::string s;
        for (const auto& i : *l)
            s += i && i->id ? i->id->ToUtf8() : "-";
        return s;
    };
    // One way to change a configuration, with the keys expected afterwards in the stage list and
    // in the whole list. The change text only labels a failure.
    struct Case
    {
        const char* change;
        mrt::Function<void(DevelopmentConfig&)> apply;
        const char* stages;
        const char* all;
    };
    // Each row starts from a in stage 1, b in stage 2 and c and d as the single items, hence "ab"
    // and "abcd" when nothing changes. An x added to stage 3 lands behind b but ahead of c, giving
    // "abxcd"; an e in the extra group comes after the stages, giving "abecd".
    const Case cases[] = {
        {"nothing", [](DevelopmentConfig&) {}, "ab", "abcd"},
        {"an item added to a group", [](DevelopmentConfig& c) { c.stage3Items->Add(Item("x")); }, "abx", "abxcd"},
        {"an item taken out", [](DevelopmentConfig& c) { c.stage1Items->RemoveAt(0); }, "b", "bcd"},
        {"a group replaced", [](DevelopmentConfig& c) { c.stage2Items = DevelopmentConfig::ItemList::From({Item("y"), Item("z")}); }, "ayz", "ayzcd"},
        {"the further group replaced", [](DevelopmentConfig& c) { c.extraItems = DevelopmentConfig::ItemList::From({Item("e")}); }, "ab", "abecd"},
        {"a single item replaced", [](DevelopmentConfig& c) { c.singleItemB = Item("s"); }, "ab", "abcs"},
        {"the handed-out lists changed", [](DevelopmentConfig& c) { c.stageItemsCache->Clear(); c.allItemsCache->Add(Item("q")); }, "ab", "abcd"},
        {"the kept lists replaced", [](DevelopmentConfig& c) { c.allItemsCache = mrt::New<DevelopmentConfig::ItemList>(); }, "ab", "abcd"},
    };
    for (const Case& k : cases)
    {
        // A new configuration for each row keeps one change from leaking into the next.
        auto config = mrt::New<DevelopmentConfig>();
        config->stage1Items->Add(Item("a"));
        config->stage2Items->Add(Item("b"));
        config->singleItemA = Item("c");
        config->singleItemB = Item("d");
        // Fills the kept lists before the change. Without this call there would be nothing out of
        // date to notice, and the rows would only test a first build.
        config->GetAllItems();
        k.apply(*config);
        EXPECT_EQ(keys(config->GetStageItems()), k.stages) << k.change;
        EXPECT_EQ(keys(config->GetAllItems()), k.all) << k.change;
        // Asked again because building the whole list must leave the stage list with the stage
        // items alone.
        EXPECT_EQ(keys(config->GetStageItems()), k.stages) << k.change << " (after the whole list)";
    }

    // A key changed after the lookup table was built: found under its new key, not its old one.
    auto config = mrt::New<DevelopmentConfig>();
    config->stage1Items->Add(Item("a"));
    config->stage2Items->Add(Item("b"));
    // The first lookup builds the table under the old keys. The key is then changed on the item
    // itself, so no list changes its length or its elements.
    ASSERT_TRUE(config->FindItem(mrt::Str("a")));
    (*config->stage1Items)[0]->id = mrt::Str("b");
    EXPECT_FALSE(config->FindItem(mrt::Str("a")));
    // Both items now carry the key b, and the stage 1 item wins by its place in the order.
    EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), (*config->stage1Items)[0].Get()) << "the first match";
    (*config->stage1Items)[0]->id = mrt::Str("n");
    // With the first item renamed again, b must lead back to the stage 2 item, which the earlier
    // duplicate had hidden.
    EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), (*config->stage2Items)[0].Get());
    EXPECT_EQ(config->FindItem(mrt::Str("n")).Get(), (*config->stage1Items)[0].Get());
    // A null key finds nothing and does not throw.
    EXPECT_FALSE(config->FindItem(nullptr));
}

// A hold checks the items once; each new hold, and every read outside one, checks them again.
TEST_F(DevelopmentConfigTest, SteadyReadsCheckTheItemsOnceAndEachNewHoldAgain)
{
    auto config = mrt::New<DevelopmentConfig>();
    config->stage1Items->Add(Item("a"));
    config->stage2Items->Add(Item("b"));
    // The items are held directly, because their keys change below and a lookup could no longer
    // serve to name them.
    const mrt::Ref<Game::ConfigurationItem> a = (*config->stage1Items)[0];
    const mrt::Ref<Game::ConfigurationItem> b = (*config->stage2Items)[0];
    {
        const DevelopmentConfig::SteadyReads hold(config);
        // The first pass includes the check that the hold makes, the second reads after it. Both
        // must give the same answers, also for the key z that no item has.
        for (int read = 0; read < 2; ++read)
        {
            EXPECT_EQ(config->FindItem(mrt::Str("a")).Get(), a.Get()) << read;
            EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), b.Get()) << read;
            EXPECT_FALSE(config->FindItem(mrt::Str("z"))) << read;
        }
    }
    // Changed while no hold is open, so the next hold has to pick it up. From here on both items
    // have the key b.
    a->id = mrt::Str("b");
    {
        // Holds may nest. The end of the inner one must not end the outer one, so the lookup after
        // the inner block is still a held read.
        const DevelopmentConfig::SteadyReads outer(config);
        {
            const DevelopmentConfig::SteadyReads inner(config);
            EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), a.Get()) << "a key changed between holds: the first match";
        }
        EXPECT_FALSE(config->FindItem(mrt::Str("a"))) << "still held by the outer hold";
    }
    // No hold is open at this point, so the very next lookup must see the new key and pass over a
    // to reach b.
    a->id = mrt::Str("n");
    EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), b.Get()) << "outside a hold every read checks";
    // Replaces the list object and drops item a with it, so its last key n must no longer be found
    // afterwards.
    config->stage1Items = DevelopmentConfig::ItemList::From({Item("m")});
    {
        const DevelopmentConfig::SteadyReads hold(config);
        EXPECT_EQ(config->FindItem(mrt::Str("m")).Get(), (*config->stage1Items)[0].Get()) << "a group replaced between holds";
        EXPECT_FALSE(config->FindItem(mrt::Str("n")));
    }
    // A hold on no configuration is allowed; both its construction here and its destruction at the
    // end of the test must do nothing harmful.
    const DevelopmentConfig::SteadyReads none(nullptr);
}

// The factor depends on how many features of the current project carry the same id: none gives
// 1.0, one gives 0.7, two or more give 0.3.
TEST_F(DevelopmentConfigTest, RepeatedUseInOneProjectStartsLower)
{
    auto company = mrt::New<Game::Company>();
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 1.0) << "no project";
    company->currentProject = mrt::New<Game::GameProject>();
    company->currentProject->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    // Records a use the way the factor reads it, as a research item with that id among the
    // project's features.
    auto use = [&](const char* id) {
        auto f = mrt::New<Game::ResearchItem>();
        f->Id = mrt::Str(id);
        company->currentProject->features->Add(f);
    };
    // A feature with another id does not count, so the factor for gfx stays at 1.0.
    use("sound");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 1.0);
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.7);
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.3);
    // A third use shows that 0.3 is the floor and the factor falls no further.
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.3);
}

TEST_F(DevelopmentConfigTest, ProgressAndSequelTerms)
{
    EXPECT_EQ(DevelopmentConfig::GetProgressTerm(0.7), 0);
    // The term peaks at 0 for a progress of 0.7 and is the same on both sides: 0.2 and 1.2 both
    // lie 0.5 away and both cost 0.25.
    EXPECT_DOUBLE_EQ(DevelopmentConfig::GetProgressTerm(0.2), -0.25);
    EXPECT_DOUBLE_EQ(DevelopmentConfig::GetProgressTerm(1.2), -0.25);

    struct Case
    {
        bool first, second, third;
        double total;
    };
    // All rows start from 100, so each total reads as a percentage. When first and second are both
    // true, the third flag makes no difference: 60 either way. With first and second false, the
    // third raises 120 to 124.
    const Case cases[] = {{true, true, false, 60}, {true, false, true, 120}, {false, false, true, 124},
                          {false, true, false, 110}, {false, false, false, 120}, {true, true, true, 60}};
    // The flags are printed as three digits, so a failure marked 010 points to the row with the
    // total 110.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DevelopmentConfig::AdjustForSequel(100, c.first, c.second, c.third), c.total)
            << c.first << c.second << c.third;
}

TEST_F(DevelopmentConfigTest, AMatrixEntryOfZeroKeepsTheItemsOwnWeight)
{
    // Rows stand for genres and columns for items. The entry 1e-300 is there to show that only an
    // exact zero means "no override"; a tiny value still replaces the weight.
    auto mp = mrt::New<Game::WeightMatrix>(std::initializer_list<std::initializer_list<double>>{{0.5, 0.0}, {0.0, 0.9}, {1e-300, 0.0}});
    Game::WeightMatrix& m = *mp;
    EXPECT_EQ(m.GetRowCount(), 3);
    const std::vector<double> own{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    // Column 0 holds 0.5, 0 and 1e-300: the first and third weights are replaced, the second keeps
    // 0.2. The matrix has three rows, so weights four to six stay as they are.
    EXPECT_EQ(DevelopmentConfig::ApplyOverrides(own, m, 0), (std::vector<double>{0.5, 0.2, 1e-300, 0.4, 0.5, 0.6}));
    EXPECT_EQ(DevelopmentConfig::ApplyOverrides(own, m, 1), (std::vector<double>{0.1, 0.9, 0.3, 0.4, 0.5, 0.6}));
    m.Set(0, 1, 0.7);
    EXPECT_EQ(m.Get(0, 1), 0.7);

    // A matrix made without values has no rows at all, which is an error and not the same as a
    // matrix full of zeros.
    auto noRows = mrt::New<Game::WeightMatrix>();
    EXPECT_THROW(DevelopmentConfig::ApplyOverrides(own, *noRows, 0), mrt::Thrown<mrt::NullReferenceException>);
}

namespace
{
    // A configuration in a model world: a project on the first genre with a
    // topic, and items whose weights differ by genre.
    struct ItemWorld
    {
        // Must stay the first member: the company is made from it, and members are initialised in
        // the order of their declaration.
        ModelTest::World world;
        mrt::Ref<Game::Company> company = world.NewCompany();
        mrt::Ref<DevelopmentConfig> config = mrt::New<DevelopmentConfig>();
        mrt::Ref<Game::GameProject> project;

        ItemWorld()
        {
            // The configuration uses the same genres as the project, so a genre's position means
            // the same weight in both.
            config->genres = world.genres;
            // A fixed seed makes the company's draws repeatable; a test can predict them with a
            // second generator seeded with 3.
            company->random = mrt::New<Game::MersenneTwister>(int32_t{3});
            project = company->CreateGameProject();
            project->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            // The topic fits the project's genre at 0.5 and the other five at 1, so a result that
            // took the wrong genre would be twice as large.
            project->topic->GenreFit = mrt::New<Game::GenreWeightTable>(0.5, 1, 1, 1, 1, 1);
            project->genre = world.genres->genre0;
        }
        // Adds an item to stage 1 with weights for the first two genres and 1 for the rest. The
        // order of the calls matters: the first item added is column 0 of a topic's override
        // matrix, the second is column 1.
        mrt::Ref<Game::ConfigurationItem> Add(const char* key, double first, double second, const char* kind = "plain")
        {
            auto i = mrt::New<Game::ConfigurationItem>();
            i->id = mrt::Str(key);
            i->kind = mrt::Str(kind);
            i->genreWeights = mrt::New<Game::GenreWeightTable>(first, second, 1, 1, 1, 1);
            config->stage1Items->Add(i);
            return i;
        }
    };
}

TEST_F(DevelopmentConfigTest, AnItemsGenreFitTakesTheTopicsOverridesOfItsStageColumn)
{
    ItemWorld w;
    auto a = w.Add("a", 0.6, 0.9);
    auto b = w.Add("b", 0.7, 0.8);
    EXPECT_DOUBLE_EQ(w.config->GetItemGenreFit(a, w.project.Get()), 0.6);
    w.project->secondGenre = w.world.genres->genre1;
    // With two genres the first counts double: (1.4 + 0.8) / 3, about 0.733.
    EXPECT_DOUBLE_EQ(w.config->GetItemGenreFitByKey(mrt::Str("b"), w.project.Get()), (2 * 0.7 + 0.8) / 3);

    // Column 1 is b's; a zero keeps the item's own weight.
    w.project->topic->overrideMatrix = mrt::New<Game::WeightMatrix>(std::initializer_list<std::initializer_list<double>>{{0.0, 1.0}, {0.2, 0.0}});
    // Column 1 reads 1.0 and 0.0, so b is rated with 1.0 and its own 0.8: 2.8 / 3. Column 0 reads
    // 0.0 and 0.2, so a keeps 0.6 and takes 0.2: 1.4 / 3.
    EXPECT_DOUBLE_EQ(w.config->GetItemGenreFit(b, w.project.Get()), (2 * 1.0 + 0.8) / 3);
    EXPECT_DOUBLE_EQ(w.config->GetItemGenreFit(a, w.project.Get()), (2 * 0.6 + 0.2) / 3);

    // An item without weights borrows those of the first item with its key.
    auto bare = mrt::New<Game::ConfigurationItem>();
    // Shares its key with a, which is column 0, but is another object. The result below uses a's
    // own 0.9 and not the override 0.2, so the column is found by object and not by key.
    bare->id = mrt::Str("a");
    EXPECT_DOUBLE_EQ(w.config->GetItemGenreFit(bare, w.project.Get()), (2 * 0.6 + 0.9) / 3) << "not a stage item: no overrides";

    // A matrix that lost its rows is reported in the log and then thrown on, rather than taken as
    // having no overrides.
    w.project->topic->overrideMatrix->rows = nullptr;
    EXPECT_THROW(w.config->GetItemGenreFit(b, w.project.Get()), mrt::NullReferenceException::Throwable);
    EXPECT_TRUE(Logged("override matrix has no rows"));
}

TEST_F(DevelopmentConfigTest, TheFactorOfAFixedKindIsOneAndOtherwiseExperienceTimesFit)
{
    ItemWorld w;
    auto a = w.Add("a", 0.6, 0.9);
    a->experience = 350; // level 2
    // Its weights of 0.1 would pull the factor far below 1 if they were read, so the exact 1.0
    // below shows that the kind decides first.
    w.Add("fixed", 0.1, 0.1, "fixed_a");
    // Level 2 gives a bonus of 1.05, and the fit for the project's only genre is 0.6, which makes
    // 0.63.
    EXPECT_DOUBLE_EQ(w.config->GetItemFactor(w.company.Get(), mrt::Str("a")), 1.05 * 0.6);
    EXPECT_EQ(w.config->GetItemFactor(w.company.Get(), mrt::Str("fixed")), 1.0);
    // An unknown key throws here, whereas ApplyItem only logs it and returns.
    EXPECT_THROW(w.config->GetItemFactor(w.company.Get(), mrt::Str("none")), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(mrt::New<Game::ExperienceLevels>()->GetItemLevel(a), 2);
}

TEST_F(DevelopmentConfigTest, UsingAnItemPaysForItAddsItsValueAndRecordsTheUse)
{
    ItemWorld w;
    auto a = w.Add("a", 0.6, 0.9);
    a->name = mrt::Str("Better Graphics");
    a->cost = 1500;
    a->baseValue = 10;
    // Chosen so that the progress term is 0 and drops out of the expected bonus.
    w.world.director->progress = 0.7;
    const double cash = w.company->cash;
    // Repeats the first draw of the company's generator from the same seed. It matches only as
    // long as ApplyItem makes the first draw, so another draw before it would break the expected
    // bonus.
    const double draw = mrt::New<Game::MersenneTwister>(int32_t{3})->NextDouble();

    w.config->ApplyItem(w.company.Get(), mrt::Str("a"));
    // Repeat 1.0, progress term 0, level 1, base 10 / 5, topic fit 0.5.
    const double o = 1.0 * 1 * 2 * 100 * 0.5;
    // Nine tenths of the value are certain and one tenth is drawn: o is 100, so a draw of 0.25
    // would give floor(90 + 2.5) = 92.
    EXPECT_EQ(w.project->bonus, std::floor(o * 0.9 + draw * o * 0.1));
    EXPECT_EQ(w.project->totalCost, 1500);
    EXPECT_EQ(w.company->cash, cash - 1500);
    ASSERT_GT(w.company->cashLog->Count(), 0);
    // The newest entry of the cash log carries the item's name, not its key.
    EXPECT_EQ((*w.company->cashLog)[w.company->cashLog->Count() - 1]->label->ToUtf8(), "Better Graphics");
    ASSERT_EQ(w.project->features->Count(), 1);
    EXPECT_EQ((*w.project->features)[0]->Id->ToUtf8(), "a");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(w.company.Get(), mrt::Str("a")), 0.7) << "the next use starts lower";

    // An unknown key must leave the bonus as it was and leave a line in the log that names the
    // key.
    const double bonus = w.project->bonus;
    w.config->ApplyItem(w.company.Get(), mrt::Str("unknown"));
    EXPECT_EQ(w.project->bonus, bonus);
    EXPECT_TRUE(Logged("there is no configuration item 'unknown'"));
}

TEST_F(DevelopmentConfigTest, TheMarketFitFallsWithEachRecentGameThatUsedTheArea)
{
    ItemWorld w;
    auto area = w.Add("graphics", 1, 1);
    auto fixed = w.Add("engine", 1, 1, "fixed_b");
    // An area that no released game used has the top fit of 1.2; each recent use takes 0.08 off.
    EXPECT_DOUBLE_EQ(w.config->GetMarketFit(w.company.Get(), area.Get()), 1.2);
    for (int i = 0; i < 7; ++i)
    {
        auto game = w.company->CreateGameProject();
        // The first game goes without the feature, so after three games only two uses count: 1.2 -
        // 0.16 = 1.04.
        if (i != 0)
        {
            auto feature = mrt::New<Game::ResearchItem>();
            // The use is matched by the feature's category against the item's key; the feature's
            // id stays unset.
            feature->Category = mrt::Str("graphics");
            game->features->Add(feature);
        }
        w.company->releasedGames->Add(game);
        if (i == 2)
        {
            EXPECT_DOUBLE_EQ(w.config->GetMarketFit(w.company.Get(), area.Get()), 1.2 - 2 * 0.08);
        }
    }
    // Six of the seven games used the area. Counting them all would give 0.72, while the last five
    // give 1.2 - 0.4 = 0.8.
    EXPECT_DOUBLE_EQ(w.config->GetMarketFit(w.company.Get(), area.Get()), 0.8) << "only the last five count";
    // No game used engine either, so without its fixed kind it would get 1.2 and not 1.0.
    EXPECT_EQ(w.config->GetMarketFit(w.company.Get(), fixed.Get()), 1.0);
}

}  // namespace DevelopmentConfigTestsFile
