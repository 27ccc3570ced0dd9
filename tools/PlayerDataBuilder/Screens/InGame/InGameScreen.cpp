#include "tools/PlayerDataBuilder/Screens/InGame/InGameScreen.h"
#include "tools/PlayerDataBuilder/Screens/InGame/SetupScreens.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::InGame
{
    namespace
    {
        using VezozEngine::Color;
        using namespace Screens;

        // Picture kinds of the notification dialog, each with its tint.
        constexpr int kPictureKinds = 8;
        // The type codes with a tile of their own in the atlas.
        constexpr int kNotificationTypeCodes = 23;
        const Color kPictureTints[kPictureKinds] = {
            {0.20f, 0.50f, 0.85f, 1.0f}, {0.30f, 0.70f, 0.45f, 1.0f}, {0.94f, 0.69f, 0.19f, 1.0f}, {0.85f, 0.35f, 0.30f, 1.0f},
            {0.60f, 0.40f, 0.80f, 1.0f}, {0.25f, 0.70f, 0.75f, 1.0f}, {0.80f, 0.55f, 0.35f, 1.0f}, {0.55f, 0.60f, 0.65f, 1.0f},
        };

        void PlanDialog(SceneAuthoring& scene, GameObject* canvas, MonoBehaviour* icons)
        {
            GameObject* object = scene.UIObject("Dialog", canvas, RectLayout::Stretch());
            GameObject* root = scene.UIObject("Root", object, RectLayout::Stretch());
            Shade(scene, root);
            GameObject* card = scene.UIObject("Card", root, Box(0.0f, 0.0f, 640.0f, 400.0f));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            GameObject* titleRow = scene.UIObject("TitleRow", card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -44.0f), Vector2f(600.0f, 56.0f)));
            GameObject* icon = scene.UIObject("Icon", titleRow, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(8.0f, 0.0f), Vector2f(48.0f, 48.0f)));
            MonoBehaviour* iconImage = Widgets::Sprite(scene, *icon, "Circle", kHeading);
            MonoBehaviour* title = nullptr;
            Label(scene, titleRow, "Title", RectLayout::Stretch(72.0f, 0.0f, 0.0f, 0.0f), "Title", 32.0f, kHeading, &title, Widgets::kAlignLeftMiddle);
            MonoBehaviour* body = nullptr;
            // The body ends 20 above the answers' tops (36 + 72 over the card's
            // foot), so that its last line keeps clear of them.
            Label(scene, card, "Body", RectLayout::Stretch(32.0f, 128.0f, 32.0f, 80.0f), "", 26.0f, kBody, &body);
            scene.fields.SetBool(body, "wrap", true);
            GameObject* first = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-150.0f, 36.0f), Vector2f(260.0f, 72.0f)), "FirstButton", "Yes");
            GameObject* second = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(150.0f, 36.0f), Vector2f(260.0f, 72.0f)), "SecondButton", "No");

            // After its parts, so that they have woken when it wakes.
            MonoBehaviour* panel = Panel(scene, *object, "DialogPanel");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "iconRegistry", icons);
            fields.SetObject(panel, "titleText", title);
            fields.SetObject(panel, "firstButton", ButtonWidgetOf(scene, first));
            fields.SetObject(panel, "secondButton", ButtonWidgetOf(scene, second));
            fields.SetObject(panel, "root", root);
            fields.SetObject(panel, "bodyText", body);
            fields.SetObject(panel, "iconImage", iconImage);
            fields.SetObject(panel, "titleRow", titleRow);
        }

        // A typed text: the mesh text with the typewriter over it.
        MonoBehaviour* TypedText(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, float size)
        {
            MonoBehaviour* mesh = nullptr;
            GameObject* object = Label(scene, parent, name, layout, "", size, kBody, &mesh, Widgets::kAlignLeftMiddle);
            scene.fields.SetBool(mesh, "wrap", true);
            return scene.Script(*object, GameScript("TypewriterText"));
        }

        void PlanNotificationDialog(SceneAuthoring& scene, GameObject* canvas, MonoBehaviour* icons)
        {
            GameObject* object = scene.UIObject("Notification Dialog", canvas, RectLayout::Stretch());
            GameObject* root = scene.UIObject("Root", object, RectLayout::Stretch());
            GameObject* shade = Shade(scene, root);
            MonoBehaviour* blur = scene.Script(*object, GameScript("BackgroundBlur"));
            scene.fields.SetObject(blur, "cover", shade);
            GameObject* card = scene.UIObject("Card", root, Box(0.0f, 0.0f, 880.0f, 520.0f));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            GameObject* content = scene.UIObject("Content", card, RectLayout::Stretch(24.0f, 24.0f, 24.0f, 24.0f));
            MonoBehaviour* header = nullptr;
            Label(scene, content, "Header", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(80.0f, -32.0f), Vector2f(660.0f, 56.0f)), "", 34.0f, kHeading, &header,
                  Widgets::kAlignLeftMiddle);
            GameObject* typeObject = scene.UIObject("TypePicture", content, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(40.0f, -36.0f), Vector2f(64.0f, 64.0f)));
            MonoBehaviour* typeImage = Widgets::Sprite(scene, *typeObject, "Circle", kHeading);
            GameObject* iconObject = scene.UIObject("Icon", content, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-40.0f, -36.0f), Vector2f(64.0f, 64.0f)));
            MonoBehaviour* defaultIcon = Widgets::Sprite(scene, *iconObject, "Circle", kMuted);
            MonoBehaviour* defaultBody = TypedText(scene, content, "Body", RectLayout::Stretch(16.0f, 120.0f, 16.0f, 80.0f), 26.0f);

            // One picture per kind: a tinted frame with a body and an icon of its own.
            std::vector<mrt::Ref<mrt::Object>> pictures;
            std::vector<Object*> typeSprites;
            for (int kind = 0; kind < kPictureKinds; ++kind)
            {
                const std::string name = "Picture" + std::to_string(kind);
                GameObject* view = scene.UIObject(name.c_str(), content, RectLayout::Stretch(0.0f, 100.0f, 0.0f, 72.0f));
                GameObject* frame = scene.UIObject("Frame", view, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(16.0f, 0.0f), Vector2f(160.0f, 160.0f)));
                MonoBehaviour* icon = Widgets::Sprite(scene, *frame, "RoundedRect", kPictureTints[kind], Widgets::kImageSliced);
                MonoBehaviour* body = TypedText(scene, view, "Body", RectLayout::Stretch(200.0f, 0.0f, 16.0f, 0.0f), 26.0f);
                auto picture = mrt::New<Game::NotificationPicture>();
                picture->kind = kind;
                picture->view = mrt::As<VezozEngine::GameObject>(SceneFields::Managed(view));
                picture->body = mrt::As<Game::TypewriterText>(SceneFields::Managed(body));
                picture->icon = mrt::As<VezozEngine::UI::Image>(SceneFields::Managed(icon));
                pictures.push_back(picture);
            }

            // The header's tile by the notification's type code: the side
            // entry's pictogram of the same news (a plain disc or square stood
            // there for every kind).
            for (int code = 0; code < kNotificationTypeCodes; ++code)
                typeSprites.push_back(GeneratedArt::FindSprite(scene.build(), ("notification_type_" + std::to_string(code)).c_str()));

            // Four reply places in a row across the card's foot: the shown
            // ones share its width, so two long replies each get half of it.
            GameObject* replies = scene.UIObject("Replies", content, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 16.0f), Vector2f(800.0f, 72.0f)));
            MonoBehaviour* replyRow = scene.Script(*replies, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetNumber(replyRow, "m_Spacing", 16);
            for (int i = 0; i < 4; ++i)
            {
                const std::string name = "Reply" + std::to_string(i);
                Widgets::Button(scene, replies, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(-300.0f + 200.0f * i, 0.0f), Vector2f(188.0f, 64.0f)),
                                                    name.c_str(), "Continue");
            }
            // The tap on the card that hurries the typing: clear, over the body it hurries.
            GameObject* next = scene.UIObject("ContinueButton", content, RectLayout::Stretch());
            MonoBehaviour* nextImage = Widgets::Sprite(scene, *next, "RoundedRect", kClear, Widgets::kImageSliced);
            scene.fields.SetObject(scene.Script(*next, UIScript("Button")), "m_TargetGraphic", nextImage);
            MonoBehaviour* continueButton = scene.Script(*next, GameScript("ButtonWidget"));
            GameObject* companion = scene.UIObject("Companion", root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 40.0f), Vector2f(880.0f, 40.0f)));
            // The hint goes with the tap it names, just under the card: shown
            // while the body types, gone with the tap once the replies show
            // (under them it promised a tap that no longer answers).
            MonoBehaviour* hint = nullptr;
            Label(scene, next, "Hint", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, -80.0f), Vector2f(880.0f, 40.0f)), "Tap to continue", 22.0f, kMuted, &hint);
            LocalizedCaption(scene, hint, "caption_dialog_tap_to_continue");

            // After its parts, so that they have woken when it wakes.
            MonoBehaviour* panel = Panel(scene, *object, "NotificationDialog");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "blur", blur);
            fields.SetObject(panel, "iconRegistry", icons);
            fields.SetObjects(panel, "typePictures", typeSprites);
            fields.SetObject(panel, "root", root);
            fields.SetObject(panel, "headerText", header);
            fields.SetObject(panel, "defaultBody", defaultBody);
            fields.SetObject(panel, "replyContainer", replies->QueryComponent<UI::RectTransform>());
            fields.SetObject(panel, "companion", companion);
            fields.SetObject(panel, "typeImage", typeImage);
            fields.SetObject(panel, "defaultIcon", defaultIcon);
            fields.SetObject(panel, "continueButton", continueButton);
            fields.SetManagedList(panel, "pictures", pictures);
        }

        void PlanNotificationPages(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Notification Pages", canvas, RectLayout::Stretch());
            Shade(scene, object);
            GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 880.0f, 520.0f));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* title = nullptr;
            Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -48.0f), Vector2f(800.0f, 56.0f)), "", 34.0f, kHeading, &title);
            GameObject* bodyObject = scene.UIObject("Body", card, RectLayout::Stretch(40.0f, 96.0f, 40.0f, 96.0f));
            MonoBehaviour* body = Widgets::Text(scene, *bodyObject, "", 26.0f, kBody, Widgets::kAlignLeftMiddle);
            scene.fields.SetBool(body, "wrap", true);
            MonoBehaviour* typewriter = scene.Script(*bodyObject, GameScript("TypewriterText"));
            MonoBehaviour* fitter = scene.Script(*bodyObject, UIScript("ContentSizeFitter"));
            MonoBehaviour* counter = nullptr;
            Label(scene, card, "Counter", RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-80.0f, 40.0f), Vector2f(120.0f, 40.0f)), "", 22.0f, kMuted, &counter);
            GameObject* doneObject = scene.UIObject("Done", card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 40.0f), Vector2f(32.0f, 32.0f)));
            MonoBehaviour* done = Widgets::Sprite(scene, *doneObject, "Arrow", kHeading);
            // A tap anywhere turns the page; the card stays in sight.
            GameObject* next = Widgets::TapArea(scene, object, RectLayout::Stretch(), "ContinueButton");

            // After its parts, so that they have woken when it wakes.
            MonoBehaviour* panel = Panel(scene, *object, "NotificationPagesPanel");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "settings", FindSceneScript(scene.build(), "GameConfig"));
            fields.SetObject(panel, "titleText", title);
            fields.SetObject(panel, "bodyText", body);
            fields.SetObject(panel, "pageCounterText", counter);
            fields.SetObject(panel, "doneIndicator", done);
            fields.SetObject(panel, "continueButton", ButtonWidgetOf(scene, next));
            fields.SetObject(panel, "bodySizeFitter", fitter);
            fields.SetObject(panel, "typewriter", typewriter);
        }

        void PlanOverlay(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Overlay", canvas, RectLayout::Stretch());
            Panel(scene, *object, "OverlayPanel");
            // Invisible, but it catches every tap while the flow works.
            Widgets::Sprite(scene, *object, "RoundedRect", kClear, Widgets::kImageSliced);
        }

        // The side bar's entry: a rounded tab with its header, markers and icons.
        bool PlanSideEntry(Build& build, std::string& error)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kSideEntryPath, error);
            GameObject* root = prefab.UIObject("Side Notification Entry", nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(260.0f, 84.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            MonoBehaviour* button = prefab.Script(*root, UIScript("Button"));
            (void)button;
            GameObject* highlight = prefab.UIObject("Highlight", root, RectLayout::Stretch(-4.0f, -4.0f, -4.0f, -4.0f));
            Widgets::Sprite(prefab, *highlight, "RoundedRect", kHeading, Widgets::kImageSliced);
            // A ring round the entry: its own face again inside, so that the
            // header keeps the entry's colour behind it.
            GameObject* ringInside = prefab.UIObject("Inside", highlight, RectLayout::Stretch(4.0f, 4.0f, 4.0f, 4.0f));
            Widgets::Sprite(prefab, *ringInside, "RoundedRect", kEntry, Widgets::kImageSliced);
            build.storedInactive.push_back(highlight);
            GameObject* typeObject = prefab.UIObject("TypeIcon", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(56.0f, 56.0f)));
            MonoBehaviour* typeIcon = Widgets::Sprite(prefab, *typeObject, "Circle", kBody);
            GameObject* customObject = prefab.UIObject("CustomIcon", typeObject, RectLayout::Stretch(8.0f, 8.0f, 8.0f, 8.0f));
            // A notification's own icon in its own colours (tinted the entry's
            // colour it vanished into the entry: the news showed none).
            MonoBehaviour* customIcon = Widgets::Sprite(prefab, *customObject, "Circle", VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
            GameObject* hasIcon = prefab.UIObject("HasIcon", typeObject, RectLayout::Stretch());
            build.storedInactive.push_back(hasIcon);
            MonoBehaviour* header = nullptr;
            GameObject* headerObject = prefab.UIObject("Header", root, RectLayout::Stretch(80.0f, 8.0f, 12.0f, 8.0f));
            header = Widgets::Text(prefab, *headerObject, "", 22.0f, kBody, Widgets::kAlignLeftMiddle);
            // Two lines of the entry's height, shrunk where a header needs more
            // (a long word of the other language fits a line of its own
            // instead of breaking; the German news say "Branchen-News", which
            // fits at full size where "Branchennachrichten" shrank under the
            // smallest readable size).
            prefab.fields.SetBool(header, "wrap", true);
            prefab.fields.SetBool(header, "autoFit", true);
            prefab.fields.SetNumber(header, "autoFitMin", 15.0);
            prefab.fields.SetNumber(header, "autoFitMax", 22.0);
            // The markers sit on the type icon's corners, clear of the header.
            GameObject* decision =
                prefab.UIObject("DecisionMarker", typeObject, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(6.0f, 6.0f), Vector2f(22.0f, 22.0f)));
            Widgets::Sprite(prefab, *decision, "Circle", kHeading);
            build.storedInactive.push_back(decision);
            GameObject* tutorial =
                prefab.UIObject("TutorialMarker", typeObject, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(6.0f, -6.0f), Vector2f(22.0f, 22.0f)));
            Widgets::Sprite(prefab, *tutorial, "CheckMark", kHeading);
            build.storedInactive.push_back(tutorial);

            MonoBehaviour* entry = prefab.Script(*root, GameScript("SideNotificationEntry"));
            prefab.fields.SetObject(entry, "headerText", header);
            prefab.fields.SetObject(entry, "decisionMarker", decision);
            prefab.fields.SetObject(entry, "tutorialMarker", tutorial);
            prefab.fields.SetObject(entry, "highlight", highlight);
            prefab.fields.SetObject(entry, "hasIconMarker", hasIcon);
            prefab.fields.SetObject(entry, "typeIcon", typeIcon);
            prefab.fields.SetObject(entry, "customIcon", customIcon);
            return prefab.ok();
        }

        MonoBehaviour* SideEntryScript(const Build& build)
        {
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(asset.object)->GetScriptClassName() == "SideNotificationEntry")
                    return static_cast<MonoBehaviour*>(asset.object);
            return nullptr;
        }

        void PlanSideBar(SceneAuthoring& scene, GameObject* canvas)
        {
            // A column along the right edge; the bar makes six anchors in
            // "Anchors" when it wakes, which its layout stacks from the top.
            // Under the sales board's cards and ending above the development
            // card's corner, so that none covers another with all six
            // entries shown.
            GameObject* object = scene.UIObject("Side Notification Bar", canvas, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-16.0f, -320.0f), Vector2f(280.0f, 530.0f)));
            GameObject* anchors = scene.UIObject("Anchors", object, RectLayout::Stretch());
            MonoBehaviour* column = scene.Script(*anchors, UIScript("VerticalLayoutGroup"));
            scene.fields.SetNumber(column, "m_Spacing", 6);
            GameObject* entries = scene.UIObject("Entries", object, RectLayout::Stretch());
            GameObject* spawn = scene.UIObject("Spawn", object, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(300.0f, 0.0f), Vector2f(0.0f, 0.0f)));
            GameObject* exit = scene.UIObject("Exit", object, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(300.0f, 0.0f), Vector2f(0.0f, 0.0f)));
            GameObject* expand = scene.UIObject("Expansion", canvas, Box(0.0f, 0.0f, 880.0f, 520.0f));
            Widgets::Sprite(scene, *expand, "RoundedRect", kCard, Widgets::kImageSliced);
            GameObject* target = scene.UIObject("ExpansionTarget", canvas, Box(0.0f, 0.0f, 0.0f, 0.0f));

            MonoBehaviour* bar = Panel(scene, *object, "SideNotificationBar");
            SceneFields& fields = scene.fields;
            fields.SetObject(bar, "entryPrefab", SideEntryScript(scene.build()));
            fields.SetObject(bar, "settings", FindSceneScript(scene.build(), "GameConfig"));
            fields.SetObject(bar, "anchorContainer", anchors->QueryComponent<UI::RectTransform>());
            fields.SetObject(bar, "spawnPoint", spawn->QueryComponent<UI::RectTransform>());
            fields.SetObject(bar, "exitPoint", exit->QueryComponent<UI::RectTransform>());
            fields.SetObject(bar, "expandView", expand);
            fields.SetObject(bar, "expandRect", expand->QueryComponent<UI::RectTransform>());
            fields.SetObject(bar, "expandTarget", target->QueryComponent<UI::RectTransform>());
            fields.SetObject(bar, "entryContainer", entries->QueryComponent<UI::RectTransform>());
            SetEaseOutCurve(scene, bar, "expandCurveX");
            SetEaseOutCurve(scene, bar, "expandCurveY");
        }

        // The command buttons' entrance, played once each time a button
        // shows: the company's commands pop up to size with a small
        // overshoot; a member's commands grow in while their icons swing
        // into place, so the two menus read apart. Each ends in a state
        // that plays nothing, so the menu then rests as laid out.
        AnimationClip* CommandClip(SceneAuthoring& scene, const char* name, std::initializer_list<std::pair<float, float>> scaleKeys,
                                   std::initializer_list<std::pair<float, float>> iconTurnKeys)
        {
            AnimationClip* clip = scene.build().Make<AnimationClip>();
            clip->SetName(name);
            AnimationCurveVector3 scale;
            for (const auto& [t, size] : scaleKeys)
                scale.GetArray().push_back(KeyframeVector3(t, Vector3f(size, size, 1.0f)));
            clip->AddScaleCurve(scale, "");
            if (iconTurnKeys.size() > 0)
            {
                AnimationCurveVector3 turn;
                for (const auto& [t, degrees] : iconTurnKeys)
                    turn.GetArray().push_back(KeyframeVector3(t, Vector3f(0.0f, 0.0f, degrees)));
                clip->AddEulerCurve(turn, "Icon");
            }
            return clip;
        }

        AnimatorController* PlanCommandController(SceneAuthoring& scene, const char* name, AnimationClip* entrance, std::string& error)
        {
            AnimatorPlan plan;
            plan.controllerName = name;
            plan.states = {{"Enter", 0}, {"Rest"}};
            plan.transitions = {animator_controllers::TransitionSpec::AtExit("Enter", "Rest")};
            plan.clips = {entrance};
            return PlanController(scene, plan, error);
        }

        void PlanMainScreen(SceneAuthoring& scene, GameObject* canvas, MonoBehaviour* icons, std::string& error)
        {
            GameObject* object = scene.UIObject("Main Screen", canvas, RectLayout::Stretch());
            // The office behind everything else of the screen: clear, but it takes the taps.
            GameObject* office = scene.UIObject("OfficeTap", object, RectLayout::Stretch());
            MonoBehaviour* officeImage = Widgets::Sprite(scene, *office, "RoundedRect", kClear, Widgets::kImageSliced);
            MonoBehaviour* officeButton = scene.Script(*office, UIScript("Button"));
            scene.fields.SetObject(officeButton, "m_TargetGraphic", officeImage);
            MonoBehaviour* officeWidget = scene.Script(*office, GameScript("ButtonWidget"));

            // The version stands on a plate of its own: the office floor
            // behind the corner is as grey as the small print.
            // In the body's colour and a size read at a glance: muted and
            // small it vanished into the corner.
            GameObject* versionPlate = scene.UIObject("VersionPlate", object, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(100.0f, 16.0f), Vector2f(64.0f, 44.0f)));
            Widgets::Sprite(scene, *versionPlate, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* version = nullptr;
            // Centred on the plate; a little high, as figures have no descenders.
            Label(scene, object, "VersionLabel", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(100.0f, 19.0f), Vector2f(64.0f, 44.0f)), "", 24.0f, kBody,
                  &version);
            GameObject* menu = Widgets::Button(scene, object, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-90.0f, -44.0f), Vector2f(156.0f, 64.0f)), "MenuButton", "Menu");
            LocalizedCaption(scene, CaptionOf(scene, menu), "hud_menu_button");
            GameObject* decision = Widgets::Button(scene, object, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 60.0f), Vector2f(300.0f, 72.0f)), "DecisionButton",
                                                "A decision awaits");
            LocalizedCaption(scene, CaptionOf(scene, decision), "caption_hud_decision");
            GameObject* saved = scene.UIObject("SavedNotice", object, Box(0.0f, 300.0f, 320.0f, 56.0f));
            Widgets::Sprite(scene, *saved, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* savedText = nullptr;
            Label(scene, saved, "Text", RectLayout::Stretch(), "Game saved", 26.0f, kHeading, &savedText);
            LocalizedCaption(scene, savedText, "caption_hud_saved");
            GameObject* debug = scene.UIObject("DebugObject", object, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(120.0f, -40.0f), Vector2f(200.0f, 40.0f)));
            Widgets::Sprite(scene, *debug, "RoundedRect", kEntry, Widgets::kImageSliced);
            MonoBehaviour* debugText = nullptr;
            Label(scene, object, "DebugText", RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(220.0f, -90.0f), Vector2f(400.0f, 40.0f)), "", 20.0f, kMuted, &debugText,
                  Widgets::kAlignLeftMiddle);

            // The sales cards down the right edge, under the menu button: the
            // column is a line along that edge (a card is as wide as nothing)
            // and each card's drawer hangs to its left, opening towards the office.
            // The cards come first under the menu button, the side bar's
            // entries below them.
            Charts::SalesBoard(scene, object, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-16.0f, -124.0f), Vector2f(0.0f, 400.0f)));

            // The menu: a button per main command in a grid of three columns;
            // hidden buttons leave no gap. The grid starts this far under the
            // menu's top, which the panel keeps on the screen: a tap high on
            // the office opens the buttons below the company's sign on the
            // wall, never over it.
            constexpr float kMenuTopRoom = 320.0f;
            GameObject* menuRect = scene.UIObject("Command Menu", object, Box(0.0f, 0.0f, 720.0f, 420.0f + kMenuTopRoom));
            GameObject* layout = scene.UIObject("Command Layout", menuRect, RectLayout::Stretch(0.0f, 0.0f, 0.0f, kMenuTopRoom));
            MonoBehaviour* grid = scene.Script(*layout, UIScript("GridLayoutGroup"));
            scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(228.0f, 72.0f));
            scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(12.0f, 12.0f));
            scene.fields.SetEnum(grid, "m_Constraint", 1);
            scene.fields.SetNumber(grid, "m_ConstraintCount", 3);
            AnimatorController* mainCommands =
                PlanCommandController(scene, "Main Commands", CommandClip(scene, "Command Pop", {{0.0f, 0.5f}, {0.28f, 1.08f}, {0.4f, 1.0f}}, {}), error);
            AnimatorController* characterCommands = PlanCommandController(
                scene, "Character Commands",
                CommandClip(scene, "Command Swing", {{0.0f, 0.7f}, {0.32f, 1.0f}}, {{0.0f, -35.0f}, {0.24f, 12.0f}, {0.4f, 0.0f}}), error);
            if (mainCommands == nullptr || characterCommands == nullptr)
                return;
            for (int i = 0; i < Game::ICommandActions::kMainCommandCount; ++i)
            {
                const std::string name = std::string(i < 10 ? "Command0" : "Command") + std::to_string(i);
                GameObject* button = Widgets::Button(scene, layout, Box(0.0f, 0.0f, 228.0f, 72.0f), name.c_str(), "");
                // The longest command captions fit the cell beside the icon.
                if (MonoBehaviour* caption = CaptionOf(scene, button))
                {
                    scene.fields.SetNumber(caption, "fontSize", 19.0);
                    scene.fields.SetNumber(caption, "baseFontSize", 19.0);
                }
                FitCaption(scene, button, 18.0f, 8.0f, 19.0f);
                GameObject* icon = scene.UIObject("Icon", button, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(36.0f, 0.0f), Vector2f(48.0f, 48.0f)));
                scene.Script(*icon, GameScript("VectorImage"));
                scene.Native<UI::CanvasGroup>(*button);
                scene.Script(*button, GameScript("CommandButton"));
                // Its controller comes from the settings at each opening.
                Animator* animator = scene.Native<Animator>(*button);
                animator->SetRuntimeAnimatorController(mainCommands);
            }

            MonoBehaviour* panel = Panel(scene, *object, "MainScreenPanel");
            MonoBehaviour* blocker = scene.Script(*object, GameScript("TouchBlocker"));
            MonoBehaviour* blur = scene.Script(*object, GameScript("BackgroundBlur"));
            SceneFields& fields = scene.fields;
            MonoBehaviour* config = FindSceneScript(scene.build(), "GameConfig");
            fields.SetObject(panel, "assetLookup", config);
            fields.SetObject(config, "MainCommandsAnimator", mainCommands);
            fields.SetObject(config, "CharacterCommandsAnimator", characterCommands);
            fields.SetObject(panel, "iconRegistry", icons);
            fields.SetObject(panel, "commandLayout", layout);
            fields.SetObject(panel, "commandMenuRect", menuRect->QueryComponent<UI::RectTransform>());
            fields.SetObject(panel, "debugObject", debug);
            fields.SetObject(panel, "debugText", debugText);
            fields.SetObject(panel, "decisionButton", ButtonWidgetOf(scene, decision));
            fields.SetObject(panel, "touchBlocker", blocker);
            fields.SetObject(panel, "blur", blur);
            fields.SetObject(panel, "versionText", version);
            fields.SetObject(panel, "savedNotice", saved);
            fields.SetObject(panel, "menuButton", ButtonWidgetOf(scene, menu));
            fields.SetObject(panel, "officeTapButton", officeWidget);
        }

        void PlanTray(SceneAuthoring& scene, GameObject* canvas)
        {
            // Six slots along the top left, one icon wide each.
            GameObject* object = scene.UIObject("Notification Tray", canvas, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(220.0f, -60.0f), Vector2f(408.0f, 64.0f)));
            MonoBehaviour* tray = scene.Script(*object, GameScript("NotificationTray"));
            std::vector<Object*> slots;
            for (int i = 0; i < 6; ++i)
            {
                const std::string name = "Slot" + std::to_string(i);
                GameObject* slot = scene.UIObject(name.c_str(), object, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(36.0f + 68.0f * i, 0.0f), Vector2f(64.0f, 64.0f)));
                slots.push_back(slot->QueryComponent<UI::RectTransform>());
            }
            GameObject* icon = scene.UIObject("Icon", object, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(36.0f, 0.0f), Vector2f(56.0f, 56.0f)));
            MonoBehaviour* iconImage = Widgets::Sprite(scene, *icon, "Circle", kEntry);
            scene.build().storedInactive.push_back(icon);
            scene.fields.SetObjects(tray, "slots", slots);
            scene.fields.SetObject(tray, "iconPrefab", iconImage);
        }

        // The icons the game's own notices name (the founder's notes and
        // letters, the news of the industry), each its own generated glyph;
        // the platforms' icons come from their own sprites.
        void PlanIcons(SceneAuthoring& scene, MonoBehaviour* icons)
        {
            const std::pair<const char*, const char*> table[] = {
                {"icon_founder", "icon_founder"},
                {"icon_founder_letter", "icon_founder_letter"},
                {"news_icon_anniversary", "news_icon_anniversary"},
                {"news_icon_industry", "news_icon_industry"},
                {"news_icon_milestone", "news_icon_milestone"},
                {"news_icon_next_generation", "news_icon_next_generation"},
                {"news_icon_record", "news_icon_record"},
                {"news_icon_retrospective", "news_icon_retrospective"},
                {"news_icon_rumours", "news_icon_rumours"},
                {"news_icon_trade_fair", "news_icon_trade_fair"},
                {"news_icon_world_expo", "news_icon_world_expo"},
                // The command buttons' icons, named by the game's command rows.
                {"command_icon_project", "kind_icon_engine"},
                {"command_icon_new_game", "kind_icon_game"},
                {"command_icon_sequel", "Arrow"},
                {"command_icon_expansion", "icon_points"},
                {"command_icon_item", "kind_icon_contract"},
                {"command_icon_choice_a", "Arrow"},
                {"command_icon_choice_b", "CheckMark"},
                {"command_icon_office", "RoundedRect"},
                {"command_icon_released_games", "kind_icon_game"},
                {"command_icon_accept_offer", "icon_cash"},
                {"command_icon_staff_task", "kind_icon_engine"},
                {"command_icon_released_game_work", "kind_icon_contract"},
                {"command_icon_staff_details", "silhouette_first"},
                {"command_icon_send_to_rest", "Circle"},
                {"command_icon_dismiss", "silhouette_second"},
                {"command_icon_build_engine", "kind_icon_engine"},
                {"command_icon_cancel_job", "Circle"},
                {"command_icon_job_list", "kind_icon_contract"},
                {"command_icon_side_job", "icon_cash"},
            };
            std::vector<std::string> names;
            std::vector<Object*> sprites;
            for (const auto& row : table)
            {
                names.push_back(row.first);
                sprites.push_back(GeneratedArt::FindSprite(scene.build(), row.second));
            }
            scene.fields.SetTexts(icons, "iconNames", names);
            scene.fields.SetObjects(icons, "iconSprites", sprites);
        }
    }

    bool PlanInGameScreen(Build& build, std::string& error)
    {
        if (!PlanSideEntry(build, error))
            return false;
        SceneAuthoring scene(build, error);
        GameObject* ui = scene.Object("UI");
        // First, so that every panel is registered before any wakes (a
        // panel may hide itself when it wakes, and hidden ones are not found).
        scene.Script(*ui, GameScript("ScreenRoot"));
        MonoBehaviour* icons = scene.Script(*ui, GameScript("IconRegistry"));
        PlanIcons(scene, icons);
        GameObject* events = scene.Object("EventSystem", ui);
        scene.Script(*events, UIScript("EventSystem"));
        scene.Script(*events, GameScript("GameInputModule"));

        GameObject* main = Canvas(scene, "Main Canvas", 2);
        GameObject* dialogs = Canvas(scene, "Dialog Canvas", 3);
        GameObject* overlay = Canvas(scene, "Overlay Canvas", 6);
        PlanMainScreen(scene, main, icons, error);
        if (!error.empty())
            return false;
        PlanTray(scene, main);
        PlanSideBar(scene, main);
        PlanNotificationDialog(scene, dialogs, icons);
        PlanNotificationPages(scene, dialogs);
        PlanNewCompany(scene, dialogs);
        PlanGameCreation(scene, dialogs);
        PlanStaffDismissal(scene, dialogs);
        PlanGamePicker(scene, dialogs);
        PlanDialog(scene, dialogs, icons);
        PlanOverlay(scene, overlay);
        return scene.ok();
    }
}
