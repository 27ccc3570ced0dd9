#pragma once

// Moves the company's scheduled notifications whose delay has run out into
// its queue of pages, after asking the message catalogue and the event check
// for what is due.

#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Company;
    class Notification;

    // Something asked once per collection for the notifications due for a company.
    class IDueNotificationSource : public mrt::Object
    {
        MRT_CLASS(IDueNotificationSource, mrt::Object)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<Notification>>> CollectDue(Company* company) = 0;
        // What CollectDue gives, in its order, appended to due: the collection
        // asks at every check, and most checks find nothing, so a source that
        // overrides this makes no list of its own.
        virtual void AppendDue(Company* company, std::vector<mrt::Ref<Notification>>& due);
        // A staff member of the company has just spoken: the event check's
        // notice about its team may follow. Nothing by default.
        virtual void ScheduleStaffNotice(Company* company) { (void)company; }
    };

    struct NotificationCollection
    {
        // The catalogue's due notifications come first, then the events'.
        static void CollectDueNotifications(Company& company, IDueNotificationSource* catalog, IDueNotificationSource* events);
    };

    void RegisterNotificationCollectionClasses(mrt::Assembly& a);
}
