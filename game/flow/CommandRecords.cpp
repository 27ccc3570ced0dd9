/*
 * Binds the game picker's record for reflection and defines how the director drops a running job.
 */
#include "game/flow/CommandRecords.h"

#include "game/flow/GameDirector.h"

namespace Game
{
    void GamePickState::Bind(mrt::ClassBuilder<GamePickState>& c)
    {
        c.Field("pickRequired", &GamePickState::pickRequired);
        c.Field("useSecondList", &GamePickState::useSecondList);
        c.Field("pickedGameId", &GamePickState::pickedGameId);
    }

    void GameDirector::CancelJob(const mrt::Ref<mrt::Object>& job)
    {
        if (!job)
            return;
        // Only a job in one of the two slots is cancelled. The slot is emptied before Cancel runs,
        // so code reached from there finds it free.
        if (firstJob.Get() == job.Get())
            firstJob = nullptr;
        else if (secondJob.Get() == job.Get())
            secondJob = nullptr;
        else
            return;
        if (auto* cancellable = dynamic_cast<ICancellableJob*>(job.Get()))
            cancellable->Cancel();
    }

    void RegisterCommandRecordClasses(mrt::Assembly& a)
    {
        a.Register<GamePickState>("Game", "GamePickState");
    }
}
