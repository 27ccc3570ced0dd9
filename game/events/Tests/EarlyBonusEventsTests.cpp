/*
 * Checks the early bonus offers from trigger to payout. An offer is asked whether it is eligible,
 * built into a notification and answered by option index. The answer then either pays bonus points
 * at once or leaves a promise in PendingEventBonus, which a payout notification later moves into
 * the current project. Company, state and random draws are shared through the fixture's w, so each
 * test must set its draws before the call that takes them.
 */
#include <gtest/gtest.h>

#include "game/events/Tests/EventTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace EarlyBonusEventsTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class EarlyBonusEventsTest : public EventTest::EventFixture
    {
    protected:
        // Asking can change state: the variant offer marks itself as fired when its trigger
        // succeeds, so a second call may answer differently from the first.
        bool Eligible(const mrt::Ref<Game::GameEvent>& e) { return w->events->IsEligible(e.Get()); }
    };
}

TEST_F(EarlyBonusEventsTest, TheReleasedGameOfferBelongsToTheFirstYearOfTheGarage)
{
    struct Case
    {
        double week;
        int released;
        int level;
        bool done;
        bool eligible;
    };
    // Only the first two rows pass, and each later row breaks one condition: the week limit, the
    // number of releases, the office level or the done flag. Week 47.9 passes and 48 does not, so
    // the upper bound is exclusive.
    const Case cases[] = {
        {47, 2, 1, false, true}, {47.9, 2, 1, false, true}, {48, 2, 1, false, false},
        {10, 1, 1, false, false}, {10, 2, 2, false, false}, {10, 2, 1, true, false},
    };
    for (const Case& c : cases)
    {
        // Releases would otherwise add up from row to row, and the row with one game would see
        // more than one.
        w->company().releasedGames->Clear();
        for (int i = 0; i < c.released; ++i)
            w->Release(("game" + std::to_string(i)).c_str());
        w->company().week = c.week;
        w->company().officeLevel = c.level;
        w->state().ReleasedGameBonusOfferDone = c.done;
        EXPECT_EQ(Eligible(w->events->ReleasedGameBonusOffer), c.eligible) << "week " << c.week << ", " << c.released << " games";
    }
}

TEST_F(EarlyBonusEventsTest, TheDevelopmentOfferEndsWithTheSixthMonthOfTheSecondYear)
{
    // The offer is tested with one game already out and a second one in development.
    w->Release("first");
    w->Develop("second", 0.3);
    struct Case
    {
        double week;
        double progress;
        bool eligible;
    };
    // The window of the test settings lies strictly between 0.1 and 0.5.
    for (const Case& c : {Case{71, 0.3, true}, Case{71.9, 0.3, true}, Case{72, 0.3, false}, Case{20, 0.5, false}, Case{20, 0.1, false}})
    {
        // Taking the first year as 48 weeks, six more months of four weeks give 48 + 24 = 72, the
        // first week refused. The rows at week 20 fail through progress alone.
        w->company().week = c.week;
        w->progress->progress = c.progress;
        EXPECT_EQ(Eligible(w->events->DevelopmentBonusOffer), c.eligible) << "week " << c.week << ", progress " << c.progress;
    }
    w->company().currentProject->state = 3;
    // Week and progress return to moderate values, so that the refusal comes from the project's
    // state and not from a limit tested above.
    w->company().week = 20;
    w->progress->progress = 0.3;
    EXPECT_FALSE(Eligible(w->events->DevelopmentBonusOffer)) << "only a game in development";
}

TEST_F(EarlyBonusEventsTest, AnAcceptedFanClubWithoutAProjectHelpsTheNextOne)
{
    w->Release("Space Goats");
    w->Release("Moon Golf");
    // The pick of the game, then the points of the answer.
    w->draws = {0.9, 0.4};
    const auto offer = w->events->ReleasedGameBonusOffer->BuildNotification(&w->company(), nullptr);
    // Building the notification sets the flag, before any answer is given. A caller that builds
    // the offer just to look at it uses it up.
    EXPECT_TRUE(w->state().ReleasedGameBonusOfferDone);
    EXPECT_EQ(U(offer->eventId), U(w->events->ReleasedGameBonusOffer->Id));
    ASSERT_EQ(offer->choices->Count(), 2);
    w->Answer(offer, 0);
    // Without a project the points wait in the pool: 8 + 5 * 0.4 = 10.
    EXPECT_DOUBLE_EQ(w->state().bonusPool, 8 + 5 * 0.4);
    ASSERT_EQ(w->company().scheduledNotifications->Count(), 1) << "the follow-up";
    EXPECT_EQ(w->LastScheduled()->delay, 2);
    ASSERT_EQ(w->dialog->shown.size(), 1u) << "the reply at once";
    EXPECT_EQ(w->dialog->shown[0]->type, Game::NotificationType::EventResult);
    // One draw went to building and one to the answer, so neither the follow-up nor the reply
    // takes any.
    EXPECT_EQ(w->drawsTaken, 2);

    // With a project the points go to it directly.
    auto p = w->Develop("Third", 0.2);
    w->draws = {0.0};
    w->Answer(offer, 0);
    // A draw of 0 gives the minimum of 8. The 10 points in the pool are not added here.
    EXPECT_DOUBLE_EQ(p->bonus, 8);
}

TEST_F(EarlyBonusEventsTest, ThePayoutsPayThePromiseOnlyIntoAProject)
{
    for (const auto& payout : {w->events->DevelopmentBonusPayout, w->events->ProjectVariantPayout})
    {
        // The second pass would otherwise inherit the project developed in the first.
        w->company().currentProject = nullptr;
        w->state().PendingEventBonus = 7;
        auto n = w->events->Make(payout.Get(), S("h"), S("t"));
        w->Answer(n, 0);
        EXPECT_EQ(w->state().PendingEventBonus, 0) << "the promise is lost after the release";

        auto p = w->Develop("Next", 0.2);
        // Starting from 1 shows that the payout adds to the bonus instead of replacing it: 1 + 7 =
        // 8.
        p->bonus = 1;
        w->state().PendingEventBonus = 7;
        w->Answer(n, 0);
        EXPECT_EQ(p->bonus, 8);
        EXPECT_EQ(w->state().PendingEventBonus, 0);
    }
}

TEST_F(EarlyBonusEventsTest, TheDevelopmentOfferSchedulesItsPayoutAndADismissalStaysQuiet)
{
    w->Release("first");
    w->Hire("Ada");
    w->Develop("second", 0.3);
    const auto offer = w->events->DevelopmentBonusOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_TRUE(offer->developmentOnly);
    w->draws = {0.5};
    w->Answer(offer, 0);
    // The fan club formula would give 8 + 5 * 0.5 = 10.5 for this draw, so the development offer
    // turns its draw into points in its own way.
    EXPECT_DOUBLE_EQ(w->state().PendingEventBonus, 9);
    const auto followUp = w->LastScheduled();
    ASSERT_TRUE(followUp);
    EXPECT_EQ(U(followUp->eventId), U(w->events->DevelopmentBonusPayout->Id));
    EXPECT_EQ(followUp->delay, 0.5);

    // Dismissed from the list: the last option, taken automatically.
    const size_t replies = w->dialog->shown.size();
    w->state().RefusalCounter = 2;
    w->Answer(offer, 1, true);
    EXPECT_EQ(w->state().RefusalCounter.Value(), 3);
    EXPECT_EQ(w->dialog->shown.size(), replies) << "no reply to a dismissed question";
    w->Answer(offer, 1);
    EXPECT_EQ(w->dialog->shown.size(), replies + 1);
}

TEST_F(EarlyBonusEventsTest, TheVariantOfferFiresOnceAndARefusalStartsTheCounter)
{
    auto p = w->Develop("Kids Kart", 0.3);
    p->audienceText = S("mature");
    // A failed check must not mark the event, or the check after the change of audience would fail
    // too.
    EXPECT_FALSE(Eligible(w->events->ProjectVariantOffer));
    p->audienceText = S("young");
    EXPECT_TRUE(Eligible(w->events->ProjectVariantOffer));
    EXPECT_FALSE(Eligible(w->events->ProjectVariantOffer)) << "the trigger marks the event itself";

    const auto offer = w->events->ProjectVariantOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(offer->delay, 2);
    // The counter is empty, not zero, until the offer is answered; the first refusal turns it into
    // 1.
    ASSERT_FALSE(w->state().RefusalCounter.HasValue());
    w->draws = {0.25};
    w->Answer(offer, 1);
    EXPECT_EQ(w->state().RefusalCounter.Value(), 1);
    // A refusal also promises points, only fewer: 3 here for a draw of 0.25.
    EXPECT_DOUBLE_EQ(w->state().PendingEventBonus, 3);
    const auto followUp = w->LastScheduled();
    EXPECT_EQ(U(followUp->eventId), U(w->events->ProjectVariantPayout->Id));
    EXPECT_EQ(followUp->delay, 3);
    EXPECT_EQ(followUp->type, Game::NotificationType::News);
}

TEST_F(EarlyBonusEventsTest, AnAcceptedVariantOfferCheersTheFounder)
{
    auto founder = w->Hire("Ada");
    founder->efficiency = 0.5;
    // Starting at 0.9 leaves room for just 0.1, so a larger rise without a cap at 1.0 would show.
    founder->boostGauge = 0.9;
    w->Develop("Kids Kart", 0.3)->audienceText = S("young");
    // Must be set before building, because the delay is fixed in the notification then: 0 here
    // instead of the usual 2.
    w->config->QuickVariantOffer = true;
    const auto offer = w->events->ProjectVariantOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(offer->delay, 0);
    w->draws = {0.5};
    w->Answer(offer, 0);
    EXPECT_DOUBLE_EQ(founder->efficiency, 0.8);
    EXPECT_DOUBLE_EQ(founder->boostGauge, 1.0);
    EXPECT_DOUBLE_EQ(w->state().PendingEventBonus, 11);
    // Accepting gives the counter a value of 0, which differs from the empty state before the
    // answer.
    EXPECT_EQ(w->state().RefusalCounter.Value(), 0);
    EXPECT_TRUE(w->LastScheduled()->highlight);
}

}  // namespace EarlyBonusEventsTestsFile
