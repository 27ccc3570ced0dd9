#pragma once

// The seams through which the model reaches the subsystems that come later
// (views, achievements, sound, analytics, the signed-in player, the
// tutorial, the message catalogue, the weekly price factors), each with a
// default that does nothing observable, and the application root that holds
// the services the model reads through it.

#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/services/DirectorServices.h"

namespace Game
{
    class Character;
    class Company;
    class GameProject;
    class ResearchItem;
    class UiFacade;
    class SkillGain;
    class SkillGainEvent;
    class CharacterViewState;

    // The bubble widget above a staff member.
    class ISymbolBubble : public mrt::Object
    {
        MRT_CLASS(ISymbolBubble, mrt::Object)
    public:
        virtual int32_t GetSymbol() = 0;
        virtual void SetSymbol(int32_t symbol) = 0;
        // A skill gain joins the bubble's display list.
        virtual void AddSkillGainEvent(const mrt::Ref<SkillGainEvent>&) {}
        virtual void SetAnimating(bool) {}
    };

    // One staff member's figures and bubbles, as the character drives them.
    // Activity keys are the character's; showing an activity plays its
    // entry, leaving it plays its exit.
    class ICharacterView : public mrt::Object
    {
        MRT_CLASS(ICharacterView, mrt::Object)
    public:
        virtual void ShowActivity(const mrt::Ref<mrt::String>&) {}
        virtual void LeaveActivity(const mrt::Ref<mrt::String>&) {}
        // Un-pauses the desk and Work figures, whose loops go on.
        virtual void ContinueWork() {}
        // Un-pauses the figure of an activity.
        virtual void ResumeActivity(const mrt::Ref<mrt::String>&) {}
        // A new hire walks in: the Idle figure's loop only.
        virtual void PlayArrival() {}
        virtual void SetBoostMarks(bool) {}
        virtual double GetIdleFigureOpacity() { return 1.0; }
        virtual void SetIdleFigureOpacity(double) {}
        virtual void ShowPointBubble(int32_t, const mrt::Ref<mrt::String>&, double, double) {}
        virtual void ShowBugFixedBubble(int32_t, double, double) {}
        virtual void ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<SkillGain>>>&) {}
        // A line of speech above the member, for the given seconds.
        virtual void ShowSpeech(const mrt::Ref<mrt::String>&, double) {}
        // Shows the member's current figures again (after a specialty is taken).
        virtual void Refresh() {}
        // False once the view's scene object has been destroyed.
        virtual bool IsAlive() { return true; }
        // The figures' visual state, for the staff member's save record.
        virtual mrt::Ref<CharacterViewState> GetSavedViewState();
    };

    // The staff figures of the office.
    class IViewRegistry : public mrt::Object
    {
        MRT_CLASS(IViewRegistry, mrt::Object)
    public:
        // The character's view; made unless noCreate. Null when there is none.
        virtual mrt::Ref<mrt::Object> FindOrCreateView(Character* character, bool noCreate) = 0;
        virtual mrt::Ref<ISymbolBubble> GetSymbolBubble(Character* character) = 0;
        virtual void RemoveView(Character* character) = 0;
        virtual void SwitchBoostOn(Character* character) = 0;
        // Whether any view exists at all.
        virtual bool HasAnyViews() { return false; }
        // Refreshes the lab rooms' views and the office's views for its level.
        virtual void RefreshLabViews() {}
        virtual void RefreshOfficeViews() {}
        // The three steps of the office view after a facility was bought.
        virtual void ResetOfficeView() {}
        virtual void RebuildOfficeItems() {}
        virtual void ShowFacilities() {}
        // Shows both parts of the office's event item.
        virtual void ShowEventItem() {}
        // The labs' budget displays.
        virtual void RefreshLabBudgets() {}
        // The staff member's view plays its special animation.
        virtual void PlaySpecialAnimation(Character*) {}
        // The facade to the development display; null while the views hold none.
        virtual mrt::Ref<UiFacade> GetUiFacade();
        // The per-tick update of every view, and the refresh of their symbol bubbles.
        virtual void UpdateViews() {}
        virtual void UpdateViewSymbols() {}
        // After a hire: a view for every staff member, then the newest one placed and refreshed.
        virtual void EnsureStaffViews() {}
        virtual void PlaceNewView(Character*) {}
    };

    class IAchievementService : public mrt::Object
    {
        MRT_CLASS(IAchievementService, mrt::Object)
    public:
        // False when no achievement has the id.
        virtual bool Report(const mrt::Ref<mrt::String>& achievementId) = 0;
    };

    class ISoundService : public mrt::Object
    {
        MRT_CLASS(ISoundService, mrt::Object)
    public:
        virtual void Play(const mrt::Ref<mrt::String>& name, double volume, double delay) = 0;
        // Turns the game's sound on after loading.
        virtual void Activate() {}
    };

    class IAnalyticsService : public mrt::Object
    {
        MRT_CLASS(IAnalyticsService, mrt::Object)
    public:
        virtual void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) = 0;
    };

    class IPlatformAccount : public mrt::Object
    {
        MRT_CLASS(IPlatformAccount, mrt::Object)
    public:
        // The signed-in player's alias, or null.
        virtual mrt::Ref<mrt::String> GetPlayerAlias() = 0;
    };

    class ITutorialHints : public mrt::Object
    {
        MRT_CLASS(ITutorialHints, mrt::Object)
    public:
        virtual void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) = 0;
    };

    class IFollowUpNews : public mrt::Object
    {
        MRT_CLASS(IFollowUpNews, mrt::Object)
    public:
        virtual void ScheduleFollowUpNews() = 0;
    };

    // The weekly processor's price factors.
    class IPriceFactors : public mrt::Object
    {
        MRT_CLASS(IPriceFactors, mrt::Object)
    public:
        virtual double GetFactorForText(const mrt::Ref<mrt::String>& categoryText) = 0;
        virtual double GetProjectFactor(GameProject* project) = 0;
    };

    // The work counters of the running contract that staff work reads and
    // moves; kept by the director with its contract.
    class ContractWork final : public mrt::Object
    {
        MRT_CLASS(ContractWork, mrt::Object)
    public:
        bool active = false;
        // Still needed (above 0: the contract wants more of it).
        double designNeeded = 0;
        double techNeeded = 0;
        double designEmitted = 0;
        double techEmitted = 0;
        double designToEmit = 0;
        double techToEmit = 0;
        double designToDeliver = 0;
        double techToDeliver = 0;
        // Scales research from contract work; 0 leaves it alone.
        double researchFactor = 0;
        static void Bind(mrt::ClassBuilder<ContractWork>& c);
    };

    // The game director as the model sees it: the running company, new
    // ids, game time and the development progress.
    class IGameDirector : public mrt::Object
    {
        MRT_CLASS(IGameDirector, mrt::Object)
    public:
        virtual mrt::Ref<Company> GetCompany() = 0;
        // A new random GUID, 36 characters, hyphenated, lower case.
        virtual mrt::Ref<mrt::String> NewGuidString() = 0;
        virtual double GetGameTimeMs() = 0;
        virtual double GetDevelopmentProgress() = 0;
        // --- staff work: what a staff member's work reads and moves ---
        // The current development stage, or null.
        virtual mrt::Ref<ResearchItem> GetCurrentStage() { return nullptr; }
        // Staff whose stage work carries this id.
        virtual int32_t CountStaffOnStage(const mrt::Ref<mrt::String>&) { return 0; }
        // Average progress of the engine, the member's research item and the stage above 0.8.
        virtual bool IsNearCompletion(Character*) { return false; }
        // The member has stopped; the phase ends once nobody is busy.
        virtual void ReportWorkFinished(Character*) {}
        // Moves the member's research item on (clamped to 1, handed back when complete).
        virtual void AdvanceResearch(Character*, double) {}
        virtual bool HasEngineProject() { return false; }
        virtual double GetEnginePointsToProduce() { return 0; }
        virtual double GetEnginePointsToDeliver() { return 0; }
        virtual void LowerEnginePointsToProduce() {}
        virtual void DeliverEnginePoints(double) {}
        // The running contract's work counters, or null.
        virtual mrt::Ref<ContractWork> GetContractWork() { return nullptr; }
        virtual int32_t GetBubblesInFlight() { return 0; }
        virtual void ChangeBubblesInFlight(int32_t) {}
        virtual void RemoveBugs(int32_t) {}
        virtual void EndBugFixing() {}
        // The current game's bug-fixing record: done flag and start time (0: not started).
        virtual bool IsBugFixingComplete() { return false; }
        virtual double GetBugFixStartTime() { return 0; }
        virtual void SetBugFixStartTime(double) {}
        // A new value whenever a game is started or loaded.
        virtual double GetLoadStamp() { return 0; }
        // The running game's time-scale factor (1: the normal game length).
        virtual float GetTimeScaleFactor() { return 1.0f; }
        // The research runs in progress; null when there are none.
        virtual mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetActiveResearch() { return nullptr; }
        // The chart position a game gets when it wants this one: wanted itself
        // above 100, else the first one from wanted up that no other charting
        // released game holds.
        virtual double NextFreeNumber(GameProject* game, double wanted)
        {
            (void)game;
            return wanted;
        }
        // Moves the game clock on by one frame.
        virtual void UpdateTime() {}
    };

    // Experience to levels 1..15 and back.
    class IExperienceLevels : public mrt::Object
    {
        MRT_CLASS(IExperienceLevels, mrt::Object)
    public:
        virtual int32_t GetLevel(double experience) = 0;
        virtual double GetThresholdAt(double level) = 0;
        virtual double GetLevelProgress(double experience) = 0;
    };

    class ConfigurationItem;
    class Platform;

    // The milestone queries of the sales weeks; each may give an amount.
    class IMilestoneNotifier : public mrt::Object
    {
        MRT_CLASS(IMilestoneNotifier, mrt::Object)
    public:
        virtual mrt::Nullable<double> Check(int32_t which, Company* company, GameProject* project) = 0;
    };

    class IPlatformCatalog : public mrt::Object
    {
        MRT_CLASS(IPlatformCatalog, mrt::Object)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<Platform>>> GetAllPlatforms() = 0;
        virtual double GetAudienceFit(const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, const mrt::Ref<mrt::String>& audienceText) = 0;
    };

    class IFitNotifier : public mrt::Object
    {
        MRT_CLASS(IFitNotifier, mrt::Object)
    public:
        virtual void RaiseLowFitNotice(Company* company, GameProject* project) = 0;
    };

    class ISalesRules : public mrt::Object
    {
        MRT_CLASS(ISalesRules, mrt::Object)
    public:
        virtual double ComputeSalesScoreUnit(GameProject* project) = 0;
    };

    class IConfigurationSource : public mrt::Object
    {
        MRT_CLASS(IConfigurationSource, mrt::Object)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> GetItems() = 0;
    };

    // Per-stage point shares and team figures of the current project.
    class IReleaseProcessor : public mrt::Object
    {
        MRT_CLASS(IReleaseProcessor, mrt::Object)
    public:
        virtual double GetDesignShare(GameProject*, ResearchItem*) { return 0; }
        virtual double GetTechShare(GameProject*, ResearchItem*) { return 0; }
        virtual double GetResearchShare(GameProject*, ResearchItem*) { return 0; }
        // Staff a project of its size takes: 1, 3, 5 or 6; 1 without a size.
        virtual int32_t GetTeamCapacity(GameProject*) { return 1; }
        virtual double GetSizeFactor(GameProject*) { return 1; }
        // The member's fit for the project; empty without a workload.
        virtual mrt::Nullable<double> GetFitValue(Character*, GameProject*) { return {}; }
    };

    // The weekly processor's formulas for development items, as the director's
    // creation steps use them.
    class IDevelopmentRates : public mrt::Object
    {
        MRT_CLASS(IDevelopmentRates, mrt::Object)
    public:
        virtual double GetItemCost(GameProject* project, ResearchItem* item) = 0;
        // Null when no area has the id.
        virtual mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) = 0;
        // The size cost factor; 1.0 for any other text.
        virtual double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) = 0;
        virtual double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount) = 0;
    };

    // The director's work that the creation steps and the tick hand over to.
    class IDirectorWork : public mrt::Object
    {
        MRT_CLASS(IDirectorWork, mrt::Object)
    public:
        // A staff member's research run has ended.
        virtual void CompleteResearch(Character*) {}
        virtual void FinishEngineDevelopment() {}
        // The progress of the engine under construction, when there is one.
        virtual mrt::Nullable<double> GetEngineProgress() { return {}; }
        virtual void ApplyContractToProject(GameProject*) {}
        virtual void CancelContractAdvance() {}
        // A staff member's own per-tick update.
        virtual void UpdateCharacter(Character*) {}
        // One lab worker's per-tick update.
        virtual void UpdateLabWorker(mrt::Object*) {}
    };

    // ---- defaults ----

    class NeutralReleaseProcessor final : public IReleaseProcessor
    {
        MRT_CLASS(NeutralReleaseProcessor, IReleaseProcessor)
    };

    class NoViews final : public IViewRegistry
    {
        MRT_CLASS(NoViews, IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Character*, bool) override { return nullptr; }
        mrt::Ref<ISymbolBubble> GetSymbolBubble(Character*) override { return nullptr; }
        void RemoveView(Character*) override {}
        void SwitchBoostOn(Character*) override {}
    };

    class NoAchievements final : public IAchievementService
    {
        MRT_CLASS(NoAchievements, IAchievementService)
    public:
        bool Report(const mrt::Ref<mrt::String>&) override { return false; }
    };

    class SilentSound final : public ISoundService
    {
        MRT_CLASS(SilentSound, ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>&, double, double) override {}
    };

    // Keeps the events it is sent, in order.
    class RecordingAnalytics final : public IAnalyticsService
    {
        MRT_CLASS(RecordingAnalytics, IAnalyticsService)
    public:
        void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>&) override
        {
            sent.push_back(eventName);
        }
        std::vector<mrt::Ref<mrt::String>> sent;
    };

    class NoPlayerAccount final : public IPlatformAccount
    {
        MRT_CLASS(NoPlayerAccount, IPlatformAccount)
    public:
        mrt::Ref<mrt::String> GetPlayerAlias() override { return nullptr; }
    };

    class NoTutorialHints final : public ITutorialHints
    {
        MRT_CLASS(NoTutorialHints, ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>&, double) override {}
    };

    class NoFollowUpNews final : public IFollowUpNews
    {
        MRT_CLASS(NoFollowUpNews, IFollowUpNews)
    public:
        void ScheduleFollowUpNews() override {}
    };

    class NeutralPriceFactors final : public IPriceFactors
    {
        MRT_CLASS(NeutralPriceFactors, IPriceFactors)
    public:
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return 1.0; }
        double GetProjectFactor(GameProject*) override { return 1.0; }
    };

    // Every draw the game makes from the engine's global random source and
    // from class-library generators goes through here. In a seeded run it is
    // a MersenneTwister from the run seed, whose seed and draw count a save
    // can keep; otherwise it forwards to the engine.
    class EngineRandom final : public mrt::Object
    {
        MRT_CLASS(EngineRandom, mrt::Object)
    public:
        // The engine's Random.value: [0, 1], both ends reachable.
        float get_value();
        // The engine's Random.Range forms.
        float Range(float min, float max);
        int32_t Range(int32_t min, int32_t max);
        // A class-library style double in [0, 1).
        double NextDouble();

        void Seed(uint32_t seed);
        // Back to the engine's source.
        void Unseed();
        bool IsSeeded() const { return generator != nullptr; }
        // Restores a saved state: the seed, then the draws replayed.
        void Restore(uint32_t savedSeed, int64_t savedDraws);

        uint32_t seed = 0;
        int64_t draws = 0;
        mrt::Ref<MersenneTwister> generator;

        static void Bind(mrt::ClassBuilder<EngineRandom>& c);

    private:
        uint32_t Draw();
    };

    // The platform's sign-in, as the native services report it: completion
    // listeners by owner, the result delivered on the main thread. The
    // stand-in's result is configurable and starts as not signed in.
    class NativeSignIn final : public mrt::Object
    {
        MRT_CLASS(NativeSignIn, mrt::Object)
    public:
        void AddCompletion(const void* owner, std::function<void(bool)> listener);
        void RemoveCompletion(const void* owner);
        size_t CompletionCount() const { return listeners.size(); }
        void SignIn() { ++signInRequests; }
        // Reports the configured result to every listener.
        void Deliver();
        bool result = false;
        int32_t signInRequests = 0;

    private:
        std::vector<std::pair<const void*, std::function<void(bool)>>> listeners;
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

    // The application root as the model sees it: the services it reads
    // through the root. The game flow fills it at start; every slot starts
    // with its default.
    class AppRoot final : public mrt::Object
    {
        MRT_CLASS(AppRoot, mrt::Object)
    public:
        AppRoot();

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
        static bool IsPresentationSuppressed() { return false; }

        // ---- start-up and the per-frame clock ----
        mrt::Ref<IGameDirector> Director;
        mrt::Ref<NativeSignIn> SignInService;
        mrt::Ref<IOverlayPanels> Overlay;
        // False until CompleteStartup; Update does nothing before.
        bool isInitialised = false;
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

        void CompleteStartup();
        // One frame: the frame delays step, then (once initialised) the
        // overlay rescue, the director's clock and the smoothed frame time.
        void Update(float deltaTime, int32_t touchCount = 0);

        void ApplyFrameRateMode(int32_t mode);
        void OnScreenStateEntered(const std::string& name);
        static void SetVSyncCount(int32_t count);
        static void SetTargetFrameRate(int32_t rate);
        static mrt::Ref<mrt::String> LanguageCodeFor(int32_t systemLanguage);

        // Runs the action after the given number of frame steps (0: on the first).
        static void RunAfterFrames(std::function<void()> action, int32_t frames = 2);
        static void StepFrameDelays();

        static bool IsNotchedGeneration(int32_t generation);
        static bool IsLargeScreenFor(int32_t generation, float diagonalInches);

        // ---- sign-in and diagnostics ----
        // Start-up's sign-in: not signed in when the player opted out, else one sign-in.
        void BeginSignIn();
        void StartSignIn(bool clearOptOut);
        void OnSignInFinished(bool success);
        void RecordSignInState(bool signedIn, const std::string& reason);
        // Keeps the newest 10000 characters once the log reaches 15000.
        void AppendDiagnostic(const std::string& text);

        static void Bind(mrt::ClassBuilder<AppRoot>& c);
    };

    void RegisterGameServicesClasses(mrt::Assembly& assembly);
}
