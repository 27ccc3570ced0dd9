/*
 * Runs a progress bar's fill frame by frame and checks how it wraps into the next level, when the
 * done marker and the sound come, and how directly set amounts are clamped. The fixture builds the
 * widget with its images, marker and count text and gives it a sound service that records its
 * calls. RunFill samples the fill and the marker before each frame, so the tests can examine the
 * course of the animation as well as its end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/ProgressFillWidget.h"
#include "managed/engine/UI/UIModule.h"

namespace ProgressFillWidgetTestsFile
{
    using namespace WidgetTest;
    using Game::ProgressFillWidget;

    // Keeps name and volume of each sound played; the last argument is ignored.
    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double volume, double) override { plays.push_back({name->ToUtf8(), volume}); }
        std::vector<std::pair<std::string, double>> plays;
    };

    class ProgressFillWidgetTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // Registers the class once per process although SetUp runs for each test; it must be
            // known before mrt::New creates one.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingSound>("GameTests", "ProgressRecordingSound");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Progress");
            go->AddComponent<VE::CanvasGroup>();
            widget = go->AddComponent<ProgressFillWidget>();
            // Awake is called by hand, after the canvas group has been added and before the images
            // and the sound are assigned.
            widget->Awake();
            widget->fillImage = UiObject("Fill", go)->AddComponent<VUI::Image>();
            widget->startImage = UiObject("Start", go)->AddComponent<VUI::Image>();
            widget->doneMarker = UiObject("Done", go);
            widget->countText = UiObject("Count", widget->doneMarker)->AddComponent<MTX_CanvasText>();
            // The marker starts hidden, so seeing it active later means that the fill switched it
            // on.
            widget->doneMarker->SetActive(false);
            sound = mrt::New<RecordingSound>();
            widget->sound = sound;
        }
        // Runs the fill to its end, recording the fill and marker of each frame.
        void RunFill(float from, float to)
        {
            widget->fillImage->set_fillAmount(from);
            // Long enough to see the steps before and after the wrap.
            widget->fillDuration = 1.0f;
            // A test may run several fills; clearing keeps the samples of an earlier one out of
            // the checks.
            fills.clear();
            marked.clear();
            widget->AnimateFill(nullptr, to);
            for (int i = 0; i < 12; ++i)
            {
                // Sampled before the frame, so the first entry is the state right after
                // AnimateFill. The twelfth is taken after eleven frames, 1.1 s, when the 1 s fill
                // has ended.
                fills.push_back(widget->fillImage->get_fillAmount());
                marked.push_back(widget->doneMarker->get_activeSelf());
                TimedFrame(0.1);
            }
        }
        mrt::Ref<RecordingSound> sound;
        mrt::Ref<ProgressFillWidget> widget;
        std::vector<float> fills;
        std::vector<bool> marked;
    };

    TEST_F(ProgressFillWidgetTest, AFillPastOneWrapsShowsTheMarkerAndPlaysTheSoundOnceAtTheStepThatReachesOne)
    {
        widget->count = 3;
        // The target counts on past the full bar: 1.3 means filling up to 1 and then to 1.3 - 1 =
        // 0.3 of the next level.
        RunFill(0.8f, 1.3f);
        EXPECT_FLOAT_EQ(fills.back(), 0.3f) << "0.8 to 1.3 ends at 0.3 of the next level";
        size_t wrapped = 0;
        // Finds the first sample with the marker showing. The sample before it must be higher,
        // because the bar drops back at that same step.
        while (wrapped < fills.size() && !marked[wrapped])
            ++wrapped;
        ASSERT_LT(wrapped, fills.size()) << "the marker came up";
        ASSERT_GT(wrapped, 0u) << "the first steps stay below 1";
        EXPECT_GT(fills[wrapped - 1], fills[wrapped]) << "the bar ran to the end and wrapped";
        EXPECT_FALSE(widget->startImage->get_gameObject()->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(widget->countText->get_Text()), "progress_done_count3") << "the key as its own text: no table is loaded";
        ASSERT_EQ(sound->plays.size(), 1u);
        EXPECT_EQ(sound->plays[0].first, "level_done");
        EXPECT_EQ(sound->plays[0].second, 0.25);
    }

    TEST_F(ProgressFillWidgetTest, AFillWithinALevelShowsTheStartAndNoMarkerAndALowerTargetStartsFromZero)
    {
        RunFill(0.2f, 0.6f);
        EXPECT_TRUE(widget->startImage->get_gameObject()->get_activeSelf());
        EXPECT_FLOAT_EQ(widget->startImage->get_fillAmount(), 0.2f);
        EXPECT_FLOAT_EQ(fills.back(), 0.6f);
        for (bool m : marked)
            EXPECT_FALSE(m);
        EXPECT_TRUE(sound->plays.empty());

        // A target below the current fill cannot be reached by filling up, so it is taken as a new
        // level: the bar runs from 0 to 0.4 and not back from 0.6.
        RunFill(0.6f, 0.4f);
        EXPECT_EQ(widget->startImage->get_fillAmount(), 0.0f) << "a new level starts at 0";
        EXPECT_LT(fills.front(), 0.4f);
        EXPECT_FLOAT_EQ(fills.back(), 0.4f);
    }

    TEST_F(ProgressFillWidgetTest, SetFillClampsAndMarksAFullBarAndShowCountFloors)
    {
        struct Case
        {
            float amount;
            float shown;
            bool marker;
        };
        // The expected marker alternates between on and off, so each case has to switch it and
        // none passes on a state left over from the one before. 0.999 is not rounded up to full.
        for (const Case c : {Case{1.2f, 1.0f, true}, Case{-0.5f, 0.0f, false}, Case{1.0f, 1.0f, true}, Case{0.999f, 0.999f, false}})
        {
            widget->SetFill(c.amount);
            EXPECT_EQ(widget->fillImage->get_fillAmount(), c.shown) << c.amount;
            EXPECT_EQ(widget->doneMarker->get_activeSelf(), c.marker) << c.amount;
        }
        // The count is cut to whole numbers, not rounded: 4.9 shows 4.
        widget->ShowCount(4.9);
        EXPECT_EQ(mrt::ToUtf8(widget->countText->get_Text()), "progress_done_count4");
        widget->HideDone();
        EXPECT_FALSE(widget->doneMarker->get_activeSelf());
    }
}
