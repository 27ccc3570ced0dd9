/*
 * Turns a tween's percentage into an interpolated colour or float and raises it on the tween's
 * event. The coroutine in the header calls TweenValue once per frame with a percentage clamped to
 * 0 to 1, then a last time with exactly 1. The event exists only after the first
 * AddOnChangedCallback; until then a step does nothing.
 */
#include "managed/ui/Utility/Tweens.h"

#include "managed/engine/Application/Time.h"
#include "managed/engine/Debug.h"

namespace VezozEngine::UI
{
    void ColorTween::TweenValue(float floatPercentage)
    {
        if (!ValidTarget())
            return;
        Color newColor = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
        // From (0, 0, 0, 1) to (1, 1, 1, 0) at 0.5 the lerp gives 0.5 in each channel. Alpha then
        // raises (0, 0, 0, 0.5) and RGB raises (0.5, 0.5, 0.5, 1).
        if (m_TweenMode == ColorTweenMode::Alpha)
        {
            newColor.r = m_StartColor.r;
            newColor.g = m_StartColor.g;
            newColor.b = m_StartColor.b;
        }
        else if (m_TweenMode == ColorTweenMode::RGB)
            newColor.a = m_StartColor.a;
        m_Target->Invoke(newColor);
    }

    void ColorTween::AddOnChangedCallback(const mrt::Ref<Events::EventCallback<Color>>& callback)
    {
        // The event is made on first use and shared by later copies of the tween, so a listener
        // added afterwards also reaches a copy that is already running.
        if (!m_Target)
            m_Target = mrt::New<ColorTweenCallback>();
        m_Target->AddListener(callback);
    }

    void FloatTween::TweenValue(float floatPercentage)
    {
        if (!ValidTarget())
            return;
        m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, floatPercentage));
    }

    void FloatTween::AddOnChangedCallback(const mrt::Ref<Events::EventCallback<float>>& callback)
    {
        if (!m_Target)
            m_Target = mrt::New<FloatTweenCallback>();
        m_Target->AddListener(callback);
    }

    namespace detail
    {
        float TweenDeltaTime(bool ignoreTimeScale) { return ignoreTimeScale ? Time::get_unscaledDeltaTime() : Time::get_deltaTime(); }

        void WarnNoCoroutineContainer()
        {
            Debug::LogWarning(mrt::Str("Coroutine container not configured... did you forget to call Init?"));
        }
    }

    void RegisterTweenClasses(mrt::Assembly& ui)
    {
        ui.Register<ColorTweenMode>("VezozEngine.UI.CoroutineTween", "ColorTweenMode")
            .Value("All", ColorTweenMode::All)
            .Value("RGB", ColorTweenMode::RGB)
            .Value("Alpha", ColorTweenMode::Alpha);
        ui.Register<ColorTweenCallback>("VezozEngine.UI.CoroutineTween", "ColorTweenCallback");
        ui.Register<FloatTweenCallback>("VezozEngine.UI.CoroutineTween", "FloatTweenCallback");
        ui.Register<TweenCoroutine<ColorTween>>("VezozEngine.UI.CoroutineTween", "ColorTweenCoroutine")
            .Implements<mrt::IEnumerator>();
        ui.Register<TweenCoroutine<FloatTween>>("VezozEngine.UI.CoroutineTween", "FloatTweenCoroutine")
            .Implements<mrt::IEnumerator>();
    }
}
