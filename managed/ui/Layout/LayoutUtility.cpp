/*
 * Works out how large a rectangle wants to be by asking the layout elements attached to it. The
 * queries by axis pick a width or height query, and each of those passes a small getter to the one
 * GetLayoutProperty that walks the components and chooses the winner. Nothing is cached between
 * calls, so each query reads the components afresh. The registration of the layout interfaces and
 * of LayoutRebuilder sits here as well.
 */
#include "managed/ui/Layout/LayoutUtility.h"

#include <climits>

#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Property is a plain function pointer taking an element, so each getter gets a free
        // function; the call inside still reaches the element's own override.
        float MinWidth(ILayoutElement& e) { return e.get_minWidth(); }
        float PreferredWidth(ILayoutElement& e) { return e.get_preferredWidth(); }
        float FlexibleWidth(ILayoutElement& e) { return e.get_flexibleWidth(); }
        float MinHeight(ILayoutElement& e) { return e.get_minHeight(); }
        float PreferredHeight(ILayoutElement& e) { return e.get_preferredHeight(); }
        float FlexibleHeight(ILayoutElement& e) { return e.get_flexibleHeight(); }

        // The larger of two values as the engine's maths has it: the first
        // when the comparison fails.
        float Max(float a, float b) { return a > b ? a : b; }
    }

    // Axis 0 is the width and any other value the height, here and in the two queries below.
    float LayoutUtility::GetMinSize(const mrt::Ref<RectTransform>& rect, int32_t axis)
    {
        return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
    }

    float LayoutUtility::GetPreferredSize(const mrt::Ref<RectTransform>& rect, int32_t axis)
    {
        return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
    }

    float LayoutUtility::GetFlexibleSize(const mrt::Ref<RectTransform>& rect, int32_t axis)
    {
        return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
    }

    float LayoutUtility::GetMinWidth(const mrt::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &MinWidth, 0.0f); }

    // Never below the minimum: a minimum of 50 with a preferred width of 30 gives 50. The two
    // lookups are separate, so the values may come from different components.
    float LayoutUtility::GetPreferredWidth(const mrt::Ref<RectTransform>& rect)
    {
        return Max(GetLayoutProperty(rect, &MinWidth, 0.0f), GetLayoutProperty(rect, &PreferredWidth, 0.0f));
    }

    float LayoutUtility::GetFlexibleWidth(const mrt::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &FlexibleWidth, 0.0f); }

    float LayoutUtility::GetMinHeight(const mrt::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &MinHeight, 0.0f); }

    float LayoutUtility::GetPreferredHeight(const mrt::Ref<RectTransform>& rect)
    {
        return Max(GetLayoutProperty(rect, &MinHeight, 0.0f), GetLayoutProperty(rect, &PreferredHeight, 0.0f));
    }

    float LayoutUtility::GetFlexibleHeight(const mrt::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &FlexibleHeight, 0.0f); }

    float LayoutUtility::GetLayoutProperty(const mrt::Ref<RectTransform>& rect, Property property, float defaultValue)
    {
        mrt::Ref<ILayoutElement> source;
        return GetLayoutProperty(rect, property, defaultValue, source);
    }

    // Also reports which element supplied the value; source stays null when none did.
    float LayoutUtility::GetLayoutProperty(const mrt::Ref<RectTransform>& rect, Property property, float defaultValue,
                                           mrt::Ref<ILayoutElement>& source)
    {
        source = nullptr;
        // A dead or null rectangle gives 0, whatever default was passed.
        if (!Alive(rect))
            return 0.0f;
        float value = defaultValue;
        // Starting at the bottom lets the first usable element of a higher priority replace the
        // default even with a smaller value: a default of 10 and an element giving 4 yield 4.
        int32_t maxPriority = INT_MIN;
        const mrt::Ref<LayoutRebuilder::ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
        try
        {
            rect->GetComponents(mrt::TypeOf<ILayoutElement>::Get()->GetTypeObject(), components);
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                Component* component = (*components)[i].Get();
                auto* layoutComp = dynamic_cast<ILayoutElement*>(component);
                if (layoutComp == nullptr)
                    continue;
                if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
                    continue;
                const int32_t priority = layoutComp->get_layoutPriority();
                // Tested before the getter runs, so an element that is already outranked is not
                // asked for its value.
                if (priority < maxPriority)
                    continue;
                const float prop = property(*layoutComp);
                // Negative is unset; NaN is not negative and is taken.
                if (prop < 0.0f)
                    continue;
                // Priority 0 giving 100, then priority 1 giving 40, yields 40; another of priority
                // 1 giving 60 raises it to 60. A priority 2 element giving -1 was skipped above,
                // so it does not raise maxPriority and shut out the others.
                if (priority > maxPriority)
                {
                    value = prop;
                    maxPriority = priority;
                    source = mrt::Ref<ILayoutElement>(layoutComp);
                }
                else if (prop > value)
                {
                    value = prop;
                    source = mrt::Ref<ILayoutElement>(layoutComp);
                }
            }
        }
        catch (...)
        {
            // The getters are virtual and may throw; the pooled list goes back on this path too.
            ListPool<mrt::Ref<Component>>::Release(components);
            throw;
        }
        ListPool<mrt::Ref<Component>>::Release(components);
        return value;
    }

    void RegisterLayoutClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<ILayoutElement>(kNamespace, "ILayoutElement");
        ui.Register<ILayoutController>(kNamespace, "ILayoutController");
        // Groups and self controllers both count as layout controllers, which lets LayoutRebuilder
        // collect both kinds with one query for ILayoutController.
        ui.Register<ILayoutGroup>(kNamespace, "ILayoutGroup").Implements<ILayoutController>();
        ui.Register<ILayoutSelfController>(kNamespace, "ILayoutSelfController").Implements<ILayoutController>();
        ui.Register<ILayoutIgnorer>(kNamespace, "ILayoutIgnorer");
        ui.Register<LayoutRebuilder>(kNamespace, "LayoutRebuilder");
    }
}
