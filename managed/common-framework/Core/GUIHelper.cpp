/*
 * Provides routines that animate a float through a setter, text formatting for durations and
 * grouped digits, a recursive activation switch and a scroll view that can be dragged with the
 * mouse. The lerp routines share one pattern: set the start value, wait out the delay, step once
 * per frame against a clock, then set the exact end value and run the completion. They differ in
 * which clock measures the delay and which the lerp. The drag view keeps its state in statics
 * between calls, so its callers identify themselves by id.
 */
#include "managed/common-framework/Core/GUIHelper.h"

#include <algorithm>
#include <queue>
#include <string>
#include <unordered_set>
#include <vector>

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Math/Mathf.h"

namespace TallowinCommonCore
{
    using VezozEngine::Mathf;
    using VezozEngine::Time;

    namespace
    {
        // Follows the time scale, so a lerp on this clock stands still while the scale is 0;
        // RealClock goes on.
        mrt::Ref<FloatSource> GameClock() { return FloatSource::Create(&Time::get_time); }
        mrt::Ref<FloatSource> RealClock() { return FloatSource::Create(&Time::get_realtimeSinceStartup); }
        mrt::Ref<mrt::Object> Seconds(float seconds) { return mrt::New<VezozEngine::WaitForSeconds>(seconds); }

        void AppendNumber(std::u16string& out, int64_t value, int digits)
        {
            // Digits are padded before the sign is added, so the sign does not count towards the
            // width: -5 with two digits gives -05. The 64-bit parameter lets the smallest 32-bit
            // value be negated without overflow.
            std::string s = std::to_string(value < 0 ? -value : value);
            while (static_cast<int>(s.size()) < digits)
                s.insert(s.begin(), '0');
            if (value < 0)
                out += u'-';
            for (char c : s)
                out += static_cast<char16_t>(c);
        }
    }

    namespace
    {
        // The lerp after a wait on the scaled clock, with each value divided
        // by divisor. It runs inline (not as a nested routine), so a caller
        // stepping the routine by hand sees every value.
        mrt::Enumerator LerpAfterScaledDelay(mrt::Ref<FloatSource> clock, mrt::Ref<FloatSetter> setter,
                                             mrt::Ref<Action> completion, float from, float to, float divisor,
                                             float duration, float delay)
        {
            // Set before the wait so that the start value already shows during the delay.
            setter->Invoke(from / divisor);
            co_yield Seconds(delay);
            // Read after the wait, so the delay does not eat into the duration.
            const float start = clock->Invoke();
            // A duration of 0 or less skips the loop, which also keeps the division below away
            // from zero.
            while (clock->Invoke() < start + duration)
            {
                // From 0 to 10 over 2 seconds, 0.5 seconds after the start gives Lerp(0, 10, 0.25)
                // = 2.5, before the divisor.
                setter->Invoke(Mathf::Lerp(from, to, (clock->Invoke() - start) / duration) / divisor);
                co_yield nullptr;
            }
            // The last step in the loop falls short of the end by up to a frame, so the end value
            // is set explicitly.
            setter->Invoke(to / divisor);
            if (completion)
                completion->Invoke();
        }
    }

    // The delay follows the time scale, the lerp does not: at scale 0.5 a delay of 1 takes 2 real
    // seconds, while a duration of 1 still takes 1.
    mrt::Enumerator GUIHelper::FromToLerpCoroutine(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from, float to,
                                                   float duration, float delay)
    {
        return LerpAfterScaledDelay(RealClock(), std::move(setter), std::move(completion), from, to, 1.0f, duration, delay);
    }

    // Delay and lerp both follow the time scale here, so the whole routine pauses with the game.
    mrt::Enumerator GUIHelper::FromToLerpCoroutineGameTime(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from,
                                                           float to, float duration, float delay)
    {
        return LerpAfterScaledDelay(GameClock(), std::move(setter), std::move(completion), from, to, 1.0f, duration, delay);
    }

    // Both the delay and the lerp run on real time, so this form keeps moving while the game is
    // paused.
    mrt::Enumerator GUIHelper::FromToLerpCoroutineRealTime(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from,
                                                           float to, float duration, float delay)
    {
        return FromToLerpCoroutineCustomTime(RealClock(), std::move(setter), std::move(completion), from, to, duration, delay);
    }

    mrt::Enumerator GUIHelper::FromToLerpCoroutineCustomTime(mrt::Ref<FloatSource> clock, mrt::Ref<FloatSetter> setter,
                                                             mrt::Ref<Action> completion, float from, float to, float duration,
                                                             float delay)
    {
        // Without a clock there is no way to measure progress: the completion runs at once and the
        // setter is not called.
        if (!clock)
        {
            if (completion)
                completion->Invoke();
            co_return;
        }
        setter->Invoke(from);
        const float delayStart = clock->Invoke();
        // The delay is polled on the given clock instead of using WaitForSeconds, which follows
        // scaled time. A delay of 0 or less passes without a yield.
        while (clock->Invoke() < delayStart + delay)
            co_yield nullptr;
        const float start = clock->Invoke();
        while (clock->Invoke() < start + duration)
        {
            setter->Invoke(Mathf::Lerp(from, to, (clock->Invoke() - start) / duration));
            co_yield nullptr;
        }
        setter->Invoke(to);
        if (completion)
            completion->Invoke();
    }

    mrt::Enumerator GUIHelper::FromToLerpNormalizedCoroutine(mrt::Ref<FloatSetter> setter, float from, float to, float maximum,
                                                             float duration, float delay)
    {
        // The setter receives fractions of maximum: 20 to 50 with maximum 100 runs from 0.2 to
        // 0.5. When maximum is about 0, the end value is the divisor, so 0 to 50 runs from 0 to 1.
        const float divisor = Mathf::Approximately(maximum, 0.0f) ? to : maximum;
        return LerpAfterScaledDelay(RealClock(), std::move(setter), nullptr, from, to, divisor, duration, delay);
    }

    // Has no end of its own and runs until it is stopped. The current value is read anew each
    // frame, so the setter has to feed the source behind it or the value makes no progress.
    mrt::Enumerator GUIHelper::FollowValueCoroutine(mrt::Ref<FloatSource> current, mrt::Ref<FloatSource> target,
                                                    mrt::Ref<FloatSetter> setter, float speedUp, float speedDown)
    {
        for (;;)
        {
            const float c = current->Invoke();
            const float d = target->Invoke();
            float value = c;
            if (!Mathf::Approximately(c, d))
            {
                // The speeds are units per scaled second, and min and max stop the step at the
                // target. With speedUp 10 and a frame of 0.1 seconds, 1 moves to 2 for a target of
                // 5, and 4.5 moves to 5, not 5.5.
                if (d > c)
                    value = std::min(c + Time::get_deltaTime() * speedUp, d);
                else
                    value = std::max(c - Time::get_deltaTime() * speedDown, d);
            }
            setter->Invoke(value);
            co_yield nullptr;
        }
    }

    // Measured on real time, so it also ends while the time scale is 0; a duration of 0 or less
    // ends without a yield.
    mrt::Enumerator GUIHelper::WaitForRealSeconds(float duration)
    {
        const float start = Time::get_realtimeSinceStartup();
        while (Time::get_realtimeSinceStartup() < start + duration)
            co_yield nullptr;
    }

    mrt::Enumerator GUIHelper::InvokeAfterSeconds(mrt::Ref<Action> action, float seconds)
    {
        co_yield Seconds(seconds);
        // A null action is noticed here, so its warning appears after the delay and not at the
        // call.
        CommonUtils::SafeInvoke(action);
    }

    mrt::Ref<mrt::String> GUIHelper::FormatDuration(float seconds) { return FormatDuration(mrt::TimeSpan::FromSeconds(seconds), false); }

    // Writes the units from days down to seconds and leaves out leading zero units. A span of zero
    // yields an empty text.
    mrt::Ref<mrt::String> GUIHelper::FormatDuration(mrt::TimeSpan span, bool separate)
    {
        const std::u16string separator = separate ? kDurationSeparator : u"";
        const int32_t days = span.get_Days(), hours = span.get_Hours(), minutes = span.get_Minutes(), secs = span.get_Seconds();
        std::u16string text;
        if (days > 0)
        {
            AppendNumber(text, days, 1);
            text += kDayUnit;
            text += separator;
        }
        // A zero hour count is still written after days, so the day count is not followed directly
        // by a smaller unit.
        if (hours > 0 || days > 0)
        {
            AppendNumber(text, hours, 1);
            text += kHourUnit;
            text += separator;
        }
        if (minutes > 0 || hours > 0)
        {
            AppendNumber(text, minutes, 1);
            text += kMinuteUnit;
            text += separator;
        }
        if (secs > 0 || minutes > 0)
        {
            // Seconds get two digits only behind a non-zero minute count: 65 seconds ends in 05, 5
            // seconds in a plain 5.
            AppendNumber(text, secs, minutes > 0 ? 2 : 1);
            text += kSecondUnit;
        }
        return mrt::String::New(text);
    }

    mrt::Ref<mrt::String> GUIHelper::GroupDigits(int32_t value, const mrt::Ref<mrt::String>& separator)
    {
        const std::string digits = std::to_string(value);
        // A null separator acts as an empty one, leaving the digits ungrouped.
        const std::u16string_view sep = separator ? separator->View() : std::u16string_view();
        std::u16string text;
        const size_t length = digits.size();
        for (size_t i = 0; i < length; ++i)
        {
            // A separator goes in wherever the number of digits left is a multiple of three:
            // 1234567 breaks before indices 1 and 4, giving 1, 234 and 567. The test on i keeps
            // 123456 from starting with one.
            if (i > 0 && (length - i) % 3 == 0)
                text += sep;
            text += static_cast<char16_t>(digits[i]);
        }
        return mrt::String::New(text);
    }

    // Walks the hierarchy breadth first and switches parents before their children.
    void ActivationUtils::SetActiveRecursively(const mrt::Ref<VezozEngine::GameObject>& gameObject, bool active)
    {
        std::vector<mrt::Ref<VezozEngine::Transform>> order;
        std::unordered_set<int32_t> seen;
        std::queue<mrt::Ref<VezozEngine::Transform>> pending;
        pending.push(gameObject->get_transform());
        while (!pending.empty())
        {
            mrt::Ref<VezozEngine::Transform> t = pending.front();
            pending.pop();
            // A transform reached a second time is skipped, so each object is switched once.
            if (!seen.insert(t->GetInstanceID()).second)
                continue;
            order.push_back(t);
            for (int32_t i = 0; i < t->get_childCount(); ++i)
                pending.push(t->GetChild(i));
        }
        // Switching starts after the walk is complete, so hierarchy changes made by code that
        // reacts to it do not alter the set of objects.
        for (const mrt::Ref<VezozEngine::Transform>& t : order)
            t->get_gameObject()->SetActive(active);
    }

    // One pair of start values is shared by all drag views; just the active flag is kept per id.
    VezozEngine::Vector2 GUIHelper::dragStartPointer(0.0f, 0.0f);
    VezozEngine::Vector2 GUIHelper::dragStartScroll(0.0f, 0.0f);

    std::map<int32_t, bool>& GUIHelper::DragActive()
    {
        static std::map<int32_t, bool>* s_Active = new std::map<int32_t, bool>();
        return *s_Active;
    }

    // The caller passes the returned position back in on the next call with the same id, and
    // closes the view with EndDragScrollView.
    VezozEngine::Vector2 GUIHelper::BeginDragScrollView(const mrt::Ref<mrt::String>& styleName, int32_t id,
                                                        const VezozEngine::GUILayoutOptions& options, VezozEngine::Vector2 scroll,
                                                        VezozEngine::Rect area)
    {
        namespace VE = VezozEngine;
        // try_emplace keeps the flag of an id seen before and starts a new one at false. The
        // reference stays valid because std::map does not move its elements.
        bool& active = DragActive().try_emplace(id, false).first->second;
        const VE::Vector2 result = styleName ? VE::GUILayout::BeginScrollView(scroll, VE::GUIStyle::op_Implicit(styleName), options)
                                             : VE::GUILayout::BeginScrollView(scroll, options);
        const VE::Vector3 pointer3 = VE::Input::get_mousePosition();
        const VE::Vector2 pointer(pointer3.x, pointer3.y);
        if (VE::Input::GetMouseButtonDown(0))
        {
            // The area is in GUI pixels, whose y runs down.
            const VE::Vector2 flipped(pointer.x, (float)VE::Screen::get_height() - pointer.y);
            // The test runs on each press, so a press outside the area clears the flag and that
            // drag does not scroll this view. With a screen height of 600, a pointer y of 450 is
            // tested as 150.
            active = area.Contains(flipped);
            if (active)
            {
                // The start pointer keeps the input's upward y, matching the pointer it is later
                // subtracted from.
                dragStartPointer = pointer;
                dragStartScroll = result;
            }
        }
        // The flag outlives the release, so the held button is tested as well. The offset is taken
        // from the start of the drag, not from the last frame: a pointer y going from 100 to 130
        // adds 30 to the starting scroll y.
        if (VE::Input::GetMouseButton(0) && active)
            return VE::Vector2(dragStartScroll.x + (pointer.x - dragStartPointer.x), dragStartScroll.y + (pointer.y - dragStartPointer.y));
        return result;
    }

    void GUIHelper::EndDragScrollView() { VezozEngine::GUILayout::EndScrollView(); }

    void RegisterGUIHelperClasses(mrt::Assembly& assembly)
    {
        assembly.Register<GUIHelper>("TallowinCommonCore", "GUIHelper");
        assembly.Register<ActivationUtils>("TallowinCommonCore", "ActivationUtils");
    }
}
