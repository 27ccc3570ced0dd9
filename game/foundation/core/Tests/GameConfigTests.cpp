#include <gtest/gtest.h>

#include <climits>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace GameConfigTestsFile
{

using Game::GameConfig;

namespace
{
    class GameConfigTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(GameConfigTest, TextInputLimitsByKindAndTheLargestIntForOthers)
{
    auto config = mrt::New<GameConfig>();
    const std::pair<int32_t, int32_t> cases[] = {{0, 64}, {1, INT_MAX}, {2, 20}, {4, 35}, {6, 20}, {7, INT_MAX}, {-1, INT_MAX}};
    for (auto [kind, limit] : cases)
        EXPECT_EQ(config->GetTextInputLimit(kind), limit) << kind;
    EXPECT_FALSE(config->SkipHints);
    EXPECT_FLOAT_EQ(config->SpeechBubbleMilliseconds(), 2000);
}

TEST_F(GameConfigTest, FilePathsAreLookedUpByTheirLastPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Art/Icons/Logo", "file_logo"},
        {"Logo", "file_logo"},
        {"a/b/", "file_"},
        {"UI/Big Button-Red@2x.png", "file_big_button_red"},
    };
    for (auto [path, key] : cases)
        EXPECT_EQ(GameConfig::FileSpriteKey(mrt::Str(path))->ToUtf8(), key) << path;
    EXPECT_FALSE(GameConfig::FileSpriteKey(nullptr));
    EXPECT_FALSE(GameConfig::FileSpriteKey(mrt::Str("")));
}

}  // namespace GameConfigTestsFile
