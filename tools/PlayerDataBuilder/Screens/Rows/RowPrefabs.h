#pragma once

// The prefabs of the list rows (game/ui/lists), one tree each, drawn with
// the generated art like the widget prefabs. A row's click button is
// "RowButton"; each row shows the generated glyph of a sample model. Their
// parts are named apart from the widget-check scene's, which tests find by name.

#include <string>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Rows
{
    inline constexpr const char* kGenreRowPath = "Rows/Genre Row";
    inline constexpr const char* kGenreChipPath = "Rows/Genre Chip";
    inline constexpr const char* kPlatformRowPath = "Rows/Platform Row";
    inline constexpr const char* kTopicRowPath = "Rows/Topic Row";
    inline constexpr const char* kStaffRowPath = "Rows/Staff Row";
    inline constexpr const char* kApplicantRowPath = "Rows/Applicant Row";
    inline constexpr const char* kTextRowPath = "Rows/Text Row";
    inline constexpr const char* kLabelRowPath = "Rows/Label Row";
    inline constexpr const char* kAchievementViewPath = "Rows/Achievement View";

    // Each under the parent (none for a prefab's root), laid out there.
    GameObject* GenreRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Genre Row");
    GameObject* GenreChip(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Genre Chip");
    // The same tree; its chip component.
    MonoBehaviour* GenreChipWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Genre Chip");
    // With its buy button "BuyButton", the three-part grade indicator and one genre chip per genre.
    GameObject* PlatformRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Platform Row");

    // With its grade indicator and the lock over a hidden topic.
    GameObject* TopicRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Topic Row");

    // The staff card of one member, its fire button "FireButton".
    GameObject* StaffRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Row");

    GameObject* ApplicantRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Applicant Row");
    GameObject* TextRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Text Row");
    GameObject* LabelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Label Row");
    // Its icon in the coloured material while unlocked, the grey one while locked.
    GameObject* AchievementView(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Achievement View");

    // The row prefabs, each at its path.
    bool PlanRowPrefabs(Build& build, std::string& error);
}
