/*
 * Checks the events that MilestoneNotifier raises for a released game: sales milestones, sponsor
 * reactions, top hits and fan letters. A call returns a nullable number, where no value means that
 * nothing happened, and an event also schedules a notification on the company. Small milestones
 * are remembered for the whole company and large ones on the single game, so the order of the
 * calls in a test matters. The fixture sets the number texts in the shared localization table and
 * clears them again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/foundation/core/TextFormat.h"
#include "game/rules/MilestoneNotifier.h"
#include "managed/common-framework/Localization/Localization.h"
#include "game/rules/SalesSeams.h"
#include "game/services/ServiceDefaults.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace MilestoneNotifierTestsFile
{

using Game::Company;
using Game::GameProject;
using Game::MilestoneNotifier;

namespace
{
    // Every development item fits perfectly.
    class PerfectFit final : public Game::IProjectItemFit
    {
        MRT_CLASS(PerfectFit, Game::IProjectItemFit)
    public:
        // Gives every item the full fit, so in the fan letter test the weight of the item alone
        // decides.
        double GetProjectItemFit(Game::ResearchItem*, GameProject*) override { return 1.0; }
    };

    // Builds games through the model test world and adds them to the company's released ones. The
    // helpers read the company, so they reflect the sum of all calls made so far in a test.
    class MilestoneNotifierTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("MilestoneNotifierTests.dll", [](mrt::Assembly& a) {
                a.Register<PerfectFit>("Test", "PerfectFit");
            });
            // Milestone keys hold the language's short number texts.
            TallowinCommonCore::Localization::ResetForTests();
            // The table starts empty after the reset, so the short texts for millions and
            // thousands are put in by hand.
            SetText(Game::TextFormat::kMillionsKey, "{0}M");
            SetText(Game::TextFormat::kThousandsKey, "{0}K");
            world = std::make_unique<ModelTest::World>();
            company = world->NewCompany();
            company->random = mrt::New<Game::MersenneTwister>(17);
            notifier = mrt::New<MilestoneNotifier>();
            notifier->Rules = mrt::New<Game::NeutralPriceFactors>();
        }

        void TearDown() override
        {
            // The localization table is shared by the whole process. Texts left in it would reach
            // the tests that run afterwards.
            TallowinCommonCore::Localization::ResetForTests();
            EngineFixture::TearDown();
        }
        static void SetText(const char* key, const char* text)
        {
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(text);
            TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str(key), entry);
        }

        // The factory comes from the world's container, so the world has to exist. The helper
        // shares its name with the namespace, but Game:: still means the namespace, since lookup
        // before :: passes over functions.
        mrt::Ref<GameProject> Game(double units, double score = 7)
        {
            mrt::Ref<GameProject> g = world->container->Resolve<GameProject::Factory>()->Create(company);
            g->name = mrt::Str("Game");
            g->salesScore = units;
            g->score = score;
            company->releasedGames->Add(g);
            return g;
        }

        int ScheduledCount() const { return company->scheduledNotifications->Count(); }
        // Needs at least one scheduled notification; with none the index would be -1.
        mrt::Ref<Game::Notification> Last() const { return (*company->scheduledNotifications)[ScheduledCount() - 1]; }
        // Looks at the company's flags, which hold the small milestones. A large one is found on
        // the game's own details instead.
        bool Known(double threshold) const { return company->progress->milestoneFlags->Get(MilestoneNotifier::MilestoneKey(threshold)); }

        std::unique_ptr<ModelTest::World> world;
        mrt::Ref<Company> company;
        mrt::Ref<MilestoneNotifier> notifier;
    };

    TEST_F(MilestoneNotifierTest, AJumpOverSeveralSmallMilestonesAnnouncesTheHighestOnce)
    {
        mrt::Ref<GameProject> first = Game(60000);
        // Sales of 60000 lie above both 10000 and 50000. The higher one is announced and worth
        // 0.2, and the lower one is marked along with it, so it cannot turn up later.
        const mrt::Nullable<double> a = notifier->CheckMilestones(company, first);
        ASSERT_TRUE(a.HasValue());
        EXPECT_DOUBLE_EQ(a.Value(), 0.2);
        EXPECT_EQ(ScheduledCount(), 1);
        EXPECT_TRUE(Known(50000));
        EXPECT_TRUE(Known(10000)) << "passed over, never announced";
        EXPECT_FALSE(Known(100000));
        EXPECT_EQ(Last()->type, Game::NotificationType::General);
        EXPECT_TRUE(Last()->showMarker);
        EXPECT_EQ(mrt::ToUtf8(Last()->tag), mrt::ToUtf8(mrt::Str(MilestoneNotifier::kMilestoneTag)));
        EXPECT_FALSE(notifier->CheckMilestones(company, first).HasValue()) << "once per company";

        // One unit above 100000 is enough to pass it. It is a new game, but the company has not
        // had this milestone yet, so it is worth 0.3.
        mrt::Ref<GameProject> later = Game(100001);
        const mrt::Nullable<double> b = notifier->CheckMilestones(company, later);
        ASSERT_TRUE(b.HasValue());
        EXPECT_DOUBLE_EQ(b.Value(), 0.3);
        EXPECT_EQ(ScheduledCount(), 2);

        // Reaching a threshold exactly is not passing it.
        EXPECT_FALSE(notifier->CheckMilestones(company, Game(100000)).HasValue());
    }

    // The text still shows the language's short number; the key holds the number.
    TEST_F(MilestoneNotifierTest, AnotherLanguagesNumberTextsAnnounceNoMilestoneAgain)
    {
        EXPECT_TRUE(notifier->CheckMilestones(company, Game(60000)).HasValue());
        // Another game with the same sales gets nothing, because the company has already had the
        // milestone.
        EXPECT_FALSE(notifier->CheckMilestones(company, Game(60000)).HasValue());
        // If the key were made from the short text, 50K would now read 50 Tsd. and the milestone
        // would be announced a second time.
        SetText(Game::TextFormat::kThousandsKey, "{0} Tsd.");
        EXPECT_FALSE(notifier->CheckMilestones(company, Game(60000)).HasValue()) << "the keys hold the threshold's number";
        EXPECT_TRUE(Known(50000));
    }

    TEST_F(MilestoneNotifierTest, ALargeMilestoneIsSharedOutByTheEventsBeforeIt)
    {
        company->progress->SkipSmallMilestones = true;
        mrt::Ref<GameProject> g = Game(600000);
        // Two events came before this one, so the milestone's 0.4 is divided by 2 + 1 and gives
        // about 0.133.
        g->details->milestoneCount = 2;
        const mrt::Nullable<double> a = notifier->CheckMilestones(company, g);
        ASSERT_TRUE(a.HasValue());
        EXPECT_DOUBLE_EQ(a.Value(), 0.4 / 3);
        EXPECT_EQ(Last()->type, Game::NotificationType::News);
        // The flag sits on the game, so another game can still pass the same large milestone.
        EXPECT_TRUE(g->details->milestoneFlags->Get(MilestoneNotifier::MilestoneKey(500000)));
        EXPECT_FALSE(notifier->CheckMilestones(company, g).HasValue()) << "once per game";

        // The small ones come first while they are not skipped.
        company->progress->SkipSmallMilestones = false;
        mrt::Ref<GameProject> h = Game(2000000);
        // The skipped small milestones were not marked by the game before, so 100000 is still open
        // and comes first with 0.3.
        EXPECT_DOUBLE_EQ(notifier->CheckMilestones(company, h).Value(), 0.3);
        EXPECT_DOUBLE_EQ(notifier->CheckMilestones(company, h).Value(), 0.5) << "then the highest large one passed";
        // The notifier does not raise the game's event count by itself. The count is still 0 here,
        // so 0.5 and 0.6 come out undivided.
        h->salesScore = 6000000;
        EXPECT_DOUBLE_EQ(notifier->CheckMilestones(company, h).Value(), 0.6);
    }

    // A term value marks the first game as a contract and a flag marks the second as a flop. Both
    // have sales that would otherwise pass a milestone.
    TEST_F(MilestoneNotifierTest, ContractGamesAndFlopsAnnounceNoMilestones)
    {
        mrt::Ref<GameProject> contract = Game(60000);
        contract->details->ProjectTermValue = 0.5;
        EXPECT_FALSE(notifier->CheckMilestones(company, contract).HasValue());
        mrt::Ref<GameProject> flop = Game(600000);
        flop->details->FlopRelease = true;
        EXPECT_FALSE(notifier->CheckMilestones(company, flop).HasValue());
        EXPECT_EQ(ScheduledCount(), 0);
        // The milestone is not used up by a game that may not announce it, so a later ordinary
        // game can still have it.
        EXPECT_FALSE(Known(50000));
    }

    TEST_F(MilestoneNotifierTest, TheSponsorReactsToTheScoreAndTheStakes)
    {
        struct Case
        {
            double score;
            bool highStakes;
            double value;
        };
        // High stakes widen the swing: a score of 9 brings 0.5 and a 5 costs 0.5. Without them a
        // middling 7 is worth more than a 9, and a 5 gives 0, which means no reaction.
        const Case cases[] = {{9, true, 0.5}, {9, false, 0.2}, {7, true, -0.2}, {7, false, 0.4}, {5, true, -0.5}, {5, false, 0.0}};
        for (const Case& c : cases)
        {
            mrt::Ref<GameProject> g = Game(0, c.score);
            g->details->milestoneRecord = mrt::New<Game::MilestoneRecord>();
            g->details->SponsorHighStakes = c.highStakes;
            g->details->SponsorName = mrt::Str("Sponsor");
            // The games share one company and its notifications pile up, so each case looks at the
            // difference.
            const int before = ScheduledCount();
            EXPECT_DOUBLE_EQ(notifier->RollSponsorReaction(company, g), c.value) << "score " << c.score << ", high stakes " << c.highStakes;
            EXPECT_EQ(ScheduledCount() - before, c.value != 0 ? 1 : 0) << "a silent sponsor sends nothing";
            if (c.value != 0)
            {
                EXPECT_EQ(mrt::ToUtf8(Last()->header), "Sponsor");
            }
        }
    }

    TEST_F(MilestoneNotifierTest, TheFirstThreeTopHitsAreCelebratedWithRisingBonuses)
    {
        const double expected[] = {0.2, 0.3, 0.5};
        for (int32_t count = 1; count <= 3; ++count)
        {
            // The company's counter selects the stage of the celebration, so the test sets it
            // directly instead of releasing three hits in a row.
            company->reviewCounter = count;
            mrt::Ref<GameProject> g = Game(0, 9);
            auto review = mrt::New<Game::GameReview>();
            review->source = mrt::Str("Reviewer");
            review->score = 9;
            // From the second hit on a review has to be there, so each round adds one.
            g->reviews->Add(review);
            const mrt::Nullable<double> v = notifier->CheckTopHitEvent(company, g);
            ASSERT_TRUE(v.HasValue()) << count;
            EXPECT_DOUBLE_EQ(v.Value(), expected[count - 1]);
            // The flag on the game stops a repeat, even though the counter and the score would
            // still allow one.
            EXPECT_TRUE(g->details->TopHitEventShown);
            EXPECT_FALSE(notifier->CheckTopHitEvent(company, g).HasValue()) << "shown once";
        }
    }

    TEST_F(MilestoneNotifierTest, ASecondTopHitWithoutReviewsIsAnErrorOfMinusOne)
    {
        company->reviewCounter = 2;
        mrt::Ref<GameProject> g = Game(0, 9);
        const mrt::Nullable<double> v = notifier->CheckTopHitEvent(company, g);
        // The error is a real value of -1 and not an empty result. A caller that tests HasValue
        // alone would take it for a bonus.
        ASSERT_TRUE(v.HasValue());
        EXPECT_EQ(v.Value(), -1);
        EXPECT_EQ(ScheduledCount(), 0);
    }

    TEST_F(MilestoneNotifierTest, LaterTopHitsGetAFanLetterOnlyForAFittingItemOfWeight)
    {
        // From the fourth hit on the event depends on the game's items. Without a fitting one the
        // answer is empty and the shown flag stays unset, so the same game can be asked again
        // below.
        company->reviewCounter = 4;
        mrt::Ref<GameProject> g = Game(0, 9);
        EXPECT_FALSE(notifier->CheckTopHitEvent(company, g).HasValue()) << "no qualifying item";

        notifier->Items = mrt::New<PerfectFit>();
        notifier->PhaseUnits = 10;
        auto light = mrt::New<Game::ResearchItem>();
        light->Id = mrt::Str("graphics");
        light->DurationOverride = 11.0; // effort 11 / 30 < 0.4
        g->features->Add(light);
        EXPECT_FALSE(notifier->CheckTopHitEvent(company, g).HasValue());
        // Now 12 / 30 is exactly 0.4, which is enough, so the limit itself counts as passed.
        light->DurationOverride = 12.0;
        const mrt::Nullable<double> v = notifier->CheckTopHitEvent(company, g);
        ASSERT_TRUE(v.HasValue());
        // The worth of a fan letter is drawn at random, so its range is checked: 0 may occur, 0.4
        // may not.
        EXPECT_GE(v.Value(), 0);
        EXPECT_LT(v.Value(), 0.4);

        // It carries the item that has just earned a letter, so the score of 8.9 is the one thing
        // that stands in the way.
        mrt::Ref<GameProject> lower = Game(0, 8.9);
        lower->features->Add(light);
        EXPECT_FALSE(notifier->CheckTopHitEvent(company, lower).HasValue()) << "below 9 no letter";
    }

    TEST_F(MilestoneNotifierTest, TheFanListGrowsWithTheYears)
    {
        EXPECT_EQ(notifier->GetFanNames(company)->Count(), 10);
        // Nine years of 48 weeks add 8 names to the first 10, and six more years add another 5.
        company->week = 48 * 9;
        EXPECT_EQ(notifier->GetFanNames(company)->Count(), 18);
        company->week = 48 * 15;
        EXPECT_EQ(notifier->GetFanNames(company)->Count(), 23);
    }

    TEST_F(MilestoneNotifierTest, TheWeeklyEventCheckAsksTheNotifier)
    {
        mrt::Ref<GameProject> g = Game(60000);
        // The game reaches the notifier through this reference, so it has to be set before the
        // weekly check is called.
        g->milestones = notifier;
        const mrt::Nullable<double> a = g->CheckSalesMilestones();
        ASSERT_TRUE(a.HasValue());
        EXPECT_DOUBLE_EQ(a.Value(), 0.2);
        // The game's own check raises the count. The next large milestone of this game would
        // therefore be divided by 2.
        EXPECT_EQ(g->details->milestoneCount, 1);
        // The helper gives the game a score of 7, so the check for a perfect score has nothing to
        // report.
        EXPECT_FALSE(notifier->Check(MilestoneNotifier::kPerfectScore, company.Get(), g.Get()).HasValue());
    }
}

}  // namespace MilestoneNotifierTestsFile
