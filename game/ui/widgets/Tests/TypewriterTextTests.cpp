/*
 * Checks a text that reveals itself character by character, and a driver that advances the same
 * reveal from a frame player's counter. The typewriter starts in a deferred way, so the tests
 * first step frames until it runs and then count frames of 0.01 s. At 0.03 s a character, each
 * frame adds a third of a character, and the run finishes when the count reaches the length plus
 * one. A recording sound service counts plays and stops, and a counter callback shows whether a
 * run was completed. The driver tests reuse the typewriter fixture but set the player's counter by
 * hand.
 */
#include <gtest/gtest.h>

#include "game/GameAssembly.h"
#include "game/foundation/ui/FramePlayer.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/TypewriterText.h"

namespace TypewriterTextTestsFile
{
    using namespace WidgetTest;
    using Game::FramePlayer;
    using Game::TypewriterProgressDriver;
    using Game::TypewriterText;
    using TallowinCommonCore::LogLevel;

    // Counts the typing sound's instances: each play adds one, a stop ends all.
    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double volume, double) override
        {
            // Other sounds are ignored, so the counts speak for the typing sound alone.
            if (mrt::ViewOf(name) == TypewriterText::kTypingSound)
            {
                ++plays;
                ++playing;
                lastVolume = volume;
            }
        }
        void Stop(const mrt::Ref<mrt::String>& name) override
        {
            if (mrt::ViewOf(name) == TypewriterText::kTypingSound)
                playing = 0;
        }
        int plays = 0;
        int playing = 0;
        double lastVolume = 0;
    };

    class TypewriterTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The static's initializer runs once per process, so the class is not registered again
            // for the next test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingSound>("GameTests", "RecordingTypingSound");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            sound = mrt::New<RecordingSound>();
            mrt::Ref<VE::GameObject> go = UiObject("Typed");
            // The text component is added before the typewriter and before Awake, so it is there
            // to be found on the same object.
            text = go->AddComponent<MTX_CanvasText>();
            typewriter = go->AddComponent<TypewriterText>();
            typewriter->Awake();
            // Assigned after Awake, so the recorder stays in place whatever Awake has set.
            typewriter->gameSound = sound;
        }
        // One frame of 0.01 s: the behaviours' updates, then the root's frame delays.
        void Step(int frames = 1, double dt = 0.01)
        {
            for (int i = 0; i < frames; ++i)
            {
                TimedFrame(dt);
                Game::AppRoot::StepFrameDelays();
            }
        }
        // Starts and steps until the deferred start has run.
        void StartRunning(const char* s, const mrt::Ref<TypewriterText::DoneAction>& done)
        {
            typewriter->StartWithDefaultSpeed(mrt::Str(s), done);
            // Frames of zero length let the deferred start come due without revealing anything, so
            // the frame counts in the tests begin at zero. The limit of five keeps a start that
            // never comes from looping forever.
            for (int i = 0; i < 5 && !typewriter->IsRunning(); ++i)
                Step(1, 0.0);
            // A failed ASSERT here leaves this helper only; the calling test goes on. It also
            // requires the helper to return void.
            ASSERT_TRUE(typewriter->IsRunning());
        }
        // The callback holds a reference to the caller's int, so that int must outlive any frame
        // that could still finish the run.
        mrt::Ref<TypewriterText::DoneAction> Counter(int& calls)
        {
            return TypewriterText::DoneAction::FromCallable([&calls] { ++calls; });
        }
        int Visible() const { return text->get_VisibleCharacterCount(); }

        mrt::Ref<RecordingSound> sound;
        mrt::Ref<MTX_CanvasText> text;
        mrt::Ref<TypewriterText> typewriter;
    };

    // The last character shows at a count of 10, but the run finishes at 11. That is one more
    // period of 0.03 s, or three frames.
    TEST_F(TypewriterTest, TenCharactersShowAfterThirtyFramesAndFinishOneCharacterPeriodLater)
    {
        int done = 0;
        StartRunning("0123456789", Counter(done));
        EXPECT_EQ(Visible(), 0);
        EXPECT_EQ(sound->plays, 1);
        EXPECT_DOUBLE_EQ(sound->lastVolume, 0.12);
        // -1 means not seen yet, and the checks below keep just the first frame at which each
        // event shows. Forty frames leave room beyond the expected finish at about 33.
        int allShownAt = -1;
        int finishedAt = -1;
        for (int frame = 1; frame <= 40; ++frame)
        {
            Step();
            if (allShownAt < 0 && Visible() == 10)
                allShownAt = frame;
            if (finishedAt < 0 && done > 0)
                finishedAt = frame;
        }
        // 0.01 s over 0.03 s a character, summed in single precision, reaches
        // 10 at the thirtieth frame or just after it.
        EXPECT_TRUE(allShownAt == 30 || allShownAt == 31) << allShownAt;
        EXPECT_EQ(finishedAt, allShownAt + 3);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(typewriter->IsRunning());
        EXPECT_EQ(sound->playing, 0) << "finishing stops the typing sound";
    }

    // With no characters the finish comes at a count of 1, after three frames. For "abc" a single
    // frame of 0.3 s adds ten characters, well past the four needed, yet the visible count is held
    // at 3.
    TEST_F(TypewriterTest, AnEmptyTextFinishesAfterOneCharacterPeriodAndALongFrameFinishesAtOnce)
    {
        int done = 0;
        StartRunning("", Counter(done));
        Step(3);
        EXPECT_EQ(done, 1);

        StartRunning("abc", Counter(done));
        Step(1, 0.3);
        EXPECT_EQ(done, 2);
        EXPECT_EQ(Visible(), 3);
    }

    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one.
    TEST_F(TypewriterTest, RevealsCodePointsNotUtf16Units)
    {
        int done = 0;
        // Three code points, four UTF-16 units: done at the count of 4 (about
        // 12 frames), not 5 (about 15).
        StartRunning("a\xF0\x9F\x8E\xAE" "b", Counter(done));
        // Eleven frames give 3.67, short of 4, and two more give 4.33. Checking on either side of
        // frame 12 avoids depending on rounding.
        Step(11);
        EXPECT_EQ(done, 0);
        Step(2);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(Visible(), 3);
    }

    // Between the start call and the deferred start, speeding up, finishing and setting a speed
    // must have no effect: no callback runs and the period stays at 0.03 s.
    TEST_F(TypewriterTest, BeforeTheDeferredStartSpeedUpAndFinishChangeNothing)
    {
        int done = 0;
        typewriter->StartWithDefaultSpeed(mrt::Str("0123456789"), Counter(done));
        typewriter->SpeedUp();
        typewriter->Finish();
        typewriter->SetSpeed(0.00001f);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(Visible(), 0);
        EXPECT_FLOAT_EQ(typewriter->get_SecondsPerChar(), 0.03f);
        Step(1, 0.0);
        Step(1, 0.0);
        Step(1, 0.0);
        ASSERT_TRUE(typewriter->IsRunning());
        typewriter->SpeedUp();
        EXPECT_FLOAT_EQ(typewriter->get_SecondsPerChar(), 0.003f);
        // Speeding up makes the period ten times shorter. Finishing needs 11 x 0.003 = 0.033 s, so
        // three frames are too few and the fourth completes it.
        Step(4);
        EXPECT_EQ(done, 1) << "ten characters at 3 ms each fit in 40 ms";
    }

    // A start during a run takes effect at once, with no deferral. The old callback is dropped,
    // not called.
    TEST_F(TypewriterTest, ARestartKeepsRunningPlaysOnceMoreAndDropsTheOldCallback)
    {
        int first = 0;
        int second = 0;
        StartRunning("0123456789", Counter(first));
        Step(5);
        typewriter->StartWithDefaultSpeed(mrt::Str("abc"), Counter(second));
        EXPECT_TRUE(typewriter->IsRunning());
        // The first sound is not stopped before the second is played, so two instances sound until
        // the finish ends both.
        EXPECT_EQ(sound->playing, 2);
        EXPECT_EQ(mrt::ToUtf8(text->get_Text()), "abc");
        EXPECT_EQ(Visible(), 0);
        // Ten frames give 3.33, below the 4 that "abc" needs; fourteen give 4.67. Had the 1.67
        // from the first run been kept, the run would already be over here.
        Step(10);
        EXPECT_EQ(second, 0);
        Step(4);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(sound->playing, 0);
    }

    // Finish shows the whole text and calls back, but only while a run is active, so a second call
    // does nothing. Stop ends the run without the callback.
    TEST_F(TypewriterTest, FinishCallsBackOnceAndStopNever)
    {
        int done = 0;
        typewriter->Finish();
        EXPECT_EQ(done, 0) << "idle";
        StartRunning("0123456789", Counter(done));
        Step(3);
        typewriter->Finish();
        typewriter->Finish();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(Visible(), 10);

        StartRunning("0123456789", Counter(done));
        Step(4);
        typewriter->Stop();
        // The product is zero, so the expected count is 1: four frames reveal 1.33 characters, of
        // which one is whole.
        EXPECT_EQ(Visible(), 1 + 0 * done) << "what shows stays shown";
        EXPECT_EQ(sound->playing, 0);
        // Forty frames would be enough for a full reveal, so an unchanged count proves that the
        // run is really over.
        Step(40);
        EXPECT_EQ(done, 1);
    }

    TEST_F(TypewriterTest, WithoutATextComponentSetTextLogsOneErrorAndAssignsNothing)
    {
        mrt::Ref<TypewriterText> bare = UiObject("Bare")->AddComponent<TypewriterText>();
        bare->Awake();
        bare->SetText(mrt::Str("nothing"));
        bare->SetRightToLeft(true);
        // Counts entries of every level, so the two calls together may log just one.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].level, LogLevel::Error);
        EXPECT_EQ(bare->get_TextComponent(), nullptr);

        // A destroyed canvas text counts as missing.
        VE::Object::DestroyImmediate(text);
        EXPECT_EQ(typewriter->get_TextComponent(), nullptr);
    }

    // Adds a driver and a player with a five-frame clip to the typewriter fixture. The text is set
    // directly and no typing run is started, so what becomes visible comes from the driver.
    class ProgressDriverTest : public TypewriterTest
    {
    protected:
        void SetUp() override
        {
            TypewriterTest::SetUp();
            text->set_Text(mrt::Str("0123456789"));
            driver = UiObject("Driver")->AddComponent<TypewriterProgressDriver>();
            driver->typewriter = typewriter;
            player = UiObject("Player")->AddComponent<FramePlayer>();
            player->clipData = mrt::New<Game::FrameClipData>();
            player->clipData->frameCount = 5;
        }
        mrt::Ref<TypewriterProgressDriver> driver;
        mrt::Ref<FramePlayer> player;
    };

    // Attach moves the driver under the parent and keeps its place in x and y (15 - 10 = 5, 25 -
    // 20 = 5), but sets the local z to 0 where the difference would be 5.
    TEST_F(ProgressDriverTest, ALoopingPlayerKeepsTheAdvanceAndTheRevealRestartsPastTheTotal)
    {
        mrt::Ref<VE::GameObject> parent = UiObject("Parent");
        parent->get_transform()->set_position(VE::Vector3(10, 20, 30));
        driver->get_transform()->set_position(VE::Vector3(15, 25, 35));
        driver->Attach(player, parent->get_transform());
        EXPECT_EQ(driver->get_transform()->get_localPosition().x, 5.0f);
        EXPECT_EQ(driver->get_transform()->get_localPosition().y, 5.0f);
        EXPECT_EQ(driver->get_transform()->get_localPosition().z, 0.0f);
        driver->Begin();
        EXPECT_EQ(driver->get_Total(), 10);
        EXPECT_EQ(Visible(), 0);

        struct Case
        {
            int32_t counter;
            int visible;
        };
        // 4 frames, then the loop falls back to 1 (nothing added), on to 7.
        for (Case c : {Case{4, 4}, {1, 4}, {7, 10}, {9, 12}, {10, 1}})
        {
            // Each step adds the rise of the counter since the last step: 1 to 7 adds 6 to the 4
            // already shown. At 12 the reveal is past the total of 10, so the next step starts
            // again from zero and adds 1.
            player->frameCounter = c.counter;
            driver->Step();
            EXPECT_EQ(Visible(), c.visible) << "counter " << c.counter;
        }
        driver->Reveal(1.5f);
        EXPECT_GE(Visible(), 10) << "above 1 shows everything";
    }

    // Attach accepts a transform as well as a player, so a wrong kind is noticed at run time. The
    // target then stays null, and Step leaves the preset count of 3 alone.
    TEST_F(ProgressDriverTest, ATargetThatIsNotAFramePlayerIsLoggedAndDrivesNothing)
    {
        driver->Attach(UiObject("NotAPlayer")->get_transform(), UiObject("Parent")->get_transform());
        ASSERT_EQ(Count(LogLevel::Error), 1);
        EXPECT_EQ(driver->get_Target(), nullptr);
        text->set_VisibleCharacterCount(3);
        driver->Step();
        EXPECT_EQ(Visible(), 3);
    }
}
