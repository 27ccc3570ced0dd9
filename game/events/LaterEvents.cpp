// Events 16 to 45.

#include "game/events/EventDefinitions.h"

namespace Game
{
    void EventDefinitions::DefineLaterEvents() {}
}
