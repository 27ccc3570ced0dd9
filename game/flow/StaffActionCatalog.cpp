/*
 * Gives the authored staff actions their conditions and steps, builds specialty actions from the
 * development records, and answers which of them a member can be given now. SetUpFromContainer
 * fills Director and Records and calls WireConditions, which makes the callbacks object, keeps it
 * in Callbacks and hands it to the slots. GetAvailable then tests the conditions over the list
 * from GetAll, and FindAction turns an id back into an action. Wired steps hold the callbacks
 * weakly, so Callbacks must stay set while the game runs; UnwireFromContainer clears it so that
 * the catalogue can be wired again.
 */
#include "game/flow/StaffActionCatalog.h"

#include <cmath>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/flow/DirectorSeams.h"
#include "game/rules/ReviewCalculator.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // The groups' first slot and their sizes; slot 9 belongs to none.
        struct GroupRange
        {
            // Slot numbers here count from 1, as in Slot, so {14, 5} covers slots 14 to 18.
            int32_t first, count;
        };
        constexpr GroupRange kGroups[StaffActionCatalog::kGroupCount] = {{1, 4}, {5, 4}, {10, 4}, {14, 5}, {19, 5}};
        // Must stay in the order of kGroups and kGroupKeys, because GroupOf returns the index
        // found here as the group number.
        constexpr const char16_t* kGroupNames[StaffActionCatalog::kGroupCount] = {u"Basics", u"Specialty", u"Lab", u"Research", u"Training"};

        // A null text, an empty one and one of spaces, tabs and line breaks alike count as blank,
        // so callers need no null test of their own.
        bool IsBlank(const mrt::Ref<mrt::String>& s)
        {
            if (!s)
                return true;
            for (char16_t ch : s->View())
                if (ch != u' ' && ch != u'\t' && ch != u'\n' && ch != u'\r')
                    return false;
            return true;
        }

        // Skill 1 is the design side and skill 2 the technical side. RequiredSkill1 and
        // RequiredSkill2 follow the same order, also in the derived actions.
        double Skill1(const Character* c) { return c->DesignPoints(); }
        double Skill2(const Character* c) { return c->TechPoints(); }
        // The flag is chosen by a member pointer, so one helper serves different flags. A member
        // without a condition record reads as not having the flag.
        bool Flag(bool CharacterCondition::*flag, const Character* c) { return c->condition && c->condition.Get()->*flag; }
        // A null company or one without progress reads as false, which keeps the actions behind
        // the flag closed when no game is running.
        bool CompanyFlag(bool CompanyProgress::*flag, const Company* company)
        {
            return company && company->progress && company->progress.Get()->*flag;
        }

        // Works on its own copy and searches on from the place of the last cut. The part must not
        // be empty: an empty one is found again at the same place and the loop would not end.
        std::u16string RemoveAll(std::u16string text, std::u16string_view part)
        {
            for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at))
                text.erase(at, part.size());
            return text;
        }
    }

    // Both lists are made once and refilled by each GetAll call.
    StaffActionCatalog::StaffActionCatalog()
        : logger(TallowinCommonCore::Logger::For<StaffActionCatalog>()), allList(mrt::New<Actions>()), resultList(mrt::New<Actions>())
    {
    }

    namespace
    {
        using SlotMember = mrt::Ref<ResearchItem> StaffActionCatalog::*;
        // Entry n - 1 is slot n. Slot and Bind both read this table, so its order fixes the slot
        // numbers as well as the names the fields are bound under.
        const SlotMember kSlots[StaffActionCatalog::kSlotCount] = {&StaffActionCatalog::action1, &StaffActionCatalog::action2, &StaffActionCatalog::action3, &StaffActionCatalog::action4, &StaffActionCatalog::action5, &StaffActionCatalog::action6, &StaffActionCatalog::action7, &StaffActionCatalog::action8, &StaffActionCatalog::action9, &StaffActionCatalog::action10, &StaffActionCatalog::action11, &StaffActionCatalog::action12, &StaffActionCatalog::action13, &StaffActionCatalog::action14, &StaffActionCatalog::action15, &StaffActionCatalog::action16, &StaffActionCatalog::action17, &StaffActionCatalog::action18, &StaffActionCatalog::action19, &StaffActionCatalog::action20, &StaffActionCatalog::action21, &StaffActionCatalog::action22, &StaffActionCatalog::action23};
    }

    // Does no range check: n must be 1 to 23. The result refers to the field itself, which may
    // hold null when the slot is empty.
    mrt::Ref<ResearchItem>& StaffActionCatalog::Slot(int32_t n) { return this->*kSlots[n - 1]; }

    // Builds a new list on each call, so the caller may change it. Empty slots are added as null
    // entries, and derived specialty actions are not included although GroupOf places them in
    // group 1.
    mrt::Ref<StaffActionCatalog::Actions> StaffActionCatalog::GetGroup(int32_t group)
    {
        if (group < 0 || group >= kGroupCount)
        {
            logger->Error(mrt::Str(kGroupError) + mrt::Str(std::to_string(group)));
            return nullptr;
        }
        auto list = mrt::New<Actions>();
        // Group 2 starts at slot 10 and has 4 entries, so this adds slots 10, 11, 12 and 13.
        for (int32_t i = 0; i < kGroups[group].count; ++i)
            list->Add(Slot(kGroups[group].first + i));
        return list;
    }

    // An unknown group logs the same error as GetGroup and gives null rather than a text.
    mrt::Ref<mrt::String> StaffActionCatalog::GetGroupName(int32_t group)
    {
        if (group < 0 || group >= kGroupCount)
        {
            logger->Error(mrt::Str(kGroupError) + mrt::Str(std::to_string(group)));
            return nullptr;
        }
        return StaticHelpers::LocaGet(mrt::Str(kGroupKeys[group]));
    }

    // The result is a usable index even on failure: a missing action or key is logged and gives 0,
    // and a key that matches no group gives 0 without a log entry.
    int32_t StaffActionCatalog::GroupOf(const mrt::Ref<ResearchItem>& action)
    {
        if (!action || !action->GroupKey)
        {
            logger->Error(mrt::Str(kNoKeyError));
            return 0;
        }
        const std::u16string_view key = action->GroupKey->View();
        // These two direct comparisons give the same answer as the name search below, without
        // building the stripped strings.
        if (key == kGroupKeys[2])
            return 2;
        if (key == kGroupKeys[4])
            return 4;
        // For example, staff_group_Research loses staff_ and then group_, leaving Research, which
        // is entry 3 of kGroupNames.
        const std::u16string name = RemoveAll(RemoveAll(std::u16string(key), kKeyPrefix), kKeyInfix);
        for (int32_t i = 0; i < kGroupCount; ++i)
            if (name == kGroupNames[i])
                return i;
        return 0;
    }

    // Returns the shared result list, not a copy. The next call clears and refills it, so a caller
    // must not keep it as a snapshot or call this again while walking it.
    const mrt::Ref<StaffActionCatalog::Actions>& StaffActionCatalog::GetAll()
    {
        allList->Clear();
        resultList->Clear();
        // This is the order in which the actions are listed: 7 and 8 come before 1 to 6, then 9 to
        // 23 follow.
        for (int32_t n : {7, 8, 1, 2, 3, 4, 5, 6})
            allList->Add(Slot(n));
        for (int32_t n = 9; n <= kSlotCount; ++n)
            allList->Add(Slot(n));
        // An authored slot is listed when it has an id and both its research points and duration
        // are set. Other slots, including empty ones, are skipped but can still be reached through
        // Slot.
        for (const mrt::Ref<ResearchItem>& action : *allList)
            if (action && !IsBlank(action->Id) && action->ResearchPointsOverride.hasValue && action->DurationOverride.hasValue)
            {
                action->Catalogued = true;
                resultList->Add(action);
            }
        // Derived actions are new objects on each call, so compare them by Id and not by
        // reference. They are appended without the test above, since the builder sets their id,
        // points and duration itself.
        const mrt::Ref<Actions> derived = BuildDerivedActions();
        for (const mrt::Ref<ResearchItem>& action : *derived)
            resultList->Add(action);
        return resultList;
    }

    // An override condition, where there is one, replaces the availability condition instead of
    // adding to it. Action 5, for example, has both: a member with 800 design points is still not
    // offered it while the override says no. An action without an availability condition is
    // offered in any case.
    mrt::Ref<StaffActionCatalog::Actions> StaffActionCatalog::GetAvailable(Character* character)
    {
        // Without a director the company is null, and the conditions are called with that null.
        Company* company = Director ? Director->Company.Get() : nullptr;
        auto offered = mrt::New<Actions>();
        // The conditions run while the shared list is being walked, so a condition must not call
        // GetAll.
        for (const auto& actions = GetAll(); const mrt::Ref<ResearchItem>& action : *actions)
        {
            if (action->OverrideCondition && action->OverrideCondition(character, company))
                offered->Add(action);
            else if (action->AvailabilityCondition)
            {
                if (!action->OverrideCondition && action->AvailabilityCondition(character, company))
                    offered->Add(action);
            }
            else
                offered->Add(action);
        }
        return offered;
    }

    // Makes one action for each record of the specialist kind, anew on each call. Without Records
    // the list is empty, not null.
    mrt::Ref<StaffActionCatalog::Actions> StaffActionCatalog::BuildDerivedActions()
    {
        auto derived = mrt::New<Actions>();
        if (!Records)
            return derived;
        // The completion steps end up in actions that resultList holds, so a strong reference here
        // would make the catalogue keep itself alive.
        const mrt::WeakRef<StaffActionCatalog> self(mrt::Ref<StaffActionCatalog>(this));
        for (const mrt::Ref<ConfigurationItem>& record : *Records->GetAllItems())
        {
            if (!record || !mrt::String::Equals(record->kind, mrt::Str(ReviewCalculator::kSpecialistAreaKind)))
                continue;
            // The weights are scaled to skill points and rounded to whole numbers: a WeightA of
            // 0.5 gives a = 450 technical points, a WeightB of 0.3 gives b = 270 design points.
            const double a = std::nearbyint(record->WeightA * 900);
            const double b = std::nearbyint(record->WeightB * 900);
            auto action = mrt::New<ResearchItem>();
            // FindAction relies on this prefix to tell that an id may belong to a derived action.
            action->Id = mrt::Str(kDerivedIdPrefix) + record->id;
            action->GroupKey = mrt::Str(kGroupKeys[1]);
            action->Name = StaticHelpers::LocaGet(action->GroupKey);
            // The description's arguments are the area's name, the design points and then the
            // technical points, so b comes before a.
            action->Description =
                StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kDerivedDescriptionKey)), {StaticHelpers::LocaGet(record->nameKey), b, a});
            action->ResearchPointsOverride = 200.0;
            action->DurationOverride = 20000.0;
            action->PriceOverride = 5000000.0;
            action->Catalogued = true;
            action->TagText = mrt::Str(kDerivedTag);
            action->RequiredSkill1 = b;
            action->RequiredSkill2 = a;
            // Needs level 7 and no specialty yet. The completion step fills SpecialtyId, so a
            // member who has one is no longer offered any specialty action.
            action->OverrideCondition = [](Character* c, Company*) {
                return c && c->GetLevel() >= 7 && (!c->condition || IsBlank(c->condition->SpecialtyId));
            };
            // The comparison is strict: with a = 450 the technical skill must be above 0.9, since
            // 0.9 * 500 only equals 450. GetAvailable does not ask this condition, because the
            // override above takes its place.
            action->AvailabilityCondition = [a, b](Character* c, Company*) {
                return c && a < c->techSkill * 500 && b < c->designSkill * 500;
            };
            // The step captures just the id, so it does not hold on to the whole record.
            const mrt::Ref<mrt::String> specialty = record->id;
            action->CompletionStep = [self, specialty](Character* c) {
                if (!c)
                    return;
                // The condition record is optional on a member and is made here on first need.
                if (!c->condition)
                    c->condition = mrt::New<CharacterCondition>();
                c->condition->SpecialtyId = specialty;
                // The specialty is already set at this point. If the catalogue is gone or its
                // Views were cleared, just the refresh of the member's view is left out.
                if (const mrt::Ref<StaffActionCatalog> catalog = self.Lock(); catalog && catalog->Views)
                    if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(catalog->Views->FindOrCreateView(c, false)))
                        view->Refresh();
            };
            derived->Add(action);
        }
        return derived;
    }

    namespace
    {
        using FlowRef = mrt::WeakRef<StaffActionCallbacks>;

        // Runs the given function at once and skips an empty slot. The wiring functions may
        // therefore capture by reference, but a function they store in the action must capture by
        // value, as it outlives the call.
        template <class Apply> void SetSlot(StaffActionCatalog& catalog, int32_t n, Apply apply)
        {
            if (const mrt::Ref<ResearchItem>& action = catalog.Slot(n))
                apply(*action);
        }
        // Closes an action to GetAvailable as long as it has no override condition; its completion
        // step is still wired for a run started some other way.
        bool Never(Character*, Company*) { return false; }
        bool Always(Character*, Company*) { return true; }
        // Shared by actions 5 and 6. The office must be at exactly level 4, and either specialist
        // flag closes both actions, so completing action 6 also ends the offer of action 5.
        bool UpgradeOpen(Character* c, Company* company)
        {
            return company && company->officeLevel == 4 && CompanyFlag(&CompanyProgress::StaffUpgradesOpen, company) &&
                   !Flag(&CharacterCondition::SpecialistFirstFlag, c) && !Flag(&CharacterCondition::SpecialistSecondFlag, c);
        }
        // Turns a method of the callbacks into a completion step. The weak reference is locked at
        // each run, so a step that comes after unwiring does nothing.
        mrt::Function<void(Character*)> Finish(const FlowRef& f, void (StaffActionCallbacks::*step)(Character*))
        {
            return [f, step](Character* c) {
                if (const mrt::Ref<StaffActionCallbacks> s = f.Lock())
                    (s.Get()->*step)(c);
            };
        }

        // Actions 1 to 4: the running game's steps decide and finish them.
        void WireFlowActions(StaffActionCatalog& catalog, const FlowRef& f)
        {
            SetSlot(catalog, 1, [&](ResearchItem& a) {
                a.AvailabilityCondition = [f](Character* c, Company* company) {
                    // Once the callbacks are gone the condition is false, so the action is closed
                    // rather than failing.
                    const mrt::Ref<StaffActionCallbacks> s = f.Lock();
                    return s && s->CanStartAction1(c, company);
                };
                a.CompletionStep = [f](Character* c) {
                    if (const mrt::Ref<StaffActionCallbacks> s = f.Lock())
                        s->FinishAction1(c);
                };
            });
            SetSlot(catalog, 2, [&](ResearchItem& a) {
                a.AvailabilityCondition = [f](Character* c, Company*) {
                    const mrt::Ref<StaffActionCallbacks> s = f.Lock();
                    return s && s->CanStartAction2(c);
                };
                // Needs nothing from the callbacks, so it works on the member alone and also after
                // unwiring.
                a.CompletionStep = [](Character* c) {
                    if (c && c->condition)
                        c->condition->StampHandled = true;
                };
                // Efficiency grows in proportion to the work done: an amount of 5000 adds 0.2, an
                // amount of 1000 adds 0.04.
                a.ProgressStep = [](Character* c, double amount) {
                    if (c)
                        c->AdjustEfficiency(amount / 5000 * 0.2);
                };
            });
            SetSlot(catalog, 3, [&](ResearchItem& a) {
                a.AvailabilityCondition = Never;
                a.CompletionStep = Finish(f, &StaffActionCallbacks::FinishAction3);
            });
            SetSlot(catalog, 4, [&](ResearchItem& a) {
                a.AvailabilityCondition = Never;
                a.CompletionStep = Finish(f, &StaffActionCallbacks::FinishAction4);
                // The amount of progress is not passed on, and the value TickAction4 returns is
                // ignored.
                a.ProgressStep = [f](Character* c, double) {
                    if (const mrt::Ref<StaffActionCallbacks> s = f.Lock())
                        s->TickAction4(c);
                };
            });
        }

        // Actions 5 to 9: open to members of enough skill.
        void WireSkillActions(StaffActionCatalog& catalog, const FlowRef& f)
        {
            SetSlot(catalog, 5, [&](ResearchItem& a) {
                // The limit of 700 is also stored in RequiredSkill1 below; change both together.
                // GetAvailable goes by the override, not by this condition.
                a.AvailabilityCondition = [](Character* c, Company*) { return c && Skill1(c) >= 700; };
                a.OverrideCondition = UpgradeOpen;
                a.CompletionStep = Finish(f, &StaffActionCallbacks::FinishAction5);
                a.RequiredSkill1 = 700;
            });
            SetSlot(catalog, 6, [&](ResearchItem& a) {
                a.AvailabilityCondition = [](Character* c, Company*) { return c && Skill2(c) >= 700; };
                a.OverrideCondition = UpgradeOpen;
                a.CompletionStep = [](Character* c) {
                    if (c && c->condition)
                        c->condition->SpecialistSecondFlag = true;
                };
                a.RequiredSkill2 = 700;
            });
            SetSlot(catalog, 7, [&](ResearchItem& a) {
                // Either skill is enough here, although both required values are set on the
                // action.
                a.AvailabilityCondition = [](Character* c, Company*) { return c && (Skill1(c) >= 500 || Skill2(c) >= 500); };
                // GetAvailable offers action 7 by state and level: the member must be idle and at
                // least level 5.
                a.OverrideCondition = [](Character* c, Company*) { return c && c->state == StaffState::Idle && c->GetLevel() >= 5; };
                a.CompletionStep = Finish(f, &StaffActionCallbacks::FinishAction7);
                a.RequiredSkill1 = 500;
                a.RequiredSkill2 = 500;
            });
            SetSlot(catalog, 8, [&](ResearchItem& a) {
                a.AvailabilityCondition = [](Character* c, Company*) { return c && (Skill1(c) >= 700 || Skill2(c) >= 700); };
                // Action 8 follows on from the researching state and asks for level 6. Its
                // completion moves the member to EngineWork, which closes this condition again.
                a.OverrideCondition = [](Character* c, Company*) { return c && c->state == StaffState::Researching && c->GetLevel() >= 6; };
                a.CompletionStep = [](Character* c) {
                    if (c)
                        c->state = StaffState::EngineWork;
                };
                a.RequiredSkill1 = 700;
                a.RequiredSkill2 = 700;
            });
            SetSlot(catalog, 9, [&](ResearchItem& a) {
                a.AvailabilityCondition = Never;
                a.CompletionStep = Finish(f, &StaffActionCallbacks::FinishAction9);
            });
        }

        // Actions 10 to 23: opened by the company's progress, or always open.
        void WireOpenedActions(StaffActionCatalog& catalog)
        {
            // Slots 10 to 13 are the Lab group and share one company flag, so they open together.
            // The ranges in this function must agree with kGroups.
            for (int32_t n = 10; n <= 13; ++n)
                SetSlot(catalog, n, [&](ResearchItem& a) {
                    a.AvailabilityCondition = [](Character*, Company* company) { return CompanyFlag(&CompanyProgress::StaffLabActionsOpen, company); };
                });
            for (int32_t n = 14; n <= 18; ++n)
                SetSlot(catalog, n, [&](ResearchItem& a) {
                    a.AvailabilityCondition = [](Character*, Company* company) {
                        return CompanyFlag(&CompanyProgress::StaffResearchActionsOpen, company);
                    };
                });
            for (int32_t n = 19; n <= 23; ++n)
                SetSlot(catalog, n, [&](ResearchItem& a) { a.AvailabilityCondition = Always; });
        }
    }

    // Replaces the conditions and steps on the slots but does not keep the callbacks alive. The
    // caller must hold a strong reference to them.
    void StaffActionCatalog::WireConditions(const mrt::Ref<StaffActionCallbacks>& flow)
    {
        const FlowRef f(flow);
        WireFlowActions(*this, f);
        WireSkillActions(*this, f);
        WireOpenedActions(*this);
    }

    // Fixed slots are matched by id alone, without GetAll's test for points and duration. A
    // derived action comes back as a new object on each call.
    mrt::Ref<ResearchItem> StaffActionCatalog::FindAction(const mrt::Ref<mrt::String>& id)
    {
        if (IsBlank(id))
            return nullptr;
        // The fixed slots first: only a specialty's id needs the derived actions built.
        // A research run asks for its id every step; the slots' ids are
        // mostly of other lengths, told before the texts are compared.
        for (int32_t n = 1; n <= kSlotCount; ++n)
            if (const mrt::Ref<ResearchItem>& action = Slot(n);
                action && action->Id && action->Id->Length() == id->Length() && mrt::String::Equals(action->Id, id))
                return action;
        // An id without the specialty prefix cannot be a derived one, so the records are not
        // walked for it.
        if (!id->StartsWith(kDerivedIdPrefix))
            return nullptr;
        const mrt::Ref<Actions> derived = BuildDerivedActions();
        for (const mrt::Ref<ResearchItem>& action : *derived)
            if (mrt::String::Equals(action->Id, id))
                return action;
        return nullptr;
    }

    bool StaffActionCatalog::IsFreeForAction(Character* member)
    {
        // State 6 is the vacation.
        return member && member->state != StaffState::Vacation && !member->assignedItem;
    }

    // Unlike IsFreeForAction, this does not look at assignedItem, but it also turns away
    // researching and reserved members. A null member is not available.
    bool StaffActionCatalog::IsCharacterAvailable(const Character* c)
    {
        return c && c->state != StaffState::Researching && c->state != StaffState::Reserved && c->state != StaffState::Vacation;
    }

    // Type and caption must both match, since the type alone may be shared by other decision
    // notices. Equals compares the caption with the plain style text, not with a translated one.
    bool StaffActionCatalog::IsPendingResultNotice(Notification* notification)
    {
        return notification && notification->type == StaffActionCallbacks::kResultTypeCode &&
               mrt::String::Equals(notification->caption, mrt::Str(StaffActionCallbacks::kResultStyleText));
    }

    // Values already set win; the root just fills the gaps. Director has to be settled first,
    // because Views and the services of the callbacks are taken from it.
    void StaffActionCatalog::WireConditions()
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        if (!Director)
            Director = mrt::As<GameDirector>(root->Director);
        if (!Records)
            Records = root->SecondaryData;
        // Leaves Callbacks empty, so a later SetUpFromContainer can try the wiring again.
        if (!Director)
        {
            logger->Warning(mrt::Str(kUnwiredWarning));
            return;
        }
        if (!Views)
            Views = Director->Views;
        auto flow = mrt::New<StaffActionCallbacks>();
        flow->gameDirector = Director;
        flow->tutorial = Director->Tutorial;
        flow->views = Views;
        flow->uiController = Director->GameUiController;
        flow->config = Director->GameConfig;
        flow->sharedCondition = &StaffActionCatalog::IsFreeForAction;
        flow->resultTest = &StaffActionCatalog::IsPendingResultNotice;
        // Copied once: a later change to the catalogue's divisor does not reach callbacks already
        // made.
        flow->analysisDivisor = analysisDivisor;
        // The event check the company's collection runs, at once.
        const mrt::WeakRef<GameDirector> director(Director);
        // The company is looked up at each call, so the check works on the one the director holds
        // at that time. Without a director, company or event definitions it does nothing.
        flow->events = [director] {
            const mrt::Ref<GameDirector> d = director.Lock();
            Company* company = d ? d->Company.Get() : nullptr;
            if (!company || !company->eventDefinitions)
                return;
            // CollectDue may give null instead of an empty list. What it does give is put straight
            // into the scheduled notifications.
            if (const mrt::Ref<mrt::List<mrt::Ref<Notification>>> due = company->eventDefinitions->CollectDue(company))
                for (const mrt::Ref<Notification>& n : *due)
                    company->scheduledNotifications->Add(n);
        };
        flow->staffNotice = [director] {
            const mrt::Ref<GameDirector> d = director.Lock();
            Company* company = d ? d->Company.Get() : nullptr;
            if (company && company->eventDefinitions)
                company->eventDefinitions->ScheduleStaffNotice(company);
        };
        // This is the lasting strong reference. The actions hold the callbacks weakly, so without
        // it their steps would stop working when this function returns.
        Callbacks = flow;
        WireConditions(flow);
        // The runs of a loaded game find their steps here, and the analysis its action.
        Director->StaffActions = mrt::Ref<StaffActionCatalog>(this);
        if (flow->uiController)
            flow->uiController->SetStaffActions(mrt::Ref<StaffActionCatalog>(this));
    }

    // Can be called repeatedly: a catalogue that already has callbacks is returned as it is. One
    // that found no director is returned too, but unwired.
    mrt::Ref<StaffActionCatalog> StaffActionCatalog::SetUpFromContainer(injection::Container& container)
    {
        if (!container.HasBinding(mrt::TypeOf<StaffActionCatalog>::Get()))
            return nullptr;
        const mrt::Ref<StaffActionCatalog> catalog = container.Resolve<StaffActionCatalog>();
        if (!catalog || catalog->Callbacks)
            return catalog;
        // The container's objects are taken before WireConditions runs, so they come ahead of
        // those of the application root.
        if (!catalog->Director && container.HasBinding(mrt::TypeOf<GameDirector>::Get()))
            catalog->Director = container.Resolve<GameDirector>();
        if (!catalog->Records && container.HasBinding(mrt::TypeOf<DevelopmentConfig>::Get()))
            catalog->Records = container.Resolve<DevelopmentConfig>();
        catalog->WireConditions();
        return catalog;
    }

    void StaffActionCatalog::UnwireFromContainer(injection::Container& container)
    {
        if (!container.HasBinding(mrt::TypeOf<StaffActionCatalog>::Get()))
            return;
        if (const mrt::Ref<StaffActionCatalog> catalog = container.Resolve<StaffActionCatalog>())
        {
            // The actions' steps hold the callbacks weakly and do nothing once they are gone.
            catalog->Callbacks = nullptr;
            // WireConditions fills just the empty fields, so a director or views left here would
            // tie the next wiring to the game that has ended. Records is kept and used again.
            catalog->Director = nullptr;
            catalog->Views = nullptr;
        }
    }

    // Makes the slots and the divisor known to reflection by name. The running game's references
    // are not bound.
    void StaffActionCatalog::Bind(mrt::ClassBuilder<StaffActionCatalog>& c)
    {
        // Paired with kSlots by index, so a slot added or moved there needs the same change here.
        static const char* const kSlotNames[kSlotCount] = {"action1",  "action2",  "action3",  "action4",  "action5",  "action6",
                                                           "action7",  "action8",  "action9",  "action10", "action11", "action12",
                                                           "action13", "action14", "action15", "action16", "action17", "action18",
                                                           "action19", "action20", "action21", "action22", "action23"};
        for (int32_t i = 0; i < kSlotCount; ++i)
            c.Field(kSlotNames[i], kSlots[i]);
        c.Field("analysisDivisor", &StaffActionCatalog::analysisDivisor);
    }

    void RegisterStaffActionCatalogClasses(mrt::Assembly& a) { a.Register<StaffActionCatalog>("Game", "StaffActionCatalog"); }
}
