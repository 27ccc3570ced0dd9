#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ResearchItem.h"

using Game::DevelopmentConfig;

namespace
{
    class DevelopmentConfigTest : public EngineTest::EngineFixture
    {
    protected:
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
    config->singleItemB = Item("b");

    auto keys = [](const mrt::Ref<DevelopmentConfig::ItemList>& l) {
        std::string s;
        for (const auto& i : *l)
            s += i ? i->id->ToUtf8() : "-";
        return s;
    };
    EXPECT_EQ(keys(config->GetStageItems()), "abcd");
    EXPECT_EQ(keys(config->GetAllItems()), "abcdefb");
    EXPECT_EQ(config->GetAllItems().Get(), config->GetAllItems().Get()) << "the cache list itself";
    EXPECT_EQ(keys(config->GetAllItems()), "abcdefb") << "refilled, not appended";
    EXPECT_EQ(config->FindItem(mrt::Str("b")).Get(), (*config->stage2Items)[0].Get()) << "the first match";
    EXPECT_FALSE(config->FindItem(mrt::Str("z")));

    EXPECT_EQ(keys(config->GetStageGroup(0)), "a");
    EXPECT_EQ(keys(config->GetStageGroup(1)), "b");
    EXPECT_EQ(keys(config->GetStageGroup(2)), "cd");
    EXPECT_EQ(keys(config->GetStageGroup(5)), "cd");
    EXPECT_EQ(keys(config->GetStageGroup(-1)), "cd");
    EXPECT_NE(config->GetStageGroup(2).Get(), config->stage3Items.Get()) << "a new list";
}

TEST_F(DevelopmentConfigTest, RepeatedUseInOneProjectStartsLower)
{
    auto company = mrt::New<Game::Company>();
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 1.0) << "no project";
    company->currentProject = mrt::New<Game::GameProject>();
    company->currentProject->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    auto use = [&](const char* id) {
        auto f = mrt::New<Game::ResearchItem>();
        f->Id = mrt::Str(id);
        company->currentProject->features->Add(f);
    };
    use("sound");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 1.0);
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.7);
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.3);
    use("gfx");
    EXPECT_EQ(DevelopmentConfig::GetRepeatFactor(company.Get(), mrt::Str("gfx")), 0.3);
}

TEST_F(DevelopmentConfigTest, ProgressAndSequelTerms)
{
    EXPECT_EQ(DevelopmentConfig::GetProgressTerm(0.7), 0);
    EXPECT_DOUBLE_EQ(DevelopmentConfig::GetProgressTerm(0.2), -0.25);
    EXPECT_DOUBLE_EQ(DevelopmentConfig::GetProgressTerm(1.2), -0.25);

    struct Case
    {
        bool first, second, third;
        double total;
    };
    const Case cases[] = {{true, true, false, 60}, {true, false, true, 120}, {false, false, true, 124},
                          {false, true, false, 110}, {false, false, false, 120}, {true, true, true, 60}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DevelopmentConfig::AdjustForSequel(100, c.first, c.second, c.third), c.total)
            << c.first << c.second << c.third;
}

TEST_F(DevelopmentConfigTest, AMatrixEntryOfZeroKeepsTheItemsOwnWeight)
{
    auto mp = mrt::New<Game::WeightMatrix>(std::initializer_list<std::initializer_list<double>>{{0.5, 0.0}, {0.0, 0.9}, {1e-300, 0.0}});
    Game::WeightMatrix& m = *mp;
    EXPECT_EQ(m.GetRowCount(), 3);
    const std::vector<double> own{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    EXPECT_EQ(DevelopmentConfig::ApplyOverrides(own, m, 0), (std::vector<double>{0.5, 0.2, 1e-300, 0.4, 0.5, 0.6}));
    EXPECT_EQ(DevelopmentConfig::ApplyOverrides(own, m, 1), (std::vector<double>{0.1, 0.9, 0.3, 0.4, 0.5, 0.6}));
    m.Set(0, 1, 0.7);
    EXPECT_EQ(m.Get(0, 1), 0.7);

    auto noRows = mrt::New<Game::WeightMatrix>();
    EXPECT_THROW(DevelopmentConfig::ApplyOverrides(own, *noRows, 0), mrt::Thrown<mrt::NullReferenceException>);
}
