/*
 * Turns a live Character into a CharacterSaveRecord and back, and binds the record's fields to the
 * names they are saved under. Both directions clone the pending points and the skill gains, but
 * hand over the condition, the work accumulators and the stage item by reference, so the record
 * and the member share those objects. The view's visual state is read from the view on saving and
 * only parked in the member on loading. A few fields are not stored at all and are rebuilt or
 * cleared on loading.
 */
#include "game/model/staff/CharacterSave.h"

#include "Platform/Injection/Container.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    // The bindings follow the order in which the class declares its fields. A field added to the
    // record has to be entered here and also in ToSaveData and FromSaveData, or its value is lost
    // on the way.
    void CharacterSaveRecord::Bind(mrt::ClassBuilder<CharacterSaveRecord>& c)
    {
        using R = CharacterSaveRecord;
        c.Field("boostLevel", &R::boostLevel);
        c.Field("boostGauge", &R::boostGauge);
        c.Field("bugFixTime", &R::bugFixTime);
        c.Field("vacationRestTime", &R::vacationRestTime);
        c.Field("seat", &R::seat);
        c.Field("contractWork", &R::contractWork);
        c.Field("activity", &R::activity);
        c.Field("stageWork", &R::stageWork);
        c.Field("designSkill", &R::designSkill);
        c.Field("outstandingDesign", &R::outstandingDesign);
        c.Field("efficiency", &R::efficiency);
        c.Field("engineWork", &R::engineWork);
        c.Field("experience", &R::experience);
        c.Field("condition", &R::condition);
        c.Field("id", &R::id);
        c.Field("boostMaxLevel", &R::boostMaxLevel);
        c.Field("name", &R::name);
        c.Field("nameKey", &R::nameKey);
        c.Field("nextActivity", &R::nextActivity);
        c.Field("boostActive", &R::boostActive);
        c.Field("experienceRating", &R::experienceRating);
        c.Field("researchSkill", &R::researchSkill);
        c.Field("outstandingResearch", &R::outstandingResearch);
        c.Field("salary", &R::salary);
        c.Field("appearanceGroup", &R::appearanceGroup);
        c.Field("altNameSet", &R::altNameSet);
        c.Field("salaryClass", &R::salaryClass);
        c.Field("activityState", &R::activityState);
        c.Field("activityTarget", &R::activityTarget);
        c.Field("activityTimer", &R::activityTimer);
        c.Field("speedSkill", &R::speedSkill);
        c.Field("state", &R::state);
        c.Field("techSkill", &R::techSkill);
        c.Field("outstandingTech", &R::outstandingTech);
        c.Field("viewState", &R::viewState);
        c.Field("isWorking", &R::isWorking);
        c.Field("pendingPoints", &R::pendingPoints);
        c.Field("gender", &R::gender);
        c.Field("gainsInFlight", &R::gainsInFlight);
    }

    // Serves both saving and loading, so a field added to PendingPoint but not copied here would
    // disappear in either direction. Null gives null, which lets callers pass list entries on
    // without a check.
    mrt::Ref<PendingPoint> CopyPendingPoint(const mrt::Ref<PendingPoint>& point)
    {
        if (!point)
            return nullptr;
        auto copy = mrt::New<PendingPoint>();
        copy->lifetime = point->lifetime;
        copy->pointId = point->pointId;
        copy->kind = point->kind;
        copy->createdAt = point->createdAt;
        copy->delay = point->delay;
        return copy;
    }

    // Keeps the saved gain apart from the live one, which may still change or be applied after the
    // record is made. Null gives null.
    mrt::Ref<SkillGain> CopySkillGain(const mrt::Ref<SkillGain>& gain)
    {
        if (!gain)
            return nullptr;
        auto copy = mrt::New<SkillGain>();
        copy->amount = gain->amount;
        copy->kind = gain->kind;
        copy->previousValue = gain->previousValue;
        return copy;
    }

    namespace
    {
        // Treats a null text and an empty one alike, so that a record holding either loads the
        // same way.
        bool HasText(const mrt::Ref<mrt::String>& s) { return s && s->Length() > 0; }
    }

    // Changes none of the member's own fields directly. The record's accumulators, condition and
    // stage item are the live objects, so work done after this call shows in the record too.
    mrt::Ref<CharacterSaveRecord> Character::ToSaveData()
    {
        auto r = mrt::New<CharacterSaveRecord>();
        r->boostLevel = boostLevel;
        r->boostGauge = boostGauge;
        r->bugFixTime = bugFixTime;
        r->vacationRestTime = vacationRestTime;
        r->seat = seat;
        r->contractWork = contractWork;
        r->activity = activity;
        if (stageWork)
            r->stageWork = stageWork;
        r->designSkill = designSkill;
        r->outstandingDesign = outstandingDesign;
        r->efficiency = efficiency;
        r->engineWork = engineWork;
        r->experience = experience;
        r->condition = condition;
        r->id = id;
        r->boostMaxLevel = boostMaxLevel;
        r->name = name;
        r->nameKey = nameKey;
        r->nextActivity = nextActivity;
        r->boostActive = boostActive;
        r->experienceRating = experienceRating;
        r->researchSkill = researchSkill;
        r->outstandingResearch = outstandingResearch;
        r->salary = salary;
        r->appearanceGroup = appearanceGroup;
        r->altNameSet = altNameSet;
        r->salaryClass = salaryClass;
        r->activityState = activityState;
        r->activityTarget = activityTarget;
        r->activityTimer = activityTimer;
        r->speedSkill = speedSkill;
        r->state = state;
        r->techSkill = techSkill;
        r->outstandingTech = outstandingTech;
        r->isWorking = isWorking;
        r->gender = gender;
        // Both lists are created even when the member has none, so a record made here never
        // carries a null list.
        r->pendingPoints = mrt::New<mrt::List<mrt::Ref<PendingPoint>>>();
        // A null point stays in the list as a null entry, whereas null gains are left out below.
        if (pendingPoints)
            for (const mrt::Ref<PendingPoint>& p : *pendingPoints)
                r->pendingPoints->Add(CopyPendingPoint(p));
        r->gainsInFlight = mrt::New<mrt::List<mrt::Ref<SkillGain>>>();
        if (gainsInFlight)
            for (const mrt::Ref<SkillGain>& g : *gainsInFlight)
                if (g)
                    r->gainsInFlight->Add(CopySkillGain(g));
        // Asks for the view with creation allowed, so saving can bring a view into being. Without
        // a view registry there is no view and viewState stays null.
        if (mrt::Ref<ICharacterView> view = View(true))
            r->viewState = view->GetSavedViewState();
        return r;
    }

    // Needs both a container and a record and throws when either is null. The member comes from
    // the container, and the saved values then overwrite its fields.
    mrt::Ref<Character> Character::FromSaveData(const mrt::Ref<injection::Container>& container, const mrt::Ref<CharacterSaveRecord>& r)
    {
        if (!container || !r)
            mrt::ThrowNullReference();
        mrt::Ref<Character> c = container->Instantiate<Character>();
        c->boostGauge = r->boostGauge;
        c->bugFixTime = r->bugFixTime;
        c->vacationRestTime = r->vacationRestTime;
        c->seat = r->seat;
        c->contractWork = r->contractWork;
        c->designSkill = r->designSkill;
        c->outstandingDesign = r->outstandingDesign;
        c->efficiency = r->efficiency;
        c->engineWork = r->engineWork;
        c->id = r->id;
        c->boostMaxLevel = r->boostMaxLevel;
        c->name = r->name;
        c->nameKey = r->nameKey;
        c->LocalizeName();
        c->boostActive = r->boostActive;
        c->experienceRating = r->experienceRating;
        c->researchSkill = r->researchSkill;
        c->outstandingResearch = r->outstandingResearch;
        c->salary = r->salary;
        c->appearanceGroup = r->appearanceGroup;
        c->altNameSet = r->altNameSet;
        c->salaryClass = r->salaryClass;
        c->activityState = r->activityState;
        c->activityTarget = r->activityTarget;
        c->activityTimer = r->activityTimer;
        c->speedSkill = r->speedSkill;
        c->state = r->state;
        c->techSkill = r->techSkill;
        c->outstandingTech = r->outstandingTech;
        c->isWorking = r->isWorking;
        c->gender = r->gender;
        // The activity lists are not in the record and are rebuilt from the constants.
        // ChooseNextActivity picks an index evenly, so each of the three entries has a one in
        // three chance per draw; drawing kWork there means carrying on at the desk.
        c->workActivities = mrt::List<mrt::Ref<mrt::String>>::From(
            {mrt::Str(std::u16string_view(kWork)), mrt::Str(std::u16string_view(kBreak)), mrt::Str(std::u16string_view(kWorkAlt))});
        c->idleActivities = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str(std::u16string_view(kIdle))});
        // The record has no assigned item, so a loaded member starts without one.
        c->assignedItem = nullptr;
        c->stageWork = nullptr;
        if (r->stageWork)
            c->stageWork = r->stageWork;
        // An empty experience or boostLevel is not copied, so the member keeps what it was created
        // with. The other nullable fields, salaryClass and activityTarget, are copied even when
        // empty.
        if (r->experience.HasValue())
            c->experience = r->experience;
        if (r->boostLevel.HasValue())
            c->boostLevel = r->boostLevel;
        // Update and StartVacation write through condition without checking it, so a record
        // without one gets a new one here.
        c->condition = r->condition ? r->condition : mrt::New<CharacterCondition>();
        // Empty texts become null. ChooseNextActivity then starts such a member at kIdle, and
        // OnActivityEnded falls back to work when no next activity is set.
        c->activity = HasText(r->activity) ? r->activity : nullptr;
        c->nextActivity = HasText(r->nextActivity) ? r->nextActivity : nullptr;
        c->pendingPoints = mrt::New<mrt::List<mrt::Ref<PendingPoint>>>();
        if (r->pendingPoints)
            for (const mrt::Ref<PendingPoint>& p : *r->pendingPoints)
                c->pendingPoints->Add(CopyPendingPoint(p));
        c->gainsInFlight = mrt::New<mrt::List<mrt::Ref<SkillGain>>>();
        // A record without this list leaves the member with an empty one, not null.
        if (r->gainsInFlight)
            for (const mrt::Ref<SkillGain>& g : *r->gainsInFlight)
                if (g)
                    c->gainsInFlight->Add(CopySkillGain(g));
        // Loading touches no view; the state is only kept here for later.
        c->restoredViewState = r->viewState;
        // Comes after the saved experience, if any, has been put in place.
        c->EnsureExperience();
        return c;
    }

    void RegisterCharacterSaveClasses(mrt::Assembly& a) { a.Register<CharacterSaveRecord>("Game", "CharacterSaveRecord"); }
}
