/*
 * Keeps the program's one running root and lends its services to the model, which reaches them
 * through IRootServices. A static initialiser hands that interface two functions, one that looks
 * up the current root's services and one that runs work some frames later. The constructor fills
 * the root with default services, so it can be used before Set puts the scene's root in its place.
 * The services object holds its root weakly and looks members up when asked, so the model has to
 * expect a root that has gone.
 */
#include "game/flow/AppRoot.h"

#include "Platform/Injection/Container.h"
#include "game/flow/GameFlowStates.h"
#include "game/flow/PanelServices.h"
#include "game/flow/RootDefaults.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/root/SpecialEvents.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourceAssetLoader.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/engine/Application/SystemLanguage.h"

namespace Game
{
    namespace
    {
        // The holder is made on first use, so static initialisers in other units can reach it in
        // any order. It is not deleted, so the root it holds is not torn down with the other
        // statics at exit.
        mrt::Ref<AppRoot>& Slot()
        {
            static mrt::Ref<AppRoot>* s_Root = new mrt::Ref<AppRoot>();
            return *s_Root;
        }
    }

    // The result refers to the slot itself, so after Set it shows the new root. Copy the Ref to
    // hold on to one particular root.
    const mrt::Ref<AppRoot>& AppRoot::Get()
    {
        // The slot is filled after the constructor returns. Code run by the constructor must
        // therefore not call Get, which would find the slot empty and build another root, and so
        // on without end.
        if (!Slot())
            Slot() = mrt::New<AppRoot>();
        return Slot();
    }

    // A null root is replaced by a fresh default one, so callers of Get do not have to test for
    // null.
    void AppRoot::Set(mrt::Ref<AppRoot> root) { Slot() = root ? std::move(root) : mrt::New<AppRoot>(); }

    void AppRoot::RaiseLanguageChanged()
    {
        if (!LanguageChanged)
        {
            if (logger)
                logger->WarningMessage(TallowinCommonCore::LogCategory::General, mrt::Str("AppRoot: the language changed and nobody listens"));
            return;
        }
        LanguageChanged.Invoke();
    }

    namespace
    {
        // Looks the root up on every call instead of keeping it, so the model follows when Set
        // swaps roots. The first call may create the default root.
        mrt::Ref<IRootServices> RunningRootServices() { return AppRoot::Get()->get_ModelServices(); }

        // What the model reads of a root that has gone.
        mrt::Event<void()>& NoLanguageChanges()
        {
            // LanguageChanged returns a reference and needs something to refer to when the root is
            // gone. RaiseLanguageChanged raises a root's own event, so handlers added to this one
            // are not called by it.
            static mrt::Event<void()>* s_None = new mrt::Event<void()>();
            return *s_None;
        }

        // The model reaches the running root through its seam from the program's start.
        [[maybe_unused]] const bool s_ModelSeamSet = (IRootServices::SetSources(&RunningRootServices, &AppRoot::RunAfterFrames), true);
    }

    const mrt::Ref<AppRootServices>& AppRoot::get_ModelServices()
    {
        if (!modelServices)
        {
            modelServices = mrt::New<AppRootServices>();
            // Weak, because the root owns this object: a strong reference back would form a cycle
            // and keep both alive after Set drops the root.
            modelServices->root = mrt::WeakRef<AppRoot>(mrt::RefTo(this));
        }
        return modelServices;
    }

    // These getters pass Of a pointer to the member, not its present value, so a service exchanged
    // on the root later is the one the next call finds.
    mrt::Ref<TallowinCommonCore::Logger> AppRootServices::GetLogger() { return Of(&AppRoot::logger); }
    mrt::Ref<IAchievementService> AppRootServices::GetAchievements() { return Of(&AppRoot::achievements); }
    mrt::Ref<EngineRandom> AppRootServices::GetEngineRandom() { return Of(&AppRoot::engineRandom); }
    mrt::Ref<IPlatformAccount> AppRootServices::GetPlatformAccount() { return Of(&AppRoot::platformAccount); }
    mrt::Ref<ITutorialHints> AppRootServices::GetTutorial() { return Of(&AppRoot::tutorial); }
    // The interface's names and the root's differ from here on: follow-up news comes from
    // messageCatalog, price factors from weeklyProcessor and the side notification state from
    // uiStateHolder.
    mrt::Ref<IFollowUpNews> AppRootServices::GetFollowUpNews() { return Of(&AppRoot::messageCatalog); }
    mrt::Ref<IPriceFactors> AppRootServices::GetPriceFactors() { return Of(&AppRoot::weeklyProcessor); }
    mrt::Ref<IViewRegistry> AppRootServices::GetViewRegistry() { return Of(&AppRoot::viewRegistry); }
    mrt::Ref<ISideNotificationStateHolder> AppRootServices::GetSideNotificationState() { return Of(&AppRoot::uiStateHolder); }
    mrt::Ref<injection::Container> AppRootServices::GetContainer() { return Of(&AppRoot::Container); }

    mrt::Event<void()>& AppRootServices::LanguageChanged()
    {
        // The local reference ends with the call, so the returned event lives as long as some
        // other owner keeps the root. Use it at once and do not store it.
        const mrt::Ref<AppRoot> r = root.Lock();
        return r ? r->LanguageChanged : NoLanguageChanges();
    }

    void AppRootServices::AppendErrorLog(const mrt::Ref<mrt::String>& text)
    {
        if (const mrt::Ref<AppRoot> r = root.Lock())
            r->AppendDebugLog(text);
    }

    void AppRootServices::AppendLog(const mrt::Ref<mrt::String>& text)
    {
        const mrt::Ref<AppRoot> r = root.Lock();
        // Text is dropped without a word when the root has gone or its panels are not set yet.
        if (r && r->Panels)
            r->Panels->GetPanel<IMessageLogPanel>()->Append(text);
    }

    // The root starts with the defaults; the scene's root replaces them as it wakes.
    namespace
    {
        constexpr const char* kDiagnosticHeader = "Diagnostics\n";

        // The state names are UTF-16 constants, while HighFrameRateStates is filled with UTF-8
        // strings.
        std::string NameOf(const char16_t* name) { return mrt::String::New(name)->ToUtf8(); }
    }

    // Members are initialised in the order the class declares them, not in the order written here,
    // so no initialiser should read another member.
    AppRoot::AppRoot()
        : logger(TallowinCommonCore::Logger::For<AppRoot>()), achievements(mrt::New<NoAchievements>()), sound(mrt::New<SilentSound>()),
          analytics(mrt::New<RecordingAnalytics>()), platformAccount(mrt::New<NoPlayerAccount>()), tutorial(mrt::New<NoTutorialHints>()),
          messageCatalog(mrt::New<NoFollowUpNews>()), weeklyProcessor(mrt::New<NeutralPriceFactors>()), viewRegistry(mrt::New<NoViews>()),
          engineRandom(mrt::New<EngineRandom>()), selectedFeatures(mrt::New<mrt::List<mrt::Ref<ResearchItem>>>()), SignInService(mrt::New<NativeSignIn>()), DiagnosticLog(kDiagnosticHeader),
          // The screen states that animate: notices, the release, the review and the covering screens.
          HighFrameRateStates{NameOf(NoticeState11::kName), NameOf(NoticeState10::kName), NameOf(NoticeState09::kName),
                              NameOf(ReleaseState::kName),  NameOf(NoticeState01::kName), NameOf(ScreenState15::kName),
                              NameOf(NoticeState15::kName), NameOf(CoverState::kName),    NameOf(NoticeState04::kName),
                              NameOf(ProgressState::kName), NameOf(NoticeState07::kName), NameOf(ReviewState::kName),
                              NameOf(CallbackState::kName), NameOf(NoticeState08::kName)}
    {
        uiRootName = mrt::Str("AppRoot");
        ExtraItems = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        // The language tables the game ships: English (system language 10)
        // and German (15). The localisation loads a language's own table only
        // when it is listed as supported, and English otherwise.
        supportedLanguageIds = mrt::New<mrt::List<int32_t>>();
        supportedLanguageIds->Add(10);
        supportedLanguageIds->Add(15);
        // This second list names the same languages as enum values and must be kept in step with
        // the ids above. It is emptied first so that entries it already holds do not stay beside
        // the two.
        supportedLanguages->Clear();
        supportedLanguages->Add(VezozEngine::SystemLanguage::English);
        supportedLanguages->Add(VezozEngine::SystemLanguage::German);
    }

    AppRoot::~AppRoot() = default;

    // Adds up the selected features the project does not hold yet. With features of 100 and 50
    // selected and the first already in valuedResearch, the result is 50. Without a project
    // nothing counts as held and the base prices are summed. A feature selected twice is counted
    // twice.
    double AppRoot::GetSelectedFeaturesCost(GameProject* project) const
    {
        double sum = 0;
        if (!selectedFeatures)
            return sum;
        for (const mrt::Ref<ResearchItem>& feature : *selectedFeatures)
        {
            if (!feature)
                continue;
            bool held = false;
            // Held means the very same object: an equal item that is a separate instance is still
            // charged.
            if (project && project->valuedResearch)
                for (const mrt::Ref<ResearchItem>& f : *project->valuedResearch)
                    held = held || f.Get() == feature.Get();
            if (!held)
                sum += project ? feature->PriceForProject(project) : feature->get_BasePrice();
        }
        return sum;
    }

    void RegisterAppRootClasses(mrt::Assembly& a)
    {
        a.Register<NativeSignIn>("Game", "NativeSignIn");
        a.Register<IOverlayPanels>("Game", "IOverlayPanels");
        a.Register<LoadingSplash>("Game", "LoadingSplash");
        a.Register<IStartupService>("Game", "IStartupService");
        a.Register<ISaveSlotLoader>("Game", "ISaveSlotLoader").Abstract();
        TallowinCommonCore::RegisterRootClass<AppRoot>(a, "Game", "AppRoot");
        a.Register<AppRootServices>("Game", "AppRootServices");
        // The buttons' click lock reads the root's settings.
        ButtonWidget::SetSettingsSource(+[]() -> mrt::Ref<GameConfig> {
            // The unary plus turns the lambda into a plain function pointer, which works because
            // it captures nothing. The root is looked up at each call, and a missing one gives a
            // null config that the caller must accept.
            mrt::Ref<AppRoot> root = TallowinCommonCore::GenericSingleton<AppRoot>::get_Instance();
            return root ? root->Config : nullptr;
        });
        // The list builders scroll to their target a few frames after a fill.
        ItemListBuilderCore::SetFrameDelayRunner(&AppRoot::RunAfterFrames);
    }
}
