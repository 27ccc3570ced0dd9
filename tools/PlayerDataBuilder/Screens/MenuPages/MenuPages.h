#pragma once

// The main menu's pages inside its page switcher (MenuScreens.cpp builds the
// switcher): each page object gets its page class and its parts, the rows
// their prefabs. Every page is stored active and put to sleep by the menu
// when it starts, so the home page shows as before.
//
// | page    | class                      | objects the screen checks tap                                   |
// |---------|----------------------------|-----------------------------------------------------------------|
// | "Page2" | `SettingsPage`             | "LanguageButton", "NotificationsButton", "FitHintsToggle", "SoundToggle", "MusicToggle", "Recording/OverlayToggle", "HintMode0" .. "HintMode2", "PrivacyButton" |
// | "Page4" | `BestRecordsPage`          | "List" (rows "Screens/Record Entry"), "Empty"                    |
// | "Page5" | `AchievementsPage`         | "List" (rows "Screens/Achievement Entry")                        |
// | "Page6" | `LanguagePage`             | "List" (rows "Screens/Language Entry", their "RowButton")        |
// | "Page7" | `NotificationSettingsPage` | "Switch1" .. "Switch8", each with its "Button"                   |
// | "Page8" | `HintsPage`                | "List" (rows "Screens/Hint Entry"), "Detail" with "Body", "PreviousButton", "NextButton"; "NoGame" |

#include <string>
#include <vector>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::MenuPages
{
    // The prefabs of the pages' rows, before the menu.
    bool PlanPagePrefabs(Build& build, std::string& error);
    // The pages' contents under page1 .. page8 (index 0 is the home page).
    void PlanPages(SceneAuthoring& scene, const std::vector<GameObject*>& pages);
    // Whether page n (1 .. 8) gets content here; the others keep their title.
    bool HasContent(int page);
}
