/*
 * Stamps cash and points signals with the engine's current time into the journal a test shares
 * between the two recorders, fills settings with icons keyed by id, and registers the test
 * classes. Both recorders write through their journal pointer, which starts null, so a test sets
 * it before the first signal.
 */
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

#include "game/foundation/core/SpriteIds.h"
#include "managed/engine/Application/Time.h"

namespace GameWidgetTest
{
    void RecordingStatus::SignalCash() { journal->entries.push_back({"cash", VezozEngine::Time::get_time()}); }
    void RecordingHud::SignalPoints() { journal->entries.push_back({"points", VezozEngine::Time::get_time()}); }

    mrt::Ref<Game::GameConfig> AddIdGlyphSettings(const mrt::Ref<VezozEngine::GameObject>& holder,
                                                  const std::function<mrt::Ref<VezozEngine::Sprite>()>& make)
    {
        const mrt::Ref<Game::GameConfig> settings = holder->AddComponent<Game::GameConfig>();
        // The enum value itself, cast to int32_t, becomes the entry's id; the second loop does the
        // same for the other list.
        for (const Game::ResearchCategory category : Game::kResearchCategories)
            settings->IdSpritesA->Add(mrt::New<Game::CategoryIconEntry>(static_cast<int32_t>(category), make()));
        for (const Game::StaffActionGroup group : Game::kStaffActionGroups)
            settings->IdSpritesB->Add(mrt::New<Game::KindIconEntry>(static_cast<int32_t>(group), make()));
        return settings;
    }

    void RegisterTestClasses()
    {
        // The static's initialiser runs on the first call only, so repeated calls from fixtures do
        // not register a class twice.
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
