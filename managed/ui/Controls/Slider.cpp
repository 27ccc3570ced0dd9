/*
 * Keeps a number between a minimum and a maximum and shows it by driving the anchors of a fill and
 * a handle rectangle, or the fill amount of a filled image. Drags turn a screen point into a
 * fraction of the track, and axis moves add a signed step. Set clamps the result, stores it,
 * redraws and raises the change event if the value moved. UpdateCachedReferences has to run before
 * UpdateVisuals or UpdateDrag, because both decide what to do from the container rectangles it
 * finds.
 */
#include "managed/ui/Controls/Slider.h"

#include "managed/ui/Controls/AxisMoves.h"

#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Utility/MultipleDisplayUtilities.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The four anchor components of a rect transform, as a driven set.
        constexpr int32_t kDrivenAnchors = 0xF00;
        const char16_t kValueMarker[] = u"Slider.value";
    }

    // Created up front, because RaiseValueChanged invokes the event without a null check.
    Slider::Slider() : m_OnValueChanged(mrt::New<SliderEvent>()) {}

    void Slider::set_fillRect(const mrt::Ref<RectTransform>& value)
    {
        if (SetPropertyUtility::SetClass(m_FillRect, value))
        {
            // The containers come first: UpdateVisuals draws a part only when its container is
            // known.
            UpdateCachedReferences();
            UpdateVisuals();
        }
    }

    void Slider::set_handleRect(const mrt::Ref<RectTransform>& value)
    {
        if (SetPropertyUtility::SetClass(m_HandleRect, value))
        {
            UpdateCachedReferences();
            UpdateVisuals();
        }
    }

    void Slider::set_direction(Direction value)
    {
        if (SetPropertyUtility::SetStruct(m_Direction, value))
            UpdateVisuals();
    }

    void Slider::set_minValue(float value)
    {
        if (SetPropertyUtility::SetStruct(m_MinValue, value))
        {
            // Brings the stored value into the new range and raises the event if that moves it:
            // raising the minimum from 0 to 5 turns a value of 3 into 5.
            Set(m_Value, true);
            UpdateVisuals();
        }
    }

    void Slider::set_maxValue(float value)
    {
        if (SetPropertyUtility::SetStruct(m_MaxValue, value))
        {
            Set(m_Value, true);
            // Set returns early when the value itself stands, yet its place on the track has
            // moved: 5 is halfway along 0 to 10 but a quarter along 0 to 20. Hence the redraw
            // here.
            UpdateVisuals();
        }
    }

    void Slider::set_wholeNumbers(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        {
            // Switching whole numbers on rounds the stored value, so 2.6 becomes 3 and listeners
            // hear of it. Switching it off does not bring the fraction back.
            Set(m_Value, true);
            UpdateVisuals();
        }
    }

    float Slider::get_value() { return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value; }

    float Slider::get_normalizedValue()
    {
        // A range without width has no meaningful fraction, so it counts as 0 and the slider is
        // drawn at its start.
        if (Mathf::Approximately(m_MinValue, m_MaxValue))
            return 0.0f;
        return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
    }

    void Slider::set_normalizedValue(float value) { set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value)); }

    // With a range of 0 to 10, an input of 12.4 gives 10. An input of 7.6 stays as it is, or
    // becomes 8 with whole numbers.
    float Slider::ClampValue(float input) const
    {
        const float clamped = Mathf::Clamp(input, m_MinValue, m_MaxValue);
        return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
    }

    void Slider::Set(float input, bool sendCallback)
    {
        const float newValue = ClampValue(input);
        // The comparison uses the clamped value, so pushing further against an end of the range
        // neither redraws nor raises the event.
        if (m_Value == newValue)
            return;
        // The value is stored and drawn before the callback, so a listener that reads the slider
        // sees the new state.
        m_Value = newValue;
        UpdateVisuals();
        if (sendCallback)
            RaiseValueChanged(newValue);
    }

    void Slider::RaiseValueChanged(float value)
    {
        UISystemProfilerApi::AddMarker(mrt::Str(kValueMarker), mrt::RefTo<Object>(this));
        m_OnValueChanged->Invoke(value);
    }

    void Slider::SetDirection(Direction direction, bool includeRectLayouts)
    {
        // Axis and reversal are read before the direction changes, because the layout flip needs
        // both the old and the new pair.
        const int32_t oldAxis = Axis();
        const bool oldReverse = ReverseValue();
        set_direction(direction);
        if (!includeRectLayouts)
            return;
        FlipLayoutForDirection(mrt::As<RectTransform>(Component::get_transform()), oldAxis, oldReverse, Axis(), ReverseValue());
    }

    void Slider::UpdateCachedReferences()
    {
        const mrt::Ref<Transform> own = Component::get_transform();
        // A rectangle that is the slider itself is refused and the field cleared, since
        // UpdateVisuals would otherwise drive the slider's own anchors.
        if (m_FillRect && !SameObject(m_FillRect, own))
        {
            m_FillTransform = m_FillRect->get_transform();
            m_FillImage = m_FillRect->GetComponent<Image>();
            // Anchors are fractions of the parent rectangle, so the parent serves as the track.
            if (m_FillTransform->get_parent())
                m_FillContainerRect = m_FillTransform->get_parent()->GetComponent<RectTransform>();
        }
        else
        {
            m_FillRect = nullptr;
            m_FillContainerRect = nullptr;
            m_FillImage = nullptr;
        }

        if (m_HandleRect && !SameObject(m_HandleRect, own))
        {
            m_HandleTransform = m_HandleRect->get_transform();
            if (m_HandleTransform->get_parent())
                m_HandleContainerRect = m_HandleTransform->get_parent()->GetComponent<RectTransform>();
        }
        else
        {
            m_HandleRect = nullptr;
            m_HandleContainerRect = nullptr;
        }
    }

    void Slider::UpdateVisuals()
    {
        // Starts the driven set afresh, so a rectangle that has been replaced or cleared is no
        // longer held as driven.
        m_Tracker.Clear();
        const float normalized = get_normalizedValue();
        const int32_t axis = Axis();
        if (m_FillContainerRect)
        {
            m_Tracker.Add(mrt::RefTo<Object>(this), m_FillRect, kDrivenAnchors);
            Vector2 anchorMin(0.0f, 0.0f);
            Vector2 anchorMax(1.0f, 1.0f);
            // A filled image keeps its rectangle stretched over the whole container and shows the
            // value by its fill amount. Otherwise one anchor moves: at 0.25 the fill spans 0 to
            // 0.25 of the axis, or 0.75 to 1 when reversed.
            if (m_FillImage && m_FillImage->get_type() == Image::Type::Filled)
                m_FillImage->set_fillAmount(normalized);
            else if (ReverseValue())
                anchorMin[axis] = 1.0f - normalized;
            else
                anchorMax[axis] = normalized;
            m_FillRect->set_anchorMin(anchorMin);
            m_FillRect->set_anchorMax(anchorMax);
        }
        if (m_HandleContainerRect)
        {
            m_Tracker.Add(mrt::RefTo<Object>(this), m_HandleRect, kDrivenAnchors);
            Vector2 anchorMin(0.0f, 0.0f);
            Vector2 anchorMax(1.0f, 1.0f);
            // Both anchors meet at one point on the slider's axis, so the handle moves without
            // stretching along it: 0.25 puts it at 0.25, or at 0.75 when reversed. On the other
            // axis it spans the container.
            anchorMin[axis] = anchorMax[axis] = ReverseValue() ? 1.0f - normalized : normalized;
            m_HandleRect->set_anchorMin(anchorMin);
            m_HandleRect->set_anchorMax(anchorMax);
        }
    }

    bool Slider::MayDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
    }

    void Slider::OnPointerDown(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!MayDrag(eventData))
            return;
        Selectable::OnPointerDown(eventData);
        // Clears the offset of an earlier grab, so a press beside the handle brings the value
        // exactly to the pointer. It also stays zero when the conversion below fails.
        m_Offset = Vector2(0.0f, 0.0f);
        const Vector2 pressPosition = eventData->pointerPressRaycast.screenPosition;
        if (m_HandleContainerRect &&
            RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, pressPosition, eventData->get_enterEventCamera()))
        {
            // Grabbing the handle keeps the value: later drags hold the
            // handle under the finger by this offset.
            Vector2 localMousePosition;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, pressPosition, eventData->get_pressEventCamera(),
                                                                         &localMousePosition))
                m_Offset = localMousePosition;
        }
        else
            UpdateDrag(eventData, eventData->get_pressEventCamera());
    }

    void Slider::OnDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (MayDrag(eventData))
            UpdateDrag(eventData, eventData->get_pressEventCamera());
    }

    void Slider::UpdateDrag(const mrt::Ref<PointerEventData>& eventData, const mrt::Ref<Camera>& camera)
    {
        // The handle's track is preferred, and the fill's serves a slider without a handle.
        const mrt::Ref<RectTransform> clickRect = m_HandleContainerRect ? m_HandleContainerRect : m_FillContainerRect;
        const int32_t axis = Axis();
        // The size along the axis is the divisor below, so a track with no length is left alone.
        if (!clickRect || !(clickRect->get_rect().get_size()[axis] > 0.0f))
            return;
        Vector2 position;
        if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
            return;
        Vector2 localCursor;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, position, camera, &localCursor))
            return;
        // Measures from the track's lower corner instead of its pivot and takes off the grab
        // offset. On a track 200 wide starting at -100, a cursor at 0 with an offset of 10 gives
        // 90, so t is 0.45, or 0.55 when reversed.
        localCursor = localCursor - clickRect->get_rect().get_position() - m_Offset;
        const float t = Mathf::Clamp01(localCursor[axis] / clickRect->get_rect().get_size()[axis]);
        set_normalizedValue(ReverseValue() ? 1.0f - t : t);
    }

    void Slider::OnMove(const mrt::Ref<AxisEventData>& eventData)
    {
        if (!IsActive() || !IsInteractable())
        {
            Selectable::OnMove(eventData);
            return;
        }
        float sign = 0.0f;
        // The classification also fills in sign, which is used for a step alone.
        switch (ClassifyAxisMove(*this, eventData->get_moveDir(), Axis(), ReverseValue(), sign))
        {
        case AxisMove::Step:
            // Going through Set keeps the step in range: with a step of 1 and a maximum of 10, 9.5
            // goes to 10 and the next step changes nothing.
            Set(get_value() + sign * get_stepSize(), true);
            break;
        case AxisMove::Navigate:
            Selectable::OnMove(eventData);
            break;
        case AxisMove::Nothing:
            break;
        }
    }

    // Left and right ask about axis 0, up and down about axis 1. When the slider claims moves on
    // that axis it reports no neighbour there, so navigation does not leave it in that direction.
    mrt::Ref<Selectable> Slider::FindSelectableOnLeft()
    {
        return AxisOwnsMoves(*this, Axis(), 0) ? nullptr : Selectable::FindSelectableOnLeft();
    }

    mrt::Ref<Selectable> Slider::FindSelectableOnRight()
    {
        return AxisOwnsMoves(*this, Axis(), 0) ? nullptr : Selectable::FindSelectableOnRight();
    }

    mrt::Ref<Selectable> Slider::FindSelectableOnUp()
    {
        return AxisOwnsMoves(*this, Axis(), 1) ? nullptr : Selectable::FindSelectableOnUp();
    }

    mrt::Ref<Selectable> Slider::FindSelectableOnDown()
    {
        return AxisOwnsMoves(*this, Axis(), 1) ? nullptr : Selectable::FindSelectableOnDown();
    }

    // Without the threshold the value follows the pointer from its first movement.
    void Slider::OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) { eventData->useDragThreshold = false; }

    void Slider::OnEnable()
    {
        Selectable::OnEnable();
        UpdateCachedReferences();
        // Clamps the loaded value silently, so enabling a slider does not raise the change event.
        Set(m_Value, false);
        // Needed even after Set, which skips drawing when the loaded value was already valid.
        UpdateVisuals();
    }

    void Slider::OnDisable()
    {
        // Releases the driven anchors while the slider is disabled; OnEnable claims them again
        // through UpdateVisuals.
        m_Tracker.Clear();
        Selectable::OnDisable();
    }

    void Slider::OnDidApplyAnimationProperties()
    {
        // An animation wrote the stored value: clamp it, and raise the event
        // when what is shown moves.
        m_Value = ClampValue(m_Value);
        // The animation has already overwritten the old value, so the old position is read back
        // from what is on show. With neither a fill nor a handle this starting figure stays, and
        // no event follows.
        float oldNormalizedValue = get_normalizedValue();
        const int32_t axis = Axis();
        if (m_FillContainerRect)
        {
            // Reverses the arithmetic of UpdateVisuals, so the two must change together: a
            // reversed fill whose lower anchor is 0.75 stood at 0.25.
            if (m_FillImage && m_FillImage->get_type() == Image::Type::Filled)
                oldNormalizedValue = m_FillImage->get_fillAmount();
            else
                oldNormalizedValue = ReverseValue() ? 1.0f - m_FillRect->get_anchorMin()[axis] : m_FillRect->get_anchorMax()[axis];
        }
        else if (m_HandleContainerRect)
            oldNormalizedValue = ReverseValue() ? 1.0f - m_HandleRect->get_anchorMin()[axis] : m_HandleRect->get_anchorMin()[axis];

        // Must follow the reads above, since it overwrites the anchors and fill amount they rely
        // on.
        UpdateVisuals();
        if (oldNormalizedValue != get_normalizedValue())
            RaiseValueChanged(m_Value);
    }

    void Slider::OnRectTransformDimensionsChange()
    {
        Selectable::OnRectTransformDimensionsChange();
        // A disabled slider has let go of its rectangles, and redrawing would claim them again.
        if (IsActive())
            UpdateVisuals();
    }

    // The container rectangles, fill image, drag offset and tracker are not registered as fields;
    // OnEnable finds the cached references anew.
    void Slider::Bind(mrt::ClassBuilder<Slider>& c)
    {
        c.Attr<AddComponentMenu>("UI/Slider", 33);
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        c.Field("m_FillRect", &Slider::m_FillRect).Private().Attr<SerializeField>();
        c.Field("m_HandleRect", &Slider::m_HandleRect).Private().Attr<SerializeField>();
        c.Field("m_Direction", &Slider::m_Direction).Private().Attr<SerializeField>();
        c.Field("m_MinValue", &Slider::m_MinValue).Private().Attr<SerializeField>();
        c.Field("m_MaxValue", &Slider::m_MaxValue).Private().Attr<SerializeField>();
        c.Field("m_WholeNumbers", &Slider::m_WholeNumbers).Private().Attr<SerializeField>();
        c.Field("m_Value", &Slider::m_Value).Protected().Attr<SerializeField>();
        c.Field("m_OnValueChanged", &Slider::m_OnValueChanged).Private().Attr<SerializeField>();
        c.Method("OnRectTransformDimensionsChange", &Slider::OnRectTransformDimensionsChange);
    }
}
