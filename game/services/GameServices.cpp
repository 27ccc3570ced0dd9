/*
 * Provides the game's random numbers, holds the one shared AppRoot, and registers the service
 * classes with the managed runtime. EngineRandom has two modes: without a generator it passes
 * requests to the engine's random source, and after Seed it draws from its own Mersenne Twister
 * and counts each draw. Seed and count together fix the position in the sequence, which Restore
 * reaches again by replaying. The AppRoot is created on first request and can be replaced through
 * Set.
 */
#include "game/services/GameServices.h"
#include "game/services/ReleaseServices.h"
#include "game/services/OfficeViews.h"

#include <cmath>

#include "managed/engine/PlayerPrefs.h"
#include "game/services/DirectorServices.h"
#include "game/services/PanelServices.h"
#include "game/flow/UiFacade.h"
#include "game/model/staff/Character.h"

namespace Game
{
    // Both of these answer null, so callers must test the reference before using it.
    mrt::Ref<UiFacade> IViewRegistry::GetUiFacade() { return nullptr; }
    mrt::Ref<CharacterViewState> ICharacterView::GetSavedViewState() { return nullptr; }

    // Needs a generator, so callers check for one first. Seeded numbers have to come through here:
    // a draw that is not counted would make Restore stop at the wrong place in the sequence.
    uint32_t EngineRandom::Draw()
    {
        ++draws;
        return generator->NextUInt();
    }

    float EngineRandom::get_value()
    {
        if (!generator)
            return VezozEngine::Random::get_value();
        // Dividing by 2^32 - 1 makes 1.0 reachable: the largest raw number, 4294967295, gives
        // exactly 1.
        return static_cast<float>(static_cast<double>(Draw()) / 4294967295.0);
    }

    float EngineRandom::Range(float min, float max)
    {
        if (!generator)
            return VezozEngine::Random::Range(min, max);
        // Takes one draw through get_value. Since t can be 1, max itself can be returned, unlike
        // in the integer overload.
        const float t = get_value();
        return min + (max - min) * t;
    }

    int32_t EngineRandom::Range(int32_t min, int32_t max)
    {
        if (!generator)
            return VezozEngine::Random::Range(min, max);
        // Returns before drawing, so an empty range does not advance the sequence; it also keeps
        // the modulo below from dividing by zero.
        if (min == max)
            return min;
        // As the engine's: max is never returned; reversed bounds give (max, min].
        const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
        // The span is taken in 64 bits because the distance between two int32 bounds can exceed
        // int32. Range(2, 5) has width 3, so a raw 7 gives step 1 and returns 3; Range(5, 2)
        // counts down and can return 5, 4 or 3.
        const uint64_t width = static_cast<uint64_t>(span < 0 ? -span : span);
        const int64_t step = static_cast<int64_t>(static_cast<uint64_t>(Draw()) % width);
        return static_cast<int32_t>(span > 0 ? min + step : min - step);
    }

    double EngineRandom::NextDouble()
    {
        if (!generator)
        {
            const double v = VezozEngine::Random::get_value();
            // The engine's value can be exactly 1.0, so it is lowered to the next smaller double
            // to keep the result below 1.
            return v >= 1.0 ? std::nextafter(1.0, 0.0) : v;
        }
        // Divides by 2^32, not 2^32 - 1 as get_value does, so even the largest raw number stays
        // below 1.
        return static_cast<double>(Draw()) / 4294967296.0;
    }

    void EngineRandom::Seed(uint32_t s)
    {
        seed = s;
        // The count belongs to the new generator and must restart with it, even when the seed is
        // unchanged.
        draws = 0;
        generator = mrt::New<MersenneTwister>(static_cast<uint64_t>(s));
    }

    void EngineRandom::Unseed()
    {
        // Without a generator every method that yields a number goes back to the engine's source.
        // The seed field keeps its last value.
        generator = nullptr;
        draws = 0;
    }

    // Rebuilds the generator and discards the numbers already used: with savedDraws = 3, the next
    // draw returns the fourth number of that seed. The time taken grows with the count, and a
    // negative count is treated as 0.
    void EngineRandom::Restore(uint32_t savedSeed, int64_t savedDraws)
    {
        Seed(savedSeed);
        for (int64_t i = 0; i < savedDraws; ++i)
            generator->NextUInt();
        draws = savedDraws < 0 ? 0 : savedDraws;
    }

    void EngineRandom::Bind(mrt::ClassBuilder<EngineRandom>& c)
    {
        // The generator itself is not bound, so setting these two fields does not move the
        // sequence; Restore has to be called with them.
        c.Field("seed", &EngineRandom::seed);
        c.Field("draws", &EngineRandom::draws);
    }

    namespace
    {
        mrt::Ref<AppRoot>& Slot()
        {
            // The holder is allocated once and never deleted, so the root is not released by
            // static destruction at program exit.
            static mrt::Ref<AppRoot>* s_Root = new mrt::Ref<AppRoot>();
            return *s_Root;
        }
    }

    // Returns a reference to the slot, not a copy: a caller that keeps the reference sees the new
    // root after Set.
    const mrt::Ref<AppRoot>& AppRoot::Get()
    {
        if (!Slot())
            Slot() = mrt::New<AppRoot>();
        return Slot();
    }

    // A null root is replaced by a fresh one, so the slot is never left empty.
    void AppRoot::Set(mrt::Ref<AppRoot> root) { Slot() = root ? std::move(root) : mrt::New<AppRoot>(); }

    void AppRoot::RaiseLanguageChanged()
    {
        // Without listeners the event is not invoked; a warning is logged instead, provided a
        // logger is set.
        if (!LanguageChanged)
        {
            if (logger)
                logger->WarningMessage(TallowinCommonCore::LogCategory::General, mrt::Str("AppRoot: the language changed and nobody listens"));
            return;
        }
        LanguageChanged.Invoke();
    }

    void ContractWork::Bind(mrt::ClassBuilder<ContractWork>& c)
    {
        // Each name is paired with the member of the same name; a mixed-up pair would expose one
        // amount under another's name.
        c.Field("active", &ContractWork::active);
        c.Field("designNeeded", &ContractWork::designNeeded);
        c.Field("techNeeded", &ContractWork::techNeeded);
        c.Field("designEmitted", &ContractWork::designEmitted);
        c.Field("techEmitted", &ContractWork::techEmitted);
        c.Field("designToEmit", &ContractWork::designToEmit);
        c.Field("techToEmit", &ContractWork::techToEmit);
        c.Field("designToDeliver", &ContractWork::designToDeliver);
        c.Field("techToDeliver", &ContractWork::techToDeliver);
        c.Field("researchFactor", &ContractWork::researchFactor);
    }

    void RegisterGameServicesClasses(mrt::Assembly& a)
    {
        a.Register<ISymbolBubble>("Game", "ISymbolBubble").Abstract();
        a.Register<NativeSignIn>("Game", "NativeSignIn");
        a.Register<IOverlayPanels>("Game", "IOverlayPanels");
        a.Register<IViewRegistry>("Game", "IViewRegistry").Abstract();
        a.Register<IAchievementService>("Game", "IAchievementService").Abstract();
        a.Register<ISoundService>("Game", "ISoundService").Abstract();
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
        a.Register<NoFitNotices>("Game", "NoFitNotices");
        a.Register<ISalesRules>("Game", "ISalesRules").Abstract();
        a.Register<IConfigurationSource>("Game", "IConfigurationSource").Abstract();
        a.Register<NoViews>("Game", "NoViews");
        a.Register<NoAchievements>("Game", "NoAchievements");
        a.Register<SilentSound>("Game", "SilentSound");
        a.Register<RecordingAnalytics>("Game", "RecordingAnalytics");
        a.Register<NoPlayerAccount>("Game", "NoPlayerAccount");
        a.Register<NoTutorialHints>("Game", "NoTutorialHints");
        a.Register<NoFollowUpNews>("Game", "NoFollowUpNews");
        a.Register<NeutralPriceFactors>("Game", "NeutralPriceFactors");
        a.Register<EngineRandom>("Game", "EngineRandom");
        a.Register<LoadingSplash>("Game", "LoadingSplash");
        a.Register<IStartupService>("Game", "IStartupService");
        a.Register<ISaveSlotLoader>("Game", "ISaveSlotLoader").Abstract();
        // The root class goes through its own registration helper, unlike the plain Register calls
        // around it.
        TallowinCommonCore::RegisterRootClass<AppRoot>(a, "Game", "AppRoot");
        a.Register<ICharacterView>("Game", "ICharacterView");
        a.Register<ContractWork>("Game", "ContractWork");
        a.Register<IReleaseProcessor>("Game", "IReleaseProcessor");
        a.Register<NeutralReleaseProcessor>("Game", "NeutralReleaseProcessor");
        // These calls pass the same assembly on to the other service groups, so one call to this
        // function registers them too.
        RegisterOfficeViewClasses(a);
        RegisterPanelServicesClasses(a);
        RegisterDirectorServicesClasses(a);
        RegisterReleaseServicesClasses(a);
    }
}
