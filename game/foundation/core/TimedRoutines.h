#pragma once

// Small coroutines that move a value between two numbers over a duration,
// wait with a pace that may change while they run, run two actions around a
// delay and shake a transform. The value routines come in two forms: one for
// the engine's coroutines (yielding null once per frame) and one for the
// coroutine scheduler kit (yielding the kit's one-frame value).

#include <memory>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/List.h"
#include "game/foundation/core/StaticHelpers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    // A factor on the routine's progress, read anew every step; null is 1.
    using PaceProvider = mrt::Delegate<float()>;

    // Where a routine of this file stands between its steps.
    struct RoutineStep
    {
        enum : int32_t
        {
            Finished = -1,
            NotStarted = 0,
            Running = 1,
        };
    };

    // The step of both value routines (a RoutineStep).
    struct TweenValueState
    {
        mrt::Ref<FloatAction> onValue;
        mrt::Ref<PaceProvider> pace;
        mrt::Ref<DoneAction> onDone;
        float from = 0.0f;
        float to = 0.0f;
        float duration = 0.0f;
        float progress = 0.0f;
        int32_t state = RoutineStep::NotStarted;
        bool disposed = false;

        // False when the routine has ended.
        bool Step();
        void Dispose();
    };

    // The engine-coroutine form.
    class TweenValueRoutine final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(TweenValueRoutine, mrt::Object)
    public:
        bool MoveNext() override { return tween.Step(); }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override;
        void Dispose() override { tween.Dispose(); }
        TweenValueState tween;
    };

    // The engine-coroutine wait: one nested TweenValue, then the end.
    class WaitScaledRoutine final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(WaitScaledRoutine, mrt::Object)
    public:
        bool MoveNext() override;
        mrt::Ref<mrt::Object> get_Current() override { return current; }
        void Reset() override;
        void Dispose() override { state = RoutineStep::Finished; }
        mrt::Ref<PaceProvider> pace;
        float duration = 0.0f;
        mrt::Ref<mrt::Object> current;
        int32_t state = RoutineStep::NotStarted;
    };

    // The kit form.
    class TweenValueOnSchedulerRoutine final : public corokit::ICoroutine
    {
    public:
        bool MoveNext() override;
        float get_Current() override { return current; }
        void Dispose() override { tween.Dispose(); }
        void Reset() override;
        TweenValueState tween;
        float current = 0.0f;
    };

    // The kit wait: a separate kit TweenValue, then waits until it is done.
    class WaitScaledOnSchedulerRoutine final : public corokit::ICoroutine
    {
    public:
        bool MoveNext() override;
        float get_Current() override { return current; }
        void Dispose() override { state = RoutineStep::Finished; }
        void Reset() override;
        mrt::Ref<PaceProvider> pace;
        float duration = 0.0f;
        corokit::CoroutineHandle tween;
        float current = 0.0f;
        int32_t state = RoutineStep::NotStarted;
    };

    // First action, a wait of the given seconds on the kit, then action.
    class DelayedSequence final : public corokit::ICoroutine
    {
    public:
        DelayedSequence(mrt::Ref<DoneAction> first, mrt::Ref<DoneAction> then, float seconds);
        bool MoveNext() override;
        float get_Current() override { return current; }
        void Dispose() override { state = RoutineStep::Finished; }
        void Reset() override;
        mrt::Ref<DoneAction> first;
        mrt::Ref<DoneAction> then;
        float seconds;
        float current = 0.0f;
        int32_t state = RoutineStep::NotStarted;
    };

    class TimedRoutines final : public mrt::Object
    {
        MRT_CLASS(TimedRoutines, mrt::Object)
    public:
        using TransformList = mrt::List<mrt::Ref<VezozEngine::Transform>>;

        static mrt::Ref<TweenValueRoutine> TweenValue(const mrt::Ref<FloatAction>& onValue, const mrt::Ref<PaceProvider>& pace,
                                                      const mrt::Ref<DoneAction>& onDone, float from, float to, float duration);
        static std::shared_ptr<TweenValueOnSchedulerRoutine> TweenValueOnScheduler(const mrt::Ref<FloatAction>& onValue,
                                                                                   const mrt::Ref<PaceProvider>& pace,
                                                                                   const mrt::Ref<DoneAction>& onDone, float from, float to,
                                                                                   float duration);
        static mrt::Ref<WaitScaledRoutine> WaitScaled(const mrt::Ref<PaceProvider>& pace, float duration);
        static std::shared_ptr<WaitScaledOnSchedulerRoutine> WaitScaledOnScheduler(const mrt::Ref<PaceProvider>& pace, float duration);
        // Starts a DelayedSequence on the kit.
        static corokit::CoroutineHandle RunWithDelay(const mrt::Ref<DoneAction>& first, const mrt::Ref<DoneAction>& then, float seconds);
        static std::shared_ptr<DelayedSequence> MakeDelayedSequence(const mrt::Ref<DoneAction>& first, const mrt::Ref<DoneAction>& then,
                                                                    float seconds);
        // Two swings of amplitude 10 along the local x axis on the kit. A
        // transform shakes once at a time; an inactive host starts nothing
        // (both give the invalid handle); a null host is a null-reference error.
        static corokit::CoroutineHandle Shake(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<VezozEngine::Transform>& target,
                                              float duration);
        // The transforms being shaken now.
        static const mrt::Ref<TransformList>& ShakingTransforms();

        static void Bind(mrt::ClassBuilder<TimedRoutines>& c);
    };

    void RegisterTimedRoutinesClasses(mrt::Assembly& assembly);
}
