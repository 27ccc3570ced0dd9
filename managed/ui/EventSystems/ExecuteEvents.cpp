/*
 * Holds the part of event delivery that does not depend on the handler type. The templates of
 * ExecuteEvents pass in a cast and a call function for their type; Execute collects the matching
 * components with GetEventList and calls them one by one. ExecuteHierarchy repeats that from an
 * object up through its parents until one has a handler, and GetEventHandler makes the same search
 * without calling anything. The accessors at the end supply the event function for each kind,
 * which checks the record's class where the handler needs a derived one.
 */
#include "managed/ui/EventSystems/ExecuteEvents.h"

#include "managed/engine/Debug.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using TransformList = mrt::List<mrt::Ref<Transform>>;
        using ComponentList = mrt::List<mrt::Ref<Component>>;

        // Room for the deepest hierarchies of a screen without growing.
        constexpr int32_t kChainCapacity = 30;

        // The list is made on first use and deliberately not deleted, so no destructor at exit can
        // take it from a late caller. Its contents last only until the next GetEventChain on it.
        const mrt::Ref<TransformList>& ChainList()
        {
            static mrt::Ref<TransformList>* s_Chain = new mrt::Ref<TransformList>(mrt::New<TransformList>(kChainCapacity));
            return *s_Chain;
        }

        // A component qualifies when it is of the wanted kind and, if it is a Behaviour, also
        // enabled and active. Components that are not Behaviours have no such state to test and
        // pass on the cast alone.
        bool ShouldSendToComponent(Component* component, detail::HandlerCast cast)
        {
            if (cast(component) == nullptr)
                return false;
            if (Behaviour* behaviour = dynamic_cast<Behaviour*>(component))
                return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
            return true;
        }

        mrt::Ref<mrt::String> ClassNameOf(const mrt::ClassInfo* klass) { return mrt::Str(klass->FullName()); }

        template <class T> EventFunction<T> Function(void (*call)(T*, const mrt::Ref<BaseEventData>&)) { return call; }
    }

    namespace detail
    {
        // Adds to results without clearing it, so a caller that reuses a list must empty it first.
        // A null list throws even when the object is dead or inactive.
        void GetEventList(const mrt::Ref<GameObject>& go, const mrt::Ref<HandlerList>& results, HandlerCast cast)
        {
            if (results == nullptr)
                mrt::Throw<mrt::ArgumentException>("The handler list must not be null.", "results");
            // An inactive object yields no handlers, so bubbling passes over it and goes on to its
            // parent.
            if (!Alive(go) || !go->get_activeInHierarchy())
                return;
            const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
            go->GetComponents<Component>(components);
            // The count is read again on every step.
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                Component* component = (*components)[i].Get();
                if (component != nullptr && ShouldSendToComponent(component, cast))
                    results->Add(mrt::Ref<IEventSystemHandler>(cast(component)));
            }
            ListPool<mrt::Ref<Component>>::Release(components);
        }

        // The result says whether a handler was found, not whether it succeeded: if an object has
        // two handlers and both throw, the answer is still true and bubbling stops there.
        bool Execute(const mrt::Ref<GameObject>& target, const mrt::Ref<BaseEventData>& eventData, HandlerCast cast, HandlerCall call,
                     void (*function)(), mrt::ClassInfo* kind)
        {
            const mrt::Ref<HandlerList> handlers = ListPool<mrt::Ref<IEventSystemHandler>>::Get();
            GetEventList(target, handlers, cast);
            // The receivers are settled before the first call. A handler disabled by an earlier
            // one still gets this event, and a component added meanwhile does not.
            const int32_t count = handlers->Count();
            for (int32_t i = 0; i < count; ++i)
            {
                const mrt::Ref<IEventSystemHandler> handler = (*handlers)[i];
                // The try block sits inside the loop so that one failing handler does not keep the
                // event from the rest.
                try
                {
                    // The function pointer travels without its type. The call function casts it
                    // back to the exact type it had before using it; calling it through another
                    // type would be undefined behaviour.
                    if (!call(handler.Get(), eventData, function))
                    {
                        const mrt::Ref<mrt::Object> received(handler);
                        const mrt::Ref<mrt::Exception> cause = mrt::New<mrt::InvalidCastException>("The handler is not of the kind sent.");
                        Debug::LogException(mrt::New<mrt::Exception>(mrt::Format(u"Type {0} expected {1} received.", ClassNameOf(kind),
                                                                                 ClassNameOf(received->GetClass())),
                                                                     cause),
                                            nullptr);
                    }
                }
                catch (const mrt::Exception::Throwable& e)
                {
                    Debug::LogException(e.Get(), nullptr);
                }
            }
            ListPool<mrt::Ref<IEventSystemHandler>>::Release(handlers);
            return count > 0;
        }

        // Returns the nearest object that has a handler. With a chain of button, panel and canvas
        // and a handler only on the panel, the button gives false, the panel is called and
        // returned, and the canvas is not asked.
        mrt::Ref<GameObject> ExecuteHierarchy(const mrt::Ref<GameObject>& root, const mrt::Ref<BaseEventData>& eventData, HandlerCast cast,
                                              HandlerCall call, void (*function)(), mrt::ClassInfo* kind)
        {
            const mrt::Ref<TransformList>& chain = ChainList();
            ExecuteEvents::GetEventChain(root, chain);
            // A handler that bubbles an event of its own refills the list; the
            // walk ends at that object, taken from the list before the call.
            for (int32_t i = 0; i < chain->Count(); ++i)
            {
                const mrt::Ref<GameObject> go = (*chain)[i]->get_gameObject();
                if (Execute(go, eventData, cast, call, function, kind))
                    return go;
            }
            return nullptr;
        }

        // Applies the same test as Execute, including the enabled and active state, but calls no
        // handler.
        bool CanHandleEvent(const mrt::Ref<GameObject>& go, HandlerCast cast)
        {
            const mrt::Ref<HandlerList> handlers = ListPool<mrt::Ref<IEventSystemHandler>>::Get();
            GetEventList(go, handlers, cast);
            // Read before the release, since the list belongs to the pool afterwards.
            const bool any = handlers->Count() > 0;
            ListPool<mrt::Ref<IEventSystemHandler>>::Release(handlers);
            return any;
        }

        // Follows the parents directly instead of filling the shared chain list, so a handler may
        // call this during a bubbling event without disturbing that list.
        mrt::Ref<GameObject> GetEventHandler(const mrt::Ref<GameObject>& root, HandlerCast cast)
        {
            if (!Alive(root))
                return nullptr;
            for (mrt::Ref<Transform> t = root->get_transform(); Alive(t); t = t->get_parent())
            {
                mrt::Ref<GameObject> go = t->get_gameObject();
                if (CanHandleEvent(go, cast))
                    return go;
            }
            return nullptr;
        }

        // ValidateEventData relies on this check: the static_cast that follows it there tests
        // nothing itself.
        void CheckEventData(const mrt::Ref<BaseEventData>& data, const mrt::ClassInfo* required)
        {
            // Asking a null record for its type is the null-reference error.
            const mrt::ClassInfo* actual = data->GetClass();
            if (!actual->IsSubclassOf(required))
                mrt::Throw<mrt::ArgumentException>(
                    mrt::Format(u"Invalid type: {0} passed to event expecting {1}", ClassNameOf(actual), ClassNameOf(required)));
        }
    }

    // Clearing comes first, so a dead root leaves an empty list and not the chain of an earlier
    // call. Inactive objects are included; they are filtered out later, when handlers are
    // collected.
    void ExecuteEvents::GetEventChain(const mrt::Ref<GameObject>& root, const mrt::Ref<mrt::List<mrt::Ref<Transform>>>& eventChain)
    {
        eventChain->Clear();
        if (!Alive(root))
            return;
        for (mrt::Ref<Transform> t = root->get_transform(); Alive(t); t = t->get_parent())
            eventChain->Add(t);
    }

    const mrt::Ref<mrt::List<mrt::Ref<Transform>>>& ExecuteEvents::InternalTransformList() { return ChainList(); }

// The lambda captures nothing, so the plus sign can turn it into the plain function pointer that
// EventFunction is. The record is checked before the handler runs; when sent through Execute, a
// wrong record is thus logged once per handler and the operation is not called.
#define VZ_UI_POINTER_FUNCTION(Accessor, Interface, Operation, Record)                                               \
    EventFunction<Interface> ExecuteEvents::Accessor()                                                               \
    {                                                                                                                \
        return Function<Interface>(+[](Interface* handler, const mrt::Ref<BaseEventData>& eventData) {               \
            handler->Operation(ValidateEventData<Record>(eventData));                                                \
        });                                                                                                          \
    }
// For handlers that take the base record. There is nothing to convert, so the record goes through
// unchecked, even when it is null.
#define VZ_UI_ANY_FUNCTION(Accessor, Interface, Operation)                                                           \
    EventFunction<Interface> ExecuteEvents::Accessor()                                                               \
    {                                                                                                                \
        return Function<Interface>(+[](Interface* handler, const mrt::Ref<BaseEventData>& eventData) { handler->Operation(eventData); }); \
    }

    // The record named here must be the one the interface's operation takes: AxisEventData for
    // moves, PointerEventData for the other checked kinds.
    VZ_UI_POINTER_FUNCTION(get_pointerEnterHandler, IPointerEnterHandler, OnPointerEnter, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_pointerExitHandler, IPointerExitHandler, OnPointerExit, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_pointerDownHandler, IPointerDownHandler, OnPointerDown, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_pointerUpHandler, IPointerUpHandler, OnPointerUp, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_pointerClickHandler, IPointerClickHandler, OnPointerClick, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_initializePotentialDrag, IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_beginDragHandler, IBeginDragHandler, OnBeginDrag, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_dragHandler, IDragHandler, OnDrag, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_endDragHandler, IEndDragHandler, OnEndDrag, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_dropHandler, IDropHandler, OnDrop, PointerEventData)
    VZ_UI_POINTER_FUNCTION(get_scrollHandler, IScrollHandler, OnScroll, PointerEventData)
    VZ_UI_ANY_FUNCTION(get_updateSelectedHandler, IUpdateSelectedHandler, OnUpdateSelected)
    VZ_UI_ANY_FUNCTION(get_selectHandler, ISelectHandler, OnSelect)
    VZ_UI_ANY_FUNCTION(get_deselectHandler, IDeselectHandler, OnDeselect)
    VZ_UI_POINTER_FUNCTION(get_moveHandler, IMoveHandler, OnMove, AxisEventData)
    VZ_UI_ANY_FUNCTION(get_submitHandler, ISubmitHandler, OnSubmit)
    VZ_UI_ANY_FUNCTION(get_cancelHandler, ICancelHandler, OnCancel)

#undef VZ_UI_POINTER_FUNCTION
#undef VZ_UI_ANY_FUNCTION
}
