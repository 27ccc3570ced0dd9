#pragma once

// The game's static helpers: localized text, placeholder formatting,
// half-to-even rounding, tolerance tests, string, transform and tween
// helpers. No game state of its own besides a logger and the fallback
// random generator.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/Coroutines/Coroutine.h"
#include "Platform/ManagedRuntime/StringBuilder.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class RectTransform;
}

// The tweens return shared pointers, but <memory> would cost every includer of
// these helpers some 20,000 lines: the standard library's own declaration is
// repeated here, and the few callers of the tweens include <memory>.
#if defined(__GLIBCXX__) && !_GLIBCXX_INLINE_VERSION
namespace std
{
    template <class T> class shared_ptr;
}
#else
#include <memory>
#endif

namespace Game
{
    using FloatAction = mrt::Action<float>;
    using DoneAction = mrt::Action<>;
    using Clock = mrt::Delegate<float()>;

    // What both tweens hold and do: the value from `from` to `to` over the
    // duration, reported to onUpdate, then onComplete. States: 0 not
    // started, 1 delayed, 2 running, -1 finished.
    class TweenRoutineBase : public corokit::ICoroutine
    {
    public:
        float get_Current() override { return current; }
        void Dispose() override;
        // Not supported, as for any compiler-made iterator.
        void Reset() override;

        mrt::Ref<FloatAction> onUpdate;
        float from;
        float delay;
        float startTime = 0.0f;
        float duration;
        float elapsed = 0.0f;
        float progress = 0.0f;
        float to;
        mrt::Ref<DoneAction> onComplete;
        float current = 0.0f;
        bool disposing = false;
        int32_t state = 0;

    protected:
        TweenRoutineBase(mrt::Ref<FloatAction> onUpdate, mrt::Ref<DoneAction> onComplete, float from, float to, float duration, float delay);
        // The running phase: the value at `now` while the time lasts
        // (yielding `wait`), then `to` and the completion.
        bool Run(float now, float wait);
    };

    // The tween of StaticHelpers::Tween: progress on the engine's scaled game
    // time after a delay measured by the kit.
    class TweenRoutine final : public TweenRoutineBase
    {
    public:
        TweenRoutine(mrt::Ref<FloatAction> onUpdate, mrt::Ref<DoneAction> onComplete, float from, float to, float duration, float delay);
        bool MoveNext() override;
    };

    // The same on a clock of the caller's (real time while the game is
    // paused, say); without a clock it only completes.
    class TweenWithClockRoutine final : public TweenRoutineBase
    {
    public:
        TweenWithClockRoutine(mrt::Ref<Clock> clock, mrt::Ref<FloatAction> onUpdate, mrt::Ref<DoneAction> onComplete, float from,
                              float to, float duration, float delay);
        bool MoveNext() override;

        mrt::Ref<Clock> clock;
        float delayStart = 0.0f;
    };

    class StaticHelpers final : public mrt::Object
    {
        MRT_CLASS(StaticHelpers, mrt::Object)
    public:
        using ObjectArray = mrt::Array<mrt::Ref<mrt::Object>>;

        // The note most callers of LocaGetWithNote pass.
        static constexpr const char16_t* kDefaultNote = u"game text";

        // The class's logger channel, made on first use.
        static const mrt::Ref<TallowinCommonCore::Logger>& log();

        // The key's text in the current language; a key the table lacks comes
        // back unchanged (recorded once as missing).
        static mrt::Ref<mrt::String> LocaGet(const mrt::Ref<mrt::String>& key);
        // The note is stored with a missing key; it never changes the text.
        static mrt::Ref<mrt::String> LocaGetWithNote(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note);
        // Debug logging is off in the shipping configuration: nothing is written.
        static void LogDebug(const mrt::Ref<mrt::String>& message);

        // Placeholder substitution: for each argument index i in ascending
        // order every "{i}" of the current text becomes the argument's text
        // (empty for null). A null argument array is a null-reference error; a
        // null text comes back as null only when there is nothing to replace.
        static mrt::Ref<mrt::String> FormatArgs(const mrt::Ref<mrt::String>& text, const mrt::Ref<ObjectArray>& args);
        // The same with the arguments' texts made by the class library's
        // conversions (numbers in the invariant culture's default format).
        static mrt::Ref<mrt::String> FormatArgs(const mrt::Ref<mrt::String>& text, std::initializer_list<mrt::FormatArg> args);

        // Numbers.
        static int32_t FloorToInt(double x) { return static_cast<int32_t>(mrt::Math::Floor(x)); }
        static int64_t FloorToLong(double x) { return static_cast<int64_t>(mrt::Math::Floor(x)); }
        // Nearest integer, an exact half going to the even neighbour.
        static int32_t RoundToInt(double x);
        static int32_t NearestInt(double x) { return RoundToInt(x); }
        static double RoundToDecimals(double x, double digits);
        static bool IsNonZero(double a, double epsilon) { return mrt::Math::Abs(a) > epsilon; }
        static bool IsNearZero(double a, double epsilon) { return mrt::Math::Abs(a) <= epsilon; }
        static bool ApproxEquals(double a, double b, double epsilon) { return mrt::Math::Abs(a - b) <= epsilon; }
        // min(max(value, min), max): max wins when the bounds are crossed.
        static int32_t Clamp(int32_t value, int32_t min, int32_t max);
        // Empties a builder for reuse (its length set to 0).
        static void ClearBuilder(const mrt::Ref<mrt::Text::StringBuilder>& builder);
        // Two decimals with group separators, in the current language's
        // separators.
        static mrt::Ref<mrt::String> FormatNumber(double x);
        // The default number text (up to 15 significant digits) in the
        // current language's separators.
        static mrt::Ref<mrt::String> NumberText(double x);
        // A number written in the invariant culture ('.' between the whole
        // and the decimals, ',' between groups) with the current language's
        // separators, which its table gives under kDecimalSeparatorKey and
        // kGroupSeparatorKey; a table without them keeps the invariant ones.
        static std::u16string WithLanguageSeparators(std::u16string text);
        static constexpr const char16_t* kDecimalSeparatorKey = u"TextFormat.DecimalSeparator";
        static constexpr const char16_t* kGroupSeparatorKey = u"TextFormat.GroupSeparator";
        // +1 or -1 with equal chance from the game's engine-random service
        // (seeded in a seeded run), the draw used when no company stream is
        // at hand.
        static int32_t RandomSign();
        // +1 when floor(2r) is not 0 (r >= 0.5), else -1, for a draw r in [0, 1).
        static int32_t RandomSignFrom(double r) { return mrt::Math::Floor(2.0 * r) != 0.0 ? 1 : -1; }
        // An index below count from one draw of the same service; -1 and no
        // draw for a count below 1.
        static int32_t RandomIndex(int32_t count);
        // min(count - 1, floor(r x count)) for a draw r in [0, 1).
        static int32_t IndexFrom(double r, int32_t count) { return std::min(count - 1, static_cast<int32_t>(mrt::Math::Floor(r * count))); }
        // An element drawn with the game's engine-random service; a missing or
        // empty list gives the empty value and draws nothing.
        template <class T> static T PickRandom(const mrt::Ref<mrt::List<T>>& list)
        {
            const int32_t index = RandomIndex(list ? list->Count() : 0);
            return index < 0 ? T{} : (*list)[index];
        }

        // A double of an item by the class library's general number
        // conversion: null counts 0, a text is parsed, anything else that is
        // no number raises an invalid-cast error.
        static double ToDouble(const mrt::Ref<mrt::Object>& item);
        template<class T>
        static double ToDouble(const T& item)
        {
            if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(item);
            else if constexpr (std::is_enum_v<T>)
                return static_cast<double>(static_cast<std::underlying_type_t<T>>(item));
            else
                return ToDouble(mrt::Ref<mrt::Object>(item));
        }

        template<class T>
        static double Sum(const mrt::Ref<mrt::List<T>>& list, const mrt::Ref<mrt::Delegate<double(T)>>& selector = nullptr)
        {
            double sum = 0.0;
            for (int32_t i = 0; i < list->Count(); ++i)
                sum += selector ? selector->Invoke((*list)[i]) : ToDouble((*list)[i]);
            return sum;
        }
        template<class T>
        static double Average(const mrt::Ref<mrt::List<T>>& items, const mrt::Ref<mrt::Delegate<double(T)>>& selector = nullptr)
        {
            mrt::Ref<mrt::List<T>> copy = mrt::New<mrt::List<T>>();
            for (const T& item : *items)
                copy->Add(item);
            if (copy->Count() == 0)
                return 0.0;
            return Sum(copy, selector) / copy->Count();
        }
        // The list's own range removal: a bad range raises an argument error.
        template<class T>
        static void RemoveRange(const mrt::Ref<mrt::List<T>>& list, int32_t index, int32_t count)
        {
            mrt::List<T>& l = *list;
            if (index < 0)
                mrt::Throw<mrt::ArgumentOutOfRangeException>("index", "Non-negative number required.");
            if (count < 0)
                mrt::Throw<mrt::ArgumentOutOfRangeException>("count", "Non-negative number required.");
            if (l.Count() - index < count)
                mrt::Throw<mrt::ArgumentException>(
                    "Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
            for (int32_t i = 0; i < count; ++i)
                l.RemoveAt(index);
        }
        template<class S, class T>
        static mrt::Ref<mrt::List<T>> ConvertList(const mrt::Ref<mrt::List<S>>& source, const mrt::Ref<mrt::Delegate<T(S)>>& converter)
        {
            mrt::Ref<mrt::List<T>> result = mrt::New<mrt::List<T>>(source->Count());
            for (int32_t i = 0; i < source->Count(); ++i)
                result->Add(converter->Invoke((*source)[i]));
            return result;
        }

        // Booleans and null tests.
        static bool IsTrue(int32_t v) { return v != 0; }
        static bool IsFalse(int32_t v) { return v == 0; }
        static bool IsSet(const mrt::Ref<mrt::Object>& o) { return o != nullptr; }
        static bool IsUnset(const mrt::Ref<mrt::Object>& o) { return o == nullptr; }

        // Strings.
        static mrt::Ref<mrt::String> CapitalizeFirst(const mrt::Ref<mrt::String>& s);
        static mrt::Ref<mrt::String> ToLowerOrNull(const mrt::Ref<mrt::String>& s);
        // The replacement overwrites as many characters as it has, from index;
        // running past the end is an argument-out-of-range error.
        static mrt::Ref<mrt::String> ReplaceAt(const mrt::Ref<mrt::String>& s, int32_t index, const mrt::Ref<mrt::String>& replacement);
        static mrt::Ref<mrt::String> ReplaceAt(const mrt::Ref<mrt::String>& s, int32_t index, char16_t replacement);
        static mrt::Ref<mrt::String> MirrorParentheses(const mrt::Ref<mrt::String>& s);

        // Engine objects; a null object is a null-reference error.
        static void SetParentAndScale(const mrt::Ref<VezozEngine::Transform>& transform, const mrt::Ref<VezozEngine::Transform>& parent,
                                      float x, float y, float z);
        static void SetParentAndScale(const mrt::Ref<VezozEngine::Transform>& transform, const mrt::Ref<VezozEngine::Transform>& parent,
                                      bool worldPositionStays, float x, float y, float z);
        // A null routine is nothing to stop.
        // Shown at unit scale, hidden at scale zero (the object stays active).
        static void SetScaleVisible(const mrt::Ref<VezozEngine::Component>& component, bool visible);
        static void StopRoutine(const mrt::Ref<mrt::IEnumerator>& routine, const mrt::Ref<VezozEngine::MonoBehaviour>& owner);
        // Off and on again, so the behaviour sees its disable and enable messages.
        static void RestartBehaviour(const mrt::Ref<VezozEngine::Behaviour>& behaviour);
        // Moves a rectangle anchored at the centre of a reference screen of
        // that size back inside it; one larger than the screen is centred
        // along that axis.
        static void ClampIntoScreen(const mrt::Ref<VezozEngine::RectTransform>& rect, float screenWidth, float screenHeight);
        static void SetVisibleByScale(const mrt::Ref<VezozEngine::Component>& component, bool visible);

        // Tweens for the coroutine scheduler kit; callers start them with its Run.
        static std::shared_ptr<TweenRoutine> Tween(const mrt::Ref<FloatAction>& onUpdate, const mrt::Ref<DoneAction>& onComplete,
                                                   float from, float to, float duration, float delay);
        static std::shared_ptr<TweenWithClockRoutine> TweenWithClock(const mrt::Ref<Clock>& clock, const mrt::Ref<FloatAction>& onUpdate,
                                                                     const mrt::Ref<DoneAction>& onComplete, float from, float to,
                                                                     float duration, float delay);
        // Scale (1 + amplitude x sin(pi x t)) over the duration, on the kit.
        static corokit::CoroutineHandle PulseScale(const mrt::Ref<VezozEngine::Transform>& transform, float duration, float amplitude,
                                                   float delay);

        static void Bind(mrt::ClassBuilder<StaticHelpers>& c);
    };

    // A fixed key's text in the current language, as StaticHelpers::LocaGet.
    inline mrt::Ref<mrt::String> Loc(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
    // Digits written in the invariant culture (printf's "%.1f"), with the
    // current language's separators.
    inline mrt::Ref<mrt::String> LanguageNumber(std::string_view digits)
    {
        return mrt::String::New(StaticHelpers::WithLanguageSeparators(std::u16string(digits.begin(), digits.end())));
    }

    void RegisterStaticHelpersClasses(mrt::Assembly& assembly);
}
