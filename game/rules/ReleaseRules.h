#pragma once

// The release's rule queries answered by the game's own services: the
// weekly processor's size factors, the platform catalogue's suitability,
// the item catalogue's fits and the development settings.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/staff/StaffSeams.h"

namespace Game
{
    class WeeklyReleaseRules final : public IReleaseRules
    {
        MRT_CLASS(WeeklyReleaseRules, IReleaseRules)
    public:
        mrt::Ref<WeeklyProcessor> Weekly;
        mrt::Ref<PlatformCatalog> Platforms;
        mrt::Ref<DevelopmentConfig> ItemCatalog;
        mrt::Ref<GameGenres> Genres;
        mrt::Ref<DevelopmentSettings> Balance;

        double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) override { return Weekly->GetFactorForText(sizeText); }
        double GetSizeRateFactor(GameProject* project) override { return Weekly->GetSizeRateFactor(project); }
        int32_t GetSizeRank(GameProject* project) override { return Weekly->GetSizeRank(project); }
        int32_t GetSizeNumber(const mrt::Ref<mrt::String>& sizeText) override;
        double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount) override
        {
            return Weekly->GetPlatformCountFactor(project, ignoreEngineDiscount);
        }
        // The topic's weight for the audience: 1.0 without a table or an
        // audience; an audience that is none of the three is an argument error.
        double GetTopicAudienceWeight(GameProject* project) override;
        mrt::Ref<mrt::String> GetLocalizedTextFor(const mrt::Ref<mrt::String>& audienceText) override;
        mrt::Ref<GenreList> GetAvailableGenres(Company* company) override;
        double GetTopicGenreFit(GameProject* project, bool withSecond) override;

        double GetCombinedGenreFactor(GameProject* project) override;
        double GetPlatformGenreFactor(Platform* platform, GameProject* project) override;
        double GetPlatformAudienceFactor(Platform* platform, const mrt::Ref<mrt::String>& audienceText, bool raw) override;
        int32_t GetPlatformGeneration(Platform* platform) override { return platform->Generation; }

        double GetProjectItemFit(ResearchItem* item, GameProject* project) override;
        mrt::Ref<ConfigurationItem> FindArea(const mrt::Ref<mrt::String>& id) override { return ItemCatalog->FindItem(id); }
        mrt::Ref<Areas> GetAllAreas() override { return ItemCatalog->GetAllItems(); }
        mrt::Ref<mrt::String> GetAreaNameKey(ConfigurationItem* area) override { return area->name; }
        mrt::Ref<mrt::String> GetAreaKind(ConfigurationItem* area) override { return area->kind; }
        double GetAreaFit(ConfigurationItem* area, GameProject* project) override;

        int32_t GetUnitAmount() override { return Balance ? Balance->UnitAmount : 1; }
        mrt::Ref<mrt::String> GetSpecialtyId(Character* member) override;

        static void Bind(mrt::ClassBuilder<WeeklyReleaseRules>& c);
    };

    // What a staff member's work on a development stage earns, from the
    // weekly processor's point rates: technology by the first rate, design by
    // the second, research by the third; and the team a game of its size takes.
    class WeeklyStageShares final : public IReleaseProcessor
    {
        MRT_CLASS(WeeklyStageShares, IReleaseProcessor)
    public:
        mrt::Ref<WeeklyProcessor> Weekly;

        double GetDesignShare(GameProject* project, ResearchItem* stage) override;
        double GetTechShare(GameProject* project, ResearchItem* stage) override;
        double GetResearchShare(GameProject* project, ResearchItem* stage) override;
        // 1, 3, 5 or 6 by size; 1 without a size.
        int32_t GetTeamCapacity(GameProject* project) override;
        // The size cost factor.
        double GetSizeFactor(GameProject* project) override;
        // The member's workload x capacity / 3; empty without a workload.
        mrt::Nullable<double> GetFitValue(Character* member, GameProject* project) override;

        static void Bind(mrt::ClassBuilder<WeeklyStageShares>& c);

    private:
        // False when the rates cannot be read for the stage: no project, topic or area of that id.
        bool CanRate(GameProject* project, ResearchItem* stage) const;
    };

    void RegisterReleaseRulesClasses(mrt::Assembly& assembly);
}
