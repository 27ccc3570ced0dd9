#pragma once

// The first scene's UI root: the screen over the office while the game runs.
//
// | object           | holds                                                                    |
// |------------------|--------------------------------------------------------------------------|
// | "UI"             | `ScreenRoot` (registers the panels when it wakes), `IconRegistry`        |
// | "EventSystem"    | the event system with the game's input module                            |
// | "Main Canvas"    | sorting order 2: "Side Notification Bar", "Notification Tray"            |
// | "Dialog Canvas"  | sorting order 3: "Notification Dialog", "Notification Pages", "Dialog"   |
// | "Overlay Canvas" | sorting order 6: "Overlay"                                               |
//
// Each canvas is fitted to the screen by `CanvasScalerFit`. Every panel is
// stored shown, so that its buttons wake (a button widget finds its button
// when it wakes) and the root finds it; each panel hides its parts when it
// wakes or starts, the root hides the overlay. A panel's script comes after
// its parts, so that they have woken when it binds them. Only templates
// that are copied (the tray's icon, the side entry's markers) are stored
// hidden. The side bar's entries come
// from the prefab "Screens/Side Notification Entry".

#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::InGame
{
    inline constexpr const char* kSideEntryPath = "Screens/Side Notification Entry";

    // After the first scene and the mesh text assets (the texts need the font asset).
    bool PlanInGameScreen(Build& build, std::string& error);
}
