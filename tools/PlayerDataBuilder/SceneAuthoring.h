#pragma once

// Authoring of scenes and prefabs in code, as a scene's author would lay
// them out: game objects with transforms or rect transforms, the engine's
// native components, and script components (the UI package's, the mesh
// text package's, the framework's and the game's) whose serialized fields
// are set by name through `fields`. Every object is made through the type
// registry and Reset, and written later by its own transfer; objects are
// written in creation order, so the same calls give the same bytes.
//
//     SceneAuthoring scene(build, error);
//     GameObject* canvas = scene.ScreenCanvas("Canvas", Vector2f(1280, 720));
//     GameObject* ok = scene.UIObject("OkButton", canvas, RectLayout::At({0.5f, 0.0f}, {0, 60}, {240, 64}));
//     MonoBehaviour* image = scene.Graphic(*ok, UIScript("Image"));
//     scene.fields.SetColor(image, "m_Color", Color(0.2f, 0.6f, 0.9f, 1.0f));
//     MonoBehaviour* button = scene.Script(*ok, UIScript("Button"));
//     scene.fields.SetObject(button, "m_TargetGraphic", image);
//     ...
//     return scene.ok();
//
// A class missing from this build is noted on stderr and its component left
// out (script calls answer null; the field setters pass a null host over),
// so a scene may name classes that later issues bring.

#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/SceneFields.h"

class GameObject;
class MonoBehaviour;

namespace PlayerDataBuild
{
    // Scripts by class name in the assemblies the scenes use.
    ScriptName GameScript(const char* className);
    ScriptName FrameworkScript(const char* className);
    // The UI package and its event system ("VezozEngine.UI").
    ScriptName UIScript(const char* className);
    // The mesh text package ("VezozEngine.TextMesh": "MTX_CanvasText", ...).
    ScriptName TextMeshScript(const char* className);
    // A class of this build that a script host can carry (a behaviour or a
    // scriptable object).
    bool IsScriptClass(const ScriptName& name);

    // Where a rect transform sits in its parent's rectangle: anchors and
    // pivot as fractions of it (0, 0 the lower left), the position of the
    // pivot from the anchors' reference point and the size beyond the
    // anchors' span, in the canvas's units.
    struct RectLayout
    {
        Vector2f anchorMin{0.5f, 0.5f};
        Vector2f anchorMax{0.5f, 0.5f};
        Vector2f anchoredPosition{0.0f, 0.0f};
        Vector2f sizeDelta{100.0f, 100.0f};
        Vector2f pivot{0.5f, 0.5f};

        // The parent's whole rectangle, inset by the margins (left, bottom,
        // right, top).
        static RectLayout Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
        // A rectangle of the size, anchored and pivoted at one point of the
        // parent (0.5, 0.5 its centre), offset by the position.
        static RectLayout At(const Vector2f& anchor, const Vector2f& position, const Vector2f& size);
    };

    class SceneAuthoring
    {
    public:
        // Objects of the build's first scene (build.sceneObjects).
        SceneAuthoring(Build& build, std::string& error);
        // A prefab: its objects are assets of the player data (the global
        // assets), and its first game object, the root, loads with
        // Resources.Load under the path.
        static SceneAuthoring Prefab(Build& build, const char* resourcePath, std::string& error);

        // A game object with a transform, under the parent when given.
        GameObject* Object(const char* name, GameObject* parent = nullptr);
        // A game object with a rect transform laid out in the parent's.
        GameObject* UIObject(const char* name, GameObject* parent, const RectLayout& layout);
        // A native component (Camera, Canvas, CanvasRenderer, ...).
        template <class T> T* Native(GameObject& object) { return static_cast<T*>(AddNative(object, T::GetTypeStatic())); }
        // A script component; null when the class is not in this build.
        MonoBehaviour* Script(GameObject& object, const ScriptName& script);
        // A UI graphic (Image, Text, MTX_CanvasText, ...) with the canvas
        // renderer it draws through.
        MonoBehaviour* Graphic(GameObject& object, const ScriptName& script);
        // A full-screen canvas (overlay, pixel-perfect off) that scales
        // with the screen from the reference resolution, matching width
        // and height halfway, with a graphic raycaster for taps.
        GameObject* ScreenCanvas(const char* name, const Vector2f& referenceResolution);
        // An event system with the standalone input module.
        GameObject* EventSystem(const char* name = "EventSystem");

        // An asset the objects refer to (a clip, a controller): one of the
        // scene's shared assets, or for a prefab a global asset without a
        // path of its own.
        void AddAsset(::Object* asset);

        // The fields of the script components, set by name.
        SceneFields fields;
        bool ok() const { return fields.ok() && m_Error.empty(); }
        Build& build() { return m_Build; }

    private:
        SceneAuthoring(Build& build, std::string& error, const char* prefabPath);
        GameObject* NewObject(const char* name, GameObject* parent, ::Object* transform);
        ::Object* AddNative(GameObject& object, const RuntimeTypeRecord* type);
        void Add(::Object* object, MonoBehaviour* host = nullptr);

        Build& m_Build;
        std::string& m_Error;
        // Empty for a scene; the prefab's resource path otherwise.
        std::string m_PrefabPath;
        bool m_RootMade = false;
    };

    // The script host of a scene's script: its instance exists from here
    // on and takes the field values; never awoken. Listed with its script
    // for the writer.
    MonoBehaviour* MakeScriptHost(Build& build, const ScriptName& name);
}
