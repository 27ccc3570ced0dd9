#pragma once

// The in-game screen's staff dismissal question ("Staff Dismissal" on the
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
}
