#pragma once

// The in-game screen's panels of a game's setup, each stored inactive so
// that the first frames show none of them; the screen's UI states wake each
// in its own state:
// - "New Company": the portrait of five layers with "PrevLookA",
//   "NextLookA", "PrevLookB", "NextLookB" and "RandomLook", the two name
//   inputs ("CompanyName", "FounderName"), "GenderToggle0" and
//   "GenderToggle1", "LengthButton" with its three choices, "TutorialButton"
//   and "StartButton".
// - "Staff Dismissal": the question with the member's name,
//   "ConfirmButton" and "CancelButton".
// - "Game Creation": the home page (the rows "Sizes", "Genres", "Platforms"
//   and "Audiences" of "Size0".., "Genre0".., "Platform0".., "Audience0"..,
//   "TopicButton", "EngineButton", "OptionToggle", the cost), the pick pages
//   ("Genre Page", "Topic Page", "Platform Page", "Engine Page"), the confirm
//   page ("GameName", "FinishButton") and "StartButton".
// - "Game Picker": the title, the list of games with its row template
//   ("GameRow") and page button template ("PageButton"), "ConfirmButton".

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

class GameObject;

namespace PlayerDataBuild
{
    class SceneAuthoring;
}

namespace PlayerDataBuild::InGame
{
    void PlanNewCompany(SceneAuthoring& scene, GameObject* canvas);
    void PlanGameCreation(SceneAuthoring& scene, GameObject* canvas);
    void PlanStaffDismissal(SceneAuthoring& scene, GameObject* canvas);
    void PlanGamePicker(SceneAuthoring& scene, GameObject* canvas);
}
