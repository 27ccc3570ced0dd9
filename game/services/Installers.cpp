/*
 * Wires the game's services together in the scene's injection container. SceneContext, woken with
 * the scene, makes one context, adds its installers in the order InstallOrder gives and runs them;
 * the installers bind the scene's components, the settings assets, the flow states and the shared
 * services. Which class stands behind a seam is settled during that run by the PlatformServices
 * answers, the office view and the on-disk save switch, so these must be decided before it. When
 * installing ends, the eager ServiceLinks has its fields injected and joins the services that
 * reach each other outside the container. OnDestroy disposes the context, after which a new
 * install is possible.
 */
#include "game/services/Installers.h"

#include <algorithm>
#include <cctype>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/AppRootStartup.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDirector.h"
#include "game/flow/SessionParts.h"
#include "game/flow/PanelServices.h"
#include "game/flow/SalesDisplayForwarder.h"
#include "game/flow/GameFlowStates.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/rules/MarketTrend.h"
#include "game/rules/ReleaseRules.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/WorkContractProvider.h"
#include "game/foundation/core/GameDateJsonConverter.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/staff/ActivityFigure.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/RatingService.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/events/EventDefinitions.h"
#include "game/events/RatingPrompt.h"
#include "game/events/EventServices.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/ui/office/OfficeBubbleLayer.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/rules/MilestoneNotifier.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/ResourcePathTable.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/flow/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/AnalyticsService.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/staff/StaffSeams.h"
#include "game/rules/SalesSeams.h"
#include "game/services/PlatformServiceClasses.h"
#include "game/services/PlatformServices.h"
#include "game/services/ServiceDefaults.h"
#include "game/services/recording/StreamingBridge.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"
#include "game/services/sound/GameSound.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "managed/engine/Application/Application.h"

namespace Game
{
    namespace
    {
        using Kind = BindingRecord::Kind;
        template <class T> mrt::ClassInfo* Type() { return mrt::TypeOf<T>::Get(); }

        // The game's seams (IGameSession, IPriceFactors, ...) are base classes
        // where the game's design has interfaces: a class bound with its
        // interfaces is bound under the seams it derives from too.
        std::vector<mrt::ClassInfo*> SeamsOf(mrt::ClassInfo* type)
        {
            // The walk starts at the parent, so the type itself is not in the result, and the
            // nearest base comes first.
            std::vector<mrt::ClassInfo*> seams;
            for (mrt::ClassInfo* c = type->Parent(); c; c = c->Parent())
            {
                // The test goes by the registered namespace and name alone. "IPriceFactors" counts
                // because 'P' is upper case; a name such as "Items" does not, as 't' is lower
                // case. The size check keeps name[1] in range, and the cast is there because
                // std::isupper is undefined for negative char values. A seam registered outside
                // "Game", or named without the I, is left out and services do not get bound under
                // it.
                const std::string& name = c->Name();
                if (c->Namespace() == "Game" && name.size() > 1 && name[0] == 'I' && std::isupper(static_cast<unsigned char>(name[1])))
                    seams.push_back(c);
            }
            return seams;
        }

        // Records each binding as it is made, so the order is visible.
        struct Binder
        {
            // Both members are references, so a Binder must not outlive the container and the list
            // it was made from. Install keeps it as a local.
            injection::Container& c;
            std::vector<BindingRecord>& bound;

            void SceneReference(const mrt::Ref<VezozEngine::MonoBehaviour>& component)
            {
                // An empty scene field, or one Install has ruled out by passing null, is skipped
                // without a binding and without a record.
                if (!component)
                    return;
                // GetClass gives the component's runtime class, so the binding is under the
                // concrete class although the caller passes a MonoBehaviour reference.
                c.BindWithInterfaces(component->GetClass(), SeamsOf(component->GetClass())).ToInstance(component).Eager();
                bound.push_back({Kind::SceneReference, component->GetClass()});
            }
            template <class T> void Transient()
            {
                c.Bind<T>().Transient();
                bound.push_back({Kind::Transient, Type<T>()});
            }
            template <class F> void Factory()
            {
                c.BindFactory<F>();
                bound.push_back({Kind::Factory, Type<F>()});
            }
            template <class T> void SingleWithInterfaces()
            {
                // Type T and its seams go into one binding. A class that consumers ask for by a
                // seam needs this form or InterfaceToClass; plain Single binds only the class.
                c.BindWithInterfaces(Type<T>(), SeamsOf(Type<T>())).Single();
                bound.push_back({Kind::SingleWithInterfaces, Type<T>()});
            }
            template <class T> void Single()
            {
                c.Bind<T>().Single();
                bound.push_back({Kind::Single, Type<T>()});
            }
            template <class I, class T> void InterfaceToClass()
            {
                c.Bind<I>().Using(Type<T>()).Single();
                // The record names the seam and not the class chosen for it, so the list reads the
                // same whichever implementation was taken.
                bound.push_back({Kind::InterfaceToClass, Type<I>()});
            }
        };
    }

    // ---- the adapters the model's seams take ----

    mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> ConfigurationItems::GetItems()
    {
        // Without a Configuration the caller gets a new empty list, so it can loop over the result
        // without a null test.
        return Configuration ? Configuration->GetAllItems() : mrt::New<mrt::List<mrt::Ref<ConfigurationItem>>>();
    }

    void ConfigurationItems::Bind(mrt::ClassBuilder<ConfigurationItems>& c)
    {
        c.Field("Configuration", &ConfigurationItems::Configuration).Attr<injection::InjectAttribute>();
    }

    namespace
    {
        // Starts as false, which means saves are kept in memory. It is read once in each run of
        // GameInstaller::Install.
        bool s_SavesOnDisk = false;
    }

    // Must be called before the scene installs. A later call leaves the store of the container
    // already installed as it is and counts only for the next install.
    void UseSavesOnDisk(bool onDisk) { s_SavesOnDisk = onDisk; }

    // ---- the weak links ----

    void SaveSlotPanelQuestion::PauseForChoice()
    {
        // The session is linked weakly. Once it has gone there is nothing to pause and the call
        // does nothing.
        if (const mrt::Ref<IGameSession> s = session.Lock())
            s->PauseGame(true);
    }

    void SaveSlotPanelQuestion::AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                                              const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal,
                                              bool noPause)
    {
        // The session stays locked for the whole method because services is a bare pointer
        // obtained through it.
        const mrt::Ref<IGameSession> s = session.Lock();
        const DirectorServices* services = SessionParts::ServicesOf(s.Get());
        // When the session has gone, or has no services or no Ui yet, the question goes to a
        // NoSaveSlotPanel instead, so the call below does not depend on the user interface being
        // up.
        const mrt::Ref<ISaveSlotPanel> panel =
            services && services->Ui ? services->Ui->GetPanel<ISaveSlotPanel>() : mrt::Ref<ISaveSlotPanel>(mrt::New<NoSaveSlotPanel>());
        // Copied into a local so that the functions below hold the sound service itself and not
        // this object. The panel may call them after this method has returned.
        const mrt::Ref<ISoundService> click = sound;
        auto clicked = [click](const mrt::Function<void()>& choice) -> mrt::Function<void()> {
            // The click comes before the choice. Either part may be missing: without a sound
            // service the choice still runs, and with an empty choice the button still clicks. The
            // panel therefore gets a callable function for both buttons in each case.
            return [click, choice] {
                if (click)
                    click->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0);
                if (choice)
                    choice();
            };
        };
        panel->AskSlotSource(cloud, local, clicked(chooseCloud), clicked(chooseLocal), noPause);
    }

    void ServiceLinks::Initialize()
    {
        // Only an empty Assets slot is filled; a lookup that was set earlier stays.
        if (ui && !ui->Assets)
            ui->Assets = sprites;
        // weekly, director and platforms are used here without a null test, so the container has
        // to supply them before Initialize runs. ui, events, catalog and tutorial are tested and
        // may be absent.
        weekly->ReleaseDirector = director->GetReleaseLink();
        weekly->Announcements = announcements;
        weekly->Sales = sales;
        weekly->MarketTrend = trend;
        weekly->Reviews = reviews;
        // The weekly processor serves as the platforms' calendar too, so the two work from the
        // same object.
        platforms->Calendar = weekly;
        // The event check and the message catalogue reach every company the director makes.
        if (events)
            director->EventNotices = events->AsDueSource();
        if (catalog)
        {
            // Weakly: the director holds the catalogue.
            catalog->director = director;
            // The strong reference goes from the director to the catalogue. Making both directions
            // strong would form a cycle in which neither could be freed.
            director->CatalogNotices = catalog;
        }
        // This cast finds out which store was bound to ISaveStore. With saves on disk it is a
        // SaveManager and the block runs; with the memory store the cast gives null, and the
        // player options, the hint mode store and the rating prompt are left as they are.
        if (auto* manager = dynamic_cast<SaveManager*>(saves.Get()))
        {
            // The question holds the director only weakly, so the save manager does not keep the
            // session alive through it. It must be in place before the manager is initialised
            // below.
            auto question = mrt::New<SaveSlotPanelQuestion>();
            question->session = director;
            question->sound = sound;
            manager->slotSourceQuestion = question;
            // Its log lines reach the root's error log and message log.
            if (!manager->appRoot)
                if (const mrt::Ref<AppRoot> root = AppRoot::Get())
                    manager->appRoot = root->get_ModelServices();
            // The player's record that outlives single games is read once at
            // the start, before anything saves into it.
            manager->Initialize();
            // One object is shared by the player options, the tutorial's hint mode and the rating
            // prompt, so a value stored through one of them is what the others read. It is made
            // after the manager's Initialize, so the record has been read by then.
            auto persistent = mrt::New<PersistentSettings>();
            persistent->saveManager = mrt::RefTo(manager);
            persistent->config = director->GameConfig;
            // The game clock asks it for the reduced ticker rate (in place of
            // the full-rate default; options given otherwise stay).
            if (!director->Options || mrt::As<FullRateOptions>(director->Options))
            {
                // The type test above treats a FullRateOptions as a default nobody chose. Options
                // of a different class were set on purpose and are kept. The hint mode store below
                // follows the same rule with MemoryTutorialMode.
                auto options = mrt::New<PersistentPlayerOptions>();
                options->settings = persistent;
                director->Options = options;
            }
            // The tutorial follows the hint mode the player stored there.
            if (tutorial && (!tutorial->tutorialModeStore || mrt::As<MemoryTutorialMode>(tutorial->tutorialModeStore)))
                tutorial->tutorialModeStore = persistent;
            // The rating prompt's answers keep the "may ask" value in it.
            if (events)
            {
                // The prompt and its Persistent link are filled separately: a prompt that is
                // already there is kept and only gets the link if it lacks one.
                if (!events->Rating)
                    events->Rating = mrt::New<RatingPrompt>();
                if (!events->Rating->Persistent)
                    events->Rating->Persistent = persistent;
            }
        }

        if (tutorial)
        {
            tutorial->notificationBuilder = mail;
            // The function below is stored in data. A weak link keeps that stored function from
            // holding the controller alive, and once the controller has gone a call does nothing.
            const mrt::WeakRef<TutorialController> hints(tutorial);
            if (data && !data->showDesignatedHint)
                data->showDesignatedHint = [hints] {
                    if (const mrt::Ref<TutorialController> t = hints.Lock())
                        t->ShowHintNumber(TutorialController::kDesignatedItemHint);
                };
            // The model's rules (the staff's vacation hint, the company
            // hint) ask the root's seam.
            auto link = mrt::New<TutorialLink>();
            // Unlike most links here, this one replaces whatever the root's tutorial slot holds,
            // without testing it first.
            link->controller = tutorial;
            AppRoot::Get()->tutorial = link;
        }

        // The board belongs to the director. Each provider is added only when its place is empty,
        // so one that was put there earlier is kept.
        const mrt::Ref<ContractProviderRegistry> board = director->GetContractProviders();
        if (!board->WorkProvider)
        {
            // The provider is given its Board and Director before it is placed on the board, so
            // nobody can reach it there half filled.
            auto work = mrt::New<WorkContractProvider>();
            work->Board = board;
            work->Director = director;
            board->WorkProvider = work;
        }
        if (!board->ProjectProvider)
        {
            // This provider works from the weekly processor, the platform catalogue and the topics
            // in data, and is given no director.
            auto projects = mrt::New<ProjectContractProvider>();
            projects->Board = board;
            projects->Weekly = weekly;
            projects->Platforms = platforms;
            projects->TopicSource = data;
            board->ProjectProvider = projects;
        }
    }

    void ServiceLinks::Bind(mrt::ClassBuilder<ServiceLinks>& c)
    {
        // The container fills only fields marked with the inject attribute. A new member that
        // Initialize uses needs its own line here, or it stays empty.
        c.Field("weekly", &ServiceLinks::weekly).Attr<injection::InjectAttribute>();
        c.Field("announcements", &ServiceLinks::announcements).Attr<injection::InjectAttribute>();
        c.Field("sales", &ServiceLinks::sales).Attr<injection::InjectAttribute>();
        c.Field("trend", &ServiceLinks::trend).Attr<injection::InjectAttribute>();
        c.Field("reviews", &ServiceLinks::reviews).Attr<injection::InjectAttribute>();
        c.Field("platforms", &ServiceLinks::platforms).Attr<injection::InjectAttribute>();
        c.Field("director", &ServiceLinks::director).Attr<injection::InjectAttribute>();
        c.Field("data", &ServiceLinks::data).Attr<injection::InjectAttribute>();
        c.Field("events", &ServiceLinks::events).Attr<injection::InjectAttribute>();
        c.Field("catalog", &ServiceLinks::catalog).Attr<injection::InjectAttribute>();
        c.Field("saves", &ServiceLinks::saves).Attr<injection::InjectAttribute>();
        c.Field("sound", &ServiceLinks::sound).Attr<injection::InjectAttribute>();
        c.Field("ui", &ServiceLinks::ui).Attr<injection::InjectAttribute>();
        c.Field("sprites", &ServiceLinks::sprites).Attr<injection::InjectAttribute>();
        c.Field("tutorial", &ServiceLinks::tutorial).Attr<injection::InjectAttribute>();
        c.Field("mail", &ServiceLinks::mail).Attr<injection::InjectAttribute>();
    }

    // ---- installers ----

    void SceneInstaller::Bind(mrt::ClassBuilder<SceneInstaller>& c)
    {
        // The container hands itself in through this field when the installer is injected.
        // NonSerialized keeps this run-time link out of the saved scene data.
        c.Field("Container", &SceneInstaller::Container).Attr<injection::InjectAttribute>().NonSerialized();
    }

    void AssetInstaller::Bind(mrt::ClassBuilder<AssetInstaller>& c)
    {
        c.Field("Container", &AssetInstaller::Container).Attr<injection::InjectAttribute>().NonSerialized();
    }

    mrt::Ref<mrt::Object> GameInstaller::MakeLogger(const injection::InjectionContext& context)
    {
        // Normally the logger is named after the class it is injected into: one made for
        // GameDirector carries GameDirector's type. When the logger is resolved directly there is
        // no consumer, and the requested type is used instead, so owner is set in both cases. Each
        // call makes a new logger.
        mrt::ClassInfo* owner = context.consumerType ? context.consumerType : context.requested;
        return mrt::New<TallowinCommonCore::Logger>(mrt::Ref<mrt::Object>(owner->GetTypeObject()));
    }

    void GameInstaller::Install(injection::Container& container)
    {
        // The list describes one run only; without this a second install would add its records to
        // those of the first.
        bound.clear();
        Binder b{container, bound};
        // The office scene is the windowed player's. The driver and
        // "-nographics" keep the headless office and leave the scene's office
        // asleep (it would write the camera's room into the saved record),
        // so their careers and saves stay as they were.
        const bool realOffice = officeView && PlatformServices::LocalStandInsWanted();
        // A scene without an office view also comes here, which is why each part is tested on its
        // own. The view's whole game object is put to sleep, while for the camera only the
        // component is switched off.
        if (!realOffice)
        {
            if (officeView)
                officeView->get_gameObject()->SetActive(false);
            if (officeCamera)
                officeCamera->set_enabled(false);
        }
        // 1. The scene's components, resolved when installing ends.
        for (const mrt::Ref<VezozEngine::MonoBehaviour>& component :
             {mrt::Ref<VezozEngine::MonoBehaviour>(appRoot), mrt::Ref<VezozEngine::MonoBehaviour>(gameConfig),
              mrt::Ref<VezozEngine::MonoBehaviour>(screenStates), mrt::Ref<VezozEngine::MonoBehaviour>(office),
              mrt::Ref<VezozEngine::MonoBehaviour>(dispatcher), mrt::Ref<VezozEngine::MonoBehaviour>(splash),
              realOffice ? officeCamera : nullptr, realOffice ? officeView : nullptr, uiRoot, dragBlockChecker, gameSound,
              streamingBridge})
            b.SceneReference(component);
        // The model's objects take the scene's root through the model's seam.
        if (appRoot)
            container.Bind<IRootServices>().ToInstance(appRoot->get_ModelServices());
        // None of these seams is bound by this installer when the office is not on screen. In that
        // case they have to come from another installer, such as the headless office that
        // InstallOrder puts at the end.
        if (realOffice)
        {
            b.InterfaceToClass<IViewRegistry, ViewRegistry>();
            b.InterfaceToClass<ISymbolBubbleFactory, SpeechBubbleFactory>();
            // The points land on the development display's badges.
            b.InterfaceToClass<IPointsDisplay, DevelopmentHudPoints>();
            // The staff's point bubbles rise over their figures on the overlay.
            b.InterfaceToClass<IBubbleLayer, OfficeBubbleLayer>();
        }

        // 2. The save record's id and value converters, one per consumer.
        b.Transient<ResearchIdConverter>();
        b.Transient<ResearchValueConverter>();

        // 3. A logger named after each consumer.
        container.Bind<TallowinCommonCore::Logger>().ToMethod(&GameInstaller::MakeLogger);
        // This binding is made on the container directly, not through the Binder, so its record is
        // added by hand. The same goes for the other ToMethod bindings below.
        bound.push_back({Kind::LoggerMethod, Type<TallowinCommonCore::Logger>()});

        // 4. The remaining per-consumer classes and the factories of the
        // objects made while the game runs.
        b.Transient<ResearchBundleConverter>();
        b.Transient<TopicRefConverter>();
        b.Transient<PlatformJsonConverter>();
        b.Transient<GameDateJsonConverter>();
        b.Transient<GenreWeightTableJsonConverter>();
        b.Transient<AudienceWeightsConverter>();
        b.Transient<TextFormat>();
        b.Factory<Company::Factory>();
        b.Factory<GameProject::Factory>();
        b.Factory<Character::Factory>();
        b.Factory<CharacterView::Factory>();
        b.Factory<ActivityFigure::Factory>();

        // 5 and 6. The services, shared for the life of the scene.
        b.SingleWithInterfaces<GameDirector>();
        // From here on, Single is used for classes that consumers ask for by their own type, and
        // SingleWithInterfaces for those that are also reached through their seams.
        b.Single<GameGenres>();
        b.Single<OneTimeLog>();
        b.SingleWithInterfaces<WeeklyProcessor>();
        b.SingleWithInterfaces<WeeklyReleaseRules>();
        b.Single<CompanyAnnouncements>();
        b.SingleWithInterfaces<GameUiController>();
        b.SingleWithInterfaces<TutorialController>();
        b.Single<MessageCatalog>();
        b.Single<EventDefinitions>();
        b.Single<MarketTrend>();
        b.Single<ReviewCalculator>();
        b.SingleWithInterfaces<SalesSimulator>();
        b.SingleWithInterfaces<ExperienceLevels>();
        b.Single<ResourceAssetLoader>();
        b.Single<SpecialEventRecords>();
        // Bound as its own class and not as a seam with an implementation behind it, although its
        // name begins like a seam's.
        b.Single<IStartupService>();
        b.SingleWithInterfaces<MilestoneNotifier>();
        b.SingleWithInterfaces<SaveSlotLoader>();
        b.SingleWithInterfaces<ConfigurationItems>();
        b.Single<KnowledgeService>();
        b.Single<SoundCues>();

        // 7. The seams whose implementation this build chooses.
        b.InterfaceToClass<IPanelHost, RootPanelHost>();
        b.InterfaceToClass<ISpriteLookup, SceneSpriteLookup>();
        if (s_SavesOnDisk)
            b.InterfaceToClass<ISaveStore, SaveManager>();
        else
            b.InterfaceToClass<ISaveStore, MemorySaveStore>();
        // These two defaults, MemoryTutorialMode and the FullRateOptions below, are what
        // ServiceLinks looks for when saves are on disk. It swaps them on the tutorial and the
        // director only; the container's bindings stay, so a class that has the seam injected
        // still gets the default.
        b.InterfaceToClass<ITutorialModeStore, MemoryTutorialMode>();
        if (PlatformServices::AchievementsWanted())
        {
            // The windowed player (and a driven career that asks): the
            // achievements, reported through the social service.
            container.Bind<AchievementIdTable>().ToMethod([](const injection::InjectionContext&) { return MakeAchievementIdTable(); });
            bound.push_back({Kind::InterfaceToClass, Type<AchievementIdTable>()});
            // These classes are bound only when achievements are wanted, so code outside this
            // branch must not require them. PlatformServiceLinks is bound under the same condition
            // for that reason.
            b.Single<AnalyticsEvents>();
            b.InterfaceToClass<SocialService, GameCenterService>();
            b.Single<AchievementManager>();
            // IAchievementManager gets exactly one binding: this one, or NoAchievementManager in
            // the branch below.
            b.InterfaceToClass<IAchievementManager, DirectorAchievements>();
            // The windowed player: the cloud and analytics over the local stand-ins.
            if (PlatformServices::LocalStandInsWanted())
            {
                b.Single<CloudSaveAdapter>();
                b.Single<AnalyticsForwarder>();
            }
        }
        else
            b.InterfaceToClass<IAchievementManager, NoAchievementManager>();
        b.InterfaceToClass<IRatingService, RatingService>();
        b.InterfaceToClass<IPlayerOptions, FullRateOptions>();
        if (PlatformServices::LocalStandInsWanted())
            b.InterfaceToClass<IAnalyticsService, AnalyticsForwarder>();
        else
            b.InterfaceToClass<IAnalyticsService, RecordingAnalytics>();
        // Real sound takes both the scene's sound component and the windowed player. IOfficeSound
        // is bound only in this branch; the silent branch leaves it unbound.
        if (gameSound && PlatformServices::LocalStandInsWanted())
        {
            b.InterfaceToClass<ISoundService, GameSoundService>();
            b.InterfaceToClass<IOfficeSound, GameOfficeSound>();
        }
        else
            b.InterfaceToClass<ISoundService, SilentSound>();
        b.InterfaceToClass<IScreenRecording, BridgeScreenRecording>();
        b.InterfaceToClass<IReleaseProcessor, WeeklyStageShares>();
        b.InterfaceToClass<IReviewMail, CatalogReviewMail>();
        // With the office on screen the weekly sales reach the main screen's board.
        if (realOffice)
            b.InterfaceToClass<ISalesDisplay, PanelSalesDisplay>();
        else
            b.InterfaceToClass<ISalesDisplay, NoSalesDisplay>();
        b.InterfaceToClass<IProjectItemFit, NoItemFit>();
        b.InterfaceToClass<IFitNotifier, NoFitNotices>();
        b.InterfaceToClass<IGameResultController, NoGameResultController>();
        // The model asks for the catalogue by its seam: the settings asset itself.
        container.Bind<IPlatformCatalog>().ToMethod(
            [](const injection::InjectionContext& context) { return context.container->Resolve(Type<PlatformCatalog>()); });
        // The method above looks the asset up when the seam is asked for, not while installing.
        // That lets GameSettingsInstaller bind the asset after this installer has run, which is
        // the usual order when this one is first in the scene's list.
        bound.push_back({Kind::InterfaceToClass, Type<IPlatformCatalog>()});
        // Made when installing ends: the services' weak links.
        container.Bind<ServiceLinks>().Single().Eager();
        // Kept in step with the achievement bindings above. Neither this nor ServiceLinks adds a
        // record to the bound list, and IRootServices does not either, so the list is not a full
        // account of the container.
        if (PlatformServices::AchievementsWanted())
            container.Bind<PlatformServiceLinks>().Single().Eager();
    }

    void GameInstaller::Bind(mrt::ClassBuilder<GameInstaller>& c)
    {
        // These fields are references set in the scene and so carry no inject attribute. They must
        // be filled before Install runs, since it reads them directly and passes over the empty
        // ones.
        c.Field("appRoot", &GameInstaller::appRoot);
        c.Field("gameConfig", &GameInstaller::gameConfig);
        c.Field("screenStates", &GameInstaller::screenStates);
        c.Field("office", &GameInstaller::office);
        c.Field("dispatcher", &GameInstaller::dispatcher);
        c.Field("splash", &GameInstaller::splash);
        c.Field("officeCamera", &GameInstaller::officeCamera);
        c.Field("officeView", &GameInstaller::officeView);
        c.Field("uiRoot", &GameInstaller::uiRoot);
        c.Field("dragBlockChecker", &GameInstaller::dragBlockChecker);
        c.Field("gameSound", &GameInstaller::gameSound);
        c.Field("streamingBridge", &GameInstaller::streamingBridge);
    }

    void GameSettingsInstaller::Install(injection::Container& container)
    {
        // Cleared ahead of the table check, so a throw there leaves an empty list and no record
        // from an earlier run.
        bound.clear();
        // A table the rules cannot charge from stops the game before a career starts.
        if (officeTable)
            if (const std::string why = officeTable->Check(); !why.empty())
                mrt::Throw<mrt::InvalidOperationException>(std::string(OfficeTable::kFileName) + ": " + why);
        // The loop comes after the check, so a rejected office table means this installer has
        // bound nothing at all. A missing table is not an error here: it is passed over like any
        // other empty field.
        for (const mrt::Ref<VezozEngine::ScriptableObject>& asset :
             {mrt::Ref<VezozEngine::ScriptableObject>(platformCatalog), mrt::Ref<VezozEngine::ScriptableObject>(gameDataRegistry),
              mrt::Ref<VezozEngine::ScriptableObject>(developmentConfig), mrt::Ref<VezozEngine::ScriptableObject>(resourcePathTable),
              mrt::Ref<VezozEngine::ScriptableObject>(assetRegistry), mrt::Ref<VezozEngine::ScriptableObject>(balancingSettings),
              mrt::Ref<VezozEngine::ScriptableObject>(rulesSettings), mrt::Ref<VezozEngine::ScriptableObject>(developmentSettings),
              mrt::Ref<VezozEngine::ScriptableObject>(trainingCatalog), mrt::Ref<VezozEngine::ScriptableObject>(developmentNumbers),
              mrt::Ref<VezozEngine::ScriptableObject>(officeTable), mrt::Ref<VezozEngine::ScriptableObject>(staffActionCatalog)})
        {
            if (!asset)
                continue;
            // The key is the asset's runtime class and not ScriptableObject, so consumers ask for
            // the concrete settings type. This is also how the platform catalogue's method in
            // GameInstaller finds its asset.
            container.Bind(asset->GetClass()).ToInstance(asset);
            bound.push_back({Kind::SettingsAsset, asset->GetClass()});
        }
    }

    void GameSettingsInstaller::Bind(mrt::ClassBuilder<GameSettingsInstaller>& c)
    {
        c.Field("platformCatalog", &GameSettingsInstaller::platformCatalog);
        c.Field("gameDataRegistry", &GameSettingsInstaller::gameDataRegistry);
        c.Field("developmentConfig", &GameSettingsInstaller::developmentConfig);
        c.Field("resourcePathTable", &GameSettingsInstaller::resourcePathTable);
        c.Field("assetRegistry", &GameSettingsInstaller::assetRegistry);
        c.Field("balancingSettings", &GameSettingsInstaller::balancingSettings);
        c.Field("rulesSettings", &GameSettingsInstaller::rulesSettings);
        c.Field("developmentSettings", &GameSettingsInstaller::developmentSettings);
        c.Field("trainingCatalog", &GameSettingsInstaller::trainingCatalog);
        c.Field("developmentNumbers", &GameSettingsInstaller::developmentNumbers);
        c.Field("officeTable", &GameSettingsInstaller::officeTable);
        c.Field("staffActionCatalog", &GameSettingsInstaller::staffActionCatalog);
    }

    // The flow's own list is the single source of the states. A state added there is bound without
    // a change here.
    const std::vector<mrt::ClassInfo*>& GameStatesInstaller::StateTypes() { return GameFlowStateTypes(); }

    void GameStatesInstaller::Install(injection::Container& container)
    {
        // Each state is bound under its own class and shared, so asking for a state again gives
        // the same object with whatever it has kept.
        for (mrt::ClassInfo* type : StateTypes())
            container.Bind(type).Single();
    }

    void GameStatesInstaller::Bind(mrt::ClassBuilder<GameStatesInstaller>&) {}

    void HeadlessOffice::Install(injection::Container& container) { InstallHeadlessOffice(container); }

    void LoadingPriorityBehaviour::Start() { VezozEngine::Application::set_backgroundLoadingPriority(kHighPriority); }

    void LoadingPriorityBehaviour::Bind(mrt::ClassBuilder<LoadingPriorityBehaviour>& c) { c.Method("Start", &LoadingPriorityBehaviour::Start); }

    // ---- the scene context ----

    namespace
    {
        // The weak link to the scene context installed last. It does not keep the scene alive, so
        // callers must lock it and test the result.
        mrt::WeakRef<SceneContext>& Running()
        {
            // Made on first use and never deleted, so no destructor runs at program exit and
            // objects that are torn down late can still ask for the running scene.
            static mrt::WeakRef<SceneContext>* s_Running = new mrt::WeakRef<SceneContext>();
            return *s_Running;
        }
    }

    // Both lists start empty rather than null, so installers can be added to a context made in
    // code. InstallOrder tests for null all the same, because the fields can be assigned.
    SceneContext::SceneContext()
        : installers(mrt::New<mrt::List<mrt::Ref<VezozEngine::Object>>>()), settingsInstallers(mrt::New<mrt::List<mrt::Ref<VezozEngine::Object>>>())
    {
    }

    std::vector<mrt::Ref<VezozEngine::Object>> SceneContext::InstallOrder() const
    {
        // The order is the first scene installer, the settings installers, the other scene
        // installers and then the offices. With scene installers G, S, T, settings A, B and G
        // holding office O, the result is G, A, B, S, T, O.
        std::vector<mrt::Ref<VezozEngine::Object>> order;
        // Empty entries are dropped and a repeated installer keeps its first place, so none runs
        // twice. In the example above, an O that is also listed right after G stays there and is
        // not moved to the end.
        const auto add = [&](const mrt::Ref<VezozEngine::Object>& installer) {
            if (installer && std::find(order.begin(), order.end(), installer) == order.end())
                order.push_back(installer);
        };
        // A null list counts as 0 entries, which keeps the loops below from touching it.
        const int32_t scene = installers ? installers->Count() : 0;
        if (scene > 0)
            add((*installers)[0]);
        if (settingsInstallers)
            for (const mrt::Ref<VezozEngine::Object>& asset : *settingsInstallers)
                add(asset);
        // Starts at 1 because entry 0 has already been placed ahead of the settings.
        for (int32_t i = 1; i < scene; ++i)
            add((*installers)[i]);
        // Starts at 0 again, since a GameInstaller may stand at any place, including the first.
        // Its office is thus both an installer here and a scene component that GameInstaller
        // binds.
        for (int32_t i = 0; i < scene; ++i)
            if (const auto game = mrt::As<GameInstaller>((*installers)[i]); game && game->office)
                add(game->office);
        return order;
    }

    void SceneContext::Awake() { Install(); }

    void SceneContext::Install()
    {
        // While a context stands, a second call does nothing, so installing by hand and then
        // waking the scene does not build two containers.
        if (context)
            return;
        context = mrt::New<injection::Context>();
        // Set up before the context installs, because eager services are made during that step and
        // ServiceLinks may already read saved records there.
        UseGameTextSerializer();
        // Published before installing too, so code that runs during the install can get the
        // container from RunningContainer.
        Running() = mrt::WeakRef<SceneContext>(mrt::RefTo(this));
        for (const mrt::Ref<VezozEngine::Object>& installer : InstallOrder())
            context->AddInstaller(installer);
        // The loop above only hands the installers over. Binding and the making of eager objects
        // happen in this call, once the whole list is known.
        context->Install();
    }

    void SceneContext::OnDestroy()
    {
        // Nothing was installed, or it has already been taken down.
        if (!context)
            return;
        // Taken first: what the container frees may reach back here.
        const mrt::Ref<injection::Context> ending = std::move(context);
        // Needs a container that is still whole, so it goes before Dispose. As context is already
        // empty at this point, RunningContainer returns null for the rest of the teardown, and
        // code called from here must cope with that.
        StaffActionCatalog::UnwireFromContainer(*ending->GetContainer());
        ending->Dispose();
    }

    mrt::Ref<injection::Container> SceneContext::RunningContainer()
    {
        // The result is null when no scene was installed, when the last one has been freed, and
        // when its context has been taken down. With several scene contexts, the one that
        // installed last is the one asked.
        const mrt::Ref<SceneContext> running = Running().Lock();
        return running && running->context ? running->context->GetContainer() : nullptr;
    }

    void SceneContext::Bind(mrt::ClassBuilder<SceneContext>& c)
    {
        c.Field("installers", &SceneContext::installers);
        c.Field("settingsInstallers", &SceneContext::settingsInstallers);
        // Awake and OnDestroy are registered by name so that the engine's messages reach them;
        // they begin and end the life of the container.
        c.Method("Awake", &SceneContext::Awake);
        c.Method("OnDestroy", &SceneContext::OnDestroy);
    }

    void RegisterInstallerClasses(mrt::Assembly& a)
    {
        // The two installer bases are marked abstract: they are registered as parents for the
        // concrete installers and cannot be created themselves.
        a.Register<SceneInstaller>("Game", "SceneInstaller").Abstract();
        a.Register<AssetInstaller>("Game", "AssetInstaller").Abstract();
        a.Register<GameInstaller>("Game", "GameInstaller");
        a.Register<GameSettingsInstaller>("Game", "GameSettingsInstaller");
        a.Register<GameStatesInstaller>("Game", "GameStatesInstaller");
        a.Register<HeadlessOffice>("Game", "HeadlessOffice");
        a.Register<LoadingPriorityBehaviour>("Game", "LoadingPriorityBehaviour");
        a.Register<SceneContext>("Game", "SceneContext");
        a.Register<ConfigurationItems>("Game", "ConfigurationItems");
        a.Register<ServiceLinks>("Game", "ServiceLinks");
        a.Register<SaveSlotPanelQuestion>("Game", "SaveSlotPanelQuestion");
        a.Register<PersistentPlayerOptions>("Game", "PersistentPlayerOptions");
    }
}
