#pragma once

// A staff member's save record: the character's own fields in a fixed
// order, its point bubbles still in flight and its view's visual state.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class CharacterCondition;
    class CharacterViewState;
    class PendingPoint;
    class ResearchItem;
    class SkillGain;
    class WorkAccumulator;

    class CharacterSaveRecord final : public mrt::Object
    {
        MRT_CLASS(CharacterSaveRecord, mrt::Object)
    public:
        mrt::Nullable<int32_t> boostLevel;
        double boostGauge = 0;
        double bugFixTime = 0;
        double vacationRestTime = 0;
        int32_t seat = 0;
        mrt::Ref<WorkAccumulator> contractWork;
        mrt::Ref<mrt::String> activity;
        mrt::Ref<ResearchItem> stageWork;
        double designSkill = 0;
        double outstandingDesign = 0;
        double efficiency = 0;
        mrt::Ref<WorkAccumulator> engineWork;
        mrt::Nullable<double> experience;
        mrt::Ref<CharacterCondition> condition;
        mrt::Ref<mrt::String> id;
        int32_t boostMaxLevel = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> nameKey;
        mrt::Ref<mrt::String> nextActivity;
        bool boostActive = false;
        double experienceRating = 0;
        double researchSkill = 0;
        double outstandingResearch = 0;
        double salary = 0;
        int32_t appearanceGroup = 0;
        bool altNameSet = false;
        mrt::Nullable<double> salaryClass;
        int32_t activityState = 0;
        mrt::Nullable<int32_t> activityTarget;
        int64_t activityTimer = 0;
        double speedSkill = 0;
        int32_t state = 0;
        double techSkill = 0;
        double outstandingTech = 0;
        mrt::Ref<CharacterViewState> viewState;
        bool isWorking = false;
        mrt::Ref<mrt::List<mrt::Ref<PendingPoint>>> pendingPoints;
        int32_t gender = 0;
        // Copies of the skill gains still on their way (none in older saves).
        mrt::Ref<mrt::List<mrt::Ref<SkillGain>>> gainsInFlight;

        static void Bind(mrt::ClassBuilder<CharacterSaveRecord>& c);
    };

    // The point-record copier: a new point with the same fields.
    mrt::Ref<PendingPoint> CopyPendingPoint(const mrt::Ref<PendingPoint>& point);
    mrt::Ref<SkillGain> CopySkillGain(const mrt::Ref<SkillGain>& gain);

    void RegisterCharacterSaveClasses(mrt::Assembly& assembly);
}
