#pragma once

// Turns an accumulated experience value into a level from 1 to 15 and answers
// where levels begin, how far a value has come inside its level and what
// bonus a level grants. One instance per running game.

#include <functional>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class ConfigurationItem;
    class GameDataRegistry;

    class ExperienceLevels final : public mrt::Object
    {
        MRT_CLASS(ExperienceLevels, mrt::Object)
    public:
        static constexpr int32_t kHighestLevel = 15;
        static constexpr const char* kUnknownResearchItem = "ExperienceLevels: there is no research item with the id '{0}'";
        static constexpr const char* kResearchLevelFailed = "ExperienceLevels: the research level could not be read: ";

        ExperienceLevels();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<GameDataRegistry> registry;
        // Experience of the configuration item with a key; throws when there is none.
        std::function<double(const mrt::Ref<mrt::String>&)> itemExperienceByKey;
        mrt::Ref<mrt::List<double>> thresholds;

        double GetLevel(mrt::Nullable<double> experience) const;
        double GetLevelThreshold(int32_t level) const;
        double GetThresholdAt(double level) const;
        double GetNextThreshold(mrt::Nullable<double> experience) const;
        double GetLevelProgress(mrt::Nullable<double> experience) const;
        double GetFractionalLevel(mrt::Nullable<double> experience) const;
        double GetBandFill(double level, double experience) const;
        double GetFillAcrossLevels(double startLevel, double experience) const;
        double GetBonusFactor(double experience) const;
        double GetResearchExperience(Company* company, const mrt::Ref<mrt::String>& id) const;
        double GetResearchLevel(Company* company, const mrt::Ref<mrt::String>& id) const;
        double TryGetResearchLevel(Company* company, const mrt::Ref<mrt::String>& id) const;
        double GetLevelByKey(const mrt::Ref<mrt::String>& key) const;
        // The level of the item's experience; NullReferenceException without an item.
        double GetItemLevel(const mrt::Ref<ConfigurationItem>& item) const;

        static void Bind(mrt::ClassBuilder<ExperienceLevels>& c);
    };
}
