#pragma once

// The component that coordinates the UI events of a scene: the first
// enabled event system is the current one; it owns the selection, picks
// the input module that processes input each frame and orders the hits of
// all raycasters. Main thread only.

#include <cstdint>
#include <vector>

#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    class EventSystem : public UIBehaviour
    {
        MRT_CLASS(EventSystem, UIBehaviour)
    public:
        EventSystem();

        static mrt::Ref<EventSystem> get_current();
        // Moves an enabled system to the front; any other is ignored.
        static void set_current(const mrt::Ref<EventSystem>& value);

        bool get_sendNavigationEvents() const { return m_sendNavigationEvents; }
        void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
        int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
        void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
        mrt::Ref<BaseInputModule> get_currentInputModule() const { return m_CurrentInputModule; }
        mrt::Ref<GameObject> get_firstSelectedGameObject() const { return m_FirstSelected; }
        void set_firstSelectedGameObject(const mrt::Ref<GameObject>& value) { m_FirstSelected = value; }
        mrt::Ref<GameObject> get_currentSelectedGameObject() const { return m_CurrentSelected; }
        [[deprecated("lastSelectedGameObject is no longer supported")]] mrt::Ref<GameObject> get_lastSelectedGameObject() const { return nullptr; }
        bool get_isFocused() const { return m_HasFocus; }
        bool get_alreadySelecting() const { return m_SelectionGuard; }

        // The active input modules on this object, in component order.
        void UpdateModules();
        void SetSelectedGameObject(const mrt::Ref<GameObject>& selected, const mrt::Ref<BaseEventData>& pointer);
        void SetSelectedGameObject(const mrt::Ref<GameObject>& selected);
        // Every hit of every active raycaster, ordered by RaycastComparer.
        void RaycastAll(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults);
        bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
        bool IsPointerOverGameObject(int32_t pointerId);

        // Negative when lhs comes first.
        static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

        void OnEnable() override;
        void OnDisable() override;
        void Update();
        void OnApplicationFocus(bool hasFocus) { m_HasFocus = hasFocus; }

        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<EventSystem>& c);

    private:
        void TickModules();
        void ChangeEventModule(const mrt::Ref<BaseInputModule>& module);
        mrt::Ref<BaseEventData> get_baseEventDataCache();

        mrt::Ref<mrt::List<mrt::Ref<BaseInputModule>>> m_SystemInputModules;
        mrt::Ref<BaseInputModule> m_CurrentInputModule;
        mrt::Ref<GameObject> m_FirstSelected;
        bool m_sendNavigationEvents = true;
        int32_t m_DragThreshold = 10;
        mrt::Ref<GameObject> m_CurrentSelected;
        bool m_HasFocus = true;
        bool m_SelectionGuard = false;
        mrt::Ref<BaseEventData> m_DummyData;
    };

    // The UI event classes, parents first, into the UI package's assembly.
    void RegisterEventSystemClasses(mrt::Assembly& ui);
}
