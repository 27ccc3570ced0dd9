// The director's game-creation steps and the development of the current
// project's items, tick by tick.
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/AreaLink.h"
#include "game/flow/PresetStart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "game/flow/LabWorker.h"
#include "game/flow/DevelopmentSeams.h"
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
        // Drives a game project from the creation prompt to its finish notification and advances
        // its items on each tick. SetCreationStep is the hub: step 4 counts the finished items and
        // picks what comes next, step 5 starts the queued ones, and the end of a batch leads back
        // to step 4 until step 6 closes the development. UpdateDevelopment averages the staff's
        // own copies of the current item into its progress, from which the displayed figures
        // derive. The creation state and the company's current project are shared throughout, so
        // the order in which they change matters.
        bool Same(const mrt::Ref<mrt::String>& a, FixedKey b) { return TextIs(a, b); }
        bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }


        // Callers look for the header before they schedule a notification, which keeps the same
        // one from being added twice. A null list holds none.
        bool HasHeader(const mrt::Ref<Company::Notifications>& list, FixedKey header)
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
            // Without an activity, or without a list of working activities, a member counts as not
            // at work.
            return c.activity && c.workActivities && c.workActivities->Contains(c.activity);
        }

        // The weekly processor's formulas.
        class WeeklyProcessorRates final : public IDevelopmentRates
        {
            MRT_CLASS(WeeklyProcessorRates, IDevelopmentRates)
        public:
            explicit WeeklyProcessorRates(mrt::Ref<WeeklyProcessor> p) : processor(std::move(p)) {}
            double GetItemCost(GameProject* project, ResearchItem* item) override { return processor->GetItemCost(project, item); }
            mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) override { return processor->FindAreaDefinition(id); }
            double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) override { return processor->GetFactorForText(sizeText); }
            double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount) override
            {
                return processor->GetPlatformCountFactor(project, ignoreEngineDiscount);
            }
            // The calls above use it without a null check, which holds because MakeRates builds
            // this adapter only when there is a processor.
            mrt::Ref<WeeklyProcessor> processor;
        };

        // The choice is stored and not made again: a weekly processor that is set after the first
        // use does not replace neutral formulas already in place.
        [[gnu::noinline]] void MakeRates(const DirectorServices& services, mrt::Ref<IDevelopmentRates>& rates)
        {
            if (services.WeeklyProcessor)
                rates = mrt::New<WeeklyProcessorRates>(services.WeeklyProcessor);
            else
                rates = mrt::New<NeutralDevelopmentRates>();
        }

        // The formulas set on the director, else the weekly processor's (made
        // once, out of line: the formulas are asked several times a tick).
        IDevelopmentRates& Rates(DirectorCreation& creation, const DirectorServices& services)
        {
            // A reference to the field itself, so what MakeRates puts there serves all later
            // calls.
            mrt::Ref<IDevelopmentRates>& rates = creation.DevelopmentRates;
            if (!rates)
                MakeRates(services, rates);
            return *rates;
        }

        const mrt::Ref<IDirectorWork>& NoWork()
        {
            static const mrt::Ref<IDirectorWork> s_Work = mrt::New<NoDirectorWork>();
            return s_Work;
        }

        IDirectorWork& WorkOf(DirectorCreation& creation) { return *(creation.Work ? creation.Work : NoWork()); }

        // The second argument lands in Assignee, by which CountProjectItems later recognises the
        // finished item. Kind is the area kind even for the fixed items.
        mrt::Ref<ResearchItem> NewDevelopmentItem(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& stageKind)
        {
            mrt::Ref<ResearchItem> item = mrt::New<ResearchItem>();
            item->Id = id;
            item->Kind = mrt::Str(CreationState::kAreaKind);
            item->Assignee = stageKind;
            return item;
        }

        // Turns a random number into a short notification delay, rising evenly from 0.125 at r = 0
        // to 0.2 at r = 1.
        double Delay(double r) { return (r * 0.3 + 0.5) * 0.25; }

        // The kinds of the development data, as the rate formulas read them.
        static_assert(std::u16string_view(CreationState::kAreaKind) == WeeklyProcessor::kAreaItemKind);
        // Kinds are compared by their text, so constants that drifted apart would leave items
        // unrecognised at run time. These checks turn that into a build error.
        static_assert(std::u16string_view(CreationState::kResearchKind) == WeeklyProcessor::kResearchItemKind);
        static_assert(std::u16string_view(CreationState::kFirstFixedKind) == DevelopmentConfig::kFixedKindA);
        static_assert(std::u16string_view(CreationState::kSecondFixedKind) == DevelopmentConfig::kFixedKindB);
        // The review tells the stage items among the finished ones by it.
        static_assert(std::u16string_view(CreationState::kStageItemText) == ReviewCalculator::kStepTaskAssignee);
        // The item that waits for the staff's actions is the stage they fix bugs on.
        static_assert(std::u16string_view(CreationState::kWaitingItemId) == Character::kBugFixStageId);
    }

    // ---- the step machine ----

    void DirectorCreation::SetCreationStep(int32_t step)
    {
        // Enters a step and does its work at once, often going on to another step within the same
        // call. CreationStep can therefore differ from the requested step on return: step 2 ends
        // in step 3, and step 4 goes on to 5 when it queues a fixed item and to 6 when nothing is
        // left. An unknown step changes nothing.
        switch (step)
        {
        case 1:
            state.CreationStep = 1;
            break;
        case 2:
        {
            state.CreationStep = 2;
            if (runState.RunInfo && runState.RunInfo->SuppressCreationHint)
                services.Tutorial->ShowHint5Skipped(0);
            else
                services.Tutorial->ShowHintNumber(5);
            // The development-unlock item opens the hint on choosing areas.
            if (services.Company->HasResearchedAdvancedDevelopment())
                services.Tutorial->ShowHintNumber(6);
            // The project exists and is fixed to the contract before step 3 queues the prompt, so
            // the player meets the contract's choices already made.
            mrt::Ref<GameProject> project = services.Company->CreateGameProject();
            if (contracts.ActiveContract)
                areas.contracts->ApplyContractToProject(project.Get());
            // Case 3 does not set the state itself, so it is set here. Step 4 reads it to tell a
            // newly confirmed game from one already in development.
            state.CreationStep = 3;
            SetCreationStep(3);
            break;
        }
        case 3:
            services.Company->notificationQueue->Add(mrt::New<Notification>(mrt::Str(CreationState::kCreationPromptHeader), mrt::String::Empty(), mrt::String::Empty(), 0.0));
            areas.clock->ShowDueNotifications();
            break;
        case 4:
        {
            const mrt::Ref<GameProject> project = services.Company->currentProject;
            // Only the way in from step 3 is charged. Step 4 is entered again after each batch of
            // items, with CreationStep at 5 by then, and must not charge a second time.
            if (state.CreationStep == 3)
            {
                // Paid once, when the player confirms the new game.
                const double cost = project->totalCost;
                // Size, audience and features are settled: the research the game's work yields.
                if (services.WeeklyProcessor)
                    project->details->RateCBase = services.WeeklyProcessor->GetResearchBase(project.Get());
                // Logged under the project's name even when it is empty.
                services.Company->AdjustCash(-cost, nullptr);
                services.Company->LogCashChange(-cost, project->name);
                // Only idle members are put to work; the others keep the state they are in.
                for (const mrt::Ref<Character>& member : *services.Company->staff)
                    if (member->state == StaffState::Idle)
                        member->SetWorking();
            }
            // Has to stay below the test above, which needs the previous step.
            state.CreationStep = 4;
            // The count decides what comes next: 0 queues the fixed opening item, 1 to 9 ask the
            // player about a stage, 10 queues the fixed last item, and 11 or more end the
            // development. If each stage finishes three items, the player is asked at 1, 4 and 7,
            // and the last item follows at 10.
            const int32_t n = CountProjectItems();
            if (n == 0)
            {
                services.GetUiFacade()->SetStatusText(mrt::String::Empty());
                services.GetUiFacade()->ShowDevelopmentMode();
                services.Views->RefreshLabViews();
                // With an empty answer list only the fixed item is queued. The call also goes on
                // to step 5, so the item has been started when it returns.
                PrepareDevelopmentItems(mrt::New<AreaList>(), services.ItemCatalog->singleItemA);
            }
            else if (n <= 9)
                ScheduleInterview();
            else if (n == 10)
            {
                PrepareDevelopmentItems(mrt::New<AreaList>(), services.ItemCatalog->singleItemB);
                project->details->lastItemQueued = true;
                services.Tutorial->ShowHint7();
                services.Views->RefreshOfficeViews();
            }
            else
            {
                project->details->fullyDeveloped = true;
                SetCreationStep(6);
            }
            break;
        }
        case 5:
            state.CreationStep = 5;
            StartNextDevelopmentItem();
            break;
        case 6:
            // Only idle and developing members are released; one in any other state keeps his
            // work.
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->state == StaffState::Idle || member->state == StaffState::Developing)
                    member->ClearWorking();
            state.CreationStep = 6;
            break;
        default:
            break;
        }
    }

    class DirectorPresetStart final : public IPresetStart
    {
        MRT_CLASS(DirectorPresetStart, IPresetStart)
    public:
        mrt::WeakRef<IGameSession> owner;
        DirectorCreation* area = nullptr;
        void StartFromPreset(const mrt::Ref<PresetEntry>& entry) override
        {
            // The lock guards the plain area pointer and holds the director for the length of the
            // call. With the director gone, the choice is ignored.
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->StartFromPreset(entry);
        }
    };

    mrt::Ref<IPresetStart> DirectorCreation::GetPresetStart(IGameSession& owner) { return AreaLinkIn<DirectorPresetStart>(m_PresetStart, owner, this); }

    void RegisterDirectorCreationClasses(mrt::Assembly& a)
    {
        a.Register<IPresetStart>("Game", "IPresetStart").Abstract();
        a.Register<DirectorPresetStart>("Game", "DirectorPresetStart");
        RegisterGameCreationLinkClasses(a);
    }

    // Remembers the chosen preset and starts from it. A paid kind books its sum and goes straight
    // to step 2, which creates the project; any other kind only has the counters redrawn. A null
    // entry or a missing company leaves everything as it was.
    void DirectorCreation::StartFromPreset(const mrt::Ref<PresetEntry>& entry)
    {
        if (!entry || !services.Company)
            return;
        ActivePreset = entry;
        if (Same(entry->kind, PresetEntry::kPaidKind))
        {
            services.Company->AdjustCash(entry->sum, LocalText::Lookup(mrt::Str(CreationState::kPresetCashLabelKey)));
            SetCreationStep(2);
            return;
        }
        services.GetUiFacade()->RefreshCounters();
    }

    // Moves on from wherever the step machine stands. Steps 4 and 5 alternate, since each finished
    // batch of items returns to the count in step 4, and step 6 leads back to 1. Step 1 stays put,
    // so leaving it takes an explicit SetCreationStep.
    void DirectorCreation::AdvanceCreationStep()
    {
        switch (state.CreationStep)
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
            state.CreationStep = 1;
            break;
        default:
            services.Log->ErrorCategory8(mrt::String::FromUtf8(std::string(CreationState::kUnknownStepError) + std::to_string(state.CreationStep)));
            break;
        }
    }

    // Replaces the queue with new items and goes on to step 5, which starts the first. The answers
    // give one item per area of the current stage, and the fixed item is queued after them;
    // callers here pass one or the other.
    void DirectorCreation::PrepareDevelopmentItems(const mrt::Ref<AreaList>& answers, const mrt::Ref<ConfigurationItem>& fixedItem)
    {
        // Staff still developing go idle and lose their copy of the old item. UpdateDevelopment
        // averages every copy whose id matches the current item, so a leftover copy could count
        // towards new work.
        for (const mrt::Ref<Character>& member : *services.Company->staff)
            if (member->state == StaffState::Developing)
            {
                member->state = StaffState::Idle;
                member->stageWork = nullptr;
            }
        state.PendingDevelopmentItems = mrt::New<ResearchItems>();
        const mrt::Ref<GameProject>& project = services.Company->currentProject;
        // The stage list is only looked up for answers: at the count of the
        // last fixed item the stage count is past the stages and would log.
        mrt::Ref<AreaList> source;
        if (answers && answers->Count() > 0 && project->features)
            source = services.ItemCatalog->GetStageGroup(CurrentStage() - 1);  // the catalogue counts stages from 0
        if (source)
        {
            // One answer per entry of the stage list, in the same order; a
            // short answer list leaves the rest of the stage out.
            const int32_t count = std::min(source->Count(), answers->Count());
            for (int32_t j = 0; j < count; ++j)
            {
                const mrt::Ref<ConfigurationItem>& entry = (*source)[j];
                // The player's rating is written onto the stage list's entry, which may be another
                // object than the answer. A null answer keeps the entry's earlier rating, and its
                // item is queued all the same.
                if ((*answers)[j])
                    entry->Rating = (*answers)[j]->Rating;
                state.PendingDevelopmentItems->Add(NewDevelopmentItem(entry->id, mrt::Str(CreationState::kStageItemText)));
            }
        }
        // The fixed item's own kind becomes the Assignee, because CountProjectItems knows the two
        // fixed kinds by that field.
        if (fixedItem)
            state.PendingDevelopmentItems->Add(NewDevelopmentItem(fixedItem->id, fixedItem->kind));
        SetCreationStep(5);
    }

    // Gives each value a base of 10 and splits 70 in proportion to the ratings, which adds up to
    // 100 for three areas. Ratings of 1, 1 and 2 have the sum 4 and become 27.5, 27.5 and 45. An
    // empty input gives an empty result.
    std::vector<double> CreationState::NormalizeShares(const std::vector<double>& values)
    {
        double sum = 0;
        for (const double v : values)
            sum += v;
        std::vector<double> shares;
        // Without a usable sum the division would fail, so ratings that are all 0 get a third of
        // 100 each.
        for (const double v : values)
            shares.push_back(sum <= std::numeric_limits<float>::min() ? 33.333334 : v / (sum / 70) + 10);
        return shares;
    }

    std::vector<double> CreationState::StageShares(const AreaList& areas)
    {
        std::vector<double> ratings;
        // A missing area is rated 0 but keeps its place, so the shares stay index for index with
        // the areas.
        for (const mrt::Ref<ConfigurationItem>& area : areas)
            ratings.push_back(area ? area->Rating : 0);
        return NormalizeShares(ratings);
    }

    // Takes the player's answer for a stage. Assignments and workloads are settled first, because
    // PrepareDevelopmentItems goes on to step 5 and starts the next item before it returns.
    void DirectorCreation::StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds)
    {
        // The stage panel rates the areas with their shares already.
        std::vector<double> shares;
        // One entry per area, null areas included, since AssignStageStaff reads this list by the
        // area's index.
        if (areas)
            for (const mrt::Ref<ConfigurationItem>& area : *areas)
                shares.push_back(area ? area->Rating : 0);
        AssignStageStaff(areas, staffIds, &shares);
        PrepareDevelopmentItems(areas, nullptr);
    }

    // Stores who is responsible for which area and adds the areas' shares to each member's
    // workload. If given is set, it must hold a share for every area; otherwise the shares are
    // worked out from the ratings. Without a project or areas nothing changes.
    void DirectorCreation::AssignStageStaff(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds, const std::vector<double>* given)
    {
        GameProject* project = services.Company ? services.Company->currentProject.Get() : nullptr;
        if (!project || !areas)
            return;
        auto& assignments = *project->details->AreaAssignments;
        // A project with no category, or with the default one, takes no assignments: earlier ones
        // are cleared and the workloads stay as they are.
        if (!project->categoryText || Same(project->categoryText, GameProject::kDefaultCategory))
        {
            assignments.Clear();
            return;
        }
        const std::vector<double> shares = given ? *given : CreationState::StageShares(*areas);
        for (int32_t i = 0; i < areas->Count(); ++i)
        {
            const mrt::Ref<ConfigurationItem>& area = (*areas)[i];
            if (!area || !area->id)
                continue;
            // The staff list may be shorter than the area list. Areas past its end are treated
            // like those with an empty id and lose their assignment.
            const mrt::Ref<mrt::String> id = i < static_cast<int32_t>(staffIds.size()) ? staffIds[i] : nullptr;
            if (mrt::String::IsNullOrEmpty(id))
                assignments.Remove(area->id);
            else
                assignments.Set(area->id, id);
        }
        for (const mrt::Ref<Character>& member : *services.Company->staff)
        {
            if (!member || !member->condition)
                continue;
            // The shares come on top of the workload already there, and an unset one starts from
            // 0. A member with two areas of 27.5 and 45 gains 72.5.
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

    // Prices the whole queue and, unless an unfinished item is running, makes its head the current
    // one. An empty queue with nothing running means the batch is done, and the step machine moves
    // from 5 back to 4.
    void DirectorCreation::StartNextDevelopmentItem()
    {
        if (state.PendingDevelopmentItems && state.PendingDevelopmentItems->Count() > 0)
        {
            const mrt::Ref<GameProject>& project = services.Company->currentProject;
            IDevelopmentRates& rates = Rates(*this, services);
            for (const mrt::Ref<ResearchItem>& item : *state.PendingDevelopmentItems)
            {
                // Every queued item is reset and priced anew on each call, even if the method then
                // returns because another item is still running. The cost is the weight that
                // DevelopmentProgress gives the item.
                item->Progress = 0;
                item->DurationOverride = rates.GetItemCost(project.Get(), item.Get());
            }
            // DevelopmentProgress reports 0 for as long as this list is missing, so it is created
            // before the first item starts.
            if (!project->features)
                project->features = mrt::New<ResearchItems>();
            // An unfinished item stays current, and the queue waits until CompleteDevelopmentItem
            // takes from it.
            if (state.CurrentDevelopmentItem && state.CurrentDevelopmentItem->Progress < 1)
                return;
            state.CurrentDevelopmentItem = (*state.PendingDevelopmentItems)[0];
            state.PendingDevelopmentItems->RemoveAt(0);
            state.CurrentDevelopmentItem->StartTimeMs = clock.ElapsedGameMs;
            return;
        }
        if (!state.CurrentDevelopmentItem)
            AdvanceCreationStep();
    }

    // Prepares the question for the next stage: the hints that fit it, then a scheduled
    // notification that carries the stage's areas as its payload. Step 4 calls this with 1 to 9
    // finished items. If the notification is already scheduled, neither hints nor notification are
    // added again.
    void DirectorCreation::ScheduleInterview()
    {
        const mrt::Ref<GameProject>& project = services.Company->currentProject;
        project->state = ProjectState::InDevelopment;
        if (HasHeader(services.Company->scheduledNotifications, CreationState::kInterviewHeader))
            return;
        // One random delay is drawn and shared by the hints and the notification, so they are
        // timed alike.
        const double delay = Delay(services.Company->NextRandom());
        services.Tutorial->ShowHintNumber(25, delay);
        if (!Same(project->categoryText, GameProject::kDefaultCategory))
            services.Tutorial->ShowHintNumber(26, delay);
        const int32_t n = CountProjectItems();
        // The same split as in CurrentStage: up to 2 finished items give stage 1, 3 to 5 give
        // stage 2, and more give stage 3.
        int32_t stage = 3;
        if (n <= 2)
            stage = 1;
        else if (n <= 5)
            stage = 2;
        else
            services.Tutorial->ShowHintNumber(27, delay);
        mrt::Ref<AreaList> choices = services.ItemCatalog->GetStageGroup(stage - 1);
        // The hint is given once per company. The first area with a nonzero rating for this
        // project sets the flag and ends the search.
        if (!services.Company->progress->ChoiceHintGiven && choices && services.RatingService)
        {
            for (const mrt::Ref<ConfigurationItem>& entry : *choices)
            {
                const mrt::Ref<ConfigurationItem> area = services.ItemCatalog->FindItem(entry->id);
                if (area && services.RatingService->GetRating(area.Get(), project.Get()) != 0)
                {
                    services.Company->progress->ChoiceHintGiven = true;
                    services.Tutorial->ShowHintNumber(28, delay);
                    break;
                }
            }
        }
        mrt::Ref<Notification> interview = mrt::New<Notification>(mrt::Str(CreationState::kInterviewHeader), mrt::String::Empty(), mrt::String::Empty(), delay);
        interview->payload = choices;
        services.Company->scheduledNotifications->Add(interview);
        areas.clock->ShowDueNotifications();
    }

    void DirectorCreation::ScheduleFinishNotification()
    {
        if (HasHeader(services.Company->scheduledNotifications, CreationState::kFinishHeader))
            return;
        const double delay = Delay(services.Company->NextRandom());
        services.Tutorial->ShowHintNumber(12, delay);
        services.Company->scheduledNotifications->Add(mrt::New<Notification>(mrt::Str(CreationState::kFinishHeader), mrt::String::Empty(), mrt::String::Empty(), delay));
    }

    // Runs when a staff member's task ends. Work shared by the staff, the game or an engine, is
    // settled only when nobody is still busy with it, whereas the item assigned to this member
    // alone does not wait for the others.
    void DirectorCreation::OnStaffTaskFinished(Character* character)
    {
        bool anyBusy = false;
        // A member who works on an item assigned to him is not counted as busy, so research does
        // not hold up the end of the shared work.
        for (const mrt::Ref<Character>& member : *services.Company->staff)
            if (member->isWorking && !member->assignedItem)
            {
                anyBusy = true;
                break;
            }
        if (!anyBusy)
        {
            if (state.CreationStep == 6)
            {
                if (!HasHeader(services.Company->scheduledNotifications, CreationState::kFinishHeader) && services.Company->currentProject)
                    ScheduleFinishNotification();
                NotificationCollection::CollectDueNotifications(*services.Company, nullptr, nullptr);
                if (services.Company->notificationQueue->Count() > 0)
                {
                    areas.clock->ShowDueNotifications([this] { SetCreationStep(6); });
                    return;
                }
            }
            else if (research.EngineInDevelopment)
                areas.research->FinishEngineDevelopment();
        }
        if (character && character->assignedItem)
        {
            character->assignedItem = nullptr;
            areas.research->CompleteResearch(character);
        }
    }

    // Drops the project, then the contract it may have been made for, and returns to step 1.
    // CancelContractAdvance decides whether an advance has to be paid back.
    void DirectorCreation::AbandonProject()
    {
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(CreationState::kProjectAbandonedEvent));
        services.Company->currentProject = nullptr;
        if (contracts.ActiveContract)
            areas.contracts->CancelContractAdvance();
        SetCreationStep(1);
    }

    // Counts the finished items that move the creation forward, the stage items and the two fixed
    // ones, by their Assignee. Anything else in the list is left out, so it cannot shift the
    // thresholds of step 4. No project or no list gives 0.
    int32_t DirectorCreation::CountProjectItems()
    {
        const mrt::Ref<GameProject>& project = services.Company->currentProject;
        if (!project || !project->features)
            return 0;
        int32_t n = 0;
        for (const mrt::Ref<ResearchItem>& item : *project->features)
            if (item && (Same(item->Assignee, CreationState::kStageItemText) || Same(item->Assignee, CreationState::kFirstFixedKind) || Same(item->Assignee, CreationState::kSecondFixedKind)))
                ++n;
        return n;
    }

    // The count includes the opening item, so 1 and 2 belong to stage 1, 3 to 5 to stage 2 and 6
    // to 8 to stage 3. A count above 8 is logged and still answered with 3.
    int32_t DirectorCreation::CurrentStage()
    {
        const int32_t n = CountProjectItems();
        if (n < 3)
            return 1;
        if (n < 6)
            return 2;
        if (n > 8)
            services.Log->ErrorCategory8(mrt::String::FromUtf8(std::string(CreationState::kStageCountError) + std::to_string(n)));
        return 3;
    }

    // ---- development per tick ----

    void DirectorCreation::UpdateDevelopment()
    {
        // Advances the current item by the game time since the last tick. The staff work on their
        // own copies of it; this method makes the average of those copies the item's progress,
        // credits the time to the project and completes the item when it is full.
        if (!state.CurrentDevelopmentItem || !services.Company || !services.Company->currentProject)
            return;
        // Held by references of their own, because completing the item replaces or clears the one
        // in the state.
        const mrt::Ref<ResearchItem> item = state.CurrentDevelopmentItem;
        const mrt::Ref<GameProject> project = services.Company->currentProject;
        if (!item->WorkStarted)
        {
            // The first tick only starts the item's time: dt comes out as 0 and the method returns
            // before anything is credited.
            item->LastWorkMs = clock.ElapsedGameMs;
            item->WorkStarted = true;
        }
        GameProjectDetails& record = *project->details;
        if (!record.contributions)
            record.contributions = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, double>>();
        // The total starts at 0 once per project. The flag stays set, so later items add to the
        // same total.
        if (!record.timeTotalStarted)
        {
            record.contributionTotal = 0;
            record.timeTotalStarted = true;
        }
        const double now = clock.ElapsedGameMs;
        const double dt = now - item->LastWorkMs;
        // Moved on before the early returns below, so time in which nobody works is not added to a
        // later tick. Unchanged game time gives a dt of 0 and ends the tick.
        item->LastWorkMs = now;
        if (dt <= 0)
            return;

        bool anyAtWork = false;
        int32_t counted = 0;
        double sum = 0;
        for (const mrt::Ref<Character>& member : *services.Company->staff)
        {
            // One member at work is enough: the others' activities are not read again.
            anyAtWork = anyAtWork || IsAtWork(*member);
            const mrt::Ref<ResearchItem>& copy = member->stageWork;
            // Matched by id, since each member holds an object of his own rather than the current
            // item.
            if (copy && Same(copy->Id, item->Id))
            {
                // Time weighted by speed: 20 ms at a skill of 1.5 add 30 to the member's entry,
                // which is created on his first contribution.
                record.contributions->GetOrAddDefault(member->id) += dt * member->speedSkill;
                ++counted;
                sum += copy->Progress;
            }
        }
        if (!anyAtWork)
            return;
        // Plain elapsed time, added once per tick however many members work on the item.
        record.contributionTotal += dt;
        // The average of the copies, so 0.25 and 0.75 give 0.5. With no copy at all the division
        // is skipped and the sum stays 0.
        if (counted > 0)
            sum /= counted;

        // Progress is still that of the previous tick here. The status text is therefore set until
        // the item shows its first progress and left alone afterwards.
        if (item->Progress == 0)
        {
            if (Same(item->Kind, CreationState::kAreaKind))
            {
                const mrt::Ref<ConfigurationItem> area = Rates(*this, services).FindAreaDefinition(item->Id);
                if (area && Same(area->kind, CreationState::kFirstFixedKind))
                    services.GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kFirstFixedStatusKey)));
                else if (area && Same(area->kind, CreationState::kSecondFixedKind))
                {
                    // Without a bug to fix, the previous status text stays.
                    if (project->bugs >= 1)
                        services.GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kSecondFixedStatusKey)));
                }
                else if (area)
                    services.GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(area->nameKey));
            }
            else
                services.GetUiFacade()->SetStatusText(StaticHelpers::LocaGet(item->Name));
        }
        // The name is lowered before the comparison, so its case does not matter while the
        // constant has to be in lower case. The staff count is tested before the first member is
        // taken.
        if (Same(item->Id, CreationState::kGreetingItemId) && services.Company->officeLevel == 1 && project->name &&
            project->name->ToLowerInvariant()->View() == std::u16string_view(CreationState::kGreetingGameName) && services.Company->staff->Count() > 0)
            services.Views->PlaySpecialAnimation((*services.Company->staff)[0].Get());
        item->Progress = sum;
        // The waiting item stays current at full progress while staff actions run, and it is tried
        // again on the next tick.
        if (item->Progress >= 1 && !(Same(item->Id, CreationState::kWaitingItemId) && state.RunningStaffActions > 0))
            CompleteDevelopmentItem();
        // Completion may have cleared the current item or put the next one in its place, so the
        // state is tested again instead of the local reference.
        if (state.CurrentDevelopmentItem)
            UpdateDevelopmentHud();
    }

    bool DirectorCreation::IsBugFixingStage() const
    {
        return state.CurrentDevelopmentItem && services.Company && services.Company->currentProject && Same(state.CurrentDevelopmentItem->Id, Character::kBugFixStageId);
    }

    void DirectorCreation::FinishBugFixing()
    {
        // Only records that the fixing is done. EndBugFixing needs this flag before it will fill
        // the stage's progress.
        if (IsBugFixingStage())
            services.Company->currentProject->details->BugFixingDone = true;
    }

    void DirectorCreation::EndBugFixing()
    {
        if (!IsBugFixingStage() || !IsBugFixingComplete())
            return;
        // The stage's progress is the average of the staff's copies; the
        // step machine completes it once no staff action runs.
        state.CurrentDevelopmentItem->Progress = 1;
        // The copies are filled as well, because the next tick's average would otherwise pull the
        // item back below 1.
        for (const mrt::Ref<Character>& member : *services.Company->staff)
            if (member && member->stageWork && Same(member->stageWork->Id, state.CurrentDevelopmentItem->Id))
                member->stageWork->Progress = 1;
    }

    // Moves a full item, or an unfinished one under forceComplete, to the finished list and takes
    // up the next. The staff are released and the list is extended before the step machine moves
    // on, because step 4 chooses by counting that list.
    void DirectorCreation::CompleteDevelopmentItem()
    {
        const mrt::Ref<ResearchItem> item = state.CurrentDevelopmentItem;
        const mrt::Ref<GameProject> project = services.Company->currentProject;
        // No list of items to come (a loaded game's, when its save had none) is none to come.
        const bool waitsForActions = !Same(item->Assignee, CreationState::kSecondFixedKind) && state.RunningStaffActions != 0 &&
                                     (!state.PendingDevelopmentItems || state.PendingDevelopmentItems->Count() == 0);
        if ((item->Progress >= 1 || project->details->forceComplete) && !item->IsDone && !waitsForActions)
        {
            if (services.WeeklyProcessor)
                services.WeeklyProcessor->AddStageCredit(services.Company.Get(), item.Get());
            // Members who hold a copy of this item give it up and go idle, which leaves them free
            // for the next one.
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, item->Id))
                {
                    member->stageWork = nullptr;
                    member->state = StaffState::Idle;
                }
            item->IsDone = true;
            if (Same(item->Id, Character::kBugFixStageId))
            {
                // Both values describe the stage that has just ended, so they go back to their
                // starting state with it.
                project->details->BugFixingDone = false;
                project->details->BugFixStartTime = 0;
            }
            if (!project->features)
                project->features = mrt::New<ResearchItems>();
            project->features->Add(item);
            // Research stays out of extras, whose length decides in UpdateDevelopmentHud how
            // progress is shown.
            if (!Same(item->Kind, CreationState::kResearchKind))
            {
                // An item of an unknown area adds no entry: a null entry would break the save.
                if (mrt::Ref<ConfigurationItem> area = Rates(*this, services).FindAreaDefinition(item->Id))
                    project->extras->Add(area);
            }
            if (state.PendingDevelopmentItems && state.PendingDevelopmentItems->Count() > 0)
            {
                // StartNextDevelopmentItem priced the whole queue when the batch began, so the
                // next item is taken over as it is.
                state.CurrentDevelopmentItem = (*state.PendingDevelopmentItems)[0];
                state.PendingDevelopmentItems->RemoveAt(0);
            }
            else
            {
                // Cleared before the step moves on. The item is already on the finished list, and
                // DevelopmentProgress would count it twice if it were still current.
                state.CurrentDevelopmentItem = nullptr;
                AdvanceCreationStep();
            }
        }
        if (services.OneTimeLog)
            services.OneTimeLog->Report(item, mrt::Str(CreationState::kItemCompletedEvent));
    }

    // Returns the finished part of the planned work. Cost times progress is summed over the items
    // and divided by UnitAmount, ProgressScale, the category factor and the platform factor. With
    // 10, 3 and factors of 1 the plan is 30; a finished item of cost 10 and a current one of cost
    // 10 at half give 15 / 30 = 0.5.
    double DirectorCreation::DevelopmentProgress()
    {
        // Asked several times a tick: the project and its lists are found once;
        // the formulas change none of them.
        Company* const company = services.Company.Get();
        GameProject* const project = company ? company->currentProject.Get() : nullptr;
        const ResearchItems* const finished = project ? project->features.Get() : nullptr;
        if (!finished)
            return 0;
        IDevelopmentRates& rates = Rates(*this, services);
        const int32_t a = services.DevelopmentSettings->UnitAmount;
        const int32_t b = services.RulesSettings->ProgressScale;
        const double c = rates.GetFactorForText(project->categoryText);
        const double platformFactor = rates.GetPlatformCountFactor(project, false);
        double sum = 0;
        // The first finished item is the fixed opening one, outside the planned
        // work. The list is walked in place, as nothing in the walk changes it.
        if (const int32_t count = finished->Count(); count > 1)
        {
            const mrt::Ref<ResearchItem>* const end = finished->begin() + count;
            // Items without a cost of their own add nothing.
            for (const mrt::Ref<ResearchItem>* at = finished->begin() + 1; at != end; ++at)
                if (const ResearchItem& item = **at; item.DurationOverride.HasValue())
                    sum += item.DurationOverride.Value() * item.Progress;
        }
        // The current item is not on the finished list yet, so it is added here. Its cost must be
        // set by now, which StartNextDevelopmentItem does for the items it finds in the queue.
        if (const ResearchItem* current = state.CurrentDevelopmentItem.Get())
            sum += current->DurationOverride.Value() * current->Progress;
        return sum / (c * static_cast<double>(a * b) * platformFactor);
    }

    // Shows the computed progress once the first area has been added to extras, which happens when
    // an item completes. Before that, as during the opening item, and beyond the range of
    // ProgressScale, the display is shown as full.
    void DirectorCreation::UpdateDevelopmentHud()
    {
        const int32_t n = services.Company->currentProject->extras->Count();
        // An integer division: with a scale of 3, counts from 1 to 11 show the progress, while 12
        // gives 4 and shows the full display.
        if (n >= 1 && n / 3 <= services.RulesSettings->ProgressScale)
        {
            // The bonus counts from the progress shown: showing it changes none of the work.
            const double progress = DevelopmentProgress();
            services.GetUiFacade()->SetProgress(progress, false);
            ShowBonus(progress);
        }
        else
            services.GetUiFacade()->ShowFullProgress(false);
    }

    // The bonus is tested before the progress is worked out, which saves the walk over the items
    // when there is nothing to show.
    void DirectorCreation::ShowBonus()
    {
        // Staff at work outside a game's development: no bonus to show.
        if (!services.Company->currentProject || services.Company->currentProject->bonus == 0)
            return;
        ShowBonus(DevelopmentProgress());
    }

    void DirectorCreation::ShowBonus(double progress)
    {
        if (!services.Company->currentProject)
            return;
        const double bonus = services.Company->currentProject->bonus;
        if (bonus == 0)
            return;
        // Rounded down, so a progress of 0.5 on a bonus of 41 gives 20. As long as the result is
        // below 1, neither the hint nor the counter is touched.
        const int32_t k = static_cast<int32_t>(std::floor(progress * bonus));
        if (k >= 1)
        {
            services.Tutorial->ShowHintNumber(2);
            services.GetUiFacade()->SetMessageCounter(k);
        }
    }

    // The factor's share by progress, rounded down: 0.5 with a factor of 15 gives 7. Without a
    // project the progress is 0, and so is the result.
    int32_t DirectorCreation::BonusPoints(double factor) { return static_cast<int32_t>(std::floor(DevelopmentProgress() * factor)); }

    // Steps the staff first and then the workers of the two activity lists. Without a staff list
    // the workers are not stepped either.
    void DirectorCreation::UpdateCharacters()
    {
        if (!services.Company || !services.Company->staff)
            return;
        IDirectorWork& work = WorkOf(*this);
        // Each staff member's own update runs every tick; a work service set
        // on the director takes it over (tests step staff by hand).
        const Character::UpdatePass pass;
        // Walked by index with the count read afresh each round, and each member is held by a
        // reference of its own, because an update may change the staff list underneath the loop.
        for (int32_t i = 0; i < services.Company->staff->Count(); ++i)
        {
            const mrt::Ref<Character> member = (*services.Company->staff)[i];
            if (Work)
                work.UpdateCharacter(member.Get());
            else if (member)
                member->Update();
        }
        // Either list may be missing. The entries are untyped, and without a work service those
        // that are not lab workers are passed over.
        for (const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>* labs : {&services.Company->activityListA, &services.Company->activityListB})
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

    int32_t DirectorCreation::CountStaffOnStage(const mrt::Ref<mrt::String>& stageId)
    {
        // A null id or a missing staff list gives 0.
        int32_t n = 0;
        if (services.Company && services.Company->staff && stageId)
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, stageId))
                    ++n;
        return n;
    }

    // Stops at 0: with 2 in flight, a change of -5 gives 0, and the surplus is not held against
    // later additions.
    void DirectorCreation::ChangeBubblesInFlight(int32_t delta) { BubblesInFlight = std::max(0, BubblesInFlight + delta); }

    // Removing 5 from 3 bugs leaves 0. Without a current project the call has no effect.
    void DirectorCreation::RemoveBugs(int32_t count)
    {
        if (services.Company && services.Company->currentProject)
            services.Company->currentProject->bugs = std::max(0, services.Company->currentProject->bugs - count);
    }

    // False when there is no project, the same answer as for fixing that is still going on.
    bool DirectorCreation::IsBugFixingComplete()
    {
        return services.Company && services.Company->currentProject && services.Company->currentProject->details->BugFixingDone;
    }

    // A result of 0 can mean that there is no project, or that the time was reset when the
    // bug-fixing stage completed.
    double DirectorCreation::GetBugFixStartTime()
    {
        return services.Company && services.Company->currentProject ? services.Company->currentProject->details->BugFixStartTime : 0.0;
    }

    // The time is dropped when there is no project to keep it.
    void DirectorCreation::SetBugFixStartTime(double ms)
    {
        if (services.Company && services.Company->currentProject)
            services.Company->currentProject->details->BugFixStartTime = ms;
    }

    // Counts by id, because the members' copies are other objects than the item passed in. A null
    // item gives 0.
    int32_t DirectorCreation::CountStaffOnItem(ResearchItem* item)
    {
        int32_t n = 0;
        if (services.Company && services.Company->staff && item)
            for (const mrt::Ref<Character>& member : *services.Company->staff)
                if (member->stageWork && Same(member->stageWork->Id, item->Id))
                    ++n;
        return n;
    }

    // Averages the progress of what is going on: the engine, the member's own item and the game.
    // An engine at 0.9 and an item at 0.5 average 0.7, which is below the limit, and exactly 0.8
    // is still meant to pass. With no company or nothing going on the answer is true.
    bool DirectorCreation::IsWorkBelowCompletion(Character* character)
    {
        if (!services.Company)
            return true;
        double total = 0;
        int32_t figures = 0;
        if (research.EngineInDevelopment)
        {
            total += research.EngineInDevelopment->progress;
            ++figures;
        }
        if (character && character->assignedItem)
        {
            total += character->assignedItem->Progress;
            ++figures;
        }
        if (state.CurrentDevelopmentItem)
        {
            total += DevelopmentProgress();
            ++figures;
        }
        // The test for no figures comes first, which also keeps the division from running with 0.
        return figures == 0 || total / figures <= 0.8;
    }

    // WeeklyProcessorRates lives in this file's unnamed namespace, so it can be registered only
    // from here.
    void RegisterGameCreationClasses(mrt::Assembly& assembly)
    {
        assembly.Register<IDevelopmentRates>("Game", "IDevelopmentRates").Abstract();
        assembly.Register<NeutralDevelopmentRates>("Game", "NeutralDevelopmentRates");
        assembly.Register<WeeklyProcessorRates>("Game", "WeeklyProcessorRates");
        assembly.Register<IDirectorWork>("Game", "IDirectorWork");
        assembly.Register<NoDirectorWork>("Game", "NoDirectorWork");
    }
}
