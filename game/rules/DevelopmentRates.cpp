// The per-item rates of the three point kinds, the running cost of an item
// and the size and platform factors of a project.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/ReviewWeights.h"

namespace Game
{
    namespace
    {
        // Read every frame for each member: one pass over both texts, ending
        // at the first character that differs.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* fixed)
        {
            // A missing text matches nothing, not even an empty fixed text, so callers can pass an
            // unset reference.
            if (!text)
                return false;
            const std::u16string_view v = text->View();
            size_t i = 0;
            for (; fixed[i] != u'\0'; ++i)
                if (i >= v.size() || v[i] != fixed[i])
                    return false;
            // The fixed text has ended here, so the texts are equal only if the other ends too:
            // "abc" against "ab" stops with i at 2 and a size of 3, which is no match.
            return i == v.size();
        }

        // 0..3 for the four size texts, 4 for any other text and for none.
        int32_t SizeColumnOfText(const mrt::Ref<mrt::String>& text)
        {
            // The order here sets the column numbers. The switches on SizeColumnOf and the tables
            // kRanks, kDivisors and bySize follow it, and the five-entry tables keep their last
            // entry for column 4, the unknown size. A change of order or a new size has to be made
            // in all of them.
            static constexpr const char16_t* kSizes[4] = {WeeklyProcessor::kSize1, WeeklyProcessor::kSize2, WeeklyProcessor::kSize3,
                                                          WeeklyProcessor::kSize4};
            for (int32_t i = 0; i < 4; ++i)
                if (Is(text, kSizes[i]))
                    return i;
            return 4;
        }

        // Areas of these two kinds leave the normal formulas: GetPointsRate gives them a flat
        // rate, GetPointsRateC and GetStageCredit give 0, and GetItemCost takes a fixed cost for
        // each kind.
        bool IsSpecialArea(const ConfigurationItem& area)
        {
            return Is(area.kind, DevelopmentConfig::kFixedKindA) || Is(area.kind, DevelopmentConfig::kFixedKindB);
        }

        bool EngineHasMultiPlatformPart(GameProject* project)
        {
            if (!project->bundle || !project->bundle->items)
                return false;
            for (const mrt::Ref<ResearchItem>& part : *project->bundle->items)
                if (part && Is(part->Id, WeeklyProcessor::kMultiPlatformPartId))
                    return true;
            return false;
        }

        // A third of 100, so Rating / kRatingUnit is 1 at a rating of about 33.3, 1.5 at 50 and 3
        // at 100. GetItemCost reaches the same scale with * 3 / 100.
        constexpr double kRatingUnit = 33.333333333333336;
    }

    // Returns the first match, or null for an unknown id. GetPointsRate, GetPointsRateC and
    // GetItemCost dereference the result, so the Id of an area item must exist in the catalog.
    mrt::Ref<ConfigurationItem> WeeklyProcessor::FindAreaDefinition(const mrt::Ref<mrt::String>& id)
    {
        for (const mrt::Ref<ConfigurationItem>& area : *ItemCatalog->GetAllItems())
            if (area && mrt::String::Equals(area->id, id))
                return area;
        return nullptr;
    }

    mrt::Ref<ResearchItem> WeeklyProcessor::FindResearchItem(const mrt::Ref<mrt::String>& id)
    {
        for (const mrt::Ref<ResearchItem>& item : *Registry->get_AllResearchItems())
            if (item && mrt::String::Equals(item->Id, id))
                return item;
        return nullptr;
    }

    // Remembers the column of the last text by the string's address, so repeated calls for one
    // project skip the text comparisons. A different string object with the same text is simply
    // compared again.
    int32_t WeeklyProcessor::SizeColumnOf(const mrt::Ref<mrt::String>& text)
    {
        // Has to come before the address test: a null text would equal a cache that is still empty
        // and get whatever column it holds.
        if (!text)
            return 4;
        if (text.Get() != m_SizeText.Get())
        {
            m_SizeColumn = SizeColumnOfText(text);
            // Holding the reference keeps the string alive, so no new string can turn up at the
            // same address and wrongly match the cached column.
            m_SizeText = text;
        }
        return m_SizeColumn;
    }

    double WeeklyProcessor::GetFactorForText(const mrt::Ref<mrt::String>& sizeText)
    {
        switch (SizeColumnOf(sizeText))
        {
        case 0: return Settings->SizeCostFactor1;
        case 1: return Settings->SizeCostFactor2;
        case 2: return Settings->SizeCostFactor3;
        case 3: return Settings->SizeCostFactor4;
        default: return 1.0;
        }
    }

    double WeeklyProcessor::GetSizeRateFactor(GameProject* project)
    {
        switch (SizeColumnOf(project->categoryText))
        {
        case 0: return Settings->SizeRateFactor1;
        case 1: return Settings->SizeRateFactor2;
        case 2: return Settings->SizeRateFactor3;
        case 3: return Settings->SizeRateFactor4;
        default: return 1.0;
        }
    }

    int32_t WeeklyProcessor::GetSizeRank(GameProject* project)
    {
        // An unknown size ranks like the first one. GetStaffWorkload divides by this rank's share,
        // so no entry may be 0.
        static constexpr int32_t kRanks[5] = {1, 3, 5, 6, 1};
        return kRanks[SizeColumnOf(project->categoryText)];
    }

    double WeeklyProcessor::GetProjectFactor(GameProject* project) { return GetPlatformCountFactor(project, false); }

    // Each platform after the first multiplies the result, and an engine with the multi-platform
    // part halves the surcharge, not the factor. With ExtraPlatformFactor at 1.2, three platforms
    // give 1.2 * 1.2 = 1.44, or 1.1 * 1.1 = 1.21 with the part.
    double WeeklyProcessor::GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount)
    {
        const double step = !ignoreEngineDiscount && EngineHasMultiPlatformPart(project) ? 0.5 : 1.0;
        double result = 1.0;
        if (!project->platforms)
            return result;
        // Starts at 1 because the first platform carries no surcharge; empty slots after it are
        // skipped.
        for (int32_t i = 1; i < project->platforms->Count(); ++i)
            if ((*project->platforms)[i])
                result *= 1.0 + step * (Settings->ExtraPlatformFactor - 1.0);
        return result;
    }

    double WeeklyProcessor::GetMultiPlatformFactor(GameProject* project)
    {
        if (!project->platforms || project->platforms->Count() < 2)
            return 1.0;
        // Here the engine part halves the whole undiscounted product, unlike in
        // GetPlatformCountFactor: two platforms at a factor of 1.2 give 1.2 without the part and
        // 0.6 with it.
        return (EngineHasMultiPlatformPart(project) ? 0.5 : 1.0) * GetPlatformCountFactor(project, true);
    }

    // Multiplies by the same size and platform factors as GetItemCost, so equal progress stands
    // for more weeks in a project whose items cost more.
    double WeeklyProcessor::GetDevelopmentWeeksDone(GameProject* project)
    {
        return Director->GetDevelopmentProgress() * GetFactorForText(project->categoryText) *
               (static_cast<double>(Balance->UnitAmount) * Settings->ProgressScale) * GetPlatformCountFactor(project, false) / 4000.0;
    }

    // Reads the bonus table at a fractional position by linear interpolation: 2.25 credits give
    // entry 2 plus a quarter of the step to entry 3. NaN fails the first range test and gets entry
    // 0.
    double WeeklyProcessor::GetFeatureBonus(GameProject* project)
    {
        const double x = project->details->QualityCredits;
        const double whole = std::floor(x);
        // A damaged save can carry any number of credits: outside the table
        // the nearest entry holds.
        if (!(whole >= 0))
            return kFeatureBonus[0];
        if (whole >= 7)
            return kFeatureBonus[7];
        // Both range tests must precede this cast, since converting NaN or a huge double to
        // int32_t is undefined. They also limit i to 6, which keeps the i + 1 below inside the
        // table.
        const int32_t i = static_cast<int32_t>(whole);
        const double v = kFeatureBonus[i];
        if (x == whole)
            return v;
        return v + (x - whole) * (kFeatureBonus[i + 1] - v);
    }

    mrt::Nullable<double> WeeklyProcessor::GetStaffWorkload(Character* character, GameProject* project)
    {
        const mrt::Nullable<double>& workload = character->condition->workload;
        // The result holds NaN instead of being empty, so GetStaffFactor can call Value() on it
        // and report the NaN at its end.
        if (!workload.HasValue())
            return std::numeric_limits<double>::quiet_NaN();
        // The factor works out to rank / 3: a stored workload of 90 counts as 30 at rank 1, 90 at
        // rank 3 and 180 at rank 6.
        return workload.Value() * (100.0 / (300.0 / GetSizeRank(project)));
    }

    double WeeklyProcessor::GetStaffFactor(Company* company, ConfigurationItem* area, bool skillA)
    {
        // Assignments come from the company's current project, which must exist, even when the
        // caller is working out rates for a project passed separately.
        GameProject* project = company->currentProject.Get();
        mrt::Ref<mrt::String> assigned;
        // An area nobody is assigned to is neutral at 1.0, while an assignment to someone no
        // longer on the staff list gives 0.7 below.
        if (!project->details->AreaAssignments->TryGetValue(area->id, assigned))
            return 1.0;
        Character* member = nullptr;
        for (const mrt::Ref<Character>& c : *company->staff)
            if (c && mrt::String::Equals(c->id, assigned))
            {
                member = c.Get();
                break;
            }
        if (!member)
            return 0.7;
        const double workload = GetStaffWorkload(member, project).Value();
        const double skill = skillA ? member->designSkill : member->techSkill;
        // Only the first term is clamped, so skill above 1 still pays through the last one: 0.8
        // gives 0.4 + 0.5 + 0.08 = 0.98, and 1.5 gives 0.5 + 0.5 + 0.15 = 1.15.
        double f = std::clamp(skill, 0.0, 1.0) * 0.5 + 0.5 + skill * 0.1;
        if (mrt::String::Equals(member->condition->SpecialtyId, area->id))
            f += skill * 0.15;
        // A workload of 100 is the neutral point and c runs from -1 at 0 to 1 at 200 or more.
        // Overload costs up to three quarters of f, idleness up to one quarter: 150 leaves 0.625
        // of f, 50 leaves 0.875.
        const double c = std::clamp(workload / 100.0 - 1.0, -1.0, 1.0);
        f += c * f * (c > 0 ? -0.75 : 0.25);
        // A missing workload arrives here as NaN. It is logged and still returned, so the caller's
        // rate becomes NaN too.
        if (std::isnan(f))
            Log->Error(mrt::Str(kNaNStaffFactorError));
        return f;
    }

    double WeeklyProcessor::GetItemExperienceScore(ResearchItem* item)
    {
        return item->Level.Value() * ExperienceLevels->GetBonusFactor(item->ExperiencePoints) * 0.8;
    }

    // Tells from 0 to 100 how far the area's rating covers the levels of its features. Levels
    // summing to 20 at rating 80 give 100 / 100 * 80 = 80 with a divisor of 1; with 0.7 the value
    // is about 114 and is clamped to 100. No features at all count as full coverage.
    double WeeklyProcessor::GetCoverageScore(GameProject* project, const std::vector<mrt::Ref<ResearchItem>>& items, double rating)
    {
        if (items.empty())
            return 100;
        int32_t total = 0;
        bool anyLevel = false;
        for (const mrt::Ref<ResearchItem>& item : items)
        {
            if (!item->Level.HasValue())
                continue;
            anyLevel = true;
            // The sum is checked so that it throws on overflow instead of wrapping to a negative
            // total.
            if (__builtin_add_overflow(total, item->Level.Value(), &total))
                mrt::Throw<mrt::OverflowException>("Arithmetic operation resulted in an overflow.");
        }
        if (!anyLevel)
        {
            Log->Error(mrt::Str(kNoLevelsError));
            return 100;
        }
        static constexpr double kDivisors[5] = {1.0, 1.0, 0.7, 0.4, 1.0};
        const double d = kDivisors[SizeColumnOf(project->categoryText)];
        return std::clamp(100.0 / (d * total * 5) * rating, 0.0, 100.0);
    }

    double WeeklyProcessor::GetPointsRateA(GameProject* project, ResearchItem* item) { return GetPointsRate(project, item, true); }

    double WeeklyProcessor::GetPointsRateB(GameProject* project, ResearchItem* item) { return GetPointsRate(project, item, false); }

    double WeeklyProcessor::GetPointsRate(GameProject* project, ResearchItem* item, bool skillA)
    {
        const double fit = Genres->GetGenreFit(project->topic->GenreFit, project->genre, project->secondGenre);
        mrt::Ref<ConfigurationItem> data = FindAreaDefinition(item->Id);
        if (!Is(item->Kind, kAreaItemKind))
        {
            if (Settings->LogRuleErrors)
                Log->Error(mrt::Str(kWrongKindError));
            return 0;
        }
        // Special areas ignore market, feature bonus, weights, features and staff, so their A and
        // B rates are equal.
        if (IsSpecialArea(*data))
            return fit * Balance->RateBase * 0.5;
        Company* company = Director->GetCompany().Get();
        const double market = ItemCatalog->GetMarketFit(company, data.Get());
        const double bonus = GetFeatureBonus(project);
        const double w = skillA ? data->WeightA : data->WeightB;
        // The feature bonus joins the market part before weight and rating apply, so both are
        // scaled alike; a weight of 0 removes the core but leaves the experience part below.
        const double core = (market * Balance->RateBase + bonus / 9) * w * (data->Rating / kRatingUnit);
        std::vector<mrt::Ref<ResearchItem>> items;
        double experience = 0;
        for (const mrt::Ref<ResearchItem>& feature : *project->features)
        {
            if (!feature || !mrt::String::Equals(feature->Category, data->id))
                continue;
            items.push_back(feature);
            const double score = GetItemExperienceScore(feature.Get());
            // NaN scores are left out of the sum, so the test after the loop can only meet a NaN
            // that arose from adding infinities of opposite sign.
            if (score != 0 && !std::isnan(score))
                experience += score;
        }
        if (std::isnan(experience))
            mrt::Throw<mrt::ArgumentException>(kNaNExperienceError);
        const double coverage = GetCoverageScore(project, items, data->Rating);
        // Coverage scales only the experience part: 6 points of experience at 80 coverage add 4.8
        // to the core. Genre fit and staff factor then scale the whole.
        return fit * (core + experience * coverage / 100) * GetStaffFactor(company, data.Get(), skillA);
    }

    double WeeklyProcessor::GetPointsRateC(GameProject* project, ResearchItem* item)
    {
        if (!Is(item->Kind, kAreaItemKind))
            return 0;
        mrt::Ref<ConfigurationItem> data = FindAreaDefinition(item->Id);
        if (IsSpecialArea(*data))
            return 0;
        Company* company = Director->GetCompany().Get();
        double r = Balance->RateCFactor * company->currentProject->details->RateCBase;
        // Adds a random share, 5 percent for a draw of 0.5. Each call takes a number from the
        // company's generator, so calling twice gives different rates and shifts later draws.
        r = r + r * company->NextRandom() * 0.1;
        // A rating of 0 leaves the rate unscaled instead of making it 0.
        if (data->Rating != 0)
            r = r * data->Rating / kRatingUnit;
        r *= GetSizeRateFactor(project);
        // Each member after the first takes 5 percent off what remains: a staff of four keeps 0.95
        // cubed, about 0.857.
        for (int32_t i = 1; i < company->staff->Count(); ++i)
            r *= 0.95;
        // One more 5 percent cut for every 200 research points begun: 0 points give none, 200 give
        // one and 201 give two.
        for (int32_t j = 0; company->researchPoints / 200.0 > j; ++j)
            r *= 0.95;
        return r;
    }

    double WeeklyProcessor::GetItemCost(GameProject* project, ResearchItem* item)
    {
        // Stays 0 for an item that is neither an area nor a research item, so such an item costs
        // nothing.
        double a = 0;
        if (Is(item->Kind, kAreaItemKind))
        {
            mrt::Ref<ConfigurationItem> data = FindAreaDefinition(item->Id);
            if (Is(data->kind, DevelopmentConfig::kFixedKindA))
                a = Balance->SpecialAreaCostA;
            else if (Is(data->kind, DevelopmentConfig::kFixedKindB))
                a = Balance->SpecialAreaCostB;
            else
            {
                a = Balance->UnitAmount;
                // Rating 0 keeps the plain UnitAmount; otherwise the cost follows the rating, with
                // 50 giving 1.5 units and 100 giving 3.
                if (data->Rating != 0)
                    a = static_cast<double>(Balance->UnitAmount) * 3 / 100 * data->Rating;
            }
        }
        else if (Is(item->Kind, kResearchItemKind))
        {
            // The research item's own price; the project's factors follow below.
            a = FindResearchItem(item->Id)->get_BasePrice();
        }
        return a * GetFactorForText(project->categoryText) * GetPlatformCountFactor(project, false);
    }

    double WeeklyProcessor::GetResearchBase(GameProject* project)
    {
        if (!Balance)
            return 0;
        const DevelopmentSettings& b = *Balance;
        const double bySize[5] = {b.ResearchBaseSize1, b.ResearchBaseSize2, b.ResearchBaseSize3, b.ResearchBaseSize4, b.ResearchBaseSize1};
        const double byAudience[3] = {b.ResearchAudienceYoung, b.ResearchAudienceEveryone, b.ResearchAudienceMature};
        const int32_t audience = GetAudienceIndex(project->audienceText);
        // A negative audience index means no known audience and leaves the size value unchanged.
        // The per-feature amounts are added after this product, so neither size nor audience
        // scales them.
        double base = bySize[SizeColumnOf(project->categoryText)] * (audience >= 0 ? byAudience[audience] : 1.0);
        if (project->features)
            for (const mrt::Ref<ResearchItem>& feature : *project->features)
                if (feature && Is(feature->Kind, kResearchItemKind))
                    base += b.ResearchPerFeature;
        return base;
    }

    // Works out the quality credit of one area item without changing anything; AddStageCredit
    // books it. Missing data, special areas and items without a duration override give 0, and the
    // result can be negative for a misplaced stage.
    double WeeklyProcessor::GetStageCredit(Company* company, ResearchItem* item)
    {
        using namespace ReviewWeights;
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!Balance || !ItemCatalog || !project || !item || !Is(item->Kind, kAreaItemKind) || !Is(item->Assignee, ReviewCalculator::kStepTaskAssignee) ||
            !item->DurationOverride.HasValue() || !project->topic || !project->genre)
            return 0;
        const mrt::Ref<ConfigurationItem> area = FindAreaDefinition(item->Id);
        if (!area || IsSpecialArea(*area))
            return 0;
        const DevelopmentSettings& b = *Balance;
        // The review's reading of the item: its fit, and the weight the
        // interview gave it (the share of a full stage's work).
        const double fit = ItemCatalog->GetItemGenreFitByKey(item->Id, project);
        // Dividing by the size and platform factors makes the effort comparable between projects:
        // with factors 2 and 1.5, an override of 3 * kEffortUnits * UnitAmount gives an effort of
        // 1.
        const double effort = item->DurationOverride.Value() / GetFactorForText(project->categoryText) / GetPlatformCountFactor(project, false) /
                              (kEffortUnits * b.UnitAmount);
        double credit = 0;
        // A fit between the two limits earns and costs nothing here, and neither does a stage
        // below kWorkedEffort. The specialist credit depends on this branch, while the feature and
        // boost credits below are given whatever the fit.
        if (fit >= kSuitedItemFit && effort >= kWorkedEffort)
        {
            credit += b.CreditFittingStage;
            mrt::Ref<mrt::String> assigned;
            if (project->details->AreaAssignments->TryGetValue(area->id, assigned))
                for (const mrt::Ref<Character>& member : *company->staff)
                    if (member && mrt::String::Equals(member->id, assigned) && member->condition &&
                        mrt::String::Equals(member->condition->SpecialtyId, area->id))
                        credit += b.CreditSpecialist;
        }
        else if (fit < kMisplacedItemFit && effort >= kWorkedEffort)
            credit -= b.CreditMisplacedStage;
        if (project->features)
            for (const mrt::Ref<ResearchItem>& feature : *project->features)
                if (feature && Is(feature->Kind, kResearchItemKind) && mrt::String::Equals(feature->Category, area->id))
                    credit += b.CreditFeature;
        if (project->bonus > 0)
            credit += b.CreditBoost;
        return credit;
    }

    void WeeklyProcessor::AddStageCredit(Company* company, ResearchItem* item)
    {
        const double credit = GetStageCredit(company, item);
        // A credit other than 0 also proves that the company, its current project and Balance
        // exist, because GetStageCredit returns 0 without them; the lines below rely on that.
        if (credit == 0)
            return;
        double& credits = company->currentProject->details->QualityCredits;
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds are reversed. GetFeatureBonus later reads the total.
        credits = std::clamp(credits + credit, 0.0, std::max(0.0, Balance->CreditMost));
    }
}
