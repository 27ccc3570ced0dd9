/*
 * Splits each delayed call into a shared base, which holds the step number and the current wait
 * object, and a final class that adds the action and what to wait for. Constructing an iterator
 * only stores its arguments; the work starts with the first MoveNext. An iterator serves a single
 * run, so every delayed call needs a new one.
 */
#pragma once

// The iterators behind the application root's four delayed-invocation
// helpers: after a number of frames, after scaled or real seconds, and when a
// condition turns true. Each is a small state machine run as a coroutine of
// the root; none can be reset.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    using Condition = mrt::Delegate<bool()>;

    class DelayedIteratorBase : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(DelayedIteratorBase, mrt::Object)
    public:
        // Gives what the last MoveNext stored: a wait object, or null for a plain frame wait,
        // before the first step and after the end.
        mrt::Ref<mrt::Object> get_Current() override { return m_Current; }
        void Reset() override;
        // Leaves the state and the held action as they are, so disposing does not by itself stop a
        // later MoveNext from invoking the action.
        void Dispose() override {}

    protected:
        int32_t m_State = 0;
        mrt::Ref<mrt::Object> m_Current;
    };

    class FramesIterator final : public DelayedIteratorBase
    {
        MRT_CLASS(FramesIterator, DelayedIteratorBase)
    public:
        FramesIterator(int32_t frames, mrt::Ref<mrt::Action<>> action) : m_Frames(frames), m_Action(std::move(action)) {}
        bool MoveNext() override;

    private:
        // Completed frame waits; MoveNext sets it to 0 on the first step and adds one on each
        // later step.
        int32_t m_Counter = 0;
        int32_t m_Frames;
        mrt::Ref<mrt::Action<>> m_Action;
    };

    class ScaledDelayIterator final : public DelayedIteratorBase
    {
        MRT_CLASS(ScaledDelayIterator, DelayedIteratorBase)
    public:
        ScaledDelayIterator(float seconds, mrt::Ref<mrt::Action<>> action) : m_Seconds(seconds), m_Action(std::move(action)) {}
        bool MoveNext() override;

    private:
        float m_Seconds;
        mrt::Ref<mrt::Action<>> m_Action;
    };

    class RealDelayIterator final : public DelayedIteratorBase
    {
        MRT_CLASS(RealDelayIterator, DelayedIteratorBase)
    public:
        RealDelayIterator(float seconds, mrt::Ref<mrt::Action<>> action) : m_Seconds(seconds), m_Action(std::move(action)) {}
        bool MoveNext() override;

    private:
        float m_Seconds;
        mrt::Ref<mrt::Action<>> m_Action;
    };

    class ConditionIterator final : public DelayedIteratorBase
    {
        MRT_CLASS(ConditionIterator, DelayedIteratorBase)
    public:
        ConditionIterator(float pollInterval, mrt::Ref<Condition> condition, mrt::Ref<mrt::Action<>> action)
            : m_PollInterval(pollInterval), m_Condition(std::move(condition)), m_Action(std::move(action))
        {
        }
        bool MoveNext() override;

    private:
        // Real seconds between two checks, so the action can run up to about one interval after
        // the condition turns true.
        float m_PollInterval;
        mrt::Ref<Condition> m_Condition;
        mrt::Ref<mrt::Action<>> m_Action;
    };

    void RegisterDelayedInvocationClasses(mrt::Assembly& assembly);
}
