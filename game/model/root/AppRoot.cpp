/*
 * Keeps the one AppRoot through which the model reaches its services, together with function
 * bodies that depend on it. Get creates the root on first use and Set replaces it, so the random
 * helpers look it up on each call instead of holding on to it. RegisterModelSeamClasses makes the
 * model's classes known to the runtime and connects the button and list widgets to the root. The
 * remaining code announces a language change and prices the selected features.
 */
#include "game/model/root/AppRoot.h"

#include "game/foundation/core/StaticHelpers.h"

#include "game/foundation/core/GameTimeSeam.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/MenuPanel.h"
#include "game/model/root/ScreenRecordingService.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        mrt::Ref<AppRoot>& Slot()
        {
            // The Ref is allocated once and never deleted, so no destructor clears it at program
            // exit while other static objects may still ask for the root.
            static mrt::Ref<AppRoot>* s_Root = new mrt::Ref<AppRoot>();
            return *s_Root;
        }
    }

    // The result refers to the slot itself, so a later Set changes what it shows. Copy the Ref to
    // keep hold of one particular root.
    const mrt::Ref<AppRoot>& AppRoot::Get()
    {
        if (!Slot())
            Slot() = mrt::New<AppRoot>();
        return Slot();
    }

    // Null does not empty the slot but puts a new default root into it.
    void AppRoot::Set(mrt::Ref<AppRoot> root) { Slot() = root ? std::move(root) : mrt::New<AppRoot>(); }

    void AppRoot::RaiseLanguageChanged()
    {
        if (!LanguageChanged)
        {
            // The logger is optional: with neither a listener nor a logger the call does nothing.
            if (logger)
                logger->WarningMessage(TallowinCommonCore::LogCategory::General, mrt::Str("AppRoot: the language changed and nobody listens"));
            return;
        }
        LanguageChanged.Invoke();
    }

    // The helpers' random sign draws from the root's engine-random service.
    int32_t StaticHelpers::RandomSign() { return RandomSignFrom(AppRoot::Get()->engineRandom->NextDouble()); }
    // A count below 1 gives -1, which callers must check before indexing, and takes no number from
    // the random sequence. Otherwise one draw is used, and engineRandom must be set on the current
    // root.
    int32_t StaticHelpers::RandomIndex(int32_t count) { return count < 1 ? -1 : IndexFrom(AppRoot::Get()->engineRandom->NextDouble(), count); }

    void RegisterModelSeamClasses(mrt::Assembly& a)
    {
        a.Register<ISymbolBubble>("Game", "ISymbolBubble").Abstract();
        a.Register<NativeSignIn>("Game", "NativeSignIn");
        a.Register<IOverlayPanels>("Game", "IOverlayPanels");
        a.Register<IViewRegistry>("Game", "IViewRegistry").Abstract();
        // Classes with pure virtual methods, such as this one with Report, are marked Abstract
        // because no instance of them can be made.
        a.Register<IAchievementService>("Game", "IAchievementService").Abstract();
        a.Register<ISoundService>("Game", "ISoundService").Abstract();
        a.Register<IMenuPanel>("Game", "IMenuPanel").Abstract();
        a.Register<IScreenRecording>("Game", "IScreenRecording");
        a.Register<IBroadcastService>("Game", "IBroadcastService");
        a.Register<IAnalyticsService>("Game", "IAnalyticsService").Abstract();
        a.Register<IPlatformAccount>("Game", "IPlatformAccount").Abstract();
        a.Register<ITutorialHints>("Game", "ITutorialHints").Abstract();
        a.Register<IFollowUpNews>("Game", "IFollowUpNews").Abstract();
        a.Register<IPriceFactors>("Game", "IPriceFactors").Abstract();
        a.Register<IGameDirector>("Game", "IGameDirector").Abstract();
        a.Register<IExperienceLevels>("Game", "IExperienceLevels").Abstract();
        a.Register<IMilestoneNotifier>("Game", "IMilestoneNotifier").Abstract();
        a.Register<IPlatformCatalog>("Game", "IPlatformCatalog").Abstract();
        a.Register<IFitNotifier>("Game", "IFitNotifier").Abstract();
        a.Register<ISalesRules>("Game", "ISalesRules").Abstract();
        a.Register<IConfigurationSource>("Game", "IConfigurationSource").Abstract();
        a.Register<EngineRandom>("Game", "EngineRandom");
        a.Register<LoadingSplash>("Game", "LoadingSplash");
        a.Register<IStartupService>("Game", "IStartupService");
        a.Register<ISaveSlotLoader>("Game", "ISaveSlotLoader").Abstract();
        TallowinCommonCore::RegisterRootClass<AppRoot>(a, "Game", "AppRoot");
        // The buttons' click lock reads the root's settings.
        ButtonWidget::SetSettingsSource(+[]() -> mrt::Ref<GameConfig> {
            // Looked up on each call and not captured, so the buttons follow a root that is
            // replaced later. Without a root the settings are null.
            mrt::Ref<AppRoot> root = TallowinCommonCore::GenericSingleton<AppRoot>::get_Instance();
            return root ? root->Config : nullptr;
        });
        // The list builders scroll to their target a few frames after a fill.
        ItemListBuilderCore::SetFrameDelayRunner(&AppRoot::RunAfterFrames);
        a.Register<ICharacterView>("Game", "ICharacterView");
        a.Register<ContractWork>("Game", "ContractWork");
        a.Register<IReleaseProcessor>("Game", "IReleaseProcessor");
        a.Register<IGameTimeScheduler>("Game", "IGameTimeScheduler").Abstract();
        a.Register<IRatingService>("Game", "IRatingService").Abstract();
        a.Register<RescueEvent>("Game", "RescueEvent");
        a.Register<SpecialEventRecords>("Game", "SpecialEventRecords");
        a.Register<IReleaseRules>("Game", "IReleaseRules");
        a.Register<IReviewMail>("Game", "IReviewMail");
        a.Register<IReleaseDirector>("Game", "IReleaseDirector");
        RegisterOfficeViewClasses(a);
    }

    mrt::Ref<mrt::String> ITutorialHints::GetSharedTerm()
    {
        return StaticHelpers::LocaGetWithNote(mrt::Str(kSharedTermKey), mrt::Str(kSharedNote));
    }

    // Sums the prices of the selected features that the project does not hold yet. With prices of
    // 10, 20 and 30 and the second already held, the result is 40. Without a selection list it is
    // 0, and a feature listed twice counts twice.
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
            // Held means the same object, compared by pointer; another ResearchItem with equal
            // contents would still be charged. Without a project nothing counts as held, so each
            // feature adds its base price.
            if (project && project->valuedResearch)
                for (const mrt::Ref<ResearchItem>& f : *project->valuedResearch)
                    held = held || f.Get() == feature.Get();
            if (!held)
                sum += project ? feature->PriceForProject(project) : feature->get_BasePrice();
        }
        return sum;
    }
}
