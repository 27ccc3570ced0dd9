#pragma once

// The application root: the behaviour of the first scene that starts the game
// and drives its clock, and the services the model reads through it (the
// model's seam, game/model/root/RootServices.h). The seams it holds are
// declared in their own headers in game/model/root.

#include <array>
#include <string>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/root/LanguageChanges.h"
#include "game/model/root/RootServices.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/GenericSingleton.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class AppRootServices;
    class DevelopmentConfig;
    class EngineRandom;
    class GameConfig;
    class GameDataRegistry;
    class GameDataSnapshot;
    class IAchievementService;
    class IAnalyticsService;
    class IFollowUpNews;
    class IGameSession;
    class IPanelHost;
    class ISideNotificationStateHolder;
    class IPlatformAccount;
    class IPriceFactors;
    class ISoundService;
    class ITutorialHints;
    class IViewRegistry;
    class KnowledgeService;
    class PlatformCatalog;
    class ResearchItem;
    class GameProject;
    class ResourceAssetLoader;
    class SpecialEventRecords;

    // The platform's sign-in, as the native services report it: completion
    // listeners by owner, the result delivered on the main thread. The
    // stand-in's result is configurable and starts as not signed in.
    class NativeSignIn final : public mrt::Object
    {
        MRT_CLASS(NativeSignIn, mrt::Object)
    public:
        void AddCompletion(const void* owner, mrt::Function<void(bool)> listener);
        void RemoveCompletion(const void* owner);
        size_t CompletionCount() const { return listeners.size(); }
        void SignIn()
        {
            ++signInRequests;
            if (platformSignIn)
                platformSignIn();
        }
        // Where the platform's sign-in is started; it ends in Deliver. None:
        // a request only counts.
        mrt::Function<void()> platformSignIn;
        // Reports the configured result to every listener.
        void Deliver();
        bool result = false;
        int32_t signInRequests = 0;

    private:
        std::vector<std::pair<const void*, mrt::Function<void(bool)>>> listeners;
    };

    // The overlay and the message log, as the overlay rescue reaches them.
    class IOverlayPanels : public mrt::Object
    {
        MRT_CLASS(IOverlayPanels, mrt::Object)
    public:
        virtual bool IsOverlayShown() { return false; }
        virtual void HideOverlay() {}
        virtual void ShowMessageLog() {}
    };

    // The first scene's loading picture; the root hides it after loading.
    class LoadingSplash final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(LoadingSplash, VezozEngine::MonoBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<LoadingSplash>&) {}
    };

    // The one operation the root calls at the end of its wake-up.
    class IStartupService : public mrt::Object
    {
        MRT_CLASS(IStartupService, mrt::Object)
    public:
        virtual void OnStartup() {}
    };

    // Loads the default save slot, then calls back whatever the slot held.
    class ISaveSlotLoader : public mrt::Object
    {
        MRT_CLASS(ISaveSlotLoader, mrt::Object)
    public:
        virtual void LoadDefaultSlot(mrt::Function<void()> done) = 0;
    };

    // The application root: the behaviour of the first scene that starts the
    // game and drives its clock, and the services the model reads through
    // it. Until the scene's root wakes, a root with the defaults stands in.
    class AppRoot final : public TallowinCommonCore::GenericSingleton<AppRoot>
    {
        MRT_CLASS(AppRoot, TallowinCommonCore::GenericSingleton<AppRoot>)
    public:
        AppRoot();
        ~AppRoot() override;

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IAchievementService> achievements;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<IAnalyticsService> analytics;
        mrt::Ref<IPlatformAccount> platformAccount;
        mrt::Ref<ITutorialHints> tutorial;
        mrt::Ref<IFollowUpNews> messageCatalog;
        mrt::Ref<IPriceFactors> weeklyProcessor;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<EngineRandom> engineRandom;
        // The features picked on the open creation or stage panel; a new
        // list each time such a panel opens.
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> selectedFeatures;
        const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& get_SelectedFeatures() const { return selectedFeatures; }
        void set_SelectedFeatures(mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> list) { selectedFeatures = std::move(list); }
        // The prices for the project of the selected features it does not
        // hold yet.
        double GetSelectedFeaturesCost(GameProject* project) const;
        // Raised after every language change: panels, views and the hints
        // read their texts again.
        mrt::Event<void()> LanguageChanged;

        // Raises LanguageChanged (a warning when nobody listens).
        void RaiseLanguageChanged();

        // The running root; made with the defaults on first use.
        static const mrt::Ref<AppRoot>& Get();
        // Replaces it (null: a new one with the defaults).
        static void Set(mrt::Ref<AppRoot> root);
        // Callers skip panels, results and notices and use real time when it
        // is true; this build always presents.
        static bool IsPresentationSuppressed() { return IRootServices::IsPresentationSuppressed(); }
        // True while the root's blocking state holds (an overlay flag, a
        // modal state, its blocking panel showing), as the screens answer
        // it: nothing blocks until they install their answer.
        mrt::Function<bool()> InputBlocked;
        bool IsInputBlocked() const { return InputBlocked && InputBlocked(); }

        // ---- the scene's services (filled by the container) ----
        mrt::Ref<injection::Container> Container;
        mrt::Ref<IGameSession> Director;
        mrt::Ref<ResourceAssetLoader> AssetLoader;
        mrt::Ref<ISaveSlotLoader> SaveLoader;
        mrt::Ref<SpecialEventRecords> Events;
        mrt::Ref<GameConfig> Config;
        mrt::Ref<GameDataRegistry> DataRegistry;
        mrt::Ref<DevelopmentConfig> SecondaryData;
        mrt::Ref<PlatformCatalog> InjectedData;
        mrt::Ref<IStartupService> StartupService;
        mrt::Ref<TallowinCommonCore::AppStateMachine> ScreenStates;
        mrt::Ref<IPanelHost> Panels;
        // What the player has learned over all games, loaded at start.
        mrt::Ref<KnowledgeService> Knowledge;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> ExtraItems;
        // The items ticked on the design budget panel, a new list each time it fills its pages.
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> designSelection;
        mrt::Ref<LoadingSplash> SplashObject;
        // The language ids the language page offers (system language ids).
        mrt::Ref<mrt::List<int32_t>> supportedLanguageIds;

        // ---- start-up and the per-frame clock ----
        mrt::Ref<NativeSignIn> SignInService;
        mrt::Ref<IOverlayPanels> Overlay;
        // The side bar's state for the company's save; set by the screen.
        mrt::Ref<ISideNotificationStateHolder> uiStateHolder;
        // False until CompleteStartup; Update does nothing before.
        bool isInitialised = false;
        bool showFrameTime = false;
        bool suppressOverlayRescue = false;
        float smoothedDeltaTime = 0.0f;
        float holdSeconds = 0.0f;
        int32_t FrameRateMode = 0;
        int32_t NormalFrameRate = 30;
        int32_t HighFrameRate = 60;
        // 0 pending, 1 signed in, 2 not signed in.
        int32_t SignInState = 0;
        std::string DiagnosticLog;
        std::vector<std::string> HighFrameRateStates;
        bool UiSwitch = false;
        bool InDialogFlow = false;
        std::string SharedText;
        // Kept for readers outside the game flow.
        int32_t ValueA = 291;
        int32_t ValueB = 4;
        double ValueC = 20.0;
        // Set once the post-load step has looked the panels up.
        bool isLoaded = false;
        // The seven panels the post-load step looks up.
        mrt::Ref<mrt::Object> SidePanelA;
        mrt::Ref<mrt::Object> SidePanelB;
        mrt::Ref<mrt::Object> SidePanelC;
        mrt::Ref<mrt::Object> OverlayPanel;
        mrt::Ref<mrt::Object> MessageLogPanel;
        mrt::Ref<mrt::Object> SidePanelD;
        mrt::Ref<mrt::Object> SidePanelE;
        // The panel classes of those seven, in that order; set by the UI
        // that provides them (an empty slot looks up nothing).
        static std::array<mrt::ClassInfo*, 7>& PanelTypes();

        // ---- engine messages ----
        void Awake() override;
        void Update() override;
        void OnGUI();
        // The read-out's text, refreshed by OnGUI while showFrameTime is set.
        mrt::Ref<mrt::String> FrameTimeText;
        mrt::Ref<mrt::String> get_StartStateName() override;
        // Hands the screen-state machine the flow states of the container.
        void GiveScreenStatesTheirStates();

        void CompleteStartup();
        // One frame: the frame delays step, then (once initialised) the
        // overlay rescue, the director's clock and the smoothed frame time.
        void Update(float deltaTime, int32_t touchCount = 0);

        void ApplyFrameRateMode(int32_t mode);
        void OnScreenStateEntered(const std::string& name);
        // The screen-state machine's listener.
        void OnScreenStateChanged(mrt::Ref<mrt::String> name);
        static void SetVSyncCount(int32_t count);
        static void SetTargetFrameRate(int32_t rate);
        static mrt::Ref<mrt::String> LanguageCodeFor(int32_t systemLanguage);
        void SetLanguage(const mrt::Ref<mrt::String>& code) override;
        void ApplySettings();

        // Runs the action after the given number of frame steps (0: on the first).
        static void RunAfterFrames(mrt::Function<void()> action, int32_t frames = 2);
        static void RunAfterFramesCount(mrt::Function<void()> action, int32_t frames) { RunAfterFrames(std::move(action), frames); }
        // Mode 1: the high frame rate; any other: the normal one.
        void SetFrameRateMode(int32_t mode) { ApplyFrameRateMode(mode); }

        // ---- the screens' view of the root ----
        // No modal panel (dialog, overlay, notification dialog or pages, an
        // expanding side entry, save slots) shows.
        bool NoModalOpen() const;
        // The same, with the save-slot list left out (its own back key).
        bool NoModalOpenExceptSaveSlots() const;
        // While the game end dialog runs: the main menu and the load list
        // offer no way back into the ended game.
        bool get_EndDialogActive() const { return endDialogActive; }
        void set_EndDialogActive(bool value) { endDialogActive = value; }
        bool endDialogActive = false;
        // The start screen takes the start-up over (the game data's load
        // and the game's set-up) unless this is set: the headless driver
        // runs the start-up as the root does without a start screen.
        static inline bool StartScreenBypassed = false;
        // No screen exists ("-nographics" or "-batchmode"): what only shows
        // on one (the status bar's figures) is not made.
        static inline bool ScreensUnseen = false;
        // The side bar expands an entry, or the notification dialog or pages show.
        bool IsBlockingPanelShown() const;
        // Over the seven panels the post-load step looked up: a panel is
        // open or shown when it answers so as a modal view (else when it is
        // visible), its object active when its game object is active.
        // Panel E is open, C's object active or B visible.
        bool IsModalPanelOpen() const;
        // None of C, B, D, the overlay and E is missing; C's and D's
        // objects are inactive, B hidden, the overlay not shown and E's
        // object inactive.
        bool CanUseMainScreen() const;
        // The same four checks without E, missing panels allowed.
        bool IsMainScreenClear() const;
        // The developer controls' switch.
        bool get_ShowDebugGui() const { return showDebugGui; }
        void set_ShowDebugGui(bool value) { showDebugGui = value; }
        bool showDebugGui = false;
        mrt::Ref<mrt::String> debugText;
        // The game's speed that the developers' panel picks.
        double debugTimeFactor = 20;
        static constexpr int32_t kDebugLogLimit = 15000;
        static constexpr int32_t kDebugLogKept = 10000;
        // Appends to debugText; once it reaches the limit only its last part is kept.
        void AppendDebugLog(const mrt::Ref<mrt::String>& text);
        // Research buttons show their project cost while set.
        bool costDisplay = false;
        static void StepFrameDelays();

        static bool IsNotchedGeneration(int32_t generation);
        static bool IsLargeScreenFor(int32_t generation, float diagonalInches);
        static float ScreenDiagonalInches();
        static bool IsNotchedPhone();
        static bool IsLargeScreen();
        // The system's version as a number, 0 when it is none ("10.3.1"
        // reads as 10.3: a device reports three parts, the checks ask for two).
        static double IosVersion();
        static double ParseSystemVersion(const mrt::Ref<mrt::String>& text);

        // ---- game data and the start-up's continuation ----
        // Reads the three data texts of the configuration into the held data
        // objects and wires them. False, with the error logged and kept in
        // LoadError, when a text does not read: the start-up must not go on.
        bool LoadGameData();
        std::string LoadError;
        void ContinueStartup(mrt::Function<void()> onDone);
        void OnSaveLoaded();
        // The text table of the language in use that is there and does not
        // read is damaged content.
        void ReportUnreadTextTable();
        // Until the start-up screen exists: loads the data and continues the
        // start-up right after CompleteStartup; a failed load ends the player
        // with a non-zero status when it runs headless.
        bool continueStartupItself = true;
        // Ends the player after a failed start-up; unset, the engine quits
        // with the status (tests record it instead).
        static inline mrt::Function<void(int32_t status)> EndPlayer;
        mrt::Function<void()> afterHeadlessStartup;
        void RunHeadlessStartup();
        // The registry text's designated ids fill the rules' slots, which
        // then wire their conditions.
        void WireRegistry(const GameDataSnapshot& snapshot);
        // The data's staff actions into the empty slots of the bound catalogue.
        void GiveStaffActions(const GameDataSnapshot& snapshot);

        // ---- sign-in and diagnostics ----
        // Start-up's sign-in: not signed in when the player opted out, else one sign-in.
        void BeginSignIn();
        // One sign-in; the result reaches the caller after the root has recorded it.
        void StartSignIn(mrt::Function<void(bool success)> onResult = {});
        // The start's automatic sign-in runs again (after the player signed in by hand).
        static void ClearSignInOptOut();
        void OnSignInFinished(bool success);
        void RecordSignInState(bool signedIn, const std::string& reason);
        void SignOut();
        // Keeps the newest 10000 characters once the log reaches 15000.
        void AppendDiagnostic(const std::string& text);
        void ShowInMessageLog(const std::string& text);

        // ---- model queries ----
        double SumExtraItemValues();
        double ExtraItemValue(const mrt::Ref<ResearchItem>& item);
        void ScheduleEventNotification(double delayWeeks);
        // The debug start option's company: cash, two more staff with fixed
        // names, the second office and every catalogue platform.
        void SetUpDebugCompany();

        // The root's answer to the model's seam, made on first use.
        const mrt::Ref<AppRootServices>& get_ModelServices();

        static void Bind(mrt::ClassBuilder<AppRoot>& c);

    private:
        mrt::Function<void()> m_OnDone;
        mrt::Ref<AppRootServices> modelServices;
    };

    // A root's answer to the model's seam: its own services. It holds the
    // root weakly (the root holds it); a root that has gone answers null.
    class AppRootServices final : public IRootServices
    {
        MRT_CLASS(AppRootServices, IRootServices)
    public:
        mrt::WeakRef<AppRoot> root;

        mrt::Ref<TallowinCommonCore::Logger> GetLogger() override;
        mrt::Ref<IAchievementService> GetAchievements() override;
        mrt::Ref<EngineRandom> GetEngineRandom() override;
        mrt::Ref<IPlatformAccount> GetPlatformAccount() override;
        mrt::Ref<ITutorialHints> GetTutorial() override;
        mrt::Ref<IFollowUpNews> GetFollowUpNews() override;
        mrt::Ref<IPriceFactors> GetPriceFactors() override;
        mrt::Ref<IViewRegistry> GetViewRegistry() override;
        mrt::Ref<ISideNotificationStateHolder> GetSideNotificationState() override;
        mrt::Ref<injection::Container> GetContainer() override;
        mrt::Event<void()>& LanguageChanged() override;
        void AppendErrorLog(const mrt::Ref<mrt::String>& text) override;
        void AppendLog(const mrt::Ref<mrt::String>& text) override;

        static void Bind(mrt::ClassBuilder<AppRootServices>&) {}

    private:
        template <class T> mrt::Ref<T> Of(mrt::Ref<T> AppRoot::*field) const
        {
            const mrt::Ref<AppRoot> r = root.Lock();
            return r ? (*r).*field : nullptr;
        }
    };

    // Listening to a root's language change, once per listener.
    template <class T>
    void ListenToLanguageChanges(AppRoot& root, mrt::Ref<mrt::Action<>>& handler, T* listener, void (T::*method)())
    {
        ListenToLanguageChanges(root.LanguageChanged, handler, listener, method);
    }

    // The root and the classes it holds.
    void RegisterAppRootClasses(mrt::Assembly& assembly);
}
