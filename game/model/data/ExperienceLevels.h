#pragma once

// Turns an accumulated experience value into a level from 1 to 15 and answers
// where levels begin, how far a value has come inside its level and what
// bonus a level grants. One instance per running game.

#include <utility>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/staff/StaffSeams.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class ConfigurationItem;
    class DevelopmentConfig;
    class GameDataRegistry;

    // Also the staff model's level scale: the container binds it under IExperienceLevels.
    class ExperienceLevels final : public IExperienceLevels
    {
        MRT_CLASS(ExperienceLevels, IExperienceLevels)
    public:
        static constexpr int32_t kHighestLevel = 15;
        static constexpr const char* kUnknownResearchItem = "ExperienceLevels: there is no research item with the id '{0}'";
        static constexpr const char* kResearchLevelFailed = "ExperienceLevels: the research level could not be read: ";

        ExperienceLevels();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<GameDataRegistry> registry;
        mrt::Ref<DevelopmentConfig> configuration;
        // Experience of the configuration item with a key, in place of the
        // configuration's (a registry built in code has no configuration).
        mrt::Function<double(const mrt::Ref<mrt::String>&)> itemExperienceByKey;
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
        // 0 (logged) when the level cannot be read; read tells which it was.
        double TryGetResearchLevel(Company* company, const mrt::Ref<mrt::String>& id, bool* read = nullptr) const;
        double GetLevelByKey(const mrt::Ref<mrt::String>& key) const;
        // The level of the item's experience; NullReferenceException without an item.
        double GetItemLevel(const mrt::Ref<ConfigurationItem>& item) const;

        // The staff model's view of the same scale.
        int32_t GetLevel(double experience) override { return static_cast<int32_t>(std::as_const(*this).GetLevel(mrt::Nullable<double>(experience))); }
        double GetThresholdAt(double level) override { return std::as_const(*this).GetThresholdAt(level); }
        double GetLevelProgress(double experience) override { return std::as_const(*this).GetLevelProgress(mrt::Nullable<double>(experience)); }

        static void Bind(mrt::ClassBuilder<ExperienceLevels>& c);
    };
}
