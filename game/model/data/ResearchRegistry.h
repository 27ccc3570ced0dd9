#pragma once

// The research rules live in the game data registry; the older name stays
// for the code that holds the registry by it.

#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    using ResearchRegistry = GameDataRegistry;
}
