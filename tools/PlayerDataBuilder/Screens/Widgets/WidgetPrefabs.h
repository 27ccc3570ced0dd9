#pragma once

// The game's widget prefabs, one tree each: a button, a switch, a radio row
// of three, a text input, a fill bar and a label, drawn with the generated
// art and written in the default font asset. Each tree is made by one
// function that serves both the prefab and any scene that shows one. The
// parts' names differ from the widget-check scene's, which tests find by name.

#include <string>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Widgets
{
    // Resource paths of the prefabs.
    inline constexpr const char* kButtonPath = "Widgets/Button";
    inline constexpr const char* kSwitchPath = "Widgets/Switch";
    inline constexpr const char* kRadioRowPath = "Widgets/Radio Row";
    inline constexpr const char* kTextInputPath = "Widgets/Text Input";
    inline constexpr const char* kFillBarPath = "Widgets/Fill Bar";
    inline constexpr const char* kLabelPath = "Widgets/Label";
    // The framework's components under the game's types, a child each.
    inline constexpr const char* kFrameworkComponentsPath = "Widgets/Framework Components";

    // The mesh text alignments "centre, middle" and "left, middle"; image
    // types sliced and filled.
    inline constexpr int64_t kCentreMiddle = 514;
    inline constexpr int64_t kLeftMiddle = 513;
    inline constexpr int64_t kSliced = 1;
    inline constexpr int64_t kFilled = 3;

    // An image of a generated shape in the colour; a mesh text in the
    // default font asset. Each on the object, with its canvas renderer.
    MonoBehaviour* Sprite(SceneAuthoring& scene, GameObject& object, const char* shape, VezozEngine::Color color, int64_t type = 0);
    MonoBehaviour* Text(SceneAuthoring& scene, GameObject& object, const char* text, float size, VezozEngine::Color color,
                        int64_t alignment = kCentreMiddle);

    // Each under the parent (none for a prefab's root), laid out there.
    GameObject* Button(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Button",
                       const char* caption = "Hire");
    GameObject* Switch(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Switch");
    GameObject* RadioRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Radio Row");
    GameObject* TextInput(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Text Input");
    GameObject* FillBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Fill Bar");
    GameObject* Label(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Info Label");

    // The six prefabs and the framework components, each at its path.
    bool PlanWidgetPrefabs(Build& build, std::string& error);
}
