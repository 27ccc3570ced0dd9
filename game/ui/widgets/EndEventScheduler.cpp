/*
 * Builds the notification that closes a career from localized texts and the company's own data,
 * and queues it on that company.
 */
#include "game/ui/widgets/EndEventScheduler.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    mrt::Ref<Notification> EndEventScheduler::BuildEndNotification(const Company& company)
    {
        // The calendar year of the current date, not a span of years played.
        const int32_t years = company.get_CurrentDate()->year;
        auto n = mrt::New<Notification>(
            LocalText::Lookup(mrt::Str(kHeaderKey), mrt::Str(StaticHelpers::kDefaultNote)),
            LocalText::Format(LocalText::Lookup(mrt::Str(kTextKey)), {company.name ? company.name : mrt::Str(""), company.FounderNameText(), years}),
            mrt::Str(Notification::kDefaultButtonKey));
        n->eventId = mrt::Str(kEventId);
        n->highlight = true;
        n->choices = Notification::Texts::From(
            {StaticHelpers::LocaGet(mrt::Str(kCheckpointChoiceKey)), StaticHelpers::LocaGet(mrt::Str(kTitleChoiceKey))});
        return n;
    }

    // Appends without looking for an earlier one, so two calls queue two notifications.
    void EndEventScheduler::ScheduleEndEvent(Company& company) { company.scheduledNotifications->Add(BuildEndNotification(company)); }

    void RegisterEndEventSchedulerClasses(mrt::Assembly& assembly) { assembly.Register<EndEventScheduler>("Game", "EndEventScheduler"); }
}
