/*
 * Runs one collection pass over a company's notifications. What the sources report is first added
 * to the scheduled list, and only then is that list searched for delays of 0 or less, so a
 * notification reported without a delay reaches the queue in the same pass. Delays are only read
 * here, not counted down.
 */
#include "game/model/company/NotificationCollection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    void IDueNotificationSource::AppendDue(Company* company, std::vector<mrt::Ref<Notification>>& due)
    {
        // A null list from CollectDue counts as nothing due.
        if (const mrt::Ref<mrt::List<mrt::Ref<Notification>>> list = CollectDue(company))
            due.insert(due.end(), list->begin(), list->end());
    }

    void NotificationCollection::CollectDueNotifications(Company& company, IDueNotificationSource* catalog, IDueNotificationSource* events)
    {
        if (!company.scheduledNotifications)
            company.scheduledNotifications = mrt::New<Company::Notifications>();
        if (!company.notificationQueue)
            company.notificationQueue = mrt::New<Company::Notifications>();
        Company::Notifications& scheduled = *company.scheduledNotifications;
        std::vector<mrt::Ref<Notification>> due;
        for (IDueNotificationSource* source : {catalog, events})
        {
            if (!source)
                continue;
            // Both sources share this buffer; without the clearing, the catalogue's notifications
            // would be scheduled a second time with the events'.
            due.clear();
            source->AppendDue(&company, due);
            for (const mrt::Ref<Notification>& n : due)
                scheduled.Add(n);
        }
        std::vector<mrt::Ref<Notification>> remove;
        for (int32_t i = 0; i < scheduled.Count(); ++i)
        {
            const mrt::Ref<Notification>& n = scheduled[i];
            // A delay that is not a number never runs out.
            if (!n || !(n->delay <= 0))
                continue;
            mrt::Ref<Notification::Pages> pages = n->Expand();
            for (const mrt::Ref<Notification>& page : *pages)
                company.notificationQueue->Add(page);
            remove.push_back(n);
        }
        // Removal waits until the loop is over, because taking entries out during it would shift
        // the indexes and skip the following notification.
        for (const mrt::Ref<Notification>& n : remove)
            scheduled.Remove(n);
    }

    void RegisterNotificationCollectionClasses(mrt::Assembly& a)
    {
        a.Register<IDueNotificationSource>("Game", "IDueNotificationSource").Abstract();
    }
}
