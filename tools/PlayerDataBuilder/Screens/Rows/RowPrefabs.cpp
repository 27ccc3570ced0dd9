#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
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
        const VezozEngine::Color kRowMuted(0.78f, 0.82f, 0.90f, 1.0f);
        const VezozEngine::Color kChipFace(0.16f, 0.30f, 0.52f, 1.0f);
        const VezozEngine::Color kChipMarker(0.45f, 0.85f, 0.55f, 1.0f);


        // The three-part grade indicator, one text per audience.
        MonoBehaviour* GradeIndicatorObject(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout)
        {
            GameObject* fit = scene.UIObject("Fit Indicator", parent, layout);
            MonoBehaviour* indicator = scene.Script(*fit, GameScript("GradeIndicator"));
            const char* const gradeFields[] = {"first", "second", "third"};
            const char* const gradeNames[] = {"Young", "Everyone", "Mature"};
            for (int i = 0; i < 3; ++i)
                scene.fields.SetObject(indicator, gradeFields[i],
                                       TextObject(scene, fit, gradeNames[i], Left(80.0f * i, 76.0f, 24.0f), "Good", 16.0f, kRowText, kAlignCentreMiddle));
            return indicator;
        }

        // A row's root with its view and its click button "RowButton" over the whole row.
        MonoBehaviour* RowRoot(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* view,
                               GameObject*& root)
        {
            root = scene.UIObject(name, parent, layout);
            MonoBehaviour* row = scene.Script(*root, GameScript(view));
            scene.fields.SetObject(row, "button", ButtonObject(scene, root, "RowButton", RectLayout::Stretch(), nullptr, nullptr));
            return row;
        }

        // A UI material of its own tint, made once per build as a global asset.
        Material* TintMaterial(Build& build, const char* name, const ColorRGBAf& tint)
        {
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.object != nullptr && asset.object->GetName() == std::string(name))
                    return static_cast<Material*>(asset.object);
            Material* material = build.Make<Material>();
            material->SetName(name);
            material->SetShader(FindBuiltShader(build, "UI/Default"));
            const int32_t id = GetPropertyNameId("_Color");
            material->GetSavedProperties().m_Colors[id] = tint;
            material->SetColor(id, tint);
            build.globalAssets.push_back({"", material, nullptr});
            return material;
        }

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
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "GenreEntryView", root);
        scene.fields.SetObject(row, "icon", IconObject(scene, root, Left(12.0f, 40.0f, 40.0f), "genre_icon_action"));
        scene.fields.SetObject(row, "nameText", TextObject(scene, root, "Name", RectLayout::Stretch(64.0f, 0.0f, 12.0f, 0.0f), "Action", 22.0f, kRowText));
        return root;
    }

    MonoBehaviour* GenreChipWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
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
        return chip;
    }

    GameObject* GenreChip(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return GenreChipWidget(scene, parent, layout, name)->GetGameObjectPtr();
    }

    GameObject* PlatformRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "PlatformEntryView", root);
        GameObject* icon = scene.UIObject("Icon", root, Top(12.0f, 12.0f, 64.0f, 64.0f));
        scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "platform_alt_pc", kRowGlyph));
        scene.fields.SetObject(row, "nameText", TextObject(scene, root, "Name", Top(88.0f, 8.0f, 260.0f, 32.0f), "Desktop computer", 24.0f, kRowText));
        // Three caption-and-figure columns: units, market share, price.
        const char* const captionFields[] = {"label1Text", "label2Text", "label3Text"};
        const char* const captions[] = {"Units sold", "Market share", "Licence"};
        const char* const figureFields[] = {"figureText", "shareText", "priceText"};
        const char* const figures[] = {"1.2M", "34.5%", "20K"};
        GameObject* priceBlock = scene.UIObject("Price Block", root, Top(360.0f, 44.0f, 130.0f, 48.0f));
        for (int i = 0; i < 3; ++i)
        {
            GameObject* column = i == 2 ? priceBlock : scene.UIObject(i == 0 ? "Units" : "Share", root, Top(88.0f + 136.0f * i, 44.0f, 130.0f, 48.0f));
            scene.fields.SetObject(row, captionFields[i], TextObject(scene, column, "Column Caption", RowBand(0, 2), captions[i], 16.0f, kRowMuted));
            scene.fields.SetObject(row, figureFields[i], TextObject(scene, column, "Column Figure", RowBand(1, 2), figures[i], 20.0f, kRowText));
        }
        scene.fields.SetObject(row, "priceBlock", priceBlock);
        scene.fields.SetObject(row, "buyButton", ButtonObject(scene, root, "BuyButton", Top(500.0f, 48.0f, 100.0f, 40.0f), nullptr, "Buy"));

        MonoBehaviour* indicator = GradeIndicatorObject(scene, root, Top(88.0f, 96.0f, 240.0f, 24.0f));
        scene.fields.SetObject(row, "fitIndicator", indicator);

        GameObject* chips = scene.UIObject("Genre Chips", root, Top(340.0f, 96.0f, 270.0f, 24.0f));
        MonoBehaviour* list = scene.Script(*chips, GameScript("GenreGradeList"));
        // One chip per genre, in the genres' order.
        const auto chip = [&](int i, const char* genre) { return GenreChipWidget(scene, chips, Left(45.0f * i, 42.0f, 24.0f), genre); };
        scene.fields.SetList(list, "rows",
                             {chip(0, "Action"), chip(1, "Adventure"), chip(2, "Roleplaying"), chip(3, "Simulation"), chip(4, "Strategy"), chip(5, "Puzzle")});
        scene.fields.SetObject(row, "genreChips", list);
        return root;
    }

    GameObject* TopicRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "TopicEntryView", root);
        GameObject* icon = scene.UIObject("Icon", root, Left(12.0f, 48.0f, 48.0f));
        scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "Circle", kRowText));
        scene.fields.SetObject(row, "nameText", TextObject(scene, root, "Name", Top(72.0f, 6.0f, 280.0f, 32.0f), "Pirates", 22.0f, kRowText));
        scene.fields.SetObject(row, "gradeIndicator", GradeIndicatorObject(scene, root, Top(72.0f, 40.0f, 240.0f, 24.0f)));
        GameObject* lock = scene.UIObject("Lock", root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-28.0f, 0.0f), Vector2f(32.0f, 32.0f)));
        Sprite(scene, *lock, "RoundedRect", kRowMuted, kImageSliced);
        scene.fields.SetObject(row, "lockObject", lock);
        return root;
    }

    GameObject* StaffRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "StaffEntryView", root);
        scene.fields.SetObject(row, "card", StaffCardWidget(scene, root, RectLayout::Stretch(), "Staff Card"));
        return root;
    }

    GameObject* ApplicantRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "ApplicantEntryView", root);
        scene.fields.SetObject(row, "card", StaffCardWidget(scene, root, RectLayout::Stretch(), "Staff Card"));
        return root;
    }

    GameObject* TextRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "TextEntryView", root);
        scene.fields.SetObject(row, "text", TextObject(scene, root, "Text", RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f), "Week 3", 20.0f, kRowText));
        return root;
    }

    GameObject* LabelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "LabelEntryView", root);
        scene.fields.SetObject(row, "text", TextObject(scene, root, "Text", RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f), "Marketing", 20.0f, kRowText));
        return root;
    }

    GameObject* AchievementView(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* view = scene.Script(*root, GameScript("AchievementView"));
        GameObject* icon = scene.UIObject("Icon", root, Left(8.0f, 56.0f, 56.0f));
        scene.fields.SetObject(view, "icon", Sprite(scene, *icon, "icon_points", kRowGlyph));
        // Coloured while unlocked, grey while locked.
        scene.fields.SetObject(view, "unlockedMaterial", TintMaterial(scene.build(), "Achievement Unlocked", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
        scene.fields.SetObject(view, "lockedMaterial", TintMaterial(scene.build(), "Achievement Locked", ColorRGBAf(0.45f, 0.45f, 0.45f, 1.0f)));
        scene.fields.SetObject(view, "nameText", TextObject(scene, root, "Name", Top(72.0f, 6.0f, 300.0f, 30.0f), "First release", 22.0f, kRowText));
        scene.fields.SetObject(view, "descriptionText",
                               TextObject(scene, root, "Description", Top(72.0f, 36.0f, 300.0f, 28.0f), "Release your first game.", 16.0f, kRowMuted));
        return root;
    }

    bool PlanRowPrefabs(Build& build, std::string& error)
    {
        const PrefabRow rows[] = {
            {kGenreRowPath, &GenreRow, "Genre Row", Vector2f(360.0f, 56.0f)},
            {kGenreChipPath, &GenreChip, "Genre Chip", Vector2f(72.0f, 40.0f)},
            {kPlatformRowPath, &PlatformRow, "Platform Row", Vector2f(620.0f, 132.0f)},
            {kTopicRowPath, &TopicRow, "Topic Row", Vector2f(420.0f, 72.0f)},
            {kStaffRowPath, &StaffRow, "Staff Row", Vector2f(372.0f, 244.0f)},
            {kApplicantRowPath, &ApplicantRow, "Applicant Row", Vector2f(372.0f, 244.0f)},
            {kTextRowPath, &TextRow, "Text Row", Vector2f(360.0f, 48.0f)},
            {kLabelRowPath, &LabelRow, "Label Row", Vector2f(360.0f, 48.0f)},
            {kAchievementViewPath, &AchievementView, "Achievement View", Vector2f(400.0f, 72.0f)},
        };
        return PlanPrefabs(build, rows, error);
    }
}
