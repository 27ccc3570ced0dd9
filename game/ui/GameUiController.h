#pragma once

// The game's UI-side controller: it presents the company's queued
// notifications (side display, dialog or the flow state of a special kind),
// forwards the status refreshes, opens the flow states and the confirmation
// dialogs, looks up sprites and runs the game analysis and the hiring. Every
// panel, dialog and view call goes through the panel interfaces, so tests and
// the headless driver put their own behind it.

#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/GameDirector.h"
#include "game/flow/DirectorSeams.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/SoundService.h"
#include "game/model/staff/StaffViews.h"
#include "game/flow/PanelServices.h"
#include "game/model/staff/Character.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/MersenneTwister.h"

namespace TallowinCommonCore
{
    class AppStateMachine;
}

namespace Game
{
    class Character;
    class Company;
    class DevelopmentConfig;
    class GameConfig;
    class GameGenres;
    class GameProject;
    class KnowledgeService;
    class MersenneTwister;
    class Notification;
    class OneTimeLog;
    class Platform;
    class PlatformCatalog;
    class ResearchItem;
    class GameDataRegistry;
    using ResearchRegistry = GameDataRegistry;
    class SalesSimulator;
    class TutorialController;
    class WeeklyProcessor;
    class NoticeBuilder;
    class SalaryCalculator;
    class StaffActionCatalog;

    // The argument record of most notification states: the notification and
    // what runs once it is dealt with.
    class NoticeArgs final : public mrt::Object
    {
        MRT_CLASS(NoticeArgs, mrt::Object)
    public:
        NoticeArgs() = default;
        NoticeArgs(mrt::Ref<Game::Notification> notification, mrt::Function<void()> onDone);
        mrt::Ref<Game::Notification> Notification;
        mrt::Function<void()> OnDone;
        static void Bind(mrt::ClassBuilder<NoticeArgs>& c);
    };

    // The creation prompt's record (kind 2): the notification, its onDone and the prompt's page.
    class CreationPromptArgs final : public mrt::Object
    {
        MRT_CLASS(CreationPromptArgs, mrt::Object)
    public:
        mrt::Ref<Game::Notification> Notification;
        mrt::Function<void()> OnDone;
        int32_t Page = 0;
        static void Bind(mrt::ClassBuilder<CreationPromptArgs>& c);
    };

    // The choices screen's record (kind 3 and `OpenChoicesState`): the choices
    // and the completion, which removes the notification and runs its onDone.
    class ChoicesArgs final : public mrt::Object
    {
        MRT_CLASS(ChoicesArgs, mrt::Object)
    public:
        mrt::Ref<mrt::Object> Choices;
        mrt::Function<void()> Completion;
        static void Bind(mrt::ClassBuilder<ChoicesArgs>& c);
    };

    // The release screen's record (kind 5 with a current project).
    class ReleaseArgs final : public mrt::Object
    {
        MRT_CLASS(ReleaseArgs, mrt::Object)
    public:
        mrt::Ref<Game::Notification> Notification;
        mrt::Function<void()> OnDone;
        static void Bind(mrt::ClassBuilder<ReleaseArgs>& c);
    };

    // Options of the research-item query of the selection screens.
    struct ResearchItemQuery
    {
        mrt::Function<bool(ResearchItem*)> Filter;
        bool Flag = false;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> Categories;
    };

    // One line of a game analysis: its group (only a change of group matters) and its text.
    class ResultEntry final : public mrt::Object
    {
        MRT_CLASS(ResultEntry, mrt::Object)
    public:
        ResultEntry() = default;
        ResultEntry(mrt::Ref<mrt::String> group, mrt::Ref<mrt::String> text) : Group(std::move(group)), Text(std::move(text)) {}
        mrt::Ref<mrt::String> Group;
        mrt::Ref<mrt::String> Text;
        static void Bind(mrt::ClassBuilder<ResultEntry>& c);
    };

    // The minimum shares of the two skill point pools of a specialisation.
    class SpecializationEntry final : public mrt::Object
    {
        MRT_CLASS(SpecializationEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> Key;
        double ShareA = 0;
        double ShareB = 0;
        static void Bind(mrt::ClassBuilder<SpecializationEntry>& c);
    };

    // One offered applicant.
    class Candidate final : public mrt::Object
    {
        MRT_CLASS(Candidate, mrt::Object)
    public:
        mrt::Ref<mrt::String> Name;
        double Level = 0;
        double SkillA = 0;
        double SkillB = 0;
        double TraitC = 0;
        double TraitD = 0;
        double Salary = 0;
        bool IsSpecial = false;
        bool AltNameSet = false;
        static void Bind(mrt::ClassBuilder<Candidate>& c);
    };

    // What the event reporter receives after a batch is drawn.
    class CandidateBatch final : public mrt::Object
    {
        MRT_CLASS(CandidateBatch, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<Candidate>>> Candidates;
        mrt::Ref<StaffSearch> Search;
        mrt::Ref<mrt::Object> Generator;
        static void Bind(mrt::ClassBuilder<CandidateBatch>& c);
    };

    // The sprite lookup of the game's assets: by id, by file name, and the
    // two default sprites.
    class ISpriteLookup : public mrt::Object
    {
        MRT_CLASS(ISpriteLookup, mrt::Object)
    public:
        virtual mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>& id) = 0;
        virtual mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& fileName) = 0;
        virtual mrt::Ref<mrt::Object> DefaultSpriteA() = 0;
        virtual mrt::Ref<mrt::Object> DefaultSpriteB() = 0;
        // After a caller's own table: a name with a default's suffix is that
        // default, any other is looked up by file name. Null when none.
        mrt::Ref<mrt::Object> FindDefaultOrByFileName(const mrt::Ref<mrt::String>& name);
    };

    class GameUiController final : public IGameUiController, public ITicker, public injection::IInitialize
    {
        MRT_CLASS(GameUiController, IGameUiController)
    public:
        using Action = mrt::Function<void()>;
        using TapHandler = mrt::Function<void(float x, float y)>;
        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;
        using Texts = mrt::List<mrt::Ref<mrt::String>>;

        // The 18 kind keys, by kind index.
        static constexpr int kKindCount = 18;
        static const char16_t* const kKindKeys[kKindCount];
        // The staff search has run its time: the hiring screen opens.
        static constexpr int kStaffSearchFinishedKind = 15;
        // The choice commands' kind: the research choice or the preset picker.
        static constexpr int kChoiceKind = 10;
        // An unfilled placeholder looks like this at both ends.
        static constexpr const char16_t* kPlaceholderOpen = u"{";
        static constexpr const char16_t* kPlaceholderClose = u"}";
        // An inline notification whose action text starts so opens the dialog.
        static constexpr const char16_t* kDialogMarker = u"dialog:";
        static constexpr const char16_t* kPresentedEvent = u"Notification presented";
        static constexpr const char16_t* kPlatformOfferClosedEvent = u"Platform offer closed";
        static constexpr const char* kPlaceholderError = "GameUiController: notification header is an unfilled placeholder, dropped: ";
        static constexpr const char* kKindSixteenError = "GameUiController: notification of an event kind has no presentation, dropped: ";
        static constexpr const char* kSecondCallbackError = "GameUiController: a callback is already pending; the new one is ignored";
        static constexpr const char* kNullDiscardError = "GameUiController: no notification to discard";
        static constexpr const char* kNoStateMachineWarning = "GameUiController: no state machine to enter ";
        static constexpr const char* kSpriteMissingError = "GameUiController: no sprite named ";
        static constexpr const char* kUnknownPlatformError = "GameUiController: no platform with id ";

        GameUiController();
        ~GameUiController() override;

        // ---- services (filled by the container) ----
        mrt::Ref<TallowinCommonCore::Logger> Log;
        mrt::Ref<GameDirector> Director;
        mrt::Ref<ISoundService> Sound;
        mrt::Ref<ISpriteLookup> Assets;
        mrt::Ref<KnowledgeService> Knowledge;
        mrt::Ref<DevelopmentConfig> Catalog;
        mrt::Ref<GameGenres> Genres;
        mrt::Ref<PlatformCatalog> Platforms;
        mrt::Ref<Game::NoticeBuilder> NoticeBuilder;
        mrt::Ref<WeeklyProcessor> Rules;
        mrt::Ref<SalesSimulator> Sales;
        // Holds the analysis task's research item.
        mrt::Ref<GameConfig> Settings;
        mrt::Ref<IPanelHost> Screens;
        // The flow states' machine; without one the states are entered through `Screens`.
        mrt::Ref<TallowinCommonCore::AppStateMachine> StateMachine;
        // The research items offered for the current project; unset: none.
        mrt::Function<mrt::Ref<ResearchItems>()> OfferedResearchItems;
        mrt::Ref<OneTimeLog> Reporter;
        mrt::Ref<IViewRegistry> Views;
        mrt::Ref<ResearchRegistry> DataRegistry;
        mrt::Ref<Character::Factory> CharacterFactory;
        mrt::Ref<SalaryCalculator> SalaryTable;
        mrt::Ref<TutorialController> Tutorial;
        mrt::Ref<IAchievementManager> Achievements;
        // Achievements reported by id (the specialist hire).
        mrt::Ref<IAchievementService> AchievementReports;
        // The staff actions; the analysis is the one the settings name.
        mrt::Ref<StaffActionCatalog> StaffActions;
        void SetStaffActions(const mrt::Ref<StaffActionCatalog>& actions) override;

        // ---- state ----
        Action PendingCallback;
        void DropPendingCallback() override { PendingCallback = {}; }
        bool HasQueuedNotifications = false;
        std::vector<Action> RefreshListeners;
        mrt::Ref<IStageView> StageView;
        mrt::Ref<IEffectLayer> EffectLayer;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> SelectionList;
        // What of the queue is on screen: a flow state or the platform offer
        // whose notification stays queued until it is dealt with, or the
        // notification dialog. An open one is not presented again, and while
        // the dialog shows a collection opens nothing more (the dialog shows
        // one notification at a time; its answer goes on with the queue). A
        // presentation that finds nothing else to show leaves its onDone
        // waiting here, run once the screen or dialog is closed.
        struct OpenPresentation
        {
            mrt::Ref<Notification> notification;
            // The queue it was opened from: another company's queue (a game
            // loaded or started since) leaves nothing open.
            mrt::Ref<mrt::List<mrt::Ref<Notification>>> queue;
            bool dialog = false;
            std::vector<Action> waiting;
        };
        std::vector<OpenPresentation> openPresentations;
        // The notification whose screen is being entered (null otherwise):
        // entering any other state replaces the screen that was open.
        const Notification* enteringFor = nullptr;
        bool IsOpen(const Notification* n) const;

        // ---- notification presentation ----
        void PresentQueuedNotifications(Company* company, mrt::Function<void()> onDone) override;
        void PresentQueuedNotifications(Action onDone);
        void PresentNotification(mrt::Ref<Notification> n, Action onDone, bool chained);
        void OpenNotificationDialog(mrt::Ref<Notification> n, Action onDone);
        void AnswerNotification(mrt::Ref<Notification> n, Action onDone, int32_t answerIndex);
        void ShowInDisplay(mrt::Ref<Notification> n, Action onDone);
        static bool IsPriorityKind(const Notification* n);
        void SetPendingCallback(Action callback);
        void DiscardAndCloseProject(mrt::Ref<Notification> n);
        // The kind index of a header, or -1.
        static int KindOf(const mrt::Ref<mrt::String>& header);
        static mrt::Ref<mrt::String> KindKey(int kind);
        // The flow state of a special kind's notification, by the state's static name.
        void EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument);
        void EnterReview(mrt::Ref<Notification> n, Action onDone);
        void EnterCreationPrompt(mrt::Ref<Notification> n, Action onDone);
        void EnterChoices(mrt::Ref<Notification> n, Action onDone);
        void EnterNoticeState(int kind, mrt::Ref<Notification> n, Action onDone);
        void EnterChoice(mrt::Ref<Notification> n, Action onDone);
        void WrapUpDevelopment(mrt::Ref<Notification> n, Action onDone);
        void OpenPlatformOffer(mrt::Ref<Notification> n, Action onDone);
        void OpenKindOneNotice(mrt::Ref<Notification> n, Action onDone);

        // ---- status, tick, views ----
        void Initialize() override;
        bool UsesGameTime() override { return true; }
        void Tick(double milliseconds) override;
        void RefreshStatusFor(Company* company) override;
        void RefreshStatus();
        void RefreshViewSymbols() override;

        // ---- overlay, panels and flow-state openers ----
        void ShowOverlayThen(Action action) override;
        void HideOverlayThen(Action action) override;
        // Mirrors the overlay panel where the panel knows this controller.
        bool overlayShown = false;
        // The mirror, or the overlay of the screens themselves: a scene's
        // overlay made without a link to this controller still counts, so a
        // load that put it up also takes it down.
        bool IsOverlayShown() override;
        // While set, a tap on the office goes to it instead of opening the
        // command menu (a screen that asks for a point of the office).
        TapHandler tapHandler;
        bool HasStaffSearch() const;
        void OpenProgressState();
        void OpenStaffSearchState(int32_t option);
        void OpenCallbackState(Action onDone);
        void OpenObjectState(const mrt::Ref<mrt::Object>& argument);
        void OpenChoicesState(const mrt::Ref<mrt::Object>& choices, Action completion);

        // ---- the main screen's commands (GameUiCommands.cpp) ----
        static constexpr const char* kNoCreationNoticeError = "GameUiController: a creation was cancelled without its notification";
        // Takes the creation's notification off the queue (none: an error
        // line), then drops the project being created.
        void CancelCreationFor(const mrt::Ref<Notification>& creationNotice);
        // The UI states of the office, the job offers of a work mode and the
        // staff dismissal question, with their opening arguments.
        void OpenOfficeState(Action onDone);
        void OpenJobList(mrt::Nullable<int32_t> workMode);
        void OpenStaffDismiss(const mrt::Ref<Character>& member);

        // ---- confirmation dialogs ----
        void ConfirmPlatformPurchase(const mrt::Ref<mrt::String>& platformName, mrt::Function<void(bool)> onAnswer);
        void ConfirmWithdrawal(const mrt::Ref<mrt::String>& id);

        // ---- notification factories, sprites, research items ----
        static mrt::Ref<Notification> CreateNamedNotice(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& accountName);
        static mrt::Ref<UiState> NewUiState();
        mrt::Ref<mrt::Object> GetSprite(const mrt::Ref<mrt::String>& name);
        mrt::Ref<ResearchItems> GetSelectableResearchItems(const ResearchItemQuery* options, bool sorted);

        // ---- the main screen's stage and effect layer ----
        mrt::Ref<IStageView> GetStageView();
        mrt::Ref<IEffectLayer> GetEffectLayer();
        void ResetPanels() {}

        // --- game analysis (GameAnalysis.cpp) ---
        static constexpr const char16_t* kFirstGroup = u"design";
        static constexpr const char16_t* kSecondGroup = u"team";
        static constexpr const char16_t* kThirdGroup = u"release";
        static constexpr const char* kNoAnalystWarning = "GameUiController: a game analysis needs a staff member";
        // The label the analysis run is started with.
        static constexpr const char16_t* kAnalysisLabel = u"analysis";
        // The research item the settings designate for the analysis; unset: none.
        mrt::Function<mrt::Ref<ResearchItem>()> AnalysisItem;
        void StartGameAnalysis(const mrt::Ref<mrt::String>& gameId, const mrt::Ref<Character>& analyst, bool resume);
        void ShowAnalysisResults(const mrt::Ref<Notification>& notification, Action onDone);
        mrt::Ref<mrt::List<mrt::Ref<ResultEntry>>> BuildAnalysisResults(const mrt::Ref<GameProject>& game);

        // --- job candidates and hiring (JobCandidates.cpp) ---
        // The nine name lists (the game's compiled lists; tests put their own).
        struct NameLists
        {
            mrt::Ref<Texts> SpecialistNamesA1, SpecialistNamesB1, SpecialistNamesMixed1;
            mrt::Ref<Texts> SpecialistNamesA2, SpecialistNamesB2, SpecialistNamesMixed2;
            mrt::Ref<Texts> FirstNames2, FirstNames1, LastNames;
        };
        static constexpr const char16_t* kNameSeparator = u" ";
        static constexpr const char16_t* kCandidatesEvent = u"Job candidates drawn";
        static constexpr const char16_t* kHiredEvent = u"Job candidate hired";
        static constexpr const char16_t* kSpecialistAchievement = u"first_specialist";
        static constexpr const char* kDuplicateIdError = "GameUiController: a new staff id is taken, drawing another: ";
        static constexpr const char* kNoFreeIdError = "GameUiController: no free staff id after 50 draws, using ";
        static constexpr const char* kOfficeFullError = "GameUiController: the office has no free desk; nobody is hired: ";
        static NameLists& Names();
        // The entries of the hiring screen's staff-search component; null: no component.
        mrt::Ref<mrt::List<mrt::Ref<SpecializationEntry>>> Specializations;

        mrt::Ref<mrt::List<mrt::Ref<Candidate>>> GenerateCandidates();
        void HireCandidate(const mrt::Ref<Candidate>& candidate);
        // Null when the list is empty.
        static mrt::Ref<mrt::String> PickRandom(const mrt::Ref<Texts>& list, MersenneTwister* generator, Company* company = nullptr);
        static mrt::Ref<mrt::String> PickSpecialistName(MersenneTwister* generator, bool altSet, double pointsA, double pointsB);
        static mrt::Ref<mrt::String> PickName1(MersenneTwister* generator);
        static mrt::Ref<mrt::String> PickName2(MersenneTwister* generator);
        static mrt::Ref<mrt::String> RandomFirstName1(Company* company);
        static mrt::Ref<mrt::String> RandomFirstName2(Company* company);

        static void Bind(mrt::ClassBuilder<GameUiController>& c);

    private:
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> Queue() const;
        bool IsQueued(const Notification* n) const;
        // Marks n open and returns onDone wrapped so that it closes n first.
        Action OpenFor(const mrt::Ref<Notification>& n, bool dialog, Action onDone);
        // Drops n's entry and returns what waited on it, or runs that.
        std::vector<Action> TakeWaiting(const Notification* n);
        void CloseFor(const Notification* n);
        // A flow state entered in place of the open screens (one state shows
        // at a time): their entries go, and what waited on them waits on the
        // screen entered, or goes on when it is none.
        std::vector<Action> TakeReplacedScreens();
        // The first queued notification not on screen (null: none, or the
        // dialog shows and a collection waits for it); an entry whose
        // notification has left the queue is dropped, and what waited on it
        // joins onDone.
        mrt::Ref<Notification> NextToPresent(bool collecting, Action& onDone);
        // Presents the next notification, or lets onDone wait for what is open.
        void PresentNext(Action onDone, bool chained);
        void RemoveFromQueue(const mrt::Ref<Notification>& n);
        void PlayClick();

        // The status refresh runs at every step: as Screens->GetPanel<T>(), with
        // the cast kept; Screens must be set.
        template <class T> mrt::Ref<T> PanelOf(KeptPanel<T>& kept) { return kept.From(*Screens); }
        KeptPanel<ICompanyStatusDisplay> m_StatusDisplay;
        KeptPanel<IMainScreen> m_MainScreen;
    };

    void RegisterGameUiControllerClasses(mrt::Assembly& assembly);
}
