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
#include "tools/PlayerDataBuilder/SceneAuthoring.h"

// The title (TitleScreen.cpp) and the company status bar (StatusBar.cpp):
//
// | object                         | holds                                                     |
// |--------------------------------|-----------------------------------------------------------|
// | "UI/Scene Groups"              | `SceneGroupLoader` (the title's group: nothing beyond the first scene) |
// | "Title Canvas/Title"           | `TitlePanel` over the scene groups, the blur and its cover |
// | "Status Bar"                   | a canvas of its own (sorting order 3) with `CompanyStatusBar` |
// | "Status Bar/Undocked/Content"  | the cells "Cash", "Date" (with four "Mark" objects), "Fans"; "Full" (the captions) |
// | "Status Bar/Docked"            | where other panels dock the bar                           |
//
// The title state's views are the status bar before the title panel: the
// title hides the bar when it opens.

namespace PlayerDataBuild::Start
{
    // After the in-game screen (the panel finds the dialog and the overlay).
    bool PlanStartScreen(Build& build, std::string& error);
    bool PlanTitleScreen(Build& build, std::string& error);
    bool PlanStatusBar(Build& build, std::string& error);
    // StatusBar.cpp too: "HUD Canvas/Company HUD" (`CompanyStatusHud`: "Cash
    // Summary" with the "Income" and "Expenses" bars and "Net", "Message Log").
    bool PlanStatusHud(Build& build, std::string& error);
    // StatusBar.cpp too: "Development Canvas/Development HUD"
    // (`DevelopmentProgressHud`: "Display", stored hidden, with the "Card"
    // holding "Title", "Status", "Detail", "Progress" and "Badge0" ..
    // "Badge4", and the two anchors the status bar's docking moves it to).
    bool PlanDevelopmentHud(Build& build, std::string& error);
    // MenuScreens.cpp: "Menu Canvas/Main Menu" (`MainMenuPanel`: "Header" with
    // "BackButton", "Page1" .. "Page8", the home page's "MenuRoot" with the
    // buttons named by their fields: "ContinueButton", "SaveButton",
    // "LoadButton", "MenuButton2", "MenuButton5" .. "MenuButton9",
    // "SignInButton", "ExtraButton", "StreamButton", "IconButton"; "Popup")
    // and "Slots Canvas/Save Slots" (`SaveSlotsPanel`: "Root" with "Title",
    // "ListMode/List", "ChoiceMode" with the two copies "CloudCopy" and
    // "LocalCopy", "CloseButton"), its rows the prefabs "Screens/Save Slot
    // Entry" (`SaveSlotEntry`: "MainButton", "LevelIcon" with "Marker",
    // "CompanyName", "Name", "SaveTime", "Money", "Audience", "Date",
    // "MenuButton"; the copies are the same tree), "Screens/Autosave Row"
    // and "Screens/New Slot Row". The pages' contents are MenuPages.h's; page 3
    // holds its title until its content comes.
    bool PlanMainMenu(Build& build, std::string& error);
    // NewsletterScreen.cpp: "Main Menu/Newsletter" (`NewsletterPanel`, stored
    // hidden: "Card" with "EmailInput", "ConsentCheckbox" (its "Check"),
    // "PrivacyLink" (`LinkText`), "SendButton", "CloseButton", "Error",
    // "Sending", "ThankYou").
    void PlanNewsletter(SceneAuthoring& scene, GameObject* parent);
    bool PlanSaveSlots(Build& build, std::string& error);
    // TransferScreens.cpp: under "Save Slots", "Slot Actions" (`SlotActionsPopup`: "ExportButton", "ImportButton", "DeleteButton",
    // "CancelButton", "CloseButton"), "Transfer Dialog" (`SaveTransferDialog`: "ConfirmButton", "CancelButton", "CloseButton",
    // "Checkbox", "CodeInput", the code's frame, the busy indicator, the single
    // entry and the pair of entries) and "Slot Controller"
    // (`SaveSlotController`, its "Web Requests" child with `WebRequests`, not
    // visible). The slot entries are the slot entry's tree (`entryTree`).
    using SlotEntryMaker = MonoBehaviour* (*)(SceneAuthoring& scene, GameObject* parent, const char* name, float y);
    void PlanSaveTransfer(SceneAuthoring& scene, GameObject* parent, SlotEntryMaker entryTree);
}
