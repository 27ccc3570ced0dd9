/*
 * Advances the delayed calls one step per MoveNext, with m_State going from 0 (not started)
 * through 1 (waiting) to 2 (done). A true result hands m_Current to the coroutine's runner as the
 * thing to wait for, and false ends the run. Each iterator enters state 2 before it invokes its
 * action, so a further MoveNext cannot invoke it again.
 */
#include "managed/common-framework/Flow/DelayedInvocation.h"

#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    void DelayedIteratorBase::Reset() { mrt::Throw<mrt::NotSupportedException>(); }

    bool FramesIterator::MoveNext()
    {
        if (m_State == 0)
            m_Counter = 0;
        else if (m_State == 1)
            ++m_Counter;
        else
            return false;
        // With m_Frames at 2, the calls see the counter at 0, 1 and 2: two waits, then the action
        // on the third call. Zero or a negative count runs the action on the first call.
        if (m_Counter >= m_Frames)
        {
            m_State = 2;
            m_Current = nullptr;
            CommonUtils::SafeInvoke(m_Action);
            return false;
        }
        m_State = 1;
        m_Current = nullptr;
        return true;
    }

    bool ScaledDelayIterator::MoveNext()
    {
        switch (m_State)
        {
        case 0:
            m_State = 1;
            m_Current = mrt::New<VezozEngine::WaitForSeconds>(m_Seconds);
            return true;
        case 1:
            m_State = 2;
            m_Current = nullptr;
            CommonUtils::SafeInvoke(m_Action);
            return false;
        default:
            return false;
        }
    }

    bool RealDelayIterator::MoveNext()
    {
        switch (m_State)
        {
        case 0:
            m_State = 1;
            m_Current = GUIHelper::WaitForRealSeconds(m_Seconds);
            return true;
        case 1:
            m_State = 2;
            m_Current = nullptr;
            CommonUtils::SafeInvoke(m_Action);
            return false;
        default:
            return false;
        }
    }

    bool ConditionIterator::MoveNext()
    {
        if (m_State != 0 && m_State != 1)
            return false;
        // States 0 and 1 share this test, so the condition is asked before the first wait and
        // again after each interval. A null condition counts as met.
        if (m_Condition && !m_Condition->Invoke())
        {
            m_State = 1;
            m_Current = GUIHelper::WaitForRealSeconds(m_PollInterval);
            return true;
        }
        m_State = 2;
        m_Current = nullptr;
        CommonUtils::SafeInvoke(m_Action);
        return false;
    }

    void RegisterDelayedInvocationClasses(mrt::Assembly& assembly)
    {
        constexpr const char* kNamespace = "TallowinCommonCore";
        // The base comes before its four iterators and carries both interfaces for them.
        assembly.Register<DelayedIteratorBase>(kNamespace, "DelayedIteratorBase").Implements<mrt::IEnumerator>().Implements<mrt::IDisposable>();
        assembly.Register<FramesIterator>(kNamespace, "FramesIterator");
        assembly.Register<ScaledDelayIterator>(kNamespace, "ScaledDelayIterator");
        assembly.Register<RealDelayIterator>(kNamespace, "RealDelayIterator");
        assembly.Register<ConditionIterator>(kNamespace, "ConditionIterator");
    }
}
