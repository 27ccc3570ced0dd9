/*
 * Checks when the three office moves may be offered and what accepting or refusing one does to the
 * company's level, cash, saves, analytics and scheduled notices. A test sets up the company
 * through Office, asks whether an offer is eligible or builds its notification, then answers with
 * an option index: 0 accepts and 1 refuses. The steps share one world, so an answer changes the
 * level and the offer spacing that later lines read. Times are game milliseconds, 4000 to a week,
 * while notice delays are small numbers compared directly.
 */
#include <gtest/gtest.h>

#include "game/events/Tests/EventTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace OfficeEventsTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class OfficeEventsTest : public EventTest::EventFixture
    {
    protected:
        void SetUp() override
        {
            EventFixture::SetUp();
            // Step 1 leaves the offers open; EachMoveNeedsItsCash sets 3 and sees the first offer
            // close.
            w->world.director->CreationStep = 1;
            w->Release("first");
        }
        // Asking can leave a mark: with OfficeOfferInfoOnly set, as in the last test, the question
        // itself leaves an information notice on the schedule.
        bool Eligible(const mrt::Ref<Game::GameEvent>& e) { return w->events->IsEligible(e.Get()); }
        // The company at an office level, with staff, cash and the weeks the later moves need.
        void Office(int level, int staff, double cash)
        {
            w->company().officeLevel = level;
            // Tests call Office more than once, so the old members go first and the head count is
            // exactly the one asked for.
            w->company().staff->Clear();
            // Names follow the hiring order: member0 stands first as the founder, and the tests
            // below expect member1 or member2 to speak.
            for (int i = 0; i < staff; ++i)
                w->Hire(("member" + std::to_string(i)).c_str());
            w->company().cash = cash;
            // Week 500 on each call, 2,000,000 ms. LastOfficeOfferTime is not reset here, so a
            // test that repeats eligibility checks has to clear it or move the time itself.
            w->SetTime(500 * 4000.0);
        }
    };
}

TEST_F(OfficeEventsTest, EachMoveNeedsItsCash)
{
    struct Case
    {
        int level;
        int staff;
        double cash;
        bool eligible;
    };
    // The limits are inclusive: exactly 1,000,000 passes at level 1 and one cent less fails. Head
    // count is tested apart from cash: 500,000 at level 2 passes with two members and fails with
    // one, and 16,000,000 at level 3 needs four.
    const Case cases[] = {
        {1, 1, 1000000, true},  {1, 1, 999999.99, false}, {2, 2, 500000, true},    {2, 1, 500000, false},
        {3, 4, 16000000, true}, {3, 4, 15999999, false},  {3, 3, 16000000, false},
    };
    for (const Case& c : cases)
    {
        Office(c.level, c.staff, c.cash);
        // The rows run at the same game time, so a time left by an earlier one could block the
        // next through the shared spacing.
        w->state().LastOfficeOfferTime = {};
        const mrt::Ref<Game::GameEvent> offer =
            c.level == 1 ? w->events->OfficeExpansionOffer : c.level == 2 ? w->events->OfficeLevelThreeOffer : w->events->OfficeLevelFourOffer;
        EXPECT_EQ(Eligible(offer), c.eligible) << "level " << c.level << ", cash " << c.cash;
    }
    // Twice the cash the move needs, so the creation step is the condition that refuses.
    Office(1, 1, 2000000);
    w->world.director->CreationStep = 3;
    EXPECT_FALSE(Eligible(w->events->OfficeExpansionOffer)) << "not while a game is being created";
}

TEST_F(OfficeEventsTest, ARefusedOfferComesBackAfterTwentyWeeksAndBlocksTheOthersMeanwhile)
{
    Office(1, 1, 2000000);
    // Taken before the offer is built, so both cases below measure from the moment of the offer
    // and not from each other.
    const double t = w->world.director->ElapsedGameMs;
    const auto offer = w->events->OfficeExpansionOffer->BuildNotification(&w->company(), nullptr);
    w->Answer(offer, 1);
    EXPECT_EQ(w->company().officeLevel, 1);
    EXPECT_EQ(w->analytics->sent.back(), "office_move_two value=False");

    // The level three offer needs two members and Office hired one; without this hire it would
    // stay closed for the wrong reason.
    w->Hire("second");
    struct Case
    {
        double after;
        bool eligible;
    };
    // Twenty weeks of 4000 ms are 80000 ms: one millisecond earlier is still blocked, the exact
    // moment is open again.
    for (const Case& c : {Case{79999, false}, Case{80000, true}})
    {
        w->SetTime(t + c.after);
        EXPECT_EQ(Eligible(w->events->OfficeExpansionOffer), c.eligible) << c.after;
        w->company().officeLevel = 2;
        EXPECT_EQ(Eligible(w->events->OfficeLevelThreeOffer), c.eligible) << "the spacing is shared";
        // Back to level 1, or the next pass would ask for the first move at the wrong level.
        w->company().officeLevel = 1;
    }
}

TEST_F(OfficeEventsTest, MovingPaysRaisesTheLevelAndSavesItsOwnSlot)
{
    Office(1, 1, 2000000);
    const auto offer = w->events->OfficeExpansionOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(offer->type, Game::NotificationType::Offer);
    w->Answer(offer, 0);
    EXPECT_EQ(w->company().officeLevel, 2);
    // The price is much lower than the cash required: 1,000,000 opens the offer, 150,000 is paid,
    // and 1,850,000 stays.
    EXPECT_EQ(w->company().cash, 2000000 - 150000);
    ASSERT_EQ(w->company().cashLog->Count(), 1);
    EXPECT_EQ((*w->company().cashLog)[0]->amount, -150000);
    EXPECT_EQ(w->views->calls, (std::vector<std::string>{"refresh office"}));
    EXPECT_EQ(w->LastScheduled()->delay, 0.3) << "the moved notice";
    EXPECT_EQ(w->saves->slots.count("2_office2"), 1u);
    EXPECT_EQ(w->saves->slots.count("autosave"), 1u) << "then the automatic save";
    EXPECT_EQ(w->analytics->sent.back(), "office_move_two value=True");
}

TEST_F(OfficeEventsTest, TheLaterMovesNameAColleagueAndSendTheirAnswers)
{
    Office(2, 2, 1000000);
    const auto three = w->events->OfficeLevelThreeOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(U(three->header), "member1") << "the only colleague besides the founder";
    w->Answer(three, 0);
    EXPECT_EQ(w->company().officeLevel, 3);
    // Fetched before the next offer is built, because LastScheduled moves on with each new notice.
    const auto moved = w->LastScheduled();
    ASSERT_EQ(moved->effects->Count(), 1);
    w->Answer(moved, 0);
    EXPECT_TRUE(w->state().companyFlag2) << "the moved notice's switch";

    Office(3, 4, 20000000);
    const auto four = w->events->OfficeLevelFourOffer->BuildNotification(&w->company(), nullptr);
    EXPECT_EQ(U(four->header), "member1");
    // The same notice is answered twice: refusing leaves level 3 and does not use it up, so
    // accepting afterwards still moves the company.
    w->Answer(four, 1);
    EXPECT_EQ(w->company().officeLevel, 3);
    w->Answer(four, 0);
    EXPECT_EQ(w->company().officeLevel, 4);
    EXPECT_EQ(w->company().stageCounter, 7);
    EXPECT_EQ(w->saves->slots.count("2_office4"), 1u);

    const auto restore = w->events->SaveRestoreQuestion->BuildNotification(&w->company(), nullptr);
    w->Answer(restore, 1);
    // The whole list is compared, from the start of the test. Closing the moved notice in between
    // therefore must not send an entry of its own.
    EXPECT_EQ(w->analytics->sent, (std::vector<std::string>{"office_move_three value=True", "office_move_four value=False",
                                                            "office_move_four value=True", "office_restore value=False"}));
}

TEST_F(OfficeEventsTest, TheTopOfficeTellsItsStoryAndTheDirectorFollowsUp)
{
    DirectorTest::SetText(u"event_notice_office_four_text", "Welcome, {0}.");
    DirectorTest::SetText(u"event_notice_office_four_rival_text", "{1} watches {0}.");
    // The second company bears the name of the first one's rival, which forces the choice on to
    // the next name.
    for (const char* company : {"Pixel Owl", "Bluefin Interactive"})
    {
        Office(3, 4, 20000000);
        w->company().name = S(company);
        // What the first pass left is cleared, or the second would find eight notices instead of
        // four and an old hint in the list.
        w->company().scheduledNotifications->Clear();
        w->state().PersonalNoticeBShown = false;
        w->hints->shown.clear();
        // Two members share the best design: the first of them in staff order speaks.
        (*w->company().staff)[1]->designSkill = 3;
        (*w->company().staff)[2]->designSkill = 5;
        (*w->company().staff)[3]->designSkill = 5;
        const auto four = w->events->OfficeLevelFourOffer->BuildNotification(&w->company(), nullptr);
        w->Answer(four, 0);

        // Indexes follow the order of scheduling, not of delay: the delays run 0, 2, 0.5 and then
        // the director's 4 or more.
        const auto& scheduled = *w->company().scheduledNotifications;
        ASSERT_EQ(scheduled.Count(), 4) << company;
        const Game::Notification& welcome = *scheduled[0];
        EXPECT_EQ(U(welcome.text), "Welcome, " + std::string(company) + ".");
        EXPECT_EQ(welcome.type, Game::NotificationType::Offer);
        EXPECT_TRUE(welcome.highlight);
        EXPECT_DOUBLE_EQ(welcome.delay, 0);

        const Game::Notification& designer = *scheduled[1];
        // member2 and member3 tie at 5 and member1 has 3, so taking the last best instead of the
        // first would give member3.
        EXPECT_EQ(U(designer.header), "member2");
        EXPECT_EQ(designer.type, Game::NotificationType::EventResult);
        EXPECT_DOUBLE_EQ(designer.delay, 2);
        EXPECT_TRUE(designer.highlight);
        EXPECT_EQ(w->hints->shown, (std::vector<std::string>{"hint29@2.00"})) << "the hint comes with the designer's word";

        const Game::Notification& rival = *scheduled[2];
        EXPECT_EQ(U(rival.text), std::string(std::string(company) == "Pixel Owl" ? "Bluefin Interactive" : "Northgate Games") + " watches " + company + ".")
            << "the rival never carries the company's own name";
        EXPECT_EQ(rival.type, Game::NotificationType::Report);
        EXPECT_DOUBLE_EQ(rival.delay, 0.5);

        const Game::Notification& followUp = *scheduled[3];
        EXPECT_EQ(followUp.type, Game::NotificationType::FollowUp) << "the director's own notice";
        // The delay is checked as a range, 4 included and 7 excluded, not as one fixed value.
        EXPECT_GE(followUp.delay, 4);
        EXPECT_LT(followUp.delay, 7);
        EXPECT_TRUE(w->state().PersonalNoticeBShown);

        // Each notice's switch takes hold when it is closed.
        w->state().companyFlag7 = w->state().companyFlag8 = false;
        // Closing the designer's notice must set flag 7 and leave flag 8 to the rival's, so
        // swapped effects would show here.
        w->Answer(scheduled[1], 0);
        EXPECT_TRUE(w->state().companyFlag7);
        EXPECT_FALSE(w->state().companyFlag8);
        w->Answer(scheduled[2], 0);
        EXPECT_TRUE(w->state().companyFlag8);
        // Cleared just before the answer, since the second pass would otherwise still hold the
        // flag from the first.
        w->state().companyFlag5 = false;
        w->Answer(scheduled[3], 0);
        EXPECT_TRUE(w->state().companyFlag5) << "the follow-up's flag";
    }
}

TEST_F(OfficeEventsTest, TheInformationSettingAnnouncesTheFirstMoveOnce)
{
    // Cash, staff and level would satisfy the offer, so the setting alone makes it ineligible.
    Office(1, 1, 1500000);
    w->config->OfficeOfferInfoOnly = true;
    EXPECT_FALSE(Eligible(w->events->OfficeExpansionOffer));
    // Asked a second time on purpose: the count below shows that repeated questions do not pile up
    // notices.
    EXPECT_FALSE(Eligible(w->events->OfficeExpansionOffer));
    ASSERT_EQ(w->company().scheduledNotifications->Count(), 1) << "one information notice, never the offer";
    EXPECT_EQ(w->LastScheduled()->type, Game::NotificationType::Warning);
}

}  // namespace OfficeEventsTestsFile
