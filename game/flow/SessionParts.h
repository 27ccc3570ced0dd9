#pragma once

// A running session's own parts, for the screens and events that work one
// of them and need no more of the game: its areas (each owns its
// operations: the clock its tickers, speed listeners and the bankruptcy
// check, the saving the saves, loads and the player's switches, the
// creation the stage in hand, the research its runs, the labs theirs), its
// services, its run state, its areas' records (the clock's, the creation's,
// the research's, the saving's and the labs'), and whether its creation is
// idle. Without a session, or for a session that is not the game's (a
// test's stand-in), the areas are all null, the others null and the
// creation not idle.

#include "game/flow/DirectorState.h"

namespace Game
{
    class IGameSession;

    namespace SessionParts
    {
        DirectorAreas AreasOf(IGameSession* session);
        DirectorServices* ServicesOf(IGameSession* session);
        DirectorRunState* RunStateOf(IGameSession* session);
        LabsState* LabRecordOf(IGameSession* session);
        ClockState* ClockRecordOf(IGameSession* session);
        CreationState* CreationRecordOf(IGameSession* session);
        ResearchState* ResearchRecordOf(IGameSession* session);
        SavingState* SavingRecordOf(IGameSession* session);
        // Whether the creation stands at its idle step.
        bool IsCreationIdle(IGameSession* session);
    }
}
