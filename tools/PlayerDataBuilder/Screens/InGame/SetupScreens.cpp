#include "tools/PlayerDataBuilder/Screens/InGame/SetupScreens.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::InGame
{
    using namespace Screens;

    void PlanStaffDismissal(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = scene.UIObject("Staff Dismissal", canvas, RectLayout::Stretch());
        Shade(scene, object);
        GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 640.0f, 320.0f));
        Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
        MonoBehaviour* question = nullptr;
        Label(scene, card, "Question", RectLayout::Stretch(32.0f, 40.0f, 32.0f, 120.0f), "", 28.0f, kBody, &question);
        scene.fields.SetBool(question, "wrap", true);
        GameObject* confirm =
            Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-150.0f, 60.0f), Vector2f(260.0f, 72.0f)), "ConfirmButton", "Let go");
        GameObject* cancel =
            Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(150.0f, 60.0f), Vector2f(260.0f, 72.0f)), "CancelButton", "Keep");

        // After its parts, so that they have woken when it binds them.
        MonoBehaviour* panel = Panel(scene, *object, "StaffDismissPanel");
        SceneFields& fields = scene.fields;
        fields.SetObject(panel, "questionText", question);
        fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
        fields.SetObject(panel, "cancelButton", ButtonWidgetOf(scene, cancel));
    }

    void PlanGamePicker(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = scene.UIObject("Game Picker", canvas, RectLayout::Stretch());
        Shade(scene, object);
        GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 840.0f, 640.0f));
        Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
        MonoBehaviour* title = nullptr;
        Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(760.0f, 56.0f)), "", 30.0f, kHeading, &title);
        GameObject* list = scene.UIObject("List", card, RectLayout::Stretch(40.0f, 110.0f, 40.0f, 100.0f));
        MonoBehaviour* column = scene.Script(*list, UIScript("VerticalLayoutGroup"));
        scene.fields.SetNumber(column, "m_Spacing", 4);
        scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
        scene.fields.SetBool(column, "m_ChildControlHeight", false);

        // The templates the picker copies: a game's row and a page button.
        GameObject* item = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(760.0f, 28.0f)), "GameRow", "");
        MonoBehaviour* name = nullptr;
        Label(scene, item, "Name", RectLayout::Stretch(12.0f, 0.0f, 120.0f, 0.0f), "", 20.0f, kBody, &name, Widgets::kAlignLeftMiddle);
        MonoBehaviour* score = nullptr;
        Label(scene, item, "Score", RectLayout::Stretch(640.0f, 0.0f, 12.0f, 0.0f), "", 20.0f, kHeading, &score);
        MonoBehaviour* row = scene.Script(*item, GameScript("GamePickerItem"));
        scene.fields.SetObject(row, "button", ButtonWidgetOf(scene, item));
        scene.fields.SetObject(row, "nameText", name);
        scene.fields.SetObject(row, "scoreText", score);
        scene.build().storedInactive.push_back(item);
        GameObject* page = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(760.0f, 28.0f)), "PageButton", "...");
        scene.build().storedInactive.push_back(page);
        GameObject* confirm =
            Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 48.0f), Vector2f(360.0f, 64.0f)), "ConfirmButton", "Back");

        MonoBehaviour* panel = Panel(scene, *object, "GamePickerPanel");
        SceneFields& fields = scene.fields;
        fields.SetObject(panel, "listParent", list->QueryComponent<Transform>());
        fields.SetObject(panel, "itemPrefab", row);
        fields.SetObject(panel, "pageButtonPrefab", ButtonWidgetOf(scene, page));
        fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
        (void)title;
    }
}
