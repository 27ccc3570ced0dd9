/*
 * Drives a widget that fades and pulses, reading the results from the canvas group and the rect
 * transform beside it. The fixture puts group and widget on one object and calls Awake once both
 * are there. Tests either set a value directly or start an animation and step timed frames, since
 * the animations only advance with those frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/foundation/ui/FadingWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/engine/UI/UIModule.h"

namespace FadingWidgetTestsFile
{
    using namespace WidgetTest;
    using Game::FadingWidget;

    class FadingWidgetTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Fading");
            group = go->AddComponent<VE::CanvasGroup>();
            widget = go->AddComponent<FadingWidget>();
            widget->Awake();
        }
        mrt::Ref<VE::CanvasGroup> group;
        mrt::Ref<FadingWidget> widget;
    };

    TEST_F(FadingWidgetTest, OnlyAFullyInvisibleWidgetLetsTouchesThrough)
    {
        struct Case
        {
            float alpha;
            bool blocks;
        };
        // 0.001 is the telling case: nearly invisible, yet it still blocks, so the limit is
        // exactly zero and not a small threshold.
        for (const Case c : {Case{0.0f, false}, Case{0.001f, true}, Case{1.0f, true}})
        {
            widget->SetAlpha(c.alpha);
            EXPECT_EQ(group->get_alpha(), c.alpha);
            EXPECT_EQ(group->get_blocksRaycasts(), c.blocks) << "alpha " << c.alpha;
        }
    }

    TEST_F(FadingWidgetTest, AFadeReachesItsTargetAfterTheFadeTimeAndStopAndSetAlphaEndsIt)
    {
        widget->SetAlpha(0.0f);
        EXPECT_FALSE(group->get_blocksRaycasts());
        widget->FadeTo(1.0f);
        // The kit steps once per frame, so the fade ends within one frame
        // after its time.
        double full = -1;
        float last = 0.0f;
        for (int frame = 1; frame <= 10 && full < 0; ++frame)
        {
            TimedFrame(0.05);
            EXPECT_GE(group->get_alpha(), last);
            last = group->get_alpha();
            if (last == 1.0f)
                full = frame * 0.05;
        }
        // The 1e-6 absorbs rounding in frame * 0.05. A fade time of 0.2, for instance, would
        // accept an end at 0.2 or 0.25.
        EXPECT_GE(full, widget->fadeDuration - 1e-6);
        EXPECT_LE(full, widget->fadeDuration + 0.05 + 1e-6);
        EXPECT_TRUE(group->get_blocksRaycasts());

        // A kit fade and an engine-coroutine fade, both ended on the spot.
        widget->FadeBetween(1.0f, 0.0f);
        widget->FadeBetweenPaced(nullptr, 1.0f, 0.0f);
        TimedFrame(0.05);
        // Makes sure a fade is really under way, otherwise stopping it would prove nothing.
        ASSERT_LT(group->get_alpha(), 1.0f);
        widget->StopAndSetAlpha(0.5f);
        // Half a second more, enough for a fade left running to move the alpha away from 0.5.
        for (int i = 0; i < 5; ++i)
            TimedFrame(0.1);
        EXPECT_EQ(group->get_alpha(), 0.5f);
    }

    TEST_F(FadingWidgetTest, APulseScalesBySinOfItsProgressAndEndsAtOne)
    {
        mrt::Ref<VE::RectTransform> rect = widget->rectTransform;
        // Halfway, the sine of half of pi is 1, so x and y become 1 + 0.1 = 1.1 while z stays 1.
        // At a quarter the sine is about 0.707 and the scale about 1.071.
        widget->PulseStep(0.5f);
        EXPECT_EQ(rect->get_localScale(), VE::Vector3(1.1f, 1.1f, 1.0f));
        widget->PulseStep(0.25f);
        const float quarter = std::sin(0.25f * 3.14159265f) * 0.1f + 1.0f;
        EXPECT_NEAR(rect->get_localScale().x, quarter, 1e-6f);
        EXPECT_EQ(rect->get_localScale().z, 1.0f);

        widget->Pulse();
        float largest = 0.0f;
        // Eight frames of 0.05 cover 0.4 seconds, in which the pulse has to rise and come back to
        // 1.
        for (int i = 0; i < 8; ++i)
        {
            TimedFrame(0.05);
            largest = std::max(largest, rect->get_localScale().x);
        }
        EXPECT_GT(largest, 1.05f);
        EXPECT_EQ(rect->get_localScale(), VE::Vector3(1.0f, 1.0f, 1.0f));
    }

    TEST_F(FadingWidgetTest, WithoutACanvasGroupTheAlphaIsANullReference)
    {
        mrt::Ref<FadingWidget> bare = UiObject("Bare")->AddComponent<FadingWidget>();
        bare->Awake();
        EXPECT_THROW(bare->SetAlpha(1.0f), mrt::Thrown<mrt::NullReferenceException>);
        // The rect is fetched again when missing.
        bare->rectTransform = nullptr;
        // A pulse needs only the rect, so it works on this widget although setting the alpha
        // throws.
        bare->PulseStep(0.5f);
        EXPECT_EQ(bare->get_transform()->get_localScale().x, 1.1f);
    }
}
