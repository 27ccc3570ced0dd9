/*
 * Builds a staff member's default state, binds and registers the class with its small helper
 * types, and implements the parts that need no game clock: names, displayed skill points, level,
 * seat and office checks, the boost gauge and leaving the company. The constructor leaves the
 * services null; the container fills the fields marked for injection, and the methods that go
 * through the director or the view registry rely on that. Company data is reached through the
 * director on each call and never kept here. Some methods throw when a service is missing, others
 * answer with a neutral value, so callers must know which kind they use.
 */
#include "game/model/staff/Character.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/CharacterSave.h"

#include <cwctype>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    void WorkAccumulator::Bind(mrt::ClassBuilder<WorkAccumulator>& c)
    {
        c.Field("designPart", &WorkAccumulator::designPart);
        c.Field("techPart", &WorkAccumulator::techPart);
        c.Field("researchPart", &WorkAccumulator::researchPart);
    }

    void CharacterCondition::Bind(mrt::ClassBuilder<CharacterCondition>& c)
    {
        c.Field("appearanceA", &CharacterCondition::appearanceA);
        c.Field("appearanceB", &CharacterCondition::appearanceB);
        c.Field("workload", &CharacterCondition::workload);
        c.Field("lastTrainingId", &CharacterCondition::lastTrainingId);
        c.Field("previousTrainingId", &CharacterCondition::previousTrainingId);
        c.Field("lastTrainingTime", &CharacterCondition::lastTrainingTime);
        c.Field("vacationDueTime", &CharacterCondition::vacationDueTime);
        c.Field("needsVacation", &CharacterCondition::needsVacation);
        c.Field("vacationRest", &CharacterCondition::vacationRest);
        c.Field("hireTime", &CharacterCondition::hireTime);
        c.Field("extraValue", &CharacterCondition::extraValue);
        c.Field("projectId", &CharacterCondition::projectId);
        c.Field("extraNullable", &CharacterCondition::extraNullable);
        c.Field("extraA", &CharacterCondition::extraA);
        c.Field("extraB", &CharacterCondition::extraB);
        c.Field("labFlag", &CharacterCondition::labFlag);
        c.Field("SpecialtyId", &CharacterCondition::SpecialtyId);
        c.Field("SpecialistFirstFlag", &CharacterCondition::SpecialistFirstFlag);
        c.Field("SpecialistSecondFlag", &CharacterCondition::SpecialistSecondFlag);
        c.Field("LastSpokenTime", &CharacterCondition::LastSpokenTime);
        c.Field("StampHandled", &CharacterCondition::StampHandled);
        c.Field("EventStampMs", &CharacterCondition::EventStampMs);
    }

    // The field carriedUnder is left out here and in SkillGain below: it is compared with the
    // stamp of the current load, so a value carried over from an earlier one would have no
    // meaning.
    void PendingPoint::Bind(mrt::ClassBuilder<PendingPoint>& c)
    {
        c.Field("lifetime", &PendingPoint::lifetime);
        c.Field("pointId", &PendingPoint::pointId);
        c.Field("kind", &PendingPoint::kind);
        c.Field("createdAt", &PendingPoint::createdAt);
        c.Field("delay", &PendingPoint::delay);
    }

    void SkillGain::Bind(mrt::ClassBuilder<SkillGain>& c)
    {
        c.Field("amount", &SkillGain::amount);
        c.Field("kind", &SkillGain::kind);
        c.Field("previousValue", &SkillGain::previousValue);
    }

    void SkillGainEvent::Bind(mrt::ClassBuilder<SkillGainEvent>& c)
    {
        c.Field("style", &SkillGainEvent::style);
        c.Field("oldValue", &SkillGainEvent::oldValue);
        c.Field("newValue", &SkillGainEvent::newValue);
        c.Field("delta", &SkillGainEvent::delta);
    }

    void CharacterViewState::Bind(mrt::ClassBuilder<CharacterViewState>& c)
    {
        c.Field("activity", &CharacterViewState::activity);
        c.Field("activityTime", &CharacterViewState::activityTime);
    }

    const mrt::Ref<TallowinCommonCore::Logger>& Character::Log()
    {
        // The reference is allocated once, on the first call, and never deleted, so logging still
        // works while other static objects are being destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<Character>());
        return *s_Log;
    }

    // Each member gets lists and records of its own, so changing one member's activities or
    // condition cannot reach another. What is not made here starts empty: engineWork, assignedItem
    // and stageWork are null and experience has no value, which GetLevel reads as level 1.
    Character::Character()
        : workActivities(mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str(std::u16string_view(kWork)), mrt::Str(std::u16string_view(kBreak)),
                                                                  mrt::Str(std::u16string_view(kWorkAlt))})),
          idleActivities(mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str(std::u16string_view(kIdle))})),
          contractWork(mrt::New<WorkAccumulator>()), condition(mrt::New<CharacterCondition>()),
          pendingPoints(mrt::New<mrt::List<mrt::Ref<PendingPoint>>>()), gainsInFlight(mrt::New<mrt::List<mrt::Ref<SkillGain>>>()),
          restoredViewState(mrt::New<CharacterViewState>())
    {
    }

    void Character::SetDefaultName(const mrt::Ref<mrt::String>& key)
    {
        // The key is stored first because LocalizeName reads it. A null key turns the member into
        // one with a typed name and leaves the present name as it is.
        nameKey = key;
        LocalizeName();
    }

    void Character::LocalizeName()
    {
        // Without a key the name was typed by the player and must survive a change of language
        // untouched.
        if (nameKey)
            name = StaticHelpers::LocaGet(nameKey);
    }

    // With a key the text is handed on as a lookup, so it can follow a later change of language; a
    // typed name is passed as the fixed text it is.
    LocalText Character::NameText() const { return nameKey ? LocalText::Lookup(nameKey) : LocalText(name); }

    // Shortens the first word to its capital initial and keeps the others whole: "anna Maria Berg"
    // becomes "A. Maria Berg". A single word comes back as the same string object, and null or
    // empty text gives the placeholder "?".
    mrt::Ref<mrt::String> Character::AbbreviateName(const mrt::Ref<mrt::String>& text)
    {
        if (!text || text->Length() == 0)
            return mrt::Str(std::u16string_view(kNoNamePlaceholder));
        std::vector<mrt::Ref<mrt::String>> parts = text->Split(u' ');
        if (parts.size() < 2)
            return text;
        std::u16string out;
        std::u16string_view first = parts[0]->View();
        // An empty first part has no character to read, so only the separator is written for it.
        if (!first.empty())
            out += static_cast<char16_t>(std::towupper(static_cast<wint_t>(first[0])));
        out += kInitialSeparator;
        for (size_t i = 1; i < parts.size(); ++i)
        {
            // The space goes in front of each remaining part, which also sets the first of them
            // apart from the separator.
            out += u' ';
            out += parts[i]->View();
        }
        return mrt::String::New(out);
    }

    // Rounding down means a point shows only once it is fully earned: a skill of 0.1239 gives
    // 61.95 and is shown as 61.
    double Character::DesignPoints() const { return mrt::Math::Floor(designSkill * 500.0); }
    double Character::TechPoints() const { return mrt::Math::Floor(techSkill * 500.0); }
    double Character::SpeedPoints() const { return mrt::Math::Floor(speedSkill * 500.0); }
    double Character::ResearchPoints() const { return mrt::Math::Floor(researchSkill * 500.0); }

    int32_t Character::GetLevel() const
    {
        // A member without experience is level 1, and the level service is not asked.
        if (!experience.HasValue())
            return 1;
        return experienceLevels->GetLevel(experience.Value());
    }

    double Character::GetLevelWithProgress() const
    {
        // Progress is taken as a percentage of the way to the next level, so level 3 with progress
        // 40 gives 3.4. Unlike GetLevel, this uses the level service even when experience has no
        // value, asking for the progress at 0.
        return GetLevel() + experienceLevels->GetLevelProgress(experience.GetValueOrDefault()) / 100.0;
    }

    // Fills in experience from the rating only when there is none yet, so repeated calls never
    // overwrite what was earned. A rating of 0.6 asks for the threshold at level position 3.0.
    void Character::EnsureExperience()
    {
        if (experience.HasValue())
            return;
        if (!experienceLevels)
            mrt::ThrowNullReference();
        experience = experienceLevels->GetThresholdAt(experienceRating * 5.0);
    }

    bool Character::IsBusy() const
    {
        // A missing director counts as having no company here, so the question can be asked early;
        // RunningCompany would throw.
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || company->officeLevel < 2 || company->officeLevel > 4)
            return false;
        // This leans on the numeric order of the StaffState values: everything from ContractWork
        // upwards counts as busy except Reserved. A state added or moved in that range changes the
        // answer.
        return state == StaffState::Researching || (state >= StaffState::ContractWork && state != StaffState::Reserved);
    }

    // Throws without a director but may still return null when no company is running, so each
    // caller checks the result itself.
    mrt::Ref<Company> Character::RunningCompany() const
    {
        if (!director)
            mrt::ThrowNullReference();
        return director->GetCompany();
    }

    bool Character::IsFirstInStaff() const
    {
        mrt::Ref<Company> c = RunningCompany();
        if (!c || !c->staff)
            mrt::ThrowNullReference();
        // Compares object identity, not id or name, and the count is tested first so that an empty
        // staff list gives false.
        return c->staff->Count() > 0 && (*c->staff)[0].Get() == this;
    }

    bool Character::IsAlternateSeat() const
    {
        mrt::Ref<Company> c = RunningCompany();
        if (!c)
            mrt::ThrowNullReference();
        if (c->officeLevel < 2 || c->officeLevel > 4)
            return false;
        // Seats 0, 1, 3 and 5 are the ordinary ones; 2, 4, everything from 6 up and negative
        // numbers are alternate.
        return seat == 2 || seat == 4 || seat >= 6 || seat < 0;
    }

    void Character::ClearOutstanding()
    {
        outstandingDesign = 0;
        outstandingTech = 0;
        outstandingResearch = 0;
    }

    void Character::AddBoostGauge(double x)
    {
        const double v = boostGauge + x;
        // Keeps the gauge within 0 to 1: 0.9 plus 0.25 stops at 1, and 0.1 minus 0.3 stops at 0. A
        // full gauge does not start the boost by itself.
        boostGauge = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
    }

    void Character::StartBoost()
    {
        boostActive = true;
        if (!viewRegistry)
            mrt::ThrowNullReference();
        // The view is requested before the boost is switched on, so that the switch has a view to
        // act on.
        viewRegistry->FindOrCreateView(this, false);
        viewRegistry->SwitchBoostOn(this);
    }

    void Character::RecordTraining(const mrt::Ref<TrainingDefinition>& training, double time)
    {
        // The last id must move to previous before it is overwritten: after trainings A and then
        // B, previous is A and last is B. A null training clears the last id but still records the
        // time.
        condition->previousTrainingId = condition->lastTrainingId;
        condition->lastTrainingId = training ? training->id : nullptr;
        condition->lastTrainingTime = time;
    }

    // Returns null when there is no registry or no view could be had, so callers must be ready to
    // go without a bubble.
    mrt::Ref<ISymbolBubble> Character::GetSymbolBubble()
    {
        if (!viewRegistry || !viewRegistry->FindOrCreateView(this, true))
            return nullptr;
        return viewRegistry->GetSymbolBubble(this);
    }

    void Character::Remove()
    {
        mrt::Ref<Company> c = RunningCompany();
        if (!c)
            mrt::ThrowNullReference();
        // Holds the member while the staff list drops its own reference, since name and
        // viewRegistry are still read afterwards.
        mrt::Ref<Character> self(this);
        c->staff->Remove(self);
        // The list of former names is made when the first member leaves. It takes the name as it
        // reads at that moment, and equal names are added again.
        if (!c->progress->formerStaffNames)
            c->progress->formerStaffNames = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        c->progress->formerStaffNames->Add(name);
        if (viewRegistry)
            viewRegistry->RemoveView(this);
    }

    void Character::Bind(mrt::ClassBuilder<Character>& c)
    {
        // These seven attributes are what tells the container which fields to fill; a new service
        // needs one too, or it stays null. The fields below are bound without it.
        c.Field("experienceLevels", &Character::experienceLevels).Attr<injection::InjectAttribute>();
        c.Field("viewRegistry", &Character::viewRegistry).Attr<injection::InjectAttribute>();
        c.Field("director", &Character::director).Attr<injection::InjectAttribute>();
        c.Field("releaseProcessor", &Character::releaseProcessor).Attr<injection::InjectAttribute>();
        c.Field("trainingCatalog", &Character::trainingCatalog).Attr<injection::InjectAttribute>();
        c.Field("balancing", &Character::balancing).Attr<injection::InjectAttribute>();
        c.Field("settings", &Character::settings).Attr<injection::InjectAttribute>();
        c.Field("state", &Character::state);
        c.Field("id", &Character::id);
        c.Field("seat", &Character::seat);
        c.Field("name", &Character::name);
        c.Field("designSkill", &Character::designSkill);
        c.Field("techSkill", &Character::techSkill);
        c.Field("workActivities", &Character::workActivities);
        c.Field("idleActivities", &Character::idleActivities);
        c.Field("isWorking", &Character::isWorking);
        c.Field("speedSkill", &Character::speedSkill);
        c.Field("experienceRating", &Character::experienceRating);
        c.Field("researchSkill", &Character::researchSkill);
        c.Field("salary", &Character::salary);
        c.Field("engineWork", &Character::engineWork);
        c.Field("contractWork", &Character::contractWork);
        c.Field("bugFixTime", &Character::bugFixTime);
        c.Field("vacationRestTime", &Character::vacationRestTime);
        c.Field("assignedItem", &Character::assignedItem);
        c.Field("stageWork", &Character::stageWork);
        c.Field("experience", &Character::experience);
        c.Field("boostActive", &Character::boostActive);
        c.Field("boostMaxLevel", &Character::boostMaxLevel);
        c.Field("boostGauge", &Character::boostGauge);
        c.Field("boostLevel", &Character::boostLevel);
        c.Field("efficiency", &Character::efficiency);
        c.Field("condition", &Character::condition);
        c.Field("activity", &Character::activity);
        c.Field("nextActivity", &Character::nextActivity);
        c.Field("pendingPoints", &Character::pendingPoints);
        c.Field("gainsInFlight", &Character::gainsInFlight);
        c.Field("restoredViewState", &Character::restoredViewState);
        c.Field("appearanceGroup", &Character::appearanceGroup);
        c.Field("outstandingDesign", &Character::outstandingDesign);
        c.Field("outstandingTech", &Character::outstandingTech);
        c.Field("outstandingResearch", &Character::outstandingResearch);
        c.Field("arrivalMarker", &Character::arrivalMarker);
        c.Field("lastUpdateTime", &Character::lastUpdateTime);
        c.Field("idleFigureShown", &Character::idleFigureShown);
        c.Field("altNameSet", &Character::altNameSet);
        c.Field("salaryClass", &Character::salaryClass);
        c.Field("activityState", &Character::activityState);
        c.Field("activityTarget", &Character::activityTarget);
        c.Field("activityTimer", &Character::activityTimer);
        c.Method("AbbreviateName", &Character::AbbreviateName, {"text"});
        c.Method("IsAlternateSeat", &Character::IsAlternateSeat);
    }

    // The helper types come before Character, whose constructor creates several of them. The
    // training catalog and save classes are registered from here as well, so one call covers the
    // whole group.
    void RegisterCharacterClasses(mrt::Assembly& a)
    {
        a.Register<WorkAccumulator>("Game", "WorkAccumulator");
        a.Register<CharacterCondition>("Game", "CharacterCondition");
        a.Register<PendingPoint>("Game", "PendingPoint");
        a.Register<SkillGain>("Game", "SkillGain");
        a.Register<SkillGainEvent>("Game", "SkillGainEvent");
        a.Register<CharacterViewState>("Game", "CharacterViewState");
        RegisterTrainingCatalogClasses(a);
        a.Register<Character>("Game", "Character");
        a.Register<Character::Factory>("Game", "Character/Factory");
        RegisterCharacterSaveClasses(a);
    }
}
