/*
 * Declares a UI behaviour whose input is pointer events and per-axis normalized positions, and
 * whose output is the placement of one content rectangle. The single-axis position setters meet in
 * one virtual method, SetNormalizedPosition, so both directions share a path. Behaviour settings
 * such as elasticity are stored inline with no further effect, while setters tied to the viewport
 * or the scrollbars are implemented out of line. The fields follow the same split: settings come
 * first, then the running state of drag, velocity, bounds and cached rectangles. That state
 * includes a second set of position and bounds, kept beside the current one for comparison.
 */
#pragma once

// Moves a content rectangle inside a viewport by drag and scroll input, with
// elastic or clamped edges and inertia; keeps the scrollbars in step, hides
// them when nothing scrolls and widens the viewport into their place.

#include <cstdint>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/EventSystems/EventInterfaces.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    // The interfaces give the class three roles: receiver of pointer events, canvas element taking
    // part in rebuilds, and layout participant. In the last role it is both an element, which
    // answers size queries, and a group, which gets the SetLayout calls.
    class ScrollRect : public UIBehaviour,
                       public IInitializePotentialDragHandler,
                       public IBeginDragHandler,
                       public IEndDragHandler,
                       public IDragHandler,
                       public IScrollHandler,
                       public ICanvasElement,
                       public ILayoutElement,
                       public ILayoutGroup
    {
        MRT_CLASS(ScrollRect, UIBehaviour)
    public:
        // The numbers are written out and the underlying type is fixed, so a value held as a plain
        // integer keeps its meaning. Add new modes with new numbers rather than reordering these.
        enum class MovementType : int32_t
        {
            Unrestricted = 0,
            Elastic = 1,
            Clamped = 2,
        };
        enum class ScrollbarVisibility : int32_t
        {
            Permanent = 0,
            AutoHide = 1,
            AutoHideAndExpandViewport = 2,
        };
        class ScrollRectEvent final : public Events::VezozEvent<Vector2>
        {
            MRT_CLASS(ScrollRectEvent, Events::VezozEvent<Vector2>)
        };

        ScrollRect();

        mrt::Ref<RectTransform> get_content() const { return m_Content; }
        // Stores the reference and nothing else. m_ContentBounds, m_Velocity and the
        // previous-state fields still describe the old content until they are next computed.
        void set_content(const mrt::Ref<RectTransform>& value) { m_Content = value; }
        bool get_horizontal() const { return m_Horizontal; }
        // Changes the flag alone; velocity already built up on this axis and the current content
        // position stay as they are.
        void set_horizontal(bool value) { m_Horizontal = value; }
        bool get_vertical() const { return m_Vertical; }
        void set_vertical(bool value) { m_Vertical = value; }
        MovementType get_movementType() const { return m_MovementType; }
        void set_movementType(MovementType value) { m_MovementType = value; }
        float get_elasticity() const { return m_Elasticity; }
        void set_elasticity(float value) { m_Elasticity = value; }
        bool get_inertia() const { return m_Inertia; }
        // Switching inertia off does not clear m_Velocity; call StopMovement as well if the stored
        // speed must go.
        void set_inertia(bool value) { m_Inertia = value; }
        float get_decelerationRate() const { return m_DecelerationRate; }
        void set_decelerationRate(float value) { m_DecelerationRate = value; }
        float get_scrollSensitivity() const { return m_ScrollSensitivity; }
        void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
        mrt::Ref<RectTransform> get_viewport() const { return m_Viewport; }
        void set_viewport(const mrt::Ref<RectTransform>& value);
        mrt::Ref<Scrollbar> get_horizontalScrollbar() const { return m_HorizontalScrollbar; }
        void set_horizontalScrollbar(const mrt::Ref<Scrollbar>& value);
        mrt::Ref<Scrollbar> get_verticalScrollbar() const { return m_VerticalScrollbar; }
        void set_verticalScrollbar(const mrt::Ref<Scrollbar>& value);
        ScrollbarVisibility get_horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
        void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
        ScrollbarVisibility get_verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
        void set_verticalScrollbarVisibility(ScrollbarVisibility value);
        float get_horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
        void set_horizontalScrollbarSpacing(float value);
        float get_verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
        void set_verticalScrollbarSpacing(float value);
        mrt::Ref<ScrollRectEvent> get_onValueChanged() const { return m_OnValueChanged; }
        // Replaces the whole event object, so listeners added to the earlier one do not carry
        // over.
        void set_onValueChanged(const mrt::Ref<ScrollRectEvent>& value) { m_OnValueChanged = value; }
        Vector2 get_velocity() const { return m_Velocity; }
        // Takes the value as given, with no clamping and no check against the enabled axes.
        void set_velocity(Vector2 value) { m_Velocity = value; }

        // Not const, unlike the plain field getters above, so a call may change the object. Code
        // holding a const ScrollRect cannot use this or the position getters below.
        mrt::Ref<RectTransform> get_viewRect();
        mrt::Ref<RectTransform> get_rectTransform();
        Vector2 get_normalizedPosition();
        void set_normalizedPosition(Vector2 value);
        float get_horizontalNormalizedPosition();
        // Axis 0 is horizontal and axis 1 is vertical. For example,
        // set_verticalNormalizedPosition(0.25f) becomes SetNormalizedPosition(0.25f, 1), and an
        // override of that virtual method sees the call too.
        void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        float get_verticalNormalizedPosition();
        void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
        bool get_hScrollingNeeded();
        bool get_vScrollingNeeded();

        // Layout element: never decides a size.
        void CalculateLayoutInputHorizontal() override {}
        // Both input passes are empty because the answers below are constants, so there is nothing
        // to gather beforehand.
        void CalculateLayoutInputVertical() override {}
        // A negative size means "no opinion" here; returning 0 instead would be a real size.
        float get_minWidth() override { return -1.0f; }
        float get_preferredWidth() override { return -1.0f; }
        float get_flexibleWidth() override { return -1.0f; }
        float get_minHeight() override { return -1.0f; }
        float get_preferredHeight() override { return -1.0f; }
        float get_flexibleHeight() override { return -1.0f; }
        int32_t get_layoutPriority() override { return -1; }
        void SetLayoutHorizontal() override;
        void SetLayoutVertical() override;

        // Canvas element.
        void Rebuild(CanvasUpdate executing) override;
        // The Component:: qualifier is essential: an unqualified call would find this same
        // override and recurse without end. The IsDestroyed forwarder below needs its qualifier
        // for the same reason.
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}

        void OnEnable() override;
        void OnDisable() override;
        bool IsActive() override;
        // A resize is only marked here; no bounds or scrollbar work is done directly in the
        // callback.
        void OnRectTransformDimensionsChange() override { SetDirty(); }
        void LateUpdate();

        // Clears the speed only. The content stays where it is and m_Dragging is untouched, so a
        // drag in progress is not ended.
        void StopMovement() { m_Velocity = Vector2(0.0f, 0.0f); }
        void OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnBeginDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnEndDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<PointerEventData>& eventData) override;
        void OnScroll(const mrt::Ref<PointerEventData>& data) override;

        virtual void SetContentAnchoredPosition(Vector2 position);
        // The axis must be 0 or 1, the two values passed by the wrappers in this class.
        virtual void SetNormalizedPosition(float value, int32_t axis);
        // Does the same as the property setter. Its shape, one float and no result, matches the
        // Action<float> type that HorizontalListener returns.
        void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

        void UpdateBounds();
        Vector2 CalculateOffset(Vector2 delta);
        // Static, so it sees only its two arguments; the caller has to pass an overshoot and a
        // view size taken from the same axis.
        static float RubberDelta(float overStretching, float viewSize);

        static void Bind(mrt::ClassBuilder<ScrollRect>& c);

    protected:
        void SetDirty();
        void SetDirtyCaching();

    private:
        void UpdateCachedData();
        void EnsureLayoutHasRebuilt();
        void UpdatePrevData();
        void UpdateScrollbars(Vector2 offset);
        void UpdateScrollbarVisibility();
        void UpdateScrollbarLayout();
        void RecomputeBoundsUnadjusted();
        Bounds GetBounds();
        mrt::Ref<mrt::Action<float>> HorizontalListener();
        mrt::Ref<mrt::Action<float>> VerticalListener();

        mrt::Ref<RectTransform> m_Content;
        bool m_Horizontal = true;
        bool m_Vertical = true;
        MovementType m_MovementType = MovementType::Elastic;
        float m_Elasticity = 0.1f;
        bool m_Inertia = true;
        float m_DecelerationRate = 0.135f;
        float m_ScrollSensitivity = 1.0f;
        mrt::Ref<RectTransform> m_Viewport;
        mrt::Ref<Scrollbar> m_HorizontalScrollbar;
        mrt::Ref<Scrollbar> m_VerticalScrollbar;
        ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
        ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
        float m_HorizontalScrollbarSpacing = 0.0f;
        float m_VerticalScrollbarSpacing = 0.0f;
        mrt::Ref<ScrollRectEvent> m_OnValueChanged;

        // This start point and the content start below form a pair describing one moment. Updating
        // one without the other would make a distance measured from them wrong.
        Vector2 m_PointerStartLocalCursor = Vector2(0.0f, 0.0f);
        Vector2 m_ContentStartPosition = Vector2(0.0f, 0.0f);
        // Held apart from m_Viewport, so writing m_Viewport directly leaves this reference on the
        // old rectangle.
        mrt::Ref<RectTransform> m_ViewRect;
        // Both current boxes begin at the origin with zero size. Until bounds are computed, code
        // must not divide by their sizes or by the difference between them.
        Bounds m_ContentBounds = Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        Bounds m_ViewBounds = Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        Vector2 m_Velocity = Vector2(0.0f, 0.0f);
        bool m_Dragging = false;
        bool m_Scrolling = false;
        // The previous position and the two previous boxes belong together as one snapshot. They
        // begin with the same zero values as the current bounds, so at first the bounds compare as
        // unchanged.
        Vector2 m_PrevPosition = Vector2(0.0f, 0.0f);
        Bounds m_PrevContentBounds = Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        Bounds m_PrevViewBounds = Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        bool m_HasRebuiltLayout = false;
        bool m_HSliderExpand = false;
        bool m_VSliderExpand = false;
        // Thickness is measured across the bar: a horizontal bar takes up height and a vertical
        // bar takes up width, hence the differing names.
        float m_HSliderHeight = 0.0f;
        float m_VSliderWidth = 0.0f;
        mrt::Ref<RectTransform> m_Rect;
        // These rectangles go with the scrollbar references above and must change together with
        // them. Assigning m_HorizontalScrollbar alone would leave this one pointing at the former
        // bar.
        mrt::Ref<RectTransform> m_HorizontalScrollbarRect;
        mrt::Ref<RectTransform> m_VerticalScrollbarRect;
        // Held by value, so the tracker lives exactly as long as this component.
        DrivenRectTransformTracker m_Tracker;
        mrt::Ref<mrt::Array<Vector3>> m_Corners;
    };

    // The scroll rect, its scrollbar and their enumerations and events.
    void RegisterScrollClasses(mrt::Assembly& ui);
}
