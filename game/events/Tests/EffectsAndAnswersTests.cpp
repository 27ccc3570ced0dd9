/*
 * Checks what happens when notifications are answered, and how they reach the player. Closing one
 * applies its effects to the company, the project or the switches, and a known event may add its
 * own reaction. Sequences show one notification at a time through the fixture's dialog and keep
 * the game paused until the last answer. Further tests cover the misspelt company name, the team's
 * notice and the options offered by the panel.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Function.h"
#include "game/events/Tests/EventTestSupport.h"
#include "game/model/root/AnalyticsService.h"
#include "game/flow/AppRoot.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/GameEvent.h"
#include "managed/common-framework/Localization/Localization.h"

// This file's own names: its test program compiles as one unit.
namespace EffectsAndAnswersTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class EffectsAndAnswersTest : public EventTest::EventFixture
    {
    };
}

TEST_F(EffectsAndAnswersTest, ClosingANotificationAppliesItsEffectsInOrder)
{
    struct Case
    {
        double followers;
        double pending;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Truncation
    // would fail the second row, and rounding away from zero the first and third.
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}})
    {
        w->company().cash = 10000;
        // Cash, log and pending change start afresh in each pass, since the checks compare
        // absolute values.
        w->company().cashLog->Clear();
        w->company().audience = 100;
        w->company().pendingAudienceChange = 0;
        auto n = w->events->Make(nullptr, S("h"), S("t"));
        n->AddCashEffect(S("Label L"), -5000);
        n->AddAudienceEffect(c.followers);
        n->AddCashEffect(S(""), -1);
        // Null and empty labels behave alike: the money moves, ending at 4997, but only the
        // labelled amount is logged.
        n->AddCashEffect(nullptr, -2);
        w->Answer(n, 0);
        EXPECT_EQ(w->company().cash, 10000 - 5000 - 1 - 2);
        ASSERT_EQ(w->company().cashLog->Count(), 1) << "an empty label leaves no entry";
        EXPECT_EQ(U((*w->company().cashLog)[0]->label), "Label L");
        EXPECT_EQ(w->company().pendingAudienceChange, c.pending) << c.followers;
    }
}

TEST_F(EffectsAndAnswersTest, AProjectBonusNeedsAProjectAndAnUnknownSwitchIsNamed)
{
    auto n = w->events->Make(nullptr, S("h"), S("t"));
    n->AddProjectBonusEffect(4);
    n->AddProjectBonusEffect(1);
    w->Answer(n, 0);
    // A plain bonus effect is dropped when there is no project. It does not go to the pool, unlike
    // the points of the accepted fan club offer.
    EXPECT_EQ(w->state().bonusPool, 0) << "nothing without a project";
    auto p = w->Develop("Game", 0.2);
    // The same notification can be answered again, as closing it does not use up its effects; now
    // 4 + 1 = 5 arrive.
    w->Answer(n, 0);
    EXPECT_EQ(p->bonus, 5) << "both effects of one kind";

    // The capture has to exist before the answer, which is when the unknown name is reported.
    EventTest::ErrorCapture capture;
    auto unknown = w->events->Make(nullptr, S("h"), S("t"));
    unknown->AddFlagEffect(S("no_such_switch"), true);
    w->Answer(unknown, 0);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("no_such_switch"), std::string::npos) << capture.errors[0];
}

TEST_F(EffectsAndAnswersTest, AnAnswerForNoKnownEventOnlyAppliesTheEffects)
{
    w->company().cash = 0;
    // Compared with the count before, so the test does not depend on what the setup has put there.
    const int32_t before = w->state().EventFireCounts->Count();
    for (const char* id : {"not_an_event", ""})
    {
        auto n = w->events->Make(nullptr, S("h"), S("t"));
        n->eventId = S(id);
        n->AddCashEffect(S("gift"), 10);
        w->Answer(n, 0);
    }
    // Both passes pay, 10 + 10 = 20, so neither an unknown nor an empty id stops the effects. The
    // event's own side stays untouched: no fire count, no analytics and no reply.
    EXPECT_EQ(w->company().cash, 20);
    EXPECT_EQ(w->state().EventFireCounts->Count(), before);
    EXPECT_TRUE(w->analytics->sent.empty());
    EXPECT_TRUE(w->dialog->shown.empty());
}

TEST_F(EffectsAndAnswersTest, ASequenceRunsItsCompletionAfterTheFirstAnswerAndResumesAfterTheLast)
{
    Game::GameDirector& d = *w->world.director;
    d.GameSpeed = 2;
    int completions = 0;
    auto list = mrt::New<Game::EventDefinitions::Notifications>();
    for (const char* h : {"one", "two", "three"})
        list->Add(w->events->Make(nullptr, S(h), S("t")));
    // The test pauses the game itself, so the resume checked at the end is the work of the
    // sequence.
    d.PauseGame(true);
    w->events->ShowSequence(list, [&] { ++completions; });
    ASSERT_EQ(w->dialog->shown.size(), 1u);
    w->dialog->Respond(0);
    // The completion runs once, after the first answer and not at the end of the list. Code passed
    // here must not assume that the later notifications have been seen or that the game is running
    // again.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(d.IsPausedByInterface);
    w->dialog->Respond(0);
    EXPECT_TRUE(d.IsPausedByInterface);
    ASSERT_EQ(w->dialog->shown.size(), 3u);
    EXPECT_EQ(U(w->dialog->shown[2]->header), "three");
    w->dialog->Respond(0);
    EXPECT_FALSE(d.IsPausedByInterface);
    // Pausing leaves the chosen speed alone, so the game goes on at 2.
    EXPECT_EQ(d.GameSpeed, 2);
    EXPECT_EQ(completions, 1);
}

TEST_F(EffectsAndAnswersTest, ShowingAtOncePausesAfterTheFrameDelay)
{
    Game::GameDirector& d = *w->world.director;
    d.GameSpeed = 1;
    w->events->ShowNow(w->events->Make(nullptr, S("now"), S("first[page]second")));
    // Frame delays advance only when stepped, so the loop stands in for three frames of the
    // running game. Without it the dialog would not have opened yet.
    for (int i = 0; i < 3; ++i)
        Game::AppRoot::StepFrameDelays();
    EXPECT_TRUE(d.IsPausedByInterface);
    ASSERT_EQ(w->dialog->shown.size(), 1u);
    EXPECT_EQ(U(w->dialog->shown[0]->text), "first") << "expanded into its pages";
    // The page mark splits one text into two notifications, so two answers are needed before the
    // game resumes.
    w->dialog->Respond(0);
    w->dialog->Respond(0);
    EXPECT_FALSE(d.IsPausedByInterface);
}

TEST_F(EffectsAndAnswersTest, TheCompanyNameIsSometimesMisspelt)
{
    struct Case
    {
        const char* name;
        const char* swapped;
    };
    // The third and fourth letters change places, and so do the sixth and seventh, but the second
    // swap needs at least eight characters: ABCDEFG keeps its F and G. Names under four characters
    // stay as they are.
    for (const Case& c : {Case{"ABCDEFGH", "ABDCEGFH"}, Case{"ABC", "ABC"}, Case{"ABCD", "ABDC"}, Case{"ABCDEFG", "ABDCEFG"}, Case{"", ""}})
        EXPECT_EQ(U(Game::EventDefinitions::SwapNameLetters(S(c.name))), c.swapped) << c.name;

    w->company().name = S("Pixel Owl");
    struct Draw
    {
        double r;
        const char* name;
    };
    // The limit is inclusive: a draw of exactly 0.3 still misspells. Spaces count as letters, so
    // in "Pixel Owl" the x and e swap, and then the space and the O.
    for (const Draw& d : {Draw{0.3, "PiexlO wl"}, Draw{0.0, "PiexlO wl"}, Draw{0.30001, "Pixel Owl"}})
    {
        w->draws = {d.r};
        EXPECT_EQ(U(w->events->GetCompanyNameMaybeMisspelt()), d.name) << d.r;
    }
}

// The company's link to the events schedules the team's notice for the
// member who spoke last, unless someone already does the team's activity.
TEST_F(EffectsAndAnswersTest, TheTeamsNoticeAfterAMemberHasSpokenNamesTheLatestSpeaker)
{
    const auto first = w->Hire("Ada");
    const auto second = w->Hire("Bo");
    // The time a member last spoke is kept in the condition, so both need one before the times are
    // set.
    for (const auto& c : {first, second})
        c->condition = mrt::New<Game::CharacterCondition>();
    auto pattern = mrt::New<TallowinCommonCore::LocaEntry>();
    // The notice fills its text from this pattern; the speaker's name needs a placeholder to
    // appear in it.
    pattern->Text = S("{0} has an idea ({1})");
    TallowinCommonCore::Localization::get_CurrentTable()->Set(S("event_staff_notice_text"), pattern);
    first->condition->LastSpokenTime = 500;
    second->condition->LastSpokenTime = 900;
    w->company().scheduledNotifications->Clear();
    w->company().eventDefinitions->ScheduleStaffNotice(&w->company());
    ASSERT_EQ(w->company().scheduledNotifications->Count(), 1);
    const auto n = (*w->company().scheduledNotifications)[0];
    EXPECT_NE(U(n->text).find("Bo"), std::string::npos) << U(n->text);
    EXPECT_DOUBLE_EQ(n->delay, 0.6);

    auto activity = mrt::New<Game::ResearchItem>();
    // The activity is recognised by its id, which equals that of the proposal event. Ada holds it
    // although Bo spoke last, so one busy member is enough to hold back the notice.
    activity->Id = w->events->TeamActivityProposal->Id;
    first->assignedItem = activity;
    w->company().eventDefinitions->ScheduleStaffNotice(&w->company());
    EXPECT_EQ(w->company().scheduledNotifications->Count(), 1) << "the team is on its activity already";
}

TEST_F(EffectsAndAnswersTest, ThePanelOffersOneOptionPerAnswerOrItsButton)
{
    int calls = 0;
    const Game::NotificationAnswerCallback callback = [&](mrt::Ref<Game::Notification>, mrt::Function<void()>, int32_t) { ++calls; };
    auto decision = w->events->Make(nullptr, S("h"), S("t"));
    decision->SetChoices({S("yes"), S("no")});
    const auto two = Game::NotificationOption::ForNotification(decision, callback);
    ASSERT_EQ(two->Count(), 2);
    EXPECT_EQ(U((*two)[1]->get_Text()), "no");
    // Closing without choosing counts as the last option, here "no" at index 1.
    EXPECT_EQ(Game::NotificationOption::CloseIndex(*decision), 1);
    (*two)[1]->get_Callback()(decision, nullptr, 1);
    EXPECT_EQ(calls, 1);

    // A notification without choices still gets one option, so the panel always has a button to
    // close it.
    const auto one = Game::NotificationOption::ForNotification(w->events->Make(nullptr, S("h"), S("t")), callback);
    ASSERT_EQ(one->Count(), 1);
    EXPECT_NE(U((*one)[0]->get_Text()), "") << "the default button's text";
}

}  // namespace EffectsAndAnswersTestsFile
