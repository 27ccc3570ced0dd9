/*
 * Implements the real-time wait and binds the yield classes for reflection. MoveNext forwards to
 * get_keepWaiting, which starts a wait, checks it and ends it, with m_WaitUntilTime as the only
 * state between calls.
 */
#include "managed/engine/Scripting/CustomYieldInstruction.h"

#include "managed/engine/Application/Time.h"

namespace VezozEngine
{
    void CustomYieldInstruction::Bind(mrt::ClassBuilder<CustomYieldInstruction>& c)
    {
        c.Implements<mrt::IEnumerator>();
        c.Method("get_keepWaiting", &CustomYieldInstruction::get_keepWaiting);
        c.Method("MoveNext", &CustomYieldInstruction::MoveNext);
        c.Method("get_Current", &CustomYieldInstruction::get_Current);
        c.Method("Reset", &CustomYieldInstruction::Reset);
    }

    bool WaitForSecondsRealtime::get_keepWaiting()
    {
        // A negative end time means no wait is running, so the first question fixes it. With a
        // wait time of 2 asked at 10.0 it becomes 12.0: at 11.9 the answer is true, at 12.0 it is
        // false.
        if (m_WaitUntilTime < 0.0f)
            m_WaitUntilTime = Time::get_realtimeSinceStartup() + m_WaitTime;
        const bool waiting = Time::get_realtimeSinceStartup() < m_WaitUntilTime;
        // Going back to idle lets the same object be yielded again with a fresh end time.
        if (!waiting)
            m_WaitUntilTime = -1.0f;
        return waiting;
    }

    void WaitForSecondsRealtime::Bind(mrt::ClassBuilder<WaitForSecondsRealtime>& c)
    {
        c.Field("m_WaitTime", &WaitForSecondsRealtime::m_WaitTime).Private();
        c.Field("m_WaitUntilTime", &WaitForSecondsRealtime::m_WaitUntilTime).Private();
        c.Method("get_waitTime", &WaitForSecondsRealtime::get_waitTime);
        c.Method("set_waitTime", &WaitForSecondsRealtime::set_waitTime);
        c.Method("get_keepWaiting", &WaitForSecondsRealtime::get_keepWaiting);
    }

    void RegisterCustomYieldInstructionClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<CustomYieldInstruction>("VezozEngine", "CustomYieldInstruction");
        coreModule.Register<WaitForSecondsRealtime>("VezozEngine", "WaitForSecondsRealtime");
    }
}
