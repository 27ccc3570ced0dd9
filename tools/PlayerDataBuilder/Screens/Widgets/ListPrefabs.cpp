#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Widgets
{
    namespace
    {
        const VezozEngine::Color kSkin(0.96f, 0.80f, 0.62f, 1.0f);
        const VezozEngine::Color kEyes(0.15f, 0.12f, 0.10f, 1.0f);
        const VezozEngine::Color kMarker(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);

        // A circle of the generated art in the colour.
        MonoBehaviour* Disc(SceneAuthoring& scene, GameObject& object, VezozEngine::Color color)
        {
            MonoBehaviour* image = scene.Graphic(object, UIScript("Image"));
            scene.fields.SetObject(image, "m_Sprite", GeneratedArt::FindSprite(scene.build(), "Circle"));
            scene.fields.SetColor(image, "m_Color", color);
            return image;
        }
    }

    GameObject* FadeGroup(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        scene.Native<UI::CanvasGroup>(*root);
        Label(scene, root, RectLayout::Stretch(), "Info Label");
        scene.Script(*root, GameScript("FadingWidget"));
        return root;
    }

    GameObject* SectionTab(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = Button(scene, parent, layout, name);
        GameObject* marker = scene.UIObject("Selected", root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 4.0f), Vector2f(24.0f, 6.0f)));
        Disc(scene, *marker, kMarker);
        MonoBehaviour* tab = scene.Script(*root, GameScript("ListSectionTab"));
        scene.fields.SetObject(tab, "selectedMarker", marker);
        return root;
    }

    GameObject* StaffFace(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        scene.Native<UI::CanvasGroup>(*root);
        GameObject* highlight = scene.UIObject("Highlight", root, RectLayout::Stretch(-6.0f, -6.0f, -6.0f, -6.0f));
        Disc(scene, *highlight, VezozEngine::Color(kMarker.r, kMarker.g, kMarker.b, 0.6f));
        GameObject* picture = scene.UIObject("Picture", root, RectLayout::Stretch());
        MonoBehaviour* face = Disc(scene, *picture, kSkin);
        for (float x : {-10.0f, 10.0f})
        {
            GameObject* eye = scene.UIObject(x < 0 ? "Left Eye" : "Right Eye", picture,
                                             RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(x, 6.0f), Vector2f(8.0f, 8.0f)));
            Disc(scene, *eye, kEyes);
        }
        MonoBehaviour* drag = scene.Script(*root, GameScript("DraggableFace"));
        scene.fields.SetObject(drag, "highlight", highlight);
        scene.fields.SetObject(drag, "faceImage", face);
        return root;
    }

    namespace
    {
        using MakeTree = GameObject* (*)(SceneAuthoring&, GameObject*, const RectLayout&, const char*);

        bool PlanPrefab(Build& build, std::string& error, const char* path, MakeTree make, const char* name, Vector2f size)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            make(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), size), name);
            return prefab.ok();
        }
    }

    bool PlanListPrefabs(Build& build, std::string& error)
    {
        return PlanPrefab(build, error, kFadeGroupPath, &FadeGroup, "Fade Group", Vector2f(200.0f, 32.0f)) &&
               PlanPrefab(build, error, kSectionTabPath, &SectionTab, "Section Tab", Vector2f(160.0f, 48.0f)) &&
               PlanPrefab(build, error, kStaffFacePath, &StaffFace, "Staff Face", Vector2f(64.0f, 64.0f));
    }
}
