#pragma once

// The first scene's screens of a finished game, on the "Release Canvas"
// (sorting order 2, below the dialogs, so that the notification pages open
// over the report) and the "Toast Canvas" (sorting order 5, below the overlay):
//
// | object            | holds                                                                     |
// |-------------------|---------------------------------------------------------------------------|
// | "Release Report"  | the slide ("Slide": title row, "NameInput", caption, the two counters,    |
// |                   | "BonusArea" with "Bonus0".."Bonus2" and the multiplier), "Awards" with    |
// |                   | the reveal rows "Row0".."Row3" (nine item bars, the staff entries),       |
// |                   | "ReleaseButton", "DiscardButton"                                          |
// | "Review Reveal"   | the heading, "Review0".."Review3", "ContinueButton"                       |
// | "Achievement Toast" | "Toast" (the achievement's view) and its hidden "HiddenAnchor", clipped |
// |                   | below the status bar (a rect mask), so the toast slides out from under it |
// | "Main Screen Debug" | the developers' panel (immediate-mode GUI, while the debug switch is on) |
//
// Plain texts stand in for the review cards and the achievement's entry
// until those views exist.

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Release
{
    // After the in-game screen (the report finds the pages panel and the dialog).
    bool PlanReleaseScreens(Build& build, std::string& error);
}
