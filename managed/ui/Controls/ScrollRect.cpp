/*
 * Scrolls a content rect behind a view rect in answer to drags, the wheel, scrollbars and
 * normalized positions. Input handlers move the content through SetContentAnchoredPosition;
 * LateUpdate then adds spring and inertia and reports changes to the scrollbars and listeners.
 * Everything rests on m_ViewBounds and m_ContentBounds, both in the view's local space, which have
 * to be refreshed before an offset or normalized position is derived from them. During a canvas
 * rebuild, cached scrollbar data is gathered before layout, the layout passes make room for the
 * bars, and the post-layout step records the state that LateUpdate compares against.
 */
#include "managed/ui/Controls/ScrollRect.h"

#include <cmath>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/Layout/LayoutRebuilder.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Seeds the minimum and maximum search in GetBounds, so that the first corner replaces
        // both.
        constexpr float kFloatMax = 3.4028235e38f;
        const Vector2 kZero(0.0f, 0.0f);

        // Content smaller than the view acts as if it filled the view,
        // anchored at its pivot.
        void AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos)
        {
            const Vector3 excess = viewBounds.get_size() - contentSize;
            if (excess.x > 0.0f)
            {
                // Growing the size about the centre alone would move the pivot side, so the centre
                // shifts to compensate. With a view 100 wide, content 40 wide centred at −30 and
                // pivot x 0, the excess is 60 and the centre moves by +30 to 0: the left edge
                // stays at −50 while the width becomes 100.
                contentPos.x -= excess.x * (contentPivot.x - 0.5f);
                contentSize.x = viewBounds.get_size().x;
            }
            if (excess.y > 0.0f)
            {
                contentPos.y -= excess.y * (contentPivot.y - 0.5f);
                contentSize.y = viewBounds.get_size().y;
            }
        }

        // Serves both axes, despite the x in the parameter names. A permanent bar follows whether
        // its axis is enabled; the other modes follow whether the content overflows.
        void UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled, ScrollRect::ScrollbarVisibility scrollbarVisibility,
                                          const mrt::Ref<Scrollbar>& scrollbar)
        {
            if (!Alive(scrollbar))
                return;
            const bool wanted = scrollbarVisibility == ScrollRect::ScrollbarVisibility::Permanent ? xAxisEnabled : xScrollingNeeded;
            const mrt::Ref<GameObject> go = scrollbar->get_gameObject();
            // Runs every LateUpdate, so the object is touched only when its state has to change.
            if (go->get_activeSelf() != wanted)
                go->SetActive(wanted);
        }

        bool LeftButton(const mrt::Ref<PointerEventData>& eventData)
        {
            return eventData->button == PointerEventData::InputButton::Left;
        }
    }

    // The corner array is allocated once and refilled by every GetBounds call, which runs several
    // times a frame.
    ScrollRect::ScrollRect() : m_OnValueChanged(mrt::New<ScrollRectEvent>()), m_Corners(mrt::Array<Vector3>::New(4)) {}

    // Builds a new delegate on each call, so removing a listener relies on delegates being matched
    // by target and method rather than by identity.
    mrt::Ref<mrt::Action<float>> ScrollRect::HorizontalListener()
    {
        return mrt::Action<float>::Create(mrt::RefTo(this), &ScrollRect::SetHorizontalNormalizedPosition);
    }

    mrt::Ref<mrt::Action<float>> ScrollRect::VerticalListener()
    {
        return mrt::Action<float>::Create(mrt::RefTo(this), &ScrollRect::SetVerticalNormalizedPosition);
    }

    // --- properties

    void ScrollRect::set_viewport(const mrt::Ref<RectTransform>& value)
    {
        m_Viewport = value;
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbar(const mrt::Ref<Scrollbar>& value)
    {
        // Compares with null rather than asking Alive, so the listener also comes off an old
        // scrollbar that has been destroyed. Only a live new one receives it.
        if (m_HorizontalScrollbar != nullptr)
            m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(HorizontalListener());
        m_HorizontalScrollbar = value;
        if (Alive(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->AddListener(HorizontalListener());
        SetDirtyCaching();
    }

    void ScrollRect::set_verticalScrollbar(const mrt::Ref<Scrollbar>& value)
    {
        if (m_VerticalScrollbar != nullptr)
            m_VerticalScrollbar->get_onValueChanged()->RemoveListener(VerticalListener());
        m_VerticalScrollbar = value;
        if (Alive(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->AddListener(VerticalListener());
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
    {
        m_HorizontalScrollbarVisibility = value;
        // The mode feeds the expand flags cached by UpdateCachedData, so a plain layout mark is
        // not enough; the rebuild has to be registered too.
        SetDirtyCaching();
    }

    void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
    {
        m_VerticalScrollbarVisibility = value;
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbarSpacing(float value)
    {
        m_HorizontalScrollbarSpacing = value;
        // The spacing is read directly during layout and is not part of the cached data, so
        // marking the layout is sufficient.
        SetDirty();
    }

    void ScrollRect::set_verticalScrollbarSpacing(float value)
    {
        m_VerticalScrollbarSpacing = value;
        SetDirty();
    }

    mrt::Ref<RectTransform> ScrollRect::get_viewRect()
    {
        if (!Alive(m_ViewRect))
            m_ViewRect = m_Viewport;
        // With no live viewport assigned, the control's own rect acts as the view.
        if (!Alive(m_ViewRect))
            m_ViewRect = mrt::As<RectTransform>(get_transform());
        return m_ViewRect;
    }

    mrt::Ref<RectTransform> ScrollRect::get_rectTransform()
    {
        if (!Alive(m_Rect))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    bool ScrollRect::get_hScrollingNeeded()
    {
        // The 0.01 margin keeps rounding in the layout from calling for a bar: content of 100.005
        // in a view of 100 does not scroll. Outside play mode both axes count as needing to
        // scroll.
        if (Application::get_isPlaying())
            return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
        return true;
    }

    bool ScrollRect::get_vScrollingNeeded()
    {
        if (Application::get_isPlaying())
            return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
        return true;
    }

    // --- lifecycle

    void ScrollRect::OnEnable()
    {
        UIBehaviour::OnEnable();
        if (Alive(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->AddListener(HorizontalListener());
        if (Alive(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->AddListener(VerticalListener());
        // Registration is what leads to Rebuild being called, which fills the cached scrollbar
        // data and sets m_HasRebuiltLayout.
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(mrt::Ref<ICanvasElement>(this));
        SetDirty();
    }

    // The listeners leave a scrollbar destroyed first too: its event would
    // keep this rect, and this rect the scrollbar.
    void ScrollRect::OnDisable()
    {
        // Leaves the rebuild queue first, so that a pending rebuild does not reach a control that
        // is shutting down.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(mrt::Ref<ICanvasElement>(this));
        if (m_HorizontalScrollbar != nullptr)
            m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(HorizontalListener());
        if (m_VerticalScrollbar != nullptr)
            m_VerticalScrollbar->get_onValueChanged()->RemoveListener(VerticalListener());
        m_Scrolling = false;
        // Makes the first use after re-enabling force a fresh layout instead of relying on old
        // bounds.
        m_HasRebuiltLayout = false;
        // Gives up the rect properties this control was driving; the layout mark below then lets
        // them be laid out again without it. Zero velocity keeps an old fling from resuming on
        // re-enable.
        m_Tracker.Clear();
        m_Velocity = kZero;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    // A control without live content counts as inactive, which makes the dirty marks, drag moves
    // and wheel input do nothing and spares them a content check of their own.
    bool ScrollRect::IsActive() { return UIBehaviour::IsActive() && Alive(m_Content); }

    void ScrollRect::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    // The stronger of the two marks: it also queues Rebuild, so that scrollbar rects, sizes and
    // expand flags are read again before layout.
    void ScrollRect::SetDirtyCaching()
    {
        if (!IsActive())
            return;
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(mrt::Ref<ICanvasElement>(this));
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void ScrollRect::Rebuild(CanvasUpdate executing)
    {
        // The cached data has to be ready before the layout passes, which use the expand flags and
        // bar sizes. Bounds are only meaningful once layout is done, hence the second stage.
        if (executing == CanvasUpdate::Prelayout)
            UpdateCachedData();
        if (executing == CanvasUpdate::PostLayout)
        {
            UpdateBounds();
            UpdateScrollbars(kZero);
            // Takes the freshly laid out state as the baseline, so LateUpdate does not report the
            // rebuild itself as a scroll.
            UpdatePrevData();
            m_HasRebuiltLayout = true;
        }
    }

    void ScrollRect::UpdateCachedData()
    {
        const mrt::Ref<Transform> own = get_transform();
        m_HorizontalScrollbarRect = Alive(m_HorizontalScrollbar) ? mrt::As<RectTransform>(m_HorizontalScrollbar->get_transform()) : nullptr;
        m_VerticalScrollbarRect = Alive(m_VerticalScrollbar) ? mrt::As<RectTransform>(m_VerticalScrollbar->get_transform()) : nullptr;

        // Without a viewport the view is this control's own rect, whose parent is not itself, so
        // expansion stays off and the control never resizes itself.
        const bool viewIsChild = SameObject(get_viewRect()->get_parent(), own);
        const bool hScrollbarIsChild = !Alive(m_HorizontalScrollbarRect) || SameObject(m_HorizontalScrollbarRect->get_parent(), own);
        const bool vScrollbarIsChild = !Alive(m_VerticalScrollbarRect) || SameObject(m_VerticalScrollbarRect->get_parent(), own);
        // Expansion places view and bars by anchors relative to one common parent, so it is
        // allowed only when all of them are direct children. A missing bar counts as a child and
        // does not hold back the other axis.
        const bool allAreChildren = viewIsChild && hScrollbarIsChild && vScrollbarIsChild;

        m_HSliderExpand = allAreChildren && Alive(m_HorizontalScrollbarRect) &&
                          m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
        m_VSliderExpand = allAreChildren && Alive(m_VerticalScrollbarRect) &&
                          m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
        m_HSliderHeight = Alive(m_HorizontalScrollbarRect) ? m_HorizontalScrollbarRect->get_rect().get_height() : 0.0f;
        m_VSliderWidth = Alive(m_VerticalScrollbarRect) ? m_VerticalScrollbarRect->get_rect().get_width() : 0.0f;
    }

    void ScrollRect::EnsureLayoutHasRebuilt()
    {
        // Makes sure that bounds come from a finished layout. The second test prevents a call made
        // from inside a layout rebuild from starting another.
        if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
            Canvas::ForceUpdateCanvases();
    }

    // --- input

    void ScrollRect::OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!LeftButton(eventData))
            return;
        // A press alone stops a coasting list, before any drag threshold is reached.
        m_Velocity = kZero;
    }

    void ScrollRect::OnBeginDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!LeftButton(eventData) || !IsActive())
            return;
        UpdateBounds();
        Vector2 start = kZero;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position, eventData->get_pressEventCamera(),
                                                                      &start))
            start = kZero;
        // Cursor and content positions are stored as a pair. OnDrag works from this pair rather
        // than from frame-to-frame steps, so limits and rubber-banding leave no accumulated error
        // and the content meets the cursor again on the way back. A failed conversion starts from
        // zero.
        m_PointerStartLocalCursor = start;
        m_ContentStartPosition = m_Content->get_anchoredPosition();
        m_Dragging = true;
    }

    void ScrollRect::OnEndDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        // Does not ask IsActive, so a drag also ends when the content has gone in the meantime;
        // otherwise LateUpdate would keep treating the content as held.
        if (!LeftButton(eventData))
            return;
        m_Dragging = false;
    }

    void ScrollRect::OnDrag(const mrt::Ref<PointerEventData>& eventData)
    {
        if (!LeftButton(eventData) || !IsActive())
            return;
        Vector2 localCursor = kZero;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position, eventData->get_pressEventCamera(),
                                                                      &localCursor))
            return;
        UpdateBounds();
        const Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
        Vector2 position = m_ContentStartPosition + pointerDelta;
        // The bounds describe where the content is now, so the proposed position is passed as a
        // difference from the current one. Adding the result puts the content exactly at its
        // limit.
        const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
        position = position + offset;
        // Elastic movement then gives back part of the correction. The offset points back towards
        // the limit, so subtracting the rubber value with the same sign leaves the content a
        // damped distance beyond it.
        if (m_MovementType == MovementType::Elastic)
        {
            if (offset.x != 0.0f)
                position.x = position.x - RubberDelta(offset.x, m_ViewBounds.get_size().x);
            if (offset.y != 0.0f)
                position.y = position.y - RubberDelta(offset.y, m_ViewBounds.get_size().y);
        }
        SetContentAnchoredPosition(position);
    }

    void ScrollRect::OnScroll(const mrt::Ref<PointerEventData>& data)
    {
        if (!IsActive())
            return;
        EnsureLayoutHasRebuilt();
        UpdateBounds();

        Vector2 delta = data->scrollDelta;
        // Scroll input comes with y up; content positions grow downwards.
        delta.y *= -1.0f;
        // With one enabled axis, the stronger wheel direction drives it, so an ordinary vertical
        // wheel can scroll a horizontal list: (0, 1) becomes (0, −1) after the sign change above
        // and then (−1, 0) in the horizontal case.
        if (m_Vertical && !m_Horizontal)
        {
            if (std::fabs(delta.x) > std::fabs(delta.y))
                delta.y = delta.x;
            delta.x = 0.0f;
        }
        if (m_Horizontal && !m_Vertical)
        {
            if (std::fabs(delta.y) > std::fabs(delta.x))
                delta.x = delta.y;
            delta.y = 0.0f;
        }
        // Remembered until the end of the next LateUpdate, where it softens the elastic spring so
        // that it does not fight the wheel.
        if (data->IsScrolling())
            m_Scrolling = true;

        Vector2 position = m_Content->get_anchoredPosition();
        position = position + delta * m_ScrollSensitivity;
        // Only clamped movement is corrected at once. Elastic overshoot is left for LateUpdate to
        // spring back.
        if (m_MovementType == MovementType::Clamped)
            position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
        SetContentAnchoredPosition(position);
        UpdateBounds();
    }

    void ScrollRect::SetContentAnchoredPosition(Vector2 position)
    {
        const Vector2 current = m_Content->get_anchoredPosition();
        // A disabled axis keeps its present coordinate whatever the caller worked out, so callers
        // may compute both axes freely.
        if (!m_Horizontal)
            position.x = current.x;
        if (!m_Vertical)
            position.y = current.y;
        // Writes only on a real change, which avoids needless transform updates, and then
        // refreshes the bounds so that later calculations in the same step see the move.
        if (position != current)
        {
            m_Content->set_anchoredPosition(position);
            UpdateBounds();
        }
    }

    // --- the frame step

    void ScrollRect::LateUpdate()
    {
        if (!Alive(m_Content))
            return;
        EnsureLayoutHasRebuilt();
        UpdateBounds();
        // Unscaled time keeps springs and inertia running while the game's time scale is 0.
        const float deltaTime = Time::get_unscaledDeltaTime();
        Vector2 offset = CalculateOffset(kZero);
        // While dragging, the pointer decides the position. Otherwise there is work only if the
        // content is out of its limits or still moving.
        if (!m_Dragging && (offset != kZero || m_Velocity != kZero))
        {
            Vector2 position = m_Content->get_anchoredPosition();
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                // An axis beyond its limit springs back and does not coast; an axis within its
                // limits takes the inertia branch. The axes are handled separately, so one can
                // spring while the other coasts.
                if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f)
                {
                    float speed = m_Velocity[axis];
                    float smoothTime = m_Elasticity;
                    // A longer smoothing time weakens the spring while wheel input is arriving.
                    if (m_Scrolling)
                        smoothTime *= 3.0f;
                    const float current = m_Content->get_anchoredPosition()[axis];
                    // The target is the current position plus the correction, that is, the limit
                    // itself. SmoothDamp also updates speed, which has to be stored again for the
                    // next frame to continue the motion smoothly.
                    position[axis] = Mathf::SmoothDamp(current, current + offset[axis], speed, smoothTime, Mathf::Infinity, deltaTime);
                    // Speeds below one unit per second are cut to zero, so the movement ends
                    // instead of creeping on.
                    if (std::fabs(speed) < 1.0f)
                        speed = 0.0f;
                    m_Velocity[axis] = speed;
                }
                else if (m_Inertia)
                {
                    // Raising the rate to the elapsed time makes the slowdown independent of frame
                    // rate. With a rate of 0.25, a half-second frame multiplies the speed by 0.5,
                    // and two of them by 0.25, the same as one full second.
                    m_Velocity[axis] *= Mathf::Pow(m_DecelerationRate, deltaTime);
                    if (std::fabs(m_Velocity[axis]) < 1.0f)
                        m_Velocity[axis] = 0.0f;
                    position[axis] += m_Velocity[axis] * deltaTime;
                }
                else
                    m_Velocity[axis] = 0.0f;
            }
            // Inertia may have carried the position past an edge in this very step, so it is
            // pulled back before it is applied.
            if (m_MovementType == MovementType::Clamped)
            {
                offset = CalculateOffset(position - m_Content->get_anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }

        // A frame that took no time (the first, a paused clock) measures no
        // speed: dividing by it would make the velocity, and then the
        // content's position, NaN for good.
        if (m_Dragging && m_Inertia && deltaTime > 0.0f)
        {
            const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
            // Blends towards the measured speed so that one jerky frame does not decide the fling.
            // A frame of 0.02 s moves the velocity 20 percent of the way; frames of 0.1 s or more
            // take the new value entirely.
            m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, deltaTime * 10.0f);
        }

        // Compares with the last recorded state, so listeners also hear of changes in view size,
        // content size or a position set from elsewhere, not only of input.
        if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content->get_anchoredPosition() != m_PrevPosition)
        {
            UpdateScrollbars(offset);
            UISystemProfilerApi::AddMarker(mrt::Str("ScrollRect.value"), mrt::RefTo(this));
            m_OnValueChanged->Invoke(get_normalizedPosition());
            // Recorded after the listeners have run, so that content they move themselves becomes
            // part of the new baseline.
            UpdatePrevData();
        }
        // Runs every frame rather than only on a change, since enabled axes and visibility modes
        // can change while the bounds stay the same.
        UpdateScrollbarVisibility();
        m_Scrolling = false;
    }

    void ScrollRect::UpdatePrevData()
    {
        // Rebuild gets here even without live content, so the position falls back to zero.
        m_PrevPosition = Alive(m_Content) ? m_Content->get_anchoredPosition() : kZero;
        m_PrevViewBounds = m_ViewBounds;
        m_PrevContentBounds = m_ContentBounds;
    }

    void ScrollRect::UpdateScrollbars(Vector2 offset)
    {
        if (Alive(m_HorizontalScrollbar))
        {
            const float contentSize = m_ContentBounds.get_size().x;
            // The handle covers the visible share of the content: a view of 100 over content of
            // 400 gives 0.25, and an overstretch of 20 shrinks it to 0.2. Content of no length
            // fills the bar, which also avoids dividing by zero.
            m_HorizontalScrollbar->set_size(
                contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::fabs(offset.x)) / contentSize) : 1.0f);
            m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
        }
        if (Alive(m_VerticalScrollbar))
        {
            const float contentSize = m_ContentBounds.get_size().y;
            m_VerticalScrollbar->set_size(
                contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::fabs(offset.y)) / contentSize) : 1.0f);
            m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
        }
    }

    // --- normalized position

    Vector2 ScrollRect::get_normalizedPosition() { return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()); }

    void ScrollRect::set_normalizedPosition(Vector2 value)
    {
        // One axis after the other; each call refreshes the bounds, so the second works with the
        // result of the first.
        SetNormalizedPosition(value.x, 0);
        SetNormalizedPosition(value.y, 1);
    }

    namespace
    {
        float NormalizedOnAxis(const Bounds& content, const Bounds& view, int32_t axis)
        {
            const float contentSize = content.get_size()[axis];
            const float viewSize = view.get_size()[axis];
            // When nothing is hidden the division below would be by zero or a negative length, so
            // the answer is only which side the content lies on: 1 when it starts before the view,
            // otherwise 0.
            if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
                return view.get_min()[axis] > content.get_min()[axis] ? 1.0f : 0.0f;
            // The share of the hidden length lying before the view's lower edge. With content from
            // −200 to 200 and a view from −100 to 100 it is 100 / 200 = 0.5. The result is not
            // clamped, so overstretched content gives values below 0 or above 1.
            return (view.get_min()[axis] - content.get_min()[axis]) / (contentSize - viewSize);
        }
    }

    float ScrollRect::get_horizontalNormalizedPosition()
    {
        // The content may have been moved from outside since the last frame, so a read measures
        // afresh instead of trusting stored bounds.
        UpdateBounds();
        return NormalizedOnAxis(m_ContentBounds, m_ViewBounds, 0);
    }

    float ScrollRect::get_verticalNormalizedPosition()
    {
        UpdateBounds();
        return NormalizedOnAxis(m_ContentBounds, m_ViewBounds, 1);
    }

    void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
    {
        EnsureLayoutHasRebuilt();
        UpdateBounds();
        // UpdateBounds has widened small content to the view, so the hidden length is zero rather
        // than negative for content that fits.
        const float hiddenLength = m_ContentBounds.get_size()[axis] - m_ViewBounds.get_size()[axis];
        const float contentBoundsMinPosition = m_ViewBounds.get_min()[axis] - value * hiddenLength;
        Vector3 localPosition = m_Content->get_localPosition();
        // Inverts NormalizedOnAxis: finds where the content's lower edge belongs and shifts by the
        // difference. With a hidden length of 200, view minimum −100 and value 0.5 the edge
        // belongs at −200; if it is at −100 now, the content moves by −100.
        const float newLocalPosition = localPosition[axis] + contentBoundsMinPosition - m_ContentBounds.get_min()[axis];
        // Differences up to 0.01 are ignored, so rounding in a value handed back neither nudges
        // the content nor cancels its inertia.
        if (std::fabs(localPosition[axis] - newLocalPosition) > 0.01f)
        {
            localPosition[axis] = newLocalPosition;
            m_Content->set_localPosition(localPosition);
            // A position set explicitly ends coasting on that axis, which would otherwise carry
            // the content away from it.
            m_Velocity[axis] = 0.0f;
            UpdateBounds();
        }
    }

    // --- bounds

    void ScrollRect::UpdateBounds()
    {
        const Rect view = get_viewRect()->get_rect();
        m_ViewBounds = Bounds(Vector3(view.get_center()), Vector3(view.get_size()));
        // Starts from the measured content and then widens it to at least the view size. Without
        // content the bounds stay empty and the adjustment, which needs a pivot, is skipped.
        m_ContentBounds = GetBounds();
        if (!Alive(m_Content))
            return;
        Vector3 contentSize = m_ContentBounds.get_size();
        Vector3 contentPos = m_ContentBounds.get_center();
        AdjustBounds(m_ViewBounds, m_Content->get_pivot(), contentSize, contentPos);
        m_ContentBounds.set_size(contentSize);
        m_ContentBounds.set_center(contentPos);
    }

    Bounds ScrollRect::GetBounds()
    {
        if (!Alive(m_Content))
            return Bounds();
        m_Content->GetWorldCorners(m_Corners);
        // World corners are brought into the view's local space so that both bounds can be
        // compared directly. All four are examined because a rotated or mirrored content can have
        // its extremes at any corner.
        const Matrix4x4 viewWorldToLocalMatrix = get_viewRect()->get_worldToLocalMatrix();
        Vector3 vMin(kFloatMax, kFloatMax, kFloatMax);
        Vector3 vMax(-kFloatMax, -kFloatMax, -kFloatMax);
        for (int32_t j = 0; j < 4; ++j)
        {
            const Vector3 v = viewWorldToLocalMatrix.MultiplyPoint3x4((*m_Corners)[j]);
            vMin = Vector3::Min(v, vMin);
            vMax = Vector3::Max(v, vMax);
        }
        // Begins as a point at the minimum and grows to the maximum, which avoids computing centre
        // and size by hand.
        Bounds bounds(vMin, Vector3(0.0f, 0.0f, 0.0f));
        bounds.GrowToInclude(vMax);
        return bounds;
    }

    // Returns the correction that would bring the content back within its limits if it first moved
    // by delta; zero means that the move is allowed. With a view from −50 to 50 and content from
    // −100 to 40, the right edge falls 10 short and offset.x is +10.
    Vector2 ScrollRect::CalculateOffset(Vector2 delta)
    {
        Vector2 offset = kZero;
        if (m_MovementType == MovementType::Unrestricted)
            return offset;
        Vector2 min = Vector2(m_ContentBounds.get_min()) + delta;
        Vector2 max = Vector2(m_ContentBounds.get_max()) + delta;
        const Vector3 viewMin = m_ViewBounds.get_min();
        const Vector3 viewMax = m_ViewBounds.get_max();
        if (m_Horizontal)
        {
            if (min.x > viewMin.x)
                offset.x = viewMin.x - min.x;
            else if (max.x < viewMax.x)
                offset.x = viewMax.x - max.x;
        }
        if (m_Vertical)
        {
            // The top edge is tested first here, and the left edge first on the horizontal axis,
            // so content smaller than the view would be drawn to the top left.
            if (max.y < viewMax.y)
                offset.y = viewMax.y - max.y;
            else if (min.y > viewMin.y)
                offset.y = viewMin.y - min.y;
        }
        return offset;
    }

    float ScrollRect::RubberDelta(float overStretching, float viewSize)
    {
        // Grows ever more slowly and stays below the view size. In a view of 100, a pull of 100
        // past the limit gives about 35.5 and a pull of 1000 about 84.6. The sign follows the
        // input.
        return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
    }

    // --- layout

    void ScrollRect::RecomputeBoundsUnadjusted()
    {
        // Leaves out AdjustBounds, so that the content keeps its measured size while the layout
        // passes are still settling the size of the view.
        const Rect view = get_viewRect()->get_rect();
        m_ViewBounds = Bounds(Vector3(view.get_center()), Vector3(view.get_size()));
        m_ContentBounds = GetBounds();
    }

    void ScrollRect::SetLayoutHorizontal()
    {
        // Drops the claims of the previous pass; the properties still needed are claimed again
        // below and in UpdateScrollbarLayout.
        m_Tracker.Clear();
        const mrt::Ref<RectTransform> view = get_viewRect();
        if (m_HSliderExpand || m_VSliderExpand)
        {
            Drive(m_Tracker, mrt::RefTo(this), view, 0x3F06);
            // Each pass begins with the view filling its parent, as if no bar were shown.
            // Otherwise the room taken for a bar last time would influence whether that bar is
            // needed now.
            view->set_anchorMin(kZero);
            view->set_anchorMax(Vector2(1.0f, 1.0f));
            view->set_sizeDelta(kZero);
            view->set_anchoredPosition(kZero);
            LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
            RecomputeBoundsUnadjusted();
        }
        if (m_VSliderExpand && get_vScrollingNeeded())
        {
            // With stretched anchors, sizeDelta is the difference from the parent's size: a bar 20
            // wide with spacing 5 gives −25. The content is laid out again afterwards because a
            // narrower view can change its height.
            view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
            LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
            RecomputeBoundsUnadjusted();
        }
        // Tested after the vertical bar has taken its width, since the narrower view may be what
        // makes the content overflow sideways.
        if (m_HSliderExpand && get_hScrollingNeeded())
        {
            view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)));
            RecomputeBoundsUnadjusted();
        }
        // The horizontal bar may have appeared after the vertical test.
        if (m_VSliderExpand && get_vScrollingNeeded() && view->get_sizeDelta().x == 0.0f && view->get_sizeDelta().y < 0.0f)
            view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
    }

    void ScrollRect::SetLayoutVertical()
    {
        // Relies on the view size settled in SetLayoutHorizontal, which the layout system runs
        // before the vertical pass.
        UpdateScrollbarLayout();
        RecomputeBoundsUnadjusted();
    }

    void ScrollRect::UpdateScrollbarVisibility()
    {
        UpdateOneScrollbarVisibility(get_vScrollingNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar);
        UpdateOneScrollbarVisibility(get_hScrollingNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility, m_HorizontalScrollbar);
    }

    void ScrollRect::UpdateScrollbarLayout()
    {
        // Crossed on purpose: an expanding vertical bar decides the length of the horizontal one,
        // which must stop short so the two do not overlap in the corner.
        if (m_VSliderExpand && Alive(m_HorizontalScrollbar))
        {
            Drive(m_Tracker, mrt::RefTo(this), m_HorizontalScrollbarRect, 0x1502);
            m_HorizontalScrollbarRect->set_anchorMin(Vector2(0.0f, m_HorizontalScrollbarRect->get_anchorMin().y));
            m_HorizontalScrollbarRect->set_anchorMax(Vector2(1.0f, m_HorizontalScrollbarRect->get_anchorMax().y));
            m_HorizontalScrollbarRect->set_anchoredPosition(Vector2(0.0f, m_HorizontalScrollbarRect->get_anchoredPosition().y));
            // With anchors spanning the parent, zero means full width, and a vertical bar 20 wide
            // with spacing 5 shortens the bar by 25.
            const float width = get_vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f;
            m_HorizontalScrollbarRect->set_sizeDelta(Vector2(width, m_HorizontalScrollbarRect->get_sizeDelta().y));
        }
        // The same arrangement with the axes exchanged: the vertical bar gives up the height of
        // the horizontal bar plus its spacing.
        if (m_HSliderExpand && Alive(m_VerticalScrollbar))
        {
            Drive(m_Tracker, mrt::RefTo(this), m_VerticalScrollbarRect, 0x2A04);
            m_VerticalScrollbarRect->set_anchorMin(Vector2(m_VerticalScrollbarRect->get_anchorMin().x, 0.0f));
            m_VerticalScrollbarRect->set_anchorMax(Vector2(m_VerticalScrollbarRect->get_anchorMax().x, 1.0f));
            m_VerticalScrollbarRect->set_anchoredPosition(Vector2(m_VerticalScrollbarRect->get_anchoredPosition().x, 0.0f));
            const float height = get_hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f;
            m_VerticalScrollbarRect->set_sizeDelta(Vector2(m_VerticalScrollbarRect->get_sizeDelta().x, height));
        }
    }

    void ScrollRect::Bind(mrt::ClassBuilder<ScrollRect>& c)
    {
        // The control also runs outside play mode, which is the case the isPlaying tests in the
        // scrolling checks provide for.
        c.Attr<ExecuteAlways>();
        c.Attr<DisallowMultipleComponent>();
        // The quoted names are what the runtime knows the fields by, so they are independent of
        // the C++ identifiers and have to be kept in step by hand.
        c.Field("m_Content", &ScrollRect::m_Content).Private().Attr<SerializeField>();
        c.Field("m_Horizontal", &ScrollRect::m_Horizontal).Private().Attr<SerializeField>();
        c.Field("m_Vertical", &ScrollRect::m_Vertical).Private().Attr<SerializeField>();
        c.Field("m_MovementType", &ScrollRect::m_MovementType).Private().Attr<SerializeField>();
        c.Field("m_Elasticity", &ScrollRect::m_Elasticity).Private().Attr<SerializeField>();
        c.Field("m_Inertia", &ScrollRect::m_Inertia).Private().Attr<SerializeField>();
        c.Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate).Private().Attr<SerializeField>();
        c.Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity).Private().Attr<SerializeField>();
        c.Field("m_Viewport", &ScrollRect::m_Viewport).Private().Attr<SerializeField>();
        c.Field("m_HorizontalScrollbar", &ScrollRect::m_HorizontalScrollbar).Private().Attr<SerializeField>();
        c.Field("m_VerticalScrollbar", &ScrollRect::m_VerticalScrollbar).Private().Attr<SerializeField>();
        c.Field("m_HorizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility).Private().Attr<SerializeField>();
        c.Field("m_VerticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility).Private().Attr<SerializeField>();
        c.Field("m_HorizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing).Private().Attr<SerializeField>();
        c.Field("m_VerticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing).Private().Attr<SerializeField>();
        c.Field("m_OnValueChanged", &ScrollRect::m_OnValueChanged).Private().Attr<SerializeField>();
        // The frame step is bound by name so that the runtime can find and call it.
        c.Method("LateUpdate", &ScrollRect::LateUpdate);
        c.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition, {"value"});
        c.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition, {"value"});
    }

    void RegisterScrollClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        // The interfaces are listed again here because the runtime learns of them through
        // registration; one added to the class needs its line here too.
        ui.Register<ScrollRect>(kNamespace, "ScrollRect")
            .Implements<IInitializePotentialDragHandler>()
            .Implements<IBeginDragHandler>()
            .Implements<IEndDragHandler>()
            .Implements<IDragHandler>()
            .Implements<IScrollHandler>()
            .Implements<ICanvasElement>()
            .Implements<ILayoutElement>()
            .Implements<ILayoutGroup>();
        ui.Register<ScrollRect::MovementType>(kNamespace, "ScrollRect/MovementType")
            .Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
            .Value("Elastic", ScrollRect::MovementType::Elastic)
            .Value("Clamped", ScrollRect::MovementType::Clamped);
        ui.Register<ScrollRect::ScrollbarVisibility>(kNamespace, "ScrollRect/ScrollbarVisibility")
            .Value("Permanent", ScrollRect::ScrollbarVisibility::Permanent)
            .Value("AutoHide", ScrollRect::ScrollbarVisibility::AutoHide)
            .Value("AutoHideAndExpandViewport", ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        ui.Register<ScrollRect::ScrollRectEvent>(kNamespace, "ScrollRect/ScrollRectEvent");
    }
}
