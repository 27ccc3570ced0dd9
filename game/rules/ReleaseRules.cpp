/*
 * Answers the questions that release and stage calculations ask about a project, mostly by picking
 * the right fields and handing them to the weekly processor, the platform catalogue, the genres or
 * the item catalogue. The release rules use their services and arguments without checking them, so
 * these must be set first. The stage shares check theirs and fall back to neutral values, so they
 * can also be asked about an incomplete project.
 */
#include "game/rules/ReleaseRules.h"

#include <string>

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/model/company/ReleaseSeams.h"

namespace Game
{
    namespace
    {
        // Compares the characters; a null text equals nothing.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* fixed) { return text && text->View() == fixed; }
    }

    // Numbers the sizes from 1 in the order of the array, so the small contract size gives 1 and
    // the large one 2. A null or unknown text gives 0.
    int32_t WeeklyReleaseRules::GetSizeNumber(const mrt::Ref<mrt::String>& sizeText)
    {
        const char16_t* sizes[4] = {WeeklyProcessor::kSize1, WeeklyProcessor::kSize2, WeeklyProcessor::kSize3, WeeklyProcessor::kSize4};
        for (int32_t i = 0; i < 4; ++i)
            if (Is(sizeText, sizes[i]))
                return i + 1;
        return 0;
    }

    // A project without a topic passes null weights on and leaves the answer for that case to
    // GetAudienceWeight.
    double WeeklyReleaseRules::GetTopicAudienceWeight(GameProject* project)
    {
        return WeeklyProcessor::GetAudienceWeight(project->topic ? project->topic->AudienceWeights : nullptr, project->audienceText);
    }

    mrt::Ref<mrt::String> WeeklyReleaseRules::GetLocalizedTextFor(const mrt::Ref<mrt::String>& audienceText)
    {
        return Weekly->GetLocalizedTextFor(audienceText);
    }

    mrt::Ref<IReleaseRules::GenreList> WeeklyReleaseRules::GetAvailableGenres(Company* company) { return Weekly->GetAvailableGenres(company); }

    // With withSecond false the second genre is passed as null, so the fit is asked for the main
    // genre alone.
    double WeeklyReleaseRules::GetTopicGenreFit(GameProject* project, bool withSecond)
    {
        return Genres->GetGenreFit(project->topic ? project->topic->GenreFit : nullptr, project->genre, withSecond ? project->secondGenre : nullptr);
    }

    double WeeklyReleaseRules::GetCombinedGenreFactor(GameProject* project)
    {
        return Platforms->GetCombinedGenreFactor(project->platforms, project->genre, project->secondGenre);
    }

    double WeeklyReleaseRules::GetPlatformGenreFactor(Platform* platform, GameProject* project)
    {
        return Platforms->GetGenreFactor(platform->GenreWeights, project->genre, project->secondGenre);
    }

    // Calls a static method, so unlike the genre factor above it does not need the Platforms
    // service.
    double WeeklyReleaseRules::GetPlatformAudienceFactor(Platform* platform, const mrt::Ref<mrt::String>& audienceText, bool raw)
    {
        return PlatformCatalog::GetAudienceFactor(platform->AudienceWeights, audienceText, raw);
    }

    // Looks the item up by its id, whereas GetAreaFit hands over the object itself.
    double WeeklyReleaseRules::GetProjectItemFit(ResearchItem* item, GameProject* project)
    {
        return ItemCatalog->GetItemGenreFitByKey(item->Id, project);
    }

    double WeeklyReleaseRules::GetAreaFit(ConfigurationItem* area, GameProject* project)
    {
        return ItemCatalog->GetItemGenreFit(mrt::RefTo(area), project);
    }

    // Null when the member has no condition record.
    mrt::Ref<mrt::String> WeeklyReleaseRules::GetSpecialtyId(Character* member) { return member->condition ? member->condition->SpecialtyId : nullptr; }

    // Marks the services for injection; the methods above dereference theirs directly and so
    // depend on it having happened.
    void WeeklyReleaseRules::Bind(mrt::ClassBuilder<WeeklyReleaseRules>& c)
    {
        c.Field("Weekly", &WeeklyReleaseRules::Weekly).Attr<injection::InjectAttribute>();
        c.Field("Platforms", &WeeklyReleaseRules::Platforms).Attr<injection::InjectAttribute>();
        c.Field("ItemCatalog", &WeeklyReleaseRules::ItemCatalog).Attr<injection::InjectAttribute>();
        c.Field("Genres", &WeeklyReleaseRules::Genres).Attr<injection::InjectAttribute>();
        c.Field("Balance", &WeeklyReleaseRules::Balance).Attr<injection::InjectAttribute>();
    }

    // The common gate of the three shares. The order of the tests matters, since the later ones
    // dereference what the earlier ones checked. The stage must be of the area kind and also have
    // an area definition.
    bool WeeklyStageShares::CanRate(GameProject* project, ResearchItem* stage) const
    {
        return Weekly && project && stage && project->topic && project->genre && project->features && Is(stage->Kind, WeeklyProcessor::kAreaItemKind) &&
               Weekly->FindAreaDefinition(stage->Id);
    }

    // Design reads rate B and tech reads rate A; the letters do not follow the order of the
    // methods. A stage that cannot be rated gives 0.
    double WeeklyStageShares::GetDesignShare(GameProject* project, ResearchItem* stage)
    {
        return CanRate(project, stage) ? Weekly->GetPointsRateB(project, stage) : 0.0;
    }

    double WeeklyStageShares::GetTechShare(GameProject* project, ResearchItem* stage)
    {
        return CanRate(project, stage) ? Weekly->GetPointsRateA(project, stage) : 0.0;
    }

    // Needs the project's details as well, which the other two shares do not ask for.
    double WeeklyStageShares::GetResearchShare(GameProject* project, ResearchItem* stage)
    {
        return CanRate(project, stage) && project->details ? Weekly->GetPointsRateC(project, stage) : 0.0;
    }

    // Without a processor or project the capacity is 1, which leaves the product in GetFitValue
    // unscaled.
    int32_t WeeklyStageShares::GetTeamCapacity(GameProject* project) { return Weekly && project ? Weekly->GetSizeRank(project) : 1; }

    double WeeklyStageShares::GetSizeFactor(GameProject* project)
    {
        return Weekly && project ? Weekly->GetFactorForText(project->categoryText) : 1.0;
    }

    // No value means that the workload is unknown, which differs from a value of 0. A workload of
    // 1.5 with a capacity of 2 gives 1.5 * 2 / 3 = 1.0; without a project the capacity is 1 and
    // the result 0.5.
    mrt::Nullable<double> WeeklyStageShares::GetFitValue(Character* member, GameProject* project)
    {
        if (!member || !member->condition || !member->condition->workload.HasValue())
            return {};
        return member->condition->workload.Value() * GetTeamCapacity(project) / 3.0;
    }

    void WeeklyStageShares::Bind(mrt::ClassBuilder<WeeklyStageShares>& c)
    {
        c.Field("Weekly", &WeeklyStageShares::Weekly).Attr<injection::InjectAttribute>();
    }

    void RegisterReleaseRulesClasses(mrt::Assembly& a)
    {
        a.Register<WeeklyReleaseRules>("Game", "WeeklyReleaseRules");
        a.Register<WeeklyStageShares>("Game", "WeeklyStageShares");
    }
}
