/*
 * Exercises the milestone rules of a company one at a time: which researched items qualify, how a
 * reached unit threshold is marked, how saved threshold keys are rewritten, and when a review
 * matches. Two stubs stand in for the price factors and the release rules, so the expected effort
 * and fit can be worked out by hand. The fixture registers the stubs before each test body creates
 * them. Marking and key rewriting meet in one form of key, the plain number between "milestone_"
 * and "_units". The last test covers a component factory and the presentation switch, which share
 * nothing with the rest.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>
#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/MilestoneConditions.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/PriceFactors.h"
#include "testing/TestClasses.h"

namespace
{
    // Size factor 2 for "big", 1 otherwise; platform-count factor 1.5.
    class TwoFactors final : public Game::IPriceFactors
    {
        MRT_CLASS(TwoFactors, Game::IPriceFactors)
    public:
        // A null text is tested before it is read and gets the factor 1, like a text other than
        // "big".
        double GetFactorForText(const mrt::Ref<mrt::String>& t) override { return t && t->ToUtf8() == "big" ? 2.0 : 1.0; }
        double GetProjectFactor(Game::GameProject*) override { return 1.5; }
    };

    class FitByItem final : public Game::IReleaseRules
    {
        MRT_CLASS(FitByItem, Game::IReleaseRules)
    public:
        // The map's index operator adds a missing id with 0.0, so an item without an entry has no
        // fit at all rather than raising an error. The item and its Id must not be null.
        double GetProjectItemFit(Game::ResearchItem* item, Game::GameProject*) override { return fits[item->Id->ToUtf8()]; }
        std::map<std::string, double> fits;
    };

    class MilestoneConditionsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first, then the stubs are registered. This happens once per
            // test, with the same assembly name each time.
            EngineFixture::SetUp();
            TestClasses::Register("MilestoneConditionsTests.dll", [](mrt::Assembly& a) {
                a.Register<TwoFactors>("Test", "TwoFactors");
                a.Register<FitByItem>("Test", "FitByItem");
            });
        }
    };
}

// effort = amount / size factor / platform-count factor / (3 x unit amount)
TEST_F(MilestoneConditionsTest, AnItemQualifiesWithAHighFitAndEnoughEffort)
{
    // The test object takes its size and platform factors from the processor, and its fits from
    // the configuration. The unit amount of 2 makes the last divisor 3 x 2 = 6.
    auto test = mrt::New<Game::QualifyingItemTest>();
    test->project = mrt::New<Game::GameProject>();
    test->project->categoryText = mrt::Str("big");
    test->processor = mrt::New<TwoFactors>();
    auto fits = mrt::New<FitByItem>();
    test->configuration = fits;
    test->unitAmount = 2;
    struct Case
    {
        double fit;
        mrt::Nullable<double> amount;
        bool qualifies;
    };
    // 2 x 1.5 x 3 x 2 = 18: an amount of 7.2 is an effort of 0.4.
    const Case cases[] = {{0.9, 7.3, true}, {0.95, 20.0, true}, {0.89, 20.0, false}, {0.9, 7.1, false}, {1.0, {}, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        auto item = mrt::New<Game::ResearchItem>();
        // Each item needs its own id because the stub looks up fits by id; a shared id would
        // overwrite the fit of an earlier row.
        item->Id = mrt::Str("item" + std::to_string(n++));
        item->DurationOverride = c.amount;
        // The configuration refers to this same stub, so a fit entered here is seen by the call
        // below.
        fits->fits[item->Id->ToUtf8()] = c.fit;
        EXPECT_EQ(test->Test(item.Get()), c.qualifies) << c.fit;
    }
}

// The key is the threshold's number of units, whatever the language's
// short form of it ("50K", "50 Tsd.").
TEST_F(MilestoneConditionsTest, AReachedThresholdIsMarkedByItsNumberOnlyWhileMarking)
{
    auto mark = mrt::New<Game::MilestoneMark>();
    mark->company = mrt::New<Game::Company>();
    const auto& flags = mark->company->progress->milestoneFlags;
    mark->Mark(50000);
    // With marking off the call leaves the table empty; it does not store a false flag either.
    EXPECT_EQ(flags->flags->Count(), 0);
    mark->marking = true;
    mark->Mark(50000);
    const auto key = Game::MilestoneMark::KeyFor(50000);
    EXPECT_EQ(key->ToUtf8(), "milestone_50000_units");
    EXPECT_TRUE(flags->IsMarked(key));
    // Large numbers are written out digit by digit, with no separator and no exponent, so the key
    // does not depend on the language.
    EXPECT_EQ(Game::MilestoneMark::KeyFor(100000000)->ToUtf8(), "milestone_100000000_units");
    // Asking for a threshold that was not marked answers false.
    EXPECT_FALSE(flags->IsMarked(Game::MilestoneMark::KeyFor(500)));
}

// A save made before keeps the keys in its language's short form: each
// becomes the number's key with its flag (either form's set flag wins);
// keys of another form stay as they were.
TEST_F(MilestoneConditionsTest, ASavesShortNumberKeysOfEitherLanguageBecomeTheNumbersKeys)
{
    auto flags = mrt::New<Game::TextFlagTable>();
    // The rows cover English and German short forms, a decimal comma (1,5 Mio. is 1500000), a
    // number already written out, and the same threshold in both forms: 5M is false, 5000000 is
    // true, and the merged flag is true. Not converted are a word, an unknown suffix, a lone
    // point, another prefix, and a number too large for a 64-bit integer.
    const std::vector<std::pair<const char*, bool>> saved = {
        {"milestone_10K_units", true},       {"milestone_50 Tsd._units", true}, {"milestone_1,5 Mio._units", true},
        {"milestone_5M_units", false},       {"milestone_5000000_units", true}, {"milestone_100000_units", true},
        {"milestone_1 Mio._units", false},   {"milestone_ten_units", true},     {"milestone_10X_units", true},
        {"milestone_._units", true},         {"other_10K_units", true},
        {"milestone_99999999999999999999M_units", true},
    };
    for (const auto& [key, set] : saved)
        flags->Set(mrt::Str(key), set);
    Game::MilestoneMark::UpdateSavedKeys(flags.Get());
    const std::vector<std::pair<const char*, bool>> expected = {
        {"milestone_10000_units", true},     {"milestone_50000_units", true},   {"milestone_1500000_units", true},
        {"milestone_5000000_units", true},   {"milestone_100000_units", true},  {"milestone_1000000_units", false},
        {"milestone_ten_units", true},       {"milestone_10X_units", true},     {"milestone_._units", true},
        {"other_10K_units", true},           {"milestone_99999999999999999999M_units", true},
    };
    // Twelve saved keys become eleven, since the two forms of 5000000 fall together. The count
    // also catches a short key left behind that the list at the end does not name, such as the one
    // for 1,5 Mio.
    EXPECT_EQ(flags->flags->Count(), static_cast<int32_t>(expected.size()));
    for (const auto& [key, set] : expected)
    {
        // Presence is checked apart from the flag, because the key for 1000000 is expected to hold
        // false and a false answer alone would not prove that it was carried over.
        EXPECT_TRUE(flags->flags->ContainsKey(mrt::Str(key))) << key;
        EXPECT_EQ(flags->Get(mrt::Str(key)), set) << key;
    }
    for (const char* gone : {"milestone_10K_units", "milestone_50 Tsd._units", "milestone_5M_units", "milestone_1 Mio._units"})
        EXPECT_FALSE(flags->flags->ContainsKey(mrt::Str(gone))) << gone;
}

TEST_F(MilestoneConditionsTest, AReviewMatchesByItsScore)
{
    auto match = mrt::New<Game::ReviewScoreMatch>();
    match->score = 10;
    auto review = mrt::New<Game::GameReview>();
    review->score = 10;
    EXPECT_TRUE(match->Test(review.Get()));
    review->score = 9;
    EXPECT_FALSE(match->Test(review.Get()));
    // A null review is simply no match, not an error.
    EXPECT_FALSE(match->Test(nullptr));
}

TEST_F(MilestoneConditionsTest, TheFactoryMakesANamedObjectWithItsComponentAndPresentationIsNeverSuppressed)
{
    // The factory returns the component, and the name given to it ends up on the game object that
    // carries the component.
    const auto config = Game::SingleComponentFactory<Game::GameConfig>::Create(mrt::Str("settings"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->get_gameObject()->get_name()->ToUtf8(), "settings");
    EXPECT_FALSE(Game::AppRoot::IsPresentationSuppressed());
}
