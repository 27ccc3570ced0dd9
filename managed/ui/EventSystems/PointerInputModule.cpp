/*
 * Turns mouse and touch input into pointer events for the objects under the pointer. The two event
 * data getters refresh one record per pointer id in m_PointerData and raycast it; the press steps,
 * ProcessMove and ProcessDrag then act on that record. The press must come first, as it stores the
 * target and start position that the drag and the later release read. Records outlive a frame, so
 * press and drag state carries over until the release steps clear it. m_InputPointerEvent
 * remembers the last record pressed or released, so that a drag can be ended without a release.
 */
#include "managed/ui/EventSystems/PointerInputModule.h"

#include <string>

#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"

namespace VezozEngine::UI
{
    namespace
    {
        using InputButton = PointerEventData::InputButton;
        using FramePressState = PointerEventData::FramePressState;

        // A locked cursor hovers nothing and drags nothing: the mouse record, ProcessMove and
        // ProcessDrag all test for it.
        bool CursorLocked() { return Cursor::get_lockState() == CursorLockMode::Locked; }

        // Touch phases. A touch in a phase not named here neither presses nor releases, unless its
        // record is new.
        constexpr int32_t kTouchBegan = 0;
        constexpr int32_t kTouchEnded = 3;
        constexpr int32_t kTouchCanceled = 4;
        // A touch type, not a phase: it is compared with get_type().
        constexpr int32_t kTouchIndirect = 1;
        // Presses of one object closer than this count as one more click.
        constexpr float kDoubleClickTime = 0.3f;
    }

    // The list starts empty; GetButtonState appends an entry the first time a button is asked for.
    PointerInputModule::MouseState::MouseState() : m_TrackedButtons(mrt::New<mrt::List<mrt::Ref<ButtonState>>>()) {}

    // A button pressed and released within one frame counts here and in AnyReleasesThisFrame too.
    bool PointerInputModule::MouseState::AnyPressesThisFrame() const
    {
        for (const mrt::Ref<ButtonState>& state : *m_TrackedButtons)
            if (state->get_eventData()->PressedThisFrame())
                return true;
        return false;
    }

    bool PointerInputModule::MouseState::AnyReleasesThisFrame() const
    {
        for (const mrt::Ref<ButtonState>& state : *m_TrackedButtons)
            if (state->get_eventData()->ReleasedThisFrame())
                return true;
        return false;
    }

    mrt::Ref<PointerInputModule::ButtonState> PointerInputModule::MouseState::GetButtonState(InputButton button)
    {
        for (const mrt::Ref<ButtonState>& state : *m_TrackedButtons)
            if (state->get_button() == button)
                return state;
        // A new entry starts with the default state Pressed and no pointer record, so it means
        // nothing until SetButtonState has filled it.
        const mrt::Ref<ButtonState> added = mrt::New<ButtonState>();
        added->set_button(button);
        added->set_eventData(mrt::New<MouseButtonEventData>());
        m_TrackedButtons->Add(added);
        return added;
    }

    // Overwrites the button's existing event data in place, so a reference taken in an earlier
    // frame shows the new state.
    void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                                        const mrt::Ref<PointerEventData>& data)
    {
        const mrt::Ref<MouseButtonEventData> eventData = GetButtonState(button)->get_eventData();
        eventData->buttonState = stateForMouseButton;
        eventData->buttonData = data;
    }

    // One MouseState serves the module for its whole life. GetMousePointerEventData refills and
    // returns that same object, so a caller that needs last frame's state must copy it.
    PointerInputModule::PointerInputModule() : m_PointerData(mrt::New<PointerMap>()), m_MouseState(mrt::New<MouseState>()) {}
    PointerInputModule::~PointerInputModule() = default;

    // False covers two cases: the record was already there, or it is missing and create is false.
    // Test data for null to tell them apart.
    bool PointerInputModule::GetPointerData(int32_t id, mrt::Ref<PointerEventData>& data, bool create)
    {
        if (m_PointerData->TryGetValue(id, data))
            return false;
        data = nullptr;
        if (!create)
            return false;
        data = mrt::New<PointerEventData>(get_eventSystem());
        data->pointerId = id;
        m_PointerData->Add(id, data);
        return true;
    }

    // Looks the record up by its own pointerId, so that id must still be the key it was added
    // under.
    void PointerInputModule::RemovePointerData(const mrt::Ref<PointerEventData>& data) { m_PointerData->Remove(data->pointerId); }

    // Null for an id without a record; asking never adds one.
    mrt::Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
    {
        mrt::Ref<PointerEventData> data;
        GetPointerData(id, data, false);
        return data;
    }

    // The cache is emptied after the first hit is taken, so hits of one pointer cannot leak into
    // the next one's raycast. Without a live event system nothing is added to it.
    void PointerInputModule::RaycastInto(const mrt::Ref<PointerEventData>& pointerEvent)
    {
        const mrt::Ref<EventSystem> system = get_eventSystem();
        if (Alive(system))
            system->RaycastAll(pointerEvent, m_RaycastResultCache);
        pointerEvent->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
        m_RaycastResultCache.clear();
    }

    mrt::Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released)
    {
        mrt::Ref<PointerEventData> pointerData;
        const bool created = GetPointerData(input.get_fingerId(), pointerData, true);
        pointerData->Reset();
        // A new record counts as a press even when the touch is already past its first phase, so a
        // finger first seen in mid-touch still gets its press steps.
        pressed = created || input.get_phase() == kTouchBegan;
        released = input.get_phase() == kTouchCanceled || input.get_phase() == kTouchEnded;
        if (created)
            pointerData->position = input.get_position();
        // The delta needs the old position, so it is taken before the position is overwritten. A
        // press has no movement: its delta is zero.
        pointerData->delta = pressed ? Vector2(0.0f, 0.0f) : input.get_position() - pointerData->position;
        pointerData->position = input.get_position();
        pointerData->button = InputButton::Left;
        // A canceled touch gets an empty hit instead of a raycast. It still counts as released,
        // but the release steps then find no object under the finger.
        if (input.get_phase() == kTouchCanceled)
            pointerData->pointerCurrentRaycast = RaycastResult();
        else
            RaycastInto(pointerData);
        return pointerData;
    }

    // Copies where the pointer is and what it hovers, but none of the press, click or drag fields:
    // the right and middle buttons keep their own.
    void PointerInputModule::CopyFromTo(const mrt::Ref<PointerEventData>& from, const mrt::Ref<PointerEventData>& to)
    {
        to->position = from->position;
        to->delta = from->delta;
        to->scrollDelta = from->scrollDelta;
        to->pointerCurrentRaycast = from->pointerCurrentRaycast;
        to->pointerEnter = from->pointerEnter;
    }

    FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
    {
        const mrt::Ref<BaseInput> source = get_input();
        const bool pressed = source->GetMouseButtonDown(buttonId);
        const bool released = source->GetMouseButtonUp(buttonId);
        // Both edges can fall in one frame. This test must come first, or a quick click would be
        // reported as a press whose release is lost.
        if (pressed && released)
            return FramePressState::PressedAndReleased;
        if (pressed)
            return FramePressState::Pressed;
        if (released)
            return FramePressState::Released;
        return FramePressState::NotChanged;
    }

    // The id is ignored. The left record is computed and raycast once, then its position, movement
    // and hit are copied to the right and middle records, so the three buttons agree on what is
    // under the pointer.
    mrt::Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData(int32_t /*id*/)
    {
        const mrt::Ref<BaseInput> source = get_input();
        mrt::Ref<PointerEventData> leftData;
        const bool created = GetPointerData(kMouseLeftId, leftData, true);
        leftData->Reset();
        const Vector2 mousePosition = source->get_mousePosition();
        // A new record takes the current position first, so the subtraction below gives zero
        // instead of a jump from the default position.
        if (created)
            leftData->position = mousePosition;
        if (CursorLocked())
        {
            // A fixed point outside the screen and no movement: the locked mouse neither points at
            // anything nor drags.
            leftData->position = Vector2(-1.0f, -1.0f);
            leftData->delta = Vector2(0.0f, 0.0f);
        }
        else
        {
            // Old position first, then the new one: from (100, 50) to (110, 45) the delta is (10,
            // -5).
            leftData->delta = mousePosition - leftData->position;
            leftData->position = mousePosition;
        }
        leftData->scrollDelta = source->get_mouseScrollDelta();
        leftData->button = InputButton::Left;
        RaycastInto(leftData);

        mrt::Ref<PointerEventData> rightData;
        GetPointerData(kMouseRightId, rightData, true);
        CopyFromTo(leftData, rightData);
        rightData->button = InputButton::Right;
        mrt::Ref<PointerEventData> middleData;
        GetPointerData(kMouseMiddleId, middleData, true);
        CopyFromTo(leftData, middleData);
        middleData->button = InputButton::Middle;

        // The states are read last, once the three records are up to date; the input layer numbers
        // the buttons 0 left, 1 right and 2 middle.
        m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), leftData);
        m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), rightData);
        m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middleData);
        return m_MouseState;
    }

    // Squared lengths are compared, which spares a square root. With a threshold of 10, a move of
    // (6, 8) gives 36 + 64 = 100 against 100, so the drag starts at exactly the threshold. Without
    // the threshold it starts at once.
    bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
    {
        if (!useDragThreshold)
            return true;
        return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
    }

    void PointerInputModule::ProcessMove(const mrt::Ref<PointerEventData>& pointerEvent)
    {
        // With a locked cursor the target is null, so the objects entered before get their exit.
        const mrt::Ref<GameObject> target = CursorLocked() ? nullptr : pointerEvent->pointerCurrentRaycast.get_gameObject();
        HandlePointerExitAndEnter(pointerEvent, target);
    }

    // Needs the pointerDrag and pressPosition set by the press steps. In the frame where the
    // threshold is passed, the object gets begin-drag and then its first drag event.
    void PointerInputModule::ProcessDrag(const mrt::Ref<PointerEventData>& pointerEvent)
    {
        if (!pointerEvent->IsPointerMoving() || CursorLocked() || !Alive(pointerEvent->pointerDrag))
            return;
        const mrt::Ref<BaseEventData> record = pointerEvent;
        if (!pointerEvent->dragging &&
            ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position, static_cast<float>(get_eventSystem()->get_pixelDragThreshold()),
                            pointerEvent->useDragThreshold))
        {
            // The flag is set after the call, so a begin-drag handler still sees dragging as
            // false.
            ExecuteEvents::Execute(pointerEvent->pointerDrag, record, ExecuteEvents::get_beginDragHandler());
            pointerEvent->dragging = true;
        }
        if (pointerEvent->dragging)
        {
            // A drag of another object takes the press away: no click follows.
            if (!SameObject(pointerEvent->get_pointerPress(), pointerEvent->pointerDrag))
            {
                // Pointer-up goes out while the press is still stored. With the press cleared
                // afterwards, this block does not send it again on later frames or at the release.
                ExecuteEvents::Execute(pointerEvent->get_pointerPress(), record, ExecuteEvents::get_pointerUpHandler());
                pointerEvent->eligibleForClick = false;
                pointerEvent->set_pointerPress(nullptr);
                pointerEvent->rawPointerPress = nullptr;
            }
            ExecuteEvents::Execute(pointerEvent->pointerDrag, record, ExecuteEvents::get_dragHandler());
        }
    }

    // Answers from the last processed state of the pointer and raycasts nothing. A pointer without
    // a record is over nothing, as is one whose entered object has been destroyed.
    bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
    {
        const mrt::Ref<PointerEventData> data = GetLastPointerEventData(pointerId);
        return data != nullptr && Alive(data->pointerEnter);
    }

    // Sends the exits while the records still exist, then drops them and deselects. The next input
    // of a pointer makes a new record, so a press or drag in progress is forgotten here.
    void PointerInputModule::ClearSelection()
    {
        const mrt::Ref<BaseEventData> baseEventData = GetBaseEventData();
        // A handler may change the map: walk a copy.
        const std::vector<mrt::Ref<PointerEventData>> records = m_PointerData->Values();
        for (const mrt::Ref<PointerEventData>& record : records)
            if (record != nullptr)
                HandlePointerExitAndEnter(record, nullptr);
        m_PointerData->Clear();
        get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
    }

    // Only takes the selection away; selecting the new object is left to its own handlers.
    // Pressing inside the selected object finds the same select handler and leaves the selection
    // alone.
    void PointerInputModule::DeselectIfSelectionChanged(const mrt::Ref<GameObject>& currentOverGo, const mrt::Ref<BaseEventData>& pointerEvent)
    {
        const mrt::Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
        const mrt::Ref<EventSystem> system = get_eventSystem();
        if (!SameObject(selectHandler, system->get_currentSelectedGameObject()))
            system->SetSelectedGameObject(nullptr, pointerEvent);
    }

    // Resets the record for a new press, finds the objects that will get the click and the drag,
    // and counts repeated presses. Touch passes handleEnter as true, since a finger may land on an
    // object it never hovered; the mouse passes false and leaves the enter to ProcessMove.
    void PointerInputModule::PressedBranch(const mrt::Ref<PointerEventData>& pointerEvent, const mrt::Ref<GameObject>& currentOverGo, bool handleEnter)
    {
        const mrt::Ref<BaseEventData> record = pointerEvent;
        pointerEvent->eligibleForClick = true;
        pointerEvent->delta = Vector2(0.0f, 0.0f);
        pointerEvent->dragging = false;
        // Set again for each press, before the handlers run, so a handler can turn the threshold
        // off for this press alone.
        pointerEvent->useDragThreshold = true;
        pointerEvent->pressPosition = pointerEvent->position;
        pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;

        DeselectIfSelectionChanged(currentOverGo, record);

        if (handleEnter && !SameObject(pointerEvent->pointerEnter, currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->pointerEnter = currentOverGo;
        }

        // The press belongs to the first object upward that handles pointer-down. If none does,
        // the click handler takes it, so an object that handles clicks alone can still be clicked.
        mrt::Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, record, ExecuteEvents::get_pointerDownHandler());
        if (!Alive(newPressed))
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);

        const float time = Time::get_unscaledTime();
        // The gap is measured from the previous press, not the first. Presses of one object at
        // 1.00, 1.25 and 1.60 seconds count 1, 2 and 1: the gap of 0.25 is under 0.3, the gap of
        // 0.35 is not.
        if (SameObject(newPressed, pointerEvent->get_lastPress()))
        {
            const float diffTime = time - pointerEvent->clickTime;
            pointerEvent->clickCount = diffTime < kDoubleClickTime ? pointerEvent->clickCount + 1 : 1;
        }
        else
            pointerEvent->clickCount = 1;

        // Stored after the comparison above, which needs the last press and the old clickTime.
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->rawPointerPress = currentOverGo;
        pointerEvent->clickTime = time;

        // The drag target is chosen now, not when movement begins, so the drag stays with the
        // object under the press even if the pointer has left it.
        pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (Alive(pointerEvent->pointerDrag))
            ExecuteEvents::Execute(pointerEvent->pointerDrag, record, ExecuteEvents::get_initializePotentialDrag());

        m_InputPointerEvent = pointerEvent;
    }

    // The order is pointer-up, then click or drop, then end-drag, so a drop handler can still read
    // pointerDrag from the record.
    void PointerInputModule::ReleasedBranch(const mrt::Ref<PointerEventData>& pointerEvent, const mrt::Ref<GameObject>& currentOverGo)
    {
        const mrt::Ref<BaseEventData> record = pointerEvent;
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), record, ExecuteEvents::get_pointerUpHandler());

        const mrt::Ref<GameObject> pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const bool dragging = Alive(pointerEvent->pointerDrag) && pointerEvent->dragging;
        // A click needs the release to be over the pressed object and the press to be still
        // eligible. An object that is both pressed and dragged stays eligible, so releasing over
        // it clicks it and sends no drop.
        if (SameObject(pointerEvent->get_pointerPress(), pointerUpHandler) && pointerEvent->eligibleForClick)
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), record, ExecuteEvents::get_pointerClickHandler());
        else if (dragging)
            ExecuteEvents::ExecuteHierarchy(currentOverGo, record, ExecuteEvents::get_dropHandler());

        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;

        // Tested again instead of reusing the local flag, because a click or drop handler may have
        // destroyed the dragged object.
        if (Alive(pointerEvent->pointerDrag) && pointerEvent->dragging)
            ExecuteEvents::Execute(pointerEvent->pointerDrag, record, ExecuteEvents::get_endDragHandler());
        pointerEvent->dragging = false;
        pointerEvent->pointerDrag = nullptr;
    }

    // Both branches run for a touch that starts and ends in one frame, the press first.
    void PointerInputModule::ProcessTouchPress(const mrt::Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
    {
        const mrt::Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.get_gameObject();
        if (pressed)
            PressedBranch(pointerEvent, currentOverGo, true);
        if (released)
        {
            ReleasedBranch(pointerEvent, currentOverGo);
            // A lifted finger hovers nothing; only the first exit handler
            // from the entered object upward hears of it.
            ExecuteEvents::ExecuteHierarchy(pointerEvent->pointerEnter, mrt::Ref<BaseEventData>(pointerEvent), ExecuteEvents::get_pointerExitHandler());
            pointerEvent->pointerEnter = nullptr;
            m_InputPointerEvent = pointerEvent;
        }
    }

    void PointerInputModule::ProcessMousePress(const mrt::Ref<MouseButtonEventData>& data)
    {
        const mrt::Ref<PointerEventData> pointerEvent = data->buttonData;
        const mrt::Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.get_gameObject();
        if (data->PressedThisFrame())
            PressedBranch(pointerEvent, currentOverGo, false);
        if (data->ReleasedThisFrame())
        {
            ReleasedBranch(pointerEvent, currentOverGo);
            // The object under the pointer gets its enter after a press elsewhere.
            if (!SameObject(currentOverGo, pointerEvent->pointerEnter))
            {
                // The exit to nothing comes first, so the old object and its parents are left
                // completely before the new one is entered.
                HandlePointerExitAndEnter(pointerEvent, nullptr);
                HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            }
            m_InputPointerEvent = pointerEvent;
        }
    }

    // Each touch finishes its press, move and drag before the next one is read. Indirect touches
    // are skipped, yet they still count for the result.
    bool PointerInputModule::ProcessTouchEvents()
    {
        const mrt::Ref<BaseInput> source = get_input();
        for (int32_t i = 0; i < source->get_touchCount(); ++i)
        {
            const Touch touch = source->GetTouch(i);
            if (touch.get_type() == kTouchIndirect)
                continue;
            bool pressed = false, released = false;
            const mrt::Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
            ProcessTouchPress(pointer, pressed, released);
            if (!released)
            {
                ProcessMove(pointer);
                ProcessDrag(pointer);
            }
            else
                RemovePointerData(pointer);
        }
        return source->get_touchCount() > 0;
    }

    // Forgetting the record keeps repeated calls from sending end-drag twice; it needs a new press
    // or release to have anything to end.
    void PointerInputModule::EndDragOfInputPointerEvent()
    {
        if (m_InputPointerEvent != nullptr && Alive(m_InputPointerEvent->pointerDrag) && m_InputPointerEvent->dragging)
            ExecuteEvents::Execute(m_InputPointerEvent->pointerDrag, mrt::Ref<BaseEventData>(m_InputPointerEvent),
                                   ExecuteEvents::get_endDragHandler());
        m_InputPointerEvent = nullptr;
    }

    // Debug text: the class name, then one block per pointer with its id and record.
    mrt::Ref<mrt::String> PointerInputModule::ToString() const
    {
        std::string text = "<b>Pointer Input Module of type: </b>" + GetClass()->Name() + "\n\n";
        for (const auto& pair : *m_PointerData)
        {
            if (pair.Value == nullptr)
                continue;
            text += "<B>Pointer:</b> " + std::to_string(pair.Key) + "\n";
            text += mrt::ToUtf8(pair.Value->ToString()) + "\n";
        }
        return mrt::Str(text);
    }

    void PointerInputModule::Bind(mrt::ClassBuilder<PointerInputModule>& c)
    {
        c.Method("IsPointerOverGameObject", &PointerInputModule::IsPointerOverGameObject, {"pointerId"});
    }
}
