/*
 * Gives scripts the engine's clock by handing each static accessor on to the internal call slot of
 * the same name. Nothing is cached or computed here, and set_timeScale is the one accessor that
 * changes engine state. Bind publishes the accessors under their script names, and
 * RegisterTimeClasses adds the class to the core module.
 */
#include "managed/engine/Application/Time.h"

// Names the list for InternalCallSlots.h, so it has to stand before that include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Time.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    float Time::get_time() { return icall::Time::get_time(); }
    float Time::get_deltaTime() { return icall::Time::get_deltaTime(); }
    float Time::get_unscaledTime() { return icall::Time::get_unscaledTime(); }
    float Time::get_unscaledDeltaTime() { return icall::Time::get_unscaledDeltaTime(); }
    float Time::get_maximumDeltaTime() { return icall::Time::get_maximumDeltaTime(); }
    float Time::get_timeScale() { return icall::Time::get_timeScale(); }
    // Passed on without a range check: after a refused value, get_timeScale still reports the
    // previous scale.
    void Time::set_timeScale(float value) { icall::Time::set_timeScale(value); }
    int32_t Time::get_frameCount() { return icall::Time::get_frameCount(); }
    float Time::get_realtimeSinceStartup() { return icall::Time::get_realtimeSinceStartup(); }

    void Time::Bind(mrt::ClassBuilder<Time>& c)
    {
        c.Method("get_time", &Time::get_time);
        c.Method("get_deltaTime", &Time::get_deltaTime);
        c.Method("get_unscaledTime", &Time::get_unscaledTime);
        c.Method("get_unscaledDeltaTime", &Time::get_unscaledDeltaTime);
        c.Method("get_maximumDeltaTime", &Time::get_maximumDeltaTime);
        c.Method("get_timeScale", &Time::get_timeScale);
        c.Method("set_timeScale", &Time::set_timeScale);
        c.Method("get_frameCount", &Time::get_frameCount);
        c.Method("get_realtimeSinceStartup", &Time::get_realtimeSinceStartup);
    }

    void RegisterTimeClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Time>("VezozEngine", "Time");
    }
}
