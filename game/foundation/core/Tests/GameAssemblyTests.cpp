#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"

// The engine's test support lists "Game.dll" without classes; the game's
// support registers them all the same, after the framework they build on.
TEST(GameAssembly, TheGameClassesAreRegisteredInTheGameAssembly)
{
    mrt::Registry& registry = mrt::Registry::Get();
    ASSERT_NE(registry.FindAssembly(Game::kGameAssembly), nullptr);
    for (const char* name : {"MainThreadDispatcher", "StaticHelpers", "EasingRegistry", "GenreWeights", "TextCompression",
                             "CoroutineKitRunner", "IconKey"})
        EXPECT_NE(registry.FindClass(Game::kGameAssembly, "Game", name), nullptr) << name;
    EXPECT_NE(registry.FindClass(TallowinCommonCore::kCommonFrameworkAssembly, "TallowinCommonCore", "Logger"), nullptr);
}
