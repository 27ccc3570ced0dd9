/*
 * Draws a number as a row of digits that roll upward to a new value, and reports elapsed time
 * through an event. RollOn starts a NumberRoll, which starts a DigitRoll for each digit it has a
 * character for; a DigitRoll runs one DigitStep per value, and a step runs two ScaleTweens, one
 * after the other. The outer routines wait on the inner ones: steps and tweens through the
 * scheduler's WaitUntilDone, the whole number by polling isRolling on its digits. A digit's
 * current is the shared state, as rolls start from it and steps and SetText write it.
 * RollingNumber::Start must have built the digits before a text or a roll can show.
 */
#include "game/ui/widgets/RollingNumber.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/EngineRandom.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::MTX_TextBase;

    namespace
    {
        // The check goes through the engine's own conversion rather than a plain null test, so
        // that an object the engine has destroyed counts as absent while a reference to it is
        // still held.
        template <class T> bool Present(const mrt::Ref<T>& o) { return VE::Object::op_Implicit(o); }

        void SetShown(const mrt::Ref<VE::Component>& overlay, bool shown)
        {
            // Overlays are optional: a digit without one still steps through the same states, only
            // with less to see.
            if (Present(overlay))
                overlay->get_gameObject()->SetActive(shown);
        }

        void SetNumberText(const mrt::Ref<MTX_TextBase>& text, int32_t value)
        {
            if (Present(text))
                text->set_Text(mrt::Str(std::to_string(value)));
        }

        // The local scale (1, f(p), 1) of the target from p = 0 to 1 over the
        // duration of frame time; the last frame takes f(1) exactly.
        class ScaleTween final : public corokit::ICoroutine
        {
        public:
            ScaleTween(mrt::Ref<VE::Component> target, float duration, mrt::Ref<VE::AnimationCurve> curve)
                : m_Target(std::move(target)), m_Duration(duration), m_Curve(std::move(curve))
            {
            }
            bool MoveNext() override
            {
                // Keeps a finished or disposed tween from touching the target's scale again.
                if (m_Done)
                    return false;
                // Progress is a share of the duration, so frame length does not change the total
                // time: with a duration of 0.2 and frames of 0.05 it goes 0.25, 0.5, 0.75, 1. A
                // zero or negative duration skips the division and finishes on the first call.
                m_Progress += m_Duration > 0.0f ? VE::Time::get_deltaTime() / m_Duration : 1.0f;
                if (m_Progress >= 1.0f)
                {
                    // Progress may overshoot, for example 0.9 plus 0.25, so the end value is
                    // applied as exactly 1 and the curve is not read beyond its end.
                    Apply(1.0f);
                    m_Done = true;
                    return false;
                }
                Apply(m_Progress);
                return true;
            }
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            void Dispose() override { m_Done = true; }
            void Reset() override { throw mrt::NotSupportedException(); }

        private:
            void Apply(float p)
            {
                // A missing target only skips the drawing. Progress still runs on, so a step
                // waiting for this tween is released at the usual time.
                if (!Present(m_Target))
                    return;
                // Without a curve the height stays at 1, and the overlay is shown unsquashed for
                // the duration.
                const float y = m_Curve ? m_Curve->Evaluate(p) : 1.0f;
                m_Target->get_transform()->set_localScale(VE::Vector3(1.0f, y, 1.0f));
            }
            mrt::Ref<VE::Component> m_Target;
            float m_Duration;
            mrt::Ref<VE::AnimationCurve> m_Curve;
            float m_Progress = 0.0f;
            bool m_Done = false;
        };

        // One value change: the old value squashes out, the tick, the new
        // value squashes in.
        class DigitStep final : public corokit::ICoroutine
        {
        public:
            DigitStep(mrt::Ref<RollingDigit> digit, int32_t value, float duration, mrt::Ref<mrt::Action<>> onStep)
                : m_Digit(std::move(digit)), m_Value(value), m_Duration(duration), m_OnStep(std::move(onStep))
            {
            }
            bool MoveNext() override
            {
                // The digit can be destroyed while a tween is being waited for, so it is checked
                // on every resume, before a state uses it.
                if (!Present(m_Digit))
                    m_State = kEnded;
                switch (m_State)
                {
                case kStart:
                {
                    // The old value has to be read before SetDigit, which overwrites current. The
                    // main text takes the new value already here, so a step cut short after this
                    // point leaves current and the main text agreeing.
                    const int32_t old = m_Digit->current;
                    m_Digit->SetDigit(m_Value);
                    m_Digit->ShowOutgoing(old);
                    m_State = kOut;
                    return Wait(m_Digit->outgoingOverlay, m_Digit->squashOutCurve);
                }
                case kOut:
                    // Reached once the squash-out tween is done. The back overlay is left on,
                    // still with the old value, until the new value has finished squashing in.
                    SetShown(m_Digit->outgoingOverlay, false);
                    // The callback falls between the two halves, so it comes once per step, at the
                    // moment the digit turns over.
                    if (m_OnStep)
                        m_OnStep->Invoke();
                    m_Digit->ShowIncoming(m_Value);
                    m_State = kIn;
                    return Wait(m_Digit->incomingOverlay, m_Digit->squashInCurve);
                case kIn:
                    SetShown(m_Digit->incomingOverlay, false);
                    // The back overlay goes last, together with the incoming one; from here the
                    // main text alone shows the value.
                    SetShown(m_Digit->backOverlay, false);
                    m_State = kEnded;
                    return false;
                default:
                    return false;
                }
            }
            float get_Current() override { return m_Current; }
            void Dispose() override { m_State = kEnded; }
            void Reset() override { throw mrt::NotSupportedException(); }

        private:
            enum State
            {
                kStart,
                kOut,
                kIn,
                kEnded
            };
            bool Wait(const mrt::Ref<VE::Component>& target, const mrt::Ref<VE::AnimationCurve>& curve)
            {
                // The tween runs as a coroutine of its own, and m_Current carries the wait for it.
                // The scheduler reads get_Current after MoveNext returns true, so m_Current must
                // be set before this returns. Both halves use the full m_Duration, so a step of
                // 0.1 takes about 0.2 in all.
                const corokit::CoroutineHandle tween = corokit::CoroutineScheduler::Run(std::make_shared<ScaleTween>(target, m_Duration, curve));
                m_Current = corokit::CoroutineScheduler::WaitUntilDone(tween);
                return true;
            }
            mrt::Ref<RollingDigit> m_Digit;
            int32_t m_Value;
            float m_Duration;
            mrt::Ref<mrt::Action<>> m_OnStep;
            State m_State = kStart;
            float m_Current = 0.0f;
        };

        // Upward through every value from the current one to the target.
        class DigitRoll final : public corokit::ICoroutine
        {
        public:
            DigitRoll(mrt::Ref<RollingDigit> digit, int32_t target, mrt::Ref<StepDurationProvider> duration, mrt::Ref<mrt::Action<>> onStep)
                : m_Digit(std::move(digit)), m_Target(target), m_StepDuration(std::move(duration)), m_OnStep(std::move(onStep))
            {
            }
            bool MoveNext() override
            {
                // When the digit has gone the roll just ends; isRolling is not written on an
                // object that is no longer there.
                if (m_Ended || !Present(m_Digit))
                    return false;
                if (!m_Started)
                {
                    m_Started = true;
                    // The start is read on the first step and not in the constructor, so a digit
                    // changed between RollTo and the run still rolls from what it shows.
                    const int32_t start = m_Digit->current;
                    // Adding ten makes a lower target lie above the start, so the digit passes
                    // through 0 instead of counting down. From 7 to 2 the target becomes 12, the
                    // position runs 8, 9, 10, 11, 12 and the digit shows 8, 9, 0, 1, 2.
                    if (m_Target < start)
                        m_Target += 10;
                    m_Position = start;
                    m_Direction = static_cast<int32_t>(VE::Mathf::Sign(static_cast<float>(m_Target - start)));
                    // Raised on the first MoveNext, not when the routine is created, so
                    // AnyDigitRolling counts this digit only once its roll has been stepped.
                    m_Digit->isRolling = true;
                }
                // Also met on the first call when the digit already shows the target: the roll
                // then ends without a step or a tick.
                if (m_Position == m_Target)
                {
                    m_Digit->isRolling = false;
                    m_Ended = true;
                    return false;
                }
                m_Position += m_Direction;
                // The duration is asked for anew before every step, so a change of pace takes
                // effect from the next value on. Without a provider it is 0, and both tweens of
                // the step finish on their first call.
                const float base = m_StepDuration ? m_StepDuration->Invoke() : 0.0f;
                // Brings the position back to 0 to 9, so 12 is shown as 2. Adding ten before the
                // second remainder keeps the result from being negative, as the C++ remainder
                // takes the sign of its left side.
                const int32_t value = ((m_Position % 10) + 10) % 10;
                const corokit::CoroutineHandle step = corokit::CoroutineScheduler::Run(m_Digit->Step(value, base, m_OnStep));
                m_Current = corokit::CoroutineScheduler::WaitUntilDone(step);
                return true;
            }
            float get_Current() override { return m_Current; }
            // Ends the routine but leaves isRolling as it is. Whoever stops a roll early must
            // clear the flag, as StopRolling does; otherwise a NumberRoll would go on waiting for
            // this digit.
            void Dispose() override { m_Ended = true; }
            void Reset() override { throw mrt::NotSupportedException(); }

        private:
            mrt::Ref<RollingDigit> m_Digit;
            int32_t m_Target;
            mrt::Ref<StepDurationProvider> m_StepDuration;
            mrt::Ref<mrt::Action<>> m_OnStep;
            int32_t m_Position = 0;
            int32_t m_Direction = 1;
            bool m_Started = false;
            bool m_Ended = false;
            float m_Current = 0.0f;
        };

        // Starts every digit's roll under the digit's tag, then waits for a
        // frame after the first check that found none rolling.
        class NumberRoll final : public corokit::ICoroutine
        {
        public:
            NumberRoll(mrt::Ref<RollingNumber> number, int32_t value, mrt::Ref<StepDurationProvider> duration)
                : m_Number(std::move(number)), m_Value(value), m_StepDuration(std::move(duration))
            {
            }
            bool MoveNext() override
            {
                if (m_Ended || !Present(m_Number))
                    return false;
                if (!m_Started)
                {
                    m_Started = true;
                    Begin();
                }
                // Tests the result of the previous call, so even a roll in which no digit has to
                // move takes one more frame before it ends.
                if (m_NoneRolling)
                {
                    m_Ended = true;
                    return false;
                }
                m_NoneRolling = !m_Number->AnyDigitRolling();
                return true;
            }
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            void Dispose() override { m_Ended = true; }
            void Reset() override { throw mrt::NotSupportedException(); }

        private:
            void Begin()
            {
                // Padding lines the characters up with the digits from the left: 42 on four digits
                // becomes "0042", and the leading digits roll to 0.
                const std::u16string text = m_Number->PaddedText(mrt::Utf8ToUtf16(std::to_string(m_Value)));
                // The tick callback is held by the digits' routines. A weak reference lets them
                // outlive the number without keeping it, and a tick that finds it gone does
                // nothing.
                const mrt::WeakRef<RollingNumber> weak(m_Number);
                const mrt::Ref<mrt::Action<>> tick = mrt::Action<>::FromCallable([weak] {
                    if (const mrt::Ref<RollingNumber> number = weak.Lock(); Present(number))
                        number->PlayTick();
                });
                const auto& digits = *m_Number->digits;
                // Taking the smaller count keeps the index inside both the text and the digit
                // list, which is empty before Start or without a prefab.
                const int32_t n = std::min(static_cast<int32_t>(text.size()), digits.Count());
                for (int32_t i = 0; i < n; ++i)
                {
                    // Digit characters are consecutive, so subtracting '0' gives the value: '7' is
                    // 55, '0' is 48, the result 7.
                    const int32_t target = static_cast<int32_t>(text[static_cast<size_t>(i)]) - u'0';
                    // The rolls run side by side, each under its own tag, so StopRolling can end
                    // them one by one. This number does not wait on their handles but watches
                    // isRolling.
                    corokit::CoroutineScheduler::Run(digits[i]->RollTo(target, m_StepDuration, tick), RollingNumber::DigitTag(i));
                }
            }
            mrt::Ref<RollingNumber> m_Number;
            int32_t m_Value;
            mrt::Ref<StepDurationProvider> m_StepDuration;
            bool m_Started = false;
            bool m_NoneRolling = false;
            bool m_Ended = false;
        };
    }

    // RollingDigit

    void RollingDigit::Awake()
    {
        // Fills in only the texts that were not assigned, from the matching overlay's children; an
        // assigned text is kept. With neither text nor overlay the reference stays empty, and
        // SetNumberText skips it.
        const auto resolve = [](mrt::Ref<MTX_TextBase>& text, const mrt::Ref<VE::Component>& overlay) {
            if (!Present(text) && Present(overlay))
                text = overlay->get_gameObject()->GetComponentInChildren<MTX_TextBase>(true);
        };
        resolve(outgoingText, outgoingOverlay);
        resolve(incomingText, incomingOverlay);
        resolve(backText, backOverlay);
        HideOverlays();
    }

    void RollingDigit::SetDigit(int32_t value)
    {
        // current changes even when there is no main text, because rolls take their starting point
        // from it.
        current = value;
        SetNumberText(mainText, value);
    }

    void RollingDigit::SetDigitIfChanged(int32_t value)
    {
        // Nothing is written for an equal value, so the text in place stays as it is even if it
        // was never set through SetDigit.
        if (value != current)
            SetDigit(value);
    }

    std::shared_ptr<corokit::ICoroutine> RollingDigit::RollTo(int32_t target, const mrt::Ref<StepDurationProvider>& stepDuration,
                                                              const mrt::Ref<mrt::Action<>>& onStep)
    {
        // Only builds the routine; the digit does not move until it is handed to the scheduler.
        return std::make_shared<DigitRoll>(mrt::RefTo(this), target, stepDuration, onStep);
    }

    std::shared_ptr<corokit::ICoroutine> RollingDigit::Step(int32_t value, float baseDuration, const mrt::Ref<mrt::Action<>>& onStep)
    {
        const mrt::Ref<EngineRandom>& random = RunningGame::Random();
        // A new factor is drawn for each step, so digits started together drift apart instead of
        // turning in lockstep. Without a random source the smallest factor is used.
        const float factor = random ? random->Range(kMinStepFactor, kMaxStepFactor) : kMinStepFactor;
        CoroutineKitRunner::Install();
        return std::make_shared<DigitStep>(mrt::RefTo(this), value, baseDuration * factor, onStep);
    }

    // The back overlay gets the old value too, so that it stays visible behind the outgoing
    // overlay while that one is squashed.
    void RollingDigit::ShowOutgoing(int32_t oldValue)
    {
        SetShown(outgoingOverlay, true);
        SetNumberText(outgoingText, oldValue);
        SetShown(backOverlay, true);
        SetNumberText(backText, oldValue);
    }

    void RollingDigit::ShowIncoming(int32_t newValue)
    {
        SetShown(incomingOverlay, true);
        SetNumberText(incomingText, newValue);
    }

    void RollingDigit::HideOverlays()
    {
        SetShown(outgoingOverlay, false);
        SetShown(incomingOverlay, false);
        SetShown(backOverlay, false);
    }

    void RollingDigit::Bind(mrt::ClassBuilder<RollingDigit>& c)
    {
        c.Field("squashOutCurve", &RollingDigit::squashOutCurve);
        c.Field("squashInCurve", &RollingDigit::squashInCurve);
        c.Field("mainText", &RollingDigit::mainText);
        c.Field("outgoingOverlay", &RollingDigit::outgoingOverlay);
        c.Field("incomingOverlay", &RollingDigit::incomingOverlay);
        c.Field("backOverlay", &RollingDigit::backOverlay);
        c.Field("outgoingText", &RollingDigit::outgoingText);
        c.Field("incomingText", &RollingDigit::incomingText);
        c.Field("backText", &RollingDigit::backText);
        c.Method("Awake", &RollingDigit::Awake);
        c.Method("SetDigit", &RollingDigit::SetDigit);
        c.Method("SetDigitIfChanged", &RollingDigit::SetDigitIfChanged);
        c.Method("get_isRolling", &RollingDigit::get_isRolling);
    }

    // RollingNumber

    RollingNumber::RollingNumber() : digits(mrt::New<mrt::List<mrt::Ref<RollingDigit>>>()) {}

    void RollingNumber::Start()
    {
        // The list is replaced rather than extended, so its size matches the digits made by this
        // call. Without a prefab it stays empty, and SetText and rolls have nothing to change.
        digits = mrt::New<mrt::List<mrt::Ref<RollingDigit>>>();
        if (!Present(digitPrefab))
            return;
        // The prefab serves as a hidden template. It is switched off before the copies are made,
        // so each copy has to be switched on by itself below.
        digitPrefab->get_gameObject()->SetActive(false);
        for (int32_t i = 0; i < digitCount; ++i)
        {
            const mrt::Ref<RollingDigit> digit = mrt::Cast<RollingDigit>(VE::Object::Instantiate(digitPrefab, digitParent, false));
            digit->get_gameObject()->SetActive(true);
            digits->Add(digit);
        }
        // Comes last because SetText writes only to digits already in the list. For the same
        // reason a number set before Start has no digit to go to, and initialText is what shows.
        SetText(initialText);
    }

    std::u16string RollingNumber::PaddedText(const std::u16string& text) const
    {
        // A negative digitCount is raised to 0 first; converted directly to size_t it would become
        // a huge width. Text at least as wide as the count is returned whole, not cut.
        const size_t width = static_cast<size_t>(std::max(digitCount, 0));
        return text.size() >= width ? text : std::u16string(width - text.size(), u'0') + text;
    }

    bool RollingNumber::AnyDigitRolling() const
    {
        for (int32_t i = 0; i < digits->Count(); ++i)
            if ((*digits)[i]->isRolling)
                return true;
        return false;
    }

    void RollingNumber::SetText(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            return;
        // Shorter text overwrites the higher digits with zeros, so no digit of an earlier, longer
        // number is left standing.
        const std::u16string padded = PaddedText(std::u16string(text->View()));
        const int32_t n = std::min(static_cast<int32_t>(padded.size()), digits->Count());
        for (int32_t i = 0; i < n; ++i)
            (*digits)[i]->SetDigitIfChanged(static_cast<int32_t>(padded[static_cast<size_t>(i)]) - u'0');
    }

    void RollingNumber::SetNumber(int32_t value) { SetText(mrt::Str(std::to_string(value))); }

    std::shared_ptr<corokit::ICoroutine> RollingNumber::RollTo(int32_t value, const mrt::Ref<StepDurationProvider>& stepDuration)
    {
        CoroutineKitRunner::Install();
        return std::make_shared<NumberRoll>(mrt::RefTo(this), value, stepDuration);
    }

    void RollingNumber::StopRolling()
    {
        for (int32_t i = 0; i < digits->Count(); ++i)
        {
            // Digits at rest are passed over. Those stopped keep the value they have reached; they
            // do not jump to the target.
            const mrt::Ref<RollingDigit>& digit = (*digits)[i];
            if (!digit->isRolling)
                continue;
            corokit::CoroutineScheduler::StopByTag(DigitTag(i));
            // The stopped roll can no longer clear this itself, and a NumberRoll still polling the
            // digits ends only when the flags are down.
            digit->isRolling = false;
        }
    }

    void RollingNumber::PlayTick()
    {
        const float now = VE::Time::get_time();
        // nextTickAt is shared by all digits of the number, so several turning in one frame give
        // one sound. With an interval of 0.05, a tick at 2.0 silences the others up to and
        // including 2.05. An inactive number makes no sound and leaves the time untouched.
        if (!get_IsActiveInHierarchy() || now <= nextTickAt)
            return;
        nextTickAt = now + tickInterval;
        // An assigned sound service takes precedence over the running game's; with neither, the
        // tick is silent.
        if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
            s->Play(mrt::Str(kTickSound), kTickVolume, 0.0);
    }

    void RollingNumber::ResetOn(const mrt::Ref<VE::Component>& counter)
    {
        if (const mrt::Ref<RollingNumber> rolling = mrt::As<RollingNumber>(counter))
        {
            // The rolls must stop before the zero is set, since a live roll keeps its own position
            // and would write its next value over it.
            rolling->StopRolling();
            rolling->SetNumber(0);
        }
        else if (counter)
            WidgetExtensions::SetChildText(counter, mrt::Str("0"));
    }

    void RollingNumber::RollOn(const mrt::Ref<VE::Component>& counter, int64_t value, const mrt::Ref<StepDurationProvider>& pace,
                               const std::string& tag)
    {
        const mrt::Ref<RollingNumber> rolling = mrt::As<RollingNumber>(counter);
        if (!rolling)
        {
            // A counter that is not a RollingNumber shows the full 64-bit value at once, without a
            // roll, and the pace and tag go unused.
            if (counter)
                WidgetExtensions::SetChildText(counter, mrt::ToString(value));
            return;
        }
        // The roll works on 32 bits and on digits without a sign, so the value is held to that
        // range: -5 rolls to 0, and 5000000000 to 2147483647.
        const int32_t shown = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
        // The tag names only the routine that waits for the whole number; the digits run under
        // their own DigitTag, which StopRolling uses.
        corokit::CoroutineScheduler::Run(rolling->RollTo(shown, pace), tag);
    }

    // NumberRoll starts a digit's roll under this tag and StopRolling looks it up again, so both
    // must pass the digit's place in the list.
    std::string RollingNumber::DigitTag(int32_t index) { return kDigitTagPrefix + std::to_string(index); }

    // digits and nextTickAt are not bound: they are working state, and Start builds the list anew.
    void RollingNumber::Bind(mrt::ClassBuilder<RollingNumber>& c)
    {
        c.Field("sound", &RollingNumber::sound);
        c.Field("digitCount", &RollingNumber::digitCount);
        c.Field("initialText", &RollingNumber::initialText);
        c.Field("digitPrefab", &RollingNumber::digitPrefab);
        c.Field("digitParent", &RollingNumber::digitParent);
        c.Field("tickInterval", &RollingNumber::tickInterval);
        c.Method("Start", &RollingNumber::Start);
        c.Method("SetText", &RollingNumber::SetText);
        c.Method("SetNumber", &RollingNumber::SetNumber);
        c.Method("StopRolling", &RollingNumber::StopRolling);
        c.Method("PlayTick", &RollingNumber::PlayTick);
    }

    // ElapsedTimeReporter

    ElapsedTimeReporter::ElapsedTimeReporter() : onElapsed(mrt::New<ElapsedEvent>()) {}

    // Calling this while already running starts the count again from zero.
    void ElapsedTimeReporter::Begin()
    {
        startMs = GameDate::NowMilliseconds();
        running = true;
    }

    // Sends no last report. The start time is kept but not resumed from, as Begin sets a new one.
    void ElapsedTimeReporter::Stop() { running = false; }

    void ElapsedTimeReporter::Update()
    {
        // Reports on every Update while running, taken from the clock and not from summed frame
        // times, so slow frames add no drift. Dividing by 1000.0 keeps the fraction: 1500 ms is
        // reported as 1.5.
        if (running && onElapsed)
            onElapsed->Invoke(static_cast<float>((GameDate::NowMilliseconds() - startMs) / 1000.0));
    }

    void ElapsedTimeReporter::Bind(mrt::ClassBuilder<ElapsedTimeReporter>& c)
    {
        c.Field("onElapsed", &ElapsedTimeReporter::onElapsed);
        c.Method("Begin", &ElapsedTimeReporter::Begin);
        c.Method("Stop", &ElapsedTimeReporter::Stop);
        c.Method("Update", &ElapsedTimeReporter::Update);
    }

    void RegisterRollingNumberClasses(mrt::Assembly& a)
    {
        a.Register<RollingDigit>("Game", "RollingDigit");
        a.Register<RollingNumber>("Game", "RollingNumber");
        a.Register<ElapsedTimeReporter>("Game", "ElapsedTimeReporter");
        // The event type is nested in ElapsedTimeReporter, which the slash in its name expresses,
        // and it is the one type here marked serializable.
        a.Register<ElapsedTimeReporter::ElapsedEvent>("Game", "ElapsedTimeReporter/ElapsedEvent").Serializable();
    }
}
