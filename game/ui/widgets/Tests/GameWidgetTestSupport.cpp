#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

#include "managed/engine/Application/Time.h"

namespace GameWidgetTest
{
    void RecordingStatus::SignalCash() { journal->entries.push_back({"cash", VezozEngine::Time::get_time()}); }
    void RecordingHud::SignalPoints() { journal->entries.push_back({"points", VezozEngine::Time::get_time()}); }

    void RegisterTestClasses()
    {
        static const bool s_Registered = [] {
            mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
            a->Register<OneCompanyDirector>("GameWidgetTests", "OneCompanyDirector");
            a->Register<SpritesById>("GameWidgetTests", "SpritesById");
            a->Register<RecordingStatus>("GameWidgetTests", "RecordingStatus");
            a->Register<RecordingHud>("GameWidgetTests", "RecordingHud");
            a->Register<TwoPanels>("GameWidgetTests", "TwoPanels");
            return true;
        }();
        (void)s_Registered;
    }
}
