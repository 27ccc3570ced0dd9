#pragma once

// The experience a finished game earns: the release bonuses and their
// multiplier, one award per experience-bearing development item, per linked
// entry of those items and per contributing staff member, and applying them
// (levels, raises, the top level). Operations on the model only: the release
// report maps the awards to its bars, and the headless driver can apply the
// same awards without a view. The draws come from generators seeded with the
// project's first development item, so one project always earns the same.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class Character;
    class Company;
    class ExperienceLevels;
    class GameDataRegistry;
    class GameProject;
    class IReleaseProcessor;
    class IReleaseRules;

    // One award: whose experience grows, by how much, and where its bar
    // starts and how far it runs (past 100 when it crosses level marks).
    class ExperienceAward final : public mrt::Object
    {
        MRT_CLASS(ExperienceAward, mrt::Object)
    public:
        // A staff member, a development area or a registry entry.
        mrt::Ref<mrt::Object> target;
        mrt::Ref<mrt::String> displayName;
        double levelBefore = 0;
        double progressBefore = 0;
        double gained = 0;
        double levelAfter = 0;
        double progressGained = 0;
        // Set on staff awards only; the others add `gained` to the target.
        mrt::Function<void()> applyAction;
        // A linked entry's own value; 0 for the rest.
        double extraValue = 0;

        // The target's experience, whichever kind it is (0 for none).
        double GetTargetExperience() const;
        void SetTargetExperience(double value) const;
        // Target and name, for the log.
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<ExperienceAward>& c);
    };

    class ReleaseBonus final : public mrt::Object
    {
        MRT_CLASS(ReleaseBonus, mrt::Object)
    public:
        double part = 0;
        mrt::Ref<mrt::String> label;
        static void Bind(mrt::ClassBuilder<ReleaseBonus>& c);
    };

    class SalaryRaise final : public mrt::Object
    {
        MRT_CLASS(SalaryRaise, mrt::Object)
    public:
        mrt::Ref<Character> member;
        double raise = 0;
        static void Bind(mrt::ClassBuilder<SalaryRaise>& c);
    };

    class ReleaseAwards final : public mrt::Object
    {
        MRT_CLASS(ReleaseAwards, mrt::Object)
    public:
        using Awards = mrt::List<mrt::Ref<ExperienceAward>>;

        static constexpr double kNewTopicPart = 0.2;
        static constexpr double kNewCombinationPart = 0.3;
        static constexpr double kFullTeamPart = 0.3;
        // A member loaded beyond this takes the full-team bonus away.
        static constexpr double kOverloadPercent = 101;
        static constexpr int32_t kTopLevel = 5;
        static constexpr double kRaisePerLevel = 10000;
        // The development items that earn experience: the stage areas.
        static constexpr const char16_t* kExperienceItemKind = u"area";
        // The linked entries of this item id are the special entry's.
        static constexpr const char16_t* kSpecialItemId = u"special_entry";
        static constexpr const char16_t* kNewTopicKey = u"release_bonus_new_topic";
        static constexpr const char16_t* kNewCombinationKey = u"release_bonus_new_combination";
        static constexpr const char16_t* kFullTeamKey = u"release_bonus_full_team";
        static constexpr const char16_t* kNoteKey = u"release report";
        static constexpr const char* kSecondSpecialEntry = "ReleaseAwards: the project has more than one special entry; only the first earns experience";

        mrt::Ref<Company> company;
        mrt::Ref<ExperienceLevels> levels;
        // The size factor and the development areas.
        mrt::Ref<IReleaseRules> rules;
        // The linked entries' registry entries.
        mrt::Ref<GameDataRegistry> registry;
        // The team size behind a member's load.
        mrt::Ref<IReleaseProcessor> processor;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The progress record's special-entry flag; unset reads false.
        mrt::Function<bool(Company*)> specialEntryOn;
        // The tutorial hint of a member reaching the top level.
        mrt::Function<void()> showMaxLevelHint;
        // Localizes the bonus labels (the key itself when unset).
        mrt::Function<mrt::Ref<mrt::String>(const mrt::Ref<mrt::String>&)> localize;

        mrt::Ref<mrt::List<mrt::Ref<ReleaseBonus>>> bonuses;
        double multiplier = 1.0;
        mrt::Ref<Awards> itemAwards;
        mrt::Ref<Awards> staffAwards;
        // Item awards first, then staff awards.
        mrt::Ref<Awards> allAwards;
        mrt::Ref<mrt::List<mrt::Ref<SalaryRaise>>> salaryRaises;
        mrt::Ref<mrt::List<mrt::Ref<Character>>> topLevelMembers;

        ReleaseAwards();

        // Bonuses, multiplier and both award lists of the company's current
        // project; raises and top-level members start empty.
        void Prepare();
        // s = f for a size factor up to 1, else f x 0.7; times the multiplier.
        double GetBaseAmount() const;
        mrt::Ref<Awards> BuildItemAwards(double base) const;
        mrt::Ref<Awards> BuildStaffAwards(double base);
        // The member's workload x the team size (1, 3, 5 or 6) / 3: a load
        // of 100 is a full share of a three-person team; NaN without a figure.
        double GetStaffLoadPercent(Character* member, GameProject* project) const;
        static void ApplyAwards(const mrt::Ref<Awards>& awards);
        // The awards' texts joined, for the log.
        static mrt::Ref<mrt::String> Describe(const mrt::Ref<Awards>& awards);

        static void Bind(mrt::ClassBuilder<ReleaseAwards>& c);

    private:
        mrt::Ref<ExperienceAward> MakeAward(const mrt::Ref<mrt::Object>& target, const mrt::Ref<mrt::String>& name, double experience,
                                            double gained, bool withinLevel) const;
        void ApplyStaffAward(ExperienceAward& award, Character& member);
        uint32_t SeedOf(GameProject* project) const;
    };

    void RegisterReleaseAwardClasses(mrt::Assembly& assembly);
}
