/*
 * Binds the data fields of the answer and event records for reflection under their own names, and
 * registers the classes with the assembly. The function members, such as the trigger and the
 * handlers, are left unbound, so code that works through the bound fields does not see them.
 */
#include "game/rules/GameEvent.h"

#include "game/foundation/core/GameDate.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    void EventChoice::Bind(mrt::ClassBuilder<EventChoice>& c)
    {
        c.Field("OptionIndex", &EventChoice::OptionIndex);
        c.Field("AutoChosen", &EventChoice::AutoChosen);
    }

    void GameEvent::Bind(mrt::ClassBuilder<GameEvent>& c)
    {
        c.Field("Id", &GameEvent::Id);
        c.Field("IsRandom", &GameEvent::IsRandom);
        c.Field("NotBefore", &GameEvent::NotBefore);
        c.Field("NotBeforeIsAbsolute", &GameEvent::NotBeforeIsAbsolute);
        c.Field("MaxCount", &GameEvent::MaxCount);
        c.Field("FixedNotification", &GameEvent::FixedNotification);
        c.Field("SpareFlagA", &GameEvent::SpareFlagA);
        c.Field("SpareFlagB", &GameEvent::SpareFlagB);
    }

    void RegisterGameEventClasses(mrt::Assembly& a)
    {
        a.Register<EventChoice>("Game", "EventChoice");
        a.Register<GameEvent>("Game", "GameEvent");
        // Marked abstract to match the pure virtual GetEvents: only implementing classes can be
        // created.
        a.Register<IEventSource>("Game", "IEventSource").Abstract();
    }
}
