/*
 * Steps timed routines for two runners: the engine's coroutines and the coroutine scheduler kit.
 * TweenValueState holds the shared value logic, and both tween classes forward to it, differing
 * only in what they yield. The waits start such a tween without callbacks and end when they are
 * resumed after it. RunWithDelay and Shake install the kit's runner and then start their routine
 * on it. Shake also keeps a process-wide list of the transforms in motion.
 */
#include "game/foundation/core/TimedRoutines.h"

#include <memory>

#include "game/foundation/core/CoroutineKitRunner.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Vector.h"
#include "Platform/Coroutines/CoroutineScheduler.h"

namespace Game
{
    namespace
    {
        [[noreturn]] void RefuseReset() { mrt::Throw<mrt::NotSupportedException>("Specified method is not supported."); }

        TweenValueState MakeTween(const mrt::Ref<FloatAction>& onValue, const mrt::Ref<PaceProvider>& pace, const mrt::Ref<DoneAction>& onDone,
                                  float from, float to, float duration)
        {
            TweenValueState t;
            t.onValue = onValue;
            t.pace = pace;
            t.onDone = onDone;
            t.from = from;
            t.to = to;
            t.duration = duration;
            return t;
        }
    }

    // Advances by one frame, starting with the very first call. The end is tested at the start of
    // the following call, so the last value stays for one step before onDone runs. With a duration
    // of 1, a frame time of 0.25 and no pace, four calls report progress 0.25 to 1 and the fifth
    // runs onDone and returns false.
    bool TweenValueState::Step()
    {
        if (state == RoutineStep::NotStarted)
            progress = 0.0f;
        else if (state == RoutineStep::Running)
        {
            // The negated test also ends the routine when progress is not a number, as after a
            // zero frame time over a zero duration; progress >= 1 would let it run on forever.
            if (!(progress < 1.0f))
            {
                if (onDone)
                    onDone->Invoke();
                state = RoutineStep::Finished;
                return false;
            }
        }
        else
            return false;
        // Asked anew each step, so a pace of 0 holds the value, 2 doubles the speed and a negative
        // one moves it back.
        float factor = pace ? pace->Invoke() : 1.0f;
        // Progress is not clamped here: steps of 0.3 reach 1.2 on the fourth call, and that is
        // what Lerp receives.
        progress += VezozEngine::Time::get_deltaTime() / duration * factor;
        if (onValue)
            onValue->Invoke(VezozEngine::Mathf::Lerp(from, to, progress));
        // The pace or value callback may have disposed this routine during the step. Setting
        // Running then would bring it back to life; this way the step still returns true and the
        // next one ends.
        if (!disposed)
            state = RoutineStep::Running;
        return true;
    }

    // Ends the routine without calling onDone, which is reserved for reaching the end.
    void TweenValueState::Dispose()
    {
        disposed = true;
        state = RoutineStep::Finished;
    }

    void TweenValueRoutine::Reset() { RefuseReset(); }

    // Counts no time itself. The first call yields a nested tween, and the second ends the wait,
    // so the runner must resume this routine only after the nested one is done.
    bool WaitScaledRoutine::MoveNext()
    {
        if (state == RoutineStep::NotStarted)
        {
            current = TimedRoutines::TweenValue(nullptr, pace, nullptr, 0.0f, 1.0f, duration);
            state = RoutineStep::Running;
            return true;
        }
        state = RoutineStep::Finished;
        current = nullptr;
        return false;
    }

    void WaitScaledRoutine::Reset() { RefuseReset(); }

    bool TweenValueOnSchedulerRoutine::MoveNext()
    {
        if (!tween.Step())
            return false;
        // Set after a successful step, so the scheduler comes back in the next frame.
        current = corokit::CoroutineScheduler::WaitForOneFrame;
        return true;
    }

    void TweenValueOnSchedulerRoutine::Reset() { RefuseReset(); }

    bool WaitScaledOnSchedulerRoutine::MoveNext()
    {
        if (state == RoutineStep::NotStarted)
        {
            // The tween runs as a coroutine of its own, and its handle is what the wait below is
            // tied to. Both callbacks are null, so it only measures time at the given pace.
            tween = corokit::CoroutineScheduler::Run(TimedRoutines::TweenValueOnScheduler(nullptr, pace, nullptr, 0.0f, 1.0f, duration));
            current = corokit::CoroutineScheduler::WaitUntilDone(tween);
            state = RoutineStep::Running;
            return true;
        }
        // Being resumed means the tween is over, so no further check is made.
        state = RoutineStep::Finished;
        return false;
    }

    void WaitScaledOnSchedulerRoutine::Reset() { RefuseReset(); }

    DelayedSequence::DelayedSequence(mrt::Ref<DoneAction> first_, mrt::Ref<DoneAction> then_, float seconds_)
        : first(std::move(first_)), then(std::move(then_)), seconds(seconds_)
    {
    }

    // The first call runs the first action at once and yields the delay; the second runs the other
    // action and ends. If the sequence is disposed during the delay, the second action does not
    // run.
    bool DelayedSequence::MoveNext()
    {
        if (state == RoutineStep::NotStarted)
        {
            if (first)
                first->Invoke();
            current = corokit::CoroutineScheduler::WaitForSeconds(seconds);
            state = RoutineStep::Running;
            return true;
        }
        if (state == RoutineStep::Running)
        {
            // Marked finished before the action runs, so a nested call to MoveNext from inside it
            // cannot run it twice.
            state = RoutineStep::Finished;
            if (then)
                then->Invoke();
        }
        return false;
    }

    void DelayedSequence::Reset() { RefuseReset(); }

    mrt::Ref<TweenValueRoutine> TimedRoutines::TweenValue(const mrt::Ref<FloatAction>& onValue, const mrt::Ref<PaceProvider>& pace,
                                                          const mrt::Ref<DoneAction>& onDone, float from, float to, float duration)
    {
        mrt::Ref<TweenValueRoutine> routine = mrt::New<TweenValueRoutine>();
        routine->tween = MakeTween(onValue, pace, onDone, from, to, duration);
        return routine;
    }

    std::shared_ptr<TweenValueOnSchedulerRoutine> TimedRoutines::TweenValueOnScheduler(const mrt::Ref<FloatAction>& onValue,
                                                                                       const mrt::Ref<PaceProvider>& pace,
                                                                                       const mrt::Ref<DoneAction>& onDone, float from,
                                                                                       float to, float duration)
    {
        auto routine = std::make_shared<TweenValueOnSchedulerRoutine>();
        routine->tween = MakeTween(onValue, pace, onDone, from, to, duration);
        return routine;
    }

    mrt::Ref<WaitScaledRoutine> TimedRoutines::WaitScaled(const mrt::Ref<PaceProvider>& pace, float duration)
    {
        mrt::Ref<WaitScaledRoutine> routine = mrt::New<WaitScaledRoutine>();
        routine->pace = pace;
        routine->duration = duration;
        return routine;
    }

    std::shared_ptr<WaitScaledOnSchedulerRoutine> TimedRoutines::WaitScaledOnScheduler(const mrt::Ref<PaceProvider>& pace, float duration)
    {
        auto routine = std::make_shared<WaitScaledOnSchedulerRoutine>();
        routine->pace = pace;
        routine->duration = duration;
        return routine;
    }

    std::shared_ptr<DelayedSequence> TimedRoutines::MakeDelayedSequence(const mrt::Ref<DoneAction>& first, const mrt::Ref<DoneAction>& then,
                                                                        float seconds)
    {
        return std::make_shared<DelayedSequence>(first, then, seconds);
    }

    corokit::CoroutineHandle TimedRoutines::RunWithDelay(const mrt::Ref<DoneAction>& first, const mrt::Ref<DoneAction>& then, float seconds)
    {
        CoroutineKitRunner::Install();
        return corokit::CoroutineScheduler::Run(MakeDelayedSequence(first, then, seconds));
    }

    const mrt::Ref<TimedRoutines::TransformList>& TimedRoutines::ShakingTransforms()
    {
        // Created on first use and deliberately kept out of static destruction by the pointer, so
        // each call returns the same list, even late in shutdown.
        static const mrt::Ref<TransformList>* s_Shaking = new mrt::Ref<TransformList>(mrt::New<TransformList>());
        return *s_Shaking;
    }

    corokit::CoroutineHandle TimedRoutines::Shake(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<VezozEngine::Transform>& target,
                                                  float duration)
    {
        const mrt::Ref<TransformList>& shaking = ShakingTransforms();
        // A second shake would take the displaced position as its resting place and leave the
        // transform there.
        if (shaking->Contains(target))
            return {};
        // Tested before the transform joins the list, so a refused start does not block later
        // ones.
        if (!host->get_isActiveAndEnabled())
            return {};
        shaking->Add(target);
        VezozEngine::Vector3 rest = target->get_localPosition();
        auto swing = FloatAction::FromCallable([target, rest](float t) {
            // The sine passes through two full periods as t goes from 0 to 1: t = 0.125 gives +10
            // and t = 0.375 gives -10.
            float offset = 10.0f * VezozEngine::Mathf::Sin(4.0f * VezozEngine::Mathf::PI * t);
            // Offsets are taken from the saved position, not the current one, so they do not add
            // up from step to step.
            target->set_localPosition(VezozEngine::Vector3(rest.x + offset, rest.y, rest.z));
        });
        // Restores the exact resting position and then frees the transform for another shake.
        // Until this runs, further shakes of it are refused.
        auto settle = DoneAction::FromCallable([target, rest]() {
            target->set_localPosition(rest);
            ShakingTransforms()->Remove(target);
        });
        CoroutineKitRunner::Install();
        return corokit::CoroutineScheduler::Run(StaticHelpers::Tween(swing, settle, 0.0f, 1.0f, duration, 0.0f));
    }

    void TimedRoutines::Bind(mrt::ClassBuilder<TimedRoutines>&) {}

    void RegisterTimedRoutinesClasses(mrt::Assembly& assembly)
    {
        assembly.Register<TimedRoutines>("Game", "TimedRoutines");
        // The managed routines are registered with their interfaces. The kit forms derive from
        // corokit::ICoroutine instead of mrt::Object and have no entry here.
        assembly.Register<TweenValueRoutine>("Game", "TimedRoutines/TweenValueRoutine").Implements<mrt::IEnumerator>().Implements<mrt::IDisposable>();
        assembly.Register<WaitScaledRoutine>("Game", "TimedRoutines/WaitScaledRoutine").Implements<mrt::IEnumerator>().Implements<mrt::IDisposable>();
    }
}
