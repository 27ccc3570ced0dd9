#pragma once

// The contracts of automatic layout: elements report sizes (children
// first), controllers apply them (parents first). A negative size is unset
// and skipped by the size queries. A component class that implements one
// declares it in its Bind (`c.Implements<ILayoutElement>()`): component
// searches by contract go through the class registry.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    class ILayoutElement
    {
    public:
        virtual ~ILayoutElement() = default;
        virtual void CalculateLayoutInputHorizontal() = 0;
        virtual void CalculateLayoutInputVertical() = 0;
        virtual float get_minWidth() = 0;
        virtual float get_preferredWidth() = 0;
        virtual float get_flexibleWidth() = 0;
        virtual float get_minHeight() = 0;
        virtual float get_preferredHeight() = 0;
        virtual float get_flexibleHeight() = 0;
        virtual int32_t get_layoutPriority() = 0;
    };

    class ILayoutController
    {
    public:
        virtual ~ILayoutController() = default;
        virtual void SetLayoutHorizontal() = 0;
        virtual void SetLayoutVertical() = 0;
    };

    // Drives the rectangles of its children.
    class ILayoutGroup : public virtual ILayoutController
    {
    };

    // Drives its own rectangle; runs before the other controllers of its object.
    class ILayoutSelfController : public virtual ILayoutController
    {
    };

    // Can ask layout groups to leave its object out.
    class ILayoutIgnorer
    {
    public:
        virtual ~ILayoutIgnorer() = default;
        virtual bool get_ignoreLayout() = 0;
    };
}
