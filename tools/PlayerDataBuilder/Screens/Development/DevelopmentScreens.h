#pragma once

// The first scene's panels of a game in development and of the side work,
// on the "Development Canvas" (sorting order 2, below the dialogs):
//
// | object              | holds                                                                 |
// |---------------------|-----------------------------------------------------------------------|
// | "Development Stage" | "Card": "Title", "FocusSliders" ("Focus Sliders", the focus sliders'   |
// |                     | tree with "Focus0".."Focus2"), "StaffArea" ("FocusSlot0".."FocusSlot2"),|
// |                     | "StaffArea2"                                                          |
// |                     | ("StaffContainer" with its hidden "StaffTemplate"), "FeatureArea" (the  |
// |                     | category tabs "Tabs/Tab0".."Tab9" and the sections' "Scroll/Viewport/   |
// |                     | Content"), "CostText", "ConfirmButton"                                 |
// | "Staff Search       | "Card": "Title", "Options" ("Option 1".."Option 3", the kinds of       |
// |  Booking"           | search), "BudgetSlider" (0 to 100), "CostText", "ConfirmButton"        |
// | "Hire Candidate"    | "Card": "Title", "List" (the candidates' rows), "ConfirmButton"        |
//
// Each panel is stored hidden and shown by its UI state only, so the first
// frames of the scene never draw it. A section's entries are copies of the
// prefab "Rows/Tick Entry" (a button with the entry's name), the candidates'
// rows of "Rows/Candidate Row" (name, level and salary, the pick's mark).

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Development
{
    inline constexpr const char* kTickEntryPath = "Rows/Tick Entry";
    inline constexpr const char* kCandidateRowPath = "Rows/Candidate Row";

    // After the in-game screen (its canvases' order and the root's panels).
    bool PlanDevelopmentScreens(Build& build, std::string& error);
}
