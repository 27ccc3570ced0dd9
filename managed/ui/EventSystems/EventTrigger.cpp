/*
 * Runs the callbacks of the entries whose eventID matches an incoming event, and registers the
 * component's fields and methods with the runtime. Execute gets its list through get_triggers, so
 * a component that has no list yet works on an empty one.
 */
#include "managed/ui/EventSystems/EventTrigger.h"

#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::UI
{
    mrt::Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
    {
        if (m_Delegates == nullptr)
            m_Delegates = mrt::New<EntryList>();
        return m_Delegates;
    }

    void EventTrigger::Execute(EventTriggerType id, const mrt::Ref<BaseEventData>& eventData)
    {
        // This reference keeps the list alive if a callback replaces it through set_triggers; the
        // walk then finishes on the old list.
        const mrt::Ref<EntryList> entries = get_triggers();
        // The count is read each time: a callback may change the list.
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            const mrt::Ref<Entry> entry = (*entries)[i];
            if (entry != nullptr && entry->eventID == id && entry->callback != nullptr)
                entry->callback->Invoke(eventData);
        }
    }

    void EventTrigger::Entry::Bind(mrt::ClassBuilder<Entry>& c)
    {
        c.Field("eventID", &Entry::eventID);
        c.Field("callback", &Entry::callback);
    }

    void EventTrigger::Bind(mrt::ClassBuilder<EventTrigger>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Event Trigger"));
        // Data stored under the name "delegates" also loads into this field.
        c.Field("m_Delegates", &EventTrigger::m_Delegates)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("delegates"));
        c.Method("get_triggers", &EventTrigger::get_triggers);
        c.Method("set_triggers", &EventTrigger::set_triggers, {"value"});
    }
}
