#pragma once

// One research topic of the game data; the same record serves as the
// running copy of a research, a staff member's work item and a feature of a
// game project. Its level picks the values of the static level tables; an
// item without a level uses its own override values.


#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Character;
    class Company;
    class GameProject;
    class ResearchItemImportable;

    // What the player ordered on the custom research page: the option of
    // the order list (its text, tier and variant), the amount of the page's
    // slider, the order's number among the own platforms and the records the
    // order's level was averaged over. Saved with the running research.
    class ResearchOrder final : public mrt::Object
    {
        MRT_CLASS(ResearchOrder, mrt::Object)
    public:
        mrt::Ref<mrt::String> OptionText;
        int32_t Tier = 0;
        int32_t Variant = 0;
        double Amount = 0;
        int32_t Sequence = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> RequiredIds;

        static void Bind(mrt::ClassBuilder<ResearchOrder>& c);
    };

    // The fields a research item and its older import record share with
    // the same type; each record adds the few it types otherwise. Both bind
    // all of them under the same names, in one order (ResearchItem.cpp).
    struct ResearchItemData
    {
        mrt::Ref<mrt::String> Id;
        mrt::Ref<mrt::String> Name;
        mrt::Ref<mrt::String> Category;
        mrt::Ref<mrt::String> Category2;
        mrt::Ref<mrt::String> Category3;
        mrt::Nullable<bool> IsGeneratedLevel;
        mrt::Nullable<int32_t> Generation;
        mrt::Nullable<double> PriceOverride;
        mrt::Nullable<int32_t> WorkAmountOverride;
        mrt::Ref<mrt::String> DisplayKey;
        double Progress = 0;
        mrt::Ref<mrt::Object> LinkedItem;
        bool WorkStarted = false;
        double LastWorkMs = 0;
        bool IsDone = false;
        double StartTimeMs = 0;
        double FinalQuality = 0;
        mrt::Ref<mrt::String> TargetId;
        mrt::Ref<mrt::String> Kind;
        mrt::Ref<mrt::String> Assignee;
        bool CarryFlag = false;
        mrt::Ref<mrt::Object> CarryValue;
        double GroupWeightDesign = 0;
        double GroupWeightTech = 0;
        double GroupWeightResearch = 0;
        double GroupWeightSpeed = 0;
        mrt::Ref<mrt::List<double>> QualityResults = mrt::New<mrt::List<double>>();
        double WorkDone1 = 0;
        double WorkDone2 = 0;
        double WorkDone3 = 0;
        double WorkRate1 = 0;
        double WorkRate2 = 0;
        double WorkRate3 = 0;
        double WorkTarget1 = 0;
        double WorkTarget2 = 0;
        double WorkTarget3 = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> Tags;
        // The per-item value the company's valued lists save.
        double SavedValue = 0;
    };

    class ResearchItem final : public mrt::Object, public ResearchItemData
    {
        MRT_CLASS(ResearchItem, mrt::Object)
    public:
        static constexpr const char* kUnknownLevelError = "There is no research level ";
        static constexpr const char* kUnknownGroupError = "ResearchItem: no group weight for the key '";
        // The four group keys of GetWeight, in order.
        static constexpr const char16_t* kGroupKeys[4] = {u"design", u"tech", u"research", u"speed"};

        ResearchItem();

        // The fields whose type differs from the import record's.
        mrt::Nullable<int32_t> Level;
        mrt::Nullable<double> ResearchPointsOverride;
        mrt::Nullable<double> DurationOverride;
        mrt::Nullable<double> LevelValueOverride;
        double ExperiencePoints = 0;
        // The press announcement of the research: its icon, its kind (1: about the top game,
        // otherwise about the own platform), raised and made.
        mrt::Ref<mrt::String> IconName;
        int32_t AnnouncementKind = 0;
        bool AnnouncementRaised = false;
        bool Announced = false;
        // A training rather than a research (staff work in state 2).
        bool IsTraining = false;
        // Training progress (ms) at which gains were last granted; empty before the first step.
        mrt::Nullable<double> LastTrainingApplied;
        bool DebugFlag = false;
        // A lab project's work units, the own-platform project's three-quarter
        // announcement, and what the launch of an own platform reads.
        double WorkTotal = 0;
        double WorkRemaining = 0;
        double Quality = 0;
        int32_t GenerationNumber = 0;
        int32_t ProjectValueA = 0;
        // Set on an item the custom research page ordered; none on the others.
        mrt::Ref<ResearchOrder> Order;

        // Rules the registry attaches; not data.
        mrt::Function<bool(Company*)> Requirement;
        mrt::Function<bool(GameProject*)> ProjectFilter;
        mrt::Function<void(Company*)> OnCompleted;
        mrt::Function<void(Company*)> OnClosed;
        // The lab a lab project template belongs to.
        int32_t LabKind = 0;
        // Set true for the development items offered as options.
        mrt::Nullable<bool> OptionFlag;
        // A staff action's group key, description, tag, the skill points it
        // asks for, and its conditions and steps (wired in code by the catalogue).
        mrt::Ref<mrt::String> GroupKey;
        mrt::Ref<mrt::String> Description;
        mrt::Ref<mrt::String> TagText;
        bool Catalogued = false;
        double RequiredSkill1 = 0;
        double RequiredSkill2 = 0;
        mrt::Function<bool(Character*, Company*)> OverrideCondition;
        mrt::Function<bool(Character*, Company*)> AvailabilityCondition;
        mrt::Function<void(Character*)> CompletionStep;
        mrt::Function<void(Character*, double)> ProgressStep;
        // The point reports of a staff action in progress, saved with the run
        // so that a loaded run shows no point twice.
        mrt::Nullable<double> LastReportMs;
        double PointsDue = 0;
        double PointsShown = 0;
        double ReportInterval = 0;
        // The unlock pass that last set the record aside, and the last that
        // met it in the list of all records (see GameDataRegistry); never saved.
        uint64_t unlockSkipPass = 0;
        uint64_t unlockSeenPass = 0;

        // The static level tables, by level 1, 2, 4, 6, 8, 10, 12, 14.
        static const int32_t kLevels[8];
        static const int32_t kResearchPoints[8];
        static const int32_t kDurationThousands[8];
        static const double kBasePriceThousands[8];
        static const int32_t kWorkAmounts[8];
        static const double kLevelValueThousands[8];

        // ArgumentException for a level outside the table.
        int32_t get_LevelIndex() const;
        int32_t get_ResearchPointCost() const;
        double get_Duration() const;
        double get_BasePrice() const;
        double get_ResearchCost() const;
        double PriceForProject(GameProject* project) const;
        int32_t get_WorkAmount() const;
        double get_LevelValue() const;
        // 0, with an engine error, for a key that is none of the four.
        double GetWeight(const mrt::Ref<mrt::String>& key) const;
        double get_ExperiencePoints() const { return ExperiencePoints; }
        void set_ExperiencePoints(double v) { ExperiencePoints = v; }
        mrt::Ref<mrt::String> get_Id() const { return Id; }
        mrt::Ref<mrt::String> get_Name() const { return Name; }
        mrt::Ref<mrt::String> ToString() const override;

        mrt::Ref<ResearchItemImportable> ToImportable() const;

        static void Bind(mrt::ClassBuilder<ResearchItem>& c);
    };

    // The older import record of the same data, kept for old saves and data.
    class ResearchItemImportable final : public mrt::Object, public ResearchItemData
    {
        MRT_CLASS(ResearchItemImportable, mrt::Object)
    public:
        static constexpr const char* kObsoleteNote =
            "Use ResearchItem directly. Now that we use JsonDotNet the importable isn't necessary anymore.";

        ResearchItemImportable();

        // The fields whose type differs from the research item's.
        int32_t Level = 0;
        mrt::Nullable<int32_t> ResearchPointsOverride;
        mrt::Nullable<int32_t> DurationOverride;
        double LevelValueOverride = 0;
        float ExperiencePoints = 0;

        mrt::Ref<ResearchItem> ToResearchItem() const;
        void CopyTo(const mrt::Ref<ResearchItem>& target) const;

        static void Bind(mrt::ClassBuilder<ResearchItemImportable>& c);
    };

    void RegisterResearchItemClasses(mrt::Assembly& assembly);
}
