#include "game/flow/CommandRecords.h"

namespace Game
{
    void GamePickState::Bind(mrt::ClassBuilder<GamePickState>& c)
    {
        c.Field("pickRequired", &GamePickState::pickRequired);
        c.Field("useSecondList", &GamePickState::useSecondList);
        c.Field("pickedGameId", &GamePickState::pickedGameId);
    }

    void PendingChoices::Bind(mrt::ClassBuilder<PendingChoices>& c)
    {
        c.Field("characterId", &PendingChoices::characterId);
        c.Field("kind", &PendingChoices::kind);
    }

    void RegisterCommandRecordClasses(mrt::Assembly& a)
    {
        a.Register<GamePickState>("Game", "GamePickState");
        a.Register<PendingChoices>("Game", "PendingChoices");
    }
}
