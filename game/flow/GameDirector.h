#pragma once

// The game's central controller: it owns the running company and the state
// of the game flow, turns frame time into game time, drives the tickers,
// runs the week tick and pauses and resumes the game. Its areas do the work,
// each on its own record (game/flow/DirectorState.h), which the director
// embeds.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/flow/DirectorState.h"

namespace Game
{
    class GameDirector final : public IGameSession,
                               public ITicker,
                               public injection::IInitialize,
                               public DirectorServices,
                               public ClockState,
                               public ContractsState,
                               public LabsState,
                               public ResearchState,
                               public CreationState,
                               public SavingState,
                               public DirectorRunState
    {
        MRT_CLASS(GameDirector, IGameSession)
    public:
        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;
        using Platforms = mrt::List<mrt::Ref<Platform>>;

        GameDirector();
        ~GameDirector() override;
        GameDirector(const GameDirector&) = delete;
        GameDirector& operator=(const GameDirector&) = delete;

        // ---- state (saved unless noted): the director's own and its areas' are in their records ----
        mrt::Ref<Game::DecisionState> get_DecisionState() const { return DecisionState; }
        // A side job can start: the first slot is free and side jobs are open.
        bool get_CanStartSideJob() const;
        // ---- set by the director ----
        // The main screen's game pick record (not saved); its choices are `Pending`.
        mrt::Ref<Game::GamePickState> GamePick = mrt::New<Game::GamePickState>();
        // Empties the slot that holds the job (first or second); a job that
        // can be cancelled is told so. Another object changes nothing.
        void CancelJob(const mrt::Ref<mrt::Object>& job);

        // ---- clock, tickers, week tick, pause ----
        // Registers the director's week step in the ticker list.
        void Initialize() override;
        // The director itself takes its place for the clock's week step.
        bool AddTicker(ITicker* ticker);
        void StartClock() { IsClockRunning = true; }
        // The frame's time in milliseconds, as the player loop hands it down.
        void UpdateTime(double frameMs) override;
        // Where no frame hands its time down: the process clock's reading
        // since the last one stands for the frame's time.
        void UpdateTimeFromProcessClock();
        bool UsesGameTime() override { return true; }
        // The week's step: game time on, the weekly steps of every week crossed.
        void Tick(double dt) override;
        void PauseGame(bool byInterface) override;
        void ResumeGame(bool byInterface) override;
        bool IsPausedBy(bool byInterface) const override { return byInterface ? IsPausedByInterface : IsPausedByGame; }
        bool IsStopped() const;
        double get_GameSpeed() const { return GameSpeed; }
        void set_GameSpeed(double speed) { GameSpeed = speed; }
        double ElapsedWeeks() const { return ElapsedGameMs / kWeekMs; }
        // Safe from any thread.
        void add_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback);
        void remove_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback);
        void ShowDueNotifications(mrt::Function<void()> onDone = {});
        void ShowDueNotificationsNow() { ShowDueNotifications(); }
        void CheckAchievements() override;
        const mrt::Ref<ResearchItem>& get_CurrentDevelopmentItem() const { return CurrentDevelopmentItem; }
        void set_CurrentDevelopmentItem(mrt::Ref<ResearchItem> item);
        const mrt::Ref<Platforms>& get_FilteredPlatforms() const { return FilteredPlatforms; }
        bool IsCreationIdle() const { return CreationStep == 1; }
        // The choice per notification kind (its header) to open such
        // notifications by themselves, beside the player's stored switch for
        // the notification's category (the notification settings page):
        // either opens it. The show's result opens by itself from the start.
        std::map<std::u16string, bool> AutoShowPreferences;
        bool GetAutoShowPreference(const Notification* notification) const;
        bool HasCompanyLabel() const;
        // The rules switch the event rules read.
        bool GetRulesSwitch() const;

        // ---- negative cash and game over ----
        void CheckBankruptcy();

        // ---- small company operations ----
        void BuyPlatform(const mrt::Ref<Platform>& platform);
        void RemoveDefectPoints(int32_t n);
        void AssignAppearance(Character* character);
        int32_t PickAppearanceNumber(int32_t range, bool kind, int32_t slot);
        double NextFreeNumber(GameProject* game, double wanted) override;
        int64_t GetLabBudgetCapA() const;
        int64_t GetLabBudgetCapB() const;

        // ---- the model's view ----
        mrt::Ref<Game::Company> GetCompany() override;
        mrt::Ref<mrt::String> NewGuidString() override;
        double GetGameTimeMs() override { return ElapsedGameMs; }
        double GetDevelopmentProgress() override;
        // The screens' fit hints follow the player switch.
        bool ShowFitHints() override { return GetPlayerSwitch(); }
        bool ReleasedRowsTakeTaps() override { return Options && Options->ReleasedRowsTakeTaps(); }
        float GetTimeScaleFactor() override;
        mrt::Ref<ResearchItems> GetActiveResearch() override { return ActiveResearch; }
        void StartResearchItem(const mrt::Ref<ResearchItem>& item) override { StartResearchCopy(item, mrt::Str(kResearchKind)); }

        // The current project's development progress (DirectorCreation.cpp).
        double DevelopmentProgress();

        // --- creation and development (DirectorCreation.cpp) ---
        // (Elaborated names: the types are declared in namespace Game.)
        using AreaList = mrt::List<mrt::Ref<class ConfigurationItem>>;

        void SetCreationStep(int32_t step);
        void AdvanceCreationStep();
        void PrepareDevelopmentItems(const mrt::Ref<AreaList>& answers, const mrt::Ref<ConfigurationItem>& fixedItem);
        // The stage's staff, as its panel confirms them: area i of the stage
        // goes to the member with staff id i (null or empty: to nobody), and
        // each member's workload rises by the shares of the areas he carries.
        // A game of the smallest size has no staff area: its assignments are
        // cleared and no workload changes. The shares are the areas' shares
        // of the stage as given, else made from their ratings.
        void AssignStageStaff(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds,
                              const std::vector<double>* shares = nullptr);
        // The stage as its panel confirms it: the staff and their workloads,
        // then the stage's tasks from the areas' ratings (creation step 5).
        void StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds);
        // A paid entry credits its sum under its label and starts a new game
        // (creation step 2); another only refreshes the development display.
        void StartFromPreset(const mrt::Ref<PresetEntry>& entry);
        void OnStaffTaskFinished(Character* character);
        void AbandonProject();
        int32_t CurrentStage();
        void UpdateDevelopmentHud();
        int32_t BonusPoints(double factor);
        // The value an amount adds to the current game: floor(amount x the
        // game's development factor); 0 without a game or its items.
        int32_t GetValueGain(double amount) override { return BonusPoints(amount); }
        int32_t CountStaffOnItem(ResearchItem* item);
        bool IsWorkBelowCompletion(Character* character);

        // --- staff work (DirectorCreation.cpp) ---
        // What a staff member's work asks of the director.
        mrt::Ref<ResearchItem> GetCurrentStage() override { return CurrentDevelopmentItem; }
        int32_t CountStaffOnStage(const mrt::Ref<mrt::String>& stageId) override;
        bool IsNearCompletion(Character* character) override { return !IsWorkBelowCompletion(character); }
        void ReportWorkFinished(Character* character) override { OnStaffTaskFinished(character); }
        // Point bubbles still flying to the counters; never below 0.
        int32_t GetBubblesInFlight() override;
        void ChangeBubblesInFlight(int32_t delta) override;
        // A landing bug-fixed bubble: the current game has one bug fewer.
        void RemoveBugs(int32_t count) override;
        // The bug-fixing stage: the person at the screen finishes it; once no
        // point is in flight the staff's work on it is whole and the stage
        // completes (after any running staff action). The record is the
        // current game's, kept in its details so a save carries it.
        void FinishBugFixing();
        bool IsBugFixingComplete() override;
        void EndBugFixing() override;
        double GetBugFixStartTime() override;
        void SetBugFixStartTime(double ms) override;
        bool IsBugFixingStage() const;
        // Bubbles of an earlier game or load do nothing once this changes.
        double GetLoadStamp() override { return GameRandomValue; }

        // --- research and engines (DirectorResearch.cpp); labs and launch (DirectorLabs.cpp) ---
        // Research runs, trainings, custom engines, the labs and the own platform's launch.

        // The game data's designated topic-research item: the one set on the
        // research, else the data registry's (kept from then on).
        const mrt::Ref<ResearchItem>& GetTopicResearchItem();

        void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        void StartTopicResearch(const mrt::Ref<mrt::String>& topicId);
        // Nothing is paid: for runs that events hand out.
        void StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        void ResearchProgress(Character* character, double amount);
        void AdvanceResearch(Character* character, double amount) override { ResearchProgress(character, amount); }
        void CompleteResearch(Character* character);
        // The research items a project may take: the three always offered,
        // those its extra ids name, the researched items of level 0 and the
        // company's extra research, in that order (an extra id adds an item not yet listed).
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetOfferedResearchItems(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& extraIds);
        // A training of the catalogue as the staff panel books it: its run
        // (the training's price from the balance, no research points), or
        // null for an id the catalogue lacks.
        mrt::Ref<ResearchItem> GetTrainingOffer(const mrt::Ref<mrt::String>& trainingId);
        // The catalogue set on the director, else the container's (kept from then on).
        mrt::Ref<Game::TrainingCatalog> GetTrainingCatalog();
        // Books it for the member selected in the UI state; false when there
        // is no such training.
        bool StartTraining(const mrt::Ref<mrt::String>& trainingId);
        mrt::Ref<ResearchItem> FindRunOf(Character* character) const;
        // Takes a member's run off the research list; a staff action's run
        // no longer counts as running.
        void EndResearchRun(const mrt::Ref<ResearchItem>& run);

        // Lab kind 0 is lab A, kind 2 lab B; 0 for a closed lab or any other kind.
        int64_t GetLabMonthlyBudget(int32_t kind) const;

        // The running own-platform lab project (lab A's), whose progress past
        // three quarters raises the announcement question; null otherwise.
        mrt::Ref<ResearchItem> GetCurrentResearch() const;

        // Ignored while an engine is under construction.
        void StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts);
        // The character may be null: his work then adds no quality.
        void EngineWork(Character* character, int32_t amount);
        void EngineTaskDone();
        // Only for an engine whose work is all done.
        void FinishEngineDevelopment();
        bool HasEngineProject() override { return static_cast<bool>(EngineInDevelopment); }
        double GetEnginePointsToProduce() override;
        double GetEnginePointsToDeliver() override;
        void LowerEnginePointsToProduce() override { EngineTaskDone(); }
        void DeliverEnginePoints(Character* character, double amount) override { EngineWork(character, static_cast<int32_t>(amount)); }

        // --- contracts (DirectorContracts.cpp) ---
        // Declarations of contract acceptance, time limit and completion go here.
        // --- new game, saving and loading (DirectorSaving.cpp); director services (GameDirectorServices.cpp) ---

        void NewGame();
        mrt::Ref<class DirectorRecord> ToSaveData();
        mrt::Ref<mrt::String> SerializeState(const mrt::Ref<DirectorRecord>& record);
        // The same as UTF-8 bytes, as the save is stored.
        std::string SerializeStateText(const mrt::Ref<DirectorRecord>& record);
        // onFailed hears why nothing was stored, before onDone.
        void SaveGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, SaveFailed onFailed = {});
        void SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings);
        // The same with its two switches by name.
        void SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, const SaveSteps& steps)
        {
            SaveWithRatings(slot, std::move(onDone), steps.flush, steps.saveRatings);
        }
        void AutoSave(mrt::Function<void()> onDone = {});
        // The slot becomes the company's own (its label). The office moves'
        // checkpoints saved under the name it had before go with it, so the
        // last one is found under the one name the company now has.
        void TakeSlot(const mrt::Ref<mrt::String>& slot);
        // The save panel's save into a chosen slot (DirectorSaving::SaveIntoSlot).
        void SaveIntoSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onSaved, SaveFailed onFailed);
        // True when the running company has no numbered slot of its own: the
        // autosave is all that holds it, and a new company's autosave would
        // take its place.
        bool CompanyOnlyInAutosave() const;
        // True once the running company's career has ended: its end is
        // announced and its final score has been shown (no longer waiting).
        bool CareerOver() const;
        // The save-slot panel in save mode (the chosen slot goes to onChosen) or in load mode; both pause the game.
        void OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen);
        void OpenLoadSlots();
        mrt::Ref<mrt::List<mrt::Ref<class SlotSummary>>> GetSaveSlots();
        void LoadGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, LoadError onError, bool immediate);
        void LoadFromText(const mrt::Ref<mrt::String>& text, mrt::Function<void()> onDone, LoadError onError, bool legacy = false);
        // The record of a text; null, logged and reported through onError, when it does not read.
        mrt::Ref<DirectorRecord> ReadRecord(const mrt::Ref<mrt::String>& text, bool legacy, const LoadError& onError);
        // A read record becomes the running game, its office shown once in
        // (what a slot's or a text's load does after the read).
        void LoadRecord(const mrt::Ref<DirectorRecord>& record, mrt::Function<void()> onDone, LoadError onError);
        // The running game's record and the device for a support request, on the clipboard.
        void CopyStateToClipboard();
        // The converters the director record is written and read with.
        std::vector<mrt::Ref<jsonser::JsonConverter>> RecordConverters(bool legacy);

        bool GetPlayerSwitch();
        void SetPlayerSwitch(bool value);
        mrt::Ref<mrt::String> GetLanguage();
        void SetLanguage(const mrt::Ref<mrt::String>& code);
        mrt::Ref<SlotSummary> FindLatestSaveSlot();
        // A refused load reaches onError with the game as it was; without one
        // a new game is begun.
        void ContinueLatestGame(LoadError onError = {});
        void SaveCurrentGame();
        // Set once the start screen has loaded the game data and offers to go on.
        bool StartScreenReady = false;
        // The start screen is the game's first menu: once it is ready the
        // clock runs, for the rest of the run (the driver starts it itself).
        void MarkStartScreenReady()
        {
            StartScreenReady = true;
            StartClock();
        }
        // Behind the overlay, the title's scenes are loaded; the title
        // screen lowers the overlay once they are in.
        void ReturnToTitle();
        // The saving, the clock and a company's start as the menus use them
        // (DirectorMenuLinks.cpp), made on first use; each reaches the
        // director only while it lives.
        mrt::Ref<class IMenuSaving> GetMenuSaving();
        mrt::Ref<class IMenuClock> GetMenuClock();
        mrt::Ref<class ICompanyStart> GetCompanyStart();
        void SetStaffBubblesAnimating(bool animate);
        static bool IsCharacterAvailable(const Character* character);
        bool IsNotificationKindEnabled(const Notification* notification) const;
        // Behind the overlay, the first office's assets are loaded and a new
        // company is made; `started` runs once it exists.
        void BeginNewGame(std::function<void()> started = {});
        void ScheduleReleaseNotice();
        void SchedulePersonalNoticeA();
        void SchedulePersonalNoticeB(double delayWeeks) override;
        void EndContractWork(bool success);

        // The running contract, or null (also for a record of another type).
        mrt::Ref<class Contract> GetActiveContract() const;
        // The registry of the contract providers; made on first use when none was given.
        mrt::Ref<class ContractProviderRegistry> GetContractProviders();
        void AcceptContract(const mrt::Ref<class Contract>& offer);
        mrt::Ref<mrt::List<mrt::Ref<class Contract>>> GetJobOffers(int32_t mode);
        // A job taken from the list: it becomes the running contract.
        void StartJob(const mrt::Ref<class Contract>& offer) { AcceptContract(offer); }
        void ApplyContractToProject(GameProject* project);
        void CancelContractAdvance();
        // The work counters of a running work contract (null for none and
        // for a project contract). Staff work moves the counters; each call
        // first books the points delivered since the last one as the
        // contract's remaining amounts (A the design, B the technology).
        mrt::Ref<ContractWork> GetContractWork() override;
        // The director as the release sees it (made once, kept by the director).
        mrt::Ref<class IReleaseDirector> GetReleaseLink();
        // The job offers and the start of a job, as the job offer panel reads them.
        mrt::Ref<class IContractBoard> GetContractBoard();
        // The research runs, as the staff dismissal ends a leaving member's.
        mrt::Ref<class IResearchRuns> GetResearchRuns();
        // The loading of a kept game or the title, as the game's end and the title use it.
        mrt::Ref<class IGameLoading> GetGameLoading();
        // The start of a preset, as the preset picker uses it.
        mrt::Ref<class IPresetStart> GetPresetStart();
        // Whether a notification opens by itself, as the side bar reads it.
        mrt::Ref<class INotificationAutoShow> GetNotificationAutoShow();

        static void Bind(mrt::ClassBuilder<GameDirector>& c);

        // The director's areas, for callers that need only one of them.
        DirectorContracts& Contracts() { return *m_Contracts; }
        DirectorClock& Clock() { return *m_Clock; }
        DirectorSaving& Saving() { return *m_Saving; }
        DirectorCreation& Creation() { return *m_Creation; }
        DirectorResearch& Research() { return *m_Research; }
        DirectorLabs& Labs() { return *m_Labs; }

    private:
        // The areas the director forwards to, and the same for the areas.
        DirectorAreas m_Areas;
        std::unique_ptr<DirectorContracts> m_Contracts;
        std::unique_ptr<DirectorSaving> m_Saving;
        std::unique_ptr<DirectorCreation> m_Creation;
        std::unique_ptr<DirectorResearch> m_Research;
        std::unique_ptr<DirectorLabs> m_Labs;
        // Made last: it steps the other areas.
        std::unique_ptr<DirectorClock> m_Clock;
        mrt::Ref<mrt::Object> m_NotificationAutoShow;
        // The menus' links (GetMenuSaving, GetMenuClock, GetCompanyStart).
        mrt::Ref<mrt::Object> m_MenuSaving;
        mrt::Ref<mrt::Object> m_MenuClock;
        mrt::Ref<mrt::Object> m_CompanyStart;
    };

    // The director as the game's own, for the look-ups of every frame: the
    // class is final, so its exact type answers what the cast would without
    // walking the class graph. Null for no director or another kind.
    inline GameDirector* AsGameDirector(IGameSession* director)
    {
        return director && typeid(*director) == typeid(GameDirector) ? static_cast<GameDirector*>(director) : nullptr;
    }

    void RegisterGameDirectorClasses(mrt::Assembly& assembly);
    void RegisterDirectorContractClasses(mrt::Assembly& assembly);
    void RegisterDirectorMenuLinkClasses(mrt::Assembly& assembly);
}
