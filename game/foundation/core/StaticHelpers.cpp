/*
 * Collects static helpers for localized text, number formatting, rounding, strings and transforms,
 * along with coroutines that tween a float. Number text is first written with invariant separators
 * and then passed through WithLanguageSeparators, which puts in those of the current language. The
 * tween routines are state machines: a scheduler calls MoveNext, which goes through the start
 * value and the delay and then lets the shared Run report progress until the end. Tween and
 * TweenWithClock only build such a routine, whereas PulseScale builds one and starts it.
 */
#include "game/foundation/core/StaticHelpers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Array.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "Platform/Coroutines/CoroutineScheduler.h"

namespace Game
{
    namespace
    {
        // A managed conversion of an out-of-range value gives the minimum, as
        // the processor's truncating conversion does; never undefined here.
        int32_t ToInt32(double v)
        {
            // Written as a negated range test so that NaN, which fails both comparisons, also
            // gives the minimum. The upper bound is exclusive: 2147483647.9 still truncates to a
            // valid int, 2147483648.0 does not.
            if (!(v >= -2147483648.0 && v < 2147483648.0))
                return std::numeric_limits<int32_t>::min();
            return static_cast<int32_t>(v);
        }

        // Exact halves go to the even neighbor: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. modf
        // gives both parts the sign of v, hence the separate test for -0.5.
        double RoundHalfToEven(double v)
        {
            double n = 0.0;
            double f = std::modf(v, &n);
            if (v >= 0.0)
            {
                if (f == 0.5)
                    return std::fmod(n, 2.0) == 0.0 ? n : n + 1.0;
                return std::floor(v + 0.5);
            }
            if (f == -0.5)
                return std::fmod(n, 2.0) == 0.0 ? n : n - 1.0;
            return std::ceil(v - 0.5);
        }

        mrt::Ref<mrt::String> Substitute(mrt::Ref<mrt::String> text, const std::vector<mrt::Ref<mrt::String>>& values)
        {
            // One pass per value, in order, so a value that itself contains "{1}" is filled by the
            // next pass. A placeholder without a value stays in the text, and a form such as
            // "{0:N2}" is not matched.
            for (size_t i = 0; i < values.size(); ++i)
            {
                std::u16string placeholder = u"{" + mrt::FormatNumber(static_cast<int64_t>(i)) + u"}";
                const mrt::Ref<mrt::String>& value = values[i];
                text = text->Replace(placeholder, mrt::ViewOf(value));
            }
            return text;
        }
    }

    const mrt::Ref<TallowinCommonCore::Logger>& StaticHelpers::log()
    {
        // Allocated and never freed, so the reference stays valid for code that runs while statics
        // are destroyed at exit.
        static const mrt::Ref<TallowinCommonCore::Logger>* s_Log =
            new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<StaticHelpers>());
        return *s_Log;
    }

    mrt::Ref<mrt::String> StaticHelpers::LocaGet(const mrt::Ref<mrt::String>& key)
    {
        return TallowinCommonCore::Localization::Get(key, nullptr, nullptr);
    }

    mrt::Ref<mrt::String> StaticHelpers::LocaGetWithNote(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note)
    {
        return TallowinCommonCore::Localization::Get(key, nullptr, note);
    }

    void StaticHelpers::LogDebug(const mrt::Ref<mrt::String>&) {}


    mrt::Ref<mrt::String> StaticHelpers::FormatArgs(const mrt::Ref<mrt::String>& text, const mrt::Ref<ObjectArray>& args)
    {
        std::vector<mrt::Ref<mrt::String>> values;
        values.reserve(static_cast<size_t>(args->Length()));
        for (int32_t i = 0; i < args->Length(); ++i)
        {
            const mrt::Ref<mrt::Object>& arg = (*args)[i];
            // A null argument becomes empty text, so its placeholder simply disappears.
            values.push_back(arg ? arg->ToString() : mrt::String::Empty());
        }
        return Substitute(text, values);
    }

    mrt::Ref<mrt::String> StaticHelpers::FormatArgs(const mrt::Ref<mrt::String>& text, std::initializer_list<mrt::FormatArg> args)
    {
        std::vector<mrt::Ref<mrt::String>> values;
        values.reserve(args.size());
        for (const mrt::FormatArg& arg : args)
            values.push_back(mrt::String::New(arg.ToText(u"")));
        return Substitute(text, values);
    }

    // 2.5 gives 2. NaN and results outside the int range give the minimum int.
    int32_t StaticHelpers::RoundToInt(double x) { return ToInt32(RoundHalfToEven(x)); }

    // Scales, rounds and scales back: 2.125 to 2 digits is 212.5, then 212, then 2.12.
    double StaticHelpers::RoundToDecimals(double x, double digits)
    {
        double scale = std::pow(10.0, digits);
        return RoundHalfToEven(x * scale) / scale;
    }

    void StaticHelpers::ClearBuilder(const mrt::Ref<mrt::Text::StringBuilder>& builder)
    {
        if (!builder)
            mrt::ThrowNullReference();
        builder->set_Length(0);
    }

    // The upper bound is applied last and wins when the bounds are crossed: Clamp(5, 10, 3) gives
    // 3.
    int32_t StaticHelpers::Clamp(int32_t value, int32_t min, int32_t max)
    {
        int32_t low = value > min ? value : min;
        return low < max ? low : max;
    }

    mrt::Ref<mrt::String> StaticHelpers::FormatNumber(double x) { return mrt::String::New(WithLanguageSeparators(mrt::FormatNumber(x, u"N2"))); }

    mrt::Ref<mrt::String> StaticHelpers::NumberText(double x) { return mrt::String::New(WithLanguageSeparators(mrt::FormatNumber(x))); }

    // Expects invariant text, where a dot can only be the decimal separator and a comma only the
    // group separator.
    std::u16string StaticHelpers::WithLanguageSeparators(std::u16string text)
    {
        // One character each; anything else in the table leaves that separator as it is.
        const auto separator = [](const char16_t* key, char16_t invariant) {
            const mrt::Ref<mrt::String> k = mrt::String::New(std::u16string_view(key));
            if (!TallowinCommonCore::Localization::Contains(k))
                return invariant;
            const mrt::Ref<mrt::String> value = TallowinCommonCore::Localization::Get(k);
            return value && value->View().size() == 1 ? value->View()[0] : invariant;
        };
        const char16_t decimal = separator(kDecimalSeparatorKey, u'.');
        const char16_t group = separator(kGroupSeparatorKey, u',');
        if (decimal == u'.' && group == u',')
            return text;
        // Both separators are exchanged in one pass. With a comma for decimals and a dot for
        // groups, "1,234.50" becomes "1.234,50"; two passes, one after the other, would merge them
        // into a single sign.
        for (char16_t& c : text)
            if (c == u'.')
                c = decimal;
            else if (c == u',')
                c = group;
        return text;
    }

    // Tries one boxed type after the other. Null counts as 0 and true as 1, text is parsed, and a
    // type not tried here, such as a boxed int8_t, is an invalid cast. 64-bit integers beyond 2^53
    // may be rounded.
    double StaticHelpers::ToDouble(const mrt::Ref<mrt::Object>& item)
    {
        mrt::Object* o = item.Get();
        if (o == nullptr)
            return 0.0;
        if (auto* d = dynamic_cast<mrt::Box<double>*>(o))
            return d->value;
        if (auto* f = dynamic_cast<mrt::Box<float>*>(o))
            return f->value;
        if (auto* i = dynamic_cast<mrt::Box<int32_t>*>(o))
            return i->value;
        if (auto* l = dynamic_cast<mrt::Box<int64_t>*>(o))
            return static_cast<double>(l->value);
        if (auto* s = dynamic_cast<mrt::Box<int16_t>*>(o))
            return s->value;
        if (auto* b = dynamic_cast<mrt::Box<uint8_t>*>(o))
            return b->value;
        if (auto* u = dynamic_cast<mrt::Box<uint32_t>*>(o))
            return u->value;
        if (auto* ul = dynamic_cast<mrt::Box<uint64_t>*>(o))
            return static_cast<double>(ul->value);
        if (auto* flag = dynamic_cast<mrt::Box<bool>*>(o))
            return flag->value ? 1.0 : 0.0;
        if (auto* text = dynamic_cast<mrt::String*>(o))
            return mrt::ParseDouble(mrt::Ref<mrt::String>(text));
        mrt::ThrowInvalidCast(o, typeid(double));
    }

    // Null comes back as empty text here, while ToLowerOrNull keeps null as null.
    mrt::Ref<mrt::String> StaticHelpers::CapitalizeFirst(const mrt::Ref<mrt::String>& s)
    {
        if (mrt::String::IsNullOrEmpty(s))
            return mrt::String::Empty();
        return mrt::String::Concat(s->Substring(0, 1)->ToUpperInvariant(), s->Substring(1));
    }

    mrt::Ref<mrt::String> StaticHelpers::ToLowerOrNull(const mrt::Ref<mrt::String>& s)
    {
        if (!s)
            return nullptr;
        return s->ToLowerInvariant();
    }

    // Overwrites as many characters as the replacement has, so the length stays the same: "abcdef"
    // at 2 with "XY" gives "abXYef". A null text returns null before the range is checked.
    mrt::Ref<mrt::String> StaticHelpers::ReplaceAt(const mrt::Ref<mrt::String>& s, int32_t index, const mrt::Ref<mrt::String>& replacement)
    {
        if (!s)
            return nullptr;
        int32_t length = replacement->Length();
        // Subtracting index from the length cannot overflow, as adding the two lengths might,
        // because the tests before it have put index within the text. An index at the very end
        // passes only with an empty replacement.
        if (index < 0 || index > s->Length() || length > s->Length() - index)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("index", "The replacement runs past the end of the text.");
        std::u16string out(s->View().substr(0, static_cast<size_t>(index)));
        out += replacement->View();
        out += s->View().substr(static_cast<size_t>(index + length));
        return mrt::String::New(out);
    }

    mrt::Ref<mrt::String> StaticHelpers::ReplaceAt(const mrt::Ref<mrt::String>& s, int32_t index, char16_t replacement)
    {
        return ReplaceAt(s, index, mrt::String::New(std::u16string_view(&replacement, 1)));
    }

    // Turns "(a)" into ")a(". Each character is visited once, so a swapped one is not swapped
    // back.
    mrt::Ref<mrt::String> StaticHelpers::MirrorParentheses(const mrt::Ref<mrt::String>& s)
    {
        std::u16string out(s->View());
        for (char16_t& c : out)
        {
            if (c == u'(')
                c = u')';
            else if (c == u')')
                c = u'(';
        }
        return mrt::String::New(out);
    }

    void StaticHelpers::SetParentAndScale(const mrt::Ref<VezozEngine::Transform>& transform,
                                          const mrt::Ref<VezozEngine::Transform>& parent, float x, float y, float z)
    {
        transform->SetParent(parent);
        // Set after the parent, because a local scale is relative to the parent and reparenting
        // may change it.
        transform->set_localScale(VezozEngine::Vector3(x, y, z));
    }

    void StaticHelpers::SetParentAndScale(const mrt::Ref<VezozEngine::Transform>& transform,
                                          const mrt::Ref<VezozEngine::Transform>& parent, bool worldPositionStays, float x, float y,
                                          float z)
    {
        transform->SetParent(parent, worldPositionStays);
        transform->set_localScale(VezozEngine::Vector3(x, y, z));
    }

    void StaticHelpers::SetScaleVisible(const mrt::Ref<VezozEngine::Component>& component, bool visible)
    {
        // A null or destroyed component is skipped here; SetVisibleByScale goes straight to the
        // transform and needs a live component.
        if (!VezozEngine::Object::op_Implicit(component))
            return;
        const float s = visible ? 1.0f : 0.0f;
        // Hiding by scale leaves the object active, so its behaviours go on running. Showing sets
        // the scale to 1, whatever it was before.
        component->get_transform()->set_localScale(VezozEngine::Vector3(s, s, s));
    }

    void StaticHelpers::StopRoutine(const mrt::Ref<mrt::IEnumerator>& routine, const mrt::Ref<VezozEngine::MonoBehaviour>& owner)
    {
        // The owner is touched only when there is a routine, so it may be null otherwise.
        if (routine)
            owner->StopCoroutine(routine);
    }

    void StaticHelpers::RestartBehaviour(const mrt::Ref<VezozEngine::Behaviour>& behaviour)
    {
        // The behaviour ends up enabled even if it was disabled before the call.
        behaviour->set_enabled(false);
        behaviour->set_enabled(true);
    }

    void StaticHelpers::ClampIntoScreen(const mrt::Ref<VezozEngine::RectTransform>& rect, float screenWidth, float screenHeight)
    {
        const VezozEngine::Vector2 size = rect->get_rect().get_size();
        VezozEngine::Vector2 position = rect->get_anchoredPosition();
        const auto clamp = [](float value, float size, float screen) {
            // Treats the position as an offset from the screen's center. A rect 200 wide on a
            // screen 800 wide has 300 of room each way, so 450 becomes 300; one at least as wide
            // as the screen is centered.
            const float room = (screen - size) * 0.5f;
            if (room <= 0.0f)
                return 0.0f;
            return value < -room ? -room : value > room ? room : value;
        };
        position.x = clamp(position.x, size.x, screenWidth);
        position.y = clamp(position.y, size.y, screenHeight);
        rect->set_anchoredPosition(position);
    }

    void StaticHelpers::SetVisibleByScale(const mrt::Ref<VezozEngine::Component>& component, bool visible)
    {
        component->get_transform()->set_localScale(visible ? VezozEngine::Vector3::get_one() : VezozEngine::Vector3::get_zero());
    }

    TweenRoutineBase::TweenRoutineBase(mrt::Ref<FloatAction> onUpdate_, mrt::Ref<DoneAction> onComplete_, float from_, float to_,
                                       float duration_, float delay_)
        : onUpdate(std::move(onUpdate_)), from(from_), delay(delay_), duration(duration_), to(to_), onComplete(std::move(onComplete_))
    {
    }

    // Does one step after the delay, with the time given by the caller. Start 10, duration 2 and
    // now 10.5 give progress 0.25. A duration of zero goes straight to the end, so the division is
    // not reached with it.
    bool TweenRoutineBase::Run(float now, float wait)
    {
        if (now < startTime + duration)
        {
            elapsed = now - startTime;
            progress = elapsed / duration;
            onUpdate->Invoke(VezozEngine::Mathf::Lerp(from, to, progress));
            current = wait;
            return true;
        }
        // Marked finished before the callbacks run, so one that throws leaves the routine ended.
        // The last update passes exactly the end value, not an interpolated one close to it.
        state = -1;
        onUpdate->Invoke(to);
        if (onComplete)
            onComplete->Invoke();
        return false;
    }

    // With the state at -1 the next MoveNext returns false, so a disposed tween stops where it is
    // and onComplete is not called.
    void TweenRoutineBase::Dispose()
    {
        disposing = true;
        state = -1;
    }

    void TweenRoutineBase::Reset() { mrt::Throw<mrt::NotSupportedException>("Specified method is not supported."); }

    TweenRoutine::TweenRoutine(mrt::Ref<FloatAction> onUpdate_, mrt::Ref<DoneAction> onComplete_, float from_, float to_, float duration_,
                               float delay_)
        : TweenRoutineBase(std::move(onUpdate_), std::move(onComplete_), from_, to_, duration_, delay_)
    {
    }

    bool TweenRoutine::MoveNext()
    {
        switch (state)
        {
        case 0:
            // The start value is applied before the delay, so the target already shows it while
            // waiting.
            onUpdate->Invoke(from);
            current = corokit::CoroutineScheduler::WaitForSeconds(delay);
            state = 1;
            return true;
        case 1:
            // The start time is read when the delay is over, so a late resumption does not shorten
            // the tween. The first progress is reported in the same step.
            startTime = VezozEngine::Time::get_time();
            state = 2;
            [[fallthrough]];
        case 2:
            return Run(VezozEngine::Time::get_time(), 0.0f);
        default:
            return false;
        }
    }

    TweenWithClockRoutine::TweenWithClockRoutine(mrt::Ref<Clock> clock_, mrt::Ref<FloatAction> onUpdate_, mrt::Ref<DoneAction> onComplete_,
                                                 float from_, float to_, float duration_, float delay_)
        : TweenRoutineBase(std::move(onUpdate_), std::move(onComplete_), from_, to_, duration_, delay_), clock(std::move(clock_))
    {
    }

    bool TweenWithClockRoutine::MoveNext()
    {
        switch (state)
        {
        case 0:
            // Without a clock nothing can be timed: the tween ends at once, calling onComplete but
            // not onUpdate.
            if (!clock)
            {
                state = -1;
                if (onComplete)
                    onComplete->Invoke();
                return false;
            }
            onUpdate->Invoke(from);
            delayStart = clock->Invoke();
            state = 1;
            [[fallthrough]];
        case 1:
            // The delay is polled on the same clock as the tween, so a clock that stands still
            // holds up both. With a first reading of 5 and a delay of 2, it waits until the clock
            // shows 7.
            if (clock->Invoke() < delayStart + delay)
            {
                current = corokit::CoroutineScheduler::WaitForOneFrame;
                return true;
            }
            startTime = clock->Invoke();
            state = 2;
            [[fallthrough]];
        case 2:
            return Run(clock->Invoke(), corokit::CoroutineScheduler::WaitForOneFrame);
        default:
            return false;
        }
    }

    // Nothing runs until the routine is given to a scheduler. onComplete may be null; onUpdate is
    // invoked without a test and is required.
    std::shared_ptr<TweenRoutine> StaticHelpers::Tween(const mrt::Ref<FloatAction>& onUpdate, const mrt::Ref<DoneAction>& onComplete,
                                                       float from, float to, float duration, float delay)
    {
        return std::make_shared<TweenRoutine>(onUpdate, onComplete, from, to, duration, delay);
    }

    std::shared_ptr<TweenWithClockRoutine> StaticHelpers::TweenWithClock(const mrt::Ref<Clock>& clock, const mrt::Ref<FloatAction>& onUpdate,
                                                                         const mrt::Ref<DoneAction>& onComplete, float from, float to,
                                                                         float duration, float delay)
    {
        return std::make_shared<TweenWithClockRoutine>(clock, onUpdate, onComplete, from, to, duration, delay);
    }

    corokit::CoroutineHandle StaticHelpers::PulseScale(const mrt::Ref<VezozEngine::Transform>& transform, float duration, float amplitude,
                                                       float delay)
    {
        // Tested here so that a null transform is reported to the caller and not later, inside the
        // running pulse.
        if (!transform)
            mrt::ThrowNullReference();
        CoroutineKitRunner::Install();
        // Half a sine wave: amplitude 0.2 takes the scale from 1 to 1.2 at the middle and back to
        // 1. It replaces whatever scale the transform had.
        auto pulse = FloatAction::FromCallable([transform, amplitude](float value) {
            float scale = 1.0f + amplitude * VezozEngine::Mathf::Sin(VezozEngine::Mathf::PI * value);
            transform->set_localScale(VezozEngine::Vector3(scale, scale, scale));
        });
        return corokit::CoroutineScheduler::Run(Tween(pulse, nullptr, 0.0f, 1.0f, duration, delay));
    }

    // Binds only part of the helpers; the strings are the method and parameter names that
    // reflection sees.
    void StaticHelpers::Bind(mrt::ClassBuilder<StaticHelpers>& c)
    {
        c.Method("RoundToInt", &StaticHelpers::RoundToInt, {"x"});
        c.Method("RoundToDecimals", &StaticHelpers::RoundToDecimals, {"x", "digits"});
        c.Method("Clamp", &StaticHelpers::Clamp, {"value", "min", "max"});
        c.Method("FormatNumber", &StaticHelpers::FormatNumber, {"x"});
        c.Method("LocaGet", &StaticHelpers::LocaGet, {"key"});
        c.Method("LocaGetWithNote", &StaticHelpers::LocaGetWithNote, {"key", "note"});
    }

    void RegisterStaticHelpersClasses(mrt::Assembly& assembly)
    {
        assembly.Register<StaticHelpers>("Game", "StaticHelpers");
    }
}
