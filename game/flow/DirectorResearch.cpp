// Research runs, trainings and the custom engine under construction: the
// director's work beside the development of games.
#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/AreaLink.h"
#include "game/flow/ResearchRuns.h"


#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Injection/Container.h"
#include "game/flow/UiFacade.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {

        // Matches by Id rather than by reference, so a separate object with the same Id counts as
        // known. The list is dereferenced unchecked; FinishEngineDevelopment creates it before
        // asking.
        bool KnowsPart(const mrt::Ref<ResearchState::ResearchItems>& known, const ResearchItem& part)
        {
            for (const mrt::Ref<ResearchItem>& item : *known)
                if (item && mrt::String::Equals(item->Id, part.Id))
                    return true;
            return false;
        }

        // Builds a log line; a null id becomes "(none)", so an error about a missing id can still
        // be written.
        mrt::Ref<mrt::String> Concat(const char* a, const mrt::Ref<mrt::String>& b)
        {
            return mrt::String::FromUtf8(std::string(a) + (b ? b->ToUtf8() : std::string("(none)")));
        }

        // The note the translators see on the texts of finished research.
        constexpr const char16_t* kResearchNote = u"research finished";

        mrt::Ref<mrt::String> Noted(const char16_t* key) { return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(kResearchNote)); }

        // The localized prefix, then the already localized text.
        mrt::Ref<mrt::String> Spoken(const char16_t* prefix, const mrt::Ref<mrt::String>& text)
        {
            return mrt::String::Concat(mrt::String::Concat(Noted(prefix), mrt::Str(u" ")), text);
        }

        // A run is a fresh object, so its progress and assignee do not touch the catalogue's item.
        // The copied Id is the way back: completion looks up the topic item, catalogue item,
        // training or staff action by it. The duration is left to the caller, because
        // StartResearch resolves it while the other two starters copy the override as it stands.
        mrt::Ref<ResearchItem> NewRun(const ResearchItem& item, const mrt::Ref<mrt::String>& kind)
        {
            mrt::Ref<ResearchItem> run = mrt::New<ResearchItem>();
            run->Id = item.Id;
            run->Name = item.Name;
            run->Kind = kind;
            run->Progress = 0;
            run->CarryFlag = item.CarryFlag;
            run->IsTraining = item.IsTraining;
            // A staff action's run carries its steps.
            run->CompletionStep = item.CompletionStep;
            run->ProgressStep = item.ProgressStep;
            // What the order page ordered (none on every other item).
            run->Order = item.Order;
            return run;
        }

        // Two kinds count as trainings. CompleteResearch also accepts a run whose IsTraining flag
        // is set, which covers a training started under another kind.
        bool IsTrainingKind(const mrt::Ref<mrt::String>& kind)
        {
            return mrt::String::Equals(kind, mrt::Str(ResearchState::kTrainingKind)) ||
                   mrt::String::Equals(kind, mrt::Str(ResearchState::kCourseTrainingKind));
        }
    }

    // Looks the run up by the member's id, not through his assignedItem, so the list of active
    // runs decides. The first match is enough because AssignResearcher ends a member's earlier run
    // before giving him a new one. A null character or a missing list gives null.
    mrt::Ref<ResearchItem> DirectorResearch::FindRunOf(Character* character) const
    {
        if (!character || !state.ActiveResearch)
            return nullptr;
        for (const mrt::Ref<ResearchItem>& run : *state.ActiveResearch)
            if (run && run->Assignee && mrt::String::Equals(run->Assignee, character->id))
                return run;
        return nullptr;
    }

    // Takes the points and the money without comparing them to what the company has, so whoever
    // starts the research decides beforehand whether it can be afforded.
    void DirectorResearch::PayResearch(ResearchItem* item)
    {
        if (!item || !services.Company)
            return;
        services.Company->researchPoints -= item->get_ResearchPointCost();
        const double cost = item->get_ResearchCost();
        // An item without a price makes no cash entry at all, instead of an entry of zero under
        // its name.
        if (cost != 0)
            services.Company->AdjustCash(-cost, item->Name);
    }

    // Charges first, then builds the run and hands it to the member selected in the interface, so
    // the selection must be set before the call.
    void DirectorResearch::StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind)
    {
        if (!item)
            return;
        PayResearch(item.Get());
        mrt::Ref<ResearchItem> run = NewRun(*item, kind);
        // The duration is worked out once, at the start, and stored as the run's own override; the
        // run no longer depends on the item for it.
        run->DurationOverride = item->get_Duration();
        run->CarryValue = item->CarryValue;
        RunResearch(run);
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kResearchStartedEvent));
    }

    // All topics share one catalogue item, which supplies the price and duration. The run's Id is
    // therefore the same for every topic, and TargetId alone tells CompleteResearch which topic
    // was researched.
    void DirectorResearch::StartTopicResearch(const mrt::Ref<mrt::String>& topicId)
    {
        // Called for its effect: it fills TopicResearchItem from the data registry if nothing has
        // set it yet.
        GetTopicResearchItem();
        if (!TopicResearchItem)
        {
            if (services.Log)
                services.Log->ErrorCategory8(Concat("GameDirector: there is no topic-research item for the topic ", topicId));
            return;
        }
        PayResearch(TopicResearchItem.Get());
        mrt::Ref<ResearchItem> run = NewRun(*TopicResearchItem, mrt::Str(ResearchState::kTopicResearchKind));
        run->CarryFlag = false;
        run->TargetId = topicId;
        run->DurationOverride = TopicResearchItem->DurationOverride;
        RunResearch(run);
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kResearchStartedEvent));
    }

    // Unlike StartResearch, this neither charges the company nor reports a started event, and it
    // copies the raw duration override instead of the computed duration.
    void DirectorResearch::StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind)
    {
        if (!item)
            return;
        mrt::Ref<ResearchItem> run = NewRun(*item, kind);
        run->DurationOverride = item->DurationOverride;
        RunResearch(run);
    }

    void DirectorResearch::RunResearch(const mrt::Ref<ResearchItem>& run)
    {
        if (!state.ActiveResearch)
            state.ActiveResearch = mrt::New<ResearchItems>();
        // The run joins the list before it has an assignee, so the search for the member's
        // previous run in AssignResearcher cannot find this new one by mistake.
        state.ActiveResearch->Add(run);
        AssignResearcher(run);
    }

    void DirectorResearch::AssignResearcher(const mrt::Ref<ResearchItem>& run)
    {
        // The researcher is the character selected in the interface state. A missing company,
        // interface state, selection or character all lead to the same unassigned outcome.
        mrt::Ref<Character> c;
        if (services.Company && runState.UiState && runState.UiState->SelectedCharacterId)
            c = services.Company->FindCharacterById(runState.UiState->SelectedCharacterId);
        if (!c)
        {
            // The run stays unassigned: nothing advances it.
            if (services.Log)
                services.Log->ErrorCategory8(Concat(ResearchState::kNoResearcherError, run ? run->Id : nullptr));
            return;
        }
        // A member works one run at a time: a run that loses its member to a
        // new one ends with it, or a staff action left behind would hold the
        // development's next step for good.
        if (const mrt::Ref<ResearchItem> previous = FindRunOf(c.Get()); previous && previous.Get() != run.Get())
        {
            if (services.Log)
                services.Log->ErrorCategory8(Concat(ResearchState::kReplacedRunError, previous->Id));
            // The old run is dropped with its progress, not completed: no completion step,
            // announcement or reward follows. It has to go before the new run gets its assignee,
            // or FindRunOf would find two runs for one member.
            EndRun(previous);
        }
        c->SetWorking();
        // Set after SetWorking so that the member ends up as researching, whatever state that call
        // left him in.
        c->state = StaffState::Researching;
        // From here on FindRunOf can find the run; progress, completion and ending all go through
        // that lookup.
        run->Assignee = c->id;
        // What a load links the member to his run again by.
        run->LinkedItem = c->id;
        c->assignedItem = run;
        c->stageWork = nullptr;
        // Counterpart of StaffActionEnded in EndRun. Both sides use the same test on the run's Id,
        // which keeps starts and ends paired.
        if (IsStaffActionRun(*run))
            creation.StaffActionStarted();
        // The run is fully set up by now; without views only the progress display and the symbol
        // are left out.
        if (!services.Views)
            return;
        // The member's view shows the run's progress over him from its start.
        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(services.Views->FindOrCreateView(c.Get(), true)))
            view->ShowItemProgress();
        const mrt::Ref<ISymbolBubble> bubble = services.Views->GetSymbolBubble(c.Get());
        // A bubble already showing symbol 1 keeps it. Otherwise a run without CarryFlag, such as
        // topic research, gets 2; one with it, such as a training offer, gets 3, or 7 for the
        // quiet training.
        if (bubble && bubble->GetSymbol() != 1)
        {
            if (!run->CarryFlag)
                bubble->SetSymbol(2);
            else
                bubble->SetSymbol(mrt::String::Equals(run->Id, mrt::Str(ResearchState::kQuietTrainingId)) ? 7 : 3);
        }
    }

    namespace
    {
        // A staff action's steps are code, not data: a run read from a save
        // takes them again from the catalogue's action of its id.
        void GiveStepsBack(ResearchItem& run, StaffActionCatalog* catalog)
        {
            // A run that still has either step is left alone, so calling this on every progress
            // report neither repeats the catalogue search for it nor overwrites what NewRun
            // copied.
            if (run.CompletionStep || run.ProgressStep || !catalog)
                return;
            if (const mrt::Ref<ResearchItem> action = catalog->FindAction(run.Id))
            {
                run.CompletionStep = action->CompletionStep;
                run.ProgressStep = action->ProgressStep;
            }
        }
    }

    // Decides by the Id's presence in the catalogue, not by the steps on the run, so it also holds
    // for a run read from a save before its steps are given back. Without a catalogue no run
    // counts as a staff action.
    bool DirectorResearch::IsStaffActionRun(const ResearchItem& run) const
    {
        return services.StaffActions && run.Id && services.StaffActions->FindAction(run.Id);
    }

    // Takes the run off the list without touching the member; his state and assignedItem are the
    // caller's to reset. Callers pass a Ref of their own, which keeps the run alive after the list
    // lets go of it.
    void DirectorResearch::EndRun(const mrt::Ref<ResearchItem>& run)
    {
        // Remove reports whether the run was listed, so ending the same run twice tells the
        // creation side about a staff action's end just once.
        if (!run || !state.ActiveResearch || !state.ActiveResearch->Remove(run))
            return;
        if (IsStaffActionRun(*run))
            creation.StaffActionEnded();
    }

    // The runs the screens hold: the director weakly, so a screen that
    // outlives it reaches nothing.
    class DirectorResearchRuns final : public IResearchRuns
    {
        MRT_CLASS(DirectorResearchRuns, IResearchRuns)
    public:
        mrt::WeakRef<IGameSession> owner;
        // A plain pointer that keeps nothing alive. It may be followed only while the owner is
        // locked, and relies on the area living as long as its session.
        DirectorResearch* area = nullptr;
        void EndRunOf(Character& member) override
        {
            // A member without a run is no error here: the call does nothing and logs nothing,
            // unlike ResearchProgress.
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                if (const mrt::Ref<ResearchItem> run = area->FindRunOf(&member))
                    area->EndRun(run);
        }
    };

    mrt::Ref<IResearchRuns> DirectorResearch::GetResearchRuns(IGameSession& owner) { return AreaLinkIn<DirectorResearchRuns>(m_ResearchRuns, owner, this); }

    void RegisterDirectorResearchClasses(mrt::Assembly& a)
    {
        a.Register<IResearchRuns>("Game", "IResearchRuns").Abstract();
        a.Register<DirectorResearchRuns>("Game", "DirectorResearchRuns");
    }

    // The amount is a share of the whole run, with 1 as finished. A member who reports progress
    // without a run is taken off work, so he does not stay busy with nothing to do.
    void DirectorResearch::ResearchProgress(Character* character, double amount)
    {
        const mrt::Ref<ResearchItem> run = FindRunOf(character);
        if (!run)
        {
            if (services.Log)
                services.Log->ErrorCategory8(Concat(ResearchState::kNoRunError, character ? character->id : nullptr));
            if (character)
                character->ClearWorking();
            return;
        }
        // Must come before the progress step is tested, since a run from a save arrives without
        // its steps.
        GiveStepsBack(*run, services.StaffActions.Get());
        // Overshoot is cut off: 0.95 plus 0.1 becomes 1.0, which the finish test below relies on.
        run->Progress = std::clamp(run->Progress + amount, 0.0, 1.0);
        // The step receives the amount as reported, not the part left after clamping, and it also
        // runs on the report that finishes the run, before completion.
        if (run->ProgressStep)
            run->ProgressStep(character, amount);
        if (run->Progress < 1)
            return;
        // With a game or an engine in development the run is completed within this call. Otherwise
        // it stays on the list at full progress until CompleteResearch is called.
        if (creation.CurrentDevelopmentItem || state.EngineInDevelopment)
            CompleteResearch(character);
        else
            // The run completes when the member reports the end of his task.
            character->ClearWorking();
    }

    // Frees the member first, then branches: a completion step takes over entirely, a training
    // goes to CompleteTraining, and the rest is a topic, an order or a catalogue item. Those last
    // three share the event, the unlocking of new items and the save at the end.
    void DirectorResearch::CompleteResearch(Character* character)
    {
        // This local Ref keeps the run usable for the rest of the method after EndRun has taken it
        // off the list.
        const mrt::Ref<ResearchItem> run = FindRunOf(character);
        if (!run)
        {
            if (services.Log)
                services.Log->ErrorCategory8(Concat(ResearchState::kNoRunError, character ? character->id : nullptr));
            return;
        }
        GiveStepsBack(*run, services.StaffActions.Get());
        // The run's progress leaves the member's view with the run.
        if (services.Views)
            if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(services.Views->FindOrCreateView(character, true)))
                view->HideItemProgress();
        character->state = StaffState::Idle;
        EndRun(run);
        // The member is released before any completion code runs. Were this done afterwards, a
        // step that gives him a new run at once would have its assignment wiped.
        character->assignedItem = nullptr;
        if (run->CompletionStep)
        {
            // The step is the whole completion: none of the announcements, events, unlocks or
            // saves below happen for such a run.
            run->CompletionStep(character);
            return;
        }
        // A training booked as a staff action ends as a booked training does.
        if (IsTrainingKind(run->Kind) || run->IsTraining)
        {
            // CompleteTraining reports its own event, unlocks items and saves, so falling through
            // would do these twice.
            CompleteTraining(character, run);
            return;
        }
        // Tells the player in one of two ways. From office level 2 the member says it in a speech
        // bubble, and the type and icon go unused; at level 1 a notification with both is
        // scheduled.
        const auto announce = [&](const mrt::Ref<mrt::String>& text, int32_t type, const mrt::Ref<mrt::String>& icon = nullptr)
        {
            if (services.Company->officeLevel >= 2)
            {
                const mrt::Ref<ICharacterView> view =
                    services.Views ? mrt::As<ICharacterView>(services.Views->FindOrCreateView(character, false)) : nullptr;
                if (view)
                    view->ShowSpeech(Spoken(ResearchState::kResearchFinishedPrefix, text),
                                           services.GameConfig ? services.GameConfig->SpeechBubbleSeconds : 2.0);
                // Heard only while the camera stands in the main office.
                const mrt::Nullable<int32_t> stop = services.Company->progress ? services.Company->progress->CameraStop : mrt::Nullable<int32_t>();
                // A camera stop without a value counts as not being in the main office, so a
                // company without progress data hears nothing.
                if (services.Sound && stop.HasValue() && stop.Value() == 1)
                    services.Sound->Play(mrt::Str(ResearchState::kResearchSound), 0.3, 0);
                return;
            }
            mrt::Ref<Notification> notice = mrt::New<Notification>(
                LocalText::Lookup(mrt::Str(ResearchState::kResearchFinishedHeader), mrt::Str(kResearchNote)),
                LocalText::Format(LocalText::Lookup(mrt::Str(ResearchState::kResearchFinishedText)), {text}));
            notice->type = type;
            notice->icon = icon;
            notice->sound = mrt::Str(ResearchState::kResearchSound);
            notice->soundVolume = 0.3;
            // The list may not exist until something is scheduled, so it is created on first use.
            if (!services.Company->scheduledNotifications)
                services.Company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
            services.Company->scheduledNotifications->Add(notice);
        };
        // The call on the left fills TopicResearchItem before the right side reads its Id. This
        // matters when a run from a save completes before any topic research was started in the
        // session.
        if (GetTopicResearchItem() && mrt::String::Equals(run->Id, TopicResearchItem->Id))
        {
            mrt::Ref<Topic> topic;
            // The topic list set on the director, else the data registry's.
            const mrt::Ref<GameDataRegistry> catalog = mrt::As<GameDataRegistry>(services.TopicCatalog);
            // A catalogue of another type yields null from the cast and falls back to the
            // registry. The loop does not stop at a match, so among topics with the same id the
            // last one wins.
            if (const mrt::Ref<GameDataRegistry> data = catalog ? catalog : mrt::Ref<GameDataRegistry>(services.DataRegistry); data && data->topics)
                for (const mrt::Ref<Topic>& t : *data->topics)
                    if (t && mrt::String::Equals(t->id, run->TargetId))
                        topic = t;
            if (!topic)
            {
                if (services.Log)
                    services.Log->ErrorCategory8(Concat(ResearchState::kUnknownResearchError, run->Id));
            }
            else
            {
                // The notice shows the found topic's picture.
                announce(topic->get_DisplayName(), NotificationType::TopicResearched, GameConfig::TopicIconName(topic->id));
                // A researched topic is recorded as a known item holding its id; the topic object
                // itself stays in the catalogue.
                mrt::Ref<KnownItem> known = mrt::New<KnownItem>();
                known->id = topic->id;
                if (!services.Company->knownItems)
                    services.Company->knownItems = mrt::New<mrt::List<mrt::Ref<KnownItem>>>();
                services.Company->knownItems->Add(known);
            }
        }
        else if (run->Order)
        {
            // An order of the research order page: no item of the catalogue;
            // its tier counts as completed for the page's next list.
            if (services.Company->progress)
                services.Company->progress->SetResearchOrderTier(run->Order->Tier, true);
            // The order's name is shown as it stands, whereas a catalogue item's name is a text
            // key that is localized first.
            announce(run->Name, NotificationType::ItemResearched);
        }
        else
        {
            // The run is only a copy, so the original is fetched by Id from the company's
            // available research. It is the original that moves to the researched list and carries
            // the completion action.
            mrt::Ref<ResearchItem> item;
            if (services.Company->availableResearch)
                for (const mrt::Ref<ResearchItem>& candidate : *services.Company->availableResearch)
                    if (candidate && mrt::String::Equals(candidate->Id, run->Id))
                    {
                        item = candidate;
                        // Leaving the loop here lets the list be changed below without an
                        // iteration still running over it.
                        break;
                    }
            if (!item)
            {
                if (services.Log)
                    services.Log->ErrorCategory8(Concat(ResearchState::kUnknownResearchError, run->Id));
            }
            else
            {
                services.Company->availableResearch->Remove(item);
                if (!services.Company->researched)
                    services.Company->researched = mrt::New<ResearchItems>();
                services.Company->researched->Add(item);
                // Tested right after adding, so a count of one means this was the company's first
                // entry; a third finished item gives three and sends nothing.
                if (services.Company->researched->Count() == 1 && services.Analytics)
                {
                    auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
                    parameters->Set(mrt::Str(u"id"), item->Id);
                    services.Analytics->Send(mrt::Str(ResearchState::kFirstResearchEvent), parameters);
                }
                announce(StaticHelpers::LocaGet(item->Name), NotificationType::ItemResearched);
                // Compared by reference, which works because item is the original and not the
                // run's copy. The engine hint item takes precedence: it shows its own hint even if
                // it has engine effort, and hint 15 is left for other items with effort.
                if (services.Tutorial && services.DataRegistry && item.Get() == services.DataRegistry->GetEngineHintItem().Get())
                    services.Tutorial->ShowHintNumber(TutorialController::kEngineUnlockHint);
                else if (services.Tutorial && ResearchState::GetEngineEffort(item.Get()) != 0)
                    services.Tutorial->ShowHintNumber(15);
                // Called once the item is in the researched list, so the action finds the company
                // with the research already counted.
                if (item->OnCompleted)
                    item->OnCompleted(services.Company.Get());
                else if (services.Log)
                    services.Log->Warning(Concat("GameDirector: the research has no completion action: ", item->Id));
            }
        }
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kResearchCompletedEvent));
        // Runs after the lists and the completion action have changed the company, so the
        // unlocking works on the new state, and before the save, so the save includes what it
        // unlocked.
        if (services.DataRegistry)
            services.DataRegistry->UnlockNewResearchItems(services.Company.Get());
        // Finished work is kept at once (a director without a save store keeps nothing).
        if (services.Saves)
            areas.saving->AutoSave();
    }

    // Gathers the offer from four sources in a fixed order: the registry's permanent items, the
    // extra ids, researched items of level 0, and the parts of finished engines. The result is a
    // new list, so callers may change it freely.
    mrt::Ref<DirectorResearch::ResearchItems> DirectorResearch::GetOfferedResearchItems(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& extraIds)
    {
        auto offered = mrt::New<ResearchItems>();
        // Compares references, not Ids: two objects with the same Id are different entries here.
        const auto holds = [&](const ResearchItem* item) {
            for (const mrt::Ref<ResearchItem>& listed : *offered)
                if (listed.Get() == item)
                    return true;
            return false;
        };
        // Null items are dropped for every source, which covers an extra id that finds no item.
        // Only the extra ids ask for the duplicate check; an item both permanent and named by an
        // extra id is listed once.
        const auto add = [&](const mrt::Ref<ResearchItem>& item, bool once) {
            if (item && (!once || !holds(item.Get())))
                offered->Add(item);
        };
        const mrt::Ref<Game::Company>& company = services.Company;
        // The director's registry comes first, then the company's own game data. With neither, the
        // permanent and level 0 items are skipped and the other sources still count.
        const mrt::Ref<ResearchRegistry> registry = services.DataRegistry ? services.DataRegistry : company ? company->gameData : nullptr;
        if (registry && registry->AlwaysOfferedItems)
            for (const mrt::Ref<ResearchItem>& item : *registry->AlwaysOfferedItems)
                add(item, false);
        if (extraIds && services.WeeklyProcessor)
            for (const mrt::Ref<mrt::String>& id : *extraIds)
                add(services.WeeklyProcessor->FindResearchItem(id), true);
        // An item without a level is not treated as level 0; the value must be present and zero.
        if (registry && registry->get_AllResearchItems() && company && company->researched)
            for (const mrt::Ref<ResearchItem>& item : *registry->get_AllResearchItems())
                if (item && item->Level.HasValue() && item->Level.Value() == 0 && company->researched->Contains(item))
                    add(item, false);
        if (company && company->extraResearch)
            for (const mrt::Ref<ResearchItem>& item : *company->extraResearch)
                add(item, false);
        return offered;
    }

    // Reached from CompleteResearch with the run already off the list and the member idle. An
    // unknown training id is logged and ends the method before the event, the unlocks and the
    // save.
    void DirectorResearch::CompleteTraining(Character* character, const mrt::Ref<ResearchItem>& run)
    {
        const mrt::Ref<Game::TrainingCatalog> catalog = GetTrainingCatalog();
        const mrt::Ref<TrainingDefinition> training = catalog ? catalog->FindById(run->Id) : nullptr;
        if (!training)
        {
            if (services.Log)
                services.Log->ErrorCategory8(Concat("GameDirector: there is no training ", run->Id));
            return;
        }
        // The training is on the member's record, with the game time, before its completion action
        // runs, so the action sees it as done.
        character->RecordTraining(training, clock.ElapsedGameMs);
        if (training->completionAction)
            training->completionAction(character);
        else if (services.Log)
            services.Log->Warning(Concat("GameDirector: the training has no completion action: ", run->Id));
        if (training->recorded && services.RatingService)
            services.RatingService->RecordTraining(training);
        // The quiet training skips the speech and nothing else; its record, event, unlocks and
        // save are the same as for others.
        if (!mrt::String::Equals(run->Id, mrt::Str(ResearchState::kQuietTrainingId)) && services.Views)
            if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(services.Views->FindOrCreateView(character, false)))
                view->ShowSpeech(Spoken(ResearchState::kTrainingFinishedPrefix, StaticHelpers::LocaGet(training->labelKey)),
                                       services.GameConfig ? services.GameConfig->SpeechBubbleSeconds : 2.0);
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kTrainingCompletedEvent));
        if (services.DataRegistry)
            services.DataRegistry->UnlockNewResearchItems(services.Company.Get());
        if (services.Saves)
            areas.saving->AutoSave();
        // Comes last, so the save above is made before any due notices are shown.
        areas.clock->ShowDueNotifications();
    }

    // Returns a reference to the member, so a later change of TopicResearchItem shows through it.
    // An item already set is kept; the result is null if the registry has none to give.
    const mrt::Ref<ResearchItem>& DirectorResearch::GetTopicResearchItem()
    {
        if (!TopicResearchItem && services.DataRegistry)
            TopicResearchItem = services.DataRegistry->TopicResearchItem;
        return TopicResearchItem;
    }

    // Asks the container only if it has a binding, and stores the answer in the services, so later
    // calls find it there. Callers must expect null.
    mrt::Ref<Game::TrainingCatalog> DirectorResearch::GetTrainingCatalog()
    {
        mrt::Ref<Game::TrainingCatalog> catalog = mrt::As<Game::TrainingCatalog>(services.TrainingCatalog);
        if (!catalog && services.Container && services.Container->HasBinding(mrt::TypeOf<Game::TrainingCatalog>::Get()))
        {
            catalog = services.Container->Resolve<Game::TrainingCatalog>();
            services.TrainingCatalog = catalog;
        }
        return catalog;
    }

    // Builds a new item at each call, priced from the current settings. Its Id is the training's
    // id, which is how CompleteTraining finds the definition again. An unknown training or missing
    // settings give null.
    mrt::Ref<ResearchItem> DirectorResearch::GetTrainingOffer(const mrt::Ref<mrt::String>& trainingId)
    {
        const mrt::Ref<Game::TrainingCatalog> catalog = GetTrainingCatalog();
        const mrt::Ref<TrainingDefinition> training = catalog ? catalog->FindById(trainingId) : nullptr;
        if (!training || !services.DevelopmentSettings)
            return nullptr;
        mrt::Ref<ResearchItem> offer = mrt::New<ResearchItem>();
        offer->Id = training->id;
        offer->Name = training->labelKey;
        offer->IsTraining = true;
        offer->CarryFlag = true;
        offer->ResearchPointsOverride = 0.0;
        offer->DurationOverride = services.DevelopmentSettings->TrainingDurationMs;
        // Rounded down to whole money: with a price of 2.5 per amount, a base amount of 15 gives
        // 37.5 and is offered at 37.
        offer->PriceOverride = std::floor(static_cast<double>(training->baseAmount) * services.DevelopmentSettings->TrainingPricePerAmount);
        return offer;
    }

    // False means there was no such offer and nothing was charged; true means the offer was passed
    // on to StartResearch.
    bool DirectorResearch::StartTraining(const mrt::Ref<mrt::String>& trainingId)
    {
        const mrt::Ref<ResearchItem> offer = GetTrainingOffer(trainingId);
        if (!offer)
            return false;
        StartResearch(offer, mrt::Str(ResearchState::kTrainingKind));
        return true;
    }

    // A null part has no effort. CompleteResearch also uses a value other than zero as the sign
    // that an item is an engine part.
    int32_t ResearchState::GetEngineEffort(const ResearchItem* part) { return part ? part->get_WorkAmount() : 0; }

    // Two counters start at the same effort and fall separately: this one by one for each
    // EngineTaskDone, the one behind GetEnginePointsToDeliver by the amounts passed to EngineWork.
    // Only the latter decides when the engine is finished.
    double DirectorResearch::GetEnginePointsToProduce() { return state.EngineInDevelopment ? state.EngineInDevelopment->openTasks : 0; }

    double DirectorResearch::GetEnginePointsToDeliver() { return state.EngineInDevelopment ? state.EngineInDevelopment->remainingWork : 0; }

    // One engine at a time: a call during a running engine is ignored and costs nothing. Price and
    // effort are sums over the parts, so efforts of 30 and 50 give a duration, open tasks and
    // remaining work of 80 each.
    void DirectorResearch::StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts)
    {
        if (state.EngineInDevelopment || !services.Company)
            return;
        mrt::Ref<EngineProject> engine = mrt::New<EngineProject>();
        double cost = 0;
        double effort = 0;
        if (parts)
            for (const mrt::Ref<ResearchItem>& part : *parts)
                if (part)
                {
                    cost += part->get_LevelValue();
                    effort += ResearchState::GetEngineEffort(part.Get());
                    engine->items->Add(part);
                }
        if (services.Tutorial)
            services.Tutorial->ShowHint16();
        services.Company->AdjustCash(-cost, name);
        engine->name = name;
        engine->cost = cost;
        engine->duration = effort;
        engine->openTasks = effort;
        engine->remainingWork = effort;
        engine->currentItem = engine->items->Count() > 0 ? (*engine->items)[0] : nullptr;
        // Has to be set before the display is refreshed, because the refresh reads it to choose
        // between the engine's progress and an empty display.
        state.EngineInDevelopment = engine;
        RefreshEngineDisplay();
        // Only idle members are put to work; those busy with research or trainings keep their
        // tasks.
        if (services.Company->staff)
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->state == StaffState::Idle)
                    member->SetWorking();
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kEngineStartedEvent));
    }

    void DirectorResearch::EngineWork(Character* character, int32_t amount)
    {
        EngineProject* engine = state.EngineInDevelopment.Get();
        if (!engine)
            return;
        // Stops at zero, so a last delivery larger than the rest cannot push the progress beyond
        // 1.
        engine->remainingWork = std::max(engine->remainingWork - amount, 0.0);
        // The work delivered so far. With a duration of 80 and 45 left, an amount of 5 leaves 40,
        // so 40 are done and the progress is 0.5.
        const double done = std::fabs(engine->remainingWork - engine->duration);
        engine->elapsed = done;
        // An engine of no work is done as soon as it is worked on.
        engine->progress = engine->duration > 0 ? done / engine->duration : 1.0;
        // Parts are built in list order, and the running sum of their efforts shows which one the
        // work has reached. With efforts 30 and 50 and 40 done, 30 is too little and 80 is enough,
        // so the second part is current; at exactly 30 it is still the first.
        mrt::Ref<ResearchItem> current;
        double sum = 0;
        for (const mrt::Ref<ResearchItem>& part : *engine->items)
        {
            current = part;
            sum += ResearchState::GetEngineEffort(part.Get());
            if (sum >= done)
                break;
        }
        // The member's work counts to the quality of the part being built:
        // his skill against the part's generation, slowed by a slow hand,
        // with a little luck on top while his boost runs.
        if (current && character && current->Generation.HasValue() && current->Generation.Value() != 0)
        {
            // For example, skill 4 against generation 2 gives 2. A speed skill of 0.4 makes the
            // factor 0.6, so 1.2 remains. With the boost running and a random number of 0.5,
            // another 0.2 brings it to 1.4. The check for generation zero above protects this
            // division.
            double v = character->GetSkillValue() / current->Generation.Value();
            // The factor stays between 0.5 and 1: a speed skill of 0.3 or less halves the value,
            // and 0.8 or more leaves it whole.
            v *= std::clamp(character->speedSkill + 0.2, 0.5, 1.0);
            if (character->boostActive && services.Company)
                v += services.Company->NextRandom() * 0.2 + 0.1;
            // The values collect on the part itself, one per work report, until
            // FinishEngineDevelopment averages and clears them.
            if (!current->QualityResults)
                current->QualityResults = mrt::New<mrt::List<double>>();
            current->QualityResults->Add(v);
        }
        if (current)
            engine->currentItem = current;
        RefreshEngineDisplay();
        if (engine->remainingWork > 0)
            return;
        // Beside a game in development the engine is finished at once. Otherwise its builders are
        // taken off work, and the engine stays in place at full progress until
        // FinishEngineDevelopment is called.
        if (creation.CurrentDevelopmentItem)
            FinishEngineDevelopment();
        else if (services.Company && services.Company->staff)
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->state == StaffState::EngineWork)
                    member->ClearWorking();
    }

    // Called whenever the engine starts, advances or ends. Without an engine it resets the
    // display, so the engine has to be cleared before the call that follows its completion.
    void DirectorResearch::RefreshEngineDisplay()
    {
        // The game in development keeps the display; so does a running contract.
        if (!services.Company || services.Company->currentProject || (areas.contracts && areas.contracts->GetActiveContract()))
            return;
        const mrt::Ref<UiFacade> facade = services.GetUiFacade();
        if (!facade)
            return;
        if (const mrt::Ref<EngineProject>& engine = state.EngineInDevelopment)
        {
            facade->ShowSpecialProjectMode();
            facade->SetProgress(engine->progress, true);
        }
        else
            facade->ResetHud();
        facade->RefreshCounters();
    }

    void DirectorResearch::EngineTaskDone()
    {
        if (state.EngineInDevelopment)
            state.EngineInDevelopment->openTasks -= 1;
    }

    // Turns the finished engine into a bundle in the company's list and offers its parts for later
    // use. An engine short of full progress is refused, and a second call finds no engine and does
    // nothing.
    void DirectorResearch::FinishEngineDevelopment()
    {
        // Held by its own Ref, since the director's reference is cleared further down.
        const mrt::Ref<EngineProject> engine = state.EngineInDevelopment;
        if (!engine || engine->progress < 1 || !services.Company)
            return;
        mrt::Ref<ResearchBundle> record = mrt::New<ResearchBundle>();
        for (const mrt::Ref<ResearchItem>& part : *engine->items)
        {
            if (part->QualityResults)
            {
                double total = 0;
                for (double v : *part->QualityResults)
                    total += v;
                // The mean of the collected values: 1.4 and 1.0 give 1.2. Clearing the list
                // afterwards lets the same part start afresh in a later engine; a part without a
                // list keeps the quality it had.
                part->FinalQuality = part->QualityResults->Count() > 0 ? total / part->QualityResults->Count() : 0;
                part->QualityResults = nullptr;
            }
            record->items->Add(part);
            // This total adds up the parts' generations, not the averages above: generations 2 and
            // 3 give 5.
            if (part->Generation.HasValue())
                record->qualityTotal += part->Generation.Value();
        }
        if (!services.Company->researchBundles)
            services.Company->researchBundles = mrt::New<mrt::List<mrt::Ref<ResearchBundle>>>();
        // Counted before the record is added, so numbering starts at 1 and the third bundle gets
        // 3.
        record->number = services.Company->researchBundles->Count() + 1;
        record->name = engine->name;
        record->cost = engine->cost;
        record->completedWeek = services.Company->week;
        state.EngineInDevelopment = nullptr;
        if (services.Company->staff)
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->state == StaffState::EngineWork)
                    member->state = StaffState::Idle;
        services.Company->researchBundles->Add(record);
        if (!services.Company->extraResearch)
            services.Company->extraResearch = mrt::New<ResearchItems>();
        // A part used in several engines is added once, judged by Id. GetOfferedResearchItems
        // takes its last group from this list without a duplicate check, so the check here keeps
        // that group free of repeats.
        for (const mrt::Ref<ResearchItem>& part : *record->items)
            if (!KnowsPart(services.Company->extraResearch, *part))
                services.Company->extraResearch->Add(part);
        mrt::Ref<Notification> notice = mrt::New<Notification>(
            LocalText::Lookup(mrt::Str(ResearchState::kEngineFinishedHeader), mrt::Str(kResearchNote)),
            LocalText::Format(LocalText::Lookup(mrt::Str(ResearchState::kEngineFinishedText)), {record->name}));
        notice->type = NotificationType::General;
        if (!services.Company->scheduledNotifications)
            services.Company->scheduledNotifications = mrt::New<mrt::List<mrt::Ref<Notification>>>();
        services.Company->scheduledNotifications->Add(notice);
        if (services.Tutorial)
            services.Tutorial->ShowHintNumber(13);
        RefreshEngineDisplay();
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ResearchState::kEngineFinishedEvent));
        // The finished engine is kept at once (a director without a save store keeps nothing).
        if (services.Saves)
            areas.saving->AutoSave();
    }

}
