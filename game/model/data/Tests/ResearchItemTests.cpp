/*
 * Pins down how a research item picks its numbers: from the level table, from an override, or by
 * refusing when it has neither. It also covers the price for a project, the weight lookup by group
 * key and the conversion to and from the import record. Project prices depend on factors that the
 * item finds through the app root, so the fixture clears the root after each test.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/PriceFactors.h"

// This file's own names: its test program compiles as one unit.
namespace ResearchItemTestsFile
{

using Game::ResearchItem;

namespace
{
    class FixedFactors final : public Game::IPriceFactors
    {
        MRT_CLASS(FixedFactors, Game::IPriceFactors)
    public:
        double GetFactorForText(const mrt::Ref<mrt::String>& text) override
        {
            // Keeps the text it was asked about so that a test can see which project field was
            // passed on; null is stored as an empty string.
            seenText = text ? text->ToUtf8() : "";
            return 1.5;
        }
        double GetProjectFactor(Game::GameProject*) override { return 1.1; }
        std::string seenText;
    };

    class ResearchItemTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The static initializer registers the class in the first SetUp only; later tests in
            // the same process find it already in the game assembly.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<FixedFactors>("ModelTest", "FixedFactors");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        void TearDown() override
        {
            Game::AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }
        static mrt::Ref<ResearchItem> AtLevel(int32_t level)
        {
            auto item = mrt::New<ResearchItem>();
            item->Level = level;
            return item;
        }
    };
}

TEST_F(ResearchItemTest, ALevelOutsideTheTableIsRefusedByEveryTableValue)
{
    mrt::Ref<ResearchItem> item = AtLevel(3);
    // Wrapping each read in a function lets the loop check them one at a time, and the printed
    // index tells which one failed to throw. The project price must refuse the level even when no
    // project is given.
    const mrt::Function<void()> reads[] = {
        [&] { item->get_LevelIndex(); },  [&] { item->get_ResearchPointCost(); }, [&] { item->get_Duration(); },
        [&] { item->get_BasePrice(); },   [&] { item->get_ResearchCost(); },      [&] { item->get_WorkAmount(); },
        [&] { item->get_LevelValue(); },  [&] { item->PriceForProject(nullptr); },
    };
    for (size_t i = 0; i < std::size(reads); ++i)
        EXPECT_THROW(reads[i](), mrt::ArgumentException::Throwable) << i;
}

TEST_F(ResearchItemTest, LevelsAndOverridesPickTheirValues)
{
    mrt::Ref<ResearchItem> top = AtLevel(14);
    EXPECT_EQ(top->get_ResearchPointCost(), 300);
    EXPECT_EQ(top->get_Duration(), 30000);
    EXPECT_EQ(top->get_BasePrice(), 400000);
    // From the table the cost is four times the base price here: 4 * 400000. With only an
    // override, as below, the cost is the override itself.
    EXPECT_EQ(top->get_ResearchCost(), 1600000);
    EXPECT_EQ(top->get_WorkAmount(), 300);
    EXPECT_EQ(top->get_LevelValue(), 500000);

    auto own = mrt::New<ResearchItem>();
    own->PriceOverride = 2500.0;
    EXPECT_EQ(own->get_BasePrice(), 2500);
    EXPECT_EQ(own->get_ResearchCost(), 2500);
    // The fallbacks differ: with neither a level nor an override of its own, the work amount is 0,
    // while the duration throws.
    EXPECT_EQ(own->get_WorkAmount(), 0);
    EXPECT_THROW(own->get_Duration(), mrt::InvalidOperationException::Throwable) << "neither a level nor an override";

    // With a level and a price override both set, the two price getters disagree on purpose, so
    // one cannot be replaced by the other.
    mrt::Ref<ResearchItem> both = AtLevel(2);
    both->PriceOverride = 7000.0;
    EXPECT_EQ(both->get_BasePrice(), 10000) << "the table wins for the base price";
    EXPECT_EQ(both->get_ResearchCost(), 7000) << "the override wins for the cost";

    mrt::Ref<ResearchItem> none = AtLevel(4);
    none->WorkAmountOverride = 0;
    none->LevelValueOverride = 5.0;
    // The level value reads 0 here although its own override is 5.
    EXPECT_EQ(none->get_LevelValue(), 0);
    EXPECT_EQ(none->get_WorkAmount(), 0);
}

TEST_F(ResearchItemTest, TheProjectPriceIsWholeThousandsOfTheFactoredBase)
{
    auto factors = mrt::New<FixedFactors>();
    Game::AppRoot::Get()->weeklyProcessor = factors;
    auto item = mrt::New<ResearchItem>();
    item->PriceOverride = 5000.0;
    // Without a project no factor is applied and the base price comes back as it is.
    EXPECT_EQ(item->PriceForProject(nullptr), 5000);
    auto project = mrt::New<Game::GameProject>();
    project->categoryText = mrt::Str("premium");
    // 5000 * 1.5 * 1.1 = 8250, cut to 8000. Leaving out either factor would show: 1.5 alone gives
    // 7000 and 1.1 alone gives 5000.
    EXPECT_EQ(item->PriceForProject(project.Get()), 8000);
    EXPECT_EQ(factors->seenText, "premium");
    item->PriceOverride = -5000.0;
    // -8250 goes down to -9000; cutting toward zero would give -8000.
    EXPECT_EQ(item->PriceForProject(project.Get()), -9000) << "rounded down also below zero";
}

TEST_F(ResearchItemTest, AnUnknownGroupKeyLogsAndGivesZero)
{
    auto item = mrt::New<ResearchItem>();
    item->GroupWeightTech = 0.75;
    EXPECT_EQ(item->GetWeight(mrt::Str(std::u16string_view(ResearchItem::kGroupKeys[1]))), 0.75);
    // Empties the log first, so the count below holds only the errors of the two lookups that
    // follow.
    TakeLog();
    EXPECT_EQ(item->GetWeight(nullptr), 0);
    EXPECT_EQ(item->GetWeight(mrt::Str("nonsense")), 0);
    int errors = 0;
    for (const std::string& line : TakeLog())
        errors += line.find(ResearchItem::kUnknownGroupError) != std::string::npos;
    EXPECT_EQ(errors, 2);
}

TEST_F(ResearchItemTest, TheImportRecordConvertsItsNarrowerFields)
{
    auto imp = mrt::New<Game::ResearchItemImportable>();
    imp->Id = mrt::Str("r7");
    imp->Level = 6;
    imp->DurationOverride = 1200;
    imp->LevelValueOverride = 3.5;
    // 0.25 has an exact binary form, so widening the float to double allows an exact comparison
    // below.
    imp->ExperiencePoints = 0.25f;
    mrt::Ref<ResearchItem> item = imp->ToResearchItem();
    EXPECT_EQ(item->Id->ToUtf8(), "r7");
    EXPECT_TRUE(item->Level == 6);
    EXPECT_TRUE(item->DurationOverride == 1200.0);
    EXPECT_FALSE(item->ResearchPointsOverride.HasValue()) << "empty stays empty";
    EXPECT_TRUE(item->LevelValueOverride == 3.5);
    EXPECT_EQ(item->ExperiencePoints, 0.25);
    // Both records point to the same list after the conversion, so a change made through one shows
    // in the other.
    EXPECT_EQ(item->QualityResults.Get(), imp->QualityResults.Get()) << "the lists are handed over";
    // The conversion overwrites the default: a new item has an empty text here, as the last check
    // shows, but a converted one can hold null.
    EXPECT_EQ(item->Category3.Get(), nullptr) << "copied field by field, the importable had none";

    mrt::Ref<Game::ResearchItemImportable> back = item->ToImportable();
    EXPECT_EQ(back->Level, 6);
    EXPECT_TRUE(back->DurationOverride == 1200);

    auto obsolete = mrt::TypeOf<Game::ResearchItemImportable>::Get()->GetAttribute<mrt::ObsoleteAttribute>();
    ASSERT_TRUE(obsolete);
    EXPECT_EQ(obsolete->Message->ToUtf8(), Game::ResearchItemImportable::kObsoleteNote);
    EXPECT_EQ(mrt::New<ResearchItem>()->Category3->ToUtf8(), "");
}

}  // namespace ResearchItemTestsFile
