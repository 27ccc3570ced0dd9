#pragma once

// Delivers one UI event to the handler components of an object, or bubbles
// it up the transform hierarchy to the first object that has a handler.
// A handler's exception is logged and never reaches the sender. Event
// delivery allocates nothing once warm: handler lists come from a pool and
// the chain is one shared list. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace VezozEngine::UI
{
    // Calls one handler's operation with the record.
    template <class T> using EventFunction = void (*)(T* handler, const mrt::Ref<BaseEventData>& eventData);

    using HandlerList = mrt::List<mrt::Ref<IEventSystemHandler>>;

    namespace detail
    {
        // The component as a handler of one kind, or null.
        using HandlerCast = IEventSystemHandler* (*)(mrt::Object* component);
        // Converts a collected handler back to its kind and calls the event
        // function; false when the handler is not of that kind.
        using HandlerCall = bool (*)(IEventSystemHandler* handler, const mrt::Ref<BaseEventData>& eventData, void (*function)());

        template <class T> IEventSystemHandler* CastHandler(mrt::Object* component)
        {
            T* handler = dynamic_cast<T*>(component);
            return handler;
        }
        template <class T> bool CallHandler(IEventSystemHandler* handler, const mrt::Ref<BaseEventData>& eventData, void (*function)())
        {
            T* typed = dynamic_cast<T*>(handler);
            if (typed == nullptr)
                return false;
            // A missing function fails each call as a null reference, which
            // the delivery logs per handler.
            if (function == nullptr)
                mrt::Throw<mrt::NullReferenceException>();
            reinterpret_cast<EventFunction<T>>(function)(typed, eventData);
            return true;
        }

        void GetEventList(const mrt::Ref<GameObject>& go, const mrt::Ref<HandlerList>& results, HandlerCast cast);
        bool Execute(const mrt::Ref<GameObject>& target, const mrt::Ref<BaseEventData>& eventData, HandlerCast cast, HandlerCall call,
                     void (*function)(), mrt::ClassInfo* kind);
        mrt::Ref<GameObject> ExecuteHierarchy(const mrt::Ref<GameObject>& root, const mrt::Ref<BaseEventData>& eventData, HandlerCast cast,
                                              HandlerCall call, void (*function)(), mrt::ClassInfo* kind);
        bool CanHandleEvent(const mrt::Ref<GameObject>& go, HandlerCast cast);
        mrt::Ref<GameObject> GetEventHandler(const mrt::Ref<GameObject>& root, HandlerCast cast);
        // Throws for a record that is not of the class.
        void CheckEventData(const mrt::Ref<BaseEventData>& data, const mrt::ClassInfo* required);
    }

    class ExecuteEvents final
    {
    public:
        template <class T> static bool Execute(const mrt::Ref<GameObject>& target, const mrt::Ref<BaseEventData>& eventData, EventFunction<T> functor)
        {
            return detail::Execute(target, eventData, &detail::CastHandler<T>, &detail::CallHandler<T>, reinterpret_cast<void (*)()>(functor),
                                   mrt::TypeOf<T>::Get());
        }
        // The object that handled the event, or null.
        template <class T>
        static mrt::Ref<GameObject> ExecuteHierarchy(const mrt::Ref<GameObject>& root, const mrt::Ref<BaseEventData>& eventData,
                                                     EventFunction<T> callbackFunction)
        {
            return detail::ExecuteHierarchy(root, eventData, &detail::CastHandler<T>, &detail::CallHandler<T>,
                                            reinterpret_cast<void (*)()>(callbackFunction), mrt::TypeOf<T>::Get());
        }
        // The first object from root upward with a handler of T, or null.
        template <class T> static mrt::Ref<GameObject> GetEventHandler(const mrt::Ref<GameObject>& root)
        {
            return detail::GetEventHandler(root, &detail::CastHandler<T>);
        }
        template <class T> static bool CanHandleEvent(const mrt::Ref<GameObject>& go) { return detail::CanHandleEvent(go, &detail::CastHandler<T>); }
        // Root's transform, then its parents up to the top.
        static void GetEventChain(const mrt::Ref<GameObject>& root, const mrt::Ref<mrt::List<mrt::Ref<Transform>>>& eventChain);
        // The handlers of T on the object that should receive events; a null
        // list is an argument error.
        template <class T> static void GetEventList(const mrt::Ref<GameObject>& go, const mrt::Ref<HandlerList>& results)
        {
            detail::GetEventList(go, results, &detail::CastHandler<T>);
        }
        // The record as a T: null is a null-reference error, another record
        // an argument error.
        template <class T> static mrt::Ref<T> ValidateEventData(const mrt::Ref<BaseEventData>& data)
        {
            detail::CheckEventData(data, mrt::TypeOf<T>::Get());
            return mrt::Ref<T>(static_cast<T*>(data.Get()));
        }

        static EventFunction<IPointerEnterHandler> get_pointerEnterHandler();
        static EventFunction<IPointerExitHandler> get_pointerExitHandler();
        static EventFunction<IPointerDownHandler> get_pointerDownHandler();
        static EventFunction<IPointerUpHandler> get_pointerUpHandler();
        static EventFunction<IPointerClickHandler> get_pointerClickHandler();
        static EventFunction<IInitializePotentialDragHandler> get_initializePotentialDrag();
        static EventFunction<IBeginDragHandler> get_beginDragHandler();
        static EventFunction<IDragHandler> get_dragHandler();
        static EventFunction<IEndDragHandler> get_endDragHandler();
        static EventFunction<IDropHandler> get_dropHandler();
        static EventFunction<IScrollHandler> get_scrollHandler();
        static EventFunction<IUpdateSelectedHandler> get_updateSelectedHandler();
        static EventFunction<ISelectHandler> get_selectHandler();
        static EventFunction<IDeselectHandler> get_deselectHandler();
        static EventFunction<IMoveHandler> get_moveHandler();
        static EventFunction<ISubmitHandler> get_submitHandler();
        static EventFunction<ICancelHandler> get_cancelHandler();

        // The chain list, for the checks of its capacity.
        static const mrt::Ref<mrt::List<mrt::Ref<Transform>>>& InternalTransformList();
    };
}
