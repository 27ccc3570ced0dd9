/*
 * Exercises SectionedListPanel from showing to closing, with a TestPanel whose sections come from
 * the lists a test sets. SetUp wires the panel by hand on an inactive object and activates it
 * last; Show then puts it into a state machine, queues a notification and enters the panel's
 * state, which pauses the game and builds sections, tabs and entries. Tests that depend on
 * positions call Lay to place the sections. Time is moved on by Frames, which makes scroll and
 * highlight durations countable, and TearDown stops coroutines that may still be running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/SectionedListPanel.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace SectionedListPanelTestsFile
{
    using namespace WidgetTest;
    using Game::ListSectionTab;
    using Game::ListSectionView;
    using Game::ResearchItem;
    using TallowinCommonCore::AppState;
    using TallowinCommonCore::AppStateMachine;
    using TallowinCommonCore::LogLevel;

    // Adds nothing to the template it derives from; it gives the panel and its list builder a
    // concrete entry type that can be registered.
    class EntryView final : public Game::SelectableListItem<ResearchItem>
    {
        MRT_CLASS(EntryView, Game::SelectableListItem<ResearchItem>)
    };

    // Three categories' sections of the lists the test sets.
    class TestPanel final : public Game::SectionedListPanel<EntryView, ResearchItem>
    {
        MRT_CLASS(TestPanel, SectionedListPanel)
    public:
        // Read when BuildSections runs, so a test changes it before Show, or clears the sections
        // and builds again.
        std::vector<mrt::Ref<DataList>> lists;
        int built = 0;
        void BuildSections() override
        {
            ++built;
            // An empty list gets a section too, so a section's index matches its list's index.
            // That index is passed twice, and one of the two comes back as CategoryId: the third
            // list yields 2.
            for (size_t i = 0; i < lists.size(); ++i)
                AddSection(lists[i], static_cast<int32_t>(i), static_cast<int32_t>(i));
            // Called once after the last section, when the panel can see the full set, and called
            // even if lists is empty.
            OnListBuilt();
        }
    };

    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        // Keeps the names in order and ignores the two numbers; the closing test counts clicks
        // with it.
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    class Plain final : public AppState
    {
        // A state with a name and empty enter and exit steps, so what happens on a change comes
        // from the panel and the machine.
        MRT_CLASS(Plain, AppState)
    public:
        explicit Plain(const char16_t* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    // A strip 200 wide over sections 150 wide, 30 apart (placed as the
    // content's layout group would place them).
    class SectionedListPanelTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // Registration has to come before the AddComponent calls below and must not be
            // repeated, so it sits in a static that is initialised once per process.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                Game::RegisterListItemClass<EntryView>(a, "GameTests", "SectionEntryView");
                Game::RegisterItemListBuilder<EntryView, ResearchItem>(a);
                a.Register<Game::SectionedListPanel<EntryView, ResearchItem>>("Game", "SectionedListPanel`2");
                a.Register<TestPanel>("GameTests", "SectionTestPanel");
                a.Register<RecordingSound>("GameTests", "SectionRecordingSound");
                a.Register<Plain>("GameTests", "SectionTestState");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            LocaTest::UseFrameworkScripts();
            world = std::make_unique<ModelTest::World>();
            director = mrt::New<Game::GameDirector>();
            director->Company = world->NewCompany();
            director->Log = TallowinCommonCore::Logger::For<Game::GameDirector>();
            // Running at speed 1 makes both directions visible: showing the panel must bring it to
            // 0, closing it back to 1.
            director->GameSpeed = 1;
            director->ActiveResearch = mrt::New<Game::GameDirector::ResearchItems>();
            sound = mrt::New<RecordingSound>();

            mrt::Ref<VE::GameObject> go = UiObject("Panel");
            // Inactive while its references are filled in; the activation at the end of SetUp is
            // what collects the tabs and prepares the section template.
            go->SetActive(false);
            panel = go->AddComponent<TestPanel>();
            panel->appRoot = Game::AppRoot::Get();
            panel->sound = sound;
            panel->runningGame = director;
            panel->researchDesk = Game::ResearchDeskOf(*director);
            panel->container = mrt::New<injection::Container>();

            mrt::Ref<VE::GameObject> strip = UiObject("Strip", go);
            Rect(strip)->set_sizeDelta(VE::Vector2(200, 100));
            panel->scrollView = strip->AddComponent<VUI::ScrollRect>();
            panel->content = Rect(UiObject("Content", strip));
            // Pivot and anchors sit on the left edge, so anchoredPosition.x is the offset of the
            // content's left edge from the strip's: 0 shows the beginning, and negative values
            // scroll towards the end.
            panel->content->set_pivot(VE::Vector2(0, 0.5f));
            panel->content->set_anchorMin(VE::Vector2(0, 0.5f));
            panel->content->set_anchorMax(VE::Vector2(0, 0.5f));
            // Three sections and two gaps make 3 x 150 + 2 x 30 = 510, so with a strip of 200 the
            // content can move between -310 and 0.
            panel->content->set_sizeDelta(VE::Vector2(3 * 150 + 2 * 30, 100));
            panel->scrollView->set_content(panel->content);
            panel->scrollView->set_vertical(false);
            panel->startPanel = UiObject("Start", go);

            mrt::Ref<VE::GameObject> tabs = UiObject("Tabs", go);
            panel->tabRoot = tabs->get_transform();
            // Three tabs match the three default lists; tests with fewer lists use the surplus.
            for (int i = 0; i < 3; ++i)
            {
                mrt::Ref<VE::GameObject> tab = ButtonObject(("Tab" + std::to_string(i)).c_str());
                tab->get_transform()->SetParent(tabs->get_transform(), false);
                tab->AddComponent<Game::ButtonWidget>()->Awake();
                tab->AddComponent<ListSectionTab>();
            }

            mrt::Ref<VE::GameObject> section = UiObject("Section", go);
            // The template has the same left-edge pivot and anchors as the content, so that Lay
            // can write a section's left edge straight into anchoredPosition.x.
            Rect(section)->set_sizeDelta(VE::Vector2(150, 100));
            Rect(section)->set_pivot(VE::Vector2(0, 0.5f));
            Rect(section)->set_anchorMin(VE::Vector2(0, 0.5f));
            Rect(section)->set_anchorMax(VE::Vector2(0, 0.5f));
            mrt::Ref<VE::GameObject> header = UiObject("Header", section);
            mrt::Ref<Game::ListSectionHeader> h = header->AddComponent<Game::ListSectionHeader>();
            h->title = UiObject("Title", header)->AddComponent<MTX_CanvasText>();
            h->highlight = UiObject("Highlight", header);
            // A child that does not belong on the template: the panel must drop it on activation
            // and keep the header, which the first test checks by counting one child.
            UiObject("Leftover", section);
            panel->sectionTemplate = section->AddComponent<ListSectionView>();

            mrt::Ref<VE::GameObject> entry = ButtonObject("Entry");
            entry->AddComponent<Game::ButtonWidget>()->Awake();
            panel->entryPrefab = entry->AddComponent<EntryView>();

            // The middle list is empty, so the default set covers a hidden section and a disabled
            // tab; the other two hold 2 + 3 = 5 entries.
            panel->lists = {Items(2), Items(0), Items(3)};
            go->SetActive(true);
        }
        void TearDown() override
        {
            // Builder and scroll coroutines are stopped before the base fixture tears down, so
            // that none goes on with this test's panel afterwards.
            Game::ItemListBuilderCore::StopAll();
            corokit::CoroutineScheduler::StopByTag(Game::SectionedListPanelCore::kScrollTag);
            WidgetFixture::TearDown();
        }
        static mrt::Ref<VE::RectTransform> Rect(const mrt::Ref<VE::GameObject>& go) { return mrt::As<VE::RectTransform>(go->get_transform()); }
        // Ids restart at "item0" in each list, so an id alone does not tell which section an item
        // belongs to; tests compare the object where that matters.
        static mrt::Ref<TestPanel::DataList> Items(int n)
        {
            mrt::Ref<TestPanel::DataList> list = mrt::New<TestPanel::DataList>();
            for (int i = 0; i < n; ++i)
            {
                mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
                item->Id = mrt::Str("item" + std::to_string(i));
                item->ResearchPointsOverride = 10.0;
                item->PriceOverride = 0.0;
                item->DurationOverride = 1000.0;
                list->Add(item);
            }
            return list;
        }
        // The panel as the state "Panel" of a machine whose other state is
        // the game's, entered with a request for a queued notification.
        void Show()
        {
            // The panel has to be among the elements of its state before the machine enters that
            // state, since entering is what shows it. The machine begins in the game's state, so
            // that the change to "Panel" is a real one.
            mrt::Ref<AppStateMachine::StateList> states = mrt::New<AppStateMachine::StateList>();
            states->Add(mrt::New<Plain>(Game::UiStates::kInGame));
            states->Add(mrt::New<Plain>(u"Panel"));
            (*states)[1]->get_Elements()->Add(panel);
            machine = AppStateMachine::Create(mrt::Str("Screens"), states, mrt::Str(Game::UiStates::kInGame));
            Frames(1);
            notice = mrt::New<Game::Notification>();
            // The same notification is queued at the company and carried by the request, so
            // closing can be seen to take it out of the queue and to run the action that counts in
            // closed.
            director->Company->get_NotificationQueue()->Add(notice);
            request = mrt::New<Game::NotificationDialogRequest>(notice, [this] { ++closed; });
            machine->ChangeState(mrt::Str("Panel"), request);
            Frames(1);
        }
        // Runs n timed frames of dt seconds and steps the app's frame delays after each. At the
        // default of 0.01 s, 60 frames are 0.6 s and 130 frames are 1.3 s.
        void Frames(int n, double dt = 0.01)
        {
            for (int i = 0; i < n; ++i)
            {
                TimedFrame(dt);
                Game::AppRoot::StepFrameDelays();
            }
        }
        // Sections as the layout places them.
        void Lay()
        {
            float x = 0;
            for (const auto& s : panel->sections)
            {
                // An inactive section takes no place: with the default lists section 0 lies at 0
                // and section 2 at 150 + 30 = 180.
                if (!s->get_gameObject()->get_activeSelf())
                    continue;
                s->get_Rect()->set_anchoredPosition(VE::Vector2(x, 0));
                x += 150 + panel->spacing;
            }
        }
        // The index is not checked, so a test must have at least i + 1 tabs.
        mrt::Ref<ListSectionTab> Tab(int i) { return panel->tabs[static_cast<size_t>(i)]; }

        std::unique_ptr<ModelTest::World> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<RecordingSound> sound;
        mrt::Ref<TestPanel> panel;
        mrt::Ref<AppStateMachine> machine;
        mrt::Ref<Game::Notification> notice;
        mrt::Ref<Game::NotificationDialogRequest> request;
        // Counts the runs of the request's close action; it should reach 1 on closing, not more.
        int closed = 0;
    };

    TEST_F(SectionedListPanelTest, ShowingPausesHidesTheStartRebuildsTheSectionsAndDisablesTheEmptySectionsTab)
    {
        // Checked before Show, because hiding and stripping the template belong to the activation
        // in SetUp, not to the showing.
        EXPECT_FALSE(panel->sectionTemplate->get_gameObject()->get_activeSelf());
        EXPECT_EQ(panel->sectionTemplate->get_transform()->get_childCount(), 1) << "only the header stays on the template";
        ASSERT_EQ(panel->tabs.size(), 3u);
        Show();
        EXPECT_EQ(panel->built, 1);
        EXPECT_TRUE(director->IsPausedBy(true));
        EXPECT_EQ(director->GameSpeed, 0);
        EXPECT_FALSE(panel->startPanel->get_activeSelf());
        // Asserted, not merely expected, because the lines below index into the vector.
        ASSERT_EQ(panel->sections.size(), 3u);
        EXPECT_TRUE(panel->sections[0]->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(panel->sections[1]->get_gameObject()->get_activeSelf());
        EXPECT_EQ(panel->sections[2]->get_CategoryId(), 2);
        EXPECT_EQ(panel->builder->ItemsUnder(panel->sections[2]->get_transform())->size(), 3u);
        EXPECT_TRUE(Tab(0)->get_IsEnabled());
        EXPECT_FALSE(Tab(1)->get_IsEnabled());
        // An empty section is not linked to its tab, although the tab at its index exists and is
        // disabled.
        EXPECT_EQ(panel->sections[1]->get_Tab().Get(), nullptr);
        EXPECT_EQ(panel->sections[0]->get_Tab().Get(), Tab(0).Get());
        EXPECT_TRUE(Tab(1)->get_Button()->IsInteractable()) << "the look changes a few frames later";
        Frames(3);
        EXPECT_FALSE(Tab(1)->get_Button()->IsInteractable());
        EXPECT_TRUE(Tab(0)->get_Button()->IsInteractable());
        EXPECT_EQ(panel->content->get_anchoredPosition().x, 0.0f) << "snapped to the first section";

        // A second showing clears the sections and builds them again from the pool.
        const int32_t pooledBefore = panel->builder->PooledCount();
        panel->ClearSections();
        // The entries of the default lists all go back to the pool: 2 + 0 + 3 = 5.
        EXPECT_EQ(panel->builder->PooledCount(), pooledBefore + 5);
        EXPECT_TRUE(panel->sections.empty());
    }

    // A first kind without entries (the staff research's office tasks for a
    // new founder): the strip snaps to the first section shown, whose tab is
    // then the marked one; the other tabs' markers, shown as a scene stores
    // them, are cleared when their sections are made.
    TEST_F(SectionedListPanelTest, TheStripStartsAtTheFirstShownSectionAndMarksOnlyItsTab)
    {
        panel->lists = {Items(0), Items(2), Items(3)};
        std::vector<mrt::Ref<VE::GameObject>> markers;
        for (int i = 0; i < 3; ++i)
        {
            // Markers are attached before Show, so that building the sections has something to
            // clear. Tab 0 matters here: its section is empty, yet its marker must go out as well.
            markers.push_back(UiObject(("Marker" + std::to_string(i)).c_str(), Tab(i)->get_gameObject()));
            Tab(i)->selectedMarker = markers.back();
        }
        Show();
        // The snap and the marking come some frames after the showing, so the tabs are read after
        // these.
        Frames(4);
        ASSERT_EQ(panel->sections.size(), 3u);
        EXPECT_FALSE(panel->sections[0]->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(Tab(0)->get_IsSelected());
        EXPECT_TRUE(Tab(1)->get_IsSelected());
        EXPECT_FALSE(Tab(2)->get_IsSelected());
        EXPECT_FALSE(markers[0]->get_activeSelf());
        EXPECT_TRUE(markers[1]->get_activeSelf());
        EXPECT_FALSE(markers[2]->get_activeSelf());
    }

    TEST_F(SectionedListPanelTest, TheCurrentSectionIsTheLastOneBeginningWithinTheViewportAndTen)
    {
        Show();
        Lay();
        panel->content->set_anchoredPosition(VE::Vector2(0, 0));
        // Called by hand, so the result follows from the content position just set and not from a
        // frame. Both edges are under the limit, and the later section wins.
        panel->UpdateCurrentSection();
        // Edges -200, then -200 + 180 = -20 (section 2, the active one after
        // the empty one): both below 10 at x = 0.
        EXPECT_FALSE(Tab(0)->get_IsSelected());
        EXPECT_TRUE(Tab(2)->get_IsSelected());
        // A null tab marks nothing and clears the tab marked before.
        panel->HighlightTab(nullptr);
        EXPECT_FALSE(Tab(2)->get_IsSelected());

        // One section as wide as the strip: the first.
        panel->lists = {Items(1), Items(1)};
        // TestPanel's BuildSections adds sections without removing old ones, so they have to be
        // cleared first.
        panel->ClearSections();
        panel->BuildSections();
        // Width and spacing put the second section's edge at -200 + 400 + 30 = 230, well past the
        // limit of 10.
        panel->sections[0]->get_Rect()->set_sizeDelta(VE::Vector2(400, 100));
        panel->spacing = 30;
        panel->UpdateCurrentSection();
        // -200 < 0: first; edge 230: the second is not current.
        EXPECT_TRUE(Tab(0)->get_IsSelected());
        EXPECT_FALSE(Tab(1)->get_IsSelected());
    }

    TEST_F(SectionedListPanelTest, AJumpTabScrollsToItsSectionsClampedEndInTimeByDistanceAndHighlightsIt)
    {
        Show();
        Lay();
        panel->content->set_anchoredPosition(VE::Vector2(0, 0));
        // A leftover glide gives the click something to stop; if it went on, it would move the
        // content against the scroll.
        panel->scrollView->set_velocity(VE::Vector2(40, 0));
        const float contentWidth = panel->content->get_rect().get_width();
        // The snap position of section 2 plus the viewport width, clamped to
        // the strip: [-(510 - 200), 0].
        Tab(2)->get_Button()->InvokeClick();
        EXPECT_EQ(panel->scrollView->get_velocity(), VE::Vector2(0, 0));
        const VE::Vector2 end = panel->scrollEnd;
        EXPECT_GE(end.x, -(contentWidth - 200.0f));
        EXPECT_LE(end.x, 0.0f);
        mrt::Ref<Game::ListSectionHeader> header = panel->sections[2]->get_Header();
        EXPECT_TRUE(header->get_IsHighlighted());
        // The duration grows with the distance: with a factor of 0.5, a full jump of 310 over 510
        // takes about 0.3 s.
        const float seconds = panel->scrollTimeFactor * std::abs(end.x) / contentWidth;
        double waited = 0;
        // The limit of 2 s ends the loop if the content does not arrive, so the test fails instead
        // of hanging.
        while (panel->content->get_anchoredPosition() != end && waited < 2.0)
        {
            Frames(1);
            waited += 0.01;
        }
        EXPECT_EQ(panel->content->get_anchoredPosition(), end);
        EXPECT_LE(waited, seconds + 0.01 + 1e-6) << "scrollTimeFactor x distance / content width, plus one frame";
        // These 1.3 s alone outlast the highlight, whatever time the scroll has taken.
        Frames(130);
        EXPECT_FALSE(header->get_IsHighlighted()) << "the highlight ends after 1.25 s";

        // Ends past either side are clamped: the last viewport stays filled,
        // a positive x becomes 0. Half the content width takes a quarter of a
        // second (0.5 x 0.5).
        struct Case
        {
            float targetAt;
            float expectedEndX;
        };
        // The end is 200 - targetAt before clamping: 255 gives -55, 700 gives -500 and is held at
        // -310, 50 gives 150 and becomes 0, and 455 gives -255, half of 510.
        for (const Case c : {Case{255.0f, -55.0f}, Case{700.0f, -(contentWidth - 200.0f)}, Case{50.0f, 0.0f}, Case{455.0f, -255.0f}})
        {
            // Back to the beginning, so that the distance of this case equals its end position and
            // the expected time can be worked out from that alone.
            panel->content->set_anchoredPosition(VE::Vector2(0, 0));
            mrt::Ref<VE::RectTransform> target = Rect(UiObject("Target", panel->content->get_gameObject()));
            target->set_pivot(VE::Vector2(0, 0.5f));
            target->set_anchorMin(VE::Vector2(0, 0.5f));
            target->set_anchorMax(VE::Vector2(0, 0.5f));
            target->set_anchoredPosition(VE::Vector2(c.targetAt, 0));
            panel->ScrollTo(target);
            EXPECT_NEAR(panel->scrollEnd.x, c.expectedEndX, 1e-3f) << "target at " << c.targetAt;
            double t = 0;
            while (panel->content->get_anchoredPosition().x != panel->scrollEnd.x && t < 1.0)
            {
                Frames(1);
                t += 0.01;
            }
            const double expectedSeconds = 0.5 * std::abs(c.expectedEndX) / contentWidth;
            // Frames of 0.01 s: the tween's time rounded up to a frame, plus one.
            EXPECT_GE(t, expectedSeconds - 1e-6) << "target at " << c.targetAt;
            // The target at 50 ends where it starts: its expected time is 0 and the loop above
            // does not run.
            EXPECT_LE(t, expectedSeconds + 0.02 + 1e-6) << "target at " << c.targetAt;
        }
    }

    // The game's strips are one layout unit wide (their scale factor), so a
    // tab's jump brings its section's left edge to the strip's left edge.
    // The tab marked is always the one of the section the strip starts with
    // once it stands: the tapped one, unless the strip's end clamps the jump
    // (the last section narrower than the strip), where the section before
    // it starts the strip; the tapped section's header is highlighted.
    TEST_F(SectionedListPanelTest, AfterAJumpTheTabOfTheSectionAtTheStripsLeftEdgeIsMarked)
    {
        // marked is the index of the tab expected after the jump; contentWidth decides whether the
        // strip's end cuts the jump short.
        struct Case
        {
            float contentWidth;
            int marked;
        };
        Show();
        Frames(4);
        // Sections at 0 and 180 (the empty one between takes no place).
        Lay();
        // The width becomes 200 x 1.001 / 200 = 1.001, which the panel must report as exactly 1.
        panel->scaleFactor = 1.001f / 200.0f;
        ASSERT_EQ(panel->get_ViewportWidth(), 1);
        for (const Case c : {Case{510.0f, 2}, Case{330.0f, 0}})
        {
            panel->content->set_sizeDelta(VE::Vector2(c.contentWidth, 100));
            panel->content->set_anchoredPosition(VE::Vector2(0, 0));
            // Lets the marking follow the content back to the beginning, so the second case does
            // not start with the tab left by the first.
            Frames(2);
            ASSERT_TRUE(Tab(0)->get_IsSelected()) << "content " << c.contentWidth;
            Tab(2)->get_Button()->InvokeClick();
            // Section 2 at 180 less a viewport of 1 gives -179. Content of 510 allows about
            // -310.2, so -179 stands; content of 330 allows about -130.2, which cuts the jump
            // short and leaves section 0 at the left edge.
            const float end = std::max(-179.0f, -(c.contentWidth - 200.0f / 1.001f));
            EXPECT_NEAR(panel->scrollEnd.x, end, 1e-3f) << "content " << c.contentWidth;
            // 0.6 s is longer than the scroll and shorter than the header's highlight of 1.25 s,
            // so the content has arrived while the header is still lit. The 80 frames at the end
            // bring the total to 1.4 s.
            Frames(60);
            EXPECT_NEAR(panel->content->get_anchoredPosition().x, end, 0.5f) << "content " << c.contentWidth;
            EXPECT_EQ(Tab(0)->get_IsSelected(), c.marked == 0) << "content " << c.contentWidth;
            EXPECT_EQ(Tab(2)->get_IsSelected(), c.marked == 2) << "content " << c.contentWidth;
            EXPECT_TRUE(panel->sections[2]->get_Header()->get_IsHighlighted()) << "content " << c.contentWidth;
            // Past the header's highlight.
            Frames(80);
        }
    }

    // A scene that sets no easing stores a curve without keys: the scroll
    // then runs straight; a curve with keys shapes each step.
    TEST_F(SectionedListPanelTest, AScrollCurveWithoutKeysScrollsStraightAndOneWithKeysShapesTheSteps)
    {
        struct Case
        {
            const char* what;
            mrt::Ref<VE::AnimationCurve> curve;
            float xAtHalf;
        };
        const Case cases[] = {
            {"no curve", nullptr, -50.0f},
            {"a curve without keys", mrt::New<VE::AnimationCurve>(), -50.0f},
            {"a curve at twice the time", VE::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f), -100.0f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            panel->scrollCurve = c.curve;
            // Start and end are set directly and the steps called by hand, so the curve is tested
            // without a running scroll.
            panel->scrollStart = VE::Vector2(0, 0);
            panel->scrollEnd = VE::Vector2(-100, 0);
            // Half way from 0 to -100 is -50 without easing. The last curve gives 1 at 0.5 and so
            // is already at -100; at 1 it gives 2, which must not carry the content to -200.
            panel->ScrollStep(0.5f);
            EXPECT_FLOAT_EQ(panel->content->get_anchoredPosition().x, c.xAtHalf) << "the factor is clamped to 1";
            panel->ScrollStep(1.0f);
            EXPECT_FLOAT_EQ(panel->content->get_anchoredPosition().x, -100.0f);
        }
    }

    TEST_F(SectionedListPanelTest, SelectingAnEntryShowsTheStartAndASecondClickHidesItAndStartSelectedStartsTheResearch)
    {
        Show();
        const auto* entries = panel->builder->ItemsUnder(panel->sections[0]->get_transform());
        ASSERT_EQ(entries->size(), 2u);
        mrt::Ref<Game::SelectableListItemBase> first = (*entries)[0];
        first->OnClick();
        EXPECT_TRUE(panel->startPanel->get_activeSelf());
        // Compared by identity: the selection is the item from the list itself, not one with an
        // equal id.
        EXPECT_EQ(panel->selectedData.Get(), (*panel->lists[0])[0].Get());
        first->OnClick();
        EXPECT_FALSE(panel->startPanel->get_activeSelf());
        EXPECT_EQ(panel->selectedData.Get(), nullptr);

        // The second click has cleared the selection, so a third is needed before StartSelected
        // has something to start.
        first->OnClick();
        panel->startVariant = true;
        panel->StartSelected();
        ASSERT_EQ(director->ActiveResearch->Count(), 1);
        EXPECT_EQ(mrt::ToUtf8((*director->ActiveResearch)[0]->Id), "item0");
        // With startVariant set, the started research carries the first start label as its Kind.
        EXPECT_EQ(mrt::ToUtf8((*director->ActiveResearch)[0]->Kind), mrt::ToUtf8(mrt::Str(Game::SectionedListPanelCore::kStartLabels[0])));
    }

    TEST_F(SectionedListPanelTest, ClosingThroughTheBackgroundConsumesTheNotificationRunsTheCloseActionAndResumes)
    {
        Show();
        panel->OnBackRequested();
        EXPECT_EQ(sound->played, (std::vector<std::string>{"click"}));
        EXPECT_EQ(director->Company->get_NotificationQueue()->Count(), 0);
        EXPECT_EQ(closed, 1);
        // The game resumes within the call itself; the change of state is checked after further
        // frames.
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(director->GameSpeed, 1);
        Frames(60);
        EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), mrt::ToUtf8(mrt::Str(Game::UiStates::kInGame)));

        // Without a notification: error C, and the closing goes on.
        panel->notification = nullptr;
        panel->request = nullptr;
        // Drops the messages of the first closing, so that the count covers the second one alone.
        logged.clear();
        panel->OnBackRequested();
        int errorC = 0;
        // Counted by exact text, so other messages logged on the way do not disturb the result.
        for (const LogLine& line : logged)
            errorC += line.text == Game::SectionedListPanelCore::kNoNotificationError ? 1 : 0;
        EXPECT_EQ(errorC, 1);
        // The click sounds on the second closing too, which shows that the error did not cut it
        // off at the start.
        EXPECT_EQ(sound->played.size(), 2u);
    }

    TEST_F(SectionedListPanelTest, AMissingContentOrTargetLogsItsErrorAndScrollsNothing)
    {
        Show();
        logged.clear();
        panel->ScrollTo(nullptr);
        mrt::Ref<VE::RectTransform> content = panel->content;
        panel->content = nullptr;
        panel->ScrollTo(panel->sections[0]->get_Rect());
        // Put back before the assertion, which would leave the test at once on failure and skip
        // the line.
        panel->content = content;
        ASSERT_EQ(Count(LogLevel::Error), 2);
        EXPECT_EQ(logged[0].text, Game::SectionedListPanelCore::kNoTargetError);
        EXPECT_EQ(logged[1].text, Game::SectionedListPanelCore::kNoContentError);
        // StopByTag returns how many coroutines it stopped; 0 means that neither call started a
        // scroll.
        EXPECT_EQ(corokit::CoroutineScheduler::StopByTag(Game::SectionedListPanelCore::kScrollTag), 0);
    }
}

namespace SectionedListPanelTestsFile
{
    // A panel with fewer sections than the strip has tabs shows only the
    // tabs of its sections (an empty section keeps its disabled tab); a
    // later showing with more sections shows their tabs again.
    TEST_F(SectionedListPanelTest, TabsBeyondTheBuiltSectionsAreHidden)
    {
        // Two lists against three tabs: the empty list still counts as a section, so tab 1 stays
        // while tab 2 goes.
        panel->lists = {Items(1), Items(0)};
        Show();
        ASSERT_EQ(panel->tabs.size(), 3u);
        EXPECT_TRUE(Tab(0)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(Tab(1)->get_gameObject()->get_activeSelf()) << "the empty section's tab stays, disabled";
        EXPECT_FALSE(Tab(1)->get_IsEnabled());
        EXPECT_FALSE(Tab(2)->get_gameObject()->get_activeSelf());
        // The panel is left and entered again because tabs are matched to sections on a showing;
        // changing lists alone would not bring tab 2 back.
        machine->ChangeState(mrt::Str(Game::UiStates::kInGame), nullptr);
        Frames(1);
        panel->lists = {Items(1), Items(1), Items(1)};
        machine->ChangeState(mrt::Str("Panel"), request);
        Frames(1);
        EXPECT_TRUE(Tab(2)->get_gameObject()->get_activeSelf());
    }
}
