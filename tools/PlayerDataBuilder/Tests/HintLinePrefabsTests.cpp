#include <gtest/gtest.h>

#include "game/foundation/ui/DisplayWidgets.h"
#include "game/ui/widgets/HintEntry.h"
#include "game/ui/widgets/InfoPopups.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace HintLinePrefabsTestsFile
{
    using PlayerDataTest::LoadPrefab;
    using PlayerDataTest::ScriptOn;

    template <class T> mrt::Ref<T> Loaded(const char* path) { return PlayerDataTest::LoadedPrefabScript<T>(path); }

    // The hint line and the two info popups load by their paths with every
    // part their code reaches: the hint's four looks, its info button and
    // bubble; the popups' captions and both ways out.
    TEST(HintLinePrefabs, TheHintLineAndTheInfoPopupsReadBackWithTheirParts)
    {
        const StopPlayerAtExit stop;
        ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));

        const mrt::Ref<Game::HintEntry> hint = Loaded<Game::HintEntry>("Screens/Hint Line");
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->text && hint->iconVariant && hint->badgeVariantA && hint->badgeVariantB && hint->categoryVariant);
        EXPECT_TRUE(hint->infoBubble && hint->infoButton && hint->coroutineHost);
        EXPECT_FLOAT_EQ(hint->infoSeconds, 3.0f);

        const mrt::Ref<Game::InfoPopup> info = Loaded<Game::InfoPopup>("Screens/Info Popup");
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->caption0 && info->caption1 && info->caption2 && info->closeButton && info->closeButton2);

        const mrt::Ref<Game::OptionInfoPopup> option = Loaded<Game::OptionInfoPopup>("Screens/Option Info Popup");
        ASSERT_TRUE(option);
        EXPECT_TRUE(option->message && option->closeButton && option->closeButton2);
    }
}
