/*
 * Declares the three components and the state behind them. LayoutElement only stores numbers that
 * the size queries read, so its measuring callbacks are empty. ContentSizeFitter works inside the
 * layout pass, first on the width and then on the height, while AspectRatioFitter leaves its
 * layout callbacks empty and acts as soon as something changes. All three react to engine
 * callbacks such as enabling or a change of dimensions by calling SetDirty or, for the ratio
 * fitter, UpdateRect.
 */
#pragma once

// Components that complete automatic layout: an element that overrides the
// sizes its object reports (or leaves the object out of its parent's
// layout), a fitter that sizes its own rectangle to its content, and a
// fitter that keeps its rectangle at a width-to-height ratio.

#include <cstdint>

#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    // Each size is independent: setting only the minimum width to 50 leaves the other five at -1,
    // so those are still skipped and other elements on the object can supply them.
    class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
    {
        MRT_CLASS(LayoutElement, UIBehaviour)
    public:
        bool get_ignoreLayout() override { return m_IgnoreLayout; }
        void set_ignoreLayout(bool value);
        float get_minWidth() override { return m_MinWidth; }
        void set_minWidth(float value) { SetSize(m_MinWidth, value); }
        float get_minHeight() override { return m_MinHeight; }
        void set_minHeight(float value) { SetSize(m_MinHeight, value); }
        float get_preferredWidth() override { return m_PreferredWidth; }
        void set_preferredWidth(float value) { SetSize(m_PreferredWidth, value); }
        float get_preferredHeight() override { return m_PreferredHeight; }
        void set_preferredHeight(float value) { SetSize(m_PreferredHeight, value); }
        float get_flexibleWidth() override { return m_FlexibleWidth; }
        void set_flexibleWidth(float value) { SetSize(m_FlexibleWidth, value); }
        float get_flexibleHeight() override { return m_FlexibleHeight; }
        void set_flexibleHeight(float value) { SetSize(m_FlexibleHeight, value); }
        int32_t get_layoutPriority() override { return m_LayoutPriority; }
        void set_layoutPriority(int32_t value);

        // Nothing to compute: the reported sizes are the stored fields themselves.
        void CalculateLayoutInputHorizontal() override {}
        void CalculateLayoutInputVertical() override {}

        void OnEnable() override;
        void OnDisable() override;
        // Together with OnBeforeTransformParentChanged this asks twice during a move: once while
        // the object is still under its old parent and once under the new one, so the layout on
        // both sides can be redone.
        void OnTransformParentChanged() override { SetDirty(); }
        void OnDidApplyAnimationProperties() override { SetDirty(); }
        void OnBeforeTransformParentChanged() override { SetDirty(); }

        void SetDirty();

        static void Bind(mrt::ClassBuilder<LayoutElement>& c);

    private:
        void SetSize(float& field, float value);

        bool m_IgnoreLayout = false;
        // Here -1 stands for unset, whereas 0 is a real size that would be reported.
        float m_MinWidth = -1.0f;
        float m_MinHeight = -1.0f;
        float m_PreferredWidth = -1.0f;
        float m_PreferredHeight = -1.0f;
        float m_FlexibleWidth = -1.0f;
        float m_FlexibleHeight = -1.0f;
        int32_t m_LayoutPriority = 1;
    };

    class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController
    {
        MRT_CLASS(ContentSizeFitter, UIBehaviour)
    public:
        // HandleSelfFittingAlongAxis tests for the first two values and treats anything else as
        // PreferredSize, so a new mode needs its own branch there.
        enum class FitMode : int32_t
        {
            Unconstrained = 0,
            MinSize = 1,
            PreferredSize = 2,
        };

        FitMode get_horizontalFit() const { return m_HorizontalFit; }
        void set_horizontalFit(FitMode value);
        FitMode get_verticalFit() const { return m_VerticalFit; }
        void set_verticalFit(FitMode value);
        mrt::Ref<RectTransform> get_rectTransform();

        void OnEnable() override;
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override { SetDirty(); }
        void SetLayoutHorizontal() override;
        // Adds to the tracker entries left by SetLayoutHorizontal, which must have run before it.
        void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }
        void SetDirty();

        static void Bind(mrt::ClassBuilder<ContentSizeFitter>& c);

    private:
        void HandleSelfFittingAlongAxis(int32_t axis);

        FitMode m_HorizontalFit = FitMode::Unconstrained;
        FitMode m_VerticalFit = FitMode::Unconstrained;
        mrt::Ref<RectTransform> m_Rect;
        // Holds what the fitter currently drives on its own rectangle; emptied at the start of
        // each horizontal step and on disable.
        DrivenRectTransformTracker m_Tracker;
    };

    class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController
    {
        MRT_CLASS(AspectRatioFitter, UIBehaviour)
    public:
        // The first two active modes derive one side from the other, the last two derive the size
        // from the parent. A value without a case in UpdateRect only clears the tracker.
        enum class AspectMode : int32_t
        {
            None = 0,
            WidthControlsHeight = 1,
            HeightControlsWidth = 2,
            FitInParent = 3,
            EnvelopeParent = 4,
        };

        AspectMode get_aspectMode() const { return m_AspectMode; }
        void set_aspectMode(AspectMode value);
        float get_aspectRatio() const { return m_AspectRatio; }
        void set_aspectRatio(float value);
        mrt::Ref<RectTransform> get_rectTransform();

        void OnEnable() override;
        void OnDisable() override;
        void Update();
        void OnRectTransformDimensionsChange() override { UpdateRect(); }
        // Empty because UpdateRect has already set the rectangle by the time a layout pass
        // arrives.
        void SetLayoutHorizontal() override {}
        void SetLayoutVertical() override {}
        // Takes effect immediately, unlike SetDirty in the two classes above, which only request a
        // rebuild.
        void SetDirty() { UpdateRect(); }

        static void Bind(mrt::ClassBuilder<AspectRatioFitter>& c);

    private:
        void UpdateRect();
        Vector2 GetParentSize();

        AspectMode m_AspectMode = AspectMode::None;
        // Width divided by height: 2 means twice as wide as high.
        float m_AspectRatio = 1.0f;
        mrt::Ref<RectTransform> m_Rect;
        bool m_DelayedSetDirty = false;
        DrivenRectTransformTracker m_Tracker;
    };

}
