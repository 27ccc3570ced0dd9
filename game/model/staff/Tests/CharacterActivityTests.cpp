/*
 * Walks a hired member through the cycle of work, break, alternate work and idle by calling by
 * hand what the figures would report. ChooseNextActivity stands for the end of a loop: it picks
 * what comes next and tells the view to leave, continue or resume. OnActivityEnded stands for the
 * end of an outro and makes the switch. The view records the calls it gets, and TakeCalls hands
 * over those made since it was last asked. The random source is seeded, so the picks repeat from
 * run to run.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/staff/Tests/StaffTestSupport.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterActivityTestsFile
{

using Game::Character;
using StaffTest::Key;
using StaffTest::Text;

namespace
{
    class CharacterActivityTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The random source belongs to the application root, which outlives a single test;
            // TearDown takes the seed away again so that later tests are not tied to it.
            Game::AppRoot::Get()->engineRandom->Seed(11);
        }
        void TearDown() override
        {
            Game::AppRoot::Get()->engineRandom->Unseed();
            EngineTest::EngineFixture::TearDown();
        }

        StaffTest::Office office;

        // A hire at the desk with a view.
        mrt::Ref<Character> Worker(double speed)
        {
            mrt::Ref<Character> c = office.Hire();
            c->speedSkill = speed;
            c->isWorking = true;
            c->activity = Key(Character::kWork);
            // Asking for the view creates it, and without one the cycle does not move. The field
            // follows the latest hire, so a test that calls this twice talks to the second
            // member's view.
            view = office.views->Of(c.Get());
            return c;
        }

        mrt::Ref<StaffTest::View> view;
    };
}

TEST_F(CharacterActivityTest, ARunningBoostNeverLetsTheMemberTakeABreak)
{
    for (bool boost : {false, true})
    {
        mrt::Ref<Character> c = Worker(0);
        // Only this flag differs between the two runs. The level is set in both, which shows that
        // a stored level alone does not prevent breaks.
        c->boostActive = boost;
        c->boostLevel = 1;
        int breaks = 0, alts = 0;
        for (int i = 0; i < 400; ++i)
        {
            // Both fields are put back before each pick, because a pick stores its result and the
            // next one would otherwise start from there. At 0.3 a pick, 400 picks give about 120
            // breaks, so a count of zero cannot be chance.
            c->activity = Key(Character::kWork);
            c->nextActivity = nullptr;
            c->ChooseNextActivity();
            breaks += Text(c->nextActivity) == Text(Character::kBreak);
            alts += Text(c->nextActivity) == Text(Character::kWorkAlt);
        }
        if (boost)
            EXPECT_EQ(breaks, 0);
        else
            EXPECT_GT(breaks, 0) << "speed 0 breaks at 0.3 a pick";
        EXPECT_GT(alts, 0) << "boost " << boost;
    }
}

TEST_F(CharacterActivityTest, AMemberWhoseWorkEndsLeavesTheDeskAndKeepsReporting)
{
    mrt::Ref<Character> c = Worker(0.5);
    const std::string work = Text(Character::kWork);
    const std::string idle = Text(Character::kIdle);

    // Clearing the flag makes the next loop end lead away from the desk. The activity stays Work
    // until the outro is over; only then does Idle begin.
    c->isWorking = false;
    c->ChooseNextActivity(); // the Work loop ended
    EXPECT_EQ(office.director->workFinished, 1);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"leave " + work});
    EXPECT_EQ(Text(c->activity), work);

    c->OnActivityEnded(Key(Character::kWork)); // its Outro ended
    EXPECT_EQ(office.director->workFinished, 2);
    EXPECT_EQ(Text(c->activity), idle);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"show " + idle});

    for (int loop = 0; loop < 3; ++loop)
        c->ChooseNextActivity(); // the Idle loop ended
    // Two reports came from leaving the desk and one from each of the three idle loops, so a
    // waiting member keeps asking for work. Idle is resumed, not left and shown again.
    EXPECT_EQ(office.director->workFinished, 5);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string>(3, "resume " + idle));
    EXPECT_EQ(Text(c->activity), idle);
}

TEST_F(CharacterActivityTest, AMemberWithoutAnActivityStandsIdleAndWalksToHisDesk)
{
    // The founder of a new company has no activity: the view starts him idle.
    for (const mrt::Ref<mrt::String>& none : {mrt::Ref<mrt::String>(), mrt::String::Empty()})
    {
        mrt::Ref<Character> c = Worker(0.5);
        c->activity = none;
        c->ChooseNextActivity(); // the Idle loop ended
        EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"leave " + Text(Character::kIdle)});
        c->OnActivityEnded(Key(Character::kIdle));
        EXPECT_EQ(Text(c->activity), Text(Character::kWork)) << "at work after the Idle outro";
    }
}

TEST_F(CharacterActivityTest, AnOutroEndOfAnotherFigureChangesNothing)
{
    mrt::Ref<Character> c = Worker(0.5);
    c->nextActivity = Key(Character::kBreak);
    // The ended key is compared with the current activity, not with the planned one; Break is
    // ignored here even though it is next. Without that check, a late report from another figure
    // would switch the member too early.
    for (const char16_t* other : {Character::kBreak, Character::kWorkAlt, Character::kIdle})
        c->OnActivityEnded(Key(other));
    c->OnActivityEnded(nullptr);
    EXPECT_EQ(Text(c->activity), Text(Character::kWork));
    EXPECT_EQ(Text(c->nextActivity), Text(Character::kBreak));
    EXPECT_TRUE(view->TakeCalls().empty());
    EXPECT_EQ(office.director->workFinished, 0);

    c->OnActivityEnded(Key(Character::kWork));
    EXPECT_EQ(Text(c->activity), Text(Character::kBreak));
    // The plan is used up by the switch, so it cannot be applied a second time.
    EXPECT_FALSE(c->nextActivity);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"show " + Text(Character::kBreak)});
}

TEST_F(CharacterActivityTest, BreaksAndIdleLeadBackToWork)
{
    mrt::Ref<Character> c = Worker(0.5);
    for (const char16_t* from : {Character::kBreak, Character::kWorkAlt, Character::kIdle})
    {
        c->activity = Key(from);
        c->ChooseNextActivity();
        // Of these three activities, each has Work as its only successor, so no random pick is
        // involved.
        EXPECT_EQ(Text(c->nextActivity), Text(Character::kWork)) << Text(from);
        EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"leave " + Text(from)});
        c->OnActivityEnded(Key(from));
        EXPECT_EQ(Text(c->activity), Text(Character::kWork));
        EXPECT_EQ(view->TakeCalls(), std::vector<std::string>{"show " + Text(Character::kWork)});
    }

    // An empty next activity means Work.
    c->activity = Key(Character::kBreak);
    c->nextActivity = mrt::Str("");
    c->OnActivityEnded(Key(Character::kBreak));
    EXPECT_EQ(Text(c->activity), Text(Character::kWork));
}

TEST_F(CharacterActivityTest, NearCompletionKeepsTheMemberAtTheDesk)
{
    mrt::Ref<Character> c = Worker(0);
    // At speed 0 each pick would be a break with a chance of 0.3, and 20 picks would pass without
    // one in fewer than 1 of 1000 runs. Close to completion no next activity is planned and the
    // Work loop simply continues.
    office.director->nearCompletion = true;
    for (int i = 0; i < 20; ++i)
        c->ChooseNextActivity();
    EXPECT_FALSE(c->nextActivity);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string>(20, "continue"));
}

TEST_F(CharacterActivityTest, WithoutViewsTheCycleWaits)
{
    mrt::Ref<Character> c = office.Hire();
    c->activity = Key(Character::kWork);
    // None of the three calls may change the activity, report to the director or create a view on
    // the side.
    c->ChooseNextActivity();
    c->OnActivityEnded(Key(Character::kWork));
    c->Arrive();
    EXPECT_EQ(office.director->workFinished, 0);
    EXPECT_EQ(Text(c->activity), Text(Character::kWork));
    EXPECT_TRUE(office.views->made.empty());

    mrt::Ref<StaffTest::View> v = office.views->Of(c.Get());
    // The same call now takes effect: the member turns Idle, the arrival marker is set and the
    // view hears of it once.
    c->Arrive();
    EXPECT_EQ(Text(c->activity), Text(Character::kIdle));
    EXPECT_EQ(c->arrivalMarker, 1);
    EXPECT_EQ(v->TakeCalls(), std::vector<std::string>{"arrival"});
}

}  // namespace CharacterActivityTestsFile
