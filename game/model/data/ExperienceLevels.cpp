#include "game/model/data/ExperienceLevels.h"

#include <limits>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/StaticHelpers.h"
#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "managed/common-framework/Core/MathHelpers.h"

namespace Game
{
    using TallowinCommonCore::Logger;
    using TallowinCommonCore::MathHelpers;

    ExperienceLevels::ExperienceLevels()
        : logger(Logger::For<ExperienceLevels>()), thresholds(mrt::New<mrt::List<double>>())
    {
        for (double t : {350.0, 900.0, 1600.0, 2400.0, 3400.0, 4400.0, 5500.0, 7000.0, 9500.0, 14000.0, 20000.0, 36000.0, 60000.0, 100000.0})
            thresholds->Add(t);
    }

    double ExperienceLevels::GetLevel(mrt::Nullable<double> experience) const
    {
        if (!experience.HasValue())
            return 1;
        const double value = experience.Value();
        // The level of the last threshold reached, in the list's order
        // (searched from its end, the first one met is that one).
        const double* first = thresholds->begin();
        for (int32_t i = thresholds->Count() - 1; i >= 0; --i)
            if (first[i] <= value)
                return i + 2;
        return 1;
    }

    double ExperienceLevels::GetLevelThreshold(int32_t level) const
    {
        if (level < 2)
            return 0;
        if (level - 2 < thresholds->Count())
            return (*thresholds)[level - 2];
        return (*thresholds)[thresholds->Count() - 1];
    }

    double ExperienceLevels::GetThresholdAt(double level) const
    {
        const int32_t whole = StaticHelpers::FloorToInt(level);
        const double base = GetLevelThreshold(whole);
        const double fraction = level - whole;
        // Below level 5 the fraction scales the next level's own threshold, not the gap.
        if (level < 5 && fraction != 0)
            return base + fraction * GetLevelThreshold(whole + 1);
        return base;
    }

    double ExperienceLevels::GetNextThreshold(mrt::Nullable<double> experience) const
    {
        const double level = GetLevel(experience);
        if (level >= thresholds->Count())
            return (*thresholds)[thresholds->Count() - 1];
        return (*thresholds)[static_cast<int32_t>(mrt::Math::Floor(level - 1))];
    }

    double ExperienceLevels::GetLevelProgress(mrt::Nullable<double> experience) const
    {
        const double next = GetNextThreshold(experience);
        const double current = GetThresholdAt(GetLevel(experience));
        if (StaticHelpers::ApproxEquals(next, current, std::numeric_limits<double>::denorm_min()))
            return 0;
        const double value = experience.HasValue() ? experience.Value() : 0.0;
        return (value - current) / (next - current) * 100.0;
    }

    double ExperienceLevels::GetFractionalLevel(mrt::Nullable<double> experience) const
    {
        return GetLevel(experience) + GetLevelProgress(experience) / 100.0;
    }

    double ExperienceLevels::GetBandFill(double level, double experience) const
    {
        const double upper = GetThresholdAt(level);
        const double lower = level > 1 ? GetThresholdAt(level - 1) : 0.0;
        return MathHelpers::Clamp((experience - lower) / (upper - lower) * 100.0, 0, 100);
    }

    double ExperienceLevels::GetFillAcrossLevels(double startLevel, double experience) const
    {
        double sum = 0;
        double level = startLevel;
        double upper = 0;
        while (upper < experience)
        {
            upper = GetThresholdAt(level);
            const double lower = level > 1 ? GetThresholdAt(level - 1) : 0.0;
            // Past the last threshold a band is empty (upper = lower) and adds nothing.
            if (upper > lower)
                sum += MathHelpers::Clamp((experience - lower) / (upper - lower) * 100.0, 0, 100);
            level += 1;
            if (thresholds->Count() < startLevel)
                break;
            // Above the last threshold the loop's own test never holds: the band of
            // the highest level is the last one there is.
            if (level > kHighestLevel)
                break;
        }
        return sum;
    }

    double ExperienceLevels::GetBonusFactor(double experience) const
    {
        const double level = GetLevel(experience);
        if (level == 1)
            return 1.0;
        return (level - 1) / 10.0 * 0.5 + 1.0;
    }

    double ExperienceLevels::GetResearchExperience(Company*, const mrt::Ref<mrt::String>& id) const
    {
        if (registry)
            if (const ResearchItem* item = registry->FirstResearchRecord(id))
                return item->ExperiencePoints;
        logger->ErrorCategory4096(mrt::Format(mrt::Str(kUnknownResearchItem), id));
        mrt::Throw<mrt::KeyNotFoundException>(mrt::Str("No research item with the id ") + (id ? id : mrt::Str("")));
    }

    double ExperienceLevels::GetResearchLevel(Company* company, const mrt::Ref<mrt::String>& id) const
    {
        return GetLevel(GetResearchExperience(company, id));
    }

    double ExperienceLevels::TryGetResearchLevel(Company* company, const mrt::Ref<mrt::String>& id, bool* read) const
    {
        if (read)
            *read = false;
        try
        {
            const double level = GetResearchLevel(company, id);
            if (read)
                *read = true;
            return level;
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            logger->Error(mrt::Str(kResearchLevelFailed) + e.Get()->GetMessage());
            return 0;
        }
    }

    double ExperienceLevels::GetItemLevel(const mrt::Ref<ConfigurationItem>& item) const { return GetLevel(item->experience); }

    double ExperienceLevels::GetLevelByKey(const mrt::Ref<mrt::String>& key) const
    {
        if (itemExperienceByKey)
            return GetLevel(itemExperienceByKey(key));
        if (!configuration)
            mrt::Throw<mrt::InvalidOperationException>(mrt::Str("No development configuration"));
        // No item with the key: the null item's experience fails the caller.
        return GetItemLevel(configuration->FindItem(key));
    }

    void ExperienceLevels::Bind(mrt::ClassBuilder<ExperienceLevels>& c)
    {
        c.Field("logger", &ExperienceLevels::logger);
        c.Field("registry", &ExperienceLevels::registry).Attr<injection::InjectAttribute>();
        c.Field("configuration", &ExperienceLevels::configuration).Attr<injection::InjectAttribute>();
        c.Field("thresholds", &ExperienceLevels::thresholds);
    }
}
