#pragma once

// The prefabs of the game's shared widgets (game/ui/widgets), one tree each,
// drawn with the generated art like the widget prefabs beside them: the
// panel header, the price tag, the staff card, the HUD counter, the
// count-up number, the kind row, the star bar, the skill popup, the
// three-line text and the list row. Their parts are named apart from the
// widget-check scene's, which tests find by name.

#include <string>

#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Widgets
{
    inline constexpr const char* kPanelHeaderPath = "Widgets/Panel Header";
    inline constexpr const char* kPriceTagPath = "Widgets/Price Tag";
    inline constexpr const char* kStaffCardPath = "Widgets/Staff Card";
    inline constexpr const char* kHudCounterPath = "Widgets/HUD Counter";
    inline constexpr const char* kCountUpNumberPath = "Widgets/Count Up Number";
    inline constexpr const char* kKindRowPath = "Widgets/Kind Row";
    inline constexpr const char* kStarBarPath = "Widgets/Star Bar";
    inline constexpr const char* kSkillPopupPath = "Widgets/Skill Popup";
    inline constexpr const char* kThreeLineTextPath = "Widgets/Three Line Text";
    inline constexpr const char* kListRowPath = "Widgets/List Row";

    // Layouts of the widget trees: at the left middle, from the top left
    // (y downwards), and band `index` of `count` equal horizontal bands.
    RectLayout Left(float x, float width, float height);
    RectLayout Top(float x, float y, float width, float height);
    RectLayout RowBand(int index, int count);

    // A text object under the parent (left-aligned by default), its text component.
    MonoBehaviour* TextObject(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* text,
                              float size, VezozEngine::Color color, int64_t alignment = kAlignLeftMiddle);
    // A rounded button with the game's button widget and a shape or a label, its button widget.
    // Its face is the row's own colour (a row's whole-row button) unless one is given.
    MonoBehaviour* ButtonObject(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* shape,
                                const char* label, const VezozEngine::Color* face = nullptr);

    // Each under the parent (none for a prefab's root), laid out there.
    GameObject* PanelHeader(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Panel Header");
    // The same tree; its header component.
    // Its title reads `title` (the staff list's "Staff" when none is given).
    MonoBehaviour* PanelHeaderWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Panel Header",
                                     const char* title = "Staff", MonoBehaviour** titleText = nullptr);
    GameObject* PriceTag(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Price Tag");
    // The same tree; its price tag component.
    MonoBehaviour* PriceTagWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Price Tag");
    // The staff card's tree; its card component.
    MonoBehaviour* StaffCardWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Staff Card");

    // The HUD counter's tree; its counter component. Its bump swells it to
    // `bumpSwell` times its size.
    MonoBehaviour* HudCounterWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "HUD Counter",
                                    float bumpSwell = kCounterBumpSwell);

    // The ten prefabs, each at its path.
    bool PlanGameWidgetPrefabs(Build& build, std::string& error);
}
