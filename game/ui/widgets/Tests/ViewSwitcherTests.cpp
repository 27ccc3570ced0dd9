/*
 * Checks how a switcher shows one view out of a list, which hooks it calls on the views and when
 * it announces a change. Views write their hooks into a journal owned by the fixture, and a change
 * handler records which switcher raised the event, so the tests can compare both order and number.
 * Init must come before a selection: it hides the views and runs their init and language hooks
 * without announcing anything. Selecting then deselects the old view, selects the new one, passes
 * the title to the host's header and raises the event. The sequential switcher adds an index that
 * can step past the last view.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ViewSwitcher.h"
#include "managed/common-framework/Core/CommonUtils.h"

namespace ViewSwitcherTestsFile
{
    using namespace WidgetTest;
    using Game::SequentialViewSwitcher;
    using Game::SwitchableView;
    using Game::ViewSwitcher;
    using TallowinCommonCore::LogLevel;

    // Writes every hook it hears into the shared journal.
    class JournalView final : public SwitchableView
    {
        MRT_CLASS(JournalView, SwitchableView)
    public:
        // Not owned. It must be set before the view hears its first hook, because Write uses it
        // directly.
        std::vector<std::string>* journal = nullptr;
        void OnInit() override { Write("init"); }
        void OnSelected() override { Write("selected"); }
        void OnDeselected() override { Write("deselected"); }
        void OnLanguageChanged() override { Write("language"); }

    private:
        void Write(const char* what) { journal->push_back(mrt::ToUtf8(get_name()) + " " + what); }
    };

    class ViewSwitcherTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The static's initializer runs once per process, while SetUp runs for each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<JournalView>("GameTests", "JournalView");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            root = Game::AppRoot::Get();
            host = UiObject("Panel");
            // The host's header takes the selected view's title.
            mrt::Ref<Game::PanelHeader> header = UiObject("Header", host)->AddComponent<Game::PanelHeader>();
            header->titleText = UiObject("Title", header->get_gameObject())->AddComponent<MTX_CanvasText>();
            // A marker that shows later whether a selection has replaced the title.
            header->titleText->set_Text(mrt::Str("unchanged"));
        }
        // Sets the journal straight after creation, before the view can join a switcher. A null
        // title key means that the view has no title of its own.
        mrt::Ref<JournalView> View(const char* name, bool isDefault = false, const char* titleKey = nullptr)
        {
            mrt::Ref<JournalView> view = UiObject(name)->AddComponent<JournalView>();
            view->journal = &journal;
            view->appRoot = root;
            view->isDefault = isDefault;
            view->titleKey = titleKey ? mrt::Str(titleKey) : nullptr;
            return view;
        }
        mrt::Ref<ViewSwitcher::ViewList> List(std::initializer_list<mrt::Ref<JournalView>> views)
        {
            mrt::Ref<ViewSwitcher::ViewList> list = mrt::New<ViewSwitcher::ViewList>();
            for (const auto& v : views)
                list->Add(v);
            return list;
        }
        mrt::Ref<SequentialViewSwitcher> Switcher(const mrt::Ref<ViewSwitcher::ViewList>& list)
        {
            mrt::Ref<SequentialViewSwitcher> switcher = mrt::New<SequentialViewSwitcher>();
            // The handler is added before Init, so an announcement made during Init would be
            // counted as well. It keeps a raw pointer, which serves for comparing identity and
            // does not keep the switcher alive.
            switcher->add_SelectionChanged(ViewSwitcher::ChangedHandler::FromCallable([this](mrt::Ref<ViewSwitcher> s) {
                changedBy.push_back(s.Get());
            }));
            switcher->Init(list, host->get_transform());
            return switcher;
        }
        // Finds the first canvas text below the host; the header's title is the one that the
        // fixture puts there.
        std::string Title() { return mrt::ToUtf8(host->GetComponentInChildren<MTX_CanvasText>()->get_Text()); }

        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<VE::GameObject> host;
        std::vector<std::string> journal;
        std::vector<ViewSwitcher*> changedBy;
    };

    // Follows one switcher from Init through a default selection, a change, a repeated selection
    // and a selection of nothing. The journal is cleared between steps so that each comparison
    // covers just the latest calls.
    TEST_F(ViewSwitcherTest, SwitchingHidesTheOldViewShowsTheNewWithItsTitleAndRaisesTheEventOnce)
    {
        mrt::Ref<JournalView> a = View("A", true);
        mrt::Ref<JournalView> b = View("B", false, "title_b");
        mrt::Ref<SequentialViewSwitcher> switcher = Switcher(List({a, b}));
        EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(b->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(switcher->get_currentView());
        // The views are handled one after the other in list order, each getting both hooks before
        // the next one starts.
        EXPECT_EQ(journal, (std::vector<std::string>{"A init", "A language", "B init", "B language"}));

        journal.clear();
        switcher->SelectDefault();
        EXPECT_EQ(Title(), "unchanged") << "a view without a title key leaves the host's";
        switcher->Select(b, 3);
        EXPECT_EQ(journal, (std::vector<std::string>{"A selected", "A deselected", "B selected"}));
        EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(b->get_gameObject()->get_activeSelf());
        // The second argument of Select is stored on the view that becomes selected.
        EXPECT_EQ(b->get_arg(), 3);
        // A key missing from the language table shows as the key.
        EXPECT_EQ(Title(), "title_b");
        // Two selections, two events, both from this switcher; Init added none.
        EXPECT_EQ(changedBy, (std::vector<ViewSwitcher*>{switcher.Get(), switcher.Get()}));
        EXPECT_FALSE(switcher->IsDefaultSelected());

        // The same view again runs both hooks and the event again.
        journal.clear();
        switcher->Select(b, 0);
        EXPECT_EQ(journal, (std::vector<std::string>{"B deselected", "B selected"}));
        EXPECT_EQ(changedBy.size(), 3u);

        // None selected: the current one hides, the default counts as shown.
        switcher->Select(nullptr, 0);
        EXPECT_FALSE(b->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(switcher->IsDefaultSelected());
        EXPECT_EQ(changedBy.size(), 4u);

        // With false the default view A is left out although nothing is selected, so B alone
        // remains. With true both are returned.
        mrt::Ref<ViewSwitcher::ViewList> others = switcher->GetViews(false);
        ASSERT_EQ(others->Count(), 1);
        EXPECT_EQ((*others)[0].Get(), b.Get());
        EXPECT_EQ(switcher->GetViews(true)->Count(), 2);
    }

    // Each odd list reports at its own level: several marked defaults log an error, none a plain
    // message, and an empty list a warning. The counts therefore do not disturb one another,
    // although the log runs on through the whole test.
    TEST_F(ViewSwitcherTest, TheDefaultIsTheFirstMarkedOrElseTheFirstView)
    {
        mrt::Ref<JournalView> a = View("A");
        mrt::Ref<JournalView> b = View("B", true);
        mrt::Ref<JournalView> c = View("C", true);
        mrt::Ref<SequentialViewSwitcher> several = Switcher(List({a, b, c}));
        // B and C are both marked, and the earlier one in the list wins.
        EXPECT_EQ(several->get_defaultView().Get(), b.Get());
        EXPECT_EQ(Count(LogLevel::Error), 1);

        mrt::Ref<SequentialViewSwitcher> none = Switcher(List({View("D"), View("E")}));
        EXPECT_EQ(mrt::ToUtf8(none->get_defaultView()->get_name()), "D");
        EXPECT_EQ(Count(LogLevel::Log), 1);

        // No views: a warning; the default selection selects nothing but is still announced.
        mrt::Ref<SequentialViewSwitcher> empty = Switcher(List({}));
        EXPECT_EQ(Count(LogLevel::Warning), 1);
        empty->SelectDefault();
        EXPECT_FALSE(empty->get_currentView());
        // The three Init calls raised nothing, so the single event comes from SelectDefault.
        EXPECT_EQ(changedBy.size(), 1u);
        EXPECT_THROW(empty->Init(nullptr, nullptr), mrt::Thrown<mrt::NullReferenceException>);
    }

    // The same view goes through Init twice, but it must not end up listening twice to the root's
    // language event.
    TEST_F(ViewSwitcherTest, ALanguageChangeReachesEachViewOnceHoweverOftenItWasInitialised)
    {
        mrt::Ref<JournalView> a = View("A", true);
        mrt::Ref<ViewSwitcher::ViewList> list = List({a});
        Switcher(list);
        Switcher(list);
        // Init itself writes a language entry for the view, so the journal is emptied before the
        // real change is raised.
        journal.clear();
        root->RaiseLanguageChanged();
        EXPECT_EQ(journal, (std::vector<std::string>{"A language"}));
    }

    // With three views the index runs 0, 1, 2 and may then move to 3, one beyond the end. That
    // last step logs a warning, and IsLastSelected remains true there.
    TEST_F(ViewSwitcherTest, TheSequenceStepsInOrderAndStaysBeyondTheEnd)
    {
        mrt::Ref<JournalView> a = View("A", true);
        mrt::Ref<JournalView> b = View("B");
        mrt::Ref<JournalView> c = View("C");
        mrt::Ref<SequentialViewSwitcher> switcher = Switcher(List({a, b, c}));
        switcher->SelectDefault();
        EXPECT_EQ(switcher->get_Index(), 0);
        switcher->SelectNext();
        EXPECT_EQ(switcher->get_Index(), 1);
        EXPECT_FALSE(switcher->IsLastSelected());
        switcher->SelectNext();
        EXPECT_TRUE(switcher->IsLastSelected());
        switcher->SelectNext();
        EXPECT_EQ(switcher->get_Index(), 3);
        EXPECT_TRUE(switcher->IsLastSelected());
        EXPECT_EQ(Count(LogLevel::Warning), 1);
        EXPECT_EQ(logged.back().text, SequentialViewSwitcher::kPastTheEndWarning);
        // A view that is not in the list can still be selected, but it has no position, which
        // gives an index of -1.
        switcher->Select(View("Stranger"), 0);
        EXPECT_EQ(switcher->get_Index(), -1);
    }

    // No handler is added here, unlike in the fixture's helper. The selection still takes effect,
    // and the announcement logs the null-action warning. A is not marked, so it becomes the
    // default by being first.
    TEST_F(ViewSwitcherTest, AnAnnouncementWithoutListenersWarns)
    {
        mrt::Ref<Game::PlainViewSwitcher> plain = mrt::New<Game::PlainViewSwitcher>();
        plain->Init(List({View("A")}), host->get_transform());
        EXPECT_EQ(plain->GetSelf().Get(), plain.Get());
        plain->SelectDefault();
        EXPECT_TRUE(plain->IsDefaultSelected());
        EXPECT_TRUE(Logged(TallowinCommonCore::CommonUtils::kNullActionWarning));
    }
}
