/*
 * Works out the experience that a release gives to areas, research entries and staff, and later
 * pays it out. Prepare collects the bonuses into the multiplier, derives a base amount from it and
 * builds the award lists without touching any target. ApplyAwards then writes the gains; staff
 * awards go through ApplyStaffAward, which also raises ratings and salaries. The random parts come
 * from generators seeded by the project's first feature, so the order of draws is part of the
 * result. The company and the level table have to be set before awards are built.
 */
#include "game/ui/panels/ReleaseAwards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffSeams.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace
    {
        // A null string matches nothing, not even an empty text.
        bool Is(const mrt::Ref<mrt::String>& s, const char16_t* text) { return s && s->View() == std::u16string_view(text); }

        double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
    }

    // Tries the three kinds of target in turn; a null target or one of another type reads as 0.
    double ExperienceAward::GetTargetExperience() const
    {
        if (const auto member = mrt::As<Character>(target))
            return member->GetExperience();
        if (const auto area = mrt::As<ConfigurationItem>(target))
            return area->experience;
        if (const auto entry = mrt::As<ResearchItem>(target))
            return entry->ExperiencePoints;
        return 0;
    }

    // Const because it changes the target and not the award. A target of another type is left as
    // it is.
    void ExperienceAward::SetTargetExperience(double value) const
    {
        if (const auto member = mrt::As<Character>(target))
            member->SetExperience(value);
        else if (const auto area = mrt::As<ConfigurationItem>(target))
            area->experience = value;
        else if (const auto entry = mrt::As<ResearchItem>(target))
            entry->ExperiencePoints = value;
    }

    // Gives the target's class name and the display name, such as "ResearchItem X"; without a
    // target it begins with "none".
    mrt::Ref<mrt::String> ExperienceAward::ToString() const
    {
        const mrt::Ref<mrt::String> kind = target ? mrt::Str(target->GetClass()->Name()) : mrt::Str("none");
        return kind + mrt::Str(" ") + (displayName ? displayName : mrt::Str(""));
    }

    // The applyAction callback is not registered, so reflection sees the award's figures but not
    // how it is applied.
    void ExperienceAward::Bind(mrt::ClassBuilder<ExperienceAward>& c)
    {
        c.Field("target", &ExperienceAward::target);
        c.Field("displayName", &ExperienceAward::displayName);
        c.Field("levelBefore", &ExperienceAward::levelBefore);
        c.Field("progressBefore", &ExperienceAward::progressBefore);
        c.Field("gained", &ExperienceAward::gained);
        c.Field("levelAfter", &ExperienceAward::levelAfter);
        c.Field("progressGained", &ExperienceAward::progressGained);
        c.Field("extraValue", &ExperienceAward::extraValue);
    }

    void ReleaseBonus::Bind(mrt::ClassBuilder<ReleaseBonus>& c)
    {
        c.Field("part", &ReleaseBonus::part);
        c.Field("label", &ReleaseBonus::label);
    }

    void SalaryRaise::Bind(mrt::ClassBuilder<SalaryRaise>& c)
    {
        c.Field("member", &SalaryRaise::member);
        c.Field("raise", &SalaryRaise::raise);
    }

    // The lists exist from the start, so readers find them empty and not null before the first
    // Prepare.
    ReleaseAwards::ReleaseAwards()
        : bonuses(mrt::New<mrt::List<mrt::Ref<ReleaseBonus>>>()), itemAwards(mrt::New<Awards>()), staffAwards(mrt::New<Awards>()),
          allAwards(mrt::New<Awards>()), salaryRaises(mrt::New<mrt::List<mrt::Ref<SalaryRaise>>>()),
          topLevelMembers(mrt::New<mrt::List<mrt::Ref<Character>>>())
    {
    }

    // A workload of 75 with a team capacity of 4 gives 75 * 4 / 3 = 100. Without a processor the
    // capacity counts as 1. NaN means that the member has no workload figure, and callers must
    // test for it or compare so that NaN fails.
    double ReleaseAwards::GetStaffLoadPercent(Character* member, GameProject* project) const
    {
        if (!member || !member->condition || !member->condition->workload.HasValue())
            return std::numeric_limits<double>::quiet_NaN();
        const double team = processor ? processor->GetTeamCapacity(project) : 1;
        return member->condition->workload.Value() * team / 3.0;
    }

    // Replaces all lists, so raises and top-level members noted by earlier awards are dropped.
    // Without a current project there are no bonuses, the multiplier is 1 and the award lists are
    // empty.
    void ReleaseAwards::Prepare()
    {
        bonuses = mrt::New<mrt::List<mrt::Ref<ReleaseBonus>>>();
        salaryRaises = mrt::New<mrt::List<mrt::Ref<SalaryRaise>>>();
        topLevelMembers = mrt::New<mrt::List<mrt::Ref<Character>>>();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        // Without a localizer the key itself becomes the label.
        const auto add = [this](double part, const char16_t* key) {
            auto bonus = mrt::New<ReleaseBonus>();
            bonus->part = part;
            bonus->label = localize ? localize(mrt::Str(key)) : mrt::Str(key);
            bonuses->Add(bonus);
        };
        if (project)
        {
            // The creation record's flags, set when the game was started.
            if (project->creation && project->creation->newTopic)
                add(kNewTopicPart, kNewTopicKey);
            if (project->creation && project->creation->newCombination)
                add(kNewCombinationPart, kNewCombinationKey);
            // Only a larger project can earn the full-team bonus, and one contributing member at
            // or over the limit is enough to lose it. Members with a share of 0 are ignored,
            // however loaded they are.
            if (project->HasLargerSize())
            {
                bool overloaded = false;
                for (const mrt::Ref<Character>& member : *company->staff)
                    // NaN compares false, so a member without a figure never counts.
                    if (member && project->GetContributionShare(member) != 0 && GetStaffLoadPercent(member.Get(), project) >= kOverloadPercent)
                        overloaded = true;
                if (!overloaded)
                    add(kFullTeamPart, kFullTeamKey);
            }
        }
        // The parts are added, not multiplied together: parts of 0.1 and 0.05 give 1.15.
        multiplier = 1.0;
        for (const mrt::Ref<ReleaseBonus>& b : *bonuses)
            multiplier += b->part;

        // Read only after the multiplier is complete, since GetBaseAmount uses it.
        const double base = GetBaseAmount();
        itemAwards = BuildItemAwards(base);
        staffAwards = BuildStaffAwards(base);
        // Item awards come before staff awards; the joined list shares the award objects with the
        // two single lists.
        allAwards = mrt::New<Awards>();
        for (const mrt::Ref<ExperienceAward>& a : *itemAwards)
            allAwards->Add(a);
        for (const mrt::Ref<ExperienceAward>& a : *staffAwards)
            allAwards->Add(a);
    }

    // Factors up to 1 count in full, larger ones at 70 percent: with a multiplier of 1.15, a
    // factor of 2 gives 1.15 * 1.4 = 1.61. Without rules or a project the factor is 1.
    double ReleaseAwards::GetBaseAmount() const
    {
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        const double f = rules && project ? rules->GetFactorForText(project->categoryText) : 1.0;
        const double s = f <= 1 ? f : f * 0.7;
        return multiplier * s;
    }

    // The same first feature value gives the same seed, and so the same draws each time the awards
    // are built. No usable feature or a value that is not finite gives 0.
    uint32_t ReleaseAwards::SeedOf(GameProject* project) const
    {
        if (!project || !project->features || project->features->Count() == 0 || !(*project->features)[0])
            return 0;
        // The integer part; a value past the generator's seed range saturates.
        const double v = std::trunc((*project->features)[0]->SavedValue);
        if (!std::isfinite(v))
            return 0;
        // Goes through the signed type so that negative values are well defined: -1.7 is cut to
        // -1, becomes 4294967295 here, and the builders' cast turns it back into -1.
        return static_cast<uint32_t>(static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
    }

    // Compares the state before and after the gain without writing to the target, so awards can be
    // shown before they are applied. The figures hold for the experience passed in and are not
    // refreshed later.
    mrt::Ref<ExperienceAward> ReleaseAwards::MakeAward(const mrt::Ref<mrt::Object>& target, const mrt::Ref<mrt::String>& name, double experience,
                                                       double gained, bool withinLevel) const
    {
        auto award = mrt::New<ExperienceAward>();
        award->target = target;
        award->displayName = name;
        award->levelBefore = levels->GetLevel(mrt::Nullable<double>(experience));
        award->progressBefore = levels->GetLevelProgress(mrt::Nullable<double>(experience));
        award->gained = gained;
        award->levelAfter = levels->GetLevel(mrt::Nullable<double>(experience + gained));
        const double reached = withinLevel ? levels->GetBandFill(award->levelBefore + 1, experience + gained)
                                           : levels->GetFillAcrossLevels(award->levelBefore + 1, experience + gained);
        // A fill that goes from 0.4 to 0.9 gives a gain of 0.5.
        award->progressGained = reached - award->progressBefore;
        return award;
    }

    // Awards are listed as the areas first, then the special entry, then the research entries
    // linked to the areas. The draws follow another order, with each area's linked entries right
    // after it, so moving a loop or adding a draw changes the amounts of what follows.
    mrt::Ref<ReleaseAwards::Awards> ReleaseAwards::BuildItemAwards(double base) const
    {
        auto items = mrt::New<Awards>();
        auto linked = mrt::New<Awards>();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!project || !project->features)
            return items;
        const auto random = mrt::New<MersenneTwister>(static_cast<int32_t>(SeedOf(project)));
        const auto entries = project->valuedResearch;
        for (const mrt::Ref<ResearchItem>& item : *project->features)
        {
            if (!item || !Is(item->Kind, kExperienceItemKind))
                continue;
            // An unknown area is skipped before its draw and takes its linked entries with it.
            const mrt::Ref<ConfigurationItem> config = rules ? rules->FindArea(item->Id) : nullptr;
            if (!config)
                continue;
            // The area's share of the first point kind stands for its weight.
            const double w = config->WeightA == 0 ? 1.0 : config->WeightA;
            // 30 percent of the raw amount is fixed and 70 percent follows the weight, then three
            // quarters of the sum are kept. A raw 100 with weight 0.5 gives (30 + 35) * 0.75 =
            // 48.75.
            const auto gain = [w](double raw) { return (raw * 0.3 + w * raw * 0.7) * 0.75; };
            // From 150 up to just under 195, times the base.
            const double raw = (random->NextDouble() * 45 + 150) * base;
            items->Add(MakeAward(config, config->name, config->experience, gain(raw), false));
            if (!entries)
                continue;
            for (const mrt::Ref<ResearchItem>& entry : *entries)
            {
                // An entry counts only if its flag is present and true and its category is this
                // area's id.
                if (!entry || !entry->OptionFlag.HasValue() || !entry->OptionFlag.Value() || !mrt::String::Equals(entry->Category, item->Id))
                    continue;
                // The experience goes to the registry's record and not to the project's entry;
                // only the saved value is taken from the entry, as extraValue.
                const mrt::Ref<ResearchItem> record = registry ? registry->FindResearchItem(entry->Id) : nullptr;
                if (!record)
                    continue;
                const double entryRaw = (random->NextDouble() * 81 + 270) * base;
                auto award = MakeAward(record, record->Name, record->ExperiencePoints, gain(entryRaw), false);
                award->extraValue = entry->SavedValue;
                // Kept apart until the end, so that linked awards do not come between the areas.
                linked->Add(award);
            }
        }
        if (specialEntryOn && specialEntryOn(company.Get()) && entries)
        {
            bool awarded = false;
            for (const mrt::Ref<ResearchItem>& entry : *entries)
            {
                if (!entry || !Is(entry->Category, kSpecialItemId))
                    continue;
                // Only the first special entry is awarded; a second is logged and ends the search.
                if (awarded)
                {
                    if (logger)
                        logger->Error(mrt::Str(kSecondSpecialEntry));
                    break;
                }
                awarded = true;
                // Two statements fix which draw comes first, as C++ leaves the order open within
                // one expression. With r1 = 0, r2 = 0.5 and a base of 1, raw is 108 and the gain
                // (108 + 54) * 0.75 = 121.5.
                const double r1 = random->NextDouble();
                const double r2 = random->NextDouble();
                const double raw = (r1 * 81 + 270) * base * 0.4;
                // Here the project's own entry is the target, and its progress is measured by the
                // band fill.
                items->Add(MakeAward(entry, entry->Name, entry->ExperiencePoints, (raw + raw * r2) * 0.75, true));
            }
        }
        for (const mrt::Ref<ExperienceAward>& a : *linked)
            items->Add(a);
        return items;
    }

    mrt::Ref<ReleaseAwards::Awards> ReleaseAwards::BuildStaffAwards(double base)
    {
        auto awards = mrt::New<Awards>();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!project || !company->staff)
            return awards;
        // A generator of its own, started from the same seed, so the number of item awards does
        // not shift the staff's draws.
        const auto random = mrt::New<MersenneTwister>(static_cast<int32_t>(SeedOf(project)));
        const mrt::WeakRef<ReleaseAwards> self(mrt::RefTo(this));
        for (const mrt::Ref<Character>& member : *company->staff)
        {
            if (!member)
                continue;
            const double share = project->GetContributionShare(member);
            // No draw either, so the members after this one keep their numbers.
            if (share == 0)
                continue;
            const double xp = member->GetExperience();
            // A draw of 0.5 with base 1 and share 0.5 gives 96 * 0.5 * 0.75 = 36. Shares above 1
            // count as 1.
            double gained = (random->NextDouble() * 32 + 80) * base * Clamp01(share) * 0.75;
            // The load adds up to half again, most at exactly 100: a gain of 36 becomes 54 at load
            // 100, 45 at 50 or 150, and stays 36 at 0 or from 200 on. Without a figure it falls to
            // a tenth, 3.6.
            const double load = GetStaffLoadPercent(member.Get(), project);
            if (std::isnan(load))
                gained *= 0.1;
            else
                gained += gained * Clamp01(1 - std::abs(load - 100) / 100) * 0.5;
            mrt::Ref<ExperienceAward> award = MakeAward(member, member->name, xp, gained, false);
            // The award owns the action, so a strong reference back to the award would keep both
            // alive for good. If one of the three objects is gone, the action does nothing.
            const mrt::WeakRef<ExperienceAward> weakAward(award);
            const mrt::WeakRef<Character> weakMember(member);
            award->applyAction = [self, weakAward, weakMember]() {
                const auto awards = self.Lock();
                const auto a = weakAward.Lock();
                const auto m = weakMember.Lock();
                if (awards && a && m)
                    awards->ApplyStaffAward(*a, *m);
            };
            awards->Add(award);
        }
        return awards;
    }

    // Adds the gain to the member's present experience, then compares the new level with the one
    // noted when the award was built. An unchanged level ends it there, with no new rating, raise
    // or hint.
    void ReleaseAwards::ApplyStaffAward(ExperienceAward& award, Character& member)
    {
        member.SetExperience(member.GetExperience() + award.gained);
        const double newLevel = levels->GetLevel(member.experience);
        if (newLevel == award.levelBefore)
            return;
        // The rating is the level as a share of the top level, so it reaches 1 at the top.
        member.experienceRating = newLevel / kTopLevel;
        if (!member.IsFounder())
        {
            double raise = (newLevel - award.levelBefore) * kRaisePerLevel;
            // Adds up to 40 percent for a draw between 0 and 1, then rounds down to whole
            // thousands: 2000 with a draw of 0.5 becomes 2400 and is paid as 2000. This draw comes
            // from the company and not from the seeded generator, so it is not repeatable through
            // the project's seed.
            raise = std::floor((raise + raise * 0.4 * company->NextRandom()) / 1000) * 1000;
            member.salary += raise;
            auto entry = mrt::New<SalaryRaise>();
            entry->member = mrt::RefTo(&member);
            entry->raise = raise;
            salaryRaises->Add(entry);
        }
        // A member who was already at the top when the award was built has returned above, so the
        // hint marks the step up to that level.
        if (newLevel == kTopLevel)
        {
            if (showMaxLevelHint)
                showMaxLevelHint();
            const mrt::Ref<Character> ref = mrt::RefTo(&member);
            if (!topLevelMembers->Contains(ref))
                topLevelMembers->Add(ref);
        }
    }

    // Writes the gains for good, and a second call with the same list adds them again. Awards with
    // an action leave the writing to it; the others read the target's experience afresh, so
    // several awards for one target add up.
    void ReleaseAwards::ApplyAwards(const mrt::Ref<Awards>& awards)
    {
        if (!awards)
            return;
        for (const mrt::Ref<ExperienceAward>& award : *awards)
        {
            if (!award)
                continue;
            if (award->applyAction)
                award->applyAction();
            else
                award->SetTargetExperience(award->GetTargetExperience() + award->gained);
        }
    }

    // Joins the awards' texts with commas for reading, with "null" for an empty slot; no list at
    // all gives an empty text.
    mrt::Ref<mrt::String> ReleaseAwards::Describe(const mrt::Ref<Awards>& awards)
    {
        mrt::Ref<mrt::String> text = mrt::Str("");
        if (!awards)
            return text;
        for (int32_t i = 0; i < awards->Count(); ++i)
        {
            if (i > 0)
                text = text + mrt::Str(", ");
            text = text + ((*awards)[i] ? (*awards)[i]->ToString() : mrt::Str("null"));
        }
        return text;
    }

    void ReleaseAwards::Bind(mrt::ClassBuilder<ReleaseAwards>& c)
    {
        c.Field("company", &ReleaseAwards::company);
        c.Field("levels", &ReleaseAwards::levels);
        c.Field("multiplier", &ReleaseAwards::multiplier);
    }

    // The names given here are the ones under which the runtime knows the classes, so they have to
    // change together with the types.
    void RegisterReleaseAwardClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ExperienceAward>("Game", "ExperienceAward");
        assembly.Register<ReleaseBonus>("Game", "ReleaseBonus");
        assembly.Register<SalaryRaise>("Game", "SalaryRaise");
        assembly.Register<ReleaseAwards>("Game", "ReleaseAwards");
    }
}
