#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Rows
{
    using namespace Widgets;

    namespace
    {
        const VezozEngine::Color kRowText(1.0f, 1.0f, 1.0f, 1.0f);
        const VezozEngine::Color kRowGlyph(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kChipFace(0.16f, 0.30f, 0.52f, 1.0f);
        const VezozEngine::Color kChipMarker(0.45f, 0.85f, 0.55f, 1.0f);

        RectLayout Left(float x, float width, float height) { return RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(x, 0.0f), Vector2f(width, height)); }

        // An icon widget over its image, showing the glyph.
        MonoBehaviour* IconObject(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* glyph)
        {
            GameObject* icon = scene.UIObject("Icon", parent, layout);
            MonoBehaviour* image = Sprite(scene, *icon, glyph, kRowGlyph);
            MonoBehaviour* widget = scene.Script(*icon, GameScript("IconWidget"));
            scene.fields.SetObject(widget, "image", image);
            return widget;
        }
    }

    GameObject* GenreRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* row = scene.Script(*root, GameScript("GenreEntryView"));
        scene.fields.SetObject(row, "button", ButtonObject(scene, root, "RowButton", RectLayout::Stretch(), nullptr, nullptr));
        scene.fields.SetObject(row, "icon", IconObject(scene, root, Left(12.0f, 40.0f, 40.0f), "genre_icon_action"));
        scene.fields.SetObject(row, "nameText", TextObject(scene, root, "Name", RectLayout::Stretch(64.0f, 0.0f, 12.0f, 0.0f), "Action", 22.0f, kRowText));
        return root;
    }

    GameObject* GenreChip(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        UI::CanvasGroup* group = scene.Native<UI::CanvasGroup>(*root);
        Sprite(scene, *root, "RoundedRect", kChipFace, kImageSliced);
        MonoBehaviour* chip = scene.Script(*root, GameScript("GenreChip"));
        scene.fields.SetObject(chip, "group", group);
        GameObject* icon = scene.UIObject("Icon", root, Left(4.0f, 32.0f, 32.0f));
        scene.fields.SetObject(chip, "icon", Sprite(scene, *icon, "genre_icon_puzzle", kRowGlyph));
        scene.fields.SetObject(chip, "gradeText", TextObject(scene, root, "Grade", Left(38.0f, 30.0f, 32.0f), "A", 20.0f, kRowText, kAlignCentreMiddle));
        GameObject* marker = scene.UIObject("Marker", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-6.0f, -6.0f), Vector2f(10.0f, 10.0f)));
        Sprite(scene, *marker, "Circle", kChipMarker);
        scene.fields.SetObject(chip, "marker", marker);
        return root;
    }

    bool PlanRowPrefabs(Build& build, std::string& error)
    {
        const PrefabRow rows[] = {
            {kGenreRowPath, &GenreRow, "Genre Row", Vector2f(360.0f, 56.0f)},
            {kGenreChipPath, &GenreChip, "Genre Chip", Vector2f(72.0f, 40.0f)},
        };
        return PlanPrefabs(build, rows, error);
    }
}
