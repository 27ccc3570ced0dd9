/*
 * Lays out the UI trees that the menu and dialog planners share: a helper makes the objects
 * through SceneAuthoring, puts scripts on them and then fills the scripts' fields through
 * scene.fields. The look-ups read the Build that the same calls fill, so they find only what was
 * made before them, and a miss comes back as null. ButtonWidgetOf, CaptionOf and, through it,
 * FitCaption all rest on ScriptOn. CoverMaterial keeps its one material in the build's global
 * assets, where later calls to Shade find it again.
 */
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"
#include "Runtime/Shaders/Shader.h"
#include "managed/engine/Math/AnimationCurve.h"

namespace PlayerDataBuild::Screens
{
    // Walks the scene objects in the order they were added, so with two scripts of one class the
    // earlier one wins.
    MonoBehaviour* FindSceneScript(const Build& build, const char* className)
    {
        for (Object* object : build.sceneObjects)
            if (object->Is<MonoBehaviour>())
            {
                MonoBehaviour* host = static_cast<MonoBehaviour*>(object);
                if (host->GetScriptClassName() == className)
                    return host;
            }
        return nullptr;
    }

    // Anchored at the parent's centre, with y growing upwards: the menu's second button at y = 210
    // - 54 = 156 stands below the first at 210.
    RectLayout Box(float x, float y, float width, float height)
    {
        return RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(x, y), Vector2f(width, height));
    }

    // The order decides which canvas covers which: a higher one draws over a lower one.
    GameObject* Canvas(SceneAuthoring& scene, const char* name, int32_t order)
    {
        GameObject* canvas = scene.ScreenCanvas(name, kScreen);
        if (UI::Canvas* native = canvas->QueryComponent<UI::Canvas>())
            native->SetSortingOrder(order);
        MonoBehaviour* fit = scene.Script(*canvas, GameScript("CanvasScalerFit"));
        scene.fields.SetObject(fit, "activator", canvas);
        return canvas;
    }

    // The root is looked up at the time of the call. AppRoot's script has to be in the scene
    // before the first panel is planned, or the field is given null.
    MonoBehaviour* Panel(SceneAuthoring& scene, GameObject& object, const char* className)
    {
        MonoBehaviour* panel = scene.Script(object, GameScript(className));
        scene.fields.SetObject(panel, "appRoot", FindSceneScript(scene.build(), "AppRoot"));
        return panel;
    }

    // The text script goes out through mesh, which is written unconditionally and so must not be
    // null. The object is returned for further children or scripts.
    GameObject* Label(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* text, float size,
                      VezozEngine::Color color, MonoBehaviour** mesh, int64_t alignment)
    {
        GameObject* object = scene.UIObject(name, parent, layout);
        *mesh = Widgets::Text(scene, *object, text, size, color, alignment);
        return object;
    }

    // Searches the build's script entries and compares both owner and class, so a script of that
    // class on a child or on another object does not count.
    MonoBehaviour* ScriptOn(SceneAuthoring& scene, GameObject* object, const char* className)
    {
        for (const auto& entry : scene.build().sceneScripts)
            if (entry.first->Is<MonoBehaviour>())
            {
                MonoBehaviour* host = static_cast<MonoBehaviour*>(entry.first);
                if (host->GetGameObjectPtr() == object && host->GetScriptClassName() == className)
                    return host;
            }
        return nullptr;
    }

    MonoBehaviour* ButtonWidgetOf(SceneAuthoring& scene, GameObject* button) { return ScriptOn(scene, button, "ButtonWidget"); }

    // Looks at the direct children only and takes the first one with a text script. A null button
    // gives null.
    MonoBehaviour* CaptionOf(SceneAuthoring& scene, GameObject* button)
    {
        Transform* transform = button ? button->QueryComponent<Transform>() : nullptr;
        for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(static_cast<int>(i)); child != nullptr && child->GetGameObjectPtr() != nullptr)
                if (MonoBehaviour* mesh = ScriptOn(scene, child->GetGameObjectPtr(), "MTX_CanvasText"))
                    return mesh;
        return nullptr;
    }

    // Does nothing on a button without a caption. The box is set as a difference from the button's
    // face, which holds for a caption stretched over it with a centred pivot.
    void FitCaption(SceneAuthoring& scene, GameObject* button, float least, float left, float most)
    {
        const float kCaptionRight = std::min(left, 8.0f);
        MonoBehaviour* mesh = CaptionOf(scene, button);
        if (mesh == nullptr)
            return;
        scene.fields.SetBool(mesh, "autoFit", true);
        scene.fields.SetNumber(mesh, "autoFitMin", least);
        scene.fields.SetNumber(mesh, "autoFitMax", most);
        if (auto* rect = mesh->GetGameObjectPtr()->QueryComponent<UI::RectTransform>())
        {
            // With left = 48 the right margin is 8, so the box is 56 narrower than the face and
            // its centre moves 20 to the right. On a face 200 wide it runs from 48 to 192. With
            // equal margins the shift is 0.
            rect->SetAnchoredPosition(Vector2f((left - kCaptionRight) * 0.5f, 0.0f));
            rect->SetSizeDelta(Vector2f(-(left + kCaptionRight), -8.0f));
        }
    }

    void LocalizedCaption(SceneAuthoring& scene, MonoBehaviour* mesh, const char* key)
    {
        // A null mesh is let through, so CaptionOf's result can be passed on unchecked.
        if (mesh == nullptr || mesh->GetGameObjectPtr() == nullptr)
            return;
        MonoBehaviour* adapter = scene.Script(*mesh->GetGameObjectPtr(), GameScript("CanvasTextAdapter"));
        scene.fields.SetText(adapter, "key", key);
    }

    // The name is the key to the shared material, and the cast relies on it alone: no other kind
    // of global asset may be called "Panel Cover".
    Material* CoverMaterial(Build& build)
    {
        static constexpr const char* kName = "Panel Cover";
        for (const Build::GlobalAsset& asset : build.globalAssets)
            if (asset.object != nullptr && asset.object->GetName() == std::string(kName))
                return static_cast<Material*>(asset.object);
        Shader* shader = FindBuiltShader(build, Game::PluginHelpers::BlurBehindNames::kUiShader);
        // Nothing is recorded on this way out, so a later call looks for the shader again.
        if (shader == nullptr)
            return nullptr;
        Material* material = build.Make<Material>();
        material->SetName(kName);
        material->SetShader(shader);
        build.globalAssets.push_back({"", material, nullptr});
        return material;
    }

    // Call it before adding the dialog's parts, since later siblings draw over earlier ones.
    // Without a cover material the image keeps the plain kShade tint.
    GameObject* Shade(SceneAuthoring& scene, GameObject* parent)
    {
        GameObject* shade = scene.UIObject("Shade", parent, RectLayout::Stretch());
        MonoBehaviour* image = Widgets::Sprite(scene, *shade, "RoundedRect", kShade, Widgets::kImageSliced);
        // The blurred office shows through the cover while the blur is on.
        if (Material* cover = CoverMaterial(scene.build()))
            scene.fields.SetObject(image, "m_Material", cover);
        return shade;
    }

    // The tree is List, Viewport, Content: the list scrolls, the viewport clips, and the content
    // grows with its rows.
    GameObject* ScrollingColumn(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, double spacing)
    {
        GameObject* list = scene.UIObject("List", parent, layout);
        GameObject* viewport = scene.UIObject("Viewport", list, RectLayout::Stretch());
        scene.Script(*viewport, UIScript("RectMask2D"));
        // An unseen image over the whole view takes the presses that fall
        // between the rows, so that a drag begun there scrolls the list too
        // (and does not reach what lies under it).
        Widgets::Sprite(scene, *viewport, "RoundedRect", kClear, Widgets::kImageSliced);
        RectLayout contentLayout = RectLayout::Stretch();
        // Moving the lower anchor up to the top edge keeps the full width but frees the height.
        // With the pivot at the top as well, added rows lengthen the content downwards and the
        // first row stays in place.
        contentLayout.anchorMin = Vector2f(0.0f, 1.0f);
        contentLayout.pivot = Vector2f(0.5f, 1.0f);
        GameObject* content = scene.UIObject("Content", viewport, contentLayout);
        MonoBehaviour* column = scene.Script(*content, UIScript("VerticalLayoutGroup"));
        scene.fields.SetNumber(column, "m_Spacing", spacing);
        // Rows keep their authored heights, neither stretched nor resized by the column.
        scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
        scene.fields.SetBool(column, "m_ChildControlHeight", false);
        MonoBehaviour* fitter = scene.Script(*content, UIScript("ContentSizeFitter"));
        // 2 is the preferred size: the content becomes as tall as its rows and gaps. Five rows of
        // 64 with a spacing of 8 give 5 * 64 + 4 * 8 = 352, and the scroll range follows from
        // that.
        scene.fields.SetEnum(fitter, "m_VerticalFit", 2);
        MonoBehaviour* scrollRect = scene.Script(*list, UIScript("ScrollRect"));
        scene.fields.SetObject(scrollRect, "m_Content", content->QueryComponent<UI::RectTransform>());
        scene.fields.SetObject(scrollRect, "m_Viewport", viewport->QueryComponent<UI::RectTransform>());
        scene.fields.SetBool(scrollRect, "m_Horizontal", false);
        scene.fields.SetBool(scrollRect, "m_Vertical", true);
        scene.Script(*list, GameScript("ScrollEnhancer"));
        return content;
    }

    // The keys are stored in the order given, so list them by rising time.
    void SetCurve(SceneAuthoring& scene, MonoBehaviour* host, const char* field, std::initializer_list<VezozEngine::Keyframe> keys)
    {
        const mrt::Ref<VezozEngine::AnimationCurve::KeyArray> array = VezozEngine::AnimationCurve::KeyArray::New((int64_t)keys.size());
        int64_t i = 0;
        for (const VezozEngine::Keyframe& key : keys)
            (*array)[i++] = key;
        scene.fields.SetManaged(host, field, mrt::New<VezozEngine::AnimationCurve>(array));
    }

    // Between these two keys the curve is 2t - t * t: 0.75 of the way is done at half the time.
    void SetEaseOutCurve(SceneAuthoring& scene, MonoBehaviour* host, const char* field)
    {
        // Twice the straight line's slope at the start, flat at the end.
        SetCurve(scene, host, field, {VezozEngine::Keyframe(0.0f, 0.0f, 2.0f, 2.0f), VezozEngine::Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
    }
}
