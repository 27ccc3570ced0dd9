/*
 * Lets the office menu read and steer the running game through one object. Each method first asks
 * Game() for a strong reference, then reads the director or passes the call to its clock, creation
 * or research area. If no game is reached, reads answer false, null or 0 and commands do nothing,
 * so callers need no check of their own.
 */
#include "game/flow/OfficeCommands.h"

#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/GameDirector.h"
#include "game/flow/WholeGameLink.h"

namespace Game
{
    namespace
    {
        // The menu's screens hold it: the game weakly, so a screen that
        // outlives it reaches nothing.
        class DirectorOfficeCommands final : public IOfficeCommands
        {
            MRT_CLASS(DirectorOfficeCommands, IOfficeCommands)
        public:
            mrt::WeakRef<IGameSession> owner;

            bool IsFreeForNewWork() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d && d->IsCreationIdle() && !d->runningActivity;
            }
            // Null stands for an empty slot as well as for a game that is gone; the caller can't
            // tell them apart.
            mrt::Ref<mrt::Object> GetRunningJob(bool firstSlot) override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d ? (firstSlot ? d->firstJob : d->secondJob) : nullptr;
            }
            bool CanStartSideJob() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d && d->get_CanStartSideJob();
            }
            double GetGameTimeMs() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d ? d->ElapsedGameMs : 0.0;
            }
            double GetLoadStamp() override
            {
                const mrt::Ref<GameDirector> d = Game();
                return d ? d->GetLoadStamp() : 0.0;
            }
            void OpenDecision() override
            {
                // Only writes the progress; nothing opens within this call itself.
                if (const mrt::Ref<GameDirector> d = Game(); d && d->DecisionState)
                    d->DecisionState->progress = 1.0;
            }
            mrt::Ref<mrt::String> GetSelectedMemberId() override
            {
                const mrt::Ref<GameDirector> d = Game();
                // Reading never creates the interface state, unlike the setter below; without one
                // there is simply no selection.
                return d && d->UiState ? d->UiState->SelectedCharacterId : nullptr;
            }
            void SetSelectedMemberId(const mrt::Ref<mrt::String>& id) override
            {
                const mrt::Ref<GameDirector> d = Game();
                if (!d)
                    return;
                // A game loaded without an interface state gets one here.
                if (!d->UiState)
                    d->UiState = mrt::New<UiState>();
                // A null id clears the selection.
                d->UiState->SelectedCharacterId = id;
            }
            void ShowDueNotifications() override
            {
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Clock().ShowDueNotifications();
            }
            void SetCreationStep(int32_t step) override
            {
                // The step is passed on unchecked, so its range is the creation's concern.
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Creation().SetCreationStep(step);
            }
            void AbandonProject() override
            {
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Creation().AbandonProject();
            }
            void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) override
            {
                // The staff member is not a parameter: choose one with SetSelectedMemberId before
                // this call.
                if (const mrt::Ref<GameDirector> d = Game())
                    d->Research().StartResearch(item, kind);
            }
            void CancelJob(const mrt::Ref<mrt::Object>& job) override
            {
                if (const mrt::Ref<GameDirector> d = Game())
                    d->CancelJob(job);
            }

        private:
            // The strong reference lasts for one call, which keeps the game alive while a method
            // uses it. Storing it in a member would defeat the weak owner.
            mrt::Ref<GameDirector> Game() const { return LinkedGame(owner); }
        };
    }

    // The result can be null, so test it before use.
    mrt::Ref<IOfficeCommands> OfficeCommandsOf(IGameSession* session) { return NewWholeGameLink<DirectorOfficeCommands>(session); }

    void RegisterOfficeCommandClasses(mrt::Assembly& a)
    {
        // Marked abstract because it has only pure virtual methods; the class below is the one
        // that gets created.
        a.Register<IOfficeCommands>("Game", "IOfficeCommands").Abstract();
        a.Register<DirectorOfficeCommands>("Game", "DirectorOfficeCommands");
    }
}
