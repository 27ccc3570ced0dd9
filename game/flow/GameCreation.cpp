// The director's game-creation steps and the development of the current
// project's items, tick by tick.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "game/flow/LabWorker.h"
#include "game/flow/DevelopmentSeams.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/TutorialController.h"
#include "game/flow/UiFacade.h"

namespace Game
{
    namespace
    {
        // Compares by text, not by reference, and makes a managed string from the literal on each
        // call.
        bool Same(const mrt::Ref<mrt::String>& a, const char16_t* b) { return mrt::String::Equals(a, mrt::String::New(b)); }
        bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }


        // Tells whether a notification of that kind is already in the list, so the schedulers do
        // not add it twice. A null list counts as empty and null entries are skipped.
        bool HasHeader(const mrt::Ref<Company::Notifications>& list, const char16_t* header)
        {
            if (list)
                for (const mrt::Ref<Notification>& n : *list)
                    if (n && Same(n->header, header))
                        return true;
            return false;
        }

        // A staff member is at work while his activity is one of his working activities.
        bool IsAtWork(const Character& c)
        {
            return c.activity && c.workActivities && c.workActivities->Contains(c.activity);
        }

        // The weekly processor's formulas.
        class WeeklyProcessorRates final : public IDevelopmentRates
        {
            MRT_CLASS(WeeklyProcessorRates, IDevelopmentRates)
        public:
            // The processor must not be null, since the overrides call it unchecked; Rates tests
            // for that before making one.
            explicit WeeklyProcessorRates(mrt::Ref<WeeklyProcessor> p) : processor(std::move(p)) {}
            double GetItemCost(GameProject* project, ResearchItem* item) override { return processor->GetItemCost(project, item); }
            mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) override { return processor->FindAreaDefinition(id); }
            double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) override { return processor->GetFactorForText(sizeText); }
            double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount) override
            {
                return processor->GetPlatformCountFactor(project, ignoreEngineDiscount);
            }
            mrt::Ref<WeeklyProcessor> processor;
        };

        // The formulas set on the director, else the weekly processor's (made once).
        IDevelopmentRates& Rates(GameDirector& d)
        {
            // The choice is made on first use and then kept on the director. If no weekly
            // processor is set at that moment, the neutral rates stay in place even when a
            // processor is set later.
            if (!d.DevelopmentRates)
            {
                if (d.WeeklyProcessor)
                    d.DevelopmentRates = mrt::New<WeeklyProcessorRates>(d.WeeklyProcessor);
                else
                    d.DevelopmentRates = mrt::New<NeutralDevelopmentRates>();
            }
            return *d.DevelopmentRates;
        }

        const mrt::Ref<IDirectorWork>& NoWork()
        {
            // One shared instance, made on first use, lets WorkOf return a reference even when the
            // director has no work service.
            static const mrt::Ref<IDirectorWork> s_Work = mrt::New<NoDirectorWork>();
            return s_Work;
        }

        IDirectorWork& WorkOf(GameDirector& d) { return *(d.Work ? d.Work : NoWork()); }

        // The second argument lands in Assignee, which CountProjectItems later reads to tell
        // development items from other features. An item given another text there would not move
        // the project on to its next stage.
        mrt::Ref<ResearchItem> NewDevelopmentItem(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& stageKind)
        {
            mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
            item->Id = id;
            item->Kind = mrt::Str(GameDirector::kAreaKind);
            item->Assignee = stageKind;
            return item;
        }

        // Maps 0 to 0.125 and 1 to 0.2, so a scheduled notification comes after a short wait that
        // varies a little.
        double Delay(double r) { return (r * 0.3 + 0.5) * 0.25; }

        // The kinds of the development data, as the rate formulas read them.
        static_assert(std::u16string_view(GameDirector::kAreaKind) == WeeklyProcessor::kAreaItemKind);
        static_assert(std::u16string_view(GameDirector::kResearchKind) == WeeklyProcessor::kResearchItemKind);
        // The kinds are compared as text at run time, so a differing spelling would simply never
        // match. These checks turn that into a build error.
        static_assert(std::u16string_view(GameDirector::kFirstFixedKind) == DevelopmentConfig::kFixedKindA);
        static_assert(std::u16string_view(GameDirector::kSecondFixedKind) == DevelopmentConfig::kFixedKindB);
        // The review tells the stage items among the finished ones by it.
        static_assert(std::u16string_view(GameDirector::kStageItemText) == ReviewCalculator::kStepTaskAssignee);
        // The item that waits for the staff's actions is the stage they fix bugs on.
        static_assert(std::u16string_view(GameDirector::kWaitingItemId) == Character::kBugFixStageId);
    }

    // ---- the step machine ----

    void GameDirector::SetCreationStep(int32_t step)
    {
        // Steps 4 and 5 form the development loop: 4 looks at how many items are finished and
        // queues the next batch, 5 starts it, and the completed batch leads back to 4 until step
        // 6. Cases call each other, so CreationStep may already be further on when a nested call
        // returns. An unknown step changes nothing.
        switch (step)
        {
        case 1:
            CreationStep = 1;
            break;
        case 2:
        {
            CreationStep = 2;
            if (RunInfo && RunInfo->SuppressCreationHint)
                Tutorial->ShowHint5Skipped(0);
            else
                Tutorial->ShowHintNumber(5);
            // The development-unlock item opens the hint on choosing areas.
            if (Company->HasResearchedItemA())
                Tutorial->ShowHintNumber(6);
            mrt::Ref<GameProject> project = Company->CreateGameProject();
            if (ActiveContract)
                ApplyContractToProject(project.Get());
            // Case 3 does not store the step itself, so it is set here first. Without it
            // CreationStep would stay 2, and the cost in case 4, which tests for 3, would not be
            // charged.
            CreationStep = 3;
            SetCreationStep(3);
            break;
        }
        case 3:
            Company->notificationQueue->Add(mrt::New<Notification>(mrt::Str(kCreationPromptHeader), mrt::String::Empty(), mrt::String::Empty(), 0.0));
            ShowDueNotifications();
            break;
        case 4:
        {
            const mrt::Ref<GameProject> project = Company->currentProject;
            // Tested before CreationStep is overwritten below. Later passes through this case come
            // from step 5, so they skip the payment.
            if (CreationStep == 3)
            {
                // Paid once, when the player confirms the new game.
                const double cost = project->totalCost;
                // Size, audience and features are settled: the research the game's work yields.
                if (WeeklyProcessor)
                    project->details->RateCBase = WeeklyProcessor->GetResearchBase(project.Get());
                // Logged under the project's name even when it is empty.
                Company->AdjustCash(-cost, nullptr);
                Company->LogCashChange(-cost, project->name);
                // Only idle members are set to work; those in another state carry on with what
                // they are doing.
                for (const mrt::Ref<Character>& member : *Company->staff)
                    if (member->state == StaffState::Idle)
                        member->SetWorking();
            }
            CreationStep = 4;
            // The number of finished items picks the next batch. With stages of three items it
            // runs 0 for the opening item, 1, 4 and 7 for the three interviews, 10 for the closing
            // item and 11 for the end.
            const int32_t n = CountProjectItems();
            if (n == 0)
            {
                GetUiFacade()->SetStatusText(mrt::String::Empty());
                GetUiFacade()->ShowDevelopmentMode();
                Views->RefreshLabViews();
                PrepareDevelopmentItems(mrt::New<AreaList>(), ItemCatalog->singleItemA);
            }
            else if (n <= 9)
                ScheduleInterview();
            else if (n == 10)
            {
                // This call runs through step 5 and starts the closing item before the flag and
                // the hint below are handled.
                PrepareDevelopmentItems(mrt::New<AreaList>(), ItemCatalog->singleItemB);
                project->details->lastItemQueued = true;
                Tutorial->ShowHint7();
                Views->RefreshOfficeViews();
            }
            else
            {
                project->details->fullyDeveloped = true;
                SetCreationStep(6);
            }
            break;
        }
        case 5:
            CreationStep = 5;
            StartNextDevelopmentItem();
            break;
        case 6:
            // Frees members who are idle or developing. Members in other states keep their work,
            // and OnStaffTaskFinished deals with the finish notification when the last of the
            // group is done.
            for (const mrt::Ref<Character>& member : *Company->staff)
                if (member->state == StaffState::Idle || member->state == StaffState::Developing)
                    member->ClearWorking();
            CreationStep = 6;
            break;
        default:
            break;
        }
    }

    void GameDirector::StartFromPreset(const mrt::Ref<PresetEntry>& entry)
    {
        if (!entry || !Company)
            return;
        // The preset is remembered for both kinds, but only the paid kind books its sum and goes
        // straight to step 2. A null entry or a missing company leaves everything as it was.
        ActivePreset = entry;
        if (Same(entry->kind, PresetEntry::kPaidKind))
        {
            Company->AdjustCash(entry->sum, StaticHelpers::LocaGet(mrt::Str(kPresetCashLabelKey)));
            SetCreationStep(2);
            return;
        }
        GetUiFacade()->RefreshCounters();
    }

    void GameDirector::AdvanceCreationStep()
    {
        // Called when a batch runs out or there is nothing to start. Step 5 returns to 4, which
        // decides on the next batch; step 1 waits for an explicit start, and 6 wraps round to 1.
        switch (CreationStep)
        {
        case 1:
            break;
        case 2:
        case 3:
        case 5:
            SetCreationStep(4);
            break;
        case 4:
            SetCreationStep(5);
            break;
        case 6:
            CreationStep = 1;
            break;
        default:
            Log->ErrorCategory8(mrt::String::FromUtf8(std::string(kUnknownStepError) + std::to_string(CreationStep)));
            break;
        }
    }

    void GameDirector::PrepareDevelopmentItems(const mrt::Ref<AreaList>& answers, const mrt::Ref<ConfigurationItem>& fixedItem)
    {
        // Members still on the previous batch are released, because their copies of the old items
        // would otherwise stay attached while new items begin.
        for (const mrt::Ref<Character>& member : *Company->staff)
            if (member->state == StaffState::Developing)
            {
                member->state = StaffState::Idle;
                member->stageWork = nullptr;
            }
        PendingDevelopmentItems = mrt::New<ResearchItems>();
        const mrt::Ref<GameProject>& project = Company->currentProject;
        // The stage list is only looked up for answers: at the count of the
        // last fixed item the stage count is past the stages and would log.
        mrt::Ref<AreaList> source;
        // Without finished features there is no stage yet, so answers given then add no stage
        // items.
        if (answers && answers->Count() > 0 && project->features)
            source = ItemCatalog->GetStageGroup(CurrentStage() - 1);  // the catalogue counts stages from 0
        if (source)
        {
            // One answer per entry of the stage list, in the same order; a
            // short answer list leaves the rest of the stage out.
            const int32_t count = std::min(source->Count(), answers->Count());
            for (int32_t j = 0; j < count; ++j)
            {
                const mrt::Ref<ConfigurationItem>& entry = (*source)[j];
                // The rating is written to the stage list's own entry, as the development item
                // made below carries just the id. A null answer keeps the entry's earlier rating
                // but still queues the item.
                if ((*answers)[j])
                    entry->Rating = (*answers)[j]->Rating;
                PendingDevelopmentItems->Add(NewDevelopmentItem(entry->id, mrt::Str(kStageItemText)));
            }
        }
        // The fixed item's kind is passed on as the Assignee, which is how CountProjectItems
        // recognises it.
        if (fixedItem)
            PendingDevelopmentItems->Add(NewDevelopmentItem(fixedItem->id, fixedItem->kind));
        // Goes on to StartNextDevelopmentItem, so the new queue must be complete by now.
        SetCreationStep(5);
    }

    std::vector<double> GameDirector::NormalizeShares(const std::vector<double>& values)
    {
        // Spreads 70 points in proportion to the values and adds 10 to each. For 1, 1 and 2 the
        // sum is 4, giving 27.5, 27.5 and 45, which is 100 for three values; a value of 0 still
        // gets 10. A sum of practically zero would divide by zero, so each value gets a third
        // instead.
        double sum = 0;
        for (const double v : values)
            sum += v;
        std::vector<double> shares;
        for (const double v : values)
            shares.push_back(sum <= std::numeric_limits<float>::min() ? 33.333334 : v / (sum / 70) + 10);
        return shares;
    }

    std::vector<double> GameDirector::StageShares(const AreaList& areas)
    {
        // A null area counts as 0 rather than being left out, so the shares keep the same indexes
        // as the areas.
        std::vector<double> ratings;
        for (const mrt::Ref<ConfigurationItem>& area : areas)
            ratings.push_back(area ? area->Rating : 0);
        return NormalizeShares(ratings);
    }

    void GameDirector::StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds)
    {
        // The stage panel rates the areas with their shares already.
        std::vector<double> shares;
        if (areas)
            for (const mrt::Ref<ConfigurationItem>& area : *areas)
                shares.push_back(area ? area->Rating : 0);
        // The assignments and workloads are stored first, because PrepareDevelopmentItems already
        // starts the first item of the stage.
        AssignStageStaff(areas, staffIds, &shares);
        PrepareDevelopmentItems(areas, nullptr);
    }

    void GameDirector::AssignStageStaff(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds, const std::vector<double>* given)
    {
        // Stores who works on which area, then adds the areas' shares to the workloads. Ids and
        // given shares are matched to the areas by index, so a given share list needs an entry for
        // each area. Without a project or areas nothing changes.
        GameProject* project = Company ? Company->currentProject.Get() : nullptr;
        if (!project || !areas)
            return;
        auto& assignments = *project->details->AreaAssignments;
        // Games without a category or with the default one have no staff per area: old assignments
        // are dropped and workloads stay untouched.
        if (!project->categoryText || Same(project->categoryText, GameProject::kDefaultCategory))
        {
            assignments.Clear();
            return;
        }
        const std::vector<double> shares = given ? *given : StageShares(*areas);
        for (int32_t i = 0; i < areas->Count(); ++i)
        {
            const mrt::Ref<ConfigurationItem>& area = (*areas)[i];
            if (!area || !area->id)
                continue;
            // A shorter id list is allowed. An area without an id, or with an empty one, loses its
            // earlier assignment.
            const mrt::Ref<mrt::String> id = i < static_cast<int32_t>(staffIds.size()) ? staffIds[i] : nullptr;
            if (mrt::String::IsNullOrEmpty(id))
                assignments.Remove(area->id);
            else
                assignments.Set(area->id, id);
        }
        for (const mrt::Ref<Character>& member : *Company->staff)
        {
            if (!member || !member->condition)
                continue;
            // Shares are added to the workload already there, so this must run once per stage. A
            // member at 10 who takes areas with shares of 27.5 and 45 ends at 82.5; an unset
            // workload starts from 0.
            double w = member->condition->workload.HasValue() ? member->condition->workload.Value() : 0.0;
            for (int32_t i = 0; i < areas->Count(); ++i)
            {
                mrt::Ref<mrt::String> assigned;
                if ((*areas)[i] && (*areas)[i]->id && assignments.TryGetValue((*areas)[i]->id, assigned) && mrt::String::Equals(assigned, member->id))
                    w += shares[static_cast<size_t>(i)];
            }
            member->condition->workload = w;
        }
    }

    void GameDirector::StartNextDevelopmentItem()
    {
        if (PendingDevelopmentItems && PendingDevelopmentItems->Count() > 0)
        {
            const mrt::Ref<GameProject>& project = Company->currentProject;
            IDevelopmentRates& rates = Rates(*this);
            // Costs are set for the whole queue, not just the first item, because
            // CompleteDevelopmentItem takes later items from the queue without coming back here.
            // DevelopmentProgress needs the duration of the current item to be set.
            for (const mrt::Ref<ResearchItem>& item : *PendingDevelopmentItems)
            {
                item->Progress = 0;
                item->DurationOverride = rates.GetItemCost(project.Get(), item.Get());
            }
            if (!project->features)
                project->features = mrt::New<ResearchItems>();
            // An unfinished item keeps its place; the new ones wait in the queue until
            // CompleteDevelopmentItem reaches them.
            if (CurrentDevelopmentItem && CurrentDevelopmentItem->Progress < 1)
                return;
            CurrentDevelopmentItem = (*PendingDevelopmentItems)[0];
            PendingDevelopmentItems->RemoveAt(0);
            CurrentDevelopmentItem->StartTimeMs = ElapsedGameMs;
            return;
        }
        // Nothing queued and nothing running: the step machine moves on, from step 5 back to 4.
        if (!CurrentDevelopmentItem)
            AdvanceCreationStep();
    }

    void GameDirector::ScheduleInterview()
    {
        const mrt::Ref<GameProject>& project = Company->currentProject;
        project->state = ProjectState::InDevelopment;
        // Leaves before the random number is drawn, so a repeated call neither adds a second
        // interview nor uses up a random value.
        if (HasHeader(Company->scheduledNotifications, kInterviewHeader))
            return;
        // The hints share this delay with the interview, so they fall due together.
        const double delay = Delay(Company->NextRandom());
        Tutorial->ShowHintNumber(25, delay);
        if (!Same(project->categoryText, GameProject::kDefaultCategory))
            Tutorial->ShowHintNumber(26, delay);
        const int32_t n = CountProjectItems();
        // Uses the same limits as CurrentStage: up to 2 finished items is stage 1, up to 5 is
        // stage 2, more is stage 3. It does not call that method, which logs an error at 9 items,
        // a count that still leads here.
        int32_t stage = 3;
        if (n <= 2)
            stage = 1;
        else if (n <= 5)
            stage = 2;
        else
            Tutorial->ShowHintNumber(27, delay);
        mrt::Ref<AreaList> choices = ItemCatalog->GetStageGroup(stage - 1);
        // Given once per company: the first area in the stage with a rating other than 0 for this
        // project sets the flag and ends the search.
        if (!Company->progress->ChoiceHintGiven && choices && RatingService)
        {
            for (const mrt::Ref<ConfigurationItem>& entry : *choices)
            {
                const mrt::Ref<ConfigurationItem> area = ItemCatalog->FindItem(entry->id);
                if (area && RatingService->GetRating(area.Get(), project.Get()) != 0)
                {
                    Company->progress->ChoiceHintGiven = true;
                    Tutorial->ShowHintNumber(28, delay);
                    break;
                }
            }
        }
        mrt::Ref<Notification> interview = mrt::New<Notification>(mrt::Str(kInterviewHeader), mrt::String::Empty(), mrt::String::Empty(), delay);
        // The notification carries the stage's areas with it as its payload, so it is attached
        // before the notification is scheduled.
        interview->payload = choices;
        Company->scheduledNotifications->Add(interview);
        ShowDueNotifications();
    }

    void GameDirector::ScheduleFinishNotification()
    {
        // OnStaffTaskFinished can come by several times in step 6, and this keeps a single finish
        // notification scheduled.
        if (HasHeader(Company->scheduledNotifications, kFinishHeader))
            return;
        const double delay = Delay(Company->NextRandom());
        Tutorial->ShowHintNumber(12, delay);
        Company->scheduledNotifications->Add(mrt::New<Notification>(mrt::Str(kFinishHeader), mrt::String::Empty(), mrt::String::Empty(), delay));
    }

    void GameDirector::OnStaffTaskFinished(Character* character)
    {
        // Someone counts as busy while working without a personal item. Members on a personal task
        // therefore do not hold up the end of a game or an engine.
        bool anyBusy = false;
        for (const mrt::Ref<Character>& member : *Company->staff)
            if (member->isWorking && !member->assignedItem)
                anyBusy = true;
        if (!anyBusy)
        {
            if (CreationStep == 6)
            {
                if (!HasHeader(Company->scheduledNotifications, kFinishHeader) && Company->currentProject)
                    ScheduleFinishNotification();
                // Due notifications have to be moved to the queue before its count is tested.
                // Nothing is shown while the finish notification is still waiting for its delay.
                NotificationCollection::CollectDueNotifications(*Company, nullptr, nullptr);
                if (Company->notificationQueue->Count() > 0)
                {
                    // Step 6 is entered again through the callback, which once more frees members
                    // who are idle or developing.
                    ShowDueNotifications([this] { SetCreationStep(6); });
                    return;
                }
            }
            else if (EngineInDevelopment)
                FinishEngineDevelopment();
        }
        if (character && character->assignedItem)
        {
            // Cleared first, so the member no longer holds the item while CompleteResearch runs.
            character->assignedItem = nullptr;
            CompleteResearch(character);
        }
    }

    void GameDirector::AbandonProject()
    {
        // Reported before the project is dropped, while the company still refers to it.
        if (OneTimeLog)
            OneTimeLog->Report(Company, mrt::Str(kProjectAbandonedEvent));
        Company->currentProject = nullptr;
        if (ActiveContract)
            CancelContractAdvance();
        SetCreationStep(1);
    }

    int32_t GameDirector::CountProjectItems()
    {
        // Counts the finished stage items and the fixed ones by their Assignee text. Other
        // features of the project are left out, so they do not shift the stage. No project or no
        // features gives 0.
        const mrt::Ref<GameProject>& project = Company->currentProject;
        if (!project || !project->features)
            return 0;
        int32_t n = 0;
        for (const mrt::Ref<ResearchItem>& item : *project->features)
            if (item && (Same(item->Assignee, kStageItemText) || Same(item->Assignee, kFirstFixedKind) || Same(item->Assignee, kSecondFixedKind)))
                ++n;
        return n;
    }

    int32_t GameDirector::CurrentStage()
    {
        // With the opening item and stages of three, 1 finished item means stage 1, 4 means stage
        // 2 and 7 means stage 3. A count above 8 is logged but still returns 3, so callers get a
        // valid stage.
        const int32_t n = CountProjectItems();
        if (n < 3)
            return 1;
        if (n < 6)
            return 2;
        if (n > 8)
            Log->ErrorCategory8(mrt::String::FromUtf8(std::string(kStageCountError) + std::to_string(n)));
        return 3;
    }

    // ---- development per tick ----

    void GameDirector::UpdateDevelopment()
    {
        if (!CurrentDevelopmentItem || !Company || !Company->currentProject)
            return;
        const mrt::Ref<ResearchItem> item = CurrentDevelopmentItem;
        const mrt::Ref<GameProject> project = Company->currentProject;
        if (!item->WorkStarted)
        {
            // Starting the clock now makes the first tick's time difference 0, so time from before
            // the item began is not counted.
            item->LastWorkMs = ElapsedGameMs;
            item->WorkStarted = true;
        }
        GameProjectDetails& record = *project->details;
        if (!record.contributions)
            record.contributions = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, double>>();
        if (!record.timeTotalStarted)
        {
            record.contributionTotal = 0;
            record.timeTotalStarted = true;
        }
        const double now = ElapsedGameMs;
        const double dt = now - item->LastWorkMs;
        // Moved forward even when the tick ends early below, so time during which nobody works is
        // dropped rather than added to the next working tick.
        item->LastWorkMs = now;
        if (dt <= 0)
            return;

        bool anyAtWork = false;
        int32_t counted = 0;
        double sum = 0;
        for (const mrt::Ref<Character>& member : *Company->staff)
        {
            const bool atWork = IsAtWork(*member);
            anyAtWork = anyAtWork || atWork;
            const mrt::Ref<ResearchItem>& copy = member->stageWork;
            if (copy && Same(copy->Id, item->Id))
            {
                double contributed = 0;
                record.contributions->TryGetValue(member->id, contributed);
                // Credits are weighted by skill: 16 ms at a speedSkill of 2 adds 32 to the
                // member's figure.
                record.contributions->Set(member->id, contributed + dt * member->speedSkill);
                ++counted;
                sum += copy->Progress;
            }
        }
        if (!anyAtWork)
            return;
        // Adds the elapsed time once per tick, however many members take part.
        record.contributionTotal += dt;
        if (counted > 0)
            sum /= counted;

        // The status text is set while the item stands at 0, before the new average is stored
        // below. After that line the text is left alone.
        if (item->Progress == 0)
        {
            if (Same(item->Kind, kAreaKind))
            {
                const mrt::Ref<ConfigurationItem> area = Rates(*this).FindAreaDefinition(item->Id);
                if (area && Same(area->kind, kFirstFixedKind))
                    GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(mrt::Str(kFirstFixedStatusKey)));
                else if (area && Same(area->kind, kSecondFixedKind))
                {
                    // With no bugs to fix the previous status text stays.
                    if (project->bugs >= 1)
                        GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(mrt::Str(kSecondFixedStatusKey)));
                }
                else if (area)
                    GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(area->nameKey));
            }
            else
                GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(item->Name));
        }
        // The name is lowered before the comparison, so the player's capitals do not matter, and
        // the null test has to come before that call.
        if (Same(item->Id, kGreetingItemId) && Company->officeLevel == 1 && project->name &&
            project->name->ToLowerInvariant()->View() == std::u16string_view(kGreetingGameName) && Company->staff->Count() > 0)
            Views->PlaySpecialAnimation((*Company->staff)[0].Get());
        // The item has no progress of its own: it takes the average of the staff's copies, so
        // copies at 0.4 and 0.8 give 0.6. A value set on the item alone is overwritten here on the
        // next working tick.
        item->Progress = sum;
        if (item->Progress >= 1 && !(Same(item->Id, kWaitingItemId) && RunningStaffActions > 0))
            CompleteDevelopmentItem();
        // Completing the item may have replaced it or left none, so the field is read again
        // instead of the local reference.
        if (CurrentDevelopmentItem)
            UpdateDevelopmentHud();
    }

    bool GameDirector::IsBugFixingStage() const
    {
        return CurrentDevelopmentItem && Company && Company->currentProject && Same(CurrentDevelopmentItem->Id, Character::kBugFixStageId);
    }

    void GameDirector::FinishBugFixing()
    {
        // Sets only the flag; the stage itself ends through EndBugFixing, which requires that
        // flag. Outside the bug-fixing stage the call does nothing.
        if (IsBugFixingStage())
            Company->currentProject->details->BugFixingDone = true;
    }

    void GameDirector::EndBugFixing()
    {
        if (!IsBugFixingStage() || !IsBugFixingComplete())
            return;
        // The stage's progress is the average of the staff's copies; the
        // step machine completes it once no staff action runs.
        CurrentDevelopmentItem->Progress = 1;
        for (const mrt::Ref<Character>& member : *Company->staff)
            if (member && member->stageWork && Same(member->stageWork->Id, CurrentDevelopmentItem->Id))
                member->stageWork->Progress = 1;
    }

    void GameDirector::CompleteDevelopmentItem()
    {
        const mrt::Ref<ResearchItem> item = CurrentDevelopmentItem;
        const mrt::Ref<GameProject> project = Company->currentProject;
        // Holds back the last item of a batch while staff actions still run, since completing it
        // would move the step machine on. Items with others queued behind them, and the second
        // fixed kind, do not wait.
        const bool waitsForActions = !Same(item->Assignee, kSecondFixedKind) && RunningStaffActions != 0 &&
                                     PendingDevelopmentItems->Count() == 0;
        // The done flag keeps an item from being added to the features twice. A forced project
        // completes its item even below full progress.
        if ((item->Progress >= 1 || project->details->forceComplete) && !item->IsDone && !waitsForActions)
        {
            if (WeeklyProcessor)
                WeeklyProcessor->AddStageCredit(Company.Get(), item.Get());
            // Members on this item are set free and lose their copies, so they can take up the
            // next one.
            for (const mrt::Ref<Character>& member : *Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, item->Id))
                {
                    member->stageWork = nullptr;
                    member->state = StaffState::Idle;
                }
            item->IsDone = true;
            if (Same(item->Id, Character::kBugFixStageId))
            {
                // Reset so that the next project's or next round's bug fixing does not begin as
                // already done.
                project->details->BugFixingDone = false;
                project->details->BugFixStartTime = 0;
            }
            if (!project->features)
                project->features = mrt::New<ResearchItems>();
            // The item must be among the features before the step machine advances, because step 4
            // counts them to choose the next batch.
            project->features->Add(item);
            if (!Same(item->Kind, kResearchKind))
            {
                // An item of an unknown area adds no entry: a null entry would break the save.
                if (mrt::Ref<ConfigurationItem> area = Rates(*this).FindAreaDefinition(item->Id))
                    project->extras->Add(area);
            }
            if (PendingDevelopmentItems->Count() > 0)
            {
                CurrentDevelopmentItem = (*PendingDevelopmentItems)[0];
                PendingDevelopmentItems->RemoveAt(0);
            }
            else
            {
                // Cleared before advancing: a forced item may be below 1, and
                // StartNextDevelopmentItem would then take it for unfinished and leave the new
                // batch waiting.
                CurrentDevelopmentItem = nullptr;
                AdvanceCreationStep();
            }
        }
        if (OneTimeLog)
            OneTimeLog->Report(item, mrt::Str(kItemCompletedEvent));
    }

    double GameDirector::DevelopmentProgress()
    {
        if (!Company || !Company->currentProject || !Company->currentProject->features)
            return 0;
        const mrt::Ref<GameProject>& project = Company->currentProject;
        IDevelopmentRates& rates = Rates(*this);
        // Divides the work done by the work planned, each weighted by duration. With a unit amount
        // of 10, a scale of 10 and both factors 1, the plan is 100; finished items of 20 and 30
        // plus a half-done one of 40 give 0.7. The result is not limited to 1.
        const int32_t a = DevelopmentSettings->UnitAmount;
        const int32_t b = RulesSettings->ProgressScale;
        const double c = rates.GetFactorForText(project->categoryText);
        const double d = rates.GetPlatformCountFactor(project.Get(), false);
        double sum = 0;
        const ResearchItems& finished = *project->features;
        // The first finished item is the fixed opening one, outside the planned work.
        for (int32_t i = 1; i < finished.Count(); ++i)
            if (finished[i]->DurationOverride.HasValue())
                sum += finished[i]->DurationOverride.Value() * finished[i]->Progress;
        // Needs a duration on the current item, which StartNextDevelopmentItem sets for whatever
        // it finds in the queue.
        if (CurrentDevelopmentItem)
            sum += CurrentDevelopmentItem->DurationOverride.Value() * CurrentDevelopmentItem->Progress;
        return sum / (c * static_cast<double>(a * b) * d);
    }

    void GameDirector::UpdateDevelopmentHud()
    {
        const int32_t n = Company->currentProject->extras->Count();
        // The extras stay empty until the opening item is finished, so its work does not show as
        // progress of the game. The division is whole-numbered: 1 or 2 extras count as 0 and 3 to
        // 5 as 1.
        if (n >= 1 && n / 3 <= RulesSettings->ProgressScale)
        {
            GetUiFacade()->SetProgress(DevelopmentProgress(), false);
            ShowBonus();
        }
        else
            GetUiFacade()->ShowFullProgress(false);
    }

    void GameDirector::ShowBonus()
    {
        // Staff at work outside a game's development: no bonus to show.
        if (!Company->currentProject)
            return;
        const double bonus = Company->currentProject->bonus;
        if (bonus == 0)
            return;
        // Rounded down, so a bonus that has not yet reached one whole point shows neither the hint
        // nor the counter.
        const int32_t k = BonusPoints(bonus);
        if (k >= 1)
        {
            Tutorial->ShowHintNumber(2);
            GetUiFacade()->SetMessageCounter(k);
        }
    }

    // Grows with the progress: at 0.45 and a factor of 10 this gives 4.
    int32_t GameDirector::BonusPoints(double factor) { return static_cast<int32_t>(std::floor(DevelopmentProgress() * factor)); }

    void GameDirector::UpdateCharacters()
    {
        if (!Company || !Company->staff)
            return;
        IDirectorWork& work = WorkOf(*this);
        // Each staff member's own update runs every tick; a work service set
        // on the director takes it over (tests step staff by hand).
        for (int32_t i = 0; i < Company->staff->Count(); ++i)
        {
            // Held by a reference of its own, and the loop reads the count anew each time, so an
            // update that changes the staff list does not leave a dangling member or a stale end.
            const mrt::Ref<Character> member = (*Company->staff)[i];
            if (Work)
                work.UpdateCharacter(member.Get());
            else if (member)
                member->Update();
        }
        // Both activity lists are treated alike and a null list is skipped. Without a work
        // service, entries that are not lab workers are passed over.
        for (const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>* labs : {&Company->activityListA, &Company->activityListB})
            if (*labs)
                for (int32_t i = 0; i < (*labs)->Count(); ++i)
                {
                    const mrt::Ref<mrt::Object> worker = (**labs)[i];
                    if (Work)
                        work.UpdateLabWorker(worker.Get());
                    else if (const mrt::Ref<LabWorker> labWorker = mrt::As<LabWorker>(worker))
                        labWorker->Update();
                }
    }

    int32_t GameDirector::CountStaffOnStage(const mrt::Ref<mrt::String>& stageId)
    {
        // Matches by id, as each member works on a copy of the item rather than on the item
        // itself. A null id gives 0.
        int32_t n = 0;
        if (Company && Company->staff && stageId)
            for (const mrt::Ref<Character>& member : *Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, stageId))
                    ++n;
        return n;
    }

    // Never falls below 0, even when more bubbles are reported gone than were counted.
    void GameDirector::ChangeBubblesInFlight(int32_t delta) { BubblesInFlight = std::max(0, BubblesInFlight + delta); }

    void GameDirector::RemoveBugs(int32_t count)
    {
        // Stops at 0: removing 5 from 3 leaves none. Without a project the call has no effect.
        if (Company && Company->currentProject)
            Company->currentProject->bugs = std::max(0, Company->currentProject->bugs - count);
    }

    bool GameDirector::IsBugFixingComplete()
    {
        return Company && Company->currentProject && Company->currentProject->details->BugFixingDone;
    }

    double GameDirector::GetBugFixStartTime()
    {
        // Gives 0 without a project, the same value that CompleteDevelopmentItem writes when the
        // bug-fixing stage ends.
        return Company && Company->currentProject ? Company->currentProject->details->BugFixStartTime : 0.0;
    }

    void GameDirector::SetBugFixStartTime(double ms)
    {
        if (Company && Company->currentProject)
            Company->currentProject->details->BugFixStartTime = ms;
    }

    int32_t GameDirector::CountStaffOnItem(ResearchItem* item)
    {
        // Compares ids like CountStaffOnStage, so passing either the item or a copy of it gives
        // the same count.
        int32_t n = 0;
        if (Company && Company->staff && item)
            for (const mrt::Ref<Character>& member : *Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, item->Id))
                    ++n;
        return n;
    }

    bool GameDirector::IsWorkBelowCompletion(Character* character)
    {
        if (!Company)
            return true;
        // Averages the progress of whatever is running: the engine, the member's personal item and
        // the game. An engine at 0.9 and a game at 0.6 give 0.75, which is below the limit; 0.9
        // and 0.8 give 0.85, which is not. With nothing running the answer is true, which also
        // avoids dividing by zero.
        double total = 0;
        int32_t figures = 0;
        if (EngineInDevelopment)
        {
            total += EngineInDevelopment->progress;
            ++figures;
        }
        if (character && character->assignedItem)
        {
            total += character->assignedItem->Progress;
            ++figures;
        }
        if (CurrentDevelopmentItem)
        {
            total += DevelopmentProgress();
            ++figures;
        }
        return figures == 0 || total / figures <= 0.8;
    }

    void RegisterGameCreationClasses(mrt::Assembly& assembly)
    {
        // The interfaces come before the classes that implement them. The registration sits in
        // this file because WeeklyProcessorRates is in its unnamed namespace and cannot be named
        // from elsewhere.
        assembly.Register<IDevelopmentRates>("Game", "IDevelopmentRates").Abstract();
        assembly.Register<NeutralDevelopmentRates>("Game", "NeutralDevelopmentRates");
        assembly.Register<WeeklyProcessorRates>("Game", "WeeklyProcessorRates");
        assembly.Register<IDirectorWork>("Game", "IDirectorWork");
        assembly.Register<NoDirectorWork>("Game", "NoDirectorWork");
    }
}
