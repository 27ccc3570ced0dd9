// The release report's sequence on a stepped frame clock and a fake real-time
// clock: record marks, the bonus steps, fast-forward and skipping, the slide,
// the reveal rows, naming, release and its notices, and what never closes it.

#include <gtest/gtest.h>

#include "game/flow/CameraHolder.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/SalesSimulator.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/ui/widgets/ReleaseWidgets.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace
{
    using namespace ScreenPanelTest;
    using Game::ReleaseReportPanel;

    // Supplies the areas a test adds and leaves the rest of the rules to the interface's own
    // behaviour.
    class AreaRules final : public Game::IReleaseRules
    {
        MRT_CLASS(AreaRules, Game::IReleaseRules)
    public:
        mrt::Ref<mrt::List<mrt::Ref<Game::ConfigurationItem>>> areas = mrt::New<mrt::List<mrt::Ref<Game::ConfigurationItem>>>();
        // The first area with the id wins; an id that was never added gives null.
        mrt::Ref<Game::ConfigurationItem> FindArea(const mrt::Ref<mrt::String>& id) override
        {
            for (const auto& a : *areas)
                if (mrt::String::Equals(a->id, id))
                    return a;
            return nullptr;
        }
    };

    // The real panel with its three ways out replaced by counters, so a test can tell that the
    // report wanted to close, release or discard without the game acting on it.
    class ReportProbe final : public ReleaseReportPanel
    {
        MRT_CLASS(ReportProbe, ReleaseReportPanel)
    public:
        int closes = 0, releases = 0, discards = 0;
        // Hands the release on to the rules.
        bool releasesForReal = false;
        void CloseToGame() override { ++closes; }
        // Counts in both modes. With releasesForReal set it also runs the panel's own release,
        // which the experience test needs to see the project become a released game.
        void ReleaseProject() override
        {
            ++releases;
            if (releasesForReal)
                ReleaseReportPanel::ReleaseProject();
        }
        void DiscardProject() override { ++discards; }
    };

    // Builds a director world with one finished project and a hand-wired report panel. Tests add
    // areas and members, call Open, and then move time with Frame or Until; nothing here advances
    // the panel on its own.
    class ReleaseReportTest : public PanelFixture
    {
    protected:
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<ReportProbe> panel;
        mrt::Ref<AreaRules> rules;
        mrt::Ref<Game::GameProject> project;
        // The fake real-time clock. It starts away from zero, so a time the panel stores is told
        // apart from one that was never set.
        float now = 100;
        // What the game's start recorded it new in.
        void Novel(bool topic, bool combination)
        {
            project->creation->newTopic = topic;
            project->creation->newCombination = combination;
        }

        void SetUp() override
        {
            PanelFixture::SetUp();
            // Registers the two test classes once per process, although SetUp runs before each
            // test.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<AreaRules>("ReleaseReportTest", "AreaRules");
                a.Register<ReportProbe>("ReleaseReportTest", "ReportProbe");
                return true;
            }();
            (void)s_Registered;
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root->Panels = host;
            world->company->director = world->director;
            project = world->director->Container->Resolve<Game::GameProject::Factory>()->Create(world->company);
            project->name = mrt::Str("Moon Garden");
            // The casual size brings no team bonus, so by default the multiplier stays at 1 and no
            // bonus row appears.
            project->categoryText = mrt::Str("casual");
            // The totals the record test compares with an earlier game: 120 tech and 80 design.
            project->techPoints = 120;
            project->designPoints = 80;
            if (!project->valuedResearch)
                project->valuedResearch = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
            world->company->currentProject = project;
            rules = mrt::New<AreaRules>();
            MakePanel(2, 4);
        }

        // Builds a panel with the given numbers of item views, reveal rows and bonus rows. SetUp
        // has already made one, so a test that wants other numbers switches that one off before
        // calling this again.
        void MakePanel(int items, int rows, int bonusRows = 3)
        {
            // Created inactive, so that the wiring below is finished before the panel is switched
            // on at the end.
            panel = NewPanel<ReportProbe>("Report", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->awards->levels = mrt::New<Game::ExperienceLevels>();
            panel->awards->rules = rules;
            // Counter 0 shows the tech points and counter 1 the design points, in the order the
            // record test relies on.
            for (int i = 0; i < 2; ++i)
            {
                auto counter = UiObject(("Counter" + std::to_string(i)).c_str(), go)->AddComponent<Game::StatCounterWidget>();
                counter->recordMark = UiObject("Record", counter->get_gameObject());
                panel->statCounters->Add(counter);
            }
            for (int i = 0; i < bonusRows; ++i)
                panel->bonusRows->Add(UiObject(("Bonus" + std::to_string(i)).c_str(), go)->AddComponent<MTX_CanvasText>());
            panel->multiplierText = UiObject("Multiplier", go)->AddComponent<MTX_CanvasText>();
            for (int i = 0; i < rows; ++i)
                panel->revealRows->Add(UiObject(("Row" + std::to_string(i)).c_str(), go));
            // The bars are only added as children, without being put into a list. The panel
            // collects them itself, which the tests see as itemAwardViews.
            for (int i = 0; i < items; ++i)
                UiObject(("Item" + std::to_string(i)).c_str(), go)->AddComponent<Game::ExperienceBarView>();
            panel->staffEntryParent = UiObject("Staff", go)->get_transform();
            auto entry = UiObject("StaffEntry", panel->staffEntryParent->get_gameObject());
            panel->staffEntryTemplate = entry->AddComponent<Game::StaffAwardView>();
            panel->bonusArea = UiObject("BonusArea", go);
            panel->awardsArea = UiObject("Awards", go);
            panel->captionArea = UiObject("Caption", go);
            panel->slideTransform = UiObject("Slide", go)->get_transform();
            // A straight line from 0 to 1: with the 0.5 s and -400 below, the slide would stand at
            // -200 after a quarter of a second.
            panel->slideCurve = VE::AnimationCurve::Linear(0, 0, 1, 1);
            panel->slideDuration = 0.5f;
            panel->slideOffsetX = -400;
            panel->releaseButton = ButtonObject("ReleaseButton")->AddComponent<Game::ButtonWidget>();
            panel->discardButton = ButtonObject("DiscardButton")->AddComponent<Game::ButtonWidget>();
            go->SetActive(true);
        }

        // Gives the project an area feature and the rules the area with the same id, since an
        // award needs both. The fixed saved value keeps the draws the same from run to run.
        void Area(const char* id)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            item->Kind = mrt::Str("area");
            item->SavedValue = 11;
            project->features->Add(item);
            auto area = mrt::New<Game::ConfigurationItem>();
            area->id = mrt::Str(id);
            area->name = mrt::Str(id);
            rules->areas->Add(area);
        }

        void Open() { panel->OnShown(mrt::New<Game::ReleaseArgs>()); }
        // A frame of dt seconds on both clocks.
        void Frame(float dt)
        {
            // The real-time clock moves first, so the panel sees the time at the end of the frame.
            now += dt;
            panel->Advance(dt, now);
        }
        // Frames of 1/60 s until the condition holds; the report time it took.
        template <class F> float Until(F done, float limit = 30)
        {
            float t = 0;
            // The condition is checked before the first frame, so the result is 0 when it already
            // holds. Running into the limit is not reported as a failure; a test that depends on
            // the condition has to check it afterwards. Times come in steps of 1/60 s, which is
            // why the tests compare them with a tolerance.
            while (!done() && t < limit)
            {
                Frame(1.0f / 60);
                t += 1.0f / 60;
            }
            return t;
        }
        // Looks at the release button alone and takes it as the sign that the sequence has reached
        // its end.
        bool ButtonsShown() const { return panel->releaseButton->get_gameObject()->get_activeSelf(); }
        bool Active(const mrt::Ref<VE::GameObject>& go) const { return go->get_activeSelf(); }
        // Adds a staff member with one share of the work, raising the total by the same amount so
        // that the shares still add up to it.
        mrt::Ref<Game::Character> Member(const char* id, double xp)
        {
            mrt::Ref<Game::Character> c = world->director->Container->Instantiate<Game::Character>();
            c->id = mrt::Str(id);
            c->name = mrt::Str(id);
            c->experience = xp;
            c->salary = 30000;
            world->company->staff->Add(c);
            project->details->contributionTotal += 1;
            project->details->contributions->Set(c->id, 1);
            return c;
        }
    };

    // The decision button moved the office camera aside; the report brings it back.
    TEST_F(ReleaseReportTest, OpeningTheReportMovesTheOfficeCameraBack)
    {
        const mrt::Ref<VE::GameObject> cameraObject = UiObject("Camera Holder");
        cameraObject->SetActive(false);
        const mrt::Ref<Game::CameraHolder> holder = cameraObject->AddComponent<Game::CameraHolder>();
        holder->set_Shifted(true);
        // Makes sure the camera really was shifted; without this the final check could pass with
        // nothing having moved.
        ASSERT_TRUE(holder->get_Shifted());
        panel->cameraHolder = holder;
        Open();
        EXPECT_FALSE(holder->get_Shifted());
    }

    // The first game gets no marks, as there is nothing to beat. After a game with 100 tech the
    // 120 is a record, after one with 130 it is not, while 80 design beats the earlier 10 in both
    // cases.
    TEST_F(ReleaseReportTest, OnlyALaterGameWithHigherTotalsShowsRecordMarks)
    {
        struct Case
        {
            int releasedTech;  // -1: no released game yet
            bool firstMark;
        };
        for (const Case c : {Case{-1, false}, Case{100, true}, Case{130, false}})
        {
            SCOPED_TRACE(c.releasedTech);
            world->company->releasedGames->Clear();
            if (c.releasedTech >= 0)
            {
                auto earlier = mrt::New<Game::GameProject>();
                earlier->techPoints = c.releasedTech;
                earlier->designPoints = 10;
                world->company->releasedGames->Add(earlier);
            }
            // The same panel is opened again for each case, so opening must clear the marks the
            // previous case left on.
            Open();
            Until([&] { return !(*panel->statCounters)[0]->get_IsRunning() && Active(panel->bonusArea); });
            EXPECT_DOUBLE_EQ((*panel->statCounters)[0]->get_Shown(), 120);
            EXPECT_EQ(Active((*panel->statCounters)[0]->recordMark), c.firstMark);
            EXPECT_EQ(Active((*panel->statCounters)[1]->recordMark), c.releasedTech >= 0);
        }
    }

    TEST_F(ReleaseReportTest, WithoutBonusTheSlideFollowsThePauseAfterTheBonusArea)
    {
        Open();
        // 1.0 start, 2.0 count-up and pause, then the bonus area and 1.0 more.
        const float untilArea = Until([&] { return Active(panel->bonusArea); });
        EXPECT_NEAR(untilArea, 3.0f, 0.05f);
        const float untilSlide = Until([&] { return panel->get_SlideX() < 0; });
        // One second of pause, and one frame more before the slide has moved off zero.
        EXPECT_NEAR(untilSlide, 1.0f + 1.0f / 60, 0.05f);
        for (const auto& row : *panel->bonusRows)
            EXPECT_FALSE(row->get_gameObject()->get_activeSelf());
        // The buttons come after the slide, so its position must be the full offset by then.
        Until([&] { return ButtonsShown(); });
        EXPECT_FLOAT_EQ(panel->get_SlideX(), -400);
    }

    // Topic, combination and team size add 0.2, 0.3 and 0.3 in that order, so the shown value
    // stops at 1.2, 1.5 and 1.8.
    TEST_F(ReleaseReportTest, ThreeBonusesStepTheMultiplierOnePointTwoFiveEightOneSecondApart)
    {
        Novel(true, true);
        project->categoryText = mrt::Str("mid");
        Open();
        ASSERT_DOUBLE_EQ(panel->awards->multiplier, 1.8);
        Until([&] { return (*panel->bonusRows)[0]->get_gameObject()->get_activeSelf(); });
        const double ends[] = {1.2, 1.5, 1.8};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            // When a row appears the tween has not moved yet, so the value is still the previous
            // total.
            EXPECT_NEAR(panel->get_MultiplierShown(), i == 0 ? 1.0 : ends[i - 1], 1e-9);
            // 0.35 s of engine time to reach the new total.
            for (int f = 0; f < 20; ++f)
                Frame(1.0f / 60);
            EXPECT_LT(panel->get_MultiplierShown(), ends[i]);
            for (int f = 0; f < 2; ++f)
                Frame(1.0f / 60);
            EXPECT_NEAR(panel->get_MultiplierShown(), ends[i], 1e-9);
            if (i < 2)
            {
                const float apart = Until([&] { return (*panel->bonusRows)[i + 1]->get_gameObject()->get_activeSelf(); });
                // The 22 frames already stepped are part of the second between two rows, so they
                // are added to the time waited here.
                EXPECT_NEAR(apart + 22.0f / 60, 1.0f, 0.05f);
            }
        }
    }

    TEST_F(ReleaseReportTest, AnOutsideTapRunsTheRestSixteenTimesFasterButTheBonusTweensKeepTheirTime)
    {
        Novel(true, false);
        Open();
        Until([&] { return (*panel->statCounters)[0]->get_IsRunning(); });
        // Tapped only once the count-up is running, so the one-second start is over and the
        // speed-up applies to what follows.
        panel->OnOutsideTap(1);
        // The count-up's 1.5 s and the pause's 0.5 s: an eighth of a second.
        const float untilArea = Until([&] { return Active(panel->bonusArea); });
        EXPECT_NEAR(untilArea, 2.0f / 16, 0.03f);
        Until([&] { return (*panel->bonusRows)[0]->get_gameObject()->get_activeSelf(); });
        // Measured on the test's own clock. Run at sixteen times the speed, the tween would take
        // about 0.02 s instead of 0.35 s.
        const float start = now;
        Until([&] { return panel->get_MultiplierShown() >= 1.2 - 1e-9; });
        EXPECT_NEAR(now - start, 0.35f, 0.03f);
    }

    TEST_F(ReleaseReportTest, AnInfiniteFactorSkipsEveryWaitButTheOneFrameAfterTheBonusArea)
    {
        // An area and a member give the report both item and staff awards to run through.
        Area("design");
        Member("ann", 100);
        Open();
        panel->set_SpeedFactor(std::numeric_limits<float>::infinity());
        // The first frame takes the sequence as far as the bonus area, and the second takes it
        // through everything that remains.
        Frame(1.0f / 60);
        EXPECT_TRUE(Active(panel->bonusArea));
        EXPECT_FALSE(ButtonsShown());
        Frame(1.0f / 60);
        EXPECT_TRUE(ButtonsShown());
        EXPECT_FALSE((*panel->statCounters)[0]->get_IsRunning());
        EXPECT_FLOAT_EQ(panel->get_SlideX(), -400);
        for (const auto& row : *panel->revealRows)
            EXPECT_TRUE(Active(row));
    }

    TEST_F(ReleaseReportTest, ATapDuringTheSlideEndsItAndAFrozenReportHoldsItAtItsStart)
    {
        Open();
        Until([&] { return panel->get_SlideX() < 0; });
        // A factor of 0 stops the report's time. The 60 frames that follow last twice as long as
        // the whole slide, so a slide that still ran would be at -400.
        panel->set_SpeedFactor(0);
        const float held = panel->get_SlideX();
        for (int f = 0; f < 60; ++f)
            Frame(1.0f / 60);
        EXPECT_LE(panel->get_SlideX(), 0);
        // The position may not move further left than where it was held; the small margin allows
        // for rounding.
        EXPECT_GE(panel->get_SlideX(), held - 1e-3f);
        // Back to normal speed first, so that the tap alone accounts for the jump to the end.
        panel->set_SpeedFactor(1);
        panel->OnOutsideTap(1);
        // A single frame at sixteen times the speed covers 0.27 s of a 0.5 s slide, so reaching
        // -400 here means the tap ended the slide and did not merely speed it up.
        Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(panel->get_SlideX(), -400);
    }

    TEST_F(ReleaseReportTest, NineItemAwardsLeaveTheLastRevealRowHidden)
    {
        // Switches off the panel from SetUp before the larger one takes its place.
        panel->get_gameObject()->SetActive(false);
        MakePanel(9, 4);
        for (int i = 0; i < 9; ++i)
            Area(("area" + std::to_string(i)).c_str());
        Open();
        // Checked first, because with fewer views the hidden row could have another cause.
        ASSERT_EQ(panel->itemAwardViews->Count(), 9);
        Until([&] { return ButtonsShown(); });
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Active((*panel->revealRows)[i]));
        EXPECT_FALSE(Active((*panel->revealRows)[3]));
    }

    TEST_F(ReleaseReportTest, FewerBonusRowsThanBonusesStillReachTheButtons)
    {
        panel->get_gameObject()->SetActive(false);
        MakePanel(2, 4, 1);
        // Two bonuses for a single row: the casual size adds no third one. The row that exists is
        // shown, and the missing one must not hold up the sequence.
        Novel(true, true);
        Open();
        Until([&] { return ButtonsShown(); });
        // Until gives up silently after 30 s, so this is the check that notices a stuck sequence.
        EXPECT_TRUE(ButtonsShown());
        EXPECT_TRUE((*panel->bonusRows)[0]->get_gameObject()->get_activeSelf());
    }

    // Three awards meet two views. The third is logged once as an error and has no bar, but the
    // release still applies it, so its area gains experience.
    TEST_F(ReleaseReportTest, MoreItemAwardsThanViewsAreLoggedAppliedAndNotAnimated)
    {
        Area("design");
        Area("tech");
        Area("sound");
        Open();
        EXPECT_EQ(panel->itemAwardViews->Count(), 2);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "no view for the award"), 1);
        Until([&] { return ButtonsShown(); });
        // Release is what applies the awards; the animation alone leaves the areas' experience as
        // it was.
        panel->Release();
        EXPECT_GT((*rules->areas)[2]->experience, 0);
    }

    TEST_F(ReleaseReportTest, SixRaisesMakeANoticeWhoseFifthLineHasTheSecondPrefix)
    {
        // One point below the 2400 where level 5 starts.
        for (int i = 0; i < 6; ++i)
            Member(("member" + std::to_string(i)).c_str(), 2399);
        Open();
        // Replaces the drawn gains, so that each member reaches 2400 exactly and rises one level,
        // which brings a raise and a place on the top level list.
        for (const auto& a : *panel->awards->staffAwards)
            a->gained = 1;
        const int32_t before = world->company->scheduledNotifications->Count();
        panel->Release();
        EXPECT_EQ(panel->closes, 1);
        ASSERT_EQ(panel->awards->salaryRaises->Count(), 6);
        const auto& list = *world->company->scheduledNotifications;
        // At least two more than before: the notice about raises and the one about the top level.
        ASSERT_GE(list.Count(), before + 2);
        mrt::Ref<Game::Notification> raises, top;
        // Picks the notices out by type, so their order and any others in the list do not matter.
        for (const auto& n : list)
        {
            if (n->type == ReleaseReportPanel::kRaiseType)
                raises = n;
            if (n->type == ReleaseReportPanel::kTopLevelType)
                top = n;
        }
        ASSERT_TRUE(raises);
        ASSERT_TRUE(top);
        const std::string text = mrt::ToUtf8(raises->text);
        // Intro, then one line per raise: the fifth starts a new paragraph.
        EXPECT_NE(text.find("\n\nmember4: "), std::string::npos) << text;
        EXPECT_EQ(text.find("\n\nmember3: "), std::string::npos) << text;
        EXPECT_EQ(panel->releases, 1);
    }

    // A released game's experience is the report's award, given once: the
    // weekly processor's release adds none of its own.
    TEST_F(ReleaseReportTest, ReleasingRaisesEachContributorsExperienceOnceByItsAward)
    {
        // The real release at the end of this test goes through the weekly processor, which is
        // given the sales simulator here; the genre, topic and platform below complete the
        // project.
        world->weekly->Sales = world->world->Get<Game::SalesSimulator>();
        project->genre = world->world->Get<Game::GameGenres>()->genre0;
        project->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
        project->platforms->Add(world->AddPlatform("pc", "1/1/1", "0/0/0", 0));
        Member("ada", 0);
        Member("ben", 2399);
        const mrt::Ref<Game::Character> idle = Member("idle", 40);
        // Member gave everyone one share, so this one is taken out of both the entries and the
        // total.
        project->details->contributions->Remove(idle->id);
        project->details->contributionTotal -= 1;
        // Raises one member from 1 share to 3, and the total follows by 2. It goes 3 - 1 + 2 = 4,
        // which matches shares of 1 and 3.
        project->details->contributions->Set(mrt::Str("ben"), 3);
        project->details->contributionTotal += 2;
        panel->releasesForReal = true;
        Open();
        // Taken after opening and before the release, so the difference is what the release gave.
        // A missing experience value counts as 0.
        std::vector<std::pair<mrt::Ref<Game::Character>, double>> before;
        for (const auto& member : *world->company->staff)
            before.emplace_back(member, member->experience.HasValue() ? member->experience.Value() : 0.0);
        panel->Release();

        ASSERT_EQ(world->company->releasedGames->Count(), 1);
        EXPECT_FALSE(world->company->currentProject);
        int awarded = 0;
        for (const auto& [member, xp] : before)
        {
            // Sums all awards that target the member. Someone without an award stays at 0, so the
            // same check also proves that nothing was added for them.
            double gained = 0;
            for (const auto& a : *panel->awards->staffAwards)
                if (a->target.Get() == member.Get())
                    gained += a->gained;
            awarded += gained > 0;
            SCOPED_TRACE(mrt::ToUtf8(member->name));
            // A second gain from any other step of the release would push the experience above
            // this sum.
            EXPECT_DOUBLE_EQ(member->experience.HasValue() ? member->experience.Value() : 0.0, xp + gained);
        }
        EXPECT_EQ(awarded, 2) << "ada and ben worked on the game";
        EXPECT_EQ(idle->experience.Value(), 40);
    }

    // Tries each way out while the sequence runs, then the back key again once the buttons are
    // there, as the two phases could treat it differently.
    TEST_F(ReleaseReportTest, NeitherTheBackKeyNorAnOutsideTapClosesTheReport)
    {
        Open();
        panel->RequestClose();
        panel->OnOutsideTap(3);
        PressBack(*panel);
        Until([&] { return ButtonsShown(); });
        PressBack(*panel);
        EXPECT_EQ(panel->closes, 0);
    }

    TEST_F(ReleaseReportTest, ClosingTakesEveryReportNoticeOffBothListsAndRunsTheRequestsAction)
    {
        // The notice the director schedules when a game is finished.
        auto report = [] { return mrt::New<Game::Notification>(mrt::Str(Game::GameDirector::kFinishHeader)); };
        auto other = mrt::New<Game::Notification>(mrt::Str("5"));
        world->company->notificationQueue->Add(report());
        world->company->notificationQueue->Add(other);
        world->company->scheduledNotifications->Add(report());
        int done = 0;
        auto args = mrt::New<Game::ReleaseArgs>();
        args->OnDone = [&done] { ++done; };
        // Shown with a request that carries an action, then hidden at once: the clean-up must not
        // depend on the sequence having finished.
        panel->OnShown(args);
        panel->OnHidden();
        EXPECT_EQ(done, 1);
        ASSERT_EQ(world->company->notificationQueue->Count(), 1);
        // The unrelated notice survives, and it is the same object as before.
        EXPECT_EQ((*world->company->notificationQueue)[0].Get(), other.Get());
        EXPECT_EQ(world->company->scheduledNotifications->Count(), 0);
    }

    // The bar starts at 40 and gains 180, so it ends at 220 / 100 = 2.2 bars. Passing 1 and 2
    // raises the level from 3 to 5.
    TEST_F(ReleaseReportTest, ABarRunsThroughLevelMarksOnTheTimeItIsGiven)
    {
        auto bar = UiObject("Bar")->AddComponent<Game::ExperienceBarView>();
        auto award = mrt::New<Game::ExperienceAward>();
        award->levelBefore = 3;
        award->progressBefore = 40;
        award->progressGained = 180; // to 2.2 bars: two level marks
        bar->SetUp(award);
        EXPECT_EQ(bar->get_LevelShown(), 3);
        // The target is counted in bars, while the award holds hundredths of a bar, hence the
        // division by 100.
        bar->AnimateFillTo((award->progressBefore + award->progressGained) / 100);
        bar->Advance(Game::ExperienceBarView::kFillSeconds / 2);
        // Halfway in time is halfway in distance: 0.4 + 1.8 / 2 = 1.3, with one level mark passed.
        EXPECT_NEAR(bar->get_Fill(), 1.3, 1e-6);
        EXPECT_EQ(bar->get_LevelShown(), 4);
        // An endless step must stop at the target and still count the mark it jumps over.
        bar->Advance(std::numeric_limits<float>::infinity());
        EXPECT_NEAR(bar->get_Fill(), 2.2, 1e-6);
        EXPECT_EQ(bar->get_LevelShown(), 5);
        EXPECT_FALSE(bar->get_IsRunning());
    }

    // A bar names a development area by its text and a member by the name
    // itself, a name that is no text key included.
    TEST_F(ReleaseReportTest, ABarShowsAnAreasTextAndAMembersOwnName)
    {
        auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
        entry->Text = mrt::Str("Concept");
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str("area_concept"), entry);
        mrt::Ref<VE::GameObject> go = UiObject("Bar");
        auto bar = go->AddComponent<Game::ExperienceBarView>();
        bar->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
        auto award = mrt::New<Game::ExperienceAward>();
        // Covers a name with an entry in the table, a name without one, which is shown as it
        // stands, and an empty name, which stays empty.
        for (const auto& [name, shown] : {std::pair<const char*, const char*>{"area_concept", "Concept"}, {"Ada Lane", "Ada Lane"}, {"", ""}})
        {
            award->displayName = mrt::Str(name);
            bar->SetUp(award);
            EXPECT_EQ(bar->nameText->get_Text()->ToUtf8(), shown) << name;
        }
        // The table is shared, so the added entry is removed before other tests look up texts. The
        // checks above do not end the test when they fail, so this line is still reached.
        TallowinCommonCore::Localization::ResetForTests();
    }
}
