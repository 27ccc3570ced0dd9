#pragma once

// The base of every input module: the event system on the same object
// chooses one module each frame and lets it process input. The base keeps
// the reusable records, the input source and the hover walk that sends
// pointer enter and exit along the hierarchy.

#include <cstdint>
#include <vector>

#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    class EventSystem;

    class BaseInputModule : public UIBehaviour
    {
        MRT_CLASS(BaseInputModule, UIBehaviour)
    public:
        BaseInputModule();
        ~BaseInputModule() override;

        virtual void Process() = 0;
        // The reused navigation record, reset and filled.
        virtual mrt::Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
        // The reused base record, reset.
        virtual mrt::Ref<BaseEventData> GetBaseEventData();
        virtual bool IsPointerOverGameObject(int32_t /*pointerId*/) { return false; }
        virtual bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
        virtual void DeactivateModule() {}
        virtual void ActivateModule() {}
        virtual void UpdateModule() {}
        virtual bool IsModuleSupported() { return true; }

        // The override while it exists, else the default source: the first
        // component on this object that is exactly a BaseInput, or one added.
        mrt::Ref<BaseInput> get_input();
        mrt::Ref<BaseInput> get_inputOverride() const { return m_InputOverride; }
        void set_inputOverride(const mrt::Ref<BaseInput>& value) { m_InputOverride = value; }
        mrt::Ref<EventSystem> get_eventSystem() const;

        void OnEnable() override;
        void OnDisable() override;

        static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
        static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
        static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
        static mrt::Ref<GameObject> FindCommonRoot(const mrt::Ref<GameObject>& g1, const mrt::Ref<GameObject>& g2);

        // Keeps pointerEnter and hovered consistent with the new target and
        // sends exit and enter to the objects that left or joined the hover.
        void HandlePointerExitAndEnter(const mrt::Ref<PointerEventData>& currentPointerData, const mrt::Ref<GameObject>& newEnterTarget);

        static void Bind(mrt::ClassBuilder<BaseInputModule>& c);

    protected:
        std::vector<RaycastResult> m_RaycastResultCache;

    private:
        mrt::Ref<AxisEventData> m_AxisEventData;
        mrt::Ref<EventSystem> m_EventSystem;
        mrt::Ref<BaseEventData> m_BaseEventData;
        mrt::Ref<BaseInput> m_InputOverride;
        mrt::Ref<BaseInput> m_DefaultInput;
    };
}
