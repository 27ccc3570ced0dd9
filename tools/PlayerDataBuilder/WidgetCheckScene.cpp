#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Pages/OrderCheck.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListCheck.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr const char* kDefaultFontAssetPath = "TextMesh/Fonts & Materials/DejaVu Sans SDF";
        constexpr int64_t kBuiltinFontLocalID = 10102;
        // The mesh text alignment "centre, middle" (horizontal 2 + vertical 512)
        // and the UI text anchor "middle centre" (4).
        constexpr int64_t kTextCentreMiddle = 514;
        constexpr int64_t kAnchorMiddleCenter = 4;
    }

    namespace
    {
        // The object's script component of the class, or null.
        MonoBehaviour* FindScript(GameObject& object, const char* className)
        {
            for (size_t i = 0; i < object.GetComponentCount(); ++i)
                if (auto* script = dynamic_cast<MonoBehaviour*>(object.GetComponentAtIndex(i)))
                    if (script->GetScriptClassName() == className)
                        return script;
            return nullptr;
        }
    }

    Object* BuiltinReference(Build& build, const char* className, int64_t localID)
    {
        for (const auto& reference : build.builtinReferences)
            if (reference.second == localID)
                return reference.first;
        Object* object = build.Make(className);
        if (object != nullptr)
            build.builtinReferences.emplace_back(object, localID);
        return object;
    }

    Object* DefaultFontAsset(const Build& build)
    {
        for (const Build::GlobalAsset& asset : build.globalAssets)
            if (asset.path == kDefaultFontAssetPath)
                return asset.object;
        return nullptr;
    }

    // The widget-check scene, on a 256 x 144 screen: "Main Camera" (tag 5,
    // orthographic, cleared to kWidgetCheckBackground), "EventSystem" with
    // the standalone input module, and "Canvas", a screen canvas whose
    // reference resolution is the screen's (scale 1), which the screen
    // checks fill. Its "Samples" row shows one of each stored graphic:
    // "Swatch", an image of kWidgetCheckSwatchColor (x 8-40, y 8-40 in
    // pixels from the top left); "Caption", a UI text "Caption" in the
    // default font at 14 on kWidgetCheckTextColor; "Label", a mesh text
    // "Label" in the default font asset at 18 on kWidgetCheckTextColor,
    // both centred in their rectangles. "Art" shows each shape of the
    // generated art as an image along the bottom. "Scaled Canvas" holds a
    // target for taps through a canvas scale factor of 2; "Slider" a slider
    // across the middle for drags.
    bool PlanWidgetCheckScene(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* cameraObject = scene.Object("Main Camera");
        cameraObject->SetTag(5);
        cameraObject->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
        Camera* camera = scene.Native<Camera>(*cameraObject);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetRenderingPath(1);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(kWidgetCheckBackground);

        scene.EventSystem();
        GameObject* canvas = scene.ScreenCanvas("Canvas", Vector2f((float)kWidgetCheckScreenWidth, (float)kWidgetCheckScreenHeight));

        GameObject* samples = scene.UIObject("Samples", canvas, RectLayout::Stretch());
        const auto color = [](const ColorRGBAf& c) { return VezozEngine::Color(c.r, c.g, c.b, c.a); };

        GameObject* swatch = scene.UIObject("Swatch", samples, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(8.0f, -8.0f), Vector2f(32.0f, 32.0f)));
        MonoBehaviour* image = scene.Graphic(*swatch, UIScript("Image"));
        scene.fields.SetColor(image, "m_Color", color(kWidgetCheckSwatchColor));

        GameObject* caption = scene.UIObject("Caption", samples, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(48.0f, -8.0f), Vector2f(96.0f, 32.0f)));
        MonoBehaviour* text = scene.Graphic(*caption, UIScript("Text"));
        scene.fields.SetText(text, "m_Text", "Caption");
        scene.fields.SetColor(text, "m_Color", color(kWidgetCheckTextColor));
        scene.fields.SetObject(text, "m_FontData.m_Font", BuiltinReference(build, "Font", kBuiltinFontLocalID));
        scene.fields.SetNumber(text, "m_FontData.m_FontSize", 14);
        scene.fields.SetNumber(text, "m_FontData.m_Alignment", kAnchorMiddleCenter);

        GameObject* label = scene.UIObject("Label", samples, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(152.0f, -8.0f), Vector2f(96.0f, 32.0f)));
        MonoBehaviour* mesh = scene.Graphic(*label, TextMeshScript("MTX_CanvasText"));
        scene.fields.SetText(mesh, "text", "Label");
        scene.fields.SetObject(mesh, "fontAsset", DefaultFontAsset(build));
        scene.fields.SetNumber(mesh, "fontSize", 18);
        scene.fields.SetNumber(mesh, "baseFontSize", 18);
        scene.fields.SetColor(mesh, "color", color(kWidgetCheckTextColor));
        scene.fields.SetNumber(mesh, "alignment", kTextCentreMiddle);
        scene.fields.SetBool(mesh, "alignmentMigrated", true);

        // The generated art in a row along the bottom, 24 pixels high, each
        // shape tinted with the swatch colour.
        GameObject* art = scene.UIObject("Art", samples, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(8.0f, 8.0f), Vector2f(240.0f, 24.0f)));
        float x = 0.0f;
        for (const GeneratedArt::Shape& shape : GeneratedArt::Shapes())
        {
            const float width = 24.0f * (float)shape.width / (float)shape.height;
            GameObject* piece = scene.UIObject(shape.name, art, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(x, 0.0f), Vector2f(width, 24.0f)));
            MonoBehaviour* pieceImage = scene.Graphic(*piece, UIScript("Image"));
            scene.fields.SetObject(pieceImage, "m_Sprite", GeneratedArt::FindSprite(build, shape.name));
            scene.fields.SetColor(pieceImage, "m_Color", color(kWidgetCheckSwatchColor));
            x += width + 8.0f;
        }

        // A slider across the middle, 160 x 16 (x 48-208), its handle 20
        // wide on a slide area inset 10 on each side, at value 0.
        GameObject* slider = scene.UIObject("Slider", samples, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(160.0f, 16.0f)));
        GameObject* track = scene.UIObject("Background", slider, RectLayout::Stretch(0.0f, 4.0f, 0.0f, 4.0f));
        MonoBehaviour* trackImage = scene.Graphic(*track, UIScript("Image"));
        scene.fields.SetObject(trackImage, "m_Sprite", GeneratedArt::FindSprite(build, "BarFill"));
        scene.fields.SetEnum(trackImage, "m_Type", 1);
        scene.fields.SetColor(trackImage, "m_Color", color(kWidgetCheckTextColor));
        GameObject* area = scene.UIObject("Handle Slide Area", slider, RectLayout::Stretch(10.0f, 0.0f, 10.0f, 0.0f));
        RectLayout handleLayout;
        handleLayout.anchorMin = Vector2f(0.0f, 0.0f);
        handleLayout.anchorMax = Vector2f(0.0f, 1.0f);
        handleLayout.sizeDelta = Vector2f(20.0f, 0.0f);
        GameObject* handle = scene.UIObject("Handle", area, handleLayout);
        MonoBehaviour* handleImage = scene.Graphic(*handle, UIScript("Image"));
        scene.fields.SetObject(handleImage, "m_Sprite", GeneratedArt::FindSprite(build, "Circle"));
        scene.fields.SetColor(handleImage, "m_Color", color(kWidgetCheckSwatchColor));
        MonoBehaviour* sliderControl = scene.Script(*slider, UIScript("Slider"));
        scene.fields.SetObject(sliderControl, "m_TargetGraphic", handleImage);
        scene.fields.SetObject(sliderControl, "m_HandleRect", handle->QueryComponent<UI::RectTransform>());
        scene.fields.SetNumber(sliderControl, "m_MinValue", 0);
        scene.fields.SetNumber(sliderControl, "m_MaxValue", 1);
        scene.fields.SetNumber(sliderControl, "m_Value", 0);

        // A second canvas at scale 2 (reference 128 x 72) holding only an
        // empty target at (10, 10) to (30, 20) of its units: the pixels 20-60
        // across and 20-40 up, drawing nothing.
        GameObject* scaled = scene.ScreenCanvas("Scaled Canvas", Vector2f(kWidgetCheckScreenWidth / 2.0f, kWidgetCheckScreenHeight / 2.0f));
        scene.UIObject("Target", scaled, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(10.0f, 10.0f), Vector2f(20.0f, 10.0f)));

        // "Widgets": one of each widget prefab's tree on a canvas that
        // CanvasScalerFit fits to the screen, behind the other canvases
        // (sorting order -1) so that their taps and drags stay theirs, in
        // the bands above and below the slider, each shown at 2.5 times its
        // size so that its text reads on this small screen: "Button" and
        // "Radio Row" above, "Switch", "Text Input" over "Fill Bar" and
        // "Info Label" below. "Board" stands where a panel would: it counts
        // the button's clicks and makes the radio row one group.
        GameObject* widgets = scene.ScreenCanvas("Widgets", Vector2f(1334.0f, 750.0f));
        widgets->QueryComponent<UI::Canvas>()->SetSortingOrder(-1);
        MonoBehaviour* fit = scene.Script(*widgets, GameScript("CanvasScalerFit"));
        scene.fields.SetObject(fit, "activator", widgets);
        using MakeWidget = GameObject* (*)(SceneAuthoring&, GameObject*, const RectLayout&, const char*);
        // Centred on a screen pixel (from the top left).
        const auto place = [&](MakeWidget make, const char* name, float x, float y, float width, float height) {
            RectLayout layout;
            layout.anchorMin = layout.anchorMax = Vector2f(x / kWidgetCheckScreenWidth, 1.0f - y / kWidgetCheckScreenHeight);
            layout.sizeDelta = Vector2f(width, height);
            GameObject* root = make(scene, widgets, layout, name);
            root->QueryTransform()->SetLocalScale(Vector3f(2.5f, 2.5f, 1.0f));
            return root;
        };
        // The button with its prefab's own caption.
        const MakeWidget makeButton = [](SceneAuthoring& s, GameObject* parent, const RectLayout& layout, const char* name) {
            return Widgets::Button(s, parent, layout, name);
        };
        GameObject* button = place(makeButton, "Button", 38.0f, 52.0f, 200.0f, 56.0f);
        GameObject* radioRow = place(&Widgets::RadioRow, "Radio Row", 158.0f, 52.0f, 480.0f, 48.0f);
        place(&Widgets::Switch, "Switch", 38.0f, 91.0f, 200.0f, 48.0f);
        const MakeWidget makeInput = [](SceneAuthoring& s, GameObject* parent, const RectLayout& layout, const char* name) {
            return Widgets::TextInput(s, parent, layout, name, "Company name");
        };
        place(makeInput, "Text Input", 130.0f, 91.0f, 320.0f, 48.0f);
        place(&Widgets::FillBar, "Fill Bar", 130.0f, 105.0f, 320.0f, 32.0f);
        place(&Widgets::Label, "Info Label", 221.0f, 91.0f, 200.0f, 32.0f);
        MonoBehaviour* board = scene.Script(*scene.Object("Board", widgets), GameScript("WidgetCheckBoard"));
        scene.fields.SetObject(board, "button", FindScript(*button, "ButtonWidget"));
        scene.fields.SetObject(board, "radioRow", radioRow);

        // "GameWidgets", a canvas of the shared widgets kept hidden (the
        // checks above see the screen without it) until the back key shows
        // it: a panel header along the top, "Typewriter", a mesh text the
        // header's back button types "Hired: Ada" into, and a price tag;
        // "WidgetsCheck" holds the stage that shows them and counts clicks.
        GameObject* gameWidgets = scene.ScreenCanvas("GameWidgets", Vector2f((float)kWidgetCheckScreenWidth, (float)kWidgetCheckScreenHeight));
        MonoBehaviour* header = Widgets::PanelHeaderWidget(scene, gameWidgets, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(256.0f, 64.0f)));
        GameObject* typed = scene.UIObject("Typewriter", gameWidgets, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(8.0f, 36.0f), Vector2f(150.0f, 26.0f)));
        Widgets::Text(scene, *typed, "", 20.0f, color(kWidgetCheckTextColor), Widgets::kAlignLeftMiddle);
        MonoBehaviour* typewriter = scene.Script(*typed, GameScript("TypewriterText"));
        Widgets::PriceTag(scene, gameWidgets, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-8.0f, -8.0f), Vector2f(80.0f, 48.0f)));
        // Above the samples, which it covers in part.
        gameWidgets->QueryComponent<UI::Canvas>()->SetSortingOrder(1);
        build.storedInactive.push_back(gameWidgets);
        MonoBehaviour* stage = scene.Script(*scene.Object("WidgetsCheck"), GameScript("WidgetCheckStage"));
        scene.fields.SetObject(stage, "stage", gameWidgets);
        scene.fields.SetObject(stage, "header", header);
        scene.fields.SetObject(stage, "typewriter", typewriter);
        scene.fields.SetText(stage, "typedText", "Hired: Ada");
        MonoBehaviour* widgetStage = stage;

        // "GameDisplays", the game-time displays on a canvas of 640 x 360
        // units scaled to the screen, above the shared widgets and
        // hidden until three fingers touch the screen: a sales card open on four
        // weeks, a platform chart, a review card and the focus sliders;
        // "DisplaysCheck" holds the stage that shows and fills them.
        GameObject* displays = scene.ScreenCanvas("GameDisplays", Vector2f(640.0f, 360.0f));
        displays->QueryComponent<UI::Canvas>()->SetSortingOrder(2);
        Widgets::Sprite(scene, *scene.UIObject("Backdrop", displays, RectLayout::Stretch(-32.0f, -32.0f, -32.0f, -32.0f)), "RoundedRect",
                        VezozEngine::Color(0.05f, 0.06f, 0.09f, 1.0f), Widgets::kImageSliced);
        // Centred on a point from the top left, at a scale.
        const auto placed = [](GameObject* root, float x, float y, float scale) {
            auto* rect = root->QueryComponent<UI::RectTransform>();
            rect->SetAnchorMin(Vector2f(0.0f, 1.0f));
            rect->SetAnchorMax(Vector2f(0.0f, 1.0f));
            rect->SetAnchoredPosition(Vector2f(x, -y));
            root->QueryTransform()->SetLocalScale(Vector3f(scale, scale, 1.0f));
            return root;
        };
        const RectLayout sized = RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(480.0f, 120.0f));
        // A card is as wide as its column; here its drawer hangs from the card's middle.
        MonoBehaviour* displayCard = Charts::SalesCardWidget(scene, displays, sized, "Sales Card", 1);
        placed(displayCard->GetGameObjectPtr(), 496.0f, 76.0f, 1.0f);
        GameObject* displayChart = placed(Charts::PlatformChart(scene, displays, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(104.0f, 96.0f))),
                                          // Far enough from the right edge for its status line.
                                          552.0f, 76.0f, 1.0f);
        GameObject* displayReview = placed(Charts::ReviewCard(scene, displays, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(420.0f, 160.0f))),
                                           163.0f, 250.0f, 0.7f);
        GameObject* displayFocus = placed(Charts::FocusSliders(scene, displays, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(560.0f, 232.0f))),
                                          474.0f, 250.0f, 0.55f);
        build.storedInactive.push_back(displays);
        MonoBehaviour* displayStage = scene.Script(*scene.Object("DisplaysCheck"), GameScript("DisplayCheckStage"));
        scene.fields.SetObject(displayStage, "stage", displays);
        scene.fields.SetObject(displayStage, "card", displayCard);
        scene.fields.SetObject(displayStage, "chart", FindScript(*displayChart, "PlatformChart"));
        scene.fields.SetObject(displayStage, "review", FindScript(*displayReview, "ReviewCard"));
        scene.fields.SetObject(displayStage, "focus", FindScript(*displayFocus, "FocusSliderGroup"));

        // "GameLists", the sectioned list above the displays, hidden until a tap in the top right corner.
        Widgets::ListCheck(scene);
        // "ResearchOrder", the research order page, hidden until a tap in the bottom left corner.
        Pages::OrderCheck(scene);

        // "Layout Cases", the layout check's own cases on a canvas of 1280 x
        // 720 units (the sizes the check reads are a full screen's), hidden
        // until the stage's ShowLayoutCases: "Good" on the left holds what
        // passes (a text that fits, one that wraps, one that shrinks, a
        // text over a card that covers another, a plain colour panel, a row
        // with its value, a text on its plate), "Faulty" on the right one
        // fault a case (a word wrapped in two, a text half under a bar and
        // one over half of its icon among them).
        GameObject* cases = scene.ScreenCanvas("Layout Cases", Vector2f(1280.0f, 720.0f));
        cases->QueryComponent<UI::Canvas>()->SetSortingOrder(10);
        const VezozEngine::Color caseCard(0.13f, 0.16f, 0.21f, 1.0f), caseInk(0.92f, 0.94f, 0.96f, 1.0f);
        const auto half = [&](const char* name, float left) {
            GameObject* group = scene.UIObject(name, cases, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(left, 0.0f), Vector2f(640.0f, 720.0f)));
            Widgets::Sprite(scene, *group, "RoundedRect", caseCard, Widgets::kImageSliced);
            return group;
        };
        // A text in a box from the group's top left.
        const auto caseText = [&](GameObject* group, const char* name, float x, float y, float width, float height, const char* text, float size,
                                  VezozEngine::Color ink) {
            GameObject* object = scene.UIObject(name, group, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, -y), Vector2f(width, height)));
            object->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 1.0f));
            return Widgets::Text(scene, *object, text, size, ink, Widgets::kAlignLeftMiddle);
        };
        const auto casePanel = [&](GameObject* group, const char* name, float x, float y, float width, float height, VezozEngine::Color tint) {
            GameObject* object = scene.UIObject(name, group, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, -y), Vector2f(width, height)));
            object->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 1.0f));
            scene.fields.SetColor(scene.Graphic(*object, UIScript("Image")), "m_Color", tint);
            return object;
        };
        const auto caseRow = [&](GameObject* group, float y, const char* label, const char* value) {
            GameObject* row = scene.UIObject("Row", group, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(20.0f, -y), Vector2f(400.0f, 40.0f)));
            row->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 1.0f));
            caseText(row, "Name", 0.0f, 0.0f, 200.0f, 40.0f, label, 24.0f, caseInk);
            caseText(row, "Value", 220.0f, 0.0f, 180.0f, 40.0f, value, 24.0f, caseInk);
        };
        GameObject* good = half("Good", 0.0f);
        caseText(good, "Fits", 20.0f, 20.0f, 300.0f, 60.0f, "Fits well", 32.0f, caseInk);
        MonoBehaviour* wraps = caseText(good, "Wraps", 20.0f, 100.0f, 300.0f, 100.0f, "A longer caption that wraps onto two lines", 28.0f, caseInk);
        scene.fields.SetBool(wraps, "wrap", true);
        MonoBehaviour* shrinks = caseText(good, "Shrinks", 20.0f, 220.0f, 260.0f, 50.0f, "A caption that shrinks to fit its box", 40.0f, caseInk);
        scene.fields.SetBool(shrinks, "autoFit", true);
        scene.fields.SetNumber(shrinks, "autoFitMin", 14.0f);
        scene.fields.SetNumber(shrinks, "autoFitMax", 40.0f);
        caseText(good, "Under", 20.0f, 290.0f, 300.0f, 60.0f, "Under the card", 28.0f, caseInk);
        GameObject* cover = scene.UIObject("Cover", good, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(10.0f, -280.0f), Vector2f(340.0f, 80.0f)));
        cover->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 1.0f));
        Widgets::Sprite(scene, *cover, "RoundedRect", VezozEngine::Color(0.05f, 0.06f, 0.09f, 1.0f), Widgets::kImageSliced);
        caseText(good, "Over", 20.0f, 290.0f, 300.0f, 60.0f, "On the card", 28.0f, caseInk);
        casePanel(good, "Plain", 400.0f, 20.0f, 200.0f, 60.0f, VezozEngine::Color(0.20f, 0.50f, 0.85f, 1.0f));
        // A text on a plate drawn before it that takes in all of its words.
        casePanel(good, "Plate", 10.0f, 480.0f, 340.0f, 70.0f, VezozEngine::Color(0.05f, 0.06f, 0.09f, 1.0f));
        caseText(good, "On Plate", 20.0f, 490.0f, 300.0f, 50.0f, "On its plate", 28.0f, caseInk);
        caseRow(good, 400.0f, "Cash", "5K");

        GameObject* faulty = half("Faulty", 640.0f);
        caseText(faulty, "Too Wide", 20.0f, 20.0f, 200.0f, 50.0f, "A caption far wider than its box", 32.0f, caseInk);
        MonoBehaviour* cut = caseText(faulty, "Cut", 20.0f, 90.0f, 200.0f, 50.0f, "Cut off at the end of its box", 32.0f, caseInk);
        scene.fields.SetNumber(cut, "overflow", 1);
        caseText(faulty, "Tiny", 20.0f, 160.0f, 300.0f, 40.0f, "Small print", 10.0f, caseInk);
        caseText(faulty, "Faint", 20.0f, 220.0f, 300.0f, 50.0f, "Grey on grey", 28.0f, VezozEngine::Color(0.30f, 0.32f, 0.36f, 1.0f));
        caseText(faulty, "First", 20.0f, 290.0f, 300.0f, 50.0f, "Two texts", 28.0f, caseInk);
        caseText(faulty, "Second", 60.0f, 300.0f, 300.0f, 50.0f, "drawn as one", 28.0f, caseInk);
        MonoBehaviour* broken = caseText(faulty, "Broken", 400.0f, 160.0f, 120.0f, 100.0f, "Breakingpoint", 28.0f, caseInk);
        scene.fields.SetBool(broken, "wrap", true);
        casePanel(faulty, "White Square", 560.0f, 20.0f, 60.0f, 60.0f, VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        caseRow(faulty, 400.0f, "Fans", "");
        // A bar drawn after a text over the right half of its words.
        caseText(faulty, "Hidden", 20.0f, 480.0f, 300.0f, 50.0f, "Half under a bar", 28.0f, caseInk);
        casePanel(faulty, "Bar", 140.0f, 480.0f, 120.0f, 50.0f, VezozEngine::Color(0.20f, 0.50f, 0.85f, 1.0f));
        // An icon drawn before a text that runs over half of it.
        GameObject* icon = scene.UIObject("Icon", faulty, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(20.0f, -560.0f), Vector2f(50.0f, 50.0f)));
        icon->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 1.0f));
        Widgets::Sprite(scene, *icon, "Circle", VezozEngine::Color(0.20f, 0.50f, 0.85f, 1.0f));
        caseText(faulty, "Over Icon", 45.0f, 560.0f, 300.0f, 50.0f, "Over its icon", 28.0f, caseInk);
        build.storedInactive.push_back(cases);
        scene.fields.SetObject(widgetStage, "layoutCases", cases);

        PlanLevelManagers(build);
        if (!scene.ok())
            return false;

        // A prefab for the checks that instantiate one: kWidgetCheckBadgePath,
        // a 48 x 20 "Badge" image of kWidgetCheckSwatchColor with a
        // stretched UI text "Count" reading "3".
        SceneAuthoring prefab = SceneAuthoring::Prefab(build, kWidgetCheckBadgePath, error);
        GameObject* badge = prefab.UIObject("Badge", nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(48.0f, 20.0f)));
        prefab.fields.SetColor(prefab.Graphic(*badge, UIScript("Image")), "m_Color", color(kWidgetCheckSwatchColor));
        GameObject* count = prefab.UIObject("Count", badge, RectLayout::Stretch());
        MonoBehaviour* countText = prefab.Graphic(*count, UIScript("Text"));
        prefab.fields.SetText(countText, "m_Text", "3");
        prefab.fields.SetObject(countText, "m_FontData.m_Font", BuiltinReference(build, "Font", kBuiltinFontLocalID));
        prefab.fields.SetNumber(countText, "m_FontData.m_Alignment", kAnchorMiddleCenter);
        if (!prefab.ok())
            return false;
        return Widgets::PlanWidgetPrefabs(build, error) && Widgets::PlanListPrefabs(build, error) && Widgets::PlanGameWidgetPrefabs(build, error) &&
               Rows::PlanRowPrefabs(build, error) && Charts::PlanChartPrefabs(build, error);
    }
}
