#pragma once

// The saving as the menus use it: the slots kept and the newest of them,
// whether the running company has a slot of its own, the player's save and
// load, the way on from the newest save, a new company behind the overlay
// and the support copy. The director's saving answers it.

#include "Platform/ManagedRuntime/List.h"
#include "game/flow/GameLoading.h"

namespace Game
{
    class SlotSummary;

    class IMenuSaving : public IGameLoading
    {
        MRT_CLASS(IMenuSaving, IGameLoading)
    public:
        using Slots = mrt::List<mrt::Ref<SlotSummary>>;
        using Answer = mrt::Function<void(mrt::Ref<mrt::String> message)>;
        using Done = mrt::Function<void()>;

        virtual mrt::Ref<Slots> GetSaveSlots() = 0;
        // Null without saves.
        virtual mrt::Ref<SlotSummary> FindLatestSaveSlot() = 0;
        // The running company has a slot of its own.
        virtual bool HasCompanyLabel() = 0;
        // The autosave is all that holds the running company.
        virtual bool CompanyOnlyInAutosave() = 0;
        // The running company's end is announced and its final score shown.
        virtual bool CareerOver() = 0;
        // A refused load reaches onError with the game as it was.
        virtual void ContinueLatestGame(Answer onError) = 0;
        virtual void SaveCurrentGame() = 0;
        virtual void AutoSave(Done onDone) = 0;
        // onFailed hears why nothing was stored; onSaved runs once all is stored.
        virtual void SaveIntoSlot(const mrt::Ref<mrt::String>& slot, Done onSaved, Answer onFailed) = 0;
        // The slot panel in save mode (the chosen slot goes to onChosen) or in load mode.
        virtual void OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen) = 0;
        virtual void OpenLoadSlots() = 0;
        // A slot's load behind the overlay: onDone once the game runs, onError when refused.
        virtual void LoadSlotThen(const mrt::Ref<mrt::String>& slot, Done onDone, Answer onError) = 0;
        virtual void LoadFromText(const mrt::Ref<mrt::String>& text, Done onDone, Answer onError) = 0;
        // Behind the overlay a new company is made; `started` runs once it exists.
        virtual void BeginNewGame(Done started) = 0;
        // The running game's record and the device, on the clipboard.
        virtual void CopyStateToClipboard() = 0;
    };
}
