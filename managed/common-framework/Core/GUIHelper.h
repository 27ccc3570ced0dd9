#pragma once

// Coroutine factories for fades, counters and delays, and duration and digit
// texts. Each factory returns a fresh routine for StartCoroutine; the lerps
// call the setter with interpolated values frame by frame, finally with the
// exact end value, then the completion.

#include <map>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/TimeSpan.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    using FloatSetter = mrt::Action<float>;
    using FloatSource = mrt::Delegate<float()>;

    class GUIHelper final : public mrt::Object
    {
        MRT_CLASS(GUIHelper, mrt::Object)
    public:
        // Unit and separator texts of FormatDuration.
        static constexpr const char16_t* kDayUnit = u"d";
        static constexpr const char16_t* kHourUnit = u"h";
        static constexpr const char16_t* kMinuteUnit = u"m";
        static constexpr const char16_t* kSecondUnit = u"s";
        static constexpr const char16_t* kDurationSeparator = u" ";

        [[deprecated("Use either FromToLerpCoroutineRealTime or FromToLerpCoroutineGameTime.")]]
        static mrt::Enumerator FromToLerpCoroutine(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from, float to,
                                                   float duration, float delay);
        // The delay waits in scaled game time (WaitForSeconds), the lerp runs on game time.
        static mrt::Enumerator FromToLerpCoroutineGameTime(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from, float to,
                                                           float duration, float delay);
        // Delay and lerp on real time, polled every frame.
        static mrt::Enumerator FromToLerpCoroutineRealTime(mrt::Ref<FloatSetter> setter, mrt::Ref<Action> completion, float from, float to,
                                                           float duration, float delay);
        // As the real-time form on the given clock; without a clock only the completion runs.
        static mrt::Enumerator FromToLerpCoroutineCustomTime(mrt::Ref<FloatSource> clock, mrt::Ref<FloatSetter> setter,
                                                             mrt::Ref<Action> completion, float from, float to, float duration, float delay);
        // Every value divided by the maximum (by to when the maximum is about 0).
        static mrt::Enumerator FromToLerpNormalizedCoroutine(mrt::Ref<FloatSetter> setter, float from, float to, float maximum,
                                                             float duration, float delay);
        // Moves the value towards the target at the given speeds; never ends.
        static mrt::Enumerator FollowValueCoroutine(mrt::Ref<FloatSource> current, mrt::Ref<FloatSource> target, mrt::Ref<FloatSetter> setter,
                                                    float speedUp, float speedDown);
        static mrt::Enumerator WaitForRealSeconds(float duration);
        static mrt::Enumerator InvokeAfterSeconds(mrt::Ref<Action> action, float seconds);

        static mrt::Ref<mrt::String> FormatDuration(float seconds);
        static mrt::Ref<mrt::String> FormatDuration(mrt::TimeSpan span, bool separate);
        // "1,234,567" for 1234567 and ",".
        static mrt::Ref<mrt::String> GroupDigits(int32_t value, const mrt::Ref<mrt::String>& separator);

        // A layout scroll view that a press inside the area (screen pixels,
        // y down) and a drag of the primary pointer button scroll; the
        // caller ends it with EndDragScrollView. Views share the start
        // values; each id keeps its own drag flag.
        static VezozEngine::Vector2 BeginDragScrollView(const mrt::Ref<mrt::String>& styleName, int32_t id,
                                                        const VezozEngine::GUILayoutOptions& options, VezozEngine::Vector2 scroll,
                                                        VezozEngine::Rect area);
        static VezozEngine::Vector2 BeginDragScrollView(const mrt::Ref<mrt::String>& styleName,
                                                        const VezozEngine::GUILayoutOptions& options, VezozEngine::Vector2 scroll,
                                                        VezozEngine::Rect area)
        {
            return BeginDragScrollView(styleName, 0, options, scroll, area);
        }
        static void EndDragScrollView();

        static std::map<int32_t, bool>& DragActive();
        static VezozEngine::Vector2 dragStartPointer;
        static VezozEngine::Vector2 dragStartScroll;

    };

    class ActivationUtils final : public mrt::Object
    {
        MRT_CLASS(ActivationUtils, mrt::Object)
    public:
        // The object and all its descendants, breadth first, root first.
        static void SetActiveRecursively(const mrt::Ref<VezozEngine::GameObject>& gameObject, bool active);
    };

    void RegisterGUIHelperClasses(mrt::Assembly& assembly);
}
