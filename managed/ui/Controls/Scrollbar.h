#pragma once

// The scrolling control: a selectable whose value runs from 0 to 1 (in
// optional discrete steps) and whose handle, a rectangle of relative size
// inside its parent, is placed through its anchors. Dragged by the handle,
// paged toward a press held on the track, or stepped by move events; every
// change raises the value-changed event with the stepped value.

#include <cstdint>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"

namespace VezozEngine::UI
{
    class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler, public ICanvasElement
    {
        MRT_CLASS(Scrollbar, Selectable)
    public:
        enum class Direction : int32_t
        {
            LeftToRight = 0,
            RightToLeft = 1,
            BottomToTop = 2,
            TopToBottom = 3,
        };

        class ScrollEvent final : public Events::VezozEvent<float>
        {
            MRT_CLASS(ScrollEvent, Events::VezozEvent<float>)
        };

        Scrollbar();

        mrt::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
        void set_handleRect(const mrt::Ref<RectTransform>& value);
        Direction get_direction() const { return m_Direction; }
        void set_direction(Direction value);
        // The stepped value.
        float get_value() const;
        void set_value(float value) { Set(value, true); }
        float get_size() const { return m_Size; }
        void set_size(float value);
        int32_t get_numberOfSteps() const { return m_NumberOfSteps; }
        void set_numberOfSteps(int32_t value);
        mrt::Ref<ScrollEvent> get_onValueChanged() const { return m_OnValueChanged; }
        void set_onValueChanged(const mrt::Ref<ScrollEvent>& value) { m_OnValueChanged = value; }
        float get_stepSize() const { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }

        void SetDirection(Direction direction, bool includeRectLayouts);

        void OnPointerDown(const mrt::Ref<PointerEventData>& eventData) override;
        void OnPointerUp(const mrt::Ref<PointerEventData>& eventData) override;
        void OnBeginDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnMove(const mrt::Ref<AxisEventData>& eventData) override;
        void OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) override;
        mrt::Ref<Selectable> FindSelectableOnLeft() override;
        mrt::Ref<Selectable> FindSelectableOnRight() override;
        mrt::Ref<Selectable> FindSelectableOnUp() override;
        mrt::Ref<Selectable> FindSelectableOnDown() override;

        void Rebuild(CanvasUpdate) override {}
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

        void OnEnable() override;
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override;

        // One step of the page repeat of a held press; the coroutine ends
        // at the first step after the press was released or a drag began.
        bool ClickRepeatStep(const mrt::Ref<PointerEventData>& eventData);

        static void Bind(mrt::ClassBuilder<Scrollbar>& c);

    protected:
        virtual void Set(float input, bool sendCallback);

    private:
        int32_t Axis() const { return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1; }
        bool ReverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
        void UpdateCachedReferences();
        void UpdateVisuals();
        void UpdateDrag(const mrt::Ref<PointerEventData>& eventData);
        bool MayDrag(const mrt::Ref<PointerEventData>& eventData);

        mrt::Ref<RectTransform> m_HandleRect;
        Direction m_Direction = Direction::LeftToRight;
        float m_Value = 0.0f;
        float m_Size = 0.2f;
        int32_t m_NumberOfSteps = 0;
        mrt::Ref<ScrollEvent> m_OnValueChanged;

        mrt::Ref<RectTransform> m_ContainerRect;
        Vector2 m_Offset = Vector2(0.0f, 0.0f);
        DrivenRectTransformTracker m_Tracker;
        mrt::Ref<Coroutine> m_PointerDownRepeat;
        bool isPointerDownAndNotDragging = false;
    };

    // The page repeat of a held press: an explicit state machine that yields
    // a new end-of-frame wait each step.
    class ScrollbarClickRepeat final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(ScrollbarClickRepeat, mrt::Object)
    public:
        ScrollbarClickRepeat() = default;
        ScrollbarClickRepeat(mrt::Ref<Scrollbar> scrollbar, mrt::Ref<PointerEventData> eventData)
            : m_Scrollbar(std::move(scrollbar)), m_EventData(std::move(eventData))
        {
        }
        bool MoveNext() override;
        mrt::Ref<mrt::Object> get_Current() override { return m_Current; }
        void Reset() override;
        void Dispose() override { m_Finished = true; }

    private:
        mrt::Ref<Scrollbar> m_Scrollbar;
        mrt::Ref<PointerEventData> m_EventData;
        mrt::Ref<mrt::Object> m_Current;
        bool m_Finished = false;
    };
}
