/*
 * Carries state changes from the engine to managed code. The engine hands SendEvents a raw block
 * of events; each one is copied out and passed to the group's callback. Dispose has the engine
 * release its side and then clears m_Ptr, and the destructor reads that same pointer to tell a
 * disposed group from a forgotten one.
 */
#include "managed/engine/Scripting/CullingGroup.h"

#include <cstring>

#define MRT_ICALL_LIST "managed/engine/InternalCalls/CullingGroup.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        [[noreturn]] void ThrowNullReference()
        {
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        }
    }

    void CullingGroupEvent::Bind(mrt::ClassBuilder<CullingGroupEvent>& c)
    {
        c.Field("m_Index", &CullingGroupEvent::m_Index);
        c.Field("m_PrevState", &CullingGroupEvent::m_PrevState);
        c.Field("m_ThisState", &CullingGroupEvent::m_ThisState);
    }

    CullingGroup::~CullingGroup()
    {
        // A group that was never disposed: the engine reports it.
        if (m_Ptr != nullptr)
            icall::CullingGroup::FinalizerFailure(this);
    }

    void CullingGroup::Dispose()
    {
        // The engine call comes first because the engine keeps its group in m_Ptr; with the
        // pointer already cleared it would have nothing to release.
        icall::CullingGroup::DisposeInternal(this);
        m_Ptr = nullptr;
    }

    void CullingGroup::SendEvents(mrt::Ref<CullingGroup> group, void* eventsPtr, int32_t count)
    {
        if (!group)
            ThrowNullReference();
        // Without a callback at the start the batch is dropped quietly; a callback that vanishes
        // later in the loop raises instead.
        if (!group->m_OnStateChanged || count <= 0)
            return;
        const char* events = static_cast<const char*>(eventsPtr);
        for (int32_t i = 0; i < count; ++i)
        {
            // The callback may clear itself; the rest of the batch is not delivered then.
            mrt::Ref<StateChanged> callback = group->m_OnStateChanged;
            if (!callback)
                ThrowNullReference();
            CullingGroupEvent e;
            // The block is untyped, so each event is copied by bytes. Events are 8 bytes apart:
            // event 2 is read from offset 16.
            std::memcpy(&e, events + sizeof(CullingGroupEvent) * static_cast<size_t>(i), sizeof e);
            callback->Invoke(e);
        }
    }

    void CullingGroup::Bind(mrt::ClassBuilder<CullingGroup>& c)
    {
        c.Field("m_Ptr", &CullingGroup::m_Ptr);
        c.Method("Dispose", &CullingGroup::Dispose);
        c.Method("get_onStateChanged", &CullingGroup::get_onStateChanged);
        c.Method("set_onStateChanged", &CullingGroup::set_onStateChanged);
        c.Method("SendEvents", &CullingGroup::SendEvents);
    }

    void RegisterCullingGroupClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<CullingGroupEvent>("VezozEngine", "CullingGroupEvent");
        coreModule.Register<CullingGroup>("VezozEngine", "CullingGroup");
    }
}
