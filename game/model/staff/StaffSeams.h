#pragma once

// What a staff member's work reads from later subsystems: experience levels,
// the release processor's shares and fit, the interviews' ratings.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Character;
    class ConfigurationItem;
    class GameProject;
    class ResearchItem;

    // Experience to levels 1..15 and back.
    class IExperienceLevels : public mrt::Object
    {
        MRT_CLASS(IExperienceLevels, mrt::Object)
    public:
        virtual int32_t GetLevel(double experience) = 0;
        virtual double GetThresholdAt(double level) = 0;
        virtual double GetLevelProgress(double experience) = 0;
    };

    // Per-stage point shares and team figures of the current project.
    class IReleaseProcessor : public mrt::Object
    {
        MRT_CLASS(IReleaseProcessor, mrt::Object)
    public:
        virtual double GetDesignShare(GameProject*, ResearchItem*) { return 0; }
        virtual double GetTechShare(GameProject*, ResearchItem*) { return 0; }
        virtual double GetResearchShare(GameProject*, ResearchItem*) { return 0; }
        // Staff a project of its size takes: 1, 3, 5 or 6; 1 without a size.
        virtual int32_t GetTeamCapacity(GameProject*) { return 1; }
        virtual double GetSizeFactor(GameProject*) { return 1; }
        // The member's fit for the project; empty without a workload.
        virtual mrt::Nullable<double> GetFitValue(Character*, GameProject*) { return {}; }
    };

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
        virtual void SaveOwnData(mrt::Function<void()> onDone) = 0;
    };
}
