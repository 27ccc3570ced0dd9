/*
 * Drives a list builder that places one view per data element under a parent, all at once or one
 * per timed step, takes views from a pool and keeps track of the selected ones. The test view
 * writes each bind and selection change to a shared journal, which lets tests check the order of
 * calls, and a recorder callback collects the views reported as selected. Delayed fills advance
 * only when a test steps timed frames. The journal and the running fills outlive a single builder,
 * so set-up empties the one and tear-down stops the others.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace ItemListBuilderTestsFile
{
    using namespace WidgetTest;
    using Game::ItemListBuilderCore;
    using Game::ListBuildOptions;
    using Game::SelectableListItemBase;
    using TallowinCommonCore::LogLevel;

    // A data element that carries only a name. The fixture also uses one as the bind context,
    // where only its identity matters.
    class Entry final : public mrt::Object
    {
        MRT_CLASS(Entry, mrt::Object)
    public:
        std::string name;
    };

    // What the views heard, in order: "bind <entry>", "selected 1".
    std::vector<std::string>& Journal()
    {
        // The static lives as long as the test program, so entries carry over between tests unless
        // SetUp clears them.
        static std::vector<std::string> s_Journal;
        return s_Journal;
    }

    // A view that records what the builder does to it. Its public fields let a test refuse
    // selection or make a bind fail.
    class EntryView final : public Game::SelectableListItem<Entry>
    {
        MRT_CLASS(EntryView, Game::SelectableListItem<Entry>)
    public:
        bool selectable = true;
        mrt::Ref<mrt::Object> boundContext;
        // Records whether get_Data already returned the entry while OnBind ran. Looking after the
        // build would not tell, because the data is stored by then in either order.
        bool dataSetWhenBound = false;
        // Counts preparations, so a test can tell that a reused view was prepared again when the
        // pool handed it out.
        int inits = 0;
        // An entry of this name makes the bind throw.
        std::string throwOn;

        void SetMode(int32_t mode) { set_ToggleMode(mode); }
        bool CanSelect() override { return selectable; }

    protected:
        void OnInit() override { ++inits; }
        void OnBind(const mrt::Ref<Entry>& entry, const mrt::Ref<mrt::Object>& context) override
        {
            // The throw comes before anything is recorded, so a failed bind leaves no "bind" line
            // and keeps the previous context.
            if (entry && !throwOn.empty() && entry->name == throwOn)
                throw std::runtime_error("the entry cannot be shown");
            dataSetWhenBound = get_Data().Get() == entry.Get();
            boundContext = context;
            Journal().push_back("bind " + (entry ? entry->name : std::string("null")));
        }
        void OnSelectionChanged(bool selected) override { Journal().push_back(std::string("selected ") + (selected ? "1" : "0")); }
    };

    using Builder = Game::ItemListBuilder<EntryView, Entry>;
    using Views = std::vector<mrt::Ref<EntryView>>;

    class ItemListBuilderTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The static's initialiser runs in the first SetUp only, so the classes are registered
            // once however many tests run.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<Entry>("GameTests", "ListEntry");
                Game::RegisterListItemClass<EntryView>(a, "GameTests", "EntryView");
                Game::RegisterItemListBuilder<EntryView, Entry>(a);
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            Journal().clear();
            context = mrt::New<Entry>();
            container = mrt::New<injection::Container>();
            builder = NewBuilder();
            parent = UiObject("Content")->get_transform();
            prefab = NewPrefab();
        }
        void TearDown() override
        {
            // Stopped before the base tears down, so that a delayed fill still waiting for its
            // next step does not outlast the objects it works on.
            ItemListBuilderCore::StopAll();
            WidgetFixture::TearDown();
        }
        mrt::Ref<Builder> NewBuilder()
        {
            mrt::Ref<Builder> b = mrt::New<Builder>();
            b->container = container;
            return b;
        }
        // A button with a label, the view on it.
        mrt::Ref<EntryView> NewPrefab()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("EntryPrefab");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            return go->AddComponent<EntryView>();
        }
        // Data(3) holds e0, e1 and e2. Each call makes new entries, so two lists share names but
        // no objects, and tests compare pointers to tell them apart.
        static mrt::Ref<Builder::DataList> Data(int n)
        {
            mrt::Ref<Builder::DataList> list = mrt::New<Builder::DataList>();
            for (int i = 0; i < n; ++i)
            {
                mrt::Ref<Entry> e = mrt::New<Entry>();
                e->name = "e" + std::to_string(i);
                list->Add(e);
            }
            return list;
        }
        // Gives the views in the builder's own order, not the parent's children, so a template
        // under the parent is not among them. No record for the parent and an empty one both give
        // an empty result. The cast holds because every builder here is made for EntryView.
        Views Placed(const mrt::Ref<Builder>& b = nullptr) const
        {
            Views out;
            if (const auto* views = (b ? b : builder)->ItemsUnder(parent))
            {
                for (const auto& v : *views)
                    out.push_back(mrt::Ref<EntryView>(static_cast<EntryView*>(v.Get())));
            }
            return out;
        }
        // The callback captures the fixture and stores plain pointers, which the tests use only to
        // compare identity and order.
        mrt::Ref<Builder::Selected> Recorder()
        {
            return Builder::Selected::FromCallable([this](mrt::Ref<EntryView> v) { selected.push_back(v.Get()); });
        }
        mrt::Ref<ListBuildOptions> Options(const Game::ListBuildFlags& flags = {})
        {
            return mrt::New<ListBuildOptions>(context, flags);
        }

        mrt::Ref<injection::Container> container;
        mrt::Ref<Builder> builder;
        mrt::Ref<VE::Transform> parent;
        mrt::Ref<EntryView> prefab;
        mrt::Ref<mrt::Object> context;
        std::vector<EntryView*> selected;
    };

    TEST_F(ItemListBuilderTest, AFillWithADelayBindsOneElementPerStepNamedParentedShownAndBound)
    {
        mrt::Ref<Builder::DataList> data = Data(3);
        int completed = 0;
        mrt::Ref<ListBuildOptions> options = Options();
        options->OnComplete = mrt::Action<>::FromCallable([&completed] { ++completed; });
        builder->Build(prefab, parent, data, Recorder(), options, 0.1f);
        EXPECT_EQ(Placed().size(), 1u) << "the first element in the first step";
        // The delay is 0.1 seconds: after 0.05 nothing new may appear, and after 0.05 + 0.06 =
        // 0.11 the second element is due.
        TimedFrame(0.05);
        EXPECT_EQ(Placed().size(), 1u);
        TimedFrame(0.06);
        EXPECT_EQ(Placed().size(), 2u);
        // Two more frames, each longer than the delay, leave room for the third element and the
        // completion, which must have been called exactly once.
        TimedFrame(0.11);
        TimedFrame(0.11);
        ASSERT_EQ(Placed().size(), 3u);
        EXPECT_EQ(completed, 1);
        const Views views = Placed();
        for (int i = 0; i < 3; ++i)
        {
            const mrt::Ref<EntryView>& v = views[static_cast<size_t>(i)];
            EXPECT_EQ(mrt::ToUtf8(v->get_gameObject()->get_name()), "ListItem" + std::to_string(i));
            EXPECT_EQ(v->get_transform()->get_parent().Get(), parent.Get());
            EXPECT_EQ(v->get_transform()->get_localScale(), VE::Vector3(1.0f, 1.0f, 1.0f));
            EXPECT_TRUE(v->get_gameObject()->get_activeSelf());
            EXPECT_EQ(v->get_Data().Get(), (*data)[i].Get());
            EXPECT_EQ(v->boundContext.Get(), context.Get());
            EXPECT_TRUE(v->dataSetWhenBound) << "Data is stored before OnBind";
            EXPECT_NE(v.Get(), prefab.Get());
        }
        // Each view is set to unselected before its bind, so a reused view cannot carry the look
        // of its previous element into the new one.
        EXPECT_EQ(Journal(), (std::vector<std::string>{"selected 0", "bind e0", "selected 0", "bind e1", "selected 0", "bind e2"}));

        // A view's click selects it through the builder; one that cannot be
        // selected ignores it.
        views[1]->OnClick();
        EXPECT_EQ(selected, (std::vector<EntryView*>{views[1].Get()}));
        views[2]->selectable = false;
        // This click goes through the button and the earlier one straight to OnClick, so both ways
        // into the selection are covered.
        views[2]->button->InvokeClick();
        EXPECT_FALSE(views[2]->get_IsSelected());
        EXPECT_EQ(selected.size(), 1u);
        EXPECT_EQ(builder->get_currentItem().Get(), views[1].Get());
    }

    TEST_F(ItemListBuilderTest, AnEmptyListCompletesInItsFirstStepAndWarnsWhenNoActionIsSet)
    {
        int completed = 0;
        mrt::Ref<ListBuildOptions> options = Options();
        options->OnComplete = mrt::Action<>::FromCallable([&completed] { ++completed; });
        // No frame is stepped before the check, so the completion has to come from within Build in
        // spite of the delay.
        builder->Build(prefab, parent, Data(0), Recorder(), options, 0.1f);
        EXPECT_EQ(completed, 1);

        // Empties the log, so the comparison below sees only what the next build writes.
        TakeLog();
        builder->Build(prefab, parent, Data(0), Recorder(), nullptr, 0.1f);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{TallowinCommonCore::CommonUtils::kNullActionWarning}));
        EXPECT_TRUE(Placed().empty());
    }

    TEST_F(ItemListBuilderTest, SelectFirstClicksTheFirstViewOnceItIsBound)
    {
        // With a delay of 0 both views are bound before Build returns, so no frame is needed
        // before looking at them.
        builder->Build(prefab, parent, Data(2), Recorder(), Options({.selectFirst = true}), 0.0f);
        const Views views = Placed();
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(selected, (std::vector<EntryView*>{views[0].Get()}));
        EXPECT_TRUE(views[0]->get_IsSelected());
        EXPECT_FALSE(views[1]->get_IsSelected());
    }

    TEST_F(ItemListBuilderTest, AScrollTargetPastTheFirstBindsAtOnceAndPositionsTheScrollViewLater)
    {
        struct Case
        {
            int count;
            int target;
            bool scrolls;
        };
        // A target counts only when its index is above 0. That also keeps the single-element list
        // away from the division by count - 1, which would be 0 there.
        for (const Case c : {Case{5, 2, true}, Case{5, 0, false}, Case{1, 0, false}, Case{5, 4, true}})
        {
            // A viewport of 100 over content five times as wide.
            mrt::Ref<VE::GameObject> scrollObject = UiObject("Scroll");
            mrt::As<VE::RectTransform>(scrollObject->get_transform())->set_sizeDelta(VE::Vector2(100, 100));
            mrt::Ref<VUI::ScrollRect> scroll = scrollObject->AddComponent<VUI::ScrollRect>();
            mrt::Ref<VE::RectTransform> content = mrt::As<VE::RectTransform>(UiObject("ScrollContent", scrollObject)->get_transform());
            content->set_sizeDelta(VE::Vector2(500, 100));
            scroll->set_content(content);
            scroll->set_vertical(false);
            // Starts at 0, so each position expected for a scrolling case differs from where the
            // view began.
            scroll->set_horizontalNormalizedPosition(0.0f);
            const float before = scroll->get_horizontalNormalizedPosition();
            mrt::Ref<Builder::DataList> data = Data(c.count);
            mrt::Ref<ListBuildOptions> options = Options();
            options->ScrollTarget = (*data)[c.target];
            options->ScrollView = scroll;
            // The 0.1 delay would normally leave one view after Build; a target past the first
            // overrides it and places the whole list. Each case refills the same parent, so a
            // count of 1 also shows that the views of the case before were taken away.
            builder->Build(prefab, parent, data, nullptr, options, 0.1f);
            EXPECT_EQ(Placed().size(), c.scrolls ? static_cast<size_t>(c.count) : 1u) << "target " << c.target << " of " << c.count;
            // The application root's frame delays run the scroll.
            for (int i = 0; i < 4; ++i)
            {
                TimedFrame(0.01);
                Game::AppRoot::StepFrameDelays();
            }
            // The position is the index over the last index: target 2 of 5 gives 2 / 4 = 0.5 and
            // target 4 gives 4 / 4 = 1. Without a scroll it stays where it was.
            const float expected = c.scrolls ? static_cast<float>(c.target) / static_cast<float>(c.count - 1) : before;
            EXPECT_FLOAT_EQ(scroll->get_horizontalNormalizedPosition(), expected) << "target " << c.target << " of " << c.count;
        }
    }

    TEST_F(ItemListBuilderTest, ASecondBuildStopsTheFirstAndReusesItsViewsLastReleasedFirst)
    {
        builder->Build(prefab, parent, Data(3), nullptr, nullptr, 0.1f);
        // One step past the delay leaves two of three views placed, so the first fill is still
        // running when the second build starts.
        TimedFrame(0.11);
        const Views first = Placed();
        ASSERT_EQ(first.size(), 2u);
        const int initsBefore = first[1]->inits;
        builder->Build(prefab, parent, Data(3), nullptr, nullptr, 0.0f);
        const Views second = Placed();
        ASSERT_EQ(second.size(), 3u) << "the first fill added nothing more";
        // The two old views go back in order, first[0] and then first[1]. The pool hands out the
        // latest first, so they come out swapped, and the third element needs a view that was not
        // placed before.
        EXPECT_EQ(second[0].Get(), first[1].Get()) << "the last released comes out first";
        EXPECT_EQ(second[1].Get(), first[0].Get());
        EXPECT_EQ(second[0]->inits, initsBefore + 1) << "the pool prepares what it hands out";
        EXPECT_EQ(mrt::ToUtf8(second[0]->get_gameObject()->get_name()), "ListItem0");
        // Five more delays go by; a first fill that was still alive would add its third element
        // here and make four.
        for (int i = 0; i < 5; ++i)
            TimedFrame(0.11);
        EXPECT_EQ(Placed().size(), 3u);
    }

    // A list built again on its parent takes its views back where they are;
    // the ones it does not take are hidden and detached before Build returns,
    // and the children end in the order a release and re-parent gives.
    TEST_F(ItemListBuilderTest, ARefillTakesItsViewsBackInPlaceAndSettlesTheRestBeforeBuildReturns)
    {
        struct Case
        {
            const char* what;
            int count;
            float delay;
            const char* throwOn;
            size_t placedAtOnce;
            size_t placedAtEnd;
        };
        // Each case starts from four placed views. Two elements leave two in the pool. With a
        // delay one is placed at once and the other two follow. When the bind of e1 throws, the
        // fill ends there: the views of e0 and e1 stay placed and e2 gets none.
        const Case cases[] = {
            {"a shorter list at once", 2, 0.0f, "", 2, 2},
            {"one element per step", 3, 0.1f, "", 1, 3},
            {"a bind that throws", 3, 0.0f, "e1", 2, 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // A new builder and parent for each case give an empty pool, so the pooled count can
            // be worked out from the four views alone.
            builder = NewBuilder();
            parent = UiObject("List")->get_transform();
            // The template becomes the first child of the list, which accounts for the + 1 in the
            // child count and the sibling indices below.
            prefab->get_transform()->SetParent(parent, false);
            builder->Build(prefab, parent, Data(4), nullptr, nullptr, 0.0f);
            const Views before = Placed();
            ASSERT_EQ(before.size(), 4u);
            // Set only after the first fill, so just the refill can fail, and on all views,
            // because reuse reverses their order and the test should not depend on which one gets
            // e1.
            for (const auto& v : before)
                v->throwOn = c.throwOn;
            logged.clear();
            builder->Build(prefab, parent, Data(c.count), nullptr, nullptr, c.delay);
            // Pass 0 looks right after Build, before any frame; pass 1 looks after four frames of
            // 0.11 seconds, when a delayed fill has finished.
            for (int pass = 0; pass < 2; ++pass)
            {
                const size_t expected = pass == 0 ? c.placedAtOnce : c.placedAtEnd;
                const Views after = Placed();
                ASSERT_EQ(after.size(), expected) << "pass " << pass;
                EXPECT_EQ(parent->get_childCount(), static_cast<int32_t>(expected) + 1);
                EXPECT_EQ(builder->PooledCount(), 4 - static_cast<int32_t>(expected));
                for (size_t i = 0; i < after.size(); ++i)
                {
                    // Four views released in order 0, 1, 2, 3 come back as 3, 2, 1, 0, so element
                    // i gets the old view 3 - i.
                    EXPECT_EQ(after[i].Get(), before[3 - i].Get()) << "the last released first";
                    EXPECT_TRUE(after[i]->get_gameObject()->get_activeSelf());
                    EXPECT_EQ(after[i]->get_transform()->get_parent().Get(), parent.Get());
                    EXPECT_EQ(after[i]->get_transform()->GetSiblingIndex(), static_cast<int32_t>(i) + 1) << "after the template";
                    EXPECT_EQ(mrt::ToUtf8(after[i]->get_gameObject()->get_name()), "ListItem" + std::to_string(i));
                }
                // The views not taken are the front of the old order: with two placed, before[0]
                // and before[1] must be hidden and without a parent.
                for (size_t i = 0; i + expected < before.size(); ++i)
                {
                    EXPECT_FALSE(before[i]->get_gameObject()->get_activeSelf()) << "view " << i;
                    EXPECT_EQ(before[i]->get_transform()->get_parent().Get(), nullptr) << "view " << i;
                }
                for (int f = 0; f < 4; ++f)
                    TimedFrame(0.11);
            }
            ItemListBuilderCore::StopAll();
        }
    }

    TEST_F(ItemListBuilderTest, StopRunningOnOneBuilderStopsAnotherBuildersFill)
    {
        mrt::Ref<Builder> other = NewBuilder();
        mrt::Ref<VE::Transform> otherParent = UiObject("OtherContent")->get_transform();
        // This fill stops after its first element and waits for the delay, which gives the other
        // builder something to stop.
        other->Build(NewPrefab(), otherParent, Data(4), nullptr, nullptr, 0.1f);
        ASSERT_EQ(other->ItemsUnder(otherParent)->size(), 1u);
        builder->Build(prefab, parent, Data(1), nullptr, Options({.stopRunning = true}), 0.0f);
        for (int i = 0; i < 5; ++i)
            TimedFrame(0.11);
        EXPECT_EQ(other->ItemsUnder(otherParent)->size(), 1u) << "the shared tag stopped it";

        // Without StopRunning both run.
        other->Build(NewPrefab(), otherParent, Data(4), nullptr, nullptr, 0.1f);
        builder->Build(prefab, parent, Data(1), nullptr, Options({.stopRunning = false}), 0.0f);
        for (int i = 0; i < 5; ++i)
            TimedFrame(0.11);
        EXPECT_EQ(other->ItemsUnder(otherParent)->size(), 4u);
    }

    TEST_F(ItemListBuilderTest, SelectionFollowsTheToggleModesAndTheGroups)
    {
        builder->Build(prefab, parent, Data(4), Recorder(), nullptr, 0.0f);
        const Views v = Placed();
        ASSERT_EQ(v.size(), 4u);

        // Single mode without toggling off: a second click selects again.
        v[0]->OnClick();
        v[0]->OnClick();
        // The second click reports the view again and does not count as a toggle, so the recorder
        // holds it twice.
        EXPECT_EQ(selected, (std::vector<EntryView*>{v[0].Get(), v[0].Get()}));
        EXPECT_TRUE(v[0]->get_IsSelected());
        // Mode 1 deselects without AllowToggleOff.
        std::vector<EntryView*> deselected;
        builder->add_ItemDeselected(Builder::Deselected::FromCallable([&](mrt::Ref<EntryView> d) { deselected.push_back(d.Get()); }));
        // Selecting v[1] first takes the selection from v[0], which is the one deselection
        // reported. The second click then switches v[1] off although the builder does not allow it
        // in general, and no current item remains.
        v[1]->SetMode(SelectableListItemBase::kToggleAlways);
        v[1]->OnClick();
        EXPECT_EQ(deselected, (std::vector<EntryView*>{v[0].Get()}));
        v[1]->OnClick();
        EXPECT_FALSE(v[1]->get_IsSelected());
        EXPECT_EQ(builder->get_currentItem().Get(), nullptr);
        // Mode 2 stays selected with AllowToggleOff.
        builder->set_AllowToggleOff(true);
        // The reverse case: the builder now allows switching off, but the view's own mode wins and
        // the second click leaves it selected.
        v[2]->SetMode(SelectableListItemBase::kToggleNever);
        v[2]->OnClick();
        v[2]->OnClick();
        EXPECT_TRUE(v[2]->get_IsSelected());
        // After ClearSelection a view that still looks selected starts afresh.
        builder->ClearSelection();
        selected.clear();
        deselected.clear();
        v[2]->OnClick();
        EXPECT_TRUE(v[2]->get_IsSelected());
        EXPECT_EQ(selected, (std::vector<EntryView*>{v[2].Get()}));
        EXPECT_TRUE(deselected.empty());

        // Per group: one selection per key, the unset key is the empty one.
        builder->ClearSelection();
        // ClearSelection empties the builder's record but leaves the views' own flags, as v[2]
        // showed above, so they are reset by hand before the group checks.
        for (const auto& view : v)
            view->SetSelected(false);
        // From here on the builder keeps one selection for each group key, so a click only
        // displaces a view with the same key.
        builder->set_SelectPerGroup(true);
        builder->set_AllowToggleOff(false);
        v[0]->SetMode(SelectableListItemBase::kToggleByBuilder);
        v[1]->SetMode(SelectableListItemBase::kToggleByBuilder);
        v[2]->SetMode(SelectableListItemBase::kToggleByBuilder);
        v[2]->set_GroupKey(mrt::Str("b"));
        v[3]->set_GroupKey(mrt::Str(""));
        v[0]->OnClick();
        v[2]->OnClick();
        EXPECT_TRUE(v[0]->get_IsSelected());
        EXPECT_TRUE(v[2]->get_IsSelected()) << "two groups, two selections";
        deselected.clear();
        // v[3] has to fall into the group of v[0], whose key was never set, and so takes its
        // selection away, while v[2] in group b is not reported as deselected.
        v[3]->OnClick();
        EXPECT_FALSE(v[0]->get_IsSelected()) << "the empty key's group";
        EXPECT_EQ(deselected, (std::vector<EntryView*>{v[0].Get()}));
        selected.clear();
        v[3]->OnClick();
        EXPECT_TRUE(selected.empty()) << "not toggleable and selected: nothing happens";
        // Only the mode changes between this click and the ignored one before it, so the mode
        // alone decides whether the selected view can be switched off.
        v[3]->SetMode(SelectableListItemBase::kToggleAlways);
        v[3]->OnClick();
        EXPECT_FALSE(v[3]->get_IsSelected());
        v[0]->OnClick();
        EXPECT_TRUE(v[0]->get_IsSelected()) << "the group's entry was emptied";
    }

    TEST_F(ItemListBuilderTest, AMissingParentLogsTheErrorAndBuildsNothing)
    {
        builder->Build(prefab, nullptr, Data(2), nullptr, nullptr, 0.0f);
        builder->Rebind(nullptr, Data(2), nullptr, nullptr, 0.0f);
        // One error each from Build and Rebind. The pool is still empty and the journal too, so no
        // view was made or bound for a parent that is not there.
        ASSERT_EQ(Count(LogLevel::Error), 2);
        EXPECT_EQ(logged[0].text, ItemListBuilderCore::kNoParentError);
        EXPECT_EQ(builder->PooledCount(), 0);
        EXPECT_TRUE(Journal().empty());
    }

    TEST_F(ItemListBuilderTest, RebindBindsTheViewsUnderTheParentInOrderAndStopsAtTheFirstElementWithoutAView)
    {
        builder->Build(prefab, parent, Data(2), nullptr, nullptr, 0.0f);
        const Views views = Placed();
        // Marked as selected by hand, so the rebind has something to reset on this view.
        views[0]->SetSelected(true);
        // Three elements for two views: the third finds no view, and Rebind stops there without
        // making one, so the journal ends at e1.
        mrt::Ref<Builder::DataList> fresh = Data(3);
        Journal().clear();
        // Build was given no selection callback, so the click at the end can only reach the
        // recorder through the one passed here.
        builder->Rebind(parent, fresh, Recorder(), Options(), 0.0f);
        EXPECT_EQ(views[0]->get_Data().Get(), (*fresh)[0].Get());
        EXPECT_EQ(views[1]->get_Data().Get(), (*fresh)[1].Get());
        EXPECT_FALSE(views[0]->get_IsSelected());
        EXPECT_TRUE(views[1]->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Journal(), (std::vector<std::string>{"selected 0", "bind e0", "selected 0", "bind e1"}));
        EXPECT_EQ(mrt::ToUtf8(views[0]->get_gameObject()->get_name()), "ListItem0");
        views[1]->OnClick();
        EXPECT_EQ(selected, (std::vector<EntryView*>{views[1].Get()})) << "the rebound views report to the builder";
    }

    TEST_F(ItemListBuilderTest, ClearReturnsTheParentsViewsToThePoolAndLeavesTheTemplate)
    {
        // A template placed in the scene under the parent is hidden and stays.
        prefab->get_transform()->SetParent(parent, false);
        builder->Build(prefab, parent, Data(3), nullptr, nullptr, 0.0f);
        EXPECT_FALSE(prefab->get_gameObject()->get_activeSelf());
        // Three views and the template make four children; the template is hidden but not
        // detached.
        EXPECT_EQ(parent->get_childCount(), 4);
        const Views views = Placed();
        views[0]->OnClick();
        // The template is passed along so that it can be told from the placed views: they go to
        // the pool, it stays as the only child. The selection made by the click above is dropped
        // as well.
        builder->Clear(parent, prefab);
        EXPECT_EQ(builder->PooledCount(), 3);
        EXPECT_EQ(parent->get_childCount(), 1);
        EXPECT_EQ(parent->GetChild(0).Get(), prefab->get_transform().Get());
        EXPECT_EQ(builder->get_currentItem().Get(), nullptr);
        EXPECT_FALSE(views[0]->get_gameObject()->get_activeSelf());

        // A double release is reported and changes nothing.
        logged.clear();
        // The view is already in the pool. Taking it in a second time could hand the same view to
        // two elements later, so the count must stay at 3.
        builder->Release(views[0]);
        EXPECT_EQ(builder->PooledCount(), 3);
        EXPECT_EQ(Count(LogLevel::Error), 1);
    }

    TEST_F(ItemListBuilderTest, AnItemBindsItsButtonToItsClickAndToleratesMissingParts)
    {
        mrt::Ref<EntryView> item = NewPrefab();
        int earlier = 0;
        // A listener added before Init; Init must replace it, so that a click does not run both
        // this one and the item's own.
        item->get_gameObject()->GetComponent<VUI::Button>()->get_onClick()->AddListener(
            VE::Events::EventCallback<>::FromCallable([&earlier] { ++earlier; }));
        item->Init();
        ASSERT_TRUE(item->button);
        std::vector<SelectableListItemBase*> clicks;
        // No click callback is set yet, so this click must pass without an error and without
        // reaching the old listener.
        item->button->InvokeClick();
        EXPECT_EQ(earlier, 0) << "Init removed the earlier listeners";
        item->clickCallback = SelectableListItemBase::ClickCallback::FromCallable(
            [&clicks](mrt::Ref<SelectableListItemBase> i) { clicks.push_back(i.Get()); });
        item->button->InvokeClick();
        EXPECT_EQ(clicks, (std::vector<SelectableListItemBase*>{item.Get()}));
        EXPECT_EQ(mrt::ToUtf8(item->get_GroupKey()), "");

        // No button: the flag is kept and the hook runs.
        mrt::Ref<EntryView> bare = UiObject("Bare")->AddComponent<EntryView>();
        bare->Init();
        Journal().clear();
        // Only this call may write to the journal. The refresh, the interactable switch and the
        // click that follow find no button and no callback, and must neither throw nor change the
        // selected flag.
        bare->SetSelected(true);
        bare->RefreshSelectedLook();
        bare->SetButtonInteractable(false);
        bare->OnClick();
        EXPECT_TRUE(bare->get_IsSelected());
        EXPECT_EQ(Journal(), (std::vector<std::string>{"selected 1"}));
    }
}
