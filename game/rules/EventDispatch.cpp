// The answer to an event's notification reaches the event that raised it.

#include "game/rules/WeeklyProcessor.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    void WeeklyProcessor::RegisterEvent(const mrt::Ref<IEventSource>& source) { EventRegistrations->Add(source); }

    mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> WeeklyProcessor::GetJobOffers(Company*, int32_t)
    {
        return mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
    }

    void WeeklyProcessor::ApplyNotificationAnswer(const mrt::Ref<Notification>& notification, mrt::Nullable<int32_t> choice, int32_t extra)
    {
        // The pages of one message are copies of it, each with its effects:
        // they take hold once, when its last page is answered.
        if (!notification->next)
            notification->ApplyEffects(Director->GetCompany());
        if (choice.HasValue())
            DispatchEventAnswer(notification, choice.Value(), extra);
    }

    void WeeklyProcessor::DispatchEventAnswer(const mrt::Ref<Notification>& notification, int32_t choice, int32_t extra)
    {
        if (!notification->eventId || notification->eventId->Length() == 0)
            return;
        mrt::Ref<GameEvent> found;
        for (const mrt::Ref<IEventSource>& source : *EventRegistrations)
        {
            const mrt::Ref<mrt::List<mrt::Ref<GameEvent>>> events = source->GetEvents();
            if (events)
                for (const mrt::Ref<GameEvent>& event : *events)
                    if (event && mrt::String::Equals(event->Id, notification->eventId))
                    {
                        found = event;
                        break;
                    }
            if (found)
                break;
        }
        if (!found || !found->OnChoice)
            return;
        found->OnChoice(mrt::New<EventChoice>(choice, extra != 0));
    }
}
