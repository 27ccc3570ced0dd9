/*
 * Checks the three rescues for a company in debt, a loan, an advance on a released game and an
 * investor in a running project, and the order in which CheckBankruptcy tries them. A test asks
 * OfferCondition, builds the notification, which already fixes and records the sum, and answers
 * it: 0 pays the money out, 1 refuses. Loan and advance schedule their repayment on acceptance,
 * while the investor's waits for OnProjectReleased. Closing the repayment notice is what takes the
 * money back. Building is thus not a neutral step, as it alone can rule out a second offer.
 */
#include <gtest/gtest.h>

#include "game/events/Tests/EventTestSupport.h"
#include "game/model/data/RulesSettings.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/data/ResearchItem.h"

// This file's own names: its test program compiles as one unit.
namespace RescueEventsTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class RescueEventsTest : public EventTest::EventFixture
    {
    protected:
        // The repayment notice as it is closed: its effects apply.
        void Close(const mrt::Ref<Game::Notification>& n) { w->Answer(n, 0); }

        // The director's development progress of the current project.
        void SetDirectorProgress(double progress)
        {
            Game::GameDirector& d = *w->world.director;
            // Created before the item, because the duration below reads UnitAmount from it.
            // RulesSettings is not created here and must already be set.
            d.DevelopmentSettings = mrt::New<Game::DevelopmentSettings>();
            // The weekly processing gets the same object, so both sides reckon with the same
            // amounts.
            w->world.weekly->Balance = d.DevelopmentSettings;
            auto item = mrt::New<Game::ResearchItem>();
            // The wished share is turned into a duration: 0.7 gives 0.7 of UnitAmount times
            // ProgressScale, and the item itself is marked complete with Progress 1.
            item->DurationOverride = progress * d.DevelopmentSettings->UnitAmount * d.RulesSettings->ProgressScale;
            item->Progress = 1;
            d.CurrentDevelopmentItem = item;
        }
    };
}

TEST_F(RescueEventsTest, TheLoanScalesWithTheOfficeAndIsRepaidWithItsInterest)
{
    w->company().cash = -12345;
    w->company().officeLevel = 3;
    w->SetTime(40000);
    DirectorTest::SetText(u"event_loan_text_offer", "A loan of {0}.");
    DirectorTest::SetText(u"event_loan_text_terms", "Pay back {1}.");
    ASSERT_TRUE(w->events->EmergencyLoanOffer->OfferCondition(&w->company()));
    const auto offer = w->events->EmergencyLoanOffer->BuildNotification(&w->company(), nullptr);
    // The sums are on record before any answer: 39,000 to pay out and 1.8 times that, 70,200, to
    // pay back.
    EXPECT_EQ(w->state().clearableEntry, 39000);
    EXPECT_DOUBLE_EQ(w->state().LoanRepayment, 70200);
    EXPECT_EQ(U(offer->text), "A loan of 39,000.\n\nPay back 70,200.");
    EXPECT_FALSE(w->events->EmergencyLoanOffer->OfferCondition(&w->company())) << "while the offer's loan stands";

    w->Answer(offer, 0);
    EXPECT_EQ(w->company().cash, -12345 + 39000);
    // Due 48 weeks of 4000 ms after week 10, at 232000; the repayment notice below carries the
    // same 48 as its delay, and the reminder comes 12 earlier.
    EXPECT_EQ(w->state().LoanDueTime.Value(), 40000 + 192000);
    EXPECT_EQ(w->state().LoanCount.Value(), 1);
    EXPECT_TRUE(w->state().companyFlag1);
    EXPECT_EQ(w->analytics->sent.back(), "rescue_loan value=True year=1");
    auto& scheduled = *w->company().scheduledNotifications;
    ASSERT_EQ(scheduled.Count(), 2);
    EXPECT_EQ(scheduled[0]->delay, 36) << "the reminder";
    const mrt::Ref<Game::Notification> repayment = scheduled[1];
    EXPECT_EQ(repayment->delay, 48);
    EXPECT_EQ(repayment->type, Game::NotificationType::FlowNotice);

    Close(repayment);
    // The debt is deeper than before the loan: -12,345 + 39,000 - 70,200 = -43,545. Cash may go
    // negative on repayment.
    EXPECT_DOUBLE_EQ(w->company().cash, -12345 + 39000 - 70200);
    EXPECT_EQ(w->state().clearableEntry, 0) << "the loan is over";
    EXPECT_FALSE(w->state().companyFlag1);
    // A new loan only 24 weeks after the last one was due.
    w->SetTime(40000 + 192000 + 96000);
    // The wait is strict: at exactly 96000 ms after the due time the loan is still refused, one
    // millisecond later it is open.
    EXPECT_FALSE(w->events->EmergencyLoanOffer->OfferCondition(&w->company()));
    w->SetTime(40000 + 192000 + 96001);
    EXPECT_TRUE(w->events->EmergencyLoanOffer->OfferCondition(&w->company()));
}

TEST_F(RescueEventsTest, AnAdvanceIsOfferedOncePerReleasedGame)
{
    EXPECT_FALSE(w->events->ReleasedGameAdvanceOffer->OfferCondition(&w->company())) << "nothing released";
    w->Release("Tiny Tanks");
    w->company().cash = -60000;
    ASSERT_TRUE(w->events->ReleasedGameAdvanceOffer->OfferCondition(&w->company()));
    const auto offer = w->events->ReleasedGameAdvanceOffer->BuildNotification(&w->company(), nullptr);
    // Not answered yet: building the offer has already used up this game.
    EXPECT_FALSE(w->events->ReleasedGameAdvanceOffer->OfferCondition(&w->company()));
    const double amount = w->state().AdvanceAmount;
    // The sum covers at least the whole debt, so accepting brings the cash to zero or above.
    EXPECT_GE(amount, 60000);
    w->Answer(offer, 0);
    EXPECT_DOUBLE_EQ(w->company().cash, -60000 + amount);
    const auto repayment = w->LastScheduled();
    EXPECT_EQ(repayment->delay, 8);
    Close(repayment);
    // The amount cancels out, which leaves a charge of 25,000: from -60,000 to -85,000, whatever
    // was advanced.
    EXPECT_DOUBLE_EQ(w->company().cash, -60000 - 25000);
    w->Release("Tiny Tanks 2");
    EXPECT_TRUE(w->events->ReleasedGameAdvanceOffer->OfferCondition(&w->company())) << "the next game can back one";
}

TEST_F(RescueEventsTest, TheInvestorIsRepaidFiveWeeksAfterTheRelease)
{
    DirectorTest::SetText(u"event_rescue_repayment_text", "Booked: {0}");
    auto p = w->Develop("Big Bet", 0.7);
    SetDirectorProgress(0.7);
    w->company().cash = -80000;
    ASSERT_TRUE(w->events->ProjectInvestorOffer->OfferCondition(&w->company()));
    const auto offer = w->events->ProjectInvestorOffer->BuildNotification(&w->company(), nullptr);
    // Building writes the sum onto the project, so it has to be read after that step.
    ASSERT_TRUE(p->details->EventAmount.HasValue());
    const double amount = p->details->EventAmount.Value();
    w->Answer(offer, 0);
    EXPECT_DOUBLE_EQ(w->company().cash, -80000 + amount);
    EXPECT_FALSE(w->events->ProjectInvestorOffer->OfferCondition(&w->company())) << "one deal per project";

    w->events->ProjectInvestorOffer->OnProjectReleased(p.Get(), 0.25);
    const auto repayment = w->LastScheduled();
    // Five weeks plus the 0.25 passed in with the release.
    EXPECT_DOUBLE_EQ(repayment->delay, 5.25);
    Close(repayment);
    // The investor takes 5 percent on top: an amount of 100,000 would bring in 100,000, take
    // 105,000 and end at -85,000.
    EXPECT_DOUBLE_EQ(w->company().cash, -80000 + amount - amount * 1.05);
    EXPECT_EQ(U(repayment->text), "Booked: " + U(Game::TextFormat::TrimDecimal(-amount * 1.05)));
}

TEST_F(RescueEventsTest, ARefusedInvestorIsNeitherOfferedAgainNorRepaid)
{
    auto p = w->Develop("Big Bet", 0.7);
    SetDirectorProgress(0.7);
    w->company().cash = -80000;
    const auto offer = w->events->ProjectInvestorOffer->BuildNotification(&w->company(), nullptr);
    w->Answer(offer, 1);
    EXPECT_EQ(w->company().cash, -80000);
    EXPECT_TRUE(p->details->InvestorRefused);
    EXPECT_FALSE(w->events->ProjectInvestorOffer->OfferCondition(&w->company()));
    // Counted before the release and compared afterwards, so notices already scheduled for other
    // reasons do not matter.
    const int32_t scheduled = w->company().scheduledNotifications->Count();
    w->events->ProjectInvestorOffer->OnProjectReleased(p.Get(), 1);
    EXPECT_EQ(w->company().scheduledNotifications->Count(), scheduled) << "nothing was paid, nothing is owed";
}

TEST_F(RescueEventsTest, TheBankruptcyHandlerTriesTheAdvanceThenTheLoanThenTheInvestor)
{
    Game::GameDirector& d = *w->world.director;
    // The debt warning counts as given, so the checks below go straight to the rescues.
    w->state().DebtWarnedSmallOffice = true;
    w->company().cash = -60000;
    w->SetTime(10 * 4000.0);
    // Returns the event of the newest queued notice and empties the queue, so the next check is
    // judged by what it adds itself; "none" means it added nothing.
    const auto offeredId = [&]() -> std::string {
        auto& queue = *w->company().notificationQueue;
        std::string id = queue.Count() > 0 ? U(queue[queue.Count() - 1]->eventId) : std::string("none");
        queue.Clear();
        return id;
    };

    // A game released in the last two weeks backs an advance.
    w->Release("Fresh", 9);
    // None of the offers here is answered. Having been built is enough to rule each one out, which
    // lets the next check move on to the following rescue.
    d.CheckBankruptcy();
    EXPECT_EQ(offeredId(), U(w->events->ReleasedGameAdvanceOffer->Id));
    // Its advance taken, the loan comes next.
    d.CheckBankruptcy();
    EXPECT_EQ(offeredId(), U(w->events->EmergencyLoanOffer->Id));
    // While the loan stands, a game well into development finds an investor.
    w->Develop("Late", 0.0);
    SetDirectorProgress(0.7);
    d.CheckBankruptcy();
    EXPECT_EQ(offeredId(), U(w->events->ProjectInvestorOffer->Id));
    // The game must not end while a rescue could still be offered.
    EXPECT_TRUE(w->world.panels->states.empty());
    // Nothing left: the game ends.
    d.CheckBankruptcy();
    EXPECT_EQ(offeredId(), "none");
    EXPECT_EQ(w->world.panels->states, (std::vector<std::string>{"GameOverState"}));
}

TEST_F(RescueEventsTest, RefusingARescueRunsTheBankruptcyCheckAtOnce)
{
    w->state().DebtWarnedSmallOffice = true;
    w->company().cash = -60000;
    const auto offer = w->events->EmergencyLoanOffer->BuildNotification(&w->company(), nullptr);
    // The test makes no call to CheckBankruptcy: the answer itself has to run it. Nothing is
    // released or in development, so no other rescue is left.
    w->Answer(offer, 1);
    EXPECT_EQ(w->analytics->sent.back(), "rescue_loan value=False year=1");
    EXPECT_EQ(w->world.panels->states, (std::vector<std::string>{"GameOverState"})) << "the loan's own offer still stands";
}

}  // namespace RescueEventsTestsFile
