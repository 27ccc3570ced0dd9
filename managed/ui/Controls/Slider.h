/*
 * Declares a range control whose value setter goes through one protected virtual Set with the
 * callback flag on, so a subclass can change how a value is taken in one place. The four
 * directions are reduced to two private facts, an axis index and a reversed flag. The fill and
 * handle rects are held as plain settable references, and image, transform and container
 * references are kept beside them. The slider also implements the canvas rebuild interface, with
 * empty rebuild steps.
 */
#pragma once

// The value control: a selectable holding a number between a minimum and a
// maximum (optionally whole), shown by placing a fill rectangle and a handle
// through their anchors, changed by dragging, clicking into the track or
// move events, and reported through its value-changed event.

#include <cstdint>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"

namespace VezozEngine::UI
{
    class Image;

    class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public ICanvasElement
    {
        MRT_CLASS(Slider, Selectable)
    public:
        // Axis and ReverseValue split these four: 0 and 1 run along axis 0, 2 and 3 along axis 1,
        // and the reversed ones are 1 and 3. A new direction needs a place in both tests, since
        // Axis treats whatever it does not name as vertical.
        enum class Direction : int32_t
        {
            LeftToRight = 0,
            RightToLeft = 1,
            BottomToTop = 2,
            TopToBottom = 3,
        };

        class SliderEvent final : public Events::VezozEvent<float>
        {
            MRT_CLASS(SliderEvent, Events::VezozEvent<float>)
        };

        Slider();

        mrt::Ref<RectTransform> get_fillRect() const { return m_FillRect; }
        void set_fillRect(const mrt::Ref<RectTransform>& value);
        mrt::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
        void set_handleRect(const mrt::Ref<RectTransform>& value);
        Direction get_direction() const { return m_Direction; }
        void set_direction(Direction value);
        float get_minValue() const { return m_MinValue; }
        void set_minValue(float value);
        float get_maxValue() const { return m_MaxValue; }
        void set_maxValue(float value);
        bool get_wholeNumbers() const { return m_WholeNumbers; }
        void set_wholeNumbers(bool value);
        virtual float get_value();
        virtual void set_value(float value) { Set(value, true); }
        float get_normalizedValue();
        void set_normalizedValue(float value);
        mrt::Ref<SliderEvent> get_onValueChanged() const { return m_OnValueChanged; }
        // Replaces the whole event object, so listeners added to the earlier one are not carried
        // over.
        void set_onValueChanged(const mrt::Ref<SliderEvent>& value) { m_OnValueChanged = value; }
        // A whole-number slider steps by 1 whatever its range; otherwise the step is a tenth of
        // the range, so 0 to 1 gives 0.1 and -5 to 15 gives 2. It is worked out on each call and
        // so follows later changes of the limits. Equal limits give 0.
        float get_stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

        void SetDirection(Direction direction, bool includeRectLayouts);

        void OnPointerDown(const mrt::Ref<PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnMove(const mrt::Ref<AxisEventData>& eventData) override;
        void OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) override;
        mrt::Ref<Selectable> FindSelectableOnLeft() override;
        mrt::Ref<Selectable> FindSelectableOnRight() override;
        mrt::Ref<Selectable> FindSelectableOnUp() override;
        mrt::Ref<Selectable> FindSelectableOnDown() override;

        // Nothing in the player queues a slider for a rebuild.
        void Rebuild(CanvasUpdate) override {}
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        // Answers the canvas interface with the component's own transform. The qualified name
        // matters here and in IsDestroyed: an unqualified call would find this override again and
        // never return.
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override;
        void OnRectTransformDimensionsChange() override;

        static void Bind(mrt::ClassBuilder<Slider>& c);

    protected:
        virtual void Set(float input, bool sendCallback);

    private:
        int32_t Axis() const { return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1; }
        // True for the second direction of each axis, where the value grows toward the left or the
        // bottom.
        bool ReverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
        float ClampValue(float input) const;
        void UpdateCachedReferences();
        void UpdateVisuals();
        void UpdateDrag(const mrt::Ref<PointerEventData>& eventData, const mrt::Ref<Camera>& camera);
        bool MayDrag(const mrt::Ref<PointerEventData>& eventData);
        void RaiseValueChanged(float value);

        mrt::Ref<RectTransform> m_FillRect;
        mrt::Ref<RectTransform> m_HandleRect;
        Direction m_Direction = Direction::LeftToRight;
        float m_MinValue = 0.0f;
        float m_MaxValue = 1.0f;
        bool m_WholeNumbers = false;
        float m_Value = 0.0f;
        mrt::Ref<SliderEvent> m_OnValueChanged;

        mrt::Ref<Image> m_FillImage;
        mrt::Ref<Transform> m_FillTransform;
        mrt::Ref<RectTransform> m_FillContainerRect;
        mrt::Ref<Transform> m_HandleTransform;
        mrt::Ref<RectTransform> m_HandleContainerRect;
        Vector2 m_Offset = Vector2(0.0f, 0.0f);
        DrivenRectTransformTracker m_Tracker;
    };
}
