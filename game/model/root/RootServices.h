#pragma once

// What the model and the rules ask of the application root, which sits
// above them (game/flow). The root answers through this seam: the running
// root's answer is found with Running(), and the container hands the
// scene's root's answer to the objects it fills.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/Logger.h"

namespace injection
{
    class Container;
}

namespace Game
{
    class EngineRandom;
    class IAchievementService;
    class IFollowUpNews;
    class IPlatformAccount;
    class IPriceFactors;
    class ISideNotificationStateHolder;
    class ITutorialHints;
    class IViewRegistry;

    class IRootServices : public mrt::Object
    {
        MRT_CLASS(IRootServices, mrt::Object)
    public:
        virtual mrt::Ref<TallowinCommonCore::Logger> GetLogger() = 0;
        virtual mrt::Ref<IAchievementService> GetAchievements() = 0;
        virtual mrt::Ref<EngineRandom> GetEngineRandom() = 0;
        virtual mrt::Ref<IPlatformAccount> GetPlatformAccount() = 0;
        virtual mrt::Ref<ITutorialHints> GetTutorial() = 0;
        virtual mrt::Ref<IFollowUpNews> GetFollowUpNews() = 0;
        virtual mrt::Ref<IPriceFactors> GetPriceFactors() = 0;
        virtual mrt::Ref<IViewRegistry> GetViewRegistry() = 0;
        // The side bar's state for the company's save; null until the screen sets it.
        virtual mrt::Ref<ISideNotificationStateHolder> GetSideNotificationState() = 0;
        virtual mrt::Ref<injection::Container> GetContainer() = 0;
        // Raised after every language change.
        virtual mrt::Event<void()>& LanguageChanged() = 0;
        // The root's error log (trimmed to its newest part as it grows) and
        // its on-screen message log; a root without them keeps nothing.
        virtual void AppendErrorLog(const mrt::Ref<mrt::String>& text) { (void)text; }
        virtual void AppendLog(const mrt::Ref<mrt::String>& text) { (void)text; }

        // Callers skip panels, results and notices and use real time when it
        // is true; this build always presents.
        static constexpr bool IsPresentationSuppressed() { return false; }

        using RunningSource = mrt::Ref<IRootServices> (*)();
        using FrameDelayRunner = void (*)(mrt::Function<void()> action, int32_t frames);
        // The running root's answer; the root's own source sets where it is
        // found (an error before that).
        static mrt::Ref<IRootServices> Running();
        // Runs the action after the given number of the root's frame steps (0: on the first).
        static void RunAfterFrames(mrt::Function<void()> action, int32_t frames = 2);
        static void SetSources(RunningSource running, FrameDelayRunner frameDelays);
    };

    // The root's seam and the model's other seams.
    void RegisterModelSeamClasses(mrt::Assembly& assembly);
}
