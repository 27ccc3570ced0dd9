#pragma once

// The director's records: the small records it keeps for the screens, the
// services the container fills, and the state of each of its areas. The
// director embeds them all; each area works on its own record and reads the
// others' it needs.

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/CommandRecords.h"
#include "game/flow/DevelopmentSeams.h"
#include "game/flow/DirectorSeams.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/flow/PanelServices.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/MersenneTwister.h"

namespace Game
{
    class AssetGroups;
    class ConfigurationItem;
    class Character;
    class Company;
    class CompanyAnnouncements;
    class DevelopmentConfig;
    class DevelopmentSettings;
    class EngineProject;
    class GameConfig;
    class GameDataRegistry;
    class GameGenres;
    class KnowledgeService;
    class GameProject;
    class ISaveStore;
    class MersenneTwister;
    class OneTimeLog;
    class Platform;
    class ResearchItem;
    class GameDataRegistry;
    using ResearchRegistry = GameDataRegistry;
    class ResourceAssetLoader;
    class RulesSettings;
    class StaffActionCatalog;
    class TrainingCatalog;
    class TutorialController;
    class UiFacade;
    class WeeklyProcessor;

    // The progress of the decision on offer; the main screen's button sets it
    // to 1 when the player opens the decision.
    class DecisionState final : public mrt::Object
    {
        MRT_CLASS(DecisionState, mrt::Object)
    public:
        double progress = 0;
        static void Bind(mrt::ClassBuilder<DecisionState>& c) { c.Field("progress", &DecisionState::progress); }
    };

    // Everything that game or real time is pushed to.
    class ITicker
    {
    public:
        virtual ~ITicker() = default;
        // True: the ticker gets real time times the game speed; false: real time.
        virtual bool UsesGameTime() = 0;
        virtual void Tick(double milliseconds) = 0;
    };

    // The running game's record: saved with the director.
    class GameRunInfo final : public mrt::Object
    {
        MRT_CLASS(GameRunInfo, mrt::Object)
    public:
        // 1.0 is the normal length of a career; copied from the game settings for a new game.
        float TimeScale = 1.0f;
        // The tutorial's game-creation hint is not shown while set.
        bool SuppressCreationHint = false;
        // Written by the save-slot tools.
        int32_t SlotNumber = 0;
        static void Bind(mrt::ClassBuilder<GameRunInfo>& c);
    };

    // A running staff search: kept in the director's interface state until a
    // hire, and saved with it, so that a loaded game's hiring screen offers
    // the candidates the paid search draws from its seed.
    class StaffSearch final : public mrt::Object
    {
        MRT_CLASS(StaffSearch, mrt::Object)
    public:
        double Cost = 0;
        double Quality = 0.1;
        mrt::Nullable<double> Seed;
        int32_t RoleCode = 0;
        double StartWeek = 0;
        double EndWeek = 0;
        mrt::Ref<mrt::String> SpecializationKey;
        static void Bind(mrt::ClassBuilder<StaffSearch>& c);
    };

    // The interface state that the screens keep with the director; new for each game.
    class UiState final : public mrt::Object
    {
        MRT_CLASS(UiState, mrt::Object)
    public:
        mrt::Ref<mrt::String> SelectedCharacterId;
        // The running staff search, null when none runs.
        mrt::Ref<Game::StaffSearch> StaffSearch;
        // The status display's last cash summary, so that a loaded game
        // shows it until the next one; null before the first.
        mrt::Nullable<double> ShownIncome;
        mrt::Nullable<double> ShownExpenses;
        static void Bind(mrt::ClassBuilder<UiState>& c);
    };

    // What the selection panels leave for the flow that continues after
    // them: the kind of the current choice and the ids picked. Not saved.
    class PendingChoices final : public mrt::Object
    {
        MRT_CLASS(PendingChoices, mrt::Object)
    public:
        using Ids = mrt::List<mrt::Ref<mrt::String>>;
        mrt::Ref<mrt::String> kind;
        mrt::Ref<Ids> designItemIds = mrt::New<Ids>();
        mrt::Ref<Ids> featureIds = mrt::New<Ids>();
        static void Bind(mrt::ClassBuilder<PendingChoices>& c);
    };

    // One start the preset picker offers: a sponsored game (its sum is
    // credited and a new game starts) or a plan for the running one.
    class PresetEntry final : public mrt::Object
    {
        MRT_CLASS(PresetEntry, mrt::Object)
    public:
        // The kind whose entries pay their sum and start a game.
        static constexpr const char16_t* kPaidKind = u"sponsored";
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> kind;
        mrt::Ref<mrt::String> labelKey;
        double sum = 0;
        // Shown, but not to be started.
        bool locked = false;
        static void Bind(mrt::ClassBuilder<PresetEntry>& c);
    };

    // The switches of the director's SaveWithRatings by name.
    struct SaveSteps
    {
        bool flush = true;
        bool saveRatings = true;
    };

    // The services the container fills into the director, and the running
    // company: what the director's areas read to do their work.
    struct DirectorServices
    {
        mrt::Ref<Game::Company> Company;
        mrt::Ref<TallowinCommonCore::Logger> Log;
        mrt::Ref<IPanelHost> Ui;
        mrt::Ref<Game::GameConfig> GameConfig;
        mrt::Ref<Game::WeeklyProcessor> WeeklyProcessor;
        mrt::Ref<ResearchRegistry> DataRegistry;
        mrt::Ref<Game::RulesSettings> RulesSettings;
        mrt::Ref<TutorialController> Tutorial;
        mrt::Ref<Game::DevelopmentSettings> DevelopmentSettings;
        mrt::Ref<DevelopmentConfig> ItemCatalog;
        mrt::Ref<injection::Container> Container;
        // The event check and the message catalogue: every company made or
        // loaded collects its due notifications from them.
        mrt::Ref<IDueNotificationSource> EventNotices;
        mrt::Ref<IDueNotificationSource> CatalogNotices;
        mrt::Ref<IViewRegistry> Views;
        mrt::Ref<Game::OneTimeLog> OneTimeLog;
        // Typed when their subsystems land.
        mrt::Ref<mrt::Object> TopicCatalog;
        mrt::Ref<ISoundService> Sound;
        mrt::Ref<mrt::Object> TrainingCatalog;
        mrt::Ref<IRatingService> RatingService;
        mrt::Ref<IGameUiController> GameUiController;
        mrt::Ref<ISaveStore> Saves;
        mrt::Ref<IAnalyticsService> Analytics;
        mrt::Ref<mrt::Object> SaveViews;
        mrt::Ref<mrt::Object> SaveMigrator;
        mrt::Ref<mrt::Object> ItemCounterConverter;
        mrt::Ref<mrt::Object> DevelopmentItemConverter;
        // The office's assets by office level, and their loader; without them the office has no assets to switch.
        mrt::Ref<Game::AssetGroups> AssetGroups;
        mrt::Ref<mrt::Object> AssetGate;
        mrt::Ref<Game::ResourceAssetLoader> AssetLoader;
        mrt::Ref<mrt::Object> OfficeVisuals;
        mrt::Ref<mrt::Object> ConverterFactoryA;
        mrt::Ref<mrt::Object> ConverterFactoryB;
        mrt::Ref<IPlayerOptions> Options;
        mrt::Ref<CompanyAnnouncements> Announcements;
        mrt::Ref<IAchievementManager> Achievements;
        mrt::Ref<SpecialEventRecords> Events;
        // Where the support dump goes; without it the dump goes nowhere.
        mrt::Ref<IClipboard> Clipboard;
        // Given by the catalogue when it is wired: a run of a loaded game gets its steps again from it.
        mrt::Ref<StaffActionCatalog> StaffActions;
        mrt::Ref<GameGenres> Genres;
        // The lasting knowledge: a new company takes over its store, and every save writes it.
        mrt::Ref<KnowledgeService> Knowledge;
        // Advanced by every frame's scaled time.
        mrt::Ref<IGameTimeScheduler> TimeScheduler;

        // The facade of the views, or one over the panel host when the views have none.
        mrt::Ref<UiFacade> GetUiFacade();

    private:
        mrt::Ref<UiFacade> m_DefaultFacade;
    };

    class DirectorContracts;
    class DirectorClock;
    class DirectorSaving;
    class DirectorCreation;
    class DirectorResearch;
    class DirectorLabs;

    // The director's areas, for an area that calls another: set once the
    // director has made them all.
    struct DirectorAreas
    {
        DirectorContracts* contracts = nullptr;
        DirectorClock* clock = nullptr;
        DirectorSaving* saving = nullptr;
        DirectorCreation* creation = nullptr;
        DirectorResearch* research = nullptr;
        DirectorLabs* labs = nullptr;
    };

    // The director's own state: the running game's record, the screens'
    // interface state and the command menu's running work.
    struct DirectorRunState
    {
        mrt::Ref<Game::UiState> UiState = mrt::New<Game::UiState>();
        mrt::Ref<GameRunInfo> RunInfo = mrt::New<GameRunInfo>();
        // The command menu's view of the running work: an activity of the
        // whole company, and the job of each work mode (mode 0 the first
        // slot, any other the second); none while nothing runs.
        mrt::Ref<mrt::Object> runningActivity;
        mrt::Ref<mrt::Object> firstJob;
        mrt::Ref<mrt::Object> secondJob;
        // The decision the main screen's button opens; none without one.
        mrt::Ref<Game::DecisionState> DecisionState;
    };

    // The clock's state (DirectorClock): game time, speed and pause, and the
    // frame and ticker clocks.
    struct ClockState
    {
        using Platforms = mrt::List<mrt::Ref<Platform>>;
        static constexpr double kWeekMs = 4000;
        // The fastest clock a loaded game may run at.
        static constexpr double kMaxSavedSpeed = 100;
        static constexpr double kMaxFrameMs = 500;
        static constexpr const char16_t* kGameOverState = u"GameOverState";

        bool IsPausedByGame = false;
        bool IsPausedByInterface = false;
        double GameSpeed = 1.0;
        double SavedGameSpeed = 1.0;
        double ElapsedGameMs = 0;
        double LastFrameTimeMs = 0;
        int32_t FrameCounter = 0;
        bool IsClockRunning = false;
        // The company's own platforms still on sale, refreshed every tick.
        mrt::Ref<Platforms> FilteredPlatforms = mrt::New<Platforms>();
        double LastTickerTimeMs = 0;
        bool AreTickersStarted = false;
    };

    // The contracts' state (DirectorContracts).
    struct ContractsState
    {
        static constexpr const char16_t* kContractAdvanceLabel = u"contract_advance_label";
        static constexpr const char16_t* kContractRefundLabel = u"contract_refund_label";
        static constexpr const char16_t* kContractLabelNote = u"cash log entry";
        static constexpr const char16_t* kContractAcceptedEvent = u"Contract accepted";
        static constexpr const char16_t* kContractCompletedEvent = u"Contract completed";
        // The offers of one work mode as the job list shows them: 0 the work
        // contracts, 1 the client projects, any other mode both (5 of each provider).
        static constexpr int32_t kJobOfferCount = 5;

        // The running contract; its record arrives with contract work.
        mrt::Ref<mrt::Object> ActiveContract;
    };

    // The labs' state (DirectorLabs): the running project of each lab.
    struct LabsState
    {
        static constexpr const char16_t* kOwnPlatformProjectId = u"lab_own_platform";
        static constexpr const char16_t* kLabProjectDoneEvent = u"Lab project completed";
        // Components of this category are not counted in a platform's component score.
        static constexpr const char16_t* kUncountedComponentKey = u"component_category_casing";
        static constexpr const char* kNoGenerationError = "GameDirector: the own-platform project has no generation; nothing is launched";
        static constexpr double kGenrePositionFactors[6] = {0.6, 0.7, 0.8, 0.8, 0.9, 1.0};
        static constexpr double kDefaultGenreFactors[6] = {0.8, 0.8, 0.8, 0.8, 0.8, 0.8};

        mrt::Ref<ResearchItem> LabProjectA;
        mrt::Ref<ResearchItem> LabProjectB;
    };

    // The research's state (DirectorResearch): the running research runs and
    // the engine under construction.
    struct ResearchState
    {
        // The two kinds of a run that is a staff training, and the kind of a topic run.
        static constexpr const char16_t* kTrainingKind = u"training";
        static constexpr const char16_t* kCourseTrainingKind = u"training_course";
        static constexpr const char16_t* kTopicResearchKind = u"topic_research";
        // The training whose symbol and closing words differ.
        static constexpr const char16_t* kQuietTrainingId = u"training_vacation";
        static constexpr const char16_t* kResearchStartedEvent = u"Research started";
        static constexpr const char16_t* kResearchCompletedEvent = u"Research completed";
        static constexpr const char16_t* kTrainingCompletedEvent = u"Training completed";
        static constexpr const char16_t* kFirstResearchEvent = u"first_research";
        static constexpr const char16_t* kResearchFinishedHeader = u"notification_research_finished_header";
        static constexpr const char16_t* kResearchFinishedText = u"notification_research_finished_text";
        static constexpr const char16_t* kResearchFinishedPrefix = u"speech_research_finished";
        static constexpr const char16_t* kTrainingFinishedPrefix = u"speech_training_finished";
        static constexpr const char16_t* kResearchSound = u"research_finished";
        static constexpr const char* kNoResearcherError = "GameDirector: no selected staff member for the research ";
        static constexpr const char* kNoRunError = "GameDirector: no research run for the staff member ";
        static constexpr const char* kReplacedRunError = "GameDirector: a new run replaces the staff member's research ";
        static constexpr const char* kUnknownResearchError = "GameDirector: the research is not available: ";
        static constexpr const char16_t* kEngineStartedEvent = u"Engine development started";
        static constexpr const char16_t* kEngineFinishedEvent = u"Engine development finished";
        static constexpr const char16_t* kEngineFinishedHeader = u"notification_engine_finished_header";
        static constexpr const char16_t* kEngineFinishedText = u"notification_engine_finished_text";

        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;
        // A part's share of an engine's work.
        static int32_t GetEngineEffort(const ResearchItem* part);

        mrt::Ref<EngineProject> EngineInDevelopment;
        mrt::Ref<ResearchItems> ActiveResearch = mrt::New<ResearchItems>();
    };

    // The creation's state (DirectorCreation): the step of making a game, the
    // development items, and the staff actions running on them.
    struct CreationState
    {
        static constexpr const char16_t* kCreationPromptHeader = u"notification_new_game_header";
        static constexpr const char16_t* kInterviewHeader = u"Game Interview";
        static constexpr const char16_t* kFinishHeader = u"notification_game_finished_header";
        // The kind of development-area items and of items bought from research.
        static constexpr const char16_t* kAreaKind = u"area";
        static constexpr const char16_t* kResearchKind = u"research";
        // The stage kind of items chosen in an interview, and the kinds of the two fixed items.
        static constexpr const char16_t* kStageItemText = u"step_task";
        static constexpr const char16_t* kFirstFixedKind = u"fixed_a";
        static constexpr const char16_t* kSecondFixedKind = u"fixed_b";
        static constexpr const char16_t* kFirstFixedStatusKey = u"development_status_concept";
        static constexpr const char16_t* kSecondFixedStatusKey = u"development_status_polish";
        // The item during which a staff member greets a game of that name in the first office.
        static constexpr const char16_t* kGreetingItemId = u"area_story";
        static constexpr const char16_t* kGreetingGameName = u"hello world";
        // Waits for running staff actions before it completes: the bug-fixing
        // stage, the fixed item the staff fix bugs on.
        static constexpr const char16_t* kWaitingItemId = u"stage_bugfix";
        static constexpr const char16_t* kProjectAbandonedEvent = u"Project abandoned";
        static constexpr const char16_t* kItemCompletedEvent = u"Development item completed";
        static constexpr const char* kUnknownStepError = "GameDirector: there is no creation step ";
        static constexpr const char* kStageCountError = "GameDirector: more finished items than the stages hold: ";
        static constexpr const char16_t* kPresetCashLabelKey = u"preset_cash_label";

        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;
        using AreaList = mrt::List<mrt::Ref<ConfigurationItem>>;
        // The areas' shares of the stage in percent, from their ratings:
        // each at least 10, together 100 (a third each when none is rated).
        static std::vector<double> StageShares(const AreaList& areas);
        // The shares of three values (slider percentages or ratings): each
        // v / (sum / 70) + 10, a third each when all are zero.
        static std::vector<double> NormalizeShares(const std::vector<double>& values);

        mrt::Ref<ResearchItem> CurrentDevelopmentItem;
        mrt::Ref<ResearchItems> PendingDevelopmentItems = mrt::New<ResearchItems>();
        // 0 none, 1 idle, 2 to 6 the steps of creating a game.
        int32_t CreationStep = 0;
        // The staff actions under way: a member's run of a staff action
        // counts from its start to its completion or the member's leaving.
        int32_t RunningStaffActions = 0;
        void StaffActionStarted() { ++RunningStaffActions; }
        void StaffActionEnded() { RunningStaffActions = std::max(0, RunningStaffActions - 1); }
        // What the selection panels leave for the flow that continues after them (not saved).
        mrt::Ref<Game::PendingChoices> Pending = mrt::New<Game::PendingChoices>();
    };

    // The saving's state (DirectorSaving): the flags of a load under way and
    // of a new game, the game's random source and the cached preferences.
    struct SavingState
    {
        static constexpr int32_t kRecordVersion = 9;
        static constexpr const char16_t* kAutosaveSlot = u"autosave";
        static constexpr const char16_t* kPlayerSwitchKey = u"player_switch";
        static constexpr const char16_t* kLanguageKey = u"language";
        static constexpr const char16_t* kPersonalStyleKey = u"notification_personal";
        // How a load of a record of a newer format than this game writes is refused (the version follows).
        static constexpr const char* kNewerRecordError = "GameDirector: the saved game is of a newer format version: ";
        static constexpr const char* kClipboardSeparator = "\n\n----\n";
        static constexpr const char* kClipboardDeviceLabel = "\ndevice: ";
        using LoadError = mrt::Function<void(mrt::Ref<mrt::String> message)>;
        using SaveFailed = mrt::Function<void(mrt::Ref<mrt::String> message)>;

        double GameRandomValue = 0;
        // No game work is done while a saved state is applied.
        bool IsRestoring = false;
        mrt::Ref<MersenneTwister> Rng;
        mrt::Nullable<bool> PlayerSwitchCache;
        mrt::Ref<mrt::String> LanguageCache;
        bool NewGameFlag = true;
        // Loads the scenes the title screen stands on; set by the scene's
        // group loader (none: the title has nothing to load).
        mrt::Function<void()> LoadTitleScenes;
    };
}
