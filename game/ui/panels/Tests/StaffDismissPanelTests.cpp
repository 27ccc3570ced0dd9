/*
 * Exercises the dismissal question panel against a real director world and checks what confirm,
 * cancel and the back key do to the staff list, running research, analytics and the requested
 * screen. The fixture wires the panel by hand and switches it on last; a test then hires members,
 * calls OnShown itself and taps the buttons. Two recorders hold the evidence: the analytics fake
 * keeps event names, and the journal keeps the states the panel asks for. The id awaiting
 * confirmation lives in the company's progress rather than in the panel, so a test can change it
 * between the question and the answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/StaffDismissPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/Tests/StateJournal.h"

namespace StaffDismissPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::Character;
    using Game::StaffDismissPanel;

    // Keeps event names in sending order and drops the parameters, so comparing the whole vector
    // catches a missing event as well as a repeated one.
    class CountingAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(CountingAnalytics, Game::IAnalyticsService)
    public:
        std::vector<std::string> sent;
        void Send(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>&) override
        {
            sent.push_back(mrt::ToUtf8(name));
        }
    };
    class StaffDismissPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // The initializer of a function-local static runs once per process, so the class is
            // registered a single time although SetUp runs for each test. It has to come before
            // the mrt::New of the class further down.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<CountingAnalytics>("StaffDismissPanelTests", "CountingAnalytics");
                return true;
            }();
            (void)s_Registered;
            world = std::make_unique<DirectorTest::DirectorWorld>();
            journal = StateJournal::Make();
            root->Panels = journal;
            analytics = mrt::New<CountingAnalytics>();
            panel = NewPanel<StaffDismissPanel>("Dismiss", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->researchRuns = world->director->GetResearchRuns();
            panel->analytics = analytics;
            panel->oneTimeLog = mrt::New<Game::OneTimeLog>();
            panel->oneTimeLog->logger = TallowinCommonCore::Logger::For<StaffDismissPanel>();
            panel->questionText = UiObject("Question", go)->AddComponent<MTX_CanvasText>();
            panel->confirmButton = ButtonIn(go, "ConfirmButton");
            panel->cancelButton = ButtonIn(go, "CancelButton");
            // Activation waits until the services, the text and both buttons are assigned, so code
            // that runs when the object wakes finds them in place.
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            // The panel holds the world's director in runningGame, so its reference is dropped
            // before the world is destroyed.
            panel = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // Appends straight to the company's staff with no check for an existing id, so each test
        // must pick distinct ids itself.
        mrt::Ref<Character> Hire(const char* id, const char* name)
        {
            const mrt::Ref<Character> c = mrt::New<Character>();
            c->id = mrt::Str(id);
            c->name = mrt::Str(name);
            c->director = world->director;
            world->company->staff->Add(c);
            return c;
        }
        // The lock is static and so shared by all buttons. Clearing it before each click lets a
        // second tap in a row reach the panel, which is what the double confirm test depends on.
        void Tap(const mrt::Ref<ButtonWidget>& button)
        {
            ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
        }
        std::vector<std::string> StaffIds() const
        {
            std::vector<std::string> ids;
            for (const mrt::Ref<Character>& c : *world->company->staff)
                ids.push_back(mrt::ToUtf8(c->id));
            return ids;
        }
        // Returns a reference to the stored field, so tests use it both to read the id and to
        // overwrite it.
        mrt::Ref<mrt::String>& PendingId() { return world->company->progress->DismissalCandidateId; }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<StaffDismissPanel> panel;
        mrt::Ref<CountingAnalytics> analytics;
        mrt::Ref<StateJournal> journal;
    };

    TEST_F(StaffDismissPanelTest, ConfirmingTwiceQuicklyDismissesOnceAndTheSecondTapOnlyCloses)
    {
        // Setting the template here makes the expected sentence independent of real translations:
        // {0} takes the member's name, giving "Should Bo leave?".
        DirectorTest::SetText(StaffDismissPanel::kQuestionKey, "Should {0} leave?");
        Hire("founder", "Ada");
        const mrt::Ref<Character> leaving = Hire("m2", "Bo");
        panel->OnShown(leaving);
        EXPECT_TRUE(world->director->IsPausedBy(true)) << "the question pauses the game";
        EXPECT_EQ(mrt::ToUtf8(PendingId()), "m2");
        EXPECT_EQ(mrt::ToUtf8(panel->questionText->get_Text()), "Should Bo leave?");

        Tap(panel->confirmButton);
        Tap(panel->confirmButton);
        EXPECT_EQ(StaffIds(), (std::vector<std::string>{"founder"}));
        ASSERT_TRUE(world->company->progress->formerStaffNames);
        EXPECT_EQ(world->company->progress->formerStaffNames->Count(), 1);
        EXPECT_EQ(analytics->sent, (std::vector<std::string>{"Staff dismissed"})) << "one dismissal, one event";
        EXPECT_EQ(journal->states, (std::vector<std::string>{"InGame", "InGame"})) << "both taps close";

        // The journal only noted the two requests for InGame, so the test hides the panel itself;
        // hiding is what gives the pause back.
        panel->OnHidden();
        EXPECT_FALSE(world->director->IsPausedBy(true));
    }

    TEST_F(StaffDismissPanelTest, AMemberWithARunningTaskLosesTheTaskBeforeLeaving)
    {
        const mrt::Ref<Character> leaving = Hire("m2", "Bo");
        const mrt::Ref<Game::ResearchItem> run = mrt::New<Game::ResearchItem>();
        // A run points to its member by id, not by object. The second run belongs to another id,
        // so emptying the whole list would fail the test just as leaving both runs would.
        run->Assignee = leaving->id;
        const mrt::Ref<Game::ResearchItem> other = mrt::New<Game::ResearchItem>();
        other->Assignee = mrt::Str("someone else");
        world->director->ActiveResearch->Add(run);
        world->director->ActiveResearch->Add(other);
        panel->OnShown(leaving);
        Tap(panel->confirmButton);
        ASSERT_EQ(world->director->ActiveResearch->Count(), 1);
        EXPECT_EQ((*world->director->ActiveResearch)[0].Get(), other.Get());
        EXPECT_TRUE(StaffIds().empty());
    }

    TEST_F(StaffDismissPanelTest, OpenedWithoutAMemberItForgetsAKeptIdAndLeavesOnlyCancel)
    {
        Hire("m2", "Bo");
        // The kept id names a member who really exists. If OnShown left it in place, the confirm
        // below could dismiss Bo although the question was not about him.
        PendingId() = mrt::Str("m2");
        panel->OnShown(mrt::Str("not a member"));
        EXPECT_FALSE(PendingId()) << "the id of an earlier question is not the one asked about now";
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        Tap(panel->confirmButton);
        EXPECT_EQ(StaffIds(), (std::vector<std::string>{"m2"})) << "nobody leaves";
        EXPECT_TRUE(journal->states.empty()) << "a refused confirm does not close";
        Tap(panel->cancelButton);
        EXPECT_EQ(journal->states, (std::vector<std::string>{"InGame"}));
    }

    TEST_F(StaffDismissPanelTest, AKeptIdNamingNobodyOnlyClosesAndEscapeClosesOnlyWithoutAModal)
    {
        const mrt::Ref<Character> leaving = Hire("m2", "Bo");
        panel->OnShown(leaving);
        // Swapping the id after the question shows that confirm goes by the stored id and not by
        // the member given to OnShown: "gone" matches nobody, so Bo stays and no event is sent.
        PendingId() = mrt::Str("gone");
        Tap(panel->confirmButton);
        EXPECT_EQ(StaffIds(), (std::vector<std::string>{"m2"}));
        EXPECT_TRUE(analytics->sent.empty());
        EXPECT_EQ(journal->states, (std::vector<std::string>{"InGame"}));

        // The confirm above already logged one state, so the count must stay at 1 while the modal
        // is up and reach 2 after the next back key.
        journal->modalShown = true;
        PressBack(*panel);
        EXPECT_EQ(journal->states.size(), 1u) << "a modal element takes the back key";
        journal->modalShown = false;
        PressBack(*panel);
        EXPECT_EQ(journal->states.size(), 2u);
    }
}
