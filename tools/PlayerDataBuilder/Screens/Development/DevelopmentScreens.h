#pragma once

// The first scene's panels of a game in development and of the side work,
// on the "Development Canvas" (sorting order 2, below the dialogs):
//
// | object              | holds                                                                 |
// |---------------------|-----------------------------------------------------------------------|
// | "Development Stage" | "Card": "Title", "FocusSliders" ("Focus Sliders", the focus sliders'   |
// |                     | tree with "Focus0".."Focus2"), "StaffArea" ("FocusSlot0".."FocusSlot2"),|
// |                     | "StaffArea2"                                                          |
// |                     | ("StaffContainer" with its hidden "StaffTemplate", a member's source   |
// |                     | slot holding its "Face"), "FeatureArea" (the                           |
// |                     | category tabs "Tabs/Tab0".."Tab9" and the sections' "Scroll/Viewport/   |
// |                     | Content"), "CostText", "ConfirmButton"                                 |
// | "Staff Search       | "Card": "Title", "Options" ("Option 1".."Option 3", the kinds of       |
// |  Booking"           | search), "BudgetSlider" (0 to 100), "CostText", "ConfirmButton"        |
// | "Hire Candidate"    | "Card": "Title", "List" (the candidates' rows), "ConfirmButton"        |
// | "Job Offers"        | "Card": "Title", "List" (scrolling, the jobs' rows in                  |
// |                     | "Viewport/Content"), "ConfirmButton"                                   |
// | "Project Boost"     | "Card": "Title" (the game's name), "List" (the offers), "ConfirmButton"|
// | "Preset Picker"     | "Card": "FirstList" or "SecondList" (the two layouts' headings),       |
// |                     | "List", "EmptyMarker", "StartButton"                                   |
// | "Feature Build"     | "Card": "Title", "NameInput", "FeatureArea" (tabs and sections as the   |
// |                     | stage's), "CostText", "ConfirmButton"                                  |
// | "Design Budget"     | "Card": "Title", "BackBar", "HomePage" ("NameInput", "ScaleSlider",    |
// |                     | "NextStep"), "ItemPage" ("ItemArea": tabs and sections), "CostText",   |
// |                     | "ConfirmButton"                                                        |
//
// Each panel is stored hidden and shown by its UI state only, so the first
// frames of the scene never draw it. A section's entries are copies of the
// prefab "Rows/Tick Entry" (a button with the entry's name); the pick lists'
// rows (a name, a detail line, the pick's mark) of "Rows/Candidate Row",
// "Rows/Boost Row", "Rows/Sponsored Row" and "Rows/Plan Row". The jobs' rows
// are offer rows: "Rows/Job Row" for a work contract, "Rows/Client Job Row"
// for a client's game (with its topic, platform and buy button).

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Development
{
    inline constexpr const char* kTickEntryPath = "Rows/Tick Entry";
    inline constexpr const char* kCandidateRowPath = "Rows/Candidate Row";
    inline constexpr const char* kJobRowPath = "Rows/Job Row";
    inline constexpr const char* kClientJobRowPath = "Rows/Client Job Row";
    inline constexpr const char* kBoostRowPath = "Rows/Boost Row";
    inline constexpr const char* kSponsoredRowPath = "Rows/Sponsored Row";
    inline constexpr const char* kPlanRowPath = "Rows/Plan Row";

    // After the in-game screen (its canvases' order and the root's panels).
    bool PlanDevelopmentScreens(Build& build, std::string& error);
}
