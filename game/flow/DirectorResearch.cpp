// Research runs, trainings and the custom engine under construction: the
// director's work beside the development of games.
#include "game/flow/DirectorResearch.h"


#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Injection/Container.h"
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
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {

        bool KnowsPart(const mrt::Ref<GameDirector::ResearchItems>& known, const ResearchItem& part)
        {
            for (const mrt::Ref<ResearchItem>& item : *known)
                if (item && mrt::String::Equals(item->Id, part.Id))
                    return true;
            return false;
        }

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

        bool IsTrainingKind(const mrt::Ref<mrt::String>& kind)
        {
            return mrt::String::Equals(kind, mrt::Str(GameDirector::kTrainingKind)) ||
                   mrt::String::Equals(kind, mrt::Str(GameDirector::kCourseTrainingKind));
        }
    }

    mrt::Ref<ResearchItem> DirectorResearch::FindRunOf(Character* character) const
    {
        if (!character || !d.ActiveResearch)
            return nullptr;
        for (const mrt::Ref<ResearchItem>& run : *d.ActiveResearch)
            if (run && run->Assignee && mrt::String::Equals(run->Assignee, character->id))
                return run;
        return nullptr;
    }

    void DirectorResearch::PayResearch(ResearchItem* item)
    {
        if (!item || !d.Company)
            return;
        d.Company->researchPoints -= item->get_ResearchPointCost();
        const double cost = item->get_ResearchCost();
        if (cost != 0)
            d.Company->AdjustCash(-cost, item->Name);
    }

    void DirectorResearch::StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind)
    {
        if (!item)
            return;
        PayResearch(item.Get());
        mrt::Ref<ResearchItem> run = NewRun(*item, kind);
        run->DurationOverride = item->get_Duration();
        run->CarryValue = item->CarryValue;
        if (!d.ActiveResearch)
            d.ActiveResearch = mrt::New<ResearchItems>();
        d.ActiveResearch->Add(run);
        AssignResearcher(run);
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kResearchStartedEvent));
    }

    void DirectorResearch::StartTopicResearch(const mrt::Ref<mrt::String>& topicId)
    {
        GetTopicResearchItem();
        if (!TopicResearchItem)
        {
            if (d.Log)
                d.Log->ErrorCategory8(Concat("GameDirector: there is no topic-research item for the topic ", topicId));
            return;
        }
        PayResearch(TopicResearchItem.Get());
        mrt::Ref<ResearchItem> run = NewRun(*TopicResearchItem, mrt::Str(GameDirector::kTopicResearchKind));
        run->CarryFlag = false;
        run->TargetId = topicId;
        run->DurationOverride = TopicResearchItem->DurationOverride;
        if (!d.ActiveResearch)
            d.ActiveResearch = mrt::New<ResearchItems>();
        d.ActiveResearch->Add(run);
        AssignResearcher(run);
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kResearchStartedEvent));
    }

    void DirectorResearch::StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind)
    {
        if (!item)
            return;
        mrt::Ref<ResearchItem> run = NewRun(*item, kind);
        run->DurationOverride = item->DurationOverride;
        if (!d.ActiveResearch)
            d.ActiveResearch = mrt::New<ResearchItems>();
        d.ActiveResearch->Add(run);
        AssignResearcher(run);
    }

    void DirectorResearch::AssignResearcher(const mrt::Ref<ResearchItem>& run)
    {
        mrt::Ref<Character> c;
        if (d.Company && d.UiState && d.UiState->SelectedCharacterId)
            c = d.Company->FindCharacterById(d.UiState->SelectedCharacterId);
        if (!c)
        {
            // The run stays unassigned: nothing advances it.
            if (d.Log)
                d.Log->ErrorCategory8(Concat(GameDirector::kNoResearcherError, run ? run->Id : nullptr));
            return;
        }
        c->SetWorking();
        c->state = StaffState::Researching;
        run->Assignee = c->id;
        // What a load links the member to his run again by.
        run->LinkedItem = c->id;
        c->assignedItem = run;
        c->stageWork = nullptr;
        if (!d.Views)
            return;
        // The member's view shows the run's progress over him from its start.
        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(d.Views->FindOrCreateView(c.Get(), true)))
            view->ShowItemProgress();
        const mrt::Ref<ISymbolBubble> bubble = d.Views->GetSymbolBubble(c.Get());
        if (bubble && bubble->GetSymbol() != 1)
        {
            if (!run->CarryFlag)
                bubble->SetSymbol(2);
            else
                bubble->SetSymbol(mrt::String::Equals(run->Id, mrt::Str(GameDirector::kQuietTrainingId)) ? 7 : 3);
        }
    }

    namespace
    {
        // A staff action's steps are code, not data: a run read from a save
        // takes them again from the catalogue's action of its id.
        void GiveStepsBack(ResearchItem& run, StaffActionCatalog* catalog)
        {
            if (run.CompletionStep || run.ProgressStep || !catalog)
                return;
            if (const mrt::Ref<ResearchItem> action = catalog->FindAction(run.Id))
            {
                run.CompletionStep = action->CompletionStep;
                run.ProgressStep = action->ProgressStep;
            }
        }
    }

    void DirectorResearch::ResearchProgress(Character* character, double amount)
    {
        const mrt::Ref<ResearchItem> run = FindRunOf(character);
        if (!run)
        {
            if (d.Log)
                d.Log->ErrorCategory8(Concat(GameDirector::kNoRunError, character ? character->id : nullptr));
            if (character)
                character->ClearWorking();
            return;
        }
        GiveStepsBack(*run, d.StaffActions.Get());
        run->Progress = std::clamp(run->Progress + amount, 0.0, 1.0);
        if (run->ProgressStep)
            run->ProgressStep(character, amount);
        if (run->Progress < 1)
            return;
        if (d.CurrentDevelopmentItem || d.EngineInDevelopment)
            CompleteResearch(character);
        else
            // The run completes when the member reports the end of his task.
            character->ClearWorking();
    }

    void DirectorResearch::CompleteResearch(Character* character)
    {
        const mrt::Ref<ResearchItem> run = FindRunOf(character);
        if (!run)
        {
            if (d.Log)
                d.Log->ErrorCategory8(Concat(GameDirector::kNoRunError, character ? character->id : nullptr));
            return;
        }
        GiveStepsBack(*run, d.StaffActions.Get());
        // The run's progress leaves the member's view with the run.
        if (d.Views)
            if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(d.Views->FindOrCreateView(character, true)))
                view->HideItemProgress();
        character->state = StaffState::Idle;
        d.ActiveResearch->Remove(run);
        character->assignedItem = nullptr;
        if (run->CompletionStep)
        {
            run->CompletionStep(character);
            return;
        }
        // A training booked as a staff action ends as a booked training does.
        if (IsTrainingKind(run->Kind) || run->IsTraining)
        {
            CompleteTraining(character, run);
            return;
        }
        const auto announce = [&](const mrt::Ref<mrt::String>& text, int32_t type)
        {
            if (d.Company->officeLevel >= 2)
            {
                const mrt::Ref<ICharacterView> view =
                    d.Views ? mrt::As<ICharacterView>(d.Views->FindOrCreateView(character, false)) : nullptr;
                if (view)
                    view->ShowSpeech(Spoken(GameDirector::kResearchFinishedPrefix, text),
                                           d.GameConfig ? d.GameConfig->SpeechBubbleSeconds : 2.0);
                // Heard only while the camera stands in the main office.
                const mrt::Nullable<int32_t> stop = d.Company->progress ? d.Company->progress->CameraStop : mrt::Nullable<int32_t>();
                if (d.Sound && stop.HasValue() && stop.Value() == 1)
                    d.Sound->Play(mrt::Str(GameDirector::kResearchSound), 0.3, 0);
                return;
            }
            mrt::Ref<Notification> notice = mrt::New<Notification>(
                LocalText::Lookup(mrt::Str(GameDirector::kResearchFinishedHeader), mrt::Str(kResearchNote)),
                LocalText::Format(LocalText::Lookup(mrt::Str(GameDirector::kResearchFinishedText)), {text}));
            notice->type = type;
            notice->sound = mrt::Str(GameDirector::kResearchSound);
            notice->soundVolume = 0.3;
            if (!d.Company->scheduledNotifications)
                d.Company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
            d.Company->scheduledNotifications->Add(notice);
        };
        if (GetTopicResearchItem() && mrt::String::Equals(run->Id, TopicResearchItem->Id))
        {
            mrt::Ref<Topic> topic;
            // The topic list set on the director, else the data registry's.
            const mrt::Ref<GameDataRegistry> catalog = mrt::As<GameDataRegistry>(d.TopicCatalog);
            if (const mrt::Ref<GameDataRegistry> data = catalog ? catalog : mrt::Ref<GameDataRegistry>(d.DataRegistry); data && data->topics)
                for (const mrt::Ref<Topic>& t : *data->topics)
                    if (t && mrt::String::Equals(t->id, run->TargetId))
                        topic = t;
            if (!topic)
            {
                if (d.Log)
                    d.Log->ErrorCategory8(Concat(GameDirector::kUnknownResearchError, run->Id));
            }
            else
            {
                announce(topic->get_DisplayName(), NotificationType::TopicResearched);
                mrt::Ref<KnownItem> known = mrt::New<KnownItem>();
                known->id = topic->id;
                if (!d.Company->knownItems)
                    d.Company->knownItems = mrt::New<mrt::List<mrt::Ref<KnownItem>>>();
                d.Company->knownItems->Add(known);
            }
        }
        else if (run->Order)
        {
            // An order of the research order page: no item of the catalogue;
            // its tier counts as completed for the page's next list.
            if (d.Company->progress)
                d.Company->progress->SetResearchOrderTier(run->Order->Tier, true);
            announce(run->Name, NotificationType::ItemResearched);
        }
        else
        {
            mrt::Ref<ResearchItem> item;
            if (d.Company->availableResearch)
                for (const mrt::Ref<ResearchItem>& candidate : *d.Company->availableResearch)
                    if (candidate && mrt::String::Equals(candidate->Id, run->Id))
                    {
                        item = candidate;
                        break;
                    }
            if (!item)
            {
                if (d.Log)
                    d.Log->ErrorCategory8(Concat(GameDirector::kUnknownResearchError, run->Id));
            }
            else
            {
                d.Company->availableResearch->Remove(item);
                if (!d.Company->researched)
                    d.Company->researched = mrt::New<ResearchItems>();
                d.Company->researched->Add(item);
                if (d.Company->researched->Count() == 1 && d.Analytics)
                {
                    auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
                    parameters->Set(mrt::Str(u"id"), item->Id);
                    d.Analytics->Send(mrt::Str(GameDirector::kFirstResearchEvent), parameters);
                }
                announce(StaticHelpers::LocaGet(item->Name), NotificationType::ItemResearched);
                if (d.Tutorial && d.DataRegistry && item.Get() == d.DataRegistry->GetEngineHintItem().Get())
                    d.Tutorial->ShowHintNumber(TutorialController::kEngineUnlockHint);
                else if (d.Tutorial && GameDirector::GetEngineEffort(item.Get()) != 0)
                    d.Tutorial->ShowHintNumber(15);
                if (item->OnCompleted)
                    item->OnCompleted(d.Company.Get());
                else if (d.Log)
                    d.Log->Warning(Concat("GameDirector: the research has no completion action: ", item->Id));
            }
        }
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kResearchCompletedEvent));
        if (d.DataRegistry)
            d.DataRegistry->UnlockNewResearchItems(d.Company.Get());
        // Finished work is kept at once (a director without a save store keeps nothing).
        if (d.Saves)
            d.AutoSave();
    }

    void DirectorResearch::CompleteTraining(Character* character, const mrt::Ref<ResearchItem>& run)
    {
        const mrt::Ref<Game::TrainingCatalog> catalog = GetTrainingCatalog();
        const mrt::Ref<TrainingDefinition> training = catalog ? catalog->FindById(run->Id) : nullptr;
        if (!training)
        {
            if (d.Log)
                d.Log->ErrorCategory8(Concat("GameDirector: there is no training ", run->Id));
            return;
        }
        character->RecordTraining(training, d.ElapsedGameMs);
        if (training->completionAction)
            training->completionAction(character);
        else if (d.Log)
            d.Log->Warning(Concat("GameDirector: the training has no completion action: ", run->Id));
        if (training->recorded && d.RatingService)
            d.RatingService->RecordTraining(training);
        if (!mrt::String::Equals(run->Id, mrt::Str(GameDirector::kQuietTrainingId)) && d.Views)
            if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(d.Views->FindOrCreateView(character, false)))
                view->ShowSpeech(Spoken(GameDirector::kTrainingFinishedPrefix, StaticHelpers::LocaGet(training->labelKey)),
                                       d.GameConfig ? d.GameConfig->SpeechBubbleSeconds : 2.0);
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kTrainingCompletedEvent));
        if (d.DataRegistry)
            d.DataRegistry->UnlockNewResearchItems(d.Company.Get());
        if (d.Saves)
            d.AutoSave();
        d.ShowDueNotifications();
    }

    const mrt::Ref<ResearchItem>& DirectorResearch::GetTopicResearchItem()
    {
        if (!TopicResearchItem && d.DataRegistry)
            TopicResearchItem = d.DataRegistry->TopicResearchItem;
        return TopicResearchItem;
    }

    mrt::Ref<Game::TrainingCatalog> DirectorResearch::GetTrainingCatalog()
    {
        mrt::Ref<Game::TrainingCatalog> catalog = mrt::As<Game::TrainingCatalog>(d.TrainingCatalog);
        if (!catalog && d.Container && d.Container->HasBinding(mrt::TypeOf<Game::TrainingCatalog>::Get()))
        {
            catalog = d.Container->Resolve<Game::TrainingCatalog>();
            d.TrainingCatalog = catalog;
        }
        return catalog;
    }

    mrt::Ref<ResearchItem> DirectorResearch::GetTrainingOffer(const mrt::Ref<mrt::String>& trainingId)
    {
        const mrt::Ref<Game::TrainingCatalog> catalog = GetTrainingCatalog();
        const mrt::Ref<TrainingDefinition> training = catalog ? catalog->FindById(trainingId) : nullptr;
        if (!training || !d.DevelopmentSettings)
            return nullptr;
        mrt::Ref<ResearchItem> offer = mrt::New<ResearchItem>();
        offer->Id = training->id;
        offer->Name = training->labelKey;
        offer->IsTraining = true;
        offer->CarryFlag = true;
        offer->ResearchPointsOverride = 0.0;
        offer->DurationOverride = d.DevelopmentSettings->TrainingDurationMs;
        offer->PriceOverride = std::floor(static_cast<double>(training->baseAmount) * d.DevelopmentSettings->TrainingPricePerAmount);
        return offer;
    }

    bool DirectorResearch::StartTraining(const mrt::Ref<mrt::String>& trainingId)
    {
        const mrt::Ref<ResearchItem> offer = GetTrainingOffer(trainingId);
        if (!offer)
            return false;
        StartResearch(offer, mrt::Str(GameDirector::kTrainingKind));
        return true;
    }

    int32_t GameDirector::GetEngineEffort(const ResearchItem* part) { return part ? part->get_WorkAmount() : 0; }

    double DirectorResearch::GetEnginePointsToProduce() { return d.EngineInDevelopment ? d.EngineInDevelopment->openTasks : 0; }

    double DirectorResearch::GetEnginePointsToDeliver() { return d.EngineInDevelopment ? d.EngineInDevelopment->remainingWork : 0; }

    void DirectorResearch::StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts)
    {
        if (d.EngineInDevelopment || !d.Company)
            return;
        mrt::Ref<EngineProject> engine = mrt::New<EngineProject>();
        double cost = 0;
        double effort = 0;
        if (parts)
            for (const mrt::Ref<ResearchItem>& part : *parts)
                if (part)
                {
                    cost += part->get_LevelValue();
                    effort += GameDirector::GetEngineEffort(part.Get());
                    engine->items->Add(part);
                }
        if (d.Tutorial)
            d.Tutorial->ShowHint16();
        d.Company->AdjustCash(-cost, name);
        engine->name = name;
        engine->cost = cost;
        engine->duration = effort;
        engine->openTasks = effort;
        engine->remainingWork = effort;
        engine->currentItem = engine->items->Count() > 0 ? (*engine->items)[0] : nullptr;
        d.EngineInDevelopment = engine;
        if (d.Company->staff)
            for (const mrt::Ref<Character>& member : *d.Company->staff)
                if (member->state == StaffState::Idle)
                    member->SetWorking();
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kEngineStartedEvent));
    }

    void DirectorResearch::EngineWork(Character* character, int32_t amount)
    {
        (void)character;
        EngineProject* engine = d.EngineInDevelopment.Get();
        if (!engine)
            return;
        engine->remainingWork = std::max(engine->remainingWork - amount, 0.0);
        const double done = std::fabs(engine->remainingWork - engine->duration);
        engine->elapsed = done;
        // An engine of no work is done as soon as it is worked on.
        engine->progress = engine->duration > 0 ? done / engine->duration : 1.0;
        mrt::Ref<ResearchItem> current;
        double sum = 0;
        for (const mrt::Ref<ResearchItem>& part : *engine->items)
        {
            current = part;
            sum += GameDirector::GetEngineEffort(part.Get());
            if (sum >= done)
                break;
        }
        if (current)
            engine->currentItem = current;
        if (engine->remainingWork > 0)
            return;
        if (d.CurrentDevelopmentItem)
            FinishEngineDevelopment();
        else if (d.Company && d.Company->staff)
            for (const mrt::Ref<Character>& member : *d.Company->staff)
                if (member->state == StaffState::EngineWork)
                    member->ClearWorking();
    }

    void DirectorResearch::EngineTaskDone()
    {
        if (d.EngineInDevelopment)
            d.EngineInDevelopment->openTasks -= 1;
    }

    void DirectorResearch::FinishEngineDevelopment()
    {
        const mrt::Ref<EngineProject> engine = d.EngineInDevelopment;
        if (!engine || engine->progress < 1 || !d.Company)
            return;
        mrt::Ref<ResearchBundle> record = mrt::New<ResearchBundle>();
        for (const mrt::Ref<ResearchItem>& part : *engine->items)
        {
            if (part->QualityResults)
            {
                double total = 0;
                for (double v : *part->QualityResults)
                    total += v;
                part->FinalQuality = part->QualityResults->Count() > 0 ? total / part->QualityResults->Count() : 0;
                part->QualityResults = nullptr;
            }
            record->items->Add(part);
            if (part->Generation.HasValue())
                record->qualityTotal += part->Generation.Value();
        }
        if (!d.Company->researchBundles)
            d.Company->researchBundles = mrt::New<mrt::List<mrt::Ref<ResearchBundle>>>();
        record->number = d.Company->researchBundles->Count() + 1;
        record->name = engine->name;
        record->cost = engine->cost;
        record->completedWeek = d.Company->week;
        d.EngineInDevelopment = nullptr;
        if (d.Company->staff)
            for (const mrt::Ref<Character>& member : *d.Company->staff)
                if (member->state == StaffState::EngineWork)
                    member->state = StaffState::Idle;
        d.Company->researchBundles->Add(record);
        if (!d.Company->extraResearch)
            d.Company->extraResearch = mrt::New<ResearchItems>();
        for (const mrt::Ref<ResearchItem>& part : *record->items)
            if (!KnowsPart(d.Company->extraResearch, *part))
                d.Company->extraResearch->Add(part);
        mrt::Ref<Notification> notice = mrt::New<Notification>(
            LocalText::Lookup(mrt::Str(GameDirector::kEngineFinishedHeader), mrt::Str(kResearchNote)),
            LocalText::Format(LocalText::Lookup(mrt::Str(GameDirector::kEngineFinishedText)), {record->name}));
        notice->type = NotificationType::General;
        if (!d.Company->scheduledNotifications)
            d.Company->scheduledNotifications = mrt::New<mrt::List<mrt::Ref<Notification>>>();
        d.Company->scheduledNotifications->Add(notice);
        if (d.Tutorial)
            d.Tutorial->ShowHintNumber(13);
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(GameDirector::kEngineFinishedEvent));
    }

}
