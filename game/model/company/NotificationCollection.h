#pragma once

// Moves the company's scheduled notifications whose delay has run out into
// its queue of pages, after asking the message catalogue and the event check
// for what is due.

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
    };

    struct NotificationCollection
    {
        // The catalogue's due notifications come first, then the events'.
        static void CollectDueNotifications(Company& company, IDueNotificationSource* catalog, IDueNotificationSource* events);
    };

    void RegisterNotificationCollectionClasses(mrt::Assembly& a);
}
