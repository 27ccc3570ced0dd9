#pragma once

// The raycasters that tell the event system which objects lie under a
// pointer, and the registry of the enabled ones.

#include <cstdint>
#include <vector>
#include <limits>

#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine
{
    class Camera;
}

namespace VezozEngine::UI
{
    class BaseRaycaster : public UIBehaviour
    {
        MRT_CLASS(BaseRaycaster, UIBehaviour)
    public:
        // Only appends: results carry this raycaster as module and the
        // list's count before the append as index.
        virtual void Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
        virtual mrt::Ref<Camera> get_eventCamera() = 0;
        [[deprecated("Please use sortOrderPriority and renderOrderPriority")]] virtual int32_t get_priority() { return 0; }
        virtual int32_t get_sortOrderPriority() { return std::numeric_limits<int32_t>::min(); }
        virtual int32_t get_renderOrderPriority() { return std::numeric_limits<int32_t>::min(); }

        void OnEnable() override;
        void OnDisable() override;
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<BaseRaycaster>& c);
    };

    class RaycasterManager final
    {
    public:
        static void AddRaycaster(const mrt::Ref<BaseRaycaster>& baseRaycaster);
        static const mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>& GetRaycasters();
        static void RemoveRaycasters(const mrt::Ref<BaseRaycaster>& baseRaycaster);
    };
}
