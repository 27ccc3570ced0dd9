/*
 * Drives the user interface from navigation buttons and axes, touch and mouse. UpdateModule
 * samples the mouse position, which ShouldActivateModule compares with the sample before to notice
 * movement. Process first serves the selected object, with update, move and submit or cancel
 * events, and then the pointers, through the press, move and drag steps of the base class. On
 * desktop systems these steps pause while the event system has no focus. The repeat fields shared
 * by the move calls turn a held direction into separate steps.
 */
#include "managed/ui/EventSystems/StandaloneInputModule.h"

#include "managed/engine/Application/Time.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The desktop values of the engine's operating-system family.
        constexpr int32_t kFamilyMacOS = 1;
        // Upper end of the range tested in ShouldIgnoreEventsOnNoFocus; the value between the two
        // ends counts as desktop too.
        constexpr int32_t kFamilyLinux = 3;
    }

    // Default input names. Bind exposes them as serialized fields, so saved data can replace them.
    StandaloneInputModule::StandaloneInputModule()
        : m_HorizontalAxis(mrt::Str("Horizontal")),
          m_VerticalAxis(mrt::Str("Vertical")),
          m_SubmitButton(mrt::Str("Submit")),
          m_CancelButton(mrt::Str("Cancel"))
    {
    }
    StandaloneInputModule::~StandaloneInputModule() = default;

    // True for families 1 to 3; any value outside, such as 0, keeps its input without focus.
    bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus()
    {
        const int32_t family = SystemInfo::get_operatingSystemFamily();
        return family >= kFamilyMacOS && family <= kFamilyLinux;
    }

    // Without a live event system the answer is false, so input is not held back.
    bool StandaloneInputModule::IgnoringInputWithoutFocus()
    {
        const mrt::Ref<EventSystem> system = get_eventSystem();
        return Alive(system) && !system->get_isFocused() && ShouldIgnoreEventsOnNoFocus();
    }

    void StandaloneInputModule::UpdateModule()
    {
        if (IgnoringInputWithoutFocus())
        {
            // No release may arrive while the focus is away, so the drag is ended here. The call
            // does nothing on the following unfocused frames, as the record is forgotten.
            EndDragOfInputPointerEvent();
            return;
        }
        // The old sample must be saved before the new one is read, or the two would always match
        // and mouse movement would never activate the module.
        m_LastMousePosition = m_MousePosition;
        m_MousePosition = get_input()->get_mousePosition();
    }

    // Forcing the module makes it supported even on a device that reports neither mouse nor touch.
    bool StandaloneInputModule::IsModuleSupported()
    {
        const mrt::Ref<BaseInput> source = get_input();
        return m_ForceModuleActive || source->get_mousePresent() || source->get_touchSupported();
    }

    bool StandaloneInputModule::ShouldActivateModule()
    {
        if (!PointerInputModule::ShouldActivateModule())
            return false;
        const mrt::Ref<BaseInput> source = get_input();
        // Every source is asked, as the input layer counts the queries.
        bool shouldActivate = m_ForceModuleActive;
        shouldActivate |= source->GetButtonDown(m_SubmitButton);
        shouldActivate |= source->GetButtonDown(m_CancelButton);
        shouldActivate |= !Mathf::Approximately(source->GetAxisRaw(m_HorizontalAxis), 0.0f);
        shouldActivate |= !Mathf::Approximately(source->GetAxisRaw(m_VerticalAxis), 0.0f);
        // Any movement between the last two samples counts, however small.
        shouldActivate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
        shouldActivate |= source->GetMouseButtonDown(0);
        shouldActivate |= source->get_touchCount() > 0;
        return shouldActivate;
    }

    void StandaloneInputModule::ActivateModule()
    {
        if (IgnoringInputWithoutFocus())
            return;
        PointerInputModule::ActivateModule();
        // Both samples start equal, so the mouse's travel before activation does not count as
        // movement.
        m_MousePosition = get_input()->get_mousePosition();
        m_LastMousePosition = m_MousePosition;
        const mrt::Ref<EventSystem> system = get_eventSystem();
        mrt::Ref<GameObject> toSelect = system->get_currentSelectedGameObject();
        // A live selection survives activation; the first selected object is the fallback when
        // there is none.
        if (!Alive(toSelect))
            toSelect = system->get_firstSelectedGameObject();
        system->SetSelectedGameObject(toSelect, GetBaseEventData());
    }

    // ClearSelection sends the exits, drops the pointer records and deselects, so nothing stays
    // hovered or selected by an inactive module.
    void StandaloneInputModule::DeactivateModule()
    {
        PointerInputModule::DeactivateModule();
        ClearSelection();
    }

    void StandaloneInputModule::Process()
    {
        if (IgnoringInputWithoutFocus())
            return;
        // The selected object gets its update event even when navigation events are off. If a
        // handler uses it, move and submit are skipped for this frame; a used move likewise stops
        // submit and cancel. The pointer steps below run either way.
        bool usedEvent = SendUpdateEventToSelectedObject();
        if (get_eventSystem()->get_sendNavigationEvents())
        {
            if (!usedEvent)
                usedEvent = SendMoveEventToSelectedObject();
            if (!usedEvent)
                SendSubmitEventToSelectedObject();
        }
        // Touches first: a frame with touches never reads the mouse.
        if (!ProcessTouchEvents() && get_input()->get_mousePresent())
            ProcessMouseEvent();
    }

    void StandaloneInputModule::ProcessMouseEvent(int32_t id)
    {
        const mrt::Ref<MouseState> mouseData = GetMousePointerEventData(id);
        const mrt::Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
        const mrt::Ref<PointerEventData> left = leftButtonData->buttonData;
        // Set before the handlers run, so one that asks for the focused object gets this frame's
        // hit. It is the object under the pointer, not the selected one.
        m_CurrentFocusedGameObject = left->pointerCurrentRaycast.get_gameObject();

        // Only the left button drives enter and exit.
        ProcessMousePress(leftButtonData);
        // Comes after the press, which for the mouse leaves the enter to this call.
        ProcessMove(left);
        ProcessDrag(left);
        for (PointerEventData::InputButton button : {PointerEventData::InputButton::Right, PointerEventData::InputButton::Middle})
        {
            const mrt::Ref<MouseButtonEventData> buttonData = mouseData->GetButtonState(button)->get_eventData();
            ProcessMousePress(buttonData);
            // Right and middle have their own records, so each can drag an object of its own.
            ProcessDrag(buttonData->buttonData);
        }

        if (!Mathf::Approximately(left->scrollDelta.get_sqrMagnitude(), 0.0f))
        {
            // The nearest scroll handler from the hit object upward receives the event; parts
            // without one pass it to their parents.
            const mrt::Ref<GameObject> scrollHandler = ExecuteEvents::GetEventHandler<IScrollHandler>(left->pointerCurrentRaycast.get_gameObject());
            ExecuteEvents::ExecuteHierarchy(scrollHandler, mrt::Ref<BaseEventData>(left), ExecuteEvents::get_scrollHandler());
        }
    }

    bool StandaloneInputModule::SendUpdateEventToSelectedObject()
    {
        const mrt::Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
        if (!Alive(selected))
            return false;
        const mrt::Ref<BaseEventData> data = GetBaseEventData();
        ExecuteEvents::Execute(selected, data, ExecuteEvents::get_updateSelectedHandler());
        // Tells Process whether a handler claimed the frame, as a text field does to keep keys
        // from moving the selection.
        return data->get_used();
    }

    bool StandaloneInputModule::SendSubmitEventToSelectedObject()
    {
        const mrt::Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
        if (!Alive(selected))
            return false;
        const mrt::Ref<BaseInput> source = get_input();
        // Submit and cancel share this one event: if both buttons go down in one frame both are
        // sent, and use by either handler makes the result true.
        const mrt::Ref<BaseEventData> data = GetBaseEventData();
        if (source->GetButtonDown(m_SubmitButton))
            ExecuteEvents::Execute(selected, data, ExecuteEvents::get_submitHandler());
        if (source->GetButtonDown(m_CancelButton))
            ExecuteEvents::Execute(selected, data, ExecuteEvents::get_cancelHandler());
        return data->get_used();
    }

    // Example: on the frame its button goes down, an axis of 0.2 becomes 1 and -0.2 becomes -1,
    // while 0 stays 0. On later frames the raw 0.2 is returned.
    Vector2 StandaloneInputModule::GetRawMoveVector()
    {
        const mrt::Ref<BaseInput> source = get_input();
        Vector2 move(source->GetAxisRaw(m_HorizontalAxis), source->GetAxisRaw(m_VerticalAxis));
        // A fresh press moves a whole step whatever the axis reads.
        if (source->GetButtonDown(m_HorizontalAxis))
        {
            if (move.x < 0.0f)
                move.x = -1.0f;
            if (move.x > 0.0f)
                move.x = 1.0f;
        }
        if (source->GetButtonDown(m_VerticalAxis))
        {
            if (move.y < 0.0f)
                move.y = -1.0f;
            if (move.y > 0.0f)
                move.y = 1.0f;
        }
        return move;
    }

    // Sends a move at once on a fresh press and at timed intervals while the direction is held.
    // With a delay of 0.5 and 10 actions per second, a press at 1.0 moves at 1.0, then just after
    // 1.5, then about every 0.1 seconds.
    bool StandaloneInputModule::SendMoveEventToSelectedObject()
    {
        const float time = Time::get_unscaledTime();
        const Vector2 movement = GetRawMoveVector();
        if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
        {
            // Letting go restarts the count, so the next held press waits the long delay again
            // before it repeats.
            m_ConsecutiveMoveCount = 0;
            return false;
        }

        const mrt::Ref<BaseInput> source = get_input();
        bool allow = source->GetButtonDown(m_HorizontalAxis);
        allow |= source->GetButtonDown(m_VerticalAxis);
        // Positive when the two directions are less than 90 degrees apart. From right (1, 0) to up
        // (0, 1) the product is 0, so a turn counts as a new direction and waits only the short
        // interval.
        const bool similarDir = Vector2::Dot(movement, m_LastMoveVector) > 0.0f;
        if (!allow)
        {
            // The first repeat of a held direction waits longer than the rest.
            if (similarDir && m_ConsecutiveMoveCount == 1)
                allow = time > m_PrevActionTime + m_RepeatDelay;
            else
                allow = time > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
        }
        // Still waiting for the next repeat: false leaves Process free to handle submit and cancel
        // in this frame.
        if (!allow)
            return false;

        const mrt::Ref<AxisEventData> axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
        if (axisEventData->get_moveDir() != MoveDirection::None)
        {
            ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), mrt::Ref<BaseEventData>(axisEventData),
                                   ExecuteEvents::get_moveHandler());
            // A new direction restarts at 1 after the increment, so its first repeat gets the long
            // delay.
            if (!similarDir)
                m_ConsecutiveMoveCount = 0;
            ++m_ConsecutiveMoveCount;
            // Time and direction are stored only for a move that was sent; a movement without a
            // direction leaves the repeat timer as it was.
            m_PrevActionTime = time;
            m_LastMoveVector = movement;
        }
        else
            m_ConsecutiveMoveCount = 0;
        return axisEventData->get_used();
    }

    void StandaloneInputModule::Bind(mrt::ClassBuilder<StandaloneInputModule>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Standalone Input Module"));
        c.Field("m_HorizontalAxis", &StandaloneInputModule::m_HorizontalAxis).Private().Attr<SerializeField>();
        c.Field("m_VerticalAxis", &StandaloneInputModule::m_VerticalAxis).Private().Attr<SerializeField>();
        c.Field("m_SubmitButton", &StandaloneInputModule::m_SubmitButton).Private().Attr<SerializeField>();
        c.Field("m_CancelButton", &StandaloneInputModule::m_CancelButton).Private().Attr<SerializeField>();
        c.Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond).Private().Attr<SerializeField>();
        c.Field("m_RepeatDelay", &StandaloneInputModule::m_RepeatDelay).Private().Attr<SerializeField>();
        // The former name lets data saved under it still load into this field.
        c.Field("m_ForceModuleActive", &StandaloneInputModule::m_ForceModuleActive)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_AllowActivationOnMobileDevice"));
        // The older accessors stay callable by name, and this message points their users to the
        // replacement.
        constexpr const char* kMobileDeviceObsolete =
            "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (VezozUpgradable) -> forceModuleActive";
        c.Method("get_allowActivationOnMobileDevice", &StandaloneInputModule::get_allowActivationOnMobileDevice)
            .Attr<mrt::ObsoleteAttribute>(kMobileDeviceObsolete);
        c.Method("set_allowActivationOnMobileDevice", &StandaloneInputModule::set_allowActivationOnMobileDevice, {"value"})
            .Attr<mrt::ObsoleteAttribute>(kMobileDeviceObsolete);
        c.Method("get_forceModuleActive", &StandaloneInputModule::get_forceModuleActive);
        c.Method("set_forceModuleActive", &StandaloneInputModule::set_forceModuleActive, {"value"});
        c.Method("get_inputMode", &StandaloneInputModule::get_inputMode);
        c.Method("GetCurrentFocusedGameObject", &StandaloneInputModule::GetCurrentFocusedGameObject);
        c.Method("Process", &StandaloneInputModule::Process);
    }
}
