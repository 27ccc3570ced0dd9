/*
 * Checks RollingNumber, a row of digits that roll upward to a new value, and the
 * ElapsedTimeReporter. The fixture builds a sleeping digit prefab and a host that makes its digits
 * once it is switched on. Tests then set the number directly or run RollTo on the coroutine
 * scheduler, frame by frame, and watch the current value of the digits. Ticks go to a recording
 * sound service. The reporter is tested with a fake local clock and direct Update calls, without
 * frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/GameAssembly.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/RollingNumber.h"
#include "managed/engine/Object.h"

namespace RollingNumberTestsFile
{
    using namespace WidgetTest;
    using Game::RollingDigit;
    using Game::RollingNumber;

    // Keeps the names in the order they were played. One test also appends its own marker to the
    // list to catch a step callback.
    class TickSound final : public Game::ISoundService
    {
        MRT_CLASS(TickSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    class RollingNumberTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            // Registers the class on the first SetUp of the process and skips it on later ones,
            // since a local static is initialised once.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<TickSound>("RollingNumberTests", "TickSound");
                return true;
            }();
            (void)s_Registered;
            sound = mrt::New<TickSound>();
        }
        void TearDown() override
        {
            // The clock is static and would stay replaced after the reporter's test. It is reset
            // after each test, including those that did not touch it.
            Game::GameDate::SetLocalClock(nullptr);
            WidgetFixture::TearDown();
        }

        // A digit prefab with its three overlays, each with a text, asleep
        // until the number makes its copies.
        mrt::Ref<RollingNumber> MakeNumber(int32_t count, const char* initial)
        {
            const mrt::Ref<VE::GameObject> prefabObject = UiObject("Digit");
            prefabObject->SetActive(false);
            const mrt::Ref<RollingDigit> prefab = prefabObject->AddComponent<RollingDigit>();
            prefab->mainText = UiObject("Main", prefabObject)->AddComponent<MTX_CanvasText>();
            // Makes one overlay with its own text child and returns its transform, the form in
            // which the digit's overlay fields are assigned.
            const auto overlay = [&](const char* name) {
                const mrt::Ref<VE::GameObject> o = UiObject(name, prefabObject);
                UiObject("Text", o)->AddComponent<MTX_CanvasText>();
                return mrt::Ref<VE::Component>(o->get_transform());
            };
            prefab->outgoingOverlay = overlay("Out");
            prefab->incomingOverlay = overlay("In");
            prefab->backOverlay = overlay("Back");
            const mrt::Ref<VE::GameObject> host = UiObject("Number");
            // The digits are made from the count, the first text, the prefab and the parent. The
            // host therefore stays inactive until these are set, and the frame after its
            // activation gives the number time to make them.
            host->SetActive(false);
            const mrt::Ref<RollingNumber> number = host->AddComponent<RollingNumber>();
            number->sound = sound;
            number->digitCount = count;
            number->initialText = initial ? mrt::Str(initial) : nullptr;
            number->digitPrefab = prefab;
            number->digitParent = UiObject("Digits", host)->get_transform();
            number->tickInterval = 0.05f;
            host->SetActive(true);
            Frame();
            return number;
        }
        // Returns the digits from the highest place to the lowest. On the way it checks that each
        // main text agrees with the digit's current value, so callers test both with one
        // comparison.
        std::vector<int32_t> Shown(const mrt::Ref<RollingNumber>& number)
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < number->digits->Count(); ++i)
            {
                const mrt::Ref<RollingDigit>& d = (*number->digits)[i];
                const std::string text = mrt::ToUtf8(d->mainText->get_Text());
                EXPECT_EQ(text, std::to_string(d->current)) << "digit " << i << " shows its value";
                out.push_back(d->current);
            }
            return out;
        }
        // The main text of the digit after each step, while the roll runs.
        std::vector<int32_t> RollAndWatch(const mrt::Ref<RollingNumber>& number, int32_t value, int32_t digit, int* framesAfterRest = nullptr)
        {
            // A step lasts 0.2 seconds and the frames below 0.02, so about ten frames fall into
            // one step. Looking once per frame therefore does not miss a value.
            const mrt::Ref<Game::StepDurationProvider> provider = Game::StepDurationProvider::FromCallable([] { return 0.2f; });
            int32_t last = (*number->digits)[digit]->current;
            const corokit::CoroutineHandle roll = corokit::CoroutineScheduler::Run(number->RollTo(value, provider));
            std::vector<int32_t> seen;
            // Starting the coroutine may already change the digit before the first frame. That
            // change is recorded here, or the list would lack its first value.
            if ((*number->digits)[digit]->current != last)
                seen.push_back(last = (*number->digits)[digit]->current);
            int restFrame = -1;
            // 400 frames of 0.02 seconds are 8 seconds. The longest roll of a digit, nine steps of
            // 0.2 seconds, takes 1.8, so reaching the limit means that the roll hangs.
            for (int frame = 0; frame < 400 && corokit::CoroutineScheduler::IsRunning(roll); ++frame)
            {
                TimedFrame(0.02);
                const int32_t now = (*number->digits)[digit]->current;
                if (now != last)
                    seen.push_back(now);
                last = now;
                // Remembers the first frame after which no digit is rolling any more, and keeps it
                // from being overwritten later.
                if (restFrame < 0 && !number->AnyDigitRolling())
                    restFrame = frame;
                // Written when the roll has ended. If it does not end, the caller's starting value
                // stays, and -1 cannot be mistaken for a result.
                if (framesAfterRest && restFrame >= 0 && !corokit::CoroutineScheduler::IsRunning(roll))
                    *framesAfterRest = frame - restFrame;
            }
            EXPECT_FALSE(corokit::CoroutineScheduler::IsRunning(roll)) << "the roll ends";
            return seen;
        }

        mrt::Ref<TickSound> sound;
    };

    TEST_F(RollingNumberTest, StartMakesTheDigitsAndSetTextPadsCutsAndIgnoresNoText)
    {
        const mrt::Ref<RollingNumber> number = MakeNumber(3, "7");
        ASSERT_EQ(number->digits->Count(), 3);
        EXPECT_FALSE(number->digitPrefab->get_gameObject()->get_activeSelf()) << "the prefab stays asleep";
        EXPECT_EQ(Shown(number), (std::vector<int32_t>{0, 0, 7}));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE((*number->digits)[i]->outgoingOverlay->get_gameObject()->get_activeSelf()) << "overlays hidden at rest";

        number->SetText(nullptr);
        EXPECT_EQ(Shown(number), (std::vector<int32_t>{0, 0, 7})) << "no text changes nothing";
        // Three digits take the text from the left, so 4821 loses its last figure and shows 482. A
        // number that is too short is filled with zeros on the left instead, as 35 becomes 035.
        number->SetText(mrt::Str("4821"));
        EXPECT_EQ(Shown(number), (std::vector<int32_t>{4, 8, 2})) << "a longer text gives its first digits";
        number->SetNumber(35);
        EXPECT_EQ(Shown(number), (std::vector<int32_t>{0, 3, 5}));
    }

    TEST_F(RollingNumberTest, EveryDigitRollsUpwardThroughEachValueAndTheRollEndsAFrameAfterTheLastDigitRests)
    {
        // Gives the start text, the target, the index of the watched digit and the values it must
        // pass. Index 0 is the highest of four places.
        struct Case
        {
            const char* from;
            int32_t to;
            int32_t digit;
            std::vector<int32_t> steps;
        };
        // The target 57 is padded to 0057, so digit 2 climbs to 5, digit 3 climbs to 7, and the
        // first two do not move. From 7 to 2 the digit does not count down: it goes on through 8
        // and 9, wraps to 0 and then reaches 2.
        const std::vector<Case> cases = {
            {"0", 57, 2, {1, 2, 3, 4, 5}},
            {"0", 57, 3, {1, 2, 3, 4, 5, 6, 7}},
            {"0", 57, 0, {}},
            {"0", 57, 1, {}},
            {"7", 2, 3, {8, 9, 0, 1, 2}},
        };
        for (const Case& c : cases)
        {
            const mrt::Ref<RollingNumber> number = MakeNumber(4, c.from);
            int framesAfterRest = -1;
            EXPECT_EQ(RollAndWatch(number, c.to, c.digit, &framesAfterRest), c.steps) << c.from << " to " << c.to << ", digit " << c.digit;
            // The last digit comes to rest in frame F; F + 1 is the first
            // frame without a rolling digit, and the roll ends in the next.
            EXPECT_EQ(framesAfterRest, 2) << "one frame after the first frame without a rolling digit";
            // Looks at all four digits, not just the watched one. The overlays must be hidden and
            // the vertical scale back at exactly 1, so that no digit stays squashed after its last
            // step.
            for (int32_t i = 0; i < 4; ++i)
            {
                const mrt::Ref<RollingDigit>& d = (*number->digits)[i];
                EXPECT_FALSE(d->isRolling);
                EXPECT_FALSE(d->incomingOverlay->get_gameObject()->get_activeSelf());
                EXPECT_FALSE(d->backOverlay->get_gameObject()->get_activeSelf());
                EXPECT_EQ(d->get_transform()->get_localScale().y, 1.0f);
            }
        }
    }

    TEST_F(RollingNumberTest, ADigitRollingToItsOwnValueEndsAtOnceWithoutAStepOrASound)
    {
        const mrt::Ref<RollingNumber> number = MakeNumber(2, "42");
        const mrt::Ref<RollingDigit> digit = (*number->digits)[1];
        // Digit 1 of 42 already shows 2. The null duration provider is acceptable because no step
        // is taken, and the callback would leave the word step in the list if one were.
        const std::shared_ptr<corokit::ICoroutine> roll = digit->RollTo(2, nullptr, mrt::Action<>::FromCallable([this] {
            sound->played.push_back("step");
        }));
        EXPECT_FALSE(roll->MoveNext()) << "ends in its first step";
        EXPECT_FALSE(digit->isRolling);
        EXPECT_TRUE(sound->played.empty());
        EXPECT_FALSE(digit->outgoingOverlay->get_gameObject()->get_activeSelf());
    }

    TEST_F(RollingNumberTest, TicksSoundAtMostOncePerIntervalOfGameTimeForTheWholeNumber)
    {
        const mrt::Ref<RollingNumber> number = MakeNumber(4, "0000");
        // Nine steps of 0.2 seconds take 1.8 seconds, well inside the interval of 10. The four
        // digits make 36 steps in that time, and the interval is shared by the whole number, so
        // one tick is left.
        number->tickInterval = 10.0f;
        // Four digits step at once, over many frames: only the first tick sounds.
        RollAndWatch(number, 9999, 0);
        EXPECT_EQ(sound->played, (std::vector<std::string>{"counter_tick"}));

        sound->played.clear();
        // With no interval and no waiting time left, nothing holds the tick back. The silence
        // below must then come from the inactive object.
        number->tickInterval = 0.0f;
        number->nextTickAt = 0.0f;
        number->get_gameObject()->SetActive(false);
        number->PlayTick();
        EXPECT_TRUE(sound->played.empty()) << "an inactive number is silent";
    }

    TEST_F(RollingNumberTest, StopRollingLeavesTheDigitsWhereTheyAreAndARunningStepFinishesByItself)
    {
        const mrt::Ref<RollingNumber> number = MakeNumber(1, "0");
        const mrt::Ref<Game::StepDurationProvider> provider = Game::StepDurationProvider::FromCallable([] { return 0.2f; });
        corokit::CoroutineScheduler::Run(number->RollTo(9, provider));
        // One frame of 0.02 seconds gets the digit into its first step of 0.2 but not through it,
        // so the stop falls in the middle of a step.
        TimedFrame(0.02);
        const mrt::Ref<RollingDigit> digit = (*number->digits)[0];
        ASSERT_TRUE(digit->isRolling);
        number->StopRolling();
        // The flag drops at once although the step is still being drawn, so it does not tell
        // whether an overlay is still moving.
        EXPECT_FALSE(digit->isRolling);
        // 0.8 seconds would be enough for about four steps. Ending at 1 therefore shows that no
        // further step was started.
        for (int i = 0; i < 40; ++i)
            TimedFrame(0.02);
        EXPECT_EQ(digit->current, 1) << "only the step that ran when it stopped";
        EXPECT_FALSE(digit->incomingOverlay->get_gameObject()->get_activeSelf()) << "that step ended by itself";
    }

    // The fake clock's time in milliseconds. It lives at namespace scope so that the clock
    // function can read it without capturing anything.
    double s_WallMs = 0;

    TEST_F(RollingNumberTest, TheReporterGivesWallClockSecondsSinceBeginOnlyWhileRunning)
    {
        Game::GameDate::SetLocalClock([] {
            // A tick is 100 nanoseconds, so a millisecond is 10000 ticks. 5000 ms thus become
            // 50,000,000 ticks after the Unix epoch.
            return mrt::DateTime(mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(s_WallMs * 10000.0), mrt::DateTimeKind::Local);
        });
        const mrt::Ref<Game::ElapsedTimeReporter> reporter = UiObject("Timer")->AddComponent<Game::ElapsedTimeReporter>();
        std::vector<float> heard;
        reporter->onElapsed->AddListener(VE::Events::EventCallback<float>::FromCallable([&heard](float s) { heard.push_back(s); }));
        // The clock stands at 5000 ms when Begin is called. The reading at 7500 gives 2.5 seconds
        // and the one at 65000 gives 60, so both count from Begin and not from the previous
        // Update. The updates before Begin and after Stop must report nothing.
        s_WallMs = 5000;
        reporter->Update();
        EXPECT_TRUE(heard.empty()) << "not started";
        reporter->Begin();
        s_WallMs = 7500;
        reporter->Update();
        s_WallMs = 65000;
        reporter->Update();
        reporter->Stop();
        reporter->Update();
        EXPECT_EQ(heard, (std::vector<float>{2.5f, 60.0f}));
    }
}
