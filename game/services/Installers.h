#pragma once

// The composition root: the scene context of the first scene and the
// installers it runs. The game installer binds the scene's components, the
// services, the plain classes, the factories and the logger; the settings
// installer binds the settings assets; the states installer binds the flow
// states. Everything injected anywhere in the game comes from here.

#include <vector>

#include "Platform/Injection/Container.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/SoundService.h"
#include "game/flow/AppRoot.h"
#include "game/flow/DirectorSeams.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "Platform/ManagedRuntime/List.h"

namespace Game
{
    class AppRoot;
    class AssetRegistry;
    class BalancingSettings;
    class DevelopmentConfig;
    class DevelopmentNumbers;
    class OfficeTable;
    class DevelopmentSettings;
    class GameConfig;
    class GameDataRegistry;
    class GameDirector;
    class IGameSession;
    class GameUiController;
    class IReviewMail;
    class ISpriteLookup;
    class HeadlessOffice;
    class MainThreadDispatcher;
    class PlatformCatalog;
    class ResourcePathTable;
    class RulesSettings;
    class StaffActionCatalog;
    class TrainingCatalog;
    class TutorialController;

    // Every installer's bindings go to its TargetContainer when one is set,
    // else to the container the scene context injected; TargetContainer is
    // cleared when installing ends.
#define GAME_INSTALLER_MEMBERS                                                                                               \
public:                                                                                                                      \
    mrt::Ref<injection::Container> Container;                                                                                \
    mrt::Ref<injection::Container> TargetContainer;                                                                          \
    mrt::Ref<injection::Container> get_TargetContainer() const { return TargetContainer; }                                   \
    void set_TargetContainer(const mrt::Ref<injection::Container>& value) { TargetContainer = value; }                       \
    void InstallBindings() final                                                                                             \
    {                                                                                                                        \
        const mrt::Ref<injection::Container> target = TargetContainer ? TargetContainer : Container;                         \
        if (!target)                                                                                                         \
            mrt::Throw<mrt::InvalidOperationException>("the installer has no container");                                    \
        Install(*target);                                                                                                    \
        TargetContainer = nullptr;                                                                                           \
    }                                                                                                                        \
                                                                                                                             \
protected:                                                                                                                   \
    virtual void Install(injection::Container& container) = 0;

    // The base of installers that are components of the scene.
    class SceneInstaller : public VezozEngine::MonoBehaviour, public injection::IInstaller
    {
        MRT_CLASS(SceneInstaller, VezozEngine::MonoBehaviour)
        GAME_INSTALLER_MEMBERS
    public:
        static void Bind(mrt::ClassBuilder<SceneInstaller>& c);
    };

    // The base of installers that are settings assets.
    class AssetInstaller : public VezozEngine::ScriptableObject, public injection::IInstaller
    {
        MRT_CLASS(AssetInstaller, VezozEngine::ScriptableObject)
        GAME_INSTALLER_MEMBERS
    public:
        static void Bind(mrt::ClassBuilder<AssetInstaller>& c);
    };
#undef GAME_INSTALLER_MEMBERS

    // What one binding of an installer is, for the tests and the log.
    struct BindingRecord
    {
        enum class Kind
        {
            SceneReference,
            Transient,
            LoggerMethod,
            Factory,
            SingleWithInterfaces,
            Single,
            InterfaceToClass,
            SettingsAsset,
            FlowState,
        };
        Kind kind;
        mrt::ClassInfo* contract;
    };

    class CompanyAnnouncements;
    class MarketTrend;
    class ReviewCalculator;
    class SalesSimulator;
    class WeeklyProcessor;
    class EventDefinitions;
    class MessageCatalog;

    // The save manager's slot-source question as the session's save-slot
    // panel asks it, the game paused by the dialog first; each choice clicks.
    class SaveSlotPanelQuestion final : public ISlotSourceQuestion
    {
        MRT_CLASS(SaveSlotPanelQuestion, ISlotSourceQuestion)
    public:
        // Weakly: the session holds the saves.
        mrt::WeakRef<IGameSession> session;
        mrt::Ref<ISoundService> sound;
        void PauseForChoice() override;
        void AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                           const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal, bool noPause) override;
    };

    // The director's player options over the record that outlives single
    // games: the ticker runs at the reduced rate when the game configuration
    // forces it or the player's stored choice asks for it.
    class PersistentPlayerOptions final : public IPlayerOptions
    {
        MRT_CLASS(PersistentPlayerOptions, IPlayerOptions)
    public:
        mrt::Ref<PersistentSettings> settings;
        bool IsReducedTickerRate() override { return settings && settings->IsReducedTickRate(); }
    };

    // The links the services hold weakly, so that neither side keeps the
    // other alive: set once the container has made them all.
    class ServiceLinks final : public mrt::Object, public injection::IInitialize
    {
        MRT_CLASS(ServiceLinks, mrt::Object)
    public:
        mrt::Ref<WeeklyProcessor> weekly;
        mrt::Ref<CompanyAnnouncements> announcements;
        mrt::Ref<SalesSimulator> sales;
        mrt::Ref<MarketTrend> trend;
        mrt::Ref<ReviewCalculator> reviews;
        mrt::Ref<PlatformCatalog> platforms;
        // The contract board's two providers are made here for the director.
        mrt::Ref<GameDirector> director;
        mrt::Ref<GameDataRegistry> data;
        // What every company collects its due notifications from.
        mrt::Ref<EventDefinitions> events;
        mrt::Ref<MessageCatalog> catalog;
        mrt::Ref<ISaveStore> saves;
        mrt::Ref<ISoundService> sound;
        // The UI's sprites come from the scene's catalogue.
        mrt::Ref<GameUiController> ui;
        mrt::Ref<ISpriteLookup> sprites;
        // The hints reach the model's rules, the registry's special research
        // and the mail builder through these.
        mrt::Ref<TutorialController> tutorial;
        mrt::Ref<IReviewMail> mail;

        void Initialize() override;
        static void Bind(mrt::ClassBuilder<ServiceLinks>& c);
    };

    class GameInstaller final : public SceneInstaller
    {
        MRT_CLASS(GameInstaller, SceneInstaller)
    public:
        // The scene's components, each bound under its run-time class and its
        // interfaces. An empty one is skipped: the last four come with the
        // office scene.
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<GameConfig> gameConfig;
        mrt::Ref<TallowinCommonCore::AppStateMachine> screenStates;
        mrt::Ref<HeadlessOffice> office;
        mrt::Ref<MainThreadDispatcher> dispatcher;
        mrt::Ref<LoadingSplash> splash;
        mrt::Ref<VezozEngine::MonoBehaviour> officeCamera;
        mrt::Ref<VezozEngine::MonoBehaviour> officeView;
        mrt::Ref<VezozEngine::MonoBehaviour> uiRoot;
        mrt::Ref<VezozEngine::MonoBehaviour> dragBlockChecker;
        // The sound and the recording bridge; the windowed player plays
        // through the sound, every other run keeps the silent one.
        mrt::Ref<VezozEngine::MonoBehaviour> gameSound;
        mrt::Ref<VezozEngine::MonoBehaviour> streamingBridge;

        // The bindings of the last install, in order.
        std::vector<BindingRecord> bound;

        // Every consumer gets its own logger, named after the consumer's class.
        static mrt::Ref<mrt::Object> MakeLogger(const injection::InjectionContext& context);

        static void Bind(mrt::ClassBuilder<GameInstaller>& c);

    protected:
        void Install(injection::Container& container) override;
    };

    class GameSettingsInstaller final : public AssetInstaller
    {
        MRT_CLASS(GameSettingsInstaller, AssetInstaller)
    public:
        static constexpr const char* kMenuPath = "Installers/GameSettingsInstaller";
        static constexpr const char* kFileName = "GameSettingsInstaller";

        mrt::Ref<PlatformCatalog> platformCatalog;
        mrt::Ref<GameDataRegistry> gameDataRegistry;
        mrt::Ref<DevelopmentConfig> developmentConfig;
        mrt::Ref<ResourcePathTable> resourcePathTable;
        mrt::Ref<AssetRegistry> assetRegistry;
        mrt::Ref<BalancingSettings> balancingSettings;
        mrt::Ref<RulesSettings> rulesSettings;
        mrt::Ref<DevelopmentSettings> developmentSettings;
        mrt::Ref<TrainingCatalog> trainingCatalog;
        mrt::Ref<DevelopmentNumbers> developmentNumbers;
        mrt::Ref<OfficeTable> officeTable;
        // The staff actions' asset; the application root wires it once the game data is loaded.
        mrt::Ref<StaffActionCatalog> staffActionCatalog;

        std::vector<BindingRecord> bound;

        static void Bind(mrt::ClassBuilder<GameSettingsInstaller>& c);

    protected:
        void Install(injection::Container& container) override;
    };

    class GameStatesInstaller final : public SceneInstaller
    {
        MRT_CLASS(GameStatesInstaller, SceneInstaller)
    public:
        // The 28 flow-state classes, in binding order.
        static const std::vector<mrt::ClassInfo*>& StateTypes();
        static void Bind(mrt::ClassBuilder<GameStatesInstaller>& c);

    protected:
        void Install(injection::Container& container) override;
    };

    // The office of the first scene while no office scene exists: the last
    // installer, it binds the headless office's views wherever nothing else
    // provides them.
    class HeadlessOffice final : public SceneInstaller
    {
        MRT_CLASS(HeadlessOffice, SceneInstaller)
    public:
        static void Bind(mrt::ClassBuilder<HeadlessOffice>&) {}

    protected:
        void Install(injection::Container& container) override;
    };

    // Raises the engine's background loading priority when it starts.
    class LoadingPriorityBehaviour final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(LoadingPriorityBehaviour, VezozEngine::MonoBehaviour)
    public:
        // The thread priority High.
        static constexpr int32_t kHighPriority = 4;
        void Start();
        static void Bind(mrt::ClassBuilder<LoadingPriorityBehaviour>& c);
    };

    // The first scene's context: it runs its installers when it wakes, before
    // the other objects of the scene are used: the first scene installer (the
    // game installer), the installer assets, the other scene installers, and
    // last the headless office the game installer names when no list holds it.
    class SceneContext final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(SceneContext, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Object>>> installers;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Object>>> settingsInstallers;
        // The installers in the order they ran.
        std::vector<mrt::Ref<VezozEngine::Object>> InstallOrder() const;
        mrt::Ref<injection::Context> context;

        SceneContext();
        void Awake();
        // The scene's world ends with it: the container lets go of what it
        // made and injected (injection::Container::Dispose).
        void OnDestroy();
        // Installs once; the running context's container, or null before.
        void Install();
        static mrt::Ref<injection::Container> RunningContainer();

        static void Bind(mrt::ClassBuilder<SceneContext>& c);
    };

    // The configuration items a game project reads: all of the development configuration's.
    class ConfigurationItems final : public IConfigurationSource
    {
        MRT_CLASS(ConfigurationItems, IConfigurationSource)
    public:
        mrt::Ref<DevelopmentConfig> Configuration;
        mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> GetItems() override;
        static void Bind(mrt::ClassBuilder<ConfigurationItems>& c);
    };

    // The player program keeps the saves and settings in files of the player's
    // data folder; without this (tests) they stay in memory.
    void UseSavesOnDisk(bool onDisk);

    void RegisterInstallerClasses(mrt::Assembly& assembly);
}
