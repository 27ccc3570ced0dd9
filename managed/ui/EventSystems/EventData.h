/*
 * Carries the state of an event from the sender to its handlers. Each record reaches the selection
 * and the current input module through its event system, so these are read live and not copied.
 * The used flag is shared by all record kinds through the common base. Navigation records add a
 * vector and a direction, while pointer records add press, drag, hover and scroll state with two
 * raycast hits.
 */
#pragma once

// The records that travel with UI events: the base record with its used
// flag and event system, the navigation record and the pointer record that
// keeps one pointer's state from frame to frame.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/EventSystems/RaycastResult.h"

namespace VezozEngine
{
    class Camera;
}

namespace VezozEngine::UI
{
    // Only declared, because EventSystem.h includes this header and an include back would be
    // circular.
    class EventSystem;
    class BaseInputModule;

    // Zero means Left, not "no move", so a direction has to start explicitly at None, as m_MoveDir
    // does.
    enum class MoveDirection : int32_t
    {
        Left = 0,
        Up = 1,
        Right = 2,
        Down = 3,
        None = 4,
    };

    // The flag only informs: nothing in these classes stops delivery once Use was called. A record
    // that is sent again still reads as used until Reset clears it.
    class AbstractEventData : public mrt::Object
    {
        MRT_CLASS(AbstractEventData, mrt::Object)
    public:
        virtual void Reset() { m_Used = false; }
        virtual void Use() { m_Used = true; }
        virtual bool get_used() { return m_Used; }

    protected:
        bool m_Used = false;
    };

    class BaseEventData : public AbstractEventData
    {
        MRT_CLASS(BaseEventData, AbstractEventData)
    public:
        // With the default null there is no system to forward to, so the selection and input
        // module accessors need a record built with one.
        explicit BaseEventData(mrt::Ref<EventSystem> eventSystem = nullptr);
        ~BaseEventData() override;

        mrt::Ref<BaseInputModule> get_currentInputModule();
        mrt::Ref<GameObject> get_selectedObject();
        // Selects through the event system, with this record.
        void set_selectedObject(const mrt::Ref<GameObject>& value);

    private:
        // Weak: the event system keeps its records (and its input modules
        // theirs), so a strong hold back would keep it alive as a cycle.
        mrt::WeakRef<EventSystem> m_EventSystem;
    };

    // Vector and direction are set separately and neither is derived from the other; whoever fills
    // the record must keep them consistent.
    class AxisEventData : public BaseEventData
    {
        MRT_CLASS(AxisEventData, BaseEventData)
    public:
        explicit AxisEventData(mrt::Ref<EventSystem> eventSystem = nullptr);
        ~AxisEventData() override;

        Vector2 get_moveVector() const { return m_MoveVector; }
        void set_moveVector(Vector2 value) { m_MoveVector = value; }
        MoveDirection get_moveDir() const { return m_MoveDir; }
        void set_moveDir(MoveDirection value) { m_MoveDir = value; }

    private:
        Vector2 m_MoveVector{0.0f, 0.0f};
        MoveDirection m_MoveDir = MoveDirection::None;
    };

    class PointerEventData : public BaseEventData
    {
        MRT_CLASS(PointerEventData, BaseEventData)
    public:
        enum class InputButton : int32_t
        {
            Left = 0,
            Right = 1,
            Middle = 2,
        };
        // A press and its release can fall within one frame, so that case has its own value;
        // Pressed or Released alone would lose half of a fast click.
        enum class FramePressState : int32_t
        {
            Pressed = 0,
            Released = 1,
            PressedAndReleased = 2,
            NotChanged = 3,
        };

        explicit PointerEventData(mrt::Ref<EventSystem> eventSystem = nullptr);
        ~PointerEventData() override;

        mrt::Ref<GameObject> pointerEnter;
        // A plain field: writing it leaves the pointerPress history alone.
        mrt::Ref<GameObject> rawPointerPress;
        mrt::Ref<GameObject> pointerDrag;
        // Source of get_enterEventCamera, while pointerPressRaycast is the source of
        // get_pressEventCamera. The two may differ once the pointer has moved since the press.
        RaycastResult pointerCurrentRaycast;
        RaycastResult pointerPressRaycast;
        mrt::Ref<mrt::List<mrt::Ref<GameObject>>> hovered;
        bool eligibleForClick = false;
        // The same value that EventSystem::IsPointerOverGameObject uses when called without an id.
        int32_t pointerId = -1;
        Vector2 position{0.0f, 0.0f};
        Vector2 delta{0.0f, 0.0f};
        Vector2 pressPosition{0.0f, 0.0f};
        float clickTime = 0.0f;
        int32_t clickCount = 0;
        Vector2 scrollDelta{0.0f, 0.0f};
        bool useDragThreshold = true;
        bool dragging = false;
        InputButton button = InputButton::Left;

        mrt::Ref<GameObject> get_pointerPress() const { return m_PointerPress; }
        // A new object moves the stored one to lastPress.
        void set_pointerPress(const mrt::Ref<GameObject>& value);
        mrt::Ref<GameObject> get_lastPress() const { return m_LastPress; }
        // Overwrites the history directly; the next change of pointerPress replaces it again.
        void set_lastPress(const mrt::Ref<GameObject>& value) { m_LastPress = value; }

        // The deprecated pair has storage of its own: setting it does not alter the raycasts, and
        // new raycasts do not show up in it.
        [[deprecated("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]]
        Vector3 get_worldPosition() const { return m_WorldPosition; }
        [[deprecated("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]]
        void set_worldPosition(Vector3 value) { m_WorldPosition = value; }
        [[deprecated("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]]
        Vector3 get_worldNormal() const { return m_WorldNormal; }
        [[deprecated("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]]
        void set_worldNormal(Vector3 value) { m_WorldNormal = value; }

        // There is no dead zone or drag threshold here: a delta of (0, 0.5) gives 0.25 and counts
        // as moving. The squared length saves a square root.
        bool IsPointerMoving() const { return delta.get_sqrMagnitude() > 0.0f; }
        bool IsScrolling() const { return scrollDelta.get_sqrMagnitude() > 0.0f; }
        // The event camera of the raycast's module; null without a module.
        mrt::Ref<Camera> get_enterEventCamera() const;
        mrt::Ref<Camera> get_pressEventCamera() const;

        mrt::Ref<mrt::String> ToString() const override;

    private:
        mrt::Ref<GameObject> m_PointerPress;
        mrt::Ref<GameObject> m_LastPress;
        Vector3 m_WorldPosition{0.0f, 0.0f, 0.0f};
        Vector3 m_WorldNormal{0.0f, 0.0f, 0.0f};
    };
}
