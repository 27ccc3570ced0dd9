#pragma once

// Prefabs of the lists and drag widgets: a fading group, a section's jump
// tab and the staff face dragged between slots (until the staff portraits
// come, a circle with two dots), drawn with the generated art.

#include <string>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Widgets
{
    inline constexpr const char* kFadeGroupPath = "Widgets/Fade Group";
    inline constexpr const char* kSectionTabPath = "Widgets/Section Tab";
    inline constexpr const char* kStaffFacePath = "Widgets/Staff Face";

    GameObject* FadeGroup(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Fade Group");
    GameObject* SectionTab(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Section Tab");
    GameObject* StaffFace(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Face");

    bool PlanListPrefabs(Build& build, std::string& error);
}
