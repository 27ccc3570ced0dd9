/*
 * Implements the three components by one pattern: a setter stores its value and calls SetDirty
 * only when SetStruct returns true, and SetDirty does nothing while the component is inactive.
 * LayoutElement and ContentSizeFitter answer SetDirty by marking their rectangle for a layout
 * rebuild, and the fitter then sizes itself when the layout pass calls it. AspectRatioFitter
 * instead writes its rectangle at once, outside any layout pass. Both fitters record the
 * properties they drive in a tracker, which they clear before recording anew and when they are
 * disabled.
 */
#include "managed/ui/Layout/LayoutElement.h"

#include <cmath>

#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Layout/LayoutUtility.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    }

    // --- LayoutElement

    void LayoutElement::set_ignoreLayout(bool value)
    {
        // A change made while the component is disabled marks nothing, yet LayoutGroup also asks
        // disabled ignorers, so the new flag counts the next time the parent collects its
        // children.
        if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
            SetDirty();
    }

    void LayoutElement::set_layoutPriority(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_LayoutPriority, value))
            SetDirty();
    }

    // Shared by the six size setters, which pass their own field by reference. Negative values are
    // stored as they come, since they mean unset.
    void LayoutElement::SetSize(float& field, float value)
    {
        if (SetPropertyUtility::SetStruct(field, value))
            SetDirty();
    }

    void LayoutElement::OnEnable()
    {
        UIBehaviour::OnEnable();
        // Changes made while the component was inactive marked nothing, so enabling asks for the
        // rebuild that takes them in.
        SetDirty();
    }

    void LayoutElement::OnDisable()
    {
        SetDirty();
        UIBehaviour::OnDisable();
    }

    void LayoutElement::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(mrt::As<RectTransform>(get_transform()));
    }

    void LayoutElement::Bind(mrt::ClassBuilder<LayoutElement>& c)
    {
        c.Attr<ExecuteAlways>();
        // Fields are registered by string, so renaming a C++ member leaves the registered name as
        // it was.
        c.Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout).Private().Attr<SerializeField>();
        c.Field("m_MinWidth", &LayoutElement::m_MinWidth).Private().Attr<SerializeField>();
        c.Field("m_MinHeight", &LayoutElement::m_MinHeight).Private().Attr<SerializeField>();
        c.Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth).Private().Attr<SerializeField>();
        c.Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight).Private().Attr<SerializeField>();
        c.Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth).Private().Attr<SerializeField>();
        c.Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight).Private().Attr<SerializeField>();
        c.Field("m_LayoutPriority", &LayoutElement::m_LayoutPriority).Private().Attr<SerializeField>();
    }

    // --- ContentSizeFitter

    void ContentSizeFitter::set_horizontalFit(FitMode value)
    {
        if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
            SetDirty();
    }

    void ContentSizeFitter::set_verticalFit(FitMode value)
    {
        if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
            SetDirty();
    }

    mrt::Ref<RectTransform> ContentSizeFitter::get_rectTransform()
    {
        // The reference is cached and looked up again only once it is no longer alive, so callers
        // should come through here rather than read m_Rect.
        if (!Alive(m_Rect))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    void ContentSizeFitter::OnEnable()
    {
        UIBehaviour::OnEnable();
        SetDirty();
    }

    void ContentSizeFitter::OnDisable()
    {
        m_Tracker.Clear();
        // Marks the rebuild directly rather than through SetDirty, so the request does not depend
        // on IsActive.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    void ContentSizeFitter::SetLayoutHorizontal()
    {
        // Clearing belongs to the horizontal step alone: the vertical step that follows only adds
        // its entry, and clearing there would drop the one recorded for the width. The horizontal
        // step therefore has to run first in each pass.
        m_Tracker.Clear();
        HandleSelfFittingAlongAxis(0);
    }

    void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
    {
        const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
        // An unconstrained axis keeps its size; the method returns before anything is measured or
        // written.
        if (fitting == FitMode::Unconstrained)
        {
            m_Tracker.Add(mrt::RefTo(this), get_rectTransform(), 0);
            return;
        }
        m_Tracker.Add(mrt::RefTo(this), get_rectTransform(), axis == 0 ? 0x1000 : 0x2000);
        const mrt::Ref<RectTransform> rect = get_rectTransform();
        const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
        // The cast relies on RectTransform::Axis numbering its axes as this code does, 0 for
        // horizontal and 1 for vertical. With PreferredSize and a preferred width of 120, axis 0
        // makes the rectangle 120 wide whatever its anchors are.
        rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
    }

    void ContentSizeFitter::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void ContentSizeFitter::Bind(mrt::ClassBuilder<ContentSizeFitter>& c)
    {
        c.Attr<ExecuteAlways>();
        c.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit).Protected().Attr<SerializeField>();
        c.Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit).Protected().Attr<SerializeField>();
    }

    // --- AspectRatioFitter

    void AspectRatioFitter::set_aspectMode(AspectMode value)
    {
        if (SetPropertyUtility::SetStruct(m_AspectMode, value))
            SetDirty();
    }

    void AspectRatioFitter::set_aspectRatio(float value)
    {
        if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
            SetDirty();
    }

    mrt::Ref<RectTransform> AspectRatioFitter::get_rectTransform()
    {
        if (!Alive(m_Rect))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    void AspectRatioFitter::OnEnable()
    {
        UIBehaviour::OnEnable();
        SetDirty();
    }

    void AspectRatioFitter::OnDisable()
    {
        m_Tracker.Clear();
        // SetDirty would not do here: in this class it recomputes the rectangle instead of marking
        // a rebuild.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    void AspectRatioFitter::Update()
    {
        if (m_DelayedSetDirty)
        {
            m_DelayedSetDirty = false;
            SetDirty();
        }
    }

    // Without a living RectTransform as parent the size counts as (0, 0), so the two parent modes
    // still have numbers to work with.
    Vector2 AspectRatioFitter::GetParentSize()
    {
        const mrt::Ref<RectTransform> parent = mrt::As<RectTransform>(get_rectTransform()->get_parent());
        if (!Alive(parent))
            return Vector2(0.0f, 0.0f);
        return parent->get_rect().get_size();
    }

    // A ratio of 0, infinity or NaN gives a size that is not finite: the
    // rectangle is then left as it is rather than pass that on to every
    // canvas below it.
    void AspectRatioFitter::UpdateRect()
    {
        if (!IsActive())
            return;
        // Cleared before the mode is looked at, so switching to None, which records nothing,
        // releases what the previous mode was driving.
        m_Tracker.Clear();
        const mrt::Ref<RectTransform> rect = get_rectTransform();
        switch (m_AspectMode)
        {
        case AspectMode::WidthControlsHeight:
        {
            m_Tracker.Add(mrt::RefTo(this), rect, 0x2000);
            // Width is only read and height only written, so running again with the same width
            // gives the same result. A width of 200 at ratio 2 gives a height of 100; at ratio 0
            // the division gives infinity and the height stays.
            const float height = rect->get_rect().get_width() / m_AspectRatio;
            if (std::isfinite(height))
                rect->SetSizeWithCurrentAnchors(RectTransform::Vertical, height);
            break;
        }
        case AspectMode::HeightControlsWidth:
        {
            m_Tracker.Add(mrt::RefTo(this), rect, 0x1000);
            // The mirror case: a height of 100 at ratio 1.5 gives a width of 150.
            const float width = rect->get_rect().get_height() * m_AspectRatio;
            if (std::isfinite(width))
                rect->SetSizeWithCurrentAnchors(RectTransform::Horizontal, width);
            break;
        }
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent:
        {
            m_Tracker.Add(mrt::RefTo(this), rect, 0x3F06);
            // The anchors become (0, 0) and (1, 1), so a size s on an axis
            // needs the delta s - the parent's size on that axis.
            const Vector2 parentSize = GetParentSize();
            Vector2 sizeDelta(0.0f, 0.0f);
            // The comparison asks whether the parent is wider than the ratio; the mode then
            // decides which axis gives way. For a 400 by 200 parent and ratio 1, 200 < 400 holds:
            // FitInParent takes the else branch, x = 200 - 400 = -200, giving 200 by 200 inside
            // the parent. EnvelopeParent takes the first branch, y = 400 - 200 = 200, giving 400
            // by 400, which covers it.
            if ((parentSize.y * m_AspectRatio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
                sizeDelta.y = parentSize.x / m_AspectRatio - parentSize.y;
            else
                sizeDelta.x = parentSize.y * m_AspectRatio - parentSize.x;
            // Tested before the first write, so a rejected delta leaves anchors and position
            // untouched too, not just the size.
            if (!Finite(sizeDelta))
                break;
            rect->set_anchorMin(Vector2(0.0f, 0.0f));
            rect->set_anchorMax(Vector2(1.0f, 1.0f));
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            rect->set_sizeDelta(sizeDelta);
            break;
        }
        default:
            break;
        }
    }

    void AspectRatioFitter::Bind(mrt::ClassBuilder<AspectRatioFitter>& c)
    {
        c.Attr<ExecuteAlways>();
        c.Attr<DisallowMultipleComponent>();
        c.Field("m_AspectMode", &AspectRatioFitter::m_AspectMode).Private().Attr<SerializeField>();
        c.Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio).Private().Attr<SerializeField>();
        c.Method("Update", &AspectRatioFitter::Update);
    }
}
