#pragma once

// The services the director calls that come with later subsystems: the UI
// controller, player options, achievements, the contract clock, the labs'
// spending, the weekly sales and the clipboard.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class StaffActionCatalog;
    class Company;

    // Presents queued notifications and refreshes the status displays.
    class IGameUiController : public mrt::Object
    {
        MRT_CLASS(IGameUiController, mrt::Object)
    public:
        virtual void RefreshStatusFor(Company* company) = 0;
        // Shows the company's queue, then invokes onDone (when given).
        virtual void PresentQueuedNotifications(Company* company, mrt::Function<void()> onDone) = 0;
        // Shows or hides the overlay, then runs the action (when given).
        virtual void ShowOverlayThen(mrt::Function<void()> action)
        {
            if (action)
                action();
        }
        virtual void HideOverlayThen(mrt::Function<void()> action)
        {
            if (action)
                action();
        }
        virtual bool IsOverlayShown() { return false; }
        // Forgets the callback the screens left for a later answer.
        virtual void DropPendingCallback() {}
        // The staff actions' hooks: the symbols above the staff drawn again,
        // and the catalogue the screens list the actions from.
        virtual void RefreshViewSymbols() {}
        virtual void SetStaffActions(const mrt::Ref<StaffActionCatalog>&) {}
    };

    class IPlayerOptions : public mrt::Object
    {
        MRT_CLASS(IPlayerOptions, mrt::Object)
    public:
        // Tickers run on every second frame while set.
        virtual bool IsReducedTickerRate() = 0;
        // The options record's first flag: the released-games rows' button
        // takes taps.
        virtual bool ReleasedRowsTakeTaps() { return false; }
    };

    class IAchievementManager : public mrt::Object
    {
        MRT_CLASS(IAchievementManager, mrt::Object)
    public:
        // The definitions not yet unlocked whose condition now holds.
        virtual mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Company* company) = 0;
        virtual void Unlock(const mrt::Ref<mrt::Object>& definition) = 0;
    };

    // The system clipboard: the support dump of the running game goes there.
    class IClipboard : public mrt::Object
    {
        MRT_CLASS(IClipboard, mrt::Object)
    public:
        virtual void SetText(const mrt::Ref<mrt::String>& text) = 0;
        // The pasteboard's text; empty where nothing can be read.
        virtual mrt::Ref<mrt::String> GetText() { return mrt::String::Empty(); }
    };

    void RegisterDirectorSeamClasses(mrt::Assembly& assembly);
}
