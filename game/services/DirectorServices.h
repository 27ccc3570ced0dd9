#pragma once

// The services the game director calls that arrive with later work: the
// UI-side controller, the player's options, the achievement manager, the
// game-time scheduler, and the special event records of the debt rescue.
// Each has a default with a neutral answer.

#include <functional>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class Notification;

    // Presents queued notifications and refreshes the status displays.
    class IGameUiController : public mrt::Object
    {
        MRT_CLASS(IGameUiController, mrt::Object)
    public:
        virtual void RefreshStatusFor(Company* company) = 0;
        // Shows the company's queue, then invokes onDone (when given).
        virtual void PresentQueuedNotifications(Company* company, std::function<void()> onDone) = 0;
        // Shows or hides the overlay, then runs the action (when given).
        virtual void ShowOverlayThen(std::function<void()> action)
        {
            if (action)
                action();
        }
        virtual void HideOverlayThen(std::function<void()> action)
        {
            if (action)
                action();
        }
        virtual bool IsOverlayShown() { return false; }
        // Forgets the callback the screens left for a later answer.
        virtual void DropPendingCallback() {}
    };

    class IPlayerOptions : public mrt::Object
    {
        MRT_CLASS(IPlayerOptions, mrt::Object)
    public:
        // Tickers run on every second frame while set.
        virtual bool IsReducedTickerRate() = 0;
    };

    class IAchievementManager : public mrt::Object
    {
        MRT_CLASS(IAchievementManager, mrt::Object)
    public:
        // The definitions not yet unlocked whose condition now holds.
        virtual mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Company* company) = 0;
        virtual void Unlock(const mrt::Ref<mrt::Object>& definition) = 0;
    };

    class ConfigurationItem;
    class GameProject;

    // Ratings of development areas, set by the interviews, and the
    // service's own saved data.
    class IRatingService : public mrt::Object
    {
        MRT_CLASS(IRatingService, mrt::Object)
    public:
        // 0 when the area has no rating for the project.
        virtual double GetRating(ConfigurationItem* area, GameProject* project) = 0;
        virtual void RecordTraining(const mrt::Ref<mrt::Object>& training) = 0;
        // Saves the service's own data, then invokes onDone.
        virtual void SaveOwnData(std::function<void()> onDone) = 0;
    };

    // Scheduled game-time tweens and callbacks, advanced every frame.
    class IGameTimeScheduler : public mrt::Object
    {
        MRT_CLASS(IGameTimeScheduler, mrt::Object)
    public:
        virtual void Update(double gameMs) = 0;
    };

    // The running contract's time limit, advanced once per tick.
    class IContractClock : public mrt::Object
    {
        MRT_CLASS(IContractClock, mrt::Object)
    public:
        virtual void UpdateContractTime() = 0;
    };

    // The special labs' spending of the largest office, every tick, with or without a company.
    class ILabSpending : public mrt::Object
    {
        MRT_CLASS(ILabSpending, mrt::Object)
    public:
        virtual void UpdateOfficeLevelFour(double gameMs) = 0;
    };

    // The weekly sales and the two monthly payments of the sales simulation.
    class IWeeklySales : public mrt::Object
    {
        MRT_CLASS(IWeeklySales, mrt::Object)
    public:
        virtual void ProcessWeek(Company* company) = 0;
        virtual void PayEngineLicences(Company* company) = 0;
        virtual void PayPlatformRoyalty(Company* company) = 0;
    };

    // An event that can save a company from ending: when its trigger holds,
    // its builder makes the notification that is shown instead.
    class RescueEvent final : public mrt::Object
    {
        MRT_CLASS(RescueEvent, mrt::Object)
    public:
        std::function<bool(Company*)> Trigger;
        std::function<mrt::Ref<Notification>(Company*)> Builder;

        bool Holds(Company* company) const { return Trigger && Trigger(company); }
    };

    // The three rescue events of the game-over check; a missing one never applies.
    class SpecialEventRecords final : public mrt::Object
    {
        MRT_CLASS(SpecialEventRecords, mrt::Object)
    public:
        mrt::Ref<RescueEvent> RecentReleaseRescue;
        mrt::Ref<RescueEvent> GeneralRescue;
        mrt::Ref<RescueEvent> LateDevelopmentRescue;
        // The notice the root schedules on request: one for the Android
        // player and the editor, one for every other platform.
        mrt::Ref<RescueEvent> AndroidPlatformEvent;
        mrt::Ref<RescueEvent> OtherPlatformEvent;
        // The question whether to announce a research that is nearly done (its builder only).
        mrt::Ref<RescueEvent> ResearchAnnouncement;
    };

    // ---- defaults ----

    class NoGameUiController final : public IGameUiController
    {
        MRT_CLASS(NoGameUiController, IGameUiController)
    public:
        void RefreshStatusFor(Company*) override {}
        void PresentQueuedNotifications(Company*, std::function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
    };

    class FullRateOptions final : public IPlayerOptions
    {
        MRT_CLASS(FullRateOptions, IPlayerOptions)
    public:
        bool IsReducedTickerRate() override { return false; }
    };

    class NoAchievementManager final : public IAchievementManager
    {
        MRT_CLASS(NoAchievementManager, IAchievementManager)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Company*) override { return mrt::New<mrt::List<mrt::Ref<mrt::Object>>>(); }
        void Unlock(const mrt::Ref<mrt::Object>&) override {}
    };

    class NoRatings final : public IRatingService
    {
        MRT_CLASS(NoRatings, IRatingService)
    public:
        double GetRating(ConfigurationItem*, GameProject*) override { return 0; }
        void RecordTraining(const mrt::Ref<mrt::Object>&) override {}
        void SaveOwnData(std::function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
    };

    class NoGameTimeScheduler final : public IGameTimeScheduler
    {
        MRT_CLASS(NoGameTimeScheduler, IGameTimeScheduler)
    public:
        void Update(double) override {}
    };

    // The system clipboard: the support dump of the running game goes there.
    class IClipboard : public mrt::Object
    {
        MRT_CLASS(IClipboard, mrt::Object)
    public:
        virtual void SetText(const mrt::Ref<mrt::String>& text) = 0;
    };

    void RegisterDirectorServicesClasses(mrt::Assembly& assembly);
}
