/*
 * Drives an AnimatedText by hand through simulated frames and checks the dots it adds to a
 * caption. Run advances the time in frames of 0.05 s and Shown reads the label back. A step lasts
 * 0.4 s, and the fourth step returns to the bare caption.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/ui/widgets/AnimatedText.h"

namespace AnimatedTextTestsFile
{
    using namespace WidgetTest;
    using Game::AnimatedText;

    class AnimatedTextTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            const mrt::Ref<VE::GameObject> go = UiObject("Loading");
            // Stays inactive while it is wired, so that the caption and the label reference are in
            // place on activation.
            go->SetActive(false);
            label = go->AddComponent<MTX_CanvasText>();
            label->set_Text(mrt::Str("Getting ready"));
            animated = go->AddComponent<AnimatedText>();
            animated->text = label;
            go->SetActive(true);
        }
        std::string Shown() { return mrt::ToUtf8(label->get_Text()); }
        void Run(double seconds)
        {
            // Adding 0.5 rounds to whole frames: a product such as 0.35 * 20 could otherwise land
            // just below 7 and lose one.
            for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i)
            {
                TimedFrame(0.05);
                animated->Update();
            }
        }

        mrt::Ref<MTX_CanvasText> label;
        mrt::Ref<AnimatedText> animated;
    };

    TEST_F(AnimatedTextTest, TheDotsComeOneAtATimeAndStartAgain)
    {
        EXPECT_EQ(Shown(), "Getting ready");
        // Halfway into each step of 0.4 s.
        Run(0.2);
        EXPECT_EQ(Shown(), "Getting ready");
        const char* const expected[] = {"Getting ready.", "Getting ready..", "Getting ready...", "Getting ready", "Getting ready."};
        for (const char* text : expected)
        {
            Run(0.4);
            EXPECT_EQ(Shown(), text);
        }
    }

    TEST_F(AnimatedTextTest, ARestartShowsTheBareCaptionAndCountsAnew)
    {
        Run(0.85);
        ASSERT_EQ(Shown(), "Getting ready..");
        animated->Restart();
        EXPECT_EQ(Shown(), "Getting ready");
        EXPECT_EQ(animated->get_DotCount(), 0);
        // The 0.05 s left over from before the restart must not count: with it, these 0.35 s would
        // complete a step.
        Run(0.35);
        EXPECT_EQ(Shown(), "Getting ready") << "a full step from the restart";
        Run(0.1);
        EXPECT_EQ(Shown(), "Getting ready.");
    }
}
