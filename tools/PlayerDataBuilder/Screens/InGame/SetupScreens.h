#pragma once

// The in-game screen's game picker and staff dismissal question ("Staff Dismissal" on the
// dialog canvas): the question with the member's name, the member's card
// area, "ConfirmButton" and "CancelButton". Shown in the UI state of the
// dismissal only.

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

class GameObject;

namespace PlayerDataBuild
{
    class SceneAuthoring;
}

namespace PlayerDataBuild::InGame
{
    void PlanStaffDismissal(SceneAuthoring& scene, GameObject* canvas);
    // "Game Picker": the title, the list of games with its row template
    // ("GameRow") and page button template ("PageButton"), "ConfirmButton".
    void PlanGamePicker(SceneAuthoring& scene, GameObject* canvas);
}
