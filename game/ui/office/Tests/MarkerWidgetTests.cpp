/*
 * Drives marker states and reads the outcome back from scene components. The fixture puts its own
 * panel host into AppRoot, and that host hands out a pooling overlay, so a state that takes a
 * tween reaches Synchronise and from there its widget's Apply. The host has to be in place before
 * a state is tweened, and TearDown puts the earlier one back because AppRoot is shared between
 * tests. The last test needs none of this and asks a director hook for its answers when there is
 * no panel to reach.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flow/PanelServices.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/flow/AppRoot.h"
#include "game/ui/office/MarkerWidget.h"
#include "game/ui/office/DirectorHook.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"

// This file's own names: its test program compiles as one unit.
namespace MarkerWidgetTestsFile
{
    using namespace OfficeTest;
    using Game::MarkerState;
    using Game::MarkerWidget;
    using WidgetTest::MTX_CanvasText;
    namespace VUI = VezozEngine::UI;

    // The overlay as the status display's pool keeps it: one widget per
    // live state, widgets of removed states back in the pool.
    class PoolOverlay final : public Game::IMarkerOverlay
    {
        MRT_CLASS(PoolOverlay, Game::IMarkerOverlay)
    public:
        void Synchronise(MarkerState* state) override
        {
            auto held = live.find(state);
            if (held == live.end())
            {
                // A state that ended before it got a widget stops here, so neither the pool nor
                // the made counter is touched.
                if (state->removed)
                    return;
                mrt::Ref<MarkerWidget> widget;
                if (!pool.empty())
                {
                    widget = pool.back();
                    pool.pop_back();
                }
                else
                {
                    widget = make();
                    ++made;
                }
                // emplace returns a pair whose first part points at the new entry, so new and
                // known states share the code below.
                held = live.emplace(state, widget).first;
            }
            if (state->removed)
            {
                // The widget is pushed before the erase, because erasing ends the life of the
                // entry that held refers to.
                pool.push_back(held->second);
                live.erase(held);
                return;
            }
            // Runs for a reused widget too, which replaces the place, scale and alpha left by the
            // state that had it before.
            held->second->Apply(*state);
        }
        std::function<mrt::Ref<MarkerWidget>()> make;
        // Keyed by the state's address: two states with equal values get two widgets, and the map
        // does not keep a state alive.
        std::map<MarkerState*, mrt::Ref<MarkerWidget>> live;
        std::vector<mrt::Ref<MarkerWidget>> pool;
        // Counts calls of make, not reuse, so a test can tell a pooled widget from a new one.
        int made = 0;
    };

    class Host final : public Game::IPanelHost
    {
        MRT_CLASS(Host, Game::IPanelHost)
    public:
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            // Null is the answer both when no overlay is set and when the overlay's class does not
            // descend from the type asked for.
            return overlay && overlay->GetClass()->IsSubclassOf(type) ? mrt::Ref<mrt::Object>(overlay) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<PoolOverlay> overlay;
    };

    class MarkerTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            // The static initialiser runs once in the process although SetUp runs before each
            // test, and it comes ahead of the first mrt::New of either class.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<PoolOverlay>("GameTests", "MarkerPoolOverlay");
                a->Register<Host>("GameTests", "MarkerHost");
                return true;
            }();
            (void)s_Registered;
            OfficeFixture::SetUp();
            host = mrt::New<Host>();
            host->overlay = mrt::New<PoolOverlay>();
            host->overlay->make = [this] { return Widget(); };
            savedPanels = Game::AppRoot::Get()->Panels;
            Game::AppRoot::Get()->Panels = host;
        }
        void TearDown() override
        {
            // The shared root lets go of the test's host before the base fixture takes the scene
            // down.
            Game::AppRoot::Get()->Panels = savedPanels;
            host = nullptr;
            OfficeFixture::TearDown();
        }
        mrt::Ref<MarkerWidget> Widget()
        {
            mrt::Ref<VE::GameObject> go = UiObject("Marker");
            mrt::Ref<MarkerWidget> w = go->AddComponent<MarkerWidget>();
            w->graphic = go->AddComponent<VUI::Image>();
            w->canvasGroup = go->AddComponent<VE::CanvasGroup>();
            // The count sits on a child object of its own, so switching it off leaves the marker
            // itself visible.
            w->countText = UiObject("Count", go)->AddComponent<MTX_CanvasText>();
            return w;
        }
        mrt::Ref<Host> host;
        mrt::Ref<Game::IPanelHost> savedPanels;
    };

    TEST_F(MarkerTest, AWidgetShowsItsStatesPlaceScaleColourAlphaAndACountFromTwo)
    {
        const mrt::Ref<MarkerWidget> w = Widget();
        // A marker text that Apply must leave in place while the count is below two; it would be
        // lost if the hidden text were still written.
        w->countText->set_Text(mrt::Str("keep"));
        mrt::Ref<MarkerState> s = mrt::New<MarkerState>();
        s->x = 30;
        s->y = -12.5;
        s->scaleX = 0.5;
        s->scaleY = 2;
        s->alpha = 0.25;
        s->count = 1;
        s->colorText = mrt::Str("#FF8000");
        w->Apply(*s);
        EXPECT_EQ(w->rectTransform->get_anchoredPosition(), VE::Vector2(30, -12.5f));
        EXPECT_EQ(w->rectTransform->get_localScale(), VE::Vector3(0.5f, 2, 1));
        EXPECT_FLOAT_EQ(w->canvasGroup->get_alpha(), 0.25f);
        // The green byte of #FF8000 is hexadecimal 80, which is 128, so the channel is 128 / 255,
        // about 0.502.
        EXPECT_FLOAT_EQ(w->graphic->get_color().g, 128.0f / 255.0f);
        EXPECT_FALSE(w->countText->get_gameObject()->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(w->countText->get_Text()), "keep") << "a count of 1 leaves the text alone";
        s->count = 12;
        w->Apply(*s);
        EXPECT_TRUE(w->countText->get_gameObject()->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(w->countText->get_Text()), "12");
    }

    TEST_F(MarkerTest, ATweenStateChangesOnlyTheValuesItHoldsAndNeverTheExtraValue)
    {
        mrt::Ref<MarkerState> s = mrt::New<MarkerState>();
        s->x = 1;
        s->y = 2;
        s->scaleX = 3;
        s->scaleY = 4;
        s->extra = 5;
        mrt::Ref<Game::TweenState> t = mrt::New<Game::TweenState>();
        // X, Y and both scales stay unset in the tween, so the state keeps 1, 2, 3 and 4. Extra is
        // set to 99 and the state must still hold 5.
        t->Alpha = 0.75;
        t->Extra = 99;
        s->ApplyTween(t.Get());
        EXPECT_EQ(s->alpha, 0.75);
        EXPECT_EQ(s->x, 1);
        EXPECT_EQ(s->y, 2);
        EXPECT_EQ(s->scaleX, 3);
        EXPECT_EQ(s->scaleY, 4);
        EXPECT_EQ(s->extra, 5);
        EXPECT_FALSE(s->removed);

        // The way back does carry the extra value: the 5 that a tween could not change comes out
        // with the other five.
        const mrt::Ref<Game::TweenState> back = s->ToTweenState();
        EXPECT_EQ(back->X, 1.0);
        EXPECT_EQ(back->Y, 2.0);
        EXPECT_EQ(back->ScaleX, 3.0);
        EXPECT_EQ(back->ScaleY, 4.0);
        EXPECT_EQ(back->Extra, 5.0);
        EXPECT_EQ(back->Alpha, 0.75);
    }

    TEST_F(MarkerTest, TheOverlayCreatesNothingForAnUnseenEndAndReusesARemovedMarkersWidget)
    {
        mrt::Ref<MarkerState> unseen = mrt::New<MarkerState>();
        // A null tween marks the state as removed. The overlay meets it for the first time in that
        // condition and takes its early return.
        unseen->ApplyTween(nullptr);
        EXPECT_TRUE(unseen->removed);
        EXPECT_EQ(host->overlay->made, 0);
        EXPECT_TRUE(host->overlay->live.empty());

        mrt::Ref<MarkerState> first = mrt::New<MarkerState>();
        mrt::Ref<Game::TweenState> t = mrt::New<Game::TweenState>();
        t->X = 40;
        first->ApplyTween(t.Get());
        ASSERT_EQ(host->overlay->live.size(), 1u);
        // Keeps a reference of its own, so the pooled widget can be compared by identity with the
        // one handed out later.
        const mrt::Ref<MarkerWidget> widget = host->overlay->live.begin()->second;
        EXPECT_EQ(widget->rectTransform->get_anchoredPosition().x, 40);
        first->ApplyTween(nullptr);
        EXPECT_TRUE(host->overlay->live.empty());
        EXPECT_EQ(host->overlay->pool.size(), 1u);

        mrt::Ref<MarkerState> next = mrt::New<MarkerState>();
        next->ApplyTween(t.Get());
        // Still 1 after two live states: the second took the widget from the pool.
        EXPECT_EQ(host->overlay->made, 1);
        EXPECT_EQ(host->overlay->live.at(next.Get()), widget);
    }

    TEST(DirectorHook, WithoutARootOrADialogNoPanelCountsAsVisibleAndNotifyAnswersFalse)
    {
        const mrt::Ref<Game::DirectorHook> hook = mrt::New<Game::DirectorHook>();
        EXPECT_FALSE(hook->IsPanelVisible());
        // The hook is asked twice, first with uiRoot unset and then with a host that has no
        // panels; both must give the same answer.
        hook->uiRoot = mrt::New<Game::NoPanelHost>();
        EXPECT_FALSE(hook->IsPanelVisible());
        EXPECT_FALSE(hook->Notify(true));
        const mrt::Ref<Game::TextSettingRecord> record = mrt::New<Game::TextSettingRecord>();
        EXPECT_EQ(mrt::ToUtf8(record->key), "");
        EXPECT_EQ(mrt::ToUtf8(record->label), "");
        EXPECT_EQ(mrt::ToUtf8(record->value), "default");
    }
}
