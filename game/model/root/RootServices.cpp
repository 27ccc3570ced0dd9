/*
 * Connects the model to the application root through two function pointers, one that finds the
 * running root and one that delays work by frames. SetSources has to store them before Running,
 * RunAfterFrames or the random helpers built on Running can work; until then the calls throw. The
 * root's services are then reached through the object Running returns. The same code registers the
 * model's seam classes with the managed runtime's assembly.
 */
#include "game/model/root/RootServices.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/EngineRandom.h"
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
        // Constant-initialised: the root's source sets them as the program loads, in whatever order.
        constinit IRootServices::RunningSource s_Running = nullptr;
        constinit IRootServices::FrameDelayRunner s_FrameDelays = nullptr;
        constexpr const char* kNoRootError = "IRootServices: no application root is linked in";
    }

    mrt::Ref<IRootServices> IRootServices::Running()
    {
        // The source is asked on each call and nothing is cached here, so a root that replaces
        // another is seen at the next call.
        if (!s_Running)
            mrt::Throw<mrt::InvalidOperationException>(kNoRootError);
        return s_Running();
    }

    void IRootServices::RunAfterFrames(mrt::Function<void()> action, int32_t frames)
    {
        // Checked apart from s_Running, since SetSources may be given one source without the
        // other. The throw comes before the action is moved from. The frame count is passed on as
        // it is.
        if (!s_FrameDelays)
            mrt::Throw<mrt::InvalidOperationException>(kNoRootError);
        s_FrameDelays(std::move(action), frames);
    }

    void IRootServices::SetSources(RunningSource running, FrameDelayRunner frameDelays)
    {
        // Plain assignment without a lock; neither function is called here. Passing null for a
        // source brings back the error for the calls that rely on it.
        s_Running = running;
        s_FrameDelays = frameDelays;
    }

    // The helpers' random sign draws from the running root's engine-random service.
    int32_t StaticHelpers::RandomSign() { return RandomSignFrom(IRootServices::Running()->GetEngineRandom()->NextDouble()); }
    // A count below 1 gives -1 before the root is asked for, so an empty choice neither needs a
    // root nor draws a random number. Callers have to check for -1 before they index with the
    // result.
    int32_t StaticHelpers::RandomIndex(int32_t count) { return count < 1 ? -1 : IndexFrom(IRootServices::Running()->GetEngineRandom()->NextDouble(), count); }

    // A class with a pure virtual method, such as ISoundService, is marked Abstract.
    // IScreenRecording and IBroadcastService give every method a body and stay unmarked. Whoever
    // adds the first pure virtual method to such a class has to add the mark here as well.
    void RegisterModelSeamClasses(mrt::Assembly& a)
    {
        a.Register<ISymbolBubble>("Game", "ISymbolBubble").Abstract();
        a.Register<IViewRegistry>("Game", "IViewRegistry").Abstract();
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
        a.Register<ICompanySource>("Game", "ICompanySource").Abstract();
        a.Register<IRunningGame>("Game", "IRunningGame").Abstract();
        a.Register<IGameSession>("Game", "IGameSession").Abstract();
        a.Register<IExperienceLevels>("Game", "IExperienceLevels").Abstract();
        a.Register<IMilestoneNotifier>("Game", "IMilestoneNotifier").Abstract();
        a.Register<IPlatformCatalog>("Game", "IPlatformCatalog").Abstract();
        a.Register<IFitNotifier>("Game", "IFitNotifier").Abstract();
        a.Register<ISalesRules>("Game", "ISalesRules").Abstract();
        a.Register<IConfigurationSource>("Game", "IConfigurationSource").Abstract();
        a.Register<EngineRandom>("Game", "EngineRandom");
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
        a.Register<IRootServices>("Game", "IRootServices").Abstract();
    }

    // Gives a finished string, where SharedTermText gives a LocalText; both read the same key and
    // note constants, so the two stay in step when the term is changed.
    mrt::Ref<mrt::String> ITutorialHints::GetSharedTerm()
    {
        return StaticHelpers::LocaGetWithNote(mrt::Str(kSharedTermKey), mrt::Str(kSharedNote));
    }
}
