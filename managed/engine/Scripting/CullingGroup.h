#pragma once

// The managed handle of a native culling group. The engine reports
// visibility changes through SendEvents, which forwards each to the group's
// callback.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // One visibility change, filled by the engine.
    struct CullingGroupEvent
    {
        int32_t m_Index;
        uint8_t m_PrevState;
        uint8_t m_ThisState;
        uint8_t m_Padding[2];
        static void Bind(mrt::ClassBuilder<CullingGroupEvent>& c);
    };
    static_assert(sizeof(CullingGroupEvent) == 8);

    class CullingGroup final : public mrt::Object
    {
        MRT_CLASS(CullingGroup, mrt::Object)
    public:
        using StateChanged = mrt::Delegate<void(CullingGroupEvent)>;

        ~CullingGroup() override;
        void Dispose();
        mrt::Ref<StateChanged> get_onStateChanged() const { return m_OnStateChanged; }
        void set_onStateChanged(mrt::Ref<StateChanged> value) { m_OnStateChanged = std::move(value); }
        // Raises NullReferenceException for a null group, and when the
        // callback was cleared while an earlier event of the batch ran.
        static void SendEvents(mrt::Ref<CullingGroup> group, void* eventsPtr, int32_t count);
        static void Bind(mrt::ClassBuilder<CullingGroup>& c);

        // Must stay the first field: the engine stores its group here; 0 after Dispose.
        void* m_Ptr = nullptr;

    private:
        mrt::Ref<StateChanged> m_OnStateChanged;
    };

    void RegisterCullingGroupClasses(mrt::Assembly& coreModule);
}
