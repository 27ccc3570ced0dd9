#pragma once

// Size queries of a rectangle's layout elements: among the enabled elements
// with a value that is not negative, the highest layout priority decides,
// and within it the largest value.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    class LayoutUtility final
    {
    public:
        using Property = float (*)(ILayoutElement& e);

        static float GetMinSize(const mrt::Ref<RectTransform>& rect, int32_t axis);
        static float GetPreferredSize(const mrt::Ref<RectTransform>& rect, int32_t axis);
        static float GetFlexibleSize(const mrt::Ref<RectTransform>& rect, int32_t axis);
        static float GetMinWidth(const mrt::Ref<RectTransform>& rect);
        static float GetPreferredWidth(const mrt::Ref<RectTransform>& rect);
        static float GetFlexibleWidth(const mrt::Ref<RectTransform>& rect);
        static float GetMinHeight(const mrt::Ref<RectTransform>& rect);
        static float GetPreferredHeight(const mrt::Ref<RectTransform>& rect);
        static float GetFlexibleHeight(const mrt::Ref<RectTransform>& rect);
        static float GetLayoutProperty(const mrt::Ref<RectTransform>& rect, Property property, float defaultValue);
        static float GetLayoutProperty(const mrt::Ref<RectTransform>& rect, Property property, float defaultValue,
                                       mrt::Ref<ILayoutElement>& source);
    };

    void RegisterLayoutClasses(mrt::Assembly& ui);
}
