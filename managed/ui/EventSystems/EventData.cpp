/*
 * Implements the raycast hit record and the event records built around it. A hit counts as valid
 * only while both its raycaster module and its object are alive, and the text and camera getters
 * check the module before they call into it. Base records store no selection or input module: they
 * pass such requests on to their event system. Pointer records add two hits, the current one and
 * that of the press, and remember the pressed object before the present one.
 */
#include "managed/ui/EventSystems/EventData.h"

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace VezozEngine::UI
{
    namespace
    {
        mrt::Ref<mrt::String> TextOf(const mrt::Ref<mrt::Object>& o) { return o ? o->ToString() : mrt::Str(""); }

        // Serves both camera getters of the pointer record. Only the module is tested, so a hit
        // whose object is gone still yields its camera.
        mrt::Ref<Camera> EventCameraOf(const RaycastResult& raycast)
        {
            return Alive(raycast.module) ? raycast.module->get_eventCamera() : nullptr;
        }
    }

    RaycastResult::RaycastResult() = default;
    RaycastResult::~RaycastResult() = default;
    RaycastResult::RaycastResult(const RaycastResult& other) = default;
    // Being noexcept lets a std::vector of hits move its elements when it grows; without it the
    // vector would copy them.
    RaycastResult::RaycastResult(RaycastResult&& other) noexcept = default;
    RaycastResult& RaycastResult::operator=(const RaycastResult& other) = default;
    RaycastResult& RaycastResult::operator=(RaycastResult&& other) noexcept = default;

    // Destroying either side makes a stored hit invalid without a call to Clear, so ask again
    // after other code has run.
    bool RaycastResult::get_isValid() const { return Alive(module) && Alive(m_GameObject); }

    void RaycastResult::Clear()
    {
        // Dropping the two references is what makes get_isValid false. The normal goes back to (0,
        // 1, 0), not to zero, so it keeps unit length.
        m_GameObject = nullptr;
        module = nullptr;
        distance = 0.0f;
        index = 0.0f;
        depth = 0;
        sortingLayer = 0;
        sortingOrder = 0;
        worldNormal = Vector3(0.0f, 1.0f, 0.0f);
        worldPosition = Vector3(0.0f, 0.0f, 0.0f);
        screenPosition = Vector2(0.0f, 0.0f);
    }

    mrt::Ref<mrt::String> RaycastResult::ToString() const
    {
        // The calls on module below have no test of their own, so this one must stay ahead of
        // them.
        if (!get_isValid())
            return mrt::Str("");
        return mrt::Format(u"Name: {0}\neventCamera: {1}\nsortOrderPriority: {2}\nrenderOrderPriority: {3}\nmodule: {4}\ndistance: {5}\n"
                           u"index: {6}\ndepth: {7}\nworldNormal: {8}\nworldPosition: {9}\nscreenPosition: {10}\nmodule.sortOrderPriority: {11}\n"
                           u"module.renderOrderPriority: {12}\nsortingLayer: {13}\nsortingOrder: {14}",
                           TextOf(m_GameObject), TextOf(module->get_eventCamera()), module->get_sortOrderPriority(),
                           module->get_renderOrderPriority(), TextOf(module), distance, index, depth, worldNormal.ToString(),
                           worldPosition.ToString(), screenPosition.ToString(), module->get_sortOrderPriority(), module->get_renderOrderPriority(),
                           sortingLayer, sortingOrder);
    }



    BaseEventData::BaseEventData(mrt::Ref<EventSystem> eventSystem) : m_EventSystem(eventSystem) {}
    BaseEventData::~BaseEventData() = default;

    AxisEventData::AxisEventData(mrt::Ref<EventSystem> eventSystem) : BaseEventData(std::move(eventSystem)) {}
    AxisEventData::~AxisEventData() = default;
    PointerEventData::~PointerEventData() = default;

    // This and the two selection accessors need an event system that still exists, as the record
    // holds it only weakly.
    mrt::Ref<BaseInputModule> BaseEventData::get_currentInputModule() { return m_EventSystem.Lock()->get_currentInputModule(); }
    mrt::Ref<GameObject> BaseEventData::get_selectedObject() { return m_EventSystem.Lock()->get_currentSelectedGameObject(); }
    void BaseEventData::set_selectedObject(const mrt::Ref<GameObject>& value)
    {
        // The record passes itself on, so the deselect and select handlers both receive this same
        // object.
        m_EventSystem.Lock()->SetSelectedGameObject(value, mrt::RefTo(this));
    }



    PointerEventData::PointerEventData(mrt::Ref<EventSystem> eventSystem)
        : BaseEventData(std::move(eventSystem)), hovered(mrt::New<mrt::List<mrt::Ref<GameObject>>>())
    {
    }

    void PointerEventData::set_pointerPress(const mrt::Ref<GameObject>& value)
    {
        // Storing the same object again must not touch the history. After A then B, lastPress is
        // A; B again leaves it at A; null then makes it B.
        if (m_PointerPress == value)
            return;
        m_LastPress = m_PointerPress;
        m_PointerPress = value;
    }

    mrt::Ref<Camera> PointerEventData::get_enterEventCamera() const { return EventCameraOf(pointerCurrentRaycast); }
    mrt::Ref<Camera> PointerEventData::get_pressEventCamera() const { return EventCameraOf(pointerPressRaycast); }

    mrt::Ref<mrt::String> PointerEventData::ToString() const
    {
        return mrt::Format(u"<b>Position</b>: {0}\n<b>delta</b>: {1}\n<b>eligibleForClick</b>: {2}\n<b>pointerEnter</b>: {3}\n"
                           u"<b>pointerPress</b>: {4}\n<b>lastPointerPress</b>: {5}\n<b>pointerDrag</b>: {6}\n<b>Use Drag Threshold</b>: {7}\n"
                           u"<b>Current Raycast:</b>\n{8}\n<b>Press Raycast:</b>\n{9}\n",
                           position.ToString(), delta.ToString(), eligibleForClick, TextOf(pointerEnter), TextOf(m_PointerPress),
                           TextOf(m_LastPress), TextOf(pointerDrag), useDragThreshold, pointerCurrentRaycast.ToString(),
                           pointerPressRaycast.ToString());
    }

}
