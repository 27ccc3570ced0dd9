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
    inline constexpr const char* kOfferRowPath = "Rows/Offer Row";
    inline constexpr const char* kDetailedOfferRowPath = "Rows/Detailed Offer Row";
    inline constexpr const char* kResearchRowPath = "Rows/Research Row";
    inline constexpr const char* kResearchLevelRowPath = "Rows/Research Level Row";
    inline constexpr const char* kProjectFeatureRowPath = "Rows/Project Feature Row";
    inline constexpr const char* kFeatureTypeRowPath = "Rows/Feature Type Row";
    inline constexpr const char* kResearchCostRowPath = "Rows/Research Cost Row";
    inline constexpr const char* kStaffActionRowPath = "Rows/Staff Action Row";
    inline constexpr const char* kItemProgressRowPath = "Rows/Item Progress Entry";
    inline constexpr const char* kStaffProgressRowPath = "Rows/Staff Progress Entry";
    inline constexpr const char* kAchievementRowPath = "Rows/Achievement Row";
    inline constexpr const char* kIconCountRowPath = "Rows/Icon Count Row";
    inline constexpr const char* kProjectOptionRowPath = "Rows/Project Option Row";
    inline constexpr const char* kEnumLabelRowPath = "Rows/Enum Label Row";
    inline constexpr const char* kPricedItemRowPath = "Rows/Priced Item Row";
    inline constexpr const char* kLocalizedPricedRowPath = "Rows/Localized Priced Row";
    inline constexpr const char* kSlotMenuButtonPath = "Rows/Slot Menu Button";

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
    // The same tree; its view component.
    MonoBehaviour* AchievementViewWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Achievement View");

    // The offer row's two variants: the simple and the detailed look, one behaviour.
    inline constexpr float kOfferRowWidth = 760.0f;
    inline constexpr float kOfferRowHeight = 82.0f;
    inline constexpr float kDetailedOfferRowHeight = 200.0f;
    // The row's view, for a list that holds the row as its item prefab.
    MonoBehaviour* OfferRowView(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, bool detailed, const char* name);
    GameObject* OfferRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Offer Row");
    GameObject* DetailedOfferRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Detailed Offer Row");
    // The research rows: name, category glyph, price tag and marker; the
    // staff action row with its four requirement lines by key.
    GameObject* ResearchRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Research Row");
    GameObject* ResearchLevelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Research Level Row");
    GameObject* ProjectFeatureRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Project Feature Row");
    GameObject* FeatureTypeRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Feature Type Row");
    GameObject* ResearchCostRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Research Cost Row");
    GameObject* StaffActionRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Action Row");
    // Progress entries: title, fill, value and the done mark; an item's glyph or a member's face.
    GameObject* ItemProgressRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Item Progress Entry");
    GameObject* StaffProgressRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Progress Entry");
    // The achievement view under its row button.
    GameObject* AchievementRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Achievement Row");
    GameObject* IconCountRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Icon Count Row");
    GameObject* ProjectOptionRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Project Option Row");
    GameObject* EnumLabelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Enum Label Row");
    // The two priced rows with their price tags.
    GameObject* PricedItemRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Priced Item Row");
    GameObject* LocalizedPricedRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Localized Priced Row");
    // A save slot's menu button, its button "MenuButton".
    GameObject* SlotMenuButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Slot Menu Button");

    // The row prefabs, each at its path.
    bool PlanRowPrefabs(Build& build, std::string& error);
}
