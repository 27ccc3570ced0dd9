#pragma once

// The start screen over the office: the game's name, the waiting text while
// the sign-in, the cloud saves and the game data come in, then the one
// button that continues the newest save or starts a new game.
//
// | object                       | holds                                                        |
// |------------------------------|--------------------------------------------------------------|
// | "Start Canvas"               | sorting order 2, above the main screen's canvas              |
// | ".../Start Screen"           | `ContinuePanel`; "Backdrop", "Title", "Tagline", "Loading"   |
// | ".../Start Screen/ContinueButton" | the panel's button (its base action button too): hidden until ready |
// | ".../Start Screen/NewestSlot" | the newest save's company name                              |

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::Start
{
    // After the in-game screen (the panel finds the dialog and the overlay).
    bool PlanStartScreen(Build& build, std::string& error);
}
