#pragma once

// One staff member: identity, four skills kept as fractions (shown as
// floor(skill x 500)), experience, efficiency, salary, the work state the
// game clock drives, activity keys, boost and the point bubbles still in
// flight. Made through its placeholder factory so that its services are
// injected before first use.

#include <cstring>
#include <string_view>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"
#include "game/model/staff/StaffState.h"
#include "game/model/staff/TrainingCatalog.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class BalancingSettings;
    class Company;
    class GameConfig;
    class GameProject;
    class ICharacterView;
    class IExperienceLevels;
    class IGameSession;
    class IReleaseProcessor;
    class ISymbolBubble;
    class IViewRegistry;
    class ResearchItem;
    class CharacterSaveRecord;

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
        // The member qualifies for the first or the second facility of the largest office.
        bool SpecialistFirstFlag = false;
        bool SpecialistSecondFlag = false;
        // Game ms at which the member last spoke to the player.
        double LastSpokenTime = 0;
        // The staff actions' stamp (game ms) of an event and whether it was dealt with.
        bool StampHandled = false;
        double EventStampMs = 0;
        static void Bind(mrt::ClassBuilder<CharacterCondition>& c);
    };

    // A point on its way from a staff member to the game's counters.
    class PendingPoint final : public mrt::Object
    {
        MRT_CLASS(PendingPoint, mrt::Object)
    public:
        // Always 1200 ms.
        double lifetime = 0;
        // 0..65534.
        int32_t pointId = 0;
        mrt::Ref<mrt::String> kind;
        double createdAt = 0;
        // Before its bubble starts, ms.
        double delay = 0;
        // The load stamp of the bubble that carries it (not saved: a loaded
        // point has none). A view made again under the same stamp (an office
        // move) leaves it to that bubble, which still lands; until then no
        // sweep of the list drops it.
        mrt::Nullable<double> carriedUnder;
        bool IsCarriedUnder(double stamp) const { return carriedUnder.HasValue() && carriedUnder.Value() == stamp; }
        static void Bind(mrt::ClassBuilder<PendingPoint>& c);
    };

    // A skill gain of a training, in display points.
    class SkillGain final : public mrt::Object
    {
        MRT_CLASS(SkillGain, mrt::Object)
    public:
        double amount = 0;
        mrt::Ref<mrt::String> kind;
        // The skill's display value before the gain (the view fills it).
        double previousValue = 0;
        // As a pending point's: the load stamp of the sprite that carries it.
        mrt::Nullable<double> carriedUnder;
        bool IsCarriedUnder(double stamp) const { return carriedUnder.HasValue() && carriedUnder.Value() == stamp; }
        static void Bind(mrt::ClassBuilder<SkillGain>& c);
    };

    // What the symbol bubble shows of an applied gain (skill fractions).
    class SkillGainEvent final : public mrt::Object
    {
        MRT_CLASS(SkillGainEvent, mrt::Object)
    public:
        mrt::Ref<mrt::Object> style;
        double oldValue = 0;
        double newValue = 0;
        double delta = 0;
        static void Bind(mrt::ClassBuilder<SkillGainEvent>& c);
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

    // A fixed key's text with its length, counted when compiled: the staff
    // compare their activity and the kinds of their points with such keys
    // many times a tick.
    struct FixedKey
    {
        consteval FixedKey(const char16_t* key) : text(key) {}
        std::u16string_view text;
    };

    // Whether the text is the key; no text is none. Compared as bytes: the
    // key's length is known where this is inlined, so the comparison is a
    // few loads, where the standard one orders the characters one by one.
    inline bool TextIs(const mrt::Ref<mrt::String>& s, FixedKey key)
    {
        if (!s)
            return false;
        const std::u16string_view v = s->View();
        return v.size() == key.text.size() && std::memcmp(v.data(), key.text.data(), key.text.size() * sizeof(char16_t)) == 0;
    }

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
        // Point kinds; the first four and speed also name skill gains.
        static constexpr const char16_t* kDesignPoint = u"design";
        static constexpr const char16_t* kTechPoint = u"tech";
        static constexpr const char16_t* kResearchPoint = u"research";
        static constexpr const char16_t* kBugPoint = u"bug";
        static constexpr const char16_t* kSpeedPoint = u"speed";
        static constexpr const char16_t* kEnginePoint = u"engine";
        static constexpr const char16_t* kBugFixedPoint = u"bug_fixed";
        // The development stage that fixes bugs.
        static constexpr const char16_t* kBugFixStageId = u"stage_bugfix";
        // Trainings of this category also emit their research gains as points.
        static constexpr const char16_t* kResearchTrainingCategory = u"research_training";
        static constexpr const char16_t* kVacationHintId = u"hint18";
        static constexpr double kPointLifetime = 1200;
        static constexpr const char* kMissingItemError = "Character: research step without an assigned item";
        static constexpr const char* kMissingPointError = "Character: no pending point with id ";

        class Factory final : public injection::Factory<Character>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        Character();

        // Injected services.
        mrt::Ref<IExperienceLevels> experienceLevels;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<IGameSession> director;
        mrt::Ref<IReleaseProcessor> releaseProcessor;
        mrt::Ref<TrainingCatalog> trainingCatalog;
        mrt::Ref<BalancingSettings> balancing;
        mrt::Ref<GameConfig> settings;

        int32_t state = StaffState::Idle;
        mrt::Ref<mrt::String> id;
        int32_t seat = 0;
        mrt::Ref<mrt::String> name;
        // The text key of a name the game gave (the founder's default), null
        // for one the player typed: such a name reads in the language of the moment.
        mrt::Ref<mrt::String> nameKey;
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
        // The skill gains of training steps still on their way to the member:
        // a skill rises when its gain lands, so a save carries them and the
        // view shows them again after a load.
        mrt::Ref<mrt::List<mrt::Ref<SkillGain>>> gainsInFlight;
        // Before this game time no pending point of the list swept last, under
        // the load stamp of that sweep, can have run out, so emitting skips
        // the sweep (kept by EmitPoints, not saved).
        double pendingSweepAt = 0;
        const void* pendingSweptList = nullptr;
        double pendingSweptStamp = 0;
        mrt::Ref<CharacterViewState> restoredViewState;
        int32_t appearanceGroup = 0;
        double outstandingDesign = 0;
        double outstandingTech = 0;
        double outstandingResearch = 0;
        int32_t arrivalMarker = 0;
        mrt::Nullable<double> lastUpdateTime;
        bool idleFigureShown = false;
        // The name came from the second set of name lists.
        bool altNameSet = false;
        // The salary table's value for the member's level class at hiring.
        mrt::Nullable<double> salaryClass;
        // The state of the member's current staff action.
        int32_t activityState = 0;
        mrt::Nullable<int32_t> activityTarget;
        int64_t activityTimer = 0;

        int32_t get_State() const { return state; }
        void set_State(int32_t v) { state = v; }
        bool IsIdle() const { return state == StaffState::Idle; }
        // The skill an engine part's quality is measured by: the technology skill.
        double GetSkillValue() const { return techSkill; }
        bool get_IsIdle() const { return state == StaffState::Idle; }
        mrt::Ref<mrt::String> get_Name() const { return name; }
        mrt::Ref<mrt::String> get_ShortName() const { return AbbreviateName(name); }
        mrt::Ref<mrt::String> get_DisplayName() const { return name; }
        // The game's own name for the member: its text now, kept by its key.
        void SetDefaultName(const mrt::Ref<mrt::String>& key);
        // A name the game gave made again in the language of the moment.
        void LocalizeName();
        // The name with what it is made of, for a text that follows the language.
        LocalText NameText() const;
        // In the offices of levels 2 to 4, researching, on a contract or away
        // resting; without a running company nobody is.
        bool IsBusy() const;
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

        bool IsFounder() const;
        // 0 or 1, chosen for the founder on the new company panel.
        int32_t gender = 0;

        // The per-tick update, efficiency, boost and vacation.
        void Update();
        // While one is held (over a pass of the staff's updates), the
        // vacation hint is asked for once: after the first ask it is shown
        // or known as seen, and every later ask of the pass would change
        // nothing.
        struct UpdatePass
        {
            UpdatePass();
            ~UpdatePass();
            UpdatePass(const UpdatePass&) = delete;
            UpdatePass& operator=(const UpdatePass&) = delete;
        };
        void AdjustEfficiency(double delta);
        void StartVacation();
        static void SetIdleFigureOpacity(const mrt::Ref<ICharacterView>& view, double opacity);

        // Development work and points.
        double GetQualityFactor() const;
        double GetBugThreshold() const;
        double GetTeamShare(ResearchItem* item) const;
        double GetBoostMultiplier() const;
        bool CanProduce();
        void PrepareStageWork();
        void DevelopStep(double dt);
        void BugFixStep(GameProject* project, double dt);
        void FitBugCheck(GameProject* project, double delay);
        void EmitPoints(const mrt::Ref<mrt::String>& kind, int32_t count, double delay);
        void RemovePendingPoint(int32_t pointId);

        // The activity cycle.
        void ChooseNextActivity();
        void OnActivityEnded(const mrt::Ref<mrt::String>& activityKey);
        void ApplyNextActivity();
        void GoIdle();
        void Arrive();

        // Research, training, engine and contract work.
        void ResearchStep(double dt);
        void TrainingStep(ResearchItem* item, double x);
        void EngineStep(double dt);
        void ContractStep(double dt);
        void ApplySkillGain(const mrt::Ref<SkillGain>& gain);
        bool IsGainInFlight(const SkillGain* gain) const;
        static void AddSkill(double& skill, SkillGainEvent* event, double delta);

        // The save record; asks the view for its state (making the view when missing).
        mrt::Ref<CharacterSaveRecord> ToSaveData();
        // A new character made and injected by the container, filled from the record.
        static mrt::Ref<Character> FromSaveData(const mrt::Ref<injection::Container>& container,
                                                const mrt::Ref<CharacterSaveRecord>& record);

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<Character>& c);

    private:
        mrt::Ref<Company> RunningCompany() const;
        double Now() const;
        double Draw() const;
        // The view; made when missing only if create is set.
        mrt::Ref<ICharacterView> View(bool create);
        bool ActivityIs(FixedKey key) const { return TextIs(activity, key); }
        void StartWork(int32_t newState, double dt);
        void BoostStep(double dt);
        void VacationStep(double dt);
        // One area (design, tech or research) of a development step that
        // has grown by count whole points.
        void EmitStageArea(FixedKey kind, int32_t count, double produced, double& emitted, double& outstanding, double pointDelay,
                           double pointDelayOffset, double bonusDelay, bool canBeBug, GameProject* project, double bonusChance);
    };

    void RegisterCharacterClasses(mrt::Assembly& assembly);
}
