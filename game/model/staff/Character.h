#pragma once

// One staff member: identity, four skills kept as fractions (shown as
// floor(skill x 500)), experience, efficiency, salary, the work state the
// game clock drives, activity keys, boost and the point bubbles still in
// flight. Made through its placeholder factory so that its services are
// injected before first use.

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class IExperienceLevels;
    class IGameDirector;
    class ISymbolBubble;
    class IViewRegistry;
    class ResearchItem;

    class WorkAccumulator final : public mrt::Object
    {
        MRT_CLASS(WorkAccumulator, mrt::Object)
    public:
        double designPart = 0;
        double techPart = 0;
        double researchPart = 0;
        static void Bind(mrt::ClassBuilder<WorkAccumulator>& c);
    };

    class CharacterCondition final : public mrt::Object
    {
        MRT_CLASS(CharacterCondition, mrt::Object)
    public:
        int32_t appearanceA = 0;
        int32_t appearanceB = 0;
        mrt::Nullable<double> workload;
        mrt::Ref<mrt::String> lastTrainingId;
        mrt::Ref<mrt::String> previousTrainingId;
        double lastTrainingTime = 0;
        double vacationDueTime = 0;
        bool needsVacation = false;
        double vacationRest = 0;
        double hireTime = 0;
        // Members other subsystems keep here.
        double extraValue = 0;
        // The project this member works on, by id.
        mrt::Ref<mrt::String> projectId;
        mrt::Nullable<double> extraNullable;
        int64_t extraA = 0;
        int64_t extraB = 0;
        // The member works in one of the special labs.
        bool labFlag = false;
        // The development item id the member is a specialist for.
        mrt::Ref<mrt::String> SpecialtyId;
        static void Bind(mrt::ClassBuilder<CharacterCondition>& c);
    };

    // A point on its way from a staff member to the game's counters.
    class PendingPoint final : public mrt::Object
    {
        MRT_CLASS(PendingPoint, mrt::Object)
    public:
        int32_t id = 0;
        mrt::Ref<mrt::String> kind;
        int32_t count = 0;
        double startTime = 0;
        double duration = 0;
        static void Bind(mrt::ClassBuilder<PendingPoint>& c);
    };

    // The view state read from a save, applied once when the view is built.
    class CharacterViewState final : public mrt::Object
    {
        MRT_CLASS(CharacterViewState, mrt::Object)
    public:
        mrt::Ref<mrt::String> activity;
        double activityTime = 0;
        static void Bind(mrt::ClassBuilder<CharacterViewState>& c);
    };

    // A training as RecordTraining needs it.
    class TrainingDefinition final : public mrt::Object
    {
        MRT_CLASS(TrainingDefinition, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        static void Bind(mrt::ClassBuilder<TrainingDefinition>& c);
    };

    class Character final : public mrt::Object
    {
        MRT_CLASS(Character, mrt::Object)
    public:
        static constexpr const char16_t* kWork = u"work";
        static constexpr const char16_t* kBreak = u"break";
        static constexpr const char16_t* kWorkAlt = u"work_alt";
        static constexpr const char16_t* kIdle = u"idle";
        static constexpr const char16_t* kNoNamePlaceholder = u"?";
        static constexpr const char16_t* kInitialSeparator = u".";

        class Factory final : public injection::Factory<Character>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        Character();

        // Injected services.
        mrt::Ref<IExperienceLevels> experienceLevels;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<IGameDirector> director;

        int32_t state = 0;
        mrt::Ref<mrt::String> id;
        int32_t seat = 0;
        mrt::Ref<mrt::String> name;
        double designSkill = 0;
        double techSkill = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> workActivities;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> idleActivities;
        bool isWorking = false;
        double speedSkill = 0;
        double experienceRating = 0;
        double researchSkill = 0;
        double salary = 0;
        mrt::Ref<WorkAccumulator> engineWork;
        mrt::Ref<WorkAccumulator> contractWork;
        double bugFixTime = 0;
        double vacationRestTime = 0;
        mrt::Ref<ResearchItem> assignedItem;
        mrt::Ref<ResearchItem> stageWork;
        mrt::Nullable<double> experience;
        bool boostActive = false;
        int32_t boostMaxLevel = 0;
        double boostGauge = 0;
        mrt::Nullable<int32_t> boostLevel;
        double efficiency = 1.0;
        mrt::Ref<CharacterCondition> condition;
        mrt::Ref<mrt::String> activity;
        mrt::Ref<mrt::String> nextActivity;
        mrt::Ref<mrt::List<mrt::Ref<PendingPoint>>> pendingPoints;
        mrt::Ref<CharacterViewState> restoredViewState;
        int32_t appearanceGroup = 0;
        double outstandingDesign = 0;
        double outstandingTech = 0;
        double outstandingResearch = 0;
        int32_t arrivalMarker = 0;
        mrt::Nullable<double> lastUpdateTime;
        bool idleFigureShown = false;

        int32_t get_State() const { return state; }
        void set_State(int32_t v) { state = v; }
        bool IsIdle() const { return state == 0; }
        bool get_IsIdle() const { return state == 0; }
        mrt::Ref<mrt::String> get_Name() const { return name; }
        mrt::Ref<mrt::String> get_ShortName() const { return AbbreviateName(name); }
        static mrt::Ref<mrt::String> AbbreviateName(const mrt::Ref<mrt::String>& text);

        double DesignPoints() const;
        double TechPoints() const;
        double SpeedPoints() const;
        double ResearchPoints() const;

        int32_t GetLevel() const;
        double GetLevelWithProgress() const;
        double GetExperience() const { return experience.GetValueOrDefault(); }
        void SetExperience(double v) { experience = v; }
        void EnsureExperience();

        bool IsFirstInStaff() const;
        bool IsAlternateSeat() const;
        void SetWorking() { isWorking = true; }
        void ClearWorking() { isWorking = false; }
        void ClearOutstanding();
        void ResetBugFixTime() { bugFixTime = 0; }
        void AddBoostGauge(double x);
        void StartBoost();
        void RecordTraining(const mrt::Ref<TrainingDefinition>& training, double time);
        mrt::Ref<ISymbolBubble> GetSymbolBubble();
        void Remove();

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<Character>& c);

    private:
        mrt::Ref<Company> RunningCompany() const;
    };

    void RegisterCharacterClasses(mrt::Assembly& assembly);
}
