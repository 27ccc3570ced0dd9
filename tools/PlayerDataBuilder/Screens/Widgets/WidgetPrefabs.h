#pragma once

// The game's widget prefabs, one tree each: a button, a switch, a radio row
// of three, a text input, a fill bar and a label, drawn with the generated
// art and written in the default font asset. Each tree is made by one
// function that serves both the prefab and any scene that shows one. The
// parts' names differ from the widget-check scene's, which tests find by name.

#include <span>
#include <string>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Widgets
{
    // Mesh text alignments (horizontal + vertical) and image types.
    inline constexpr int64_t kAlignLeftMiddle = 513;
    inline constexpr int64_t kAlignCentreMiddle = 514;
    inline constexpr int64_t kAlignRightMiddle = 516;
    inline constexpr int64_t kImageSliced = 1;
    inline constexpr int64_t kImageFilled = 3;

    // The parts every widget tree is drawn with: an image of a generated
    // shape, a mesh text in the default font asset (centred by default).
    MonoBehaviour* Sprite(SceneAuthoring& scene, GameObject& object, const char* shape, VezozEngine::Color color, int64_t type = 0);
    MonoBehaviour* Text(SceneAuthoring& scene, GameObject& object, const char* text, float size, VezozEngine::Color color,
                        int64_t alignment = kAlignCentreMiddle);

    // Resource paths of the prefabs.
    inline constexpr const char* kButtonPath = "Widgets/Button";
    inline constexpr const char* kSwitchPath = "Widgets/Switch";
    inline constexpr const char* kRadioRowPath = "Widgets/Radio Row";
    inline constexpr const char* kTextInputPath = "Widgets/Text Input";
    inline constexpr const char* kFillBarPath = "Widgets/Fill Bar";
    inline constexpr const char* kLabelPath = "Widgets/Label";
    // The framework's components under the game's types, a child each.
    inline constexpr const char* kFrameworkComponentsPath = "Widgets/Framework Components";

    // Each under the parent (none for a prefab's root), laid out there.
    GameObject* Button(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Button",
                       const char* caption = "Hire");
    // A button with a clear face and no caption: it takes taps over what lies below and hides none of it.
    GameObject* TapArea(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name);
    GameObject* Switch(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Switch");
    GameObject* RadioRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Radio Row");
    // One option of a radio row: a selectable button with its marker and caption.
    GameObject* Option(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* text);
    // The hint shows while the field is empty (none by default: a field
    // beside its own label needs none); hintText receives its text.
    GameObject* TextInput(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Text Input", const char* hint = "",
                          MonoBehaviour** hintText = nullptr);
    // A slider of 0 to the highest value across its rect on a track of the
    // second colour, its round handle (as wide as the rect is high) in the
    // first, at 0; answers the slider.
    MonoBehaviour* PlainSlider(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, double highest,
                               VezozEngine::Color colour, VezozEngine::Color track);
    GameObject* FillBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Fill Bar");
    GameObject* Label(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Info Label");

    // One prefab of a table: its path, the function that makes its tree
    // and the root's name and size.
    struct PrefabRow
    {
        const char* path;
        GameObject* (*make)(SceneAuthoring&, GameObject*, const RectLayout&, const char*);
        const char* name;
        Vector2f size;
    };
    // Each row's tree as a prefab at its path, centred; false at the first failure.
    bool PlanPrefabs(Build& build, std::span<const PrefabRow> rows, std::string& error);

    // The six prefabs and the framework components, each at its path.
    bool PlanWidgetPrefabs(Build& build, std::string& error);
}
