#pragma once

// The base of the components that size and place the children of their
// rectangle. It collects the children that take part, reports its totals as
// a layout element and gives derived groups the placing operations; a change
// marks the layout for rebuild, one frame late while layout is rebuilding.

#include <cstdint>

#include "managed/engine/Math/Vector.h"
#include "managed/engine/RectOffset.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Layout/ILayoutElement.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup
    {
        MRT_CLASS(LayoutGroup, UIBehaviour)
    public:
        mrt::Ref<RectOffset> get_padding() const { return m_Padding; }
        void set_padding(const mrt::Ref<RectOffset>& value) { SetProperty(m_Padding, value); }
        TextAnchor get_childAlignment() const { return m_ChildAlignment; }
        void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }
        mrt::Ref<RectTransform> get_rectTransform();
        mrt::Ref<mrt::List<mrt::Ref<RectTransform>>> get_rectChildren() const { return m_RectChildren; }

        void CalculateLayoutInputHorizontal() override;
        float get_minWidth() override { return GetTotalMinSize(0); }
        float get_preferredWidth() override { return GetTotalPreferredSize(0); }
        float get_flexibleWidth() override { return GetTotalFlexibleSize(0); }
        float get_minHeight() override { return GetTotalMinSize(1); }
        float get_preferredHeight() override { return GetTotalPreferredSize(1); }
        float get_flexibleHeight() override { return GetTotalFlexibleSize(1); }
        int32_t get_layoutPriority() override { return 0; }

        float GetTotalMinSize(int32_t axis) const { return m_TotalMinSize[axis]; }
        float GetTotalPreferredSize(int32_t axis) const { return m_TotalPreferredSize[axis]; }
        float GetTotalFlexibleSize(int32_t axis) const { return m_TotalFlexibleSize[axis]; }
        float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
        float GetAlignmentOnAxis(int32_t axis) const;
        void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
        // Keeps the child's size on the axis.
        void SetChildAlongAxis(const mrt::Ref<RectTransform>& rect, int32_t axis, float pos);
        void SetChildAlongAxis(const mrt::Ref<RectTransform>& rect, int32_t axis, float pos, float size);
        bool get_isRootLayoutGroup();
        void SetDirty();

        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override { SetDirty(); }
        void OnRectTransformDimensionsChange() override;
        virtual void OnTransformChildrenChanged() { SetDirty(); }

        // The coroutine behind a deferred mark; it cannot be reset.
        mrt::Ref<mrt::IEnumerator> DelayedSetDirty(const mrt::Ref<RectTransform>& rectTransform);

        static void Bind(mrt::ClassBuilder<LayoutGroup>& c);

    protected:
        LayoutGroup();

        // A value equal to the stored one by its own equality changes nothing.
        template <class T> void SetProperty(T& currentValue, T newValue)
        {
            bool changed;
            if constexpr (mrt::detail::IsRef<T>::value)
                changed = SetPropertyUtility::SetClass(currentValue, newValue);
            else if constexpr (std::is_same_v<T, Vector2>)
            {
                changed = !currentValue.Equals(newValue);
                currentValue = newValue;
            }
            else
                changed = SetPropertyUtility::SetStruct(currentValue, newValue);
            if (changed)
                SetDirty();
        }

        mrt::Ref<RectOffset> m_Padding;
        TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
        mrt::Ref<RectTransform> m_Rect;
        DrivenRectTransformTracker m_Tracker;
        Vector2 m_TotalMinSize = Vector2(0.0f, 0.0f);
        Vector2 m_TotalPreferredSize = Vector2(0.0f, 0.0f);
        Vector2 m_TotalFlexibleSize = Vector2(0.0f, 0.0f);
        mrt::Ref<mrt::List<mrt::Ref<RectTransform>>> m_RectChildren;
    };

    // The deferred mark: the first step yields, the second marks and ends.
    class LayoutGroupDelayedSetDirty final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(LayoutGroupDelayedSetDirty, mrt::Object)
    public:
        explicit LayoutGroupDelayedSetDirty(mrt::Ref<RectTransform> rectTransform = nullptr) : m_RectTransform(std::move(rectTransform)) {}
        bool MoveNext() override;
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override;
        void Dispose() override { m_State = -1; }

    private:
        mrt::Ref<RectTransform> m_RectTransform;
        int32_t m_State = 0;
    };

    // The layout groups, element and fitters, parents first, into the UI
    // package's assembly.
    void RegisterLayoutComponentClasses(mrt::Assembly& ui);
}
