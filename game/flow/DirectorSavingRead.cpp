// The director record read: a slot's text to its record, and the record
// applied to the game, with what a failed restore puts back.

#include "game/flow/DirectorSaving.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/DirectorSavingParts.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/AreaLink.h"
#include "game/flow/GameLoading.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/rules/Contracts.h"
#include "game/flow/DirectorRecord.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        // Reported through OneTimeLog as soon as LoadState has a record, before its contents are
        // checked. kRestoredEvent follows only when the whole record is applied, so a record
        // refused in between gets the first event alone.
        constexpr const char16_t* kLoadedEvent = u"Game loaded";
        constexpr const char16_t* kRestoredEvent = u"Game restored";
        constexpr const char* kSlotReadFailed = "GameDirector: the save slot could not be read: ";
        constexpr const char* kRestoreFailed = "GameDirector: the saved game could not be restored: ";
        // Joined with the record's version, or "none", and kOldVersionTail into one log line:
        // version 3 gives "a saved game of format version 3 is used as it stands".
        constexpr const char* kOldVersion = "GameDirector: a saved game of format version ";
        constexpr const char* kOldVersionTail = " is used as it stands";
        // Real milliseconds, measured by DelayedRun on the process clock, so a paused or sped-up
        // game doesn't change the wait.
        constexpr double kLoadDelayMs = 800;

        // Leaves by an exception, so callers go on below it as if the tested condition held. Call
        // it only inside the try blocks of ReadRecord and LoadState: their catch turns the
        // exception into the log line and the onError call, and elsewhere it would pass by both.
        [[noreturn]] void Fail(const std::string& message)
        {
            mrt::Throw(mrt::New<mrt::InvalidOperationException>(mrt::Str(message.c_str())));
        }

        // What a failed restore puts back.
        struct DirectorSnapshot
        {
            // References, not deep copies: putting them back returns the very objects the game
            // held before. This works for fields that LoadState replaces by assignment. A field
            // newly assigned there needs its counterpart here, in the constructor and in PutBack.
            mrt::Ref<Company> company;
            mrt::Ref<EngineProject> engine;
            mrt::Ref<ResearchItem> labA, labB, current;
            mrt::Ref<ResearchState::ResearchItems> research, pending;
            mrt::Ref<mrt::Object> contract, firstJob, secondJob, activity;
            mrt::Ref<DecisionState> decision;
            mrt::Ref<UiState> ui;
            mrt::Ref<GameRunInfo> runInfo;
            double elapsed = 0, speed = 1, savedSpeed = 1;
            bool pausedByGame = false, pausedByInterface = false;
            int32_t step = 0, staffActions = 0;

            // Reads everything at construction, so the snapshot has to be built before
            // ResetPerGameValues or the first assignment of a load.
            explicit DirectorSnapshot(const DirectorSaving::Records& records)
                : company(records.services.Company), engine(records.research.EngineInDevelopment), labA(records.labs.LabProjectA), labB(records.labs.LabProjectB), current(records.creation.CurrentDevelopmentItem),
                  research(records.research.ActiveResearch), pending(records.creation.PendingDevelopmentItems), contract(records.contracts.ActiveContract), firstJob(records.run.firstJob),
                  secondJob(records.run.secondJob), activity(records.run.runningActivity), decision(records.run.DecisionState), ui(records.run.UiState), runInfo(records.run.RunInfo),
                  elapsed(records.clock.ElapsedGameMs), speed(records.clock.GameSpeed), savedSpeed(records.clock.SavedGameSpeed), pausedByGame(records.clock.IsPausedByGame),
                  pausedByInterface(records.clock.IsPausedByInterface), step(records.creation.CreationStep), staffActions(records.creation.RunningStaffActions)
            {
            }

            // The records are const and still written through: they only refer to state held
            // elsewhere, so each assignment reaches the running game. Keep this list in step with
            // the constructor's, since a field missing here would keep the loaded game's value
            // after a failed restore.
            void PutBack(const DirectorSaving::Records& records) const
            {
                records.services.Company = company;
                records.research.EngineInDevelopment = engine;
                records.labs.LabProjectA = labA;
                records.labs.LabProjectB = labB;
                records.creation.CurrentDevelopmentItem = current;
                records.research.ActiveResearch = research;
                records.creation.PendingDevelopmentItems = pending;
                records.contracts.ActiveContract = contract;
                records.run.firstJob = firstJob;
                records.run.secondJob = secondJob;
                records.run.runningActivity = activity;
                records.run.DecisionState = decision;
                records.run.UiState = ui;
                records.run.RunInfo = runInfo;
                records.clock.ElapsedGameMs = elapsed;
                records.clock.GameSpeed = speed;
                records.clock.SavedGameSpeed = savedSpeed;
                records.clock.IsPausedByGame = pausedByGame;
                records.clock.IsPausedByInterface = pausedByInterface;
                records.creation.CreationStep = step;
                records.creation.RunningStaffActions = staffActions;
            }
        };

        mrt::Ref<ResearchItem> FromPendingRecord(const PendingItemRecord& r)
        {
            // Builds a full work item from the shorter form in which pending items are saved;
            // fields the record doesn't carry keep the defaults of a new ResearchItem.
            auto item = mrt::New<ResearchItem>();
            item->Id = r.Id;
            item->LastWorkMs = r.LastWorkMs;
            item->Progress = r.Progress;
            item->Kind = r.Kind;
            item->Assignee = r.Assignee;
            // A 0 in the record means no override: the new item then keeps its own default instead
            // of being given a duration of zero.
            if (r.DurationOverride != 0)
                item->DurationOverride = r.DurationOverride;
            return item;
        }

        // Saves made while a hire started in the work state of his desk's
        // number keep him there with no such work to do (no game, research,
        // engine or contract for it), so he never worked: he takes up idle,
        // as a hire does now, and the next update finds him work.
        void RepairHiresAtTheirDesksWork(const DirectorSaving::Records& records)
        {
            // Reads the project, the engine, the contract and each member's assigned item, so it
            // must run after LoadState has set all of them. Run earlier, it would find no work
            // anywhere and send busy staff idle.
            if (!records.services.Company || !records.services.Company->staff)
                return;
            for (const mrt::Ref<Character>& member : *records.services.Company->staff)
            {
                // Only a member whose work state has the same number as his seat is looked at. One
                // who works in a state other than his seat's was put there by something else and
                // keeps it.
                if (!member || member->state == StaffState::Idle || member->state != member->seat)
                    continue;
                // Starts as true so that a state not listed below is left alone.
                bool workThere = true;
                switch (member->state)
                {
                    case StaffState::Developing: workThere = static_cast<bool>(records.services.Company->currentProject); break;
                    // Research is tied to the member himself, not to the company: it counts as
                    // present only if LoadState linked one of the active research runs to him, or
                    // he already carried an item.
                    case StaffState::Researching: workThere = static_cast<bool>(member->assignedItem); break;
                    case StaffState::EngineWork: workThere = static_cast<bool>(records.research.EngineInDevelopment); break;
                    case StaffState::ContractWork: workThere = static_cast<bool>(records.contracts.ActiveContract); break;
                    // No work belongs to this state, so a member found in it at the seat of the
                    // same number goes idle every time.
                    case StaffState::Reserved: workThere = false; break;
                    default: break;
                }
                // For example, a member in EngineWork at the seat of that number stays if an
                // engine is in development and turns Idle if there is none.
                if (!workThere)
                    member->state = StaffState::Idle;
            }
        }

        // Each first page of a multi-page notice leads to the pages after it.
        void LinkPages(const mrt::Ref<Company::Notifications>& queue)
        {
            if (!queue)
                return;
            // The last notice seen, null until the first one. A page that opens the queue without
            // being a first page therefore has nothing to hang from and stays unlinked.
            mrt::Ref<Notification> previous;
            for (const mrt::Ref<Notification>& n : *queue)
            {
                if (!n)
                    continue;
                // The queue order alone decides the links. With first page A1, then A2 and A3,
                // then first page B1, the result is A1 to A2 to A3, while A3 ends its chain
                // because B1 starts a new one.
                if (!n->isFirstPage && previous)
                    previous->next = n;
                // Cleared before the following notice is looked at, which sets it again if that is
                // a further page. Whatever link the notice came with is dropped, so the last page
                // of a chain ends in null.
                n->next = nullptr;
                previous = n;
            }
        }
    }

    // The loading the screens hold: the director weakly, so a screen that
    // outlives it loads nothing.
    class DirectorGameLoading final : public IGameLoading
    {
        MRT_CLASS(DirectorGameLoading, IGameLoading)
    public:
        mrt::WeakRef<IGameSession> owner;
        // A plain pointer that keeps nothing alive. Use it only while the locked owner is held, as
        // both methods below do.
        DirectorSaving* area = nullptr;
        void LoadSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void(mrt::Ref<mrt::String>)> onError) override
        {
            // The locked reference lasts for the whole call, so the director can't go away in the
            // middle of it. The load gets no completion callback and is not immediate, so it takes
            // the overlay and the delay.
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->LoadGame(slot, {}, onError, false);
        }
        void LoadTitle() override
        {
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->ReturnToTitle();
        }
    };

    mrt::Ref<IGameLoading> DirectorSaving::GetGameLoading() { return AreaLinkIn<DirectorGameLoading>(m_GameLoading, director, this); }

    // DirectorGameLoading is defined in this source alone, so its registration has to stand here
    // as well.
    void RegisterDirectorSavingClasses(mrt::Assembly& a)
    {
        a.Register<IGameLoading>("Game", "IGameLoading").Abstract();
        a.Register<DirectorGameLoading>("Game", "DirectorGameLoading");
        RegisterAutoSaveLinkClasses(a);
    }

    // Clears the old game's pending work, pauses, waits, then reads the slot and passes the text
    // through ReadRecord and LoadRecord. With immediate set, both the overlay and the wait are
    // left out. onDone runs once the office is shown and its state reapplied; a failure goes to
    // onError instead.
    void DirectorSaving::LoadGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, LoadError onError, bool immediate)
    {
        if (!immediate && records.services.GameUiController)
        {
            records.services.GameUiController->ShowOverlayThen({});
            // A refused load leaves the game as it was: the cover it went
            // behind comes down before the caller answers.
            onError = [self = mrt::Ref<IGameSession>(&director), this, onError](mrt::Ref<mrt::String> message) {
                if (records.services.GameUiController)
                    records.services.GameUiController->HideOverlayThen({});
                // This is the caller's own handler: the capture copied it before the assignment
                // replaced the variable, so the wrapper doesn't call itself.
                if (onError)
                    onError(message);
            };
        }
        // Nothing of the game left behind may run in the loaded one: its
        // tweens and the answer its screens wait for.
        if (records.services.TimeScheduler)
            records.services.TimeScheduler->ResetAll();
        if (records.services.GameUiController)
            records.services.GameUiController->DropPendingCallback();
        // Holds the game still during the wait and the read. After a successful load ReapplyState
        // sets the clock again from the restored pause flags.
        areas.clock->PauseGame(true);
        // The load can run long after this method has returned, and its callbacks use this. Each
        // of them carries self so that the director is still there when they run.
        const mrt::Ref<IGameSession> self(&director);
        auto load = [self, this, slot, onDone, onError] {
            records.services.Saves->LoadSlot(
                slot,
                [self, this, onDone, onError](mrt::Ref<mrt::String> text, int32_t) {
                    // A null record has already been logged and passed to onError by ReadRecord,
                    // so nothing more is reported here.
                    if (const mrt::Ref<DirectorRecord> record = ReadRecord(text, false, onError))
                        LoadRecord(record, onDone, onError);
                },
                [self, this, onError](mrt::Ref<mrt::String> message) {
                    // The log line needs a string to append, so a null message becomes an empty
                    // one; the caller still gets the message as it came.
                    records.services.Log->Error(mrt::Str(kSlotReadFailed) + (message ? message : mrt::String::Empty()));
                    if (onError)
                        onError(message);
                },
                0, false);
        };
        // Without a Ui there is nothing to run the waiting routine on, so the load starts at once,
        // as an immediate one does.
        if (immediate || !records.services.Ui)
            load();
        else
            records.services.Ui->StartRoutine(mrt::Ref<mrt::IEnumerator>(mrt::New<SavingParts::DelayedRun>(kLoadDelayMs, load)));
    }

    // Gives the record or null. On null the failure has been logged and onError called, so callers
    // just stop; reporting it again would answer twice. Nothing of the running game is touched
    // here.
    mrt::Ref<DirectorRecord> DirectorSaving::ReadRecord(const mrt::Ref<mrt::String>& text, bool legacy, const LoadError& onError)
    {
        try
        {
            if (mrt::String::IsNullOrEmpty(text))
                Fail("the text is empty");
            std::vector<mrt::Ref<jsonser::JsonConverter>> converters = RecordConverters(legacy);
            converters.push_back(mrt::New<CompanyRecordReader>());
            mrt::Ref<DirectorRecord> record = jsonser::JsonConvert::DeserializeObject<DirectorRecord>(text, converters);
            if (!record)
                Fail("the text holds no saved game");
            return record;
        }
        catch (...)
        {
            // Reported to the caller as well: its callbacks would never run otherwise.
            const std::string what = SavingParts::ExceptionText(std::current_exception());
            records.services.Log->Error(mrt::Str(SavingParts::kRecordReadFailed) + mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return nullptr;
        }
    }

    // Starts from text already at hand, so there is no overlay, pause or delay. onError is lent to
    // ReadRecord first and moved on only after that has returned a record.
    void DirectorSaving::LoadFromText(const mrt::Ref<mrt::String>& text, mrt::Function<void()> onDone, LoadError onError, bool legacy)
    {
        if (const mrt::Ref<DirectorRecord> record = ReadRecord(text, legacy, onError))
            LoadRecord(record, std::move(onDone), std::move(onError));
    }

    void DirectorSaving::LoadRecord(const mrt::Ref<DirectorRecord>& record, mrt::Function<void()> onDone, LoadError onError)
    {
        const mrt::Ref<IGameSession> self(&director);
        // The office switch is passed as LoadState's completion, so it starts only when the state
        // is fully applied; a refused record never unloads the current office's assets. The
        // caller's onDone travels on through ShowRestoredOffice to the end of ReapplyState.
        LoadState(
            record, [self, this, onDone] { SwitchOfficeResources(onDone); }, std::move(onError));
    }

    void DirectorSaving::LoadState(const mrt::Ref<DirectorRecord>& r, mrt::Function<void()> onDone, LoadError onError)
    {
        // A newer format than this game writes would be misread: refuse it before anything changes.
        if (r && r->formatVersion.hasValue && r->formatVersion.Value() > SavingState::kRecordVersion)
        {
            const std::string what = SavingState::kNewerRecordError + std::to_string(r->formatVersion.Value());
            records.services.Log->Error(mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        // Taken after the version check, which changes nothing, and before the try, so that the
        // catch block can reach it.
        const DirectorSnapshot before(records);
        try
        {
            // A null record passes the version check above and is refused here, which gives it the
            // same log line and onError call as other failures.
            if (!r)
                Fail("no saved game");
            if (records.services.OneTimeLog)
                records.services.OneTimeLog->Report(r, mrt::Str(kLoadedEvent));
            // From here on the running game is changed, so every refusal below depends on the
            // snapshot to bring it back.
            SavingParts::ResetPerGameValues(records);
            // An older or missing version is only noted and the load goes on; a newer one has
            // already been turned away.
            if (!r->formatVersion.hasValue || r->formatVersion.Value() != SavingState::kRecordVersion)
                records.services.Log->Error(mrt::Str(kOldVersion) + mrt::Str(r->formatVersion.hasValue ? std::to_string(r->formatVersion.Value()).c_str() : "none") +
                           mrt::Str(kOldVersionTail));
            if (!r->company)
                Fail("the saved game holds no company");
            // The clock gives the company's week: a time no game reaches
            // would give a week no game holds.
            if (!(r->elapsed >= 0 && r->elapsed / ClockState::kWeekMs <= Game::kMaxSavedWeek))
            {
                // The test is written as a negated range so that NaN lands here too: every
                // comparison with NaN is false. An infinite time fails the upper bound.
                char value[32];
                std::snprintf(value, sizeof value, "%g", r->elapsed);
                Fail(std::string("the saved game's elapsed time (elapsed) is not a time of a game: ") + value);
            }
            // Every tick sets the company's week from the clock: a clock more
            // than a week behind it would play the weeks between again once
            // the game goes on (their sales, releases and news).
            if (std::isfinite(r->company->week) && r->company->week - r->elapsed / ClockState::kWeekMs > 1.0)
            {
                // With the company at week 10, a clock at week 8.5 is refused (1.5 behind) and one
                // at week 9 passes (exactly 1). A clock ahead of the company passes as well, and a
                // company week that isn't finite skips this comparison.
                char value[80];
                std::snprintf(value, sizeof value, "%g (week %g) for the company's week %g", r->elapsed, r->elapsed / ClockState::kWeekMs,
                              r->company->week);
                Fail(std::string("the saved game's elapsed time (elapsed) is behind the company's week: ") + value);
            }
            // The clock runs at the saved speed once resumed: a speed of 0
            // there would stop the game for good, one below 0 run it back.
            if (!(r->speed >= 0 && r->speed <= ClockState::kMaxSavedSpeed) || !(r->savedSpeed > 0 && r->savedSpeed <= ClockState::kMaxSavedSpeed))
            {
                // The two limits differ at zero: speed 0 with savedSpeed 1 is accepted, speed 1
                // with savedSpeed 0 is not. NaN in either is refused.
                char value[80];
                std::snprintf(value, sizeof value, "speed %g, savedSpeed %g", r->speed, r->savedSpeed);
                Fail(std::string("the saved game's speeds are not speeds of a game (speed 0 .. 100, savedSpeed above 0 .. 100): ") + value);
            }
            // An area's experience is levelled: no game earns a negative or endless one.
            if (r->areaValues)
                for (const mrt::Ref<AreaValueRecord>& v : *r->areaValues)
                    if (v && v->experience.HasValue() && !(v->experience.Value() >= 0 && std::isfinite(v->experience.Value())))
                    {
                        // Reached for a negative, infinite or NaN experience. Zero is accepted,
                        // and an entry without an experience isn't tested.
                        char value[64];
                        std::snprintf(value, sizeof value, "%g", v->experience.Value());
                        Fail("the saved experience of the area '" + (v->id ? v->id->ToUtf8() : std::string()) + "' is not an experience (0 or more): " + value);
                    }
            // The creation steps of a development under way show that
            // development's project as soon as the office is back.
            if (r->creationStep >= 4 && r->creationStep <= 6 && !r->company->currentProject)
                Fail("the saved game is developing a game (creationStep " + std::to_string(r->creationStep) +
                     ") but holds no project in development (currentProject)");
            // Set after the checks and left on when this method ends: ReapplyState reads it to
            // decide whether a game in step 6 needs its finish notice scheduled, and clears it
            // when done. The catch block clears it on failure.
            records.saving.IsRestoring = true;

            records.clock.ElapsedGameMs = r->elapsed;
            records.clock.IsPausedByGame = r->pausedByGame;
            records.clock.GameSpeed = r->speed;
            records.clock.SavedGameSpeed = r->savedSpeed;
            // Not taken from the record: with the flag off, ReapplyState calls ResumeGame(true),
            // the counterpart of the pause LoadGame made.
            records.clock.IsPausedByInterface = false;

            // The new company is wired up and put in place before it is filled. If FromSaveData
            // throws, a half-filled company stands in the records until PutBack replaces it.
            mrt::Ref<Game::Company> company = SavingParts::MakeCompany(records.services.Container);
            company->director = mrt::Ref<IGameSession>(&director);
            company->eventDefinitions = records.services.EventNotices;
            company->messageCatalog = records.services.CatalogNotices;
            records.services.Company = company;
            company->FromSaveData(r->company);
            // Needs the queue that FromSaveData has just filled.
            LinkPages(company->notificationQueue);

            records.creation.CreationStep = r->creationStep;
            // A record without runs gives an empty list, never null, because the loop below
            // dereferences it.
            records.research.ActiveResearch = r->researchRuns ? r->researchRuns : mrt::New<ResearchItems>();
            for (const mrt::Ref<ResearchItem>& run : *records.research.ActiveResearch)
            {
                if (!run || !company->staff)
                    continue;
                // In a saved run the linked item is the id of the staff member working on it. The
                // member gets the run object itself, so both share one progress. This has to come
                // before the repair of the hires, which sends a researching member without an item
                // idle.
                const mrt::Ref<mrt::String> linked = mrt::Cast<mrt::String>(run->LinkedItem);
                for (const mrt::Ref<Character>& member : *company->staff)
                    if (member && linked && mrt::String::Equals(member->id, linked))
                        member->assignedItem = run;
            }
            records.research.EngineInDevelopment = r->engine;
            records.labs.LabProjectA = r->labProjectA;
            records.labs.LabProjectB = r->labProjectB;
            records.contracts.ActiveContract = r->contract;
            records.run.UiState = r->interfaceState ? r->interfaceState : mrt::New<Game::UiState>();
            records.creation.RunningStaffActions = r->staffActions;
            RepairHiresAtTheirDesksWork(records);
            records.run.RunInfo = r->runInfo ? r->runInfo : mrt::New<GameRunInfo>();

            if (r->areaValues && records.services.ItemCatalog)
                for (const mrt::Ref<AreaValueRecord>& v : *r->areaValues)
                    if (v)
                        if (const mrt::Ref<ConfigurationItem> area = records.services.ItemCatalog->FindItem(v->id))
                        {
                            // Written into the catalog's own item. An id the catalog doesn't know
                            // is skipped, and a record without an experience leaves the item's
                            // present one.
                            area->Rating = v->rating;
                            area->GameValue = v->value;
                            if (v->experience.HasValue())
                                area->experience = v->experience.Value();
                        }

            records.creation.CurrentDevelopmentItem = r->currentItem;
            if (r->pendingItems)
            {
                // An empty saved list stays an empty list and a missing one becomes null; the two
                // cases are kept apart.
                records.creation.PendingDevelopmentItems = mrt::New<ResearchItems>();
                for (const mrt::Ref<PendingItemRecord>& p : *r->pendingItems)
                    if (p)
                        records.creation.PendingDevelopmentItems->Add(FromPendingRecord(*p));
            }
            else
                records.creation.PendingDevelopmentItems = nullptr;
            records.run.firstJob = r->firstJob;
            records.run.secondJob = r->secondJob;
            records.run.runningActivity = r->runningActivity;
            records.run.DecisionState = r->decisionState;

            // Drawn anew on each load, not read from the record. Without a generator of its own
            // the saving falls back on the loaded company's.
            records.saving.GameRandomValue = records.saving.Rng ? records.saving.Rng->NextDouble() : company->NextRandom();
            if (records.services.OneTimeLog)
                records.services.OneTimeLog->Report(r, mrt::Str(kRestoredEvent));
        }
        catch (...)
        {
            // The game must not idle half-loaded: the previous state comes back.
            const std::string what = SavingParts::ExceptionText(std::current_exception());
            // The old state is back before onError runs, so a handler that looks at the game sees
            // the one from before the load.
            before.PutBack(records);
            records.saving.IsRestoring = false;
            records.services.Log->Error(mrt::Str(kRestoreFailed) + mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        // Outside the try: an exception from onDone neither brings the old state back nor reaches
        // onError. When called from LoadRecord, onDone may only start loading assets, so AfterLoad
        // can run before the office is shown.
        if (onDone)
            onDone();
        // Then what the screens asked to follow a load.
        if (records.services.Ui && records.services.Ui->AfterLoad)
            records.services.Ui->AfterLoad();
    }
}
