#pragma once

// The widget-check screen's sectioned list (game/ui/lists ListCheckStage):
// "GameLists", a canvas of 640 x 360 units scaled to the screen, hidden
// until a tap in the screen's top right corner, with three jump tabs along the top
// ("Tabs/Tab0" to "Tab2"), a strip 480 wide of sections ("Strip/Viewport/
// Content"), each section 540 x 240 with its entries in three columns, and
// the start control "StartButton" along the bottom; "ListsCheck" holds the
// stage that shows the panel.

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Widgets
{
    void ListCheck(SceneAuthoring& scene);
}
