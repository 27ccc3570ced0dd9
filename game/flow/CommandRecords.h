#pragma once

// The records the main screen's commands write and the panels they open
// read: which game the game picker picked and whether a pick is required,
// and the staff member and variant a command's choice applies to. They live
// with the director for the running game and are not saved: a pick or a
// choice does not outlive the screen that made it.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class GamePickState final : public mrt::Object
    {
        MRT_CLASS(GamePickState, mrt::Object)
    public:
        // The picker's confirm waits for a tap on a game.
        bool pickRequired = false;
        // The picker offers the company's second pick list (expansions).
        bool useSecondList = false;
        mrt::Ref<mrt::String> pickedGameId;
        static void Bind(mrt::ClassBuilder<GamePickState>& c);
    };

    // The pending choices of a command (the variant it opens) are the
    // director's `PendingChoices` (GameDirector.h). The staff member a command
    // applies to is the UI state's selected member
    // (`UiState.SelectedCharacterId`), which the director's research start
    // reads too.

    // A running job of a work mode that does something when it is cancelled.
    class ICancellableJob
    {
    public:
        virtual ~ICancellableJob() = default;
        virtual void Cancel() = 0;
    };

    void RegisterCommandRecordClasses(mrt::Assembly& assembly);
}
