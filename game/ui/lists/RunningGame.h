#pragma once

// The running game's services for what a prefab copy lacks: a row or page
// made from a scene's template has no director, rules or catalogue of its
// own, so it takes the root's. Each answer is null without a running game.

#include <cstdint>

#include "Platform/ManagedRuntime/Object.h"

namespace Game
{
    class GameConfig;
    class GameUiController;
    class ISpriteLookup;
    class IGameSession;
    class KnowledgeService;
    class PlatformCatalog;
    class WeeklyProcessor;
}

namespace VezozEngine
{
    class Sprite;
}

namespace Game
{
    namespace RunningGame
    {
        mrt::Ref<IGameSession> Director();
        mrt::Ref<WeeklyProcessor> Rules();
        mrt::Ref<PlatformCatalog> Platforms();
        mrt::Ref<GameUiController> Ui();
        // What the company has learned of fits (the fit hints).
        mrt::Ref<KnowledgeService> Knowledge();
        // The game's sprites: the UI controller's lookup, else the screens' own.
        mrt::Ref<ISpriteLookup> Sprites();
        // The game's settings and their sprite catalogue: the root's, else
        // the scene's that woke last.
        mrt::Ref<GameConfig> Settings();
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
