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
}
