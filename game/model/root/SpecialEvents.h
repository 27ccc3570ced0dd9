#pragma once

// The rescue events of the game-over check and the notices the root schedules
// on request; the events fill them, the director and the root read them.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Company;
    class Notification;

    // An event that can save a company from ending: when its trigger holds,
    // its builder makes the notification that is shown instead.
    class RescueEvent final : public mrt::Object
    {
        MRT_CLASS(RescueEvent, mrt::Object)
    public:
        mrt::Function<bool(Company*)> Trigger;
        mrt::Function<mrt::Ref<Notification>(Company*)> Builder;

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
}
