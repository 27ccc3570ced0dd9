/*
 * Turns drag, held-press and move input into a value from 0 to 1 and lays the handle out from it.
 * The input handlers work out a target value and pass it to Set, which clamps and stores it,
 * redraws through UpdateVisuals and raises the event with the stepped value. UpdateVisuals writes
 * the handle's anchors inside the container that UpdateCachedReferences looked up, so the lookup
 * has to run first whenever the handle changes. A held press runs as a coroutine that calls back
 * into ClickRepeatStep, and isPointerDownAndNotDragging is the shared flag by which a release or a
 * drag ends it.
 */
#include "managed/ui/Controls/Scrollbar.h"

#include "managed/ui/Controls/AxisMoves.h"

#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/Utility/MultipleDisplayUtilities.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The four anchor components of a rect transform, as a driven set.
        constexpr int32_t kDrivenAnchors = 0xF00;
        const char16_t kValueMarker[] = u"Scrollbar.value";
    }

    // Set invokes the event without a null check, so one has to exist from construction on.
    Scrollbar::Scrollbar() : m_OnValueChanged(mrt::New<ScrollEvent>()) {}

    void Scrollbar::set_handleRect(const mrt::Ref<RectTransform>& value)
    {
        if (SetPropertyUtility::SetClass(m_HandleRect, value))
        {
            // The container is derived from the handle, so it is refreshed before UpdateVisuals
            // reads it.
            UpdateCachedReferences();
            UpdateVisuals();
        }
    }

    void Scrollbar::set_direction(Direction value)
    {
        if (SetPropertyUtility::SetStruct(m_Direction, value))
            UpdateVisuals();
    }

    float Scrollbar::get_value() const
    {
        // Fewer than two steps means a continuous value, and the early return also keeps the
        // divisor below from being zero. With 5 steps a stored 0.4 becomes Round(1.6) / 4 = 0.5.
        if (m_NumberOfSteps < 2)
            return m_Value;
        const float steps = static_cast<float>(m_NumberOfSteps - 1);
        return Mathf::Round(m_Value * steps) / steps;
    }

    void Scrollbar::set_size(float value)
    {
        if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
            UpdateVisuals();
    }

    void Scrollbar::set_numberOfSteps(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
        {
            // The raw value is passed in again so that the new step count can yield a new stepped
            // value and an event: a stored 0.4 with 3 steps reads as 0.5. The redraw that follows
            // is still needed, because Set returns early when the stepped value equals the raw
            // one. A stored 0.25 reads as 0 with 2 steps and as 0.25 with 5, so the handle must
            // move although Set sees no change.
            Set(m_Value, true);
            UpdateVisuals();
        }
    }

    // The stored value stays unstepped; the comparison with the new stepped
    // value means a move within one step can raise the same stepped value
    // again.
    void Scrollbar::Set(float input, bool sendCallback)
    {
        // This is the raw value, not the stepped one. With 5 steps and 0.4 stored, an input of
        // 0.41 reads as 0.5, which differs from 0.4, so 0.5 is raised even if listeners already
        // had it.
        const float currentValue = m_Value;
        m_Value = Mathf::Clamp01(input);
        if (currentValue == get_value())
            return;
        UpdateVisuals();
        if (sendCallback)
        {
            UISystemProfilerApi::AddMarker(mrt::Str(kValueMarker), mrt::RefTo<Object>(this));
            // Runs last, so a listener that reads the scrollbar finds the new value stored and the
            // handle already placed.
            m_OnValueChanged->Invoke(get_value());
        }
    }

    void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
    {
        // Axis and ReverseValue are computed from m_Direction, so the old layout has to be
        // captured before set_direction overwrites it.
        const int32_t oldAxis = Axis();
        const bool oldReverse = ReverseValue();
        set_direction(direction);
        if (!includeRectLayouts)
            return;
        FlipLayoutForDirection(mrt::As<RectTransform>(Component::get_transform()), oldAxis, oldReverse, Axis(), ReverseValue());
    }

    void Scrollbar::UpdateCachedReferences()
    {
        // A handle without a parent leaves the container null, and that switches off both drawing
        // and dragging.
        if (m_HandleRect && m_HandleRect->get_parent())
            m_ContainerRect = m_HandleRect->get_parent()->GetComponent<RectTransform>();
        else
            m_ContainerRect = nullptr;
    }

    void Scrollbar::UpdateVisuals()
    {
        // Cleared before the container check, so a handle that lost its container does not stay
        // marked as driven.
        m_Tracker.Clear();
        if (!m_ContainerRect)
            return;
        m_Tracker.Add(mrt::RefTo<Object>(this), m_HandleRect, kDrivenAnchors);
        // Only the scroll axis is overwritten below; across it the anchors keep 0 to 1, so the
        // handle spans the container.
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        // The handle can travel only over the part of the track it does not cover. With value 0.25
        // and size 0.2 the movement is 0.2, giving anchors 0.2 to 0.4, or 0.6 to 0.8 when
        // reversed.
        const float movement = get_value() * (1.0f - m_Size);
        const int32_t axis = Axis();
        if (ReverseValue())
        {
            anchorMin[axis] = 1.0f - movement - m_Size;
            anchorMax[axis] = 1.0f - movement;
        }
        else
        {
            anchorMin[axis] = movement;
            anchorMax[axis] = movement + m_Size;
        }
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }

    bool Scrollbar::MayDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
    }

    void Scrollbar::OnBeginDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        // Cleared ahead of the checks, so the page repeat ends even when the drag itself is
        // refused.
        isPointerDownAndNotDragging = false;
        if (!MayDrag(eventData) || !m_ContainerRect)
            return;
        // Stays zero when the press was outside the handle; the drag then centres the handle on
        // the pointer.
        m_Offset = Vector2(0.0f, 0.0f);
        const Vector2 pressPosition = eventData->pointerPressRaycast.screenPosition;
        if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, pressPosition, eventData->get_enterEventCamera()))
        {
            // Keeps the distance from the handle's centre to the grabbed point. UpdateDrag
            // subtracts it, so a handle grabbed 10 units right of its centre does not jump under
            // the pointer.
            Vector2 localMousePosition;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, pressPosition, eventData->get_pressEventCamera(),
                                                                         &localMousePosition))
                m_Offset = localMousePosition - m_HandleRect->get_rect().get_center();
        }
    }

    void Scrollbar::OnDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (MayDrag(eventData) && m_ContainerRect)
            UpdateDrag(eventData);
    }

    void Scrollbar::UpdateDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left || !m_ContainerRect)
            return;
        Vector2 position;
        if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
            return;
        Vector2 localCursor;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, position, eventData->get_pressEventCamera(),
                                                                      &localCursor))
            return;
        const Rect containerRect = m_ContainerRect->get_rect();
        const Vector2 handleCenterRelativeToContainerCorner = localCursor - m_Offset - containerRect.get_position();
        // The size without sizeDelta is the part that comes from the anchors, and half of it leads
        // from the centre to the handle's lower corner. In a track 200 wide with size 0.2 and no
        // sizeDelta, a centre at 100 gives a corner at 80; over the remaining 160 that is a value
        // of 0.5.
        const Vector2 handleCorner =
            handleCenterRelativeToContainerCorner - (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
        const float parentSize = Axis() == 0 ? containerRect.get_width() : containerRect.get_height();
        const float remainingSize = parentSize * (1.0f - m_Size);
        // A handle as long as the track has nowhere to go, and dividing by its travel would be a
        // division by zero.
        if (remainingSize <= 0.0f)
            return;
        // Results past either end are left to Set to clamp: a corner at 200 over 160 gives 1.25,
        // stored as 1.
        switch (m_Direction)
        {
        case Direction::LeftToRight:
            Set(handleCorner.x / remainingSize, true);
            break;
        case Direction::RightToLeft:
            Set(1.0f - handleCorner.x / remainingSize, true);
            break;
        case Direction::BottomToTop:
            Set(handleCorner.y / remainingSize, true);
            break;
        case Direction::TopToBottom:
            Set(1.0f - handleCorner.y / remainingSize, true);
            break;
        }
    }

    void Scrollbar::OnPointerDown(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!MayDrag(eventData))
            return;
        Selectable::OnPointerDown(eventData);
        // Has to be true before the repeat takes its first step, which otherwise ends it at once.
        isPointerDownAndNotDragging = true;
        m_PointerDownRepeat = StartCoroutine(mrt::New<ScrollbarClickRepeat>(mrt::RefTo(this), eventData));
    }

    void Scrollbar::OnPointerUp(const mrt::Ref<PointerEventData>& eventData)
    {
        Selectable::OnPointerUp(eventData);
        // The coroutine is not stopped here; its next step sees the flag and finishes.
        isPointerDownAndNotDragging = false;
    }

    bool Scrollbar::ClickRepeatStep(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!isPointerDownAndNotDragging)
        {
            if (m_PointerDownRepeat)
                StopCoroutine(m_PointerDownRepeat);
            return false;
        }
        // Pages toward the point of the press (not the current pointer)
        // until the handle covers it.
        const Vector2 pressPosition = eventData->pointerPressRaycast.screenPosition;
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, pressPosition, eventData->get_enterEventCamera()))
        {
            Vector2 localMousePosition;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, pressPosition, eventData->get_pressEventCamera(),
                                                                         &localMousePosition))
            {
                // Local coordinates are measured from the handle's pivot, so the sign tells on
                // which side the press lies. Each step pages by one handle length: from 0 with
                // size 0.2 the value goes to 0.2, then 0.4. In reversed directions lower
                // coordinates mean higher values, hence the swapped signs.
                const float axisCoordinate = localMousePosition[Axis()];
                if (ReverseValue())
                    Set(axisCoordinate < 0.0f ? get_value() + m_Size : get_value() - m_Size, true);
                else
                    Set(axisCoordinate < 0.0f ? get_value() - m_Size : get_value() + m_Size, true);
            }
        }
        return true;
    }

    bool ScrollbarClickRepeat::MoveNext()
    {
        // Stays finished once ended or disposed, so a late call does not page again.
        if (m_Finished || !m_Scrollbar)
            return false;
        if (!m_Scrollbar->ClickRepeatStep(m_EventData))
        {
            m_Finished = true;
            m_Current = nullptr;
            return false;
        }
        m_Current = mrt::New<WaitForEndOfFrame>();
        return true;
    }

    void ScrollbarClickRepeat::Reset() { mrt::Throw<mrt::NotSupportedException>(); }

    void Scrollbar::OnMove(const mrt::Ref<AxisEventData>& eventData)
    {
        // A scrollbar that cannot be changed still lets the move travel on to its neighbours.
        if (!IsActive() || !IsInteractable())
        {
            Selectable::OnMove(eventData);
            return;
        }
        float sign = 0.0f;
        switch (ClassifyAxisMove(*this, eventData->get_moveDir(), Axis(), ReverseValue(), sign))
        {
        case AxisMove::Step:
            // Starts from the stepped value, so moves stay on the step grid: with 5 steps a stored
            // 0.4 reads as 0.5 and one step up gives 0.75. Without steps a move changes the value
            // by 0.1.
            Set(get_value() + sign * get_stepSize(), true);
            break;
        case AxisMove::Navigate:
            Selectable::OnMove(eventData);
            break;
        case AxisMove::Nothing:
            break;
        }
    }

    mrt::Ref<Selectable> Scrollbar::FindSelectableOnLeft()
    {
        // Left and right ask about axis 0, up and down about axis 1. Null leaves navigation
        // without a target on the axis the scrollbar uses for its own value.
        return AxisOwnsMoves(*this, Axis(), 0) ? nullptr : Selectable::FindSelectableOnLeft();
    }

    mrt::Ref<Selectable> Scrollbar::FindSelectableOnRight()
    {
        return AxisOwnsMoves(*this, Axis(), 0) ? nullptr : Selectable::FindSelectableOnRight();
    }

    mrt::Ref<Selectable> Scrollbar::FindSelectableOnUp()
    {
        return AxisOwnsMoves(*this, Axis(), 1) ? nullptr : Selectable::FindSelectableOnUp();
    }

    mrt::Ref<Selectable> Scrollbar::FindSelectableOnDown()
    {
        return AxisOwnsMoves(*this, Axis(), 1) ? nullptr : Selectable::FindSelectableOnDown();
    }

    // Without the threshold the drag starts on the first movement, so the handle follows at once.
    void Scrollbar::OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) { eventData->useDragThreshold = false; }

    void Scrollbar::OnEnable()
    {
        Selectable::OnEnable();
        UpdateCachedReferences();
        // Clamps the loaded value without raising the event. The redraw after it is not redundant:
        // Set returns early when the value is unchanged, which is the normal case here.
        Set(m_Value, false);
        UpdateVisuals();
    }

    void Scrollbar::OnDisable()
    {
        m_Tracker.Clear();
        Selectable::OnDisable();
    }

    void Scrollbar::OnRectTransformDimensionsChange()
    {
        Selectable::OnRectTransformDimensionsChange();
        // While inactive a redraw would mark the handle as driven again after OnDisable had
        // released it.
        if (IsActive())
            UpdateVisuals();
    }

    void Scrollbar::Bind(mrt::ClassBuilder<Scrollbar>& c)
    {
        c.Attr<AddComponentMenu>("UI/Scrollbar", 34);
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        c.Field("m_HandleRect", &Scrollbar::m_HandleRect).Private().Attr<SerializeField>();
        c.Field("m_Direction", &Scrollbar::m_Direction).Private().Attr<SerializeField>();
        c.Field("m_Value", &Scrollbar::m_Value).Private().Attr<SerializeField>().Attr<RangeAttribute>(0.0f, 1.0f);
        c.Field("m_Size", &Scrollbar::m_Size).Private().Attr<SerializeField>().Attr<RangeAttribute>(0.0f, 1.0f);
        // The range is only an attribute of the field; set_numberOfSteps does not apply it.
        c.Field("m_NumberOfSteps", &Scrollbar::m_NumberOfSteps).Private().Attr<SerializeField>().Attr<RangeAttribute>(0.0f, 11.0f);
        c.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged).Private().Attr<SerializeField>();
        c.Method("OnRectTransformDimensionsChange", &Scrollbar::OnRectTransformDimensionsChange);
    }
}
