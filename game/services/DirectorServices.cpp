/*
 * Makes the director's service interfaces, their neutral defaults and the rescue event records
 * known to the managed runtime. RegisterGameServicesClasses calls this function as part of its own
 * registration.
 */
#include "game/services/DirectorServices.h"

namespace Game
{
    void RegisterDirectorServicesClasses(mrt::Assembly& a)
    {
        // Abstract() marks the classes that still have pure virtual methods; the concrete ones go
        // without it. A class that gains or loses its last pure virtual needs its line changed to
        // match.
        a.Register<IGameUiController>("Game", "IGameUiController").Abstract();
        a.Register<IPlayerOptions>("Game", "IPlayerOptions").Abstract();
        a.Register<IAchievementManager>("Game", "IAchievementManager").Abstract();
        a.Register<IGameTimeScheduler>("Game", "IGameTimeScheduler").Abstract();
        a.Register<IRatingService>("Game", "IRatingService").Abstract();
        a.Register<NoRatings>("Game", "NoRatings");
        a.Register<IContractClock>("Game", "IContractClock").Abstract();
        a.Register<ILabSpending>("Game", "ILabSpending").Abstract();
        a.Register<IWeeklySales>("Game", "IWeeklySales").Abstract();
        a.Register<RescueEvent>("Game", "RescueEvent");
        a.Register<SpecialEventRecords>("Game", "SpecialEventRecords");
        a.Register<NoGameUiController>("Game", "NoGameUiController");
        a.Register<FullRateOptions>("Game", "FullRateOptions");
        a.Register<NoAchievementManager>("Game", "NoAchievementManager");
        a.Register<NoGameTimeScheduler>("Game", "NoGameTimeScheduler");
        a.Register<IClipboard>("Game", "IClipboard").Abstract();
    }
}
