#pragma once

// Colour and float tweens: a value moved from a start to a target over a
// duration, one step per frame, each intermediate value raised on an event.
// A `TweenRunner<T>` runs at most one tween at a time as a coroutine of the
// behaviour that owns it. Tweens are values: the running coroutine works on
// its own copy.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::UI
{
    class ITweenValue
    {
    public:
        virtual ~ITweenValue() = default;
        virtual void TweenValue(float floatPercentage) = 0;
        virtual bool get_ignoreTimeScale() const = 0;
        virtual float get_duration() const = 0;
        virtual bool ValidTarget() const = 0;
    };

    // Any other value tweens all four channels. ColorOnly and AlphaOnly are
    // the text package's names of RGB and Alpha.
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
        ColorOnly = RGB,
        AlphaOnly = Alpha,
    };

    class ColorTweenCallback final : public Events::VezozEvent<Color>
    {
        MRT_CLASS(ColorTweenCallback, Events::VezozEvent<Color>)
    };

    class FloatTweenCallback final : public Events::VezozEvent<float>
    {
        MRT_CLASS(FloatTweenCallback, Events::VezozEvent<float>)
    };

    struct ColorTween final : ITweenValue
    {
        void TweenValue(float floatPercentage) override;
        bool get_ignoreTimeScale() const override { return m_IgnoreTimeScale; }
        float get_duration() const override { return m_Duration; }
        bool ValidTarget() const override { return static_cast<bool>(m_Target); }

        void set_startColor(Color value) { m_StartColor = value; }
        void set_targetColor(Color value) { m_TargetColor = value; }
        void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
        void set_duration(float value) { m_Duration = value; }
        void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
        void AddOnChangedCallback(const mrt::Ref<Events::EventCallback<Color>>& callback);

        mrt::Ref<ColorTweenCallback> m_Target;
        Color m_StartColor{0.0f, 0.0f, 0.0f, 0.0f};
        Color m_TargetColor{0.0f, 0.0f, 0.0f, 0.0f};
        ColorTweenMode m_TweenMode = ColorTweenMode::All;
        float m_Duration = 0.0f;
        bool m_IgnoreTimeScale = false;
    };

    struct FloatTween final : ITweenValue
    {
        void TweenValue(float floatPercentage) override;
        bool get_ignoreTimeScale() const override { return m_IgnoreTimeScale; }
        float get_duration() const override { return m_Duration; }
        bool ValidTarget() const override { return static_cast<bool>(m_Target); }

        float get_startValue() const { return m_StartValue; }
        void set_startValue(float value) { m_StartValue = value; }
        float get_targetValue() const { return m_TargetValue; }
        void set_targetValue(float value) { m_TargetValue = value; }
        void set_duration(float value) { m_Duration = value; }
        void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
        void AddOnChangedCallback(const mrt::Ref<Events::EventCallback<float>>& callback);

        mrt::Ref<FloatTweenCallback> m_Target;
        float m_StartValue = 0.0f;
        float m_TargetValue = 0.0f;
        float m_Duration = 0.0f;
        bool m_IgnoreTimeScale = false;
    };

    namespace detail
    {
        // One frame's delta of the clock a tween follows.
        float TweenDeltaTime(bool ignoreTimeScale);
        void WarnNoCoroutineContainer();
    }

    // The coroutine of one tween: the first step runs inside StartCoroutine,
    // adding one frame's delta before it applies a value, and the last value
    // applied is always exactly the target.
    template <class T> class TweenCoroutine final : public mrt::Object, public mrt::IEnumerator
    {
        MRT_CLASS(TweenCoroutine, mrt::Object)
    public:
        explicit TweenCoroutine(const T& tweenInfo) : m_TweenInfo(tweenInfo) {}

        bool MoveNext() override
        {
            if (m_State == kStart)
            {
                if (!m_TweenInfo.ValidTarget())
                {
                    m_State = kDone;
                    return false;
                }
                m_ElapsedTime = 0.0f;
                m_State = kRunning;
            }
            else if (m_State == kDone)
                return false;
            if (m_ElapsedTime < m_TweenInfo.get_duration())
            {
                m_ElapsedTime += detail::TweenDeltaTime(m_TweenInfo.get_ignoreTimeScale());
                m_Percentage = Mathf::Clamp01(m_ElapsedTime / m_TweenInfo.get_duration());
                m_TweenInfo.TweenValue(m_Percentage);
                return true;
            }
            m_TweenInfo.TweenValue(1.0f);
            m_State = kDone;
            return false;
        }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override { mrt::Throw<mrt::NotSupportedException>(); }

    private:
        enum State : int32_t
        {
            kStart,
            kRunning,
            kDone,
        };
        T m_TweenInfo;
        float m_ElapsedTime = 0.0f;
        float m_Percentage = 0.0f;
        int32_t m_State = kStart;
    };

    template <class T> class TweenRunner
    {
    public:
        // Not started: nothing runs until a behaviour starts it.
        static mrt::Ref<mrt::IEnumerator> Start(const T& tweenInfo)
        {
            return mrt::Ref<mrt::IEnumerator>(mrt::New<TweenCoroutine<T>>(tweenInfo));
        }

        void Init(const mrt::Ref<MonoBehaviour>& coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

        // Stops a running tween first; on an inactive owner the end value is
        // applied at once and no coroutine starts.
        void StartTween(const T& info)
        {
            const mrt::Ref<MonoBehaviour> container = m_CoroutineContainer.Lock();
            if (Object::op_Equality(container, nullptr))
            {
                detail::WarnNoCoroutineContainer();
                return;
            }
            StopTween();
            if (!container->get_gameObject()->get_activeInHierarchy())
            {
                T copy = info;
                copy.TweenValue(1.0f);
                return;
            }
            const mrt::Ref<mrt::IEnumerator> tween = Start(info);
            m_Tween = tween;
            container->StartCoroutine(tween);
        }
        void StopTween()
        {
            const mrt::Ref<mrt::IEnumerator> tween = m_Tween.Lock();
            m_Tween.Reset();
            if (!tween)
                return;
            // A container that is gone took its coroutines with it.
            if (const mrt::Ref<MonoBehaviour> container = m_CoroutineContainer.Lock())
                container->StopCoroutine(tween);
        }

    private:
        // The owner holds the runner: a back reference.
        mrt::WeakRef<MonoBehaviour> m_CoroutineContainer;
        // The running coroutine is the engine's to keep; holding it here
        // would close a cycle through its callback back to the owner, which
        // references that are counted never free.
        mrt::WeakRef<mrt::IEnumerator> m_Tween;
    };

    void RegisterTweenClasses(mrt::Assembly& ui);
}
