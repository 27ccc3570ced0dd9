#pragma once

// The running work as the office's command menu reads it and its commands
// move it: whether a new game can start, the job of each work mode, the
// open decision, the staff member the next screen applies to, and what the
// commands start (a creation, a research run, the due notifications, a
// cancelled job). Each operation is its area's: the creation, the research
// and the clock answer theirs, the director's run state the rest. It holds
// the game weakly: once the game is gone it reads as nothing running and
// starts nothing.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IGameSession;
    class ResearchItem;

    class IOfficeCommands : public mrt::Object
    {
        MRT_CLASS(IOfficeCommands, mrt::Object)
    public:
        // ---- what the menu offers ----
        // The creation stands at its idle step and no company activity runs.
        virtual bool IsFreeForNewWork() = 0;
        // The job of a work mode's slot (the first or the second), or null.
        virtual mrt::Ref<mrt::Object> GetRunningJob(bool firstSlot) = 0;
        // A side job can start: the first slot is free and side jobs are open.
        virtual bool CanStartSideJob() = 0;
        virtual double GetGameTimeMs() = 0;
        // A new value whenever a game is started or loaded: a pick that comes
        // back under another one does nothing.
        virtual double GetLoadStamp() = 0;

        // ---- what the commands move ----
        // The decision on offer is opened (its progress full); nothing without one.
        virtual void OpenDecision() = 0;
        // The staff member the next screen and a research start apply to (an id, or null).
        virtual mrt::Ref<mrt::String> GetSelectedMemberId() = 0;
        virtual void SetSelectedMemberId(const mrt::Ref<mrt::String>& id) = 0;
        virtual void ShowDueNotifications() = 0;
        virtual void SetCreationStep(int32_t step) = 0;
        virtual void AbandonProject() = 0;
        virtual void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) = 0;
        // Empties the slot that holds the job; another object changes nothing.
        virtual void CancelJob(const mrt::Ref<mrt::Object>& job) = 0;
    };

    // The session's office commands; null for no session or one that is not the game's.
    mrt::Ref<IOfficeCommands> OfficeCommandsOf(IGameSession* session);

    void RegisterOfficeCommandClasses(mrt::Assembly& assembly);
}
