#pragma once

// The running game's services for what a prefab copy lacks: a row, page or
// widget that the engine makes from a scene or its template is woken by the
// engine's callbacks, with no constructor or installer to hand it the root's
// parts, so it takes them here; the screens reach the root through these
// answers and never through the root itself. Each answer is null without a
// running game.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Object.h"

namespace Game
{
    class EngineRandom;
    class GameDataRegistry;
    class GameConfig;
    class GameUiController;
    class IAchievementService;
    class IAnalyticsService;
    class IPanelHost;
    class IPlatformAccount;
    class IPriceFactors;
    class ISaveStore;
    class ISoundService;
    class ITutorialHints;
    class IViewRegistry;
    class ISpriteLookup;
    class IGameSession;
    class KnowledgeService;
    class PlatformCatalog;
    class ResearchItem;
    class WeeklyProcessor;
}

namespace VezozEngine
{
    class Sprite;
}

namespace injection
{
    class Container;
}

namespace Game
{
    namespace RunningGame
    {
        mrt::Ref<IGameSession> Director();
        // The root's parts, each as the root holds it.
        mrt::Ref<ISoundService> Sound();
        mrt::Ref<EngineRandom> Random();
        mrt::Ref<IPanelHost> Panels();
        mrt::Ref<IAchievementService> Achievements();
        mrt::Ref<IAnalyticsService> Analytics();
        mrt::Ref<IPlatformAccount> PlatformAccount();
        mrt::Ref<IPriceFactors> PriceFactors();
        mrt::Ref<IViewRegistry> Views();
        mrt::Ref<ITutorialHints> Tutorial();
        // The records the root's data load read.
        mrt::Ref<GameDataRegistry> Data();
        mrt::Ref<injection::Container> Container();
        // The root's language change, which the screens' texts follow.
        mrt::Event<void()>& LanguageChanged();
        // The languages the root's build offers (null without a root), and
        // the root's switch to another language's code (nothing without one).
        mrt::Ref<mrt::List<int32_t>> SupportedLanguages();
        void SetLanguage(const mrt::Ref<mrt::String>& code);
        // The root's frame-rate mode (nothing without a root).
        void ApplyFrameRateMode(int32_t mode);
        // The research items the player picked for the game being made.
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> SelectedFeatures();
        // The root's list of extra research items (the developers' panel fills it).
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> ExtraItems();
        // The platforms the root's data load made.
        mrt::Ref<PlatformCatalog> LoadedPlatforms();
        mrt::Ref<WeeklyProcessor> Rules();
        mrt::Ref<PlatformCatalog> Platforms();
        mrt::Ref<GameUiController> Ui();
        // Gives the director what it calls to bring the title's scenes back;
        // false (nothing given) without a running director.
        bool FeedTitleScenes(mrt::Function<void()> load);
        // The store the running game saves its record and the player's switches in.
        mrt::Ref<ISaveStore> Saves();
        // What the company has learned of fits (the fit hints).
        mrt::Ref<KnowledgeService> Knowledge();
        // The game's sprites: the UI controller's lookup, else the screens' own.
        mrt::Ref<ISpriteLookup> Sprites();
        // The game's settings and their sprite catalogue: the root's, else
        // the scene's that woke last.
        mrt::Ref<GameConfig> Settings();
        // The root's settings record as the root holds it (no fallback).
        mrt::Ref<GameConfig> RootSettings();
        // Whether research buttons show their project's cost (the developers' switch).
        bool ShowsResearchCosts();
        // From the settings' id lists: a research category's glyph (by the
        // category's value) and a staff action group's; null without settings.
        mrt::Ref<VezozEngine::Sprite> CategoryIcon(int32_t category);
        mrt::Ref<VezozEngine::Sprite> StaffGroupIcon(int32_t group);

        // The field keeps what it holds; an empty one takes the answer.
        template <class T, class U> void Fill(mrt::Ref<T>& field, const mrt::Ref<U>& answer)
        {
            if (!field)
                field = answer;
        }
    }
}
