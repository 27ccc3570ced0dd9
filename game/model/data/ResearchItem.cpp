/*
 * Prices, times and weighs research items, converts them to and from the older import record, and
 * binds both records for reflection. Most getters send the item's level through get_LevelIndex,
 * which turns it into a row number shared by the static tables; without a level they turn to the
 * item's override fields. Which of the two wins differs from getter to getter, so none can be
 * swapped for another. ToImportable and CopyTo copy the shared base struct in one assignment and
 * convert by hand the five fields whose types differ.
 */
#include "game/model/data/ResearchItem.h"

#include <cmath>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/model/company/GameProject.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/PriceFactors.h"
#include "managed/engine/Debug.h"

namespace Game
{
    // The search column of the tables: the arrays below are read at the position where a level is
    // found here, so a row must be added, moved or removed in all six at once. Level 6 sits at
    // index 3 and so means 80 points, a duration of 14 * 1000 = 14000, a base price of 60000, 40
    // units of work and a level value of 100000.
    const int32_t ResearchItem::kLevels[8] = {1, 2, 4, 6, 8, 10, 12, 14};
    const int32_t ResearchItem::kResearchPoints[8] = {10, 15, 40, 80, 100, 150, 250, 300};
    // Held in thousands, as are the base prices and level values; their getters multiply by 1000.
    // Points and work amounts are used as they stand.
    const int32_t ResearchItem::kDurationThousands[8] = {8, 10, 12, 14, 16, 20, 25, 30};
    const double ResearchItem::kBasePriceThousands[8] = {5, 10, 30, 60, 100, 150, 300, 400};
    const int32_t ResearchItem::kWorkAmounts[8] = {10, 15, 30, 40, 80, 120, 200, 300};
    const double ResearchItem::kLevelValueThousands[8] = {10, 30, 50, 100, 140, 180, 350, 500};

    // Replaces the unset Category3 and Tags of the shared struct, which the import record's
    // defaulted constructor does not do. CopyTo assigns over both, so an item made by
    // ToResearchItem ends with the import record's values instead.
    ResearchItem::ResearchItem()
    {
        Category3 = mrt::Str("");
        Tags = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    }

    // Matches exactly and never rounds to a neighbour: level 4 gives 2, level 3 throws. An empty
    // level is looked up as 0, which is not in the table and throws too, so the getters here test
    // Level.HasValue() first.
    int32_t ResearchItem::get_LevelIndex() const
    {
        const int32_t level = Level.GetValueOrDefault();
        for (int32_t i = 0; i < 8; ++i)
            if (kLevels[i] == level)
                return i;
        mrt::Throw<mrt::ArgumentException>(std::string(kUnknownLevelError) + std::to_string(level));
    }

    // A level beats the override here, even when both are set. An item without a level must carry
    // ResearchPointsOverride, as it is read without a test; its fraction is cut off, so 12.9 costs
    // 12 points.
    int32_t ResearchItem::get_ResearchPointCost() const
    {
        if (Level.HasValue())
            return kResearchPoints[get_LevelIndex()];
        return static_cast<int32_t>(ResearchPointsOverride.Value());
    }

    // Same order as the point cost: level first, and the override is required when there is none.
    double ResearchItem::get_Duration() const
    {
        if (Level.HasValue())
            return kDurationThousands[get_LevelIndex()] * 1000.0;
        return DurationOverride.Value();
    }

    // An item with neither a level nor a price override is free rather than an error, unlike in
    // the two getters above.
    double ResearchItem::get_BasePrice() const
    {
        if (Level.HasValue())
            return kBasePriceThousands[get_LevelIndex()] * 1000.0;
        return PriceOverride.GetValueOrDefault();
    }

    // The override comes first here, the reverse of get_BasePrice. A level 4 item with an override
    // of 50000 has a base price of 30000 but a research cost of 50000; without the override the
    // cost is 4 * 30000 = 120000. The override is taken as it is, not multiplied by four.
    double ResearchItem::get_ResearchCost() const
    {
        if (PriceOverride.HasValue())
            return PriceOverride.Value();
        return 4.0 * get_BasePrice();
    }

    // Scales the base price by two factors of the running game's price service. Without a project
    // the base price comes back unscaled and unrounded, and the service is not asked for.
    double ResearchItem::PriceForProject(GameProject* project) const
    {
        const double base = get_BasePrice();
        if (!project)
            return base;
        const mrt::Ref<IPriceFactors> factors = IRootServices::Running()->GetPriceFactors();
        const double f1 = factors->GetFactorForText(project->categoryText);
        const double f2 = factors->GetProjectFactor(project);
        // Rounds down to whole thousands after both factors are applied. A base of 30000 with
        // factors 1.25 and 1.1 makes 41250, which becomes 41000; a product below 1000 becomes 0.
        return std::floor(base * f1 * f2 / 1000.0) * 1000.0;
    }

    // The override wins over the level, and an override of 0 counts as set. With neither, the item
    // needs no work.
    int32_t ResearchItem::get_WorkAmount() const
    {
        if (WorkAmountOverride.HasValue())
            return WorkAmountOverride.Value();
        if (Level.HasValue())
            return kWorkAmounts[get_LevelIndex()];
        return 0;
    }

    double ResearchItem::get_LevelValue() const
    {
        // Must stay ahead of the other tests: an override of no work makes the item worth nothing,
        // even if it has a value override or a level. A level 8 item worth 140000 drops to 0 this
        // way.
        if (WorkAmountOverride == 0)
            return 0.0;
        if (LevelValueOverride.HasValue())
            return LevelValueOverride.Value();
        if (Level.HasValue())
            return kLevelValueThousands[get_LevelIndex()] * 1000.0;
        return 0.0;
    }

    double ResearchItem::GetWeight(const mrt::Ref<mrt::String>& key) const
    {
        // Listed in the order of kGroupKeys, since the index of the matching key picks the weight.
        // Reordering one without the other would hand out the wrong weights.
        const double weights[4] = {GroupWeightDesign, GroupWeightTech, GroupWeightResearch, GroupWeightSpeed};
        if (key)
            for (int i = 0; i < 4; ++i)
                if (key->View() == kGroupKeys[i])
                    return weights[i];
        // Reached by a null key as well as an unknown one; null is logged as an empty name. The
        // final quote closes the one that kUnknownGroupError opens.
        VezozEngine::Debug::LogError(mrt::Str(std::string(kUnknownGroupError) + (key ? key->ToUtf8() : std::string()) + "'"));
        return 0.0;
    }

    // Null strings print as empty text. A linked item prints its own text inside this one, so the
    // links between items must not form a circle, or the call would not end.
    mrt::Ref<mrt::String> ResearchItem::ToString() const
    {
        auto text = [](const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); };
        auto num = [](double d) { return mrt::Format(u"{0}", d)->ToUtf8(); };
        std::string s = "[ResearchItem name=" + text(Name) + " id=" + text(Id) + " kind=" + text(Kind) + " rates=" + num(WorkRate1) + "," +
                        num(WorkRate2) + "," + num(WorkRate3) + " targets=" + num(WorkTarget1) + "," + num(WorkTarget2) + "," +
                        num(WorkTarget3) + " done=" + num(WorkDone1) + "," + num(WorkDone2) + "," + num(WorkDone3) +
                        " duration=" + (DurationOverride.HasValue() ? num(DurationOverride.Value()) : std::string()) +
                        " progress=" + num(Progress) + " linked=" + (LinkedItem ? LinkedItem->ToString()->ToUtf8() : std::string()) + "]";
        return mrt::Str(s);
    }

    namespace
    {
        // The fields both records share with the same type, copied in
        // declaration order.
        void CopyShared(const ResearchItemData& f, ResearchItemData& t) { t = f; }

        // Loses nothing, because a double holds every int32 exactly. Empty stays empty.
        mrt::Nullable<double> Widen(mrt::Nullable<int32_t> v)
        {
            return v.HasValue() ? mrt::Nullable<double>(static_cast<double>(v.Value())) : mrt::Nullable<double>();
        }

        // Saturating, as a save of an out-of-range override must still load.
        mrt::Nullable<int32_t> Narrow(mrt::Nullable<double> v)
        {
            // NaN fails both range tests below and would reach the cast, whose result is then
            // undefined, so it is turned into an empty value first.
            if (!v.HasValue() || std::isnan(v.Value()))
                return {};
            const double d = std::trunc(v.Value());
            // Cuts toward zero and then clamps: -12.9 gives -12, and 3000000000 gives 2147483647.
            // The lowest value is written as a subtraction because 2147483648 does not fit an int
            // literal.
            return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : static_cast<int32_t>(d);
        }
    }

    mrt::Ref<ResearchItemImportable> ResearchItem::ToImportable() const
    {
        mrt::Ref<ResearchItemImportable> r = mrt::New<ResearchItemImportable>();
        // Carries whatever ResearchItemData declares, so a field added there needs no line here.
        // One that the two records type differently needs a conversion both here and in CopyTo.
        CopyShared(*this, *r);
        // The import record's Level and LevelValueOverride cannot be empty, so an unset one is
        // written as 0.
        r->Level = Level.GetValueOrDefault();
        r->ResearchPointsOverride = Narrow(ResearchPointsOverride);
        r->DurationOverride = Narrow(DurationOverride);
        r->LevelValueOverride = LevelValueOverride.GetValueOrDefault();
        // A float keeps about seven significant digits, so large totals may shift: 16777217
        // becomes 16777216.
        r->ExperiencePoints = static_cast<float>(ExperiencePoints);
        return r;
    }

    ResearchItemImportable::ResearchItemImportable() = default;

    mrt::Ref<ResearchItem> ResearchItemImportable::ToResearchItem() const
    {
        mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
        CopyTo(item);
        return item;
    }

    // Overwrites the shared fields and the five converted ones. What only ResearchItem has, such
    // as its order, announcement state and attached rules, stays as it was on the target.
    void ResearchItemImportable::CopyTo(const mrt::Ref<ResearchItem>& target) const
    {
        if (!target)
            mrt::ThrowNullReference();
        CopyShared(*this, *target);
        target->Level = Level;
        target->ResearchPointsOverride = Widen(ResearchPointsOverride);
        target->DurationOverride = Widen(DurationOverride);
        target->LevelValueOverride = LevelValueOverride;
        target->ExperiencePoints = ExperiencePoints;
    }

    namespace
    {
        // A template because &T::Level and the other differently typed fields resolve to another
        // type in each record. A field added to ResearchItemData is copied without further work
        // but stays unknown to reflection until it is listed here.
        template<class T> void BindFields(mrt::ClassBuilder<T>& c)
        {
            c.Field("Id", &T::Id);
            c.Field("Name", &T::Name);
            c.Field("Category", &T::Category);
            c.Field("Category2", &T::Category2);
            c.Field("Category3", &T::Category3);
            c.Field("Level", &T::Level);
            c.Field("IsGeneratedLevel", &T::IsGeneratedLevel);
            c.Field("Generation", &T::Generation);
            c.Field("ResearchPointsOverride", &T::ResearchPointsOverride);
            c.Field("DurationOverride", &T::DurationOverride);
            c.Field("PriceOverride", &T::PriceOverride);
            c.Field("WorkAmountOverride", &T::WorkAmountOverride);
            c.Field("LevelValueOverride", &T::LevelValueOverride);
            c.Field("DisplayKey", &T::DisplayKey);
            c.Field("ExperiencePoints", &T::ExperiencePoints);
            c.Field("Progress", &T::Progress);
            c.Field("LinkedItem", &T::LinkedItem);
            c.Field("WorkStarted", &T::WorkStarted);
            c.Field("LastWorkMs", &T::LastWorkMs);
            c.Field("IsDone", &T::IsDone);
            c.Field("StartTimeMs", &T::StartTimeMs);
            c.Field("FinalQuality", &T::FinalQuality);
            c.Field("TargetId", &T::TargetId);
            c.Field("Kind", &T::Kind);
            c.Field("Assignee", &T::Assignee);
            c.Field("CarryFlag", &T::CarryFlag);
            c.Field("CarryValue", &T::CarryValue);
            c.Field("GroupWeightDesign", &T::GroupWeightDesign);
            c.Field("GroupWeightTech", &T::GroupWeightTech);
            c.Field("GroupWeightResearch", &T::GroupWeightResearch);
            c.Field("GroupWeightSpeed", &T::GroupWeightSpeed);
            c.Field("QualityResults", &T::QualityResults);
            c.Field("WorkDone1", &T::WorkDone1);
            c.Field("WorkDone2", &T::WorkDone2);
            c.Field("WorkDone3", &T::WorkDone3);
            c.Field("WorkRate1", &T::WorkRate1);
            c.Field("WorkRate2", &T::WorkRate2);
            c.Field("WorkRate3", &T::WorkRate3);
            c.Field("WorkTarget1", &T::WorkTarget1);
            c.Field("WorkTarget2", &T::WorkTarget2);
            c.Field("WorkTarget3", &T::WorkTarget3);
            c.Field("Tags", &T::Tags);
            c.Field("SavedValue", &T::SavedValue);
        }
    }

    // Adds what only ResearchItem has. The attached functions, LabKind, OptionFlag, Catalogued and
    // the two unlock pass counters are left out, so code that walks the bound fields does not meet
    // them.
    void ResearchItem::Bind(mrt::ClassBuilder<ResearchItem>& c)
    {
        BindFields(c);
        c.Field("IsTraining", &ResearchItem::IsTraining);
        c.Field("IconName", &ResearchItem::IconName);
        c.Field("AnnouncementKind", &ResearchItem::AnnouncementKind);
        c.Field("AnnouncementRaised", &ResearchItem::AnnouncementRaised);
        c.Field("Announced", &ResearchItem::Announced);
        c.Field("LastTrainingApplied", &ResearchItem::LastTrainingApplied);
        c.Field("DebugFlag", &ResearchItem::DebugFlag);
        c.Field("WorkTotal", &ResearchItem::WorkTotal);
        c.Field("WorkRemaining", &ResearchItem::WorkRemaining);
        c.Field("Quality", &ResearchItem::Quality);
        c.Field("GenerationNumber", &ResearchItem::GenerationNumber);
        c.Field("ProjectValueA", &ResearchItem::ProjectValueA);
        c.Field("GroupKey", &ResearchItem::GroupKey);
        c.Field("Description", &ResearchItem::Description);
        c.Field("TagText", &ResearchItem::TagText);
        c.Field("RequiredSkill1", &ResearchItem::RequiredSkill1);
        c.Field("RequiredSkill2", &ResearchItem::RequiredSkill2);
        c.Field("LastReportMs", &ResearchItem::LastReportMs);
        c.Field("PointsDue", &ResearchItem::PointsDue);
        c.Field("PointsShown", &ResearchItem::PointsShown);
        c.Field("ReportInterval", &ResearchItem::ReportInterval);
        c.Field("Order", &ResearchItem::Order);
        c.Method("get_ResearchPointCost", &ResearchItem::get_ResearchPointCost);
        c.Method("get_BasePrice", &ResearchItem::get_BasePrice);
        c.Method("get_ResearchCost", &ResearchItem::get_ResearchCost);
        // The parameter is named here because a member pointer carries no parameter names.
        c.Method("GetWeight", &ResearchItem::GetWeight, {"key"});
    }

    void ResearchOrder::Bind(mrt::ClassBuilder<ResearchOrder>& c)
    {
        c.Field("OptionText", &ResearchOrder::OptionText);
        c.Field("Tier", &ResearchOrder::Tier);
        c.Field("Variant", &ResearchOrder::Variant);
        c.Field("Amount", &ResearchOrder::Amount);
        c.Field("Sequence", &ResearchOrder::Sequence);
        c.Field("RequiredIds", &ResearchOrder::RequiredIds);
    }

    void ResearchItemImportable::Bind(mrt::ClassBuilder<ResearchItemImportable>& c)
    {
        BindFields(c);
        // Marks the type as obsolete but leaves it usable; it is still registered below.
        c.Attr<mrt::ObsoleteAttribute>(kObsoleteNote);
    }

    // The registered names are plain strings, so renaming a C++ class does not change the name it
    // is registered under.
    void RegisterResearchItemClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ResearchItem>("Game", "ResearchItem");
        assembly.Register<ResearchOrder>("Game", "ResearchOrder");
        assembly.Register<ResearchItemImportable>("Game", "ResearchItemImportable");
    }
}
