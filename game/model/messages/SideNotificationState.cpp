/*
 * Sets up the side bar's saved state with empty lists and tells the reflection layer its field and
 * class names, so that entries and waiting notifications can be found by name.
 */
#include "game/model/messages/SideNotificationState.h"

namespace Game
{
    void SideNotificationRecord::Bind(mrt::ClassBuilder<SideNotificationRecord>& c)
    {
        c.Field("notification", &SideNotificationRecord::notification);
        c.Field("shownAt", &SideNotificationRecord::shownAt);
    }

    SideNotificationState::SideNotificationState()
    {
        // Both lists exist from construction, so a new state holds empty lists, not null ones.
        entries = mrt::New<mrt::List<mrt::Ref<SideNotificationRecord>>>();
        queue = mrt::New<mrt::List<mrt::Ref<Notification>>>();
    }

    void SideNotificationState::Bind(mrt::ClassBuilder<SideNotificationState>& c)
    {
        c.Field("entries", &SideNotificationState::entries);
        c.Field("queue", &SideNotificationState::queue);
    }

    void RegisterSideNotificationStateClasses(mrt::Assembly& a)
    {
        a.Register<SideNotificationRecord>("Game", "SideNotificationRecord");
        a.Register<SideNotificationState>("Game", "SideNotificationState");
        a.Register<ISideNotificationStateHolder>("Game", "ISideNotificationStateHolder").Abstract();
    }
}
