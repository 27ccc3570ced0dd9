/*
 * Each On... handler passes its record, with the matching EventTriggerType, to the private
 * Execute, the one path to the callbacks. Execute compares that type with the eventID of the
 * entries in m_Delegates, so several entries may share a type and each of them is invoked. The
 * list is reached through get_triggers and may be edited or replaced at run time; the next event
 * sees the change.
 */
#pragma once

// A component that handles every kind of UI event and forwards each to the
// callbacks set up for that kind, so that scenes react to UI events without
// code of their own. Because it handles every kind, bubbling stops at it
// even for kinds that have no entry.

#include <cstdint>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace VezozEngine::UI
{
    // Entries hold one of these values in a serialized list, so renumbering them would make saved
    // entries answer to a different event.
    enum class EventTriggerType : int32_t
    {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        Drag = 5,
        Drop = 6,
        Scroll = 7,
        UpdateSelected = 8,
        Select = 9,
        Deselect = 10,
        Move = 11,
        InitializePotentialDrag = 12,
        BeginDrag = 13,
        EndDrag = 14,
        Submit = 15,
        Cancel = 16,
    };

    // Event delivery picks its handlers by casting a component to the interface of the event.
    // Dropping an interface here would therefore stop that kind from arriving, whatever the
    // entries say.
    class EventTrigger : public MonoBehaviour,
                         public IPointerEnterHandler,
                         public IPointerExitHandler,
                         public IPointerDownHandler,
                         public IPointerUpHandler,
                         public IPointerClickHandler,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IDropHandler,
                         public IScrollHandler,
                         public IUpdateSelectedHandler,
                         public ISelectHandler,
                         public IDeselectHandler,
                         public IMoveHandler,
                         public ISubmitHandler,
                         public ICancelHandler
    {
        MRT_CLASS(EventTrigger, MonoBehaviour)
    public:
        // Callbacks take the base record for every kind. One that needs pointer or axis data has
        // to cast the record itself.
        class TriggerEvent : public Events::VezozEvent<mrt::Ref<BaseEventData>>
        {
            MRT_CLASS(TriggerEvent, Events::VezozEvent<mrt::Ref<BaseEventData>>)
        };

        class Entry : public mrt::Object
        {
            MRT_CLASS(Entry, mrt::Object)
        public:
            // A new entry answers to clicks until it is given another kind.
            EventTriggerType eventID = EventTriggerType::PointerClick;
            // Made together with the entry, so listeners can be added at once. It may be set to
            // null; Execute then skips the entry.
            mrt::Ref<TriggerEvent> callback = mrt::New<TriggerEvent>();

            static void Bind(mrt::ClassBuilder<Entry>& c);
        };

        using EntryList = mrt::List<mrt::Ref<Entry>>;

        // Made empty on first use when there is none.
        mrt::Ref<EntryList> get_triggers();
        // The caller's list itself is kept, so later changes to it take effect here. Null is
        // accepted: the next get_triggers call puts an empty list in its place.
        void set_triggers(const mrt::Ref<EntryList>& value) { m_Delegates = value; }

        // The handlers differ only in the type they pass, and that type must match the operation.
        // OnDrop, for example, passes Drop (6), so an entry with eventID 6 runs while one left at
        // the default PointerClick (4) is passed over.
        void OnPointerEnter(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
        void OnPointerExit(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
        void OnDrag(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Drag, eventData); }
        void OnDrop(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Drop, eventData); }
        void OnPointerDown(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
        void OnPointerUp(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
        void OnPointerClick(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
        void OnSelect(const mrt::Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Select, eventData); }
        void OnDeselect(const mrt::Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Deselect, eventData); }
        void OnScroll(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Scroll, eventData); }
        void OnMove(const mrt::Ref<AxisEventData>& eventData) override { Execute(EventTriggerType::Move, eventData); }
        void OnUpdateSelected(const mrt::Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::UpdateSelected, eventData); }
        void OnInitializePotentialDrag(const mrt::Ref<PointerEventData>& eventData) override
        {
            Execute(EventTriggerType::InitializePotentialDrag, eventData);
        }
        void OnBeginDrag(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::BeginDrag, eventData); }
        void OnEndDrag(const mrt::Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::EndDrag, eventData); }
        void OnSubmit(const mrt::Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Submit, eventData); }
        void OnCancel(const mrt::Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Cancel, eventData); }

        static void Bind(mrt::ClassBuilder<EventTrigger>& c);

    private:
        // Each entry of the kind, in list order.
        void Execute(EventTriggerType id, const mrt::Ref<BaseEventData>& eventData);

        // May be null, so read it through get_triggers rather than directly.
        mrt::Ref<EntryList> m_Delegates;
    };
}
