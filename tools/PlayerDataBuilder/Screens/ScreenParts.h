#pragma once

// The parts the first scene's screen trees share: the screen's size and
// palette, canvases fitted to the screen, a panel's script with the root,
// labels, the shade under dialogs and the look-ups of scripts already made.

#include <cstdint>
#include <initializer_list>

#include "Runtime/Math/Color.h"
#include "managed/engine/Math/Keyframe.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Screens
{
    inline const Vector2f kScreen(1280.0f, 720.0f);
    inline const VezozEngine::Color kCard(0.13f, 0.16f, 0.21f, 0.96f);
    inline const VezozEngine::Color kShade(0.0f, 0.0f, 0.0f, 0.55f);
    inline const VezozEngine::Color kClear(0.0f, 0.0f, 0.0f, 0.0f);
    inline const VezozEngine::Color kHeading(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
    inline const VezozEngine::Color kBody(0.92f, 0.94f, 0.96f, 1.0f);
    inline const VezozEngine::Color kMuted(0.62f, 0.68f, 0.75f, 1.0f);
    inline const VezozEngine::Color kEntry(0.15f, 0.40f, 0.72f, 1.0f);

    // The first script of the class among the scene's objects, or null.
    MonoBehaviour* FindSceneScript(const Build& build, const char* className);
    // The button widget on a button made by Widgets::Button, or null.
    MonoBehaviour* ButtonWidgetOf(SceneAuthoring& scene, GameObject* button);
    // The first script of the class on the object itself, or null.
    MonoBehaviour* ScriptOn(SceneAuthoring& scene, GameObject* object, const char* className);
    // The caption's mesh text of a button made by Widgets::Button, or null.
    MonoBehaviour* CaptionOf(SceneAuthoring& scene, GameObject* button);
    // A caption that no screen's code sets, shown in the player's language:
    // the text adapter looks the key up when the caption starts and again
    // whenever the language changes. The key's english text is the caption
    // as authored.
    void LocalizedCaption(SceneAuthoring& scene, MonoBehaviour* mesh, const char* key);
    // The caption of a button made by Widgets::Button shrinks to fit its
    // face (from `most`, the button's caption size, down to `least`), its box starting `left` units
    // in (clear of an icon at the face's left) and 8 (or `left`, when less) before the right edge:
    // a longer name, or the other language's, stays on the face.
    void FitCaption(SceneAuthoring& scene, GameObject* button, float least, float left = 8.0f, float most = 28.0f);
    RectLayout Box(float x, float y, float width, float height);
    // A canvas over the whole screen at the sorting order, fitted by CanvasScalerFit.
    GameObject* Canvas(SceneAuthoring& scene, const char* name, int32_t order);
    // The panel's object with its script; a panel reaches the root.
    MonoBehaviour* Panel(SceneAuthoring& scene, GameObject& object, const char* className);
    GameObject* Label(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* text, float size,
                      VezozEngine::Color color, MonoBehaviour** mesh, int64_t alignment = Widgets::kAlignCentreMiddle);
    // A full-screen shade that the dialogs stand on.
    GameObject* Shade(SceneAuthoring& scene, GameObject* parent);
    // The panels' covers' material ("Panel Cover", one global asset of the
    // build): the blurred copy of the office under the cover's tint while
    // the blur behind the panels is on; null when the build has no shaders.
    Material* CoverMaterial(Build& build);
    // A column of rows that scrolls up and down under its viewport, flicked
    // and with its bars shown as the game's lists are (the scroll enhancer):
    // "List" at the layout, the rows go into the returned content.
    GameObject* ScrollingColumn(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, double spacing = 8);
    // A curve of the keys (time, value, in and out slope) into a curve
    // field: one the data leaves out loads empty and holds every motion it
    // drives at its start.
    void SetCurve(SceneAuthoring& scene, MonoBehaviour* host, const char* field, std::initializer_list<VezozEngine::Keyframe> keys);
    // From 0 to 1 over the time 0 to 1, fast at first and settling (a
    // slide's or an expansion's motion).
    void SetEaseOutCurve(SceneAuthoring& scene, MonoBehaviour* host, const char* field);
}
