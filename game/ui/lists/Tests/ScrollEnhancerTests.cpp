#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/ui/lists/ScrollEnhancer.h"
#include "managed/engine/Application/Time.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Tests/FingerWorld.h"

namespace ScrollEnhancerTestsFile
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using Game::ScrollEnhancer;
    using Game::ScrollSettings;

    // A list of 100 x 100 over a content of the given size, a vertical and a
    // horizontal scrollbar with their canvas groups. Fingers come from the
    // feeder; a frame moves the stepped clock by an eighth of a second (exact in
    // floats, so touch lengths compare exactly) and runs only the input
    // step, so the list's velocity is what the test sets.
    class ScrollEnhancerTest : public UiTest::FingerWorld
    {
    protected:
        static constexpr double kFrame = 0.125;

        void SetUp() override
        {
            FingerWorld::SetUp();
            Game::CoroutineKitRunner::Install();
            canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 320.0f, 256.0f);
            view = NewRect("List", canvas->get_transform(), 100.0f, 100.0f);
            content = NewRect("Content", view, 100.0f, 400.0f);
            scroll = view->get_gameObject()->AddComponent<VUI::ScrollRect>();
            scroll->set_content(content);
            scroll->set_inertia(true);
            scroll->set_decelerationRate(0.5f);
            vertical = Bar("Vertical");
            horizontal = Bar("Horizontal");
            scroll->set_verticalScrollbar(vertical);
            scroll->set_horizontalScrollbar(horizontal);
            enhancer = view->get_gameObject()->AddComponent<ScrollEnhancer>();
            enhancer->Awake();
        }

        mrt::Ref<VUI::Scrollbar> Bar(const char* name)
        {
            mrt::Ref<VE::RectTransform> rect = NewRect(name, canvas->get_transform(), 10.0f, 100.0f);
            rect->get_gameObject()->AddComponent<VE::CanvasGroup>()->set_alpha(1.0f);
            return rect->get_gameObject()->AddComponent<VUI::Scrollbar>();
        }
        static mrt::Ref<VE::CanvasGroup> GroupOf(const mrt::Ref<VUI::Scrollbar>& bar)
        {
            return bar->get_gameObject()->GetComponent<VE::CanvasGroup>();
        }

        void InputFrame()
        {
            appshell::StepClock(kFrame);
            fingers.Deliver();
        }
        void Track()
        {
            InputFrame();
            enhancer->TrackFlicks();
        }

        // A touch that counts for `frames` frames (two at least), lifted with the list moving at
        // 100 to the right; the velocity the enhancer left at the release.
        float Flick(int frames)
        {
            // The finger still counts in the lift's frame.
            Feed("0.1 finger down 1 50 50\n" + std::to_string(0.1 + kFrame * (frames - 1)) + " finger up 1 50 50\n");
            float startedAt = -1.0f;
            for (int i = 0; i < frames + 4 && startedAt < 0.0f; ++i)
            {
                Track();
                if (enhancer->wasTouching)
                    startedAt = enhancer->touchStartTime;
            }
            EXPECT_GE(startedAt, 0.0f) << "the touch never began";
            scroll->set_velocity(VE::Vector2(100.0f, 0.0f));
            for (int i = 0; i < frames + 4 && enhancer->wasTouching; ++i)
            {
                Track();
                if (!enhancer->wasTouching)
                {
                    EXPECT_FLOAT_EQ(VE::Time::get_realtimeSinceStartup() - startedAt, static_cast<float>(kFrame * frames));
                    return scroll->get_velocity().x / 100.0f;
                }
                scroll->set_velocity(VE::Vector2(100.0f, 0.0f));
            }
            ADD_FAILURE() << "the touch never ended";
            return 0.0f;
        }

        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VE::RectTransform> view;
        mrt::Ref<VE::RectTransform> content;
        mrt::Ref<VUI::ScrollRect> scroll;
        mrt::Ref<VUI::Scrollbar> vertical;
        mrt::Ref<VUI::Scrollbar> horizontal;
        mrt::Ref<ScrollEnhancer> enhancer;
    };

    TEST(ScrollSettingsTest, DefaultsAreTheGamesOwn)
    {
        const mrt::Ref<ScrollSettings> s = mrt::New<ScrollSettings>();
        EXPECT_TRUE(s->inertia);
        EXPECT_FLOAT_EQ(s->decelerationRate, 0.15f);
        ASSERT_EQ(s->flickMultipliers->Count(), 2);
        EXPECT_FLOAT_EQ((*s->flickMultipliers)[0], 1.0f);
        EXPECT_FLOAT_EQ((*s->flickMultipliers)[1], 2.2f);
        EXPECT_EQ(s->chainResetSpeed, 30);
        EXPECT_FLOAT_EQ(s->maxFlickDuration, 0.5f);
        EXPECT_TRUE(s->autoShowScrollbars);
        EXPECT_FLOAT_EQ(s->showSpeedThreshold, 20.0f);
        EXPECT_FLOAT_EQ(s->fadeDuration, 0.3f);
        EXPECT_TRUE(s->detachScrollbars);
        EXPECT_EQ(ScrollSettings::get_Game(), ScrollSettings::get_Game());
    }

    // Each row: the lengths of the touches in frames (an eighth of a second each)
    // and the factor each release gives.
    TEST_F(ScrollEnhancerTest, QuickFlicksChainAndASlowTouchRestartsTheChain)
    {
        struct Case
        {
            const char* what;
            std::vector<int> frames;
            std::vector<float> factors;
        };
        const Case cases[] = {
            {"three quick flicks", {2, 2, 2}, {1.0f, 2.2f, 2.2f}},
            {"exactly half a second is quick", {4, 4}, {1.0f, 2.2f}},
            {"a slow touch restarts with the first factor", {2, 5, 2}, {1.0f, 1.0f, 1.0f}},
            {"the last factor serves every later flick", {2, 3, 4, 2}, {1.0f, 2.2f, 2.2f, 2.2f}},
        };
        enhancer->ApplySettings();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            enhancer->chainCount = 0;
            for (size_t i = 0; i < c.frames.size(); ++i)
                EXPECT_FLOAT_EQ(Flick(c.frames[i]), c.factors[i]) << "flick " << i;
        }
    }

    TEST_F(ScrollEnhancerTest, ASlowListAfterTheReleaseEndsTheChain)
    {
        enhancer->ApplySettings();
        EXPECT_FLOAT_EQ(Flick(2), 1.0f);
        EXPECT_EQ(enhancer->chainCount, 1);
        // Just above the limit the chain holds; exactly at it the chain ends.
        scroll->set_velocity(VE::Vector2(30.01f, 0.0f));
        Track();
        EXPECT_EQ(enhancer->chainCount, 1);
        scroll->set_velocity(VE::Vector2(0.0f, 30.0f));
        Track();
        EXPECT_EQ(enhancer->chainCount, 0);
        EXPECT_FLOAT_EQ(Flick(2), 1.0f);
    }

    TEST_F(ScrollEnhancerTest, SettingsTakeTheListsInertiaAndTheScrollbars)
    {
        const mrt::Ref<ScrollSettings> settings = mrt::New<ScrollSettings>();
        settings->inertia = false;
        enhancer->settings = settings;
        enhancer->ApplySettings();
        EXPECT_FALSE(scroll->get_inertia());
        EXPECT_FLOAT_EQ(scroll->get_decelerationRate(), 0.15f);
        EXPECT_EQ(enhancer->flickMultipliers, settings->flickMultipliers);
        EXPECT_FLOAT_EQ(enhancer->showSpeedThreshold, 20.0f);
        // Detached: the enhancer drives both bars; only the horizontal one is
        // hidden at once.
        EXPECT_EQ(scroll->get_verticalScrollbar(), nullptr);
        EXPECT_EQ(scroll->get_horizontalScrollbar(), nullptr);
        EXPECT_EQ(enhancer->verticalScrollbar, vertical);
        EXPECT_EQ(enhancer->horizontalScrollbar, horizontal);
        EXPECT_FLOAT_EQ(GroupOf(vertical)->get_alpha(), 1.0f);
        EXPECT_FLOAT_EQ(GroupOf(horizontal)->get_alpha(), 0.0f);
        enhancer->SyncScrollbars();
        EXPECT_FLOAT_EQ(vertical->get_size(), 0.25f) << "100 of 400";
        EXPECT_FLOAT_EQ(horizontal->get_size(), 1.0f) << "clamped";
        enhancer->ResetFade();
        EXPECT_FLOAT_EQ(GroupOf(vertical)->get_alpha(), 0.0f);
    }

    TEST_F(ScrollEnhancerTest, WithoutSettingsTheListKeepsItsOwnAndAnyMovementWhileTouchingIsActive)
    {
        enhancer->useSettings = false;
        enhancer->detachScrollbars = false;
        enhancer->ApplySettings();
        EXPECT_TRUE(scroll->get_inertia());
        EXPECT_FLOAT_EQ(scroll->get_decelerationRate(), 0.5f);
        EXPECT_FLOAT_EQ(enhancer->showSpeedThreshold, 0.0f);
        // Not detached: the list keeps its bars, the enhancer only watches.
        EXPECT_EQ(scroll->get_verticalScrollbar(), vertical);
        EXPECT_EQ(enhancer->verticalScrollbar, nullptr);
        EXPECT_EQ(enhancer->verticalGroup, GroupOf(vertical));

        content->set_sizeDelta(VE::Vector2(300.0f, 400.0f));
        enhancer->wasTouching = true;
        scroll->set_velocity(VE::Vector2(0.0f, 0.01f));
        EXPECT_TRUE(enhancer->IsActivelyScrolling());
        scroll->set_velocity(VE::Vector2(0.0f, 0.0f));
        EXPECT_FALSE(enhancer->IsActivelyScrolling());
        enhancer->wasTouching = false;
        scroll->set_velocity(VE::Vector2(0.0f, 50.0f));
        EXPECT_FALSE(enhancer->IsActivelyScrolling()) << "nobody touches";
    }

    TEST_F(ScrollEnhancerTest, AContentNoWiderThanTheListNeverStartsAFade)
    {
        enhancer->ApplySettings();
        enhancer->wasTouching = true;
        scroll->set_velocity(VE::Vector2(0.0f, 500.0f));
        enhancer->SyncScrollbars();
        EXPECT_FALSE(enhancer->fading);
    }

    // The bar fades in over 0.3 s, stays while the list scrolls fast, fades
    // out when it slows and comes back when the scrolling resumes. The list
    // and the enhancer are switched off so that only the kit's frames run.
    TEST_F(ScrollEnhancerTest, AFadeCycleFadesInHoldsAndFadesOut)
    {
        enhancer->ApplySettings();
        content->set_sizeDelta(VE::Vector2(300.0f, 400.0f));
        scroll->set_enabled(false);
        enhancer->set_enabled(false);
        const mrt::Ref<VE::CanvasGroup> group = GroupOf(vertical);
        group->set_alpha(0.0f);
        RunFrame(0.1f);

        enhancer->wasTouching = true;
        scroll->set_velocity(VE::Vector2(0.0f, 100.0f));
        enhancer->SyncScrollbars();
        ASSERT_TRUE(enhancer->fading);
        // The tween takes its first step on the frame after it starts.
        RunFrame(0.1f);
        RunFrame(0.1f);
        const float early = group->get_alpha();
        EXPECT_GT(early, 0.0f);
        EXPECT_LT(early, 1.0f);
        for (int i = 0; i < 4; ++i)
            RunFrame(0.1f);
        EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f);
        // A second sync while fading starts nothing more.
        enhancer->SyncScrollbars();
        for (int i = 0; i < 5; ++i)
            RunFrame(0.1f);
        EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f) << "held while scrolling";

        enhancer->wasTouching = false;
        // The hold ends on the next frame, the fade-out moves on the one after.
        for (int i = 0; i < 3; ++i)
            RunFrame(0.1f);
        const float fadingOut = group->get_alpha();
        EXPECT_LT(fadingOut, 1.0f);
        EXPECT_GT(fadingOut, 0.0f);

        enhancer->wasTouching = true;
        for (int i = 0; i < 5; ++i)
            RunFrame(0.1f);
        EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f) << "shown again while scrolling resumes";
        EXPECT_TRUE(enhancer->fading);

        enhancer->wasTouching = false;
        for (int i = 0; i < 6; ++i)
            RunFrame(0.1f);
        EXPECT_FLOAT_EQ(group->get_alpha(), 0.0f);
        // Switching the list off resets the bars and the fade.
        enhancer->ResetFade();
        EXPECT_FALSE(enhancer->fading);
    }
}
