#pragma once

// The handler kinds of UI events. A component takes part by implementing
// one interface per kind; the senders never know concrete component types.
// The marker base is virtual so that one component may implement any set of
// kinds and still be seen as one handler.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    class BaseEventData;
    class PointerEventData;
    class AxisEventData;

    class IEventSystemHandler
    {
    public:
        virtual ~IEventSystemHandler() = default;
    };

#define VZ_UI_HANDLER(Interface, Operation, Record)                          \
    class Interface : public virtual IEventSystemHandler                      \
    {                                                                         \
    public:                                                                   \
        virtual void Operation(const mrt::Ref<Record>& eventData) = 0;        \
    };

    VZ_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
    VZ_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
    VZ_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
    VZ_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
    VZ_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
    VZ_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
    VZ_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
    VZ_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
    VZ_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
    VZ_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
    VZ_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
    VZ_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
    VZ_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
    VZ_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
    VZ_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
    VZ_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
    VZ_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef VZ_UI_HANDLER
}
