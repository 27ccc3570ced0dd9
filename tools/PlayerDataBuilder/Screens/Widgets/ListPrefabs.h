#pragma once

// Prefabs of the lists and drag widgets: a fading group, a section's jump
// tab, the staff face dragged between slots (until the staff portraits
// come, a circle with two dots), the list buttons (two labels, a research
// item with its cost), the section template with its header, the progress
// fill and the loading bar, drawn with the generated art.

#include <string>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Widgets
{
    inline constexpr const char* kFadeGroupPath = "Widgets/Fade Group";
    inline constexpr const char* kSectionTabPath = "Widgets/Section Tab";
    inline constexpr const char* kStaffFacePath = "Widgets/Staff Face";
    inline constexpr const char* kDualLabelButtonPath = "Widgets/Dual Label Button";
    inline constexpr const char* kResearchItemButtonPath = "Widgets/Research Item Button";
    inline constexpr const char* kSectionTemplatePath = "Widgets/Section Template";
    inline constexpr const char* kProgressFillPath = "Widgets/Progress Fill";
    inline constexpr const char* kLoadingBarPath = "Widgets/Loading Bar";

    GameObject* FadeGroup(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Fade Group");
    GameObject* SectionTab(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Section Tab");
    GameObject* StaffFace(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Face");

    GameObject* DualLabelButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Dual Label Button");
    GameObject* ResearchItemButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Research Item Button");
    // A section's view with its header (title, category icon, highlight).
    GameObject* SectionTemplate(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Section Template");
    GameObject* ProgressFill(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Progress Fill");
    GameObject* LoadingBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Loading Bar");

    bool PlanListPrefabs(Build& build, std::string& error);
}
