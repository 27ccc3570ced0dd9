#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    namespace
    {
        MonoBehaviour* ButtonAt(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* caption)
        {
            return ButtonWidgetOf(scene, Widgets::Button(scene, parent, layout, name, caption));
        }

        MonoBehaviour* Text(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, float size, const VezozEngine::Color& colour)
        {
            MonoBehaviour* text = nullptr;
            Label(scene, parent, name, layout, "", size, colour, &text);
            return text;
        }

        // A modal card of its own over a shade, with its script on the
        // object the controller shows and hides.
        MonoBehaviour* ModalCard(SceneAuthoring& scene, GameObject* parent, const char* name, float width, float height, const char* className,
                                 GameObject*& card)
        {
            GameObject* object = scene.UIObject(name, parent, RectLayout::Stretch());
            Shade(scene, object);
            card = scene.UIObject("Card", object, Box(0.0f, 0.0f, width, height));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            return scene.Script(*object, GameScript(className));
        }

        // A slot's menu: its title over export, import and delete, with
        // cancel and the cross to leave it. The card and its buttons are wide
        // enough for the longest caption of either language ("Von einem
        // anderen Gerät holen").
        MonoBehaviour* SlotActions(SceneAuthoring& scene, GameObject* parent)
        {
            const float width = 640.0f;
            const float buttonWidth = 540.0f;
            GameObject* card = nullptr;
            MonoBehaviour* popup = ModalCard(scene, parent, "Slot Actions", width, 460.0f, "SlotActionsPopup", card);
            SceneFields& f = scene.fields;
            // The cross takes the top right corner (56 wide, 40 in from the
            // edges); the title keeps the card's middle and the same margin on
            // both sides, so it stays clear of the cross by 16 (a long name
            // shrinks to no less than a readable size rather than run under it).
            const float crossReach = 40.0f + 56.0f + 16.0f;
            MonoBehaviour* title =
                Text(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -44.0f), Vector2f(width - 2.0f * crossReach, 52.0f)), 28.0f, kHeading);
            f.SetBool(title, "autoFit", true);
            f.SetNumber(title, "autoFitMin", 22.0);
            f.SetNumber(title, "autoFitMax", 28.0);
            f.SetObject(popup, "titleText", title);
            f.SetObject(popup, "exportButton", ButtonAt(scene, card, Box(0.0f, 86.0f, buttonWidth, 64.0f), "ExportButton", "Move to another device"));
            f.SetObject(popup, "importButton", ButtonAt(scene, card, Box(0.0f, 6.0f, buttonWidth, 64.0f), "ImportButton", "Bring a game here"));
            f.SetObject(popup, "deleteButton", ButtonAt(scene, card, Box(0.0f, -74.0f, buttonWidth, 64.0f), "DeleteButton", "Delete"));
            MonoBehaviour* cancel = ButtonAt(scene, card, Box(0.0f, -166.0f, 280.0f, 60.0f), "CancelButton", "Cancel");
            LocalizedCaption(scene, CaptionOf(scene, cancel->GetGameObjectPtr()), "caption_transfer_cancel");
            f.SetObject(popup, "cancelButton", cancel);
            f.SetObject(popup, "closeButton",
                        ButtonAt(scene, card, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-40.0f, -40.0f), Vector2f(56.0f, 56.0f)), "CloseButton", "X"));
            return popup;
        }

        // A slot entry of the dialog: the entry tree with its main button's
        // highlighted look (the list items' selected look), which the dialog
        // switches on for every slot it shows.
        MonoBehaviour* HighlightedEntry(SceneAuthoring& scene, GameObject* parent, const char* name, float y, SlotEntryMaker entryTree)
        {
            MonoBehaviour* entry = entryTree(scene, parent, name, y);
            Transform* root = entry->GetGameObjectPtr()->QueryTransform();
            for (size_t i = 0; i < root->GetChildrenCount(); ++i)
            {
                GameObject* child = root->GetChild(i)->GetGameObjectPtr();
                if (std::string(child->GetName()) != "MainButton")
                    continue;
                std::string error;
                if (PlanSelectedLook(scene, *child, error) == nullptr)
                    std::fprintf(stderr, "PlayerDataBuilder: %s: %s\n", name, error.c_str());
            }
            return entry;
        }

        // The transfer's dialog in every mode: title, subtitle and message,
        // the code's caption and frame (shown) or its input (typed), the
        // slot's entry or the existing and incoming pair with the warning,
        // the terms' box, and the busy indicator while a request runs.
        MonoBehaviour* TransferDialog(SceneAuthoring& scene, GameObject* parent, SlotEntryMaker entryTree)
        {
            GameObject* card = nullptr;
            MonoBehaviour* dialog = ModalCard(scene, parent, "Transfer Dialog", 1000.0f, 620.0f, "SaveTransferDialog", card);
            SceneFields& f = scene.fields;
            f.SetObject(dialog, "titleText", Text(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(760.0f, 52.0f)), 30.0f, kHeading));
            // The subtitle explains the mode in a sentence: two lines across
            // the card, under the title and the cross.
            MonoBehaviour* subtitle = Text(scene, card, "Subtitle", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -92.0f), Vector2f(900.0f, 60.0f)), 20.0f, kMuted);
            f.SetBool(subtitle, "wrap", true);
            f.SetObject(dialog, "subtitleText", subtitle);
            f.SetObject(dialog, "messageText", Text(scene, card, "Message", Box(0.0f, 130.0f, 780.0f, 60.0f), 22.0f, kBody));

            f.SetObject(dialog, "singleEntry", HighlightedEntry(scene, card, "SingleEntry", 60.0f, entryTree));
            GameObject* pair = scene.UIObject("Pair", card, RectLayout::Stretch());
            f.SetObject(dialog, "pairContainer", pair);
            f.SetObject(dialog, "existingEntry", HighlightedEntry(scene, pair, "ExistingEntry", 90.0f, entryTree));
            f.SetObject(dialog, "incomingEntry", HighlightedEntry(scene, pair, "IncomingEntry", 10.0f, entryTree));
            GameObject* warning = scene.UIObject("Warning", pair, Box(0.0f, -56.0f, 760.0f, 40.0f));
            MonoBehaviour* warningText = nullptr;
            Label(scene, warning, "Text", RectLayout::Stretch(), "The game in this slot is replaced.", 22.0f, kHeading, &warningText);
            LocalizedCaption(scene, warningText, "caption_slots_replaced");
            f.SetObject(dialog, "warningObject", warning);

            f.SetObject(dialog, "codeCaption", Text(scene, card, "CodeCaption", Box(0.0f, 10.0f, 760.0f, 36.0f), 22.0f, kMuted));
            GameObject* frame = scene.UIObject("CodeFrame", card, Box(0.0f, -44.0f, 460.0f, 72.0f));
            Widgets::Sprite(scene, *frame, "RoundedRect", kEntry, Widgets::kImageSliced);
            f.SetObject(dialog, "codeFrame", frame);
            f.SetObject(dialog, "codeText", Text(scene, frame, "Code", RectLayout::Stretch(), 36.0f, kHeading));
            MonoBehaviour* codeHint = nullptr;
            GameObject* input = Widgets::TextInput(scene, card, Box(0.0f, -44.0f, 460.0f, 72.0f), "CodeInput", "Transfer code", &codeHint);
            LocalizedCaption(scene, codeHint, "caption_transfer_code_hint");
            f.SetObject(dialog, "codeInput", ScriptOn(scene, input, "TextInputWidget"));

            GameObject* box = scene.UIObject("Checkbox", card, Box(-300.0f, -136.0f, 48.0f, 48.0f));
            MonoBehaviour* face = Widgets::Sprite(scene, *box, "RoundedRect", kMuted, Widgets::kImageSliced);
            MonoBehaviour* button = scene.Script(*box, UIScript("Button"));
            f.SetObject(button, "m_TargetGraphic", face);
            GameObject* check = scene.UIObject("Check", box, RectLayout::Stretch(8.0f, 8.0f, 8.0f, 8.0f));
            Widgets::Sprite(scene, *check, "CheckMark", kHeading);
            scene.build().storedInactive.push_back(check);
            MonoBehaviour* checkbox = scene.Script(*box, GameScript("SelectableButtonWidget"));
            f.SetObject(checkbox, "selectionMarker", check);
            f.SetObject(dialog, "checkbox", checkbox);
            MonoBehaviour* boxLabel = nullptr;
            GameObject* labelObject = Label(scene, card, "CheckboxLabel", Box(60.0f, -136.0f, 640.0f, 48.0f), "", 22.0f, kBody, &boxLabel, Widgets::kAlignLeftMiddle);
            f.SetObject(dialog, "checkboxLabel", boxLabel);
            f.SetObject(dialog, "termsLink", scene.Script(*labelObject, GameScript("LinkText")));

            GameObject* busy = scene.UIObject("Busy", card, Box(0.0f, -44.0f, 72.0f, 72.0f));
            Widgets::Sprite(scene, *busy, "Circle", kHeading);
            scene.build().storedInactive.push_back(busy);
            f.SetObject(dialog, "busyIndicator", busy);

            // The confirm takes the mode's title as its caption ("An ein
            // anderes Gerät senden"): both answers are wide enough for it.
            MonoBehaviour* confirm = ButtonAt(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 56.0f), Vector2f(440.0f, 68.0f)), "ConfirmButton", "OK");
            FitCaption(scene, confirm->GetGameObjectPtr(), 20.0f);
            f.SetObject(dialog, "confirmButton", confirm);
            MonoBehaviour* cancel = ButtonAt(scene, card, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(40.0f, 56.0f), Vector2f(440.0f, 68.0f)), "CancelButton", "Cancel");
            LocalizedCaption(scene, CaptionOf(scene, cancel->GetGameObjectPtr()), "caption_transfer_cancel");
            f.SetObject(dialog, "cancelButton", cancel);
            f.SetObject(dialog, "closeButton",
                        ButtonAt(scene, card, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-40.0f, -40.0f), Vector2f(56.0f, 56.0f)), "CloseButton", "X"));
            return dialog;
        }
    }

    // The menu and the dialog are stored shown: their buttons wake with the
    // controller, which binds them and then hides both.
    void PlanSaveTransfer(SceneAuthoring& scene, GameObject* parent, SlotEntryMaker entryTree)
    {
        MonoBehaviour* popup = SlotActions(scene, parent);
        MonoBehaviour* dialog = TransferDialog(scene, parent, entryTree);
        GameObject* object = scene.UIObject("Slot Controller", parent, RectLayout::Stretch());
        MonoBehaviour* controller = scene.Script(*object, GameScript("SaveSlotController"));
        GameObject* requestsObject = scene.UIObject("Web Requests", object, RectLayout::Stretch());
        MonoBehaviour* requests = scene.Script(*requestsObject, GameScript("WebRequests"));
        // The test window shows only when asked for.
        scene.fields.SetBool(requests, "visible", false);
        scene.fields.SetObject(controller, "slotMenu", popup);
        scene.fields.SetObject(controller, "dialog", dialog);
        scene.fields.SetObject(controller, "webRequests", requests);
    }
}
