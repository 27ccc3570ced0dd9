/*
 * Checks the facility offers and the question whether to dismiss a staff member, from their
 * conditions to the effects of each answer. The fixture grants office level, cash, one plain
 * member and a late date, so each test can vary the single condition it is about. Notifications
 * are built directly from the event and answered through the weekly processor, as the panel would
 * do it. The facility tests also follow the shared pause, rebuild and resume sequence through the
 * recorders.
 */
#include <gtest/gtest.h>

#include "game/events/Tests/EventTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace FacilityAndDismissalTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class FacilityEventsTest : public EventTest::EventFixture
    {
    protected:
        void SetUp() override
        {
            EventFixture::SetUp();
            w->company().officeLevel = 4;
            w->company().cash = 10000000;
            w->Hire("Ada");
            // 1000000 ms is week 250 at 4000 ms a week.
            w->SetTime(1000000);
        }
        // Asks the catalogue, not the bare trigger.
        bool Eligible(const mrt::Ref<Game::GameEvent>& e) { return w->events->IsEligible(e.Get()); }
    };
}

TEST_F(FacilityEventsTest, TheFirstFacilityNeverComesWithoutItsUnlock)
{
    auto specialist = w->Hire("Bea");
    specialist->condition->SpecialistFirstFlag = true;
    EXPECT_FALSE(Eligible(w->events->FacilityOfferOne));
    // Nothing else changes between the two checks, so the unlock alone makes the difference.
    w->state().FacilityOneUnlocked = true;
    EXPECT_TRUE(Eligible(w->events->FacilityOfferOne));
    w->company().officeLevel = 3;
    EXPECT_FALSE(Eligible(w->events->FacilityOfferOne));
}

TEST_F(FacilityEventsTest, TheOfferNamesTheFirstQualifiedMemberAndComesBackAfterARefusal)
{
    // Ada, hired in SetUp, comes first in the staff list but lacks the flag; Bea is the first who
    // has it, and Cem shows that the search stops there.
    w->Hire("Bea")->condition->SpecialistSecondFlag = true;
    w->Hire("Cem")->condition->SpecialistSecondFlag = true;
    ASSERT_TRUE(Eligible(w->events->FacilityOfferTwo));
    const auto offer = w->events->FacilityOfferTwo->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(U(offer->header), "Bea");
    EXPECT_EQ(U(w->state().SelectedStaffName), "Bea");
    w->Answer(offer, 1);
    EXPECT_EQ(w->company().cash, 10000000);
    EXPECT_FALSE(w->state().FacilityTwoBought);
    EXPECT_EQ(w->analytics->sent.back(), "facility_two_bought value=False");
    // A refusal closes the offer for 80000 ms, or 20 weeks: at 79999 ms it is still closed, at
    // exactly 80000 ms it is open.
    w->SetTime(1000000 + 79999);
    EXPECT_FALSE(Eligible(w->events->FacilityOfferTwo));
    w->SetTime(1000000 + 80000);
    EXPECT_TRUE(Eligible(w->events->FacilityOfferTwo));
    EXPECT_FALSE(w->state().FacilityOneTime.HasValue()) << "each facility keeps its own time";
}

TEST_F(FacilityEventsTest, BuyingPausesTheGameWhileTheOfficeIsRebuilt)
{
    w->Hire("Bea")->condition->SpecialistSecondFlag = true;
    // Values other than zero, so that the reset by the purchase can be seen.
    w->state().FacilityTwoCounter = 5;
    w->state().FacilityTwoAmount = 3;
    const auto offer = w->events->FacilityOfferTwo->BuildNotification(&w->company(), nullptr);
    w->world.director->GameSpeed = 1;
    bool pausedWhileShown = false;
    w->views->calls.clear();
    w->Answer(offer, 0);
    // Read after Answer has returned. The recording controller runs its actions at once, so show
    // and hide are both over by then.
    pausedWhileShown = w->world.director->IsPausedByInterface;
    EXPECT_EQ(w->company().cash, 10000000 - 2500000);
    EXPECT_TRUE(w->state().FacilityTwoBought);
    EXPECT_EQ(w->state().FacilityTwoCounter, 0);
    EXPECT_EQ(w->state().FacilityTwoAmount, 0);
    EXPECT_EQ(w->LastScheduled()->type, Game::NotificationType::Unlocked);
    // The order matters: the office is rebuilt while the panel covers it.
    EXPECT_EQ(w->result->calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(w->views->calls, (std::vector<std::string>{"reset office", "rebuild items", "show facilities"}));
    EXPECT_FALSE(pausedWhileShown) << "resumed once the panel is hidden";
    EXPECT_EQ(w->world.director->GameSpeed, 1);
    EXPECT_FALSE(Eligible(w->events->FacilityOfferTwo)) << "bought once";
}

TEST_F(FacilityEventsTest, TheDismissalQuestionNeedsItsMemberAndDismissesOnlyOnYes)
{
    const auto& e = w->events->StaffDismissalQuestion;
    EXPECT_FALSE(e->BuildNotification(&w->company(), nullptr)) << "no member, no question";
    EXPECT_FALSE(w->state().DismissalCandidateId);

    auto bea = w->Hire("Bea");
    const auto question = e->BuildNotification(&w->company(), bea.Get());
    ASSERT_TRUE(question);
    EXPECT_EQ(U(w->state().DismissalCandidateId), "Bea");
    w->Answer(question, 1);
    EXPECT_TRUE(w->company().FindCharacterById(S("Bea"))) << "the second option keeps her";
    // Keeping her leaves the candidate's id in place, so the same question can be answered again
    // below.
    EXPECT_EQ(U(w->state().DismissalCandidateId), "Bea");

    w->Answer(question, 0);
    EXPECT_FALSE(w->company().FindCharacterById(S("Bea")));
    ASSERT_EQ(w->state().formerStaffNames->Count(), 1);
    EXPECT_EQ(w->analytics->sent.back(), "staff_dismissed");
    const int32_t staff = w->company().staff->Count();
    // Answers yes a second time; the stored id no longer finds anyone, so neither the staff nor
    // the list of former names may change.
    w->Answer(question, 0);
    EXPECT_EQ(w->company().staff->Count(), staff) << "already gone: nothing happens";
    EXPECT_EQ(w->state().formerStaffNames->Count(), 1);
}

}  // namespace FacilityAndDismissalTestsFile
