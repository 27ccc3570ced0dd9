#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/SceneFields.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kBar(0.10f, 0.12f, 0.16f, 0.92f);
        const VezozEngine::Color kMark(0.30f, 0.70f, 0.45f, 1.0f);
        // Dark enough that the white figures over them keep their contrast.
        const VezozEngine::Color kIncomeFill(0.18f, 0.46f, 0.30f, 1.0f);
        const VezozEngine::Color kExpenseFill(0.62f, 0.24f, 0.24f, 1.0f);
        // The badges' number colours by kind: bugs, design, technology,
        // research, engine.
        const VezozEngine::Color kKindColours[5] = {{0.93f, 0.42f, 0.36f, 1.0f}, {0.98f, 0.74f, 0.30f, 1.0f}, {0.40f, 0.72f, 0.98f, 1.0f},
                                                    {0.62f, 0.86f, 0.52f, 1.0f}, {0.78f, 0.62f, 0.96f, 1.0f}};
        const char* const kKindIcons[5] = {"kind_icon_contract", "icon_points", "kind_icon_engine", "kind_icon_game", "kind_icon_engine"};

        // A bar whose one image is its fill.
        GameObject* PlainBar(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, MonoBehaviour** image = nullptr)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            GameObject* fill = scene.UIObject("Fill", root, RectLayout::Stretch());
            MonoBehaviour* fillImage = Widgets::Sprite(scene, *fill, "BarFill", kMark, Widgets::kImageFilled);
            scene.fields.SetEnum(fillImage, "m_FillMethod", 0);
            scene.fields.SetNumber(fillImage, "m_FillAmount", 0.0);
            if (image)
                *image = fillImage;
            return root;
        }
    }

    bool PlanStatusBar(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* object = Canvas(scene, "Status Bar", 3);
        GameObject* undocked = scene.UIObject("Undocked", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(640.0f, 64.0f)));
        // Docked, the three compact cells (180 each) fit between the content's
        // 20-unit margins in one row, wide enough that the millions ("62,4
        // Mio.") keep their size and a gap to the date beside them.
        GameObject* docked = scene.UIObject("Docked", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(580.0f, 64.0f)));
        GameObject* content = scene.UIObject("Content", undocked, RectLayout::Stretch());
        Widgets::Sprite(scene, *content, "RoundedRect", kBar, Widgets::kImageSliced);
        GameObject* cells = scene.UIObject("Cells", content, RectLayout::Stretch(20.0f, 0.0f, 20.0f, 0.0f));
        MonoBehaviour* grid = scene.Script(*cells, UIScript("GridLayoutGroup"));
        scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(200.0f, 64.0f));
        // The figures, each in its cell.
        MonoBehaviour* cash = nullptr;
        MonoBehaviour* date = nullptr;
        MonoBehaviour* fans = nullptr;
        // The cash figure keeps clear of the coin at its cell's left, also
        // in the docked bar's narrower cells and with the longer German
        // units ("4,7 Mio."): a gap of half the coin's width between them.
        GameObject* cashCell = scene.UIObject("Cash", cells, RectLayout::Stretch());
        Label(scene, cashCell, "Figure", RectLayout::Stretch(40.0f, 0.0f, 0.0f, 0.0f), "", 30.0f, kBody, &cash);
        // There the millions shrink rather than run back to the coin.
        scene.fields.SetBool(cash, "autoFit", true);
        scene.fields.SetNumber(cash, "autoFitMin", 22.0);
        scene.fields.SetNumber(cash, "autoFitMax", 30.0);
        GameObject* dateCell = Label(scene, cells, "Date", RectLayout::Stretch(), "", 24.0f, kBody, &date);
        // The docked bar's fan figure goes without the word "fans": a head
        // and shoulders at its cell's left say what it counts, as the coin
        // does for the cash (clear of the short figure centred in the cell).
        GameObject* fansCell = scene.UIObject("Fans", cells, RectLayout::Stretch());
        // Beside the mark the longer German figures ("28,2 Tsd.") shrink
        // rather than run under it.
        Label(scene, fansCell, "Figure", RectLayout::Stretch(), "", 24.0f, kBody, &fans);
        scene.fields.SetBool(fans, "autoFit", true);
        scene.fields.SetNumber(fans, "autoFitMin", 18.0);
        scene.fields.SetNumber(fans, "autoFitMax", 24.0);
        GameObject* fansMark = scene.UIObject("Mark", fansCell, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(14.0f, 0.0f), Vector2f(22.0f, 22.0f)));
        Widgets::Sprite(scene, *fansMark, "silhouette_first", kHeading);
        scene.build().storedInactive.push_back(fansMark);
        GameObject* extra = scene.UIObject("Coin", cashCell, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(18.0f, 18.0f)));
        Widgets::Sprite(scene, *extra, "Circle", kHeading);
        std::vector<Object*> marks;
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "Mark" + std::to_string(i);
            GameObject* mark = scene.UIObject(name.c_str(), dateCell, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-27.0f + 18.0f * i, 8.0f), Vector2f(12.0f, 6.0f)));
            Widgets::Sprite(scene, *mark, "RoundedRect", kMark, Widgets::kImageSliced);
            marks.push_back(mark);
        }
        // The captions over the figures; the compact bar leaves them out.
        GameObject* full = scene.UIObject("Full", content, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, -14.0f), Vector2f(600.0f, 24.0f)));
        // Under the bar the captions would stand on the office itself: a
        // strip of the bar's colour keeps them readable over any wall.
        Widgets::Sprite(scene, *full, "RoundedRect", kBar, Widgets::kImageSliced);
        MonoBehaviour* caption = nullptr;
        Label(scene, full, "Caption", RectLayout::Stretch(), "cash           date           fans", 18.0f, kMuted, &caption);
        LocalizedCaption(scene, caption, "caption_status_columns");

        MonoBehaviour* bar = Panel(scene, *object, "CompanyStatusBar");
        SceneFields& fields = scene.fields;
        fields.SetObject(bar, "settings", FindSceneScript(scene.build(), "GameConfig"));
        fields.SetObject(bar, "cashText", cash);
        // The cash shows in the bar's text colour until it flashes or falls below 0.
        fields.SetColor(bar, "cashColor", kBody);
        fields.SetObject(bar, "dateText", date);
        fields.SetObject(bar, "fansText", fans);
        fields.SetObject(bar, "extraObject", extra);
        fields.SetObjects(bar, "weekMarks", marks);
        fields.SetObject(bar, "cellGrid", grid);
        fields.SetObject(bar, "fullLayoutObject", full);
        fields.SetObject(bar, "compactFansMark", fansMark);
        // The mark's right edge and a gap of half its width.
        fields.SetNumber(bar, "compactFansInset", 36.0);
        fields.SetObject(bar, "content", content->QueryComponent<Transform>());
        fields.SetObject(bar, "dockedParent", docked->QueryComponent<Transform>());
        fields.SetObject(bar, "undockedParent", undocked->QueryComponent<Transform>());
        fields.SetObject(bar, "cashShakeTarget", cashCell->QueryComponent<Transform>());
        return scene.ok();
    }

    bool PlanStatusHud(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "HUD Canvas", 2);
        GameObject* object = scene.UIObject("Company HUD", canvas, RectLayout::Stretch());
        // The two bars over the net figure, each in a row of its own with
        // its caption at the left: the figures alone do not say which is which.
        GameObject* summary = scene.UIObject("Cash Summary", object, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(170.0f, -158.0f), Vector2f(300.0f, 136.0f)));
        Widgets::Sprite(scene, *summary, "RoundedRect", kBar, Widgets::kImageSliced);
        // Each rect hangs from its anchor (the anchor is its pivot): the
        // captions' column at the left (wide enough for the longer German
        // words), the bars and the net figure right of it.
        const auto rowCaption = [&](const char* name, const Vector2f& anchor, float y, const char* text, const char* key) {
            MonoBehaviour* caption = nullptr;
            Label(scene, summary, name, RectLayout::At(anchor, Vector2f(14.0f, y), Vector2f(116.0f, 30.0f)), text, 19.0f, kBody, &caption,
                  Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, caption, key);
        };
        rowCaption("Income Caption", Vector2f(0.0f, 1.0f), -24.0f, "Income", "caption_hud_income");
        rowCaption("Expenses Caption", Vector2f(0.0f, 1.0f), -58.0f, "Expenses", "caption_hud_expenses");
        rowCaption("Net Caption", Vector2f(0.0f, 0.0f), 18.0f, "Balance", "caption_hud_net");
        GameObject* income = Widgets::FillBar(scene, summary, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-14.0f, -24.0f), Vector2f(150.0f, 30.0f)), "Income");
        GameObject* expense = Widgets::FillBar(scene, summary, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-14.0f, -58.0f), Vector2f(150.0f, 30.0f)), "Expenses");
        // The summary's bars say money in and money out: a green and a red
        // fill on the card itself. The bar's own track (drawn over its fill,
        // half dark) and amber glow would blend any fill into the same grey
        // pill under the figure, and the card already shows where a bar ends.
        const auto moneyBar = [&](GameObject* bar, VezozEngine::Color colour) {
            Transform* transform = bar->QueryComponent<Transform>();
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            {
                GameObject* part = transform->GetChild(static_cast<int>(i))->GetGameObjectPtr();
                const std::string name = part->GetName();
                if (name == "Fill")
                    scene.fields.SetColor(ScriptOn(scene, part, "Image"), "m_Color", colour);
                else if (name == "Track" || name == "Glow")
                    scene.build().storedInactive.push_back(part);
            }
        };
        moneyBar(income, kIncomeFill);
        moneyBar(expense, kExpenseFill);
        MonoBehaviour* net = nullptr;
        Label(scene, summary, "Net", RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-14.0f, 18.0f), Vector2f(150.0f, 30.0f)), "", 24.0f, kHeading, &net);
        // The cash log's rows stack under the summary, the newest on top,
        // in line with the card's left edge and wider than it, so that a
        // game's name or a move reads on one line or two; they start below
        // the value counter's plate, which shows at the card's foot while a
        // game gains value.
        GameObject* cashRows = scene.UIObject("Cash Rows", object, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(170.0f, -340.0f), Vector2f(380.0f, 208.0f)));
        MonoBehaviour* column = scene.Script(*cashRows, UIScript("VerticalLayoutGroup"));
        scene.fields.SetNumber(column, "m_Spacing", 4);
        // Each row's height is its own, grown and collapsed by the row.
        scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
        scene.fields.SetBool(column, "m_ChildControlHeight", true);
        scene.fields.SetBool(column, "m_ChildControlWidth", true);
        GameObject* rowTemplate = Charts::CashLogRow(scene, cashRows, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(380.0f, 48.0f)));
        // Room for a label's second line.
        scene.fields.SetNumber(ScriptOn(scene, rowTemplate, "CashLogRow"), "fullHeight", 48);
        scene.build().storedInactive.push_back(rowTemplate);
        MonoBehaviour* log = nullptr;
        Label(scene, object, "Message Log", RectLayout::Stretch(40.0f, 40.0f, 640.0f, 200.0f), "", 18.0f, kBody, &log, Widgets::kAlignLeftMiddle);
        scene.fields.SetBool(log, "wrap", true);

        // The value counter, the hire marker and the recruiting bar wait
        // hidden; floating items gather in their layer (the office's overlay
        // gives the marker pool its template and layer).
        // The counter stands on a plate of the bar's colour: over the
        // office's walls and floor the gold figure would not read.
        GameObject* counterPlate =
            scene.UIObject("Value Counter Plate", object, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(170.0f, -290.0f), Vector2f(300.0f, 44.0f)));
        Widgets::Sprite(scene, *counterPlate, "RoundedRect", kBar, Widgets::kImageSliced);
        scene.build().storedInactive.push_back(counterPlate);
        MonoBehaviour* counter = nullptr;
        GameObject* counterObject = Label(scene, counterPlate, "Value Counter", RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f), "", 26.0f, kHeading, &counter);
        scene.build().storedInactive.push_back(counterObject);
        GameObject* hire = Widgets::Button(scene, object, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(150.0f, 48.0f)), "HireButton", "Hire");
        LocalizedCaption(scene, CaptionOf(scene, hire), "caption_hud_hire");
        FitCaption(scene, hire, 20.0f);
        scene.build().storedInactive.push_back(hire);
        GameObject* recruiting = PlainBar(scene, object, "Recruiting Bar", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(120.0f, 14.0f)));
        MonoBehaviour* recruitingBar = scene.Script(*recruiting, GameScript("FillBar"));
        scene.build().storedInactive.push_back(recruiting);
        GameObject* items = scene.UIObject("Items", object, RectLayout::Stretch());
        // The company's current headline under the status bar: its kind's
        // icon and its text, shown while the company has one.
        GameObject* headline = scene.UIObject("Headline", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -120.0f), Vector2f(640.0f, 44.0f)));
        Widgets::Sprite(scene, *headline, "RoundedRect", kBar, Widgets::kImageSliced);
        GameObject* headlineIcon = scene.UIObject("Icon", headline, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(26.0f, 0.0f), Vector2f(24.0f, 24.0f)));
        MonoBehaviour* headlineImage = Widgets::Sprite(scene, *headlineIcon, "Circle", kHeading);
        MonoBehaviour* headlineText = nullptr;
        Label(scene, headline, "Text", RectLayout::Stretch(52.0f, 4.0f, 16.0f, 4.0f), "", 20.0f, kBody, &headlineText, Widgets::kAlignLeftMiddle);
        MonoBehaviour* strip = scene.Script(*headline, GameScript("HeadlineStripView"));
        scene.fields.SetObject(strip, "text", headlineText);
        scene.fields.SetObject(strip, "icon", headlineImage);
        scene.fields.SetObjects(strip, "kindIcons", std::vector<Object*>{GeneratedArt::FindSprite(scene.build(), "Circle")});
        scene.build().storedInactive.push_back(headline);

        MonoBehaviour* hud = Panel(scene, *object, "CompanyStatusHud");
        scene.fields.SetObject(hud, "headlineStrip", strip);
        scene.fields.SetObject(hud, "settings", FindSceneScript(scene.build(), "GameConfig"));
        scene.fields.SetObject(hud, "counterText", counter);
        scene.fields.SetObject(hud, "counterPlate", counterPlate);
        scene.fields.SetObject(hud, "hireButton", ButtonWidgetOf(scene, hire));
        scene.fields.SetObject(hud, "recruitingBar", recruitingBar);
        scene.fields.SetObject(hud, "itemParent", items->QueryComponent<Transform>());
        scene.fields.SetObject(hud, "rowParent", cashRows->QueryComponent<Transform>());
        scene.fields.SetObject(hud, "rowPrefab", ScriptOn(scene, rowTemplate, "CashLogRow"));
        scene.fields.SetObject(hud, "incomeBar", ScriptOn(scene, income, "FillBar"));
        scene.fields.SetObject(hud, "expenseBar", ScriptOn(scene, expense, "FillBar"));
        scene.fields.SetObject(hud, "netText", net);
        scene.fields.SetObject(hud, "logText", log);
        return scene.ok();
    }

    bool PlanDevelopmentHud(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "Development Canvas", 2);
        GameObject* object = scene.UIObject("Development HUD", canvas, RectLayout::Stretch());
        // The display shows once the flow gives it a mode: its nested
        // canvas is stored hidden, so the panel is found and wakes at once.
        GameObject* display = scene.UIObject("Display", object, RectLayout::Stretch());
        UI::Canvas* nested = scene.Native<UI::Canvas>(*display);
        // Its own raycaster: the release button takes taps.
        scene.Script(*display, UIScript("GraphicRaycaster"));
        build.storedInactive.push_back(display);
        // A card in the bottom right corner, over the floor where no desk
        // stands: three text lines, the progress and a row of badges (the
        // build's badge takes the first place, which the game's badges leave
        // empty meanwhile).
        GameObject* movable = scene.UIObject("Card", display, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 40.0f), Vector2f(540.0f, 184.0f)));
        // Opaque: the office's furniture in the corner (the studio's side
        // table and its screen) would show through it as a dark ghost.
        Widgets::Sprite(scene, *movable, "RoundedRect", VezozEngine::Color(kBar.r, kBar.g, kBar.b, 1.0f), Widgets::kImageSliced);
        MonoBehaviour* title = nullptr;
        MonoBehaviour* status = nullptr;
        MonoBehaviour* detail = nullptr;
        Label(scene, movable, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -18.0f), Vector2f(500.0f, 28.0f)), "", 22.0f, kHeading, &title,
              Widgets::kAlignLeftMiddle);
        Label(scene, movable, "Status", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -46.0f), Vector2f(500.0f, 26.0f)), "", 19.0f, kBody, &status,
              Widgets::kAlignLeftMiddle);
        // Tall enough for the descenders of the line's small type.
        Label(scene, movable, "Detail", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -73.0f), Vector2f(500.0f, 28.0f)), "", 19.0f, kMuted, &detail,
              Widgets::kAlignLeftMiddle);
        MonoBehaviour* progress = nullptr;
        GameObject* progressRoot = PlainBar(scene, movable, "Progress", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -100.0f), Vector2f(500.0f, 8.0f)), &progress);
        MonoBehaviour* badges[5] = {};
        const float badgeX[5] = {-195.0f, -65.0f, 65.0f, 195.0f, -195.0f};
        // The badges stand 8 points apart: their bump swells them by a tenth
        // (the counters' 18 % pushed a swelling badge and its name, which
        // "Technology" nearly fills, over the next badge).
        const float badgeSwell = 1.1f;
        for (int kind = 0; kind < 5; ++kind)
        {
            const std::string name = "Badge" + std::to_string(kind);
            badges[kind] = Widgets::HudCounterWidget(scene, movable, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(badgeX[kind], -116.0f), Vector2f(122.0f, 56.0f)),
                                                     name.c_str(), badgeSwell);
            // The icon, the number and the info button in a row over the
            // kind's name, which has the badge's whole width to read in.
            Transform* badge = badges[kind]->GetGameObjectPtr()->QueryTransform();
            for (size_t i = 0; i < badge->GetChildrenCount(); ++i)
            {
                GameObject* part = badge->GetChild((int)i)->GetGameObjectPtr();
                auto* rect = part->QueryComponent<UI::RectTransform>();
                const std::string partName = part->GetName();
                if (partName == "Icon")
                    rect->SetAnchoredPosition(Vector2f(rect->GetAnchoredPosition().x, 10.0f));
                else if (partName == "Info Button")
                {
                    // In the badge's corner, clear of a four-digit number.
                    rect->SetAnchoredPosition(Vector2f(-6.0f, 10.0f));
                    rect->SetSizeDelta(Vector2f(24.0f, 24.0f));
                }
                else if (partName == "Number")
                {
                    rect->SetAnchoredPosition(Vector2f(2.0f, 12.0f));
                    rect->SetSizeDelta(Vector2f(-68.0f, -24.0f));
                    if (MonoBehaviour* number = ScriptOn(scene, part, "MTX_CanvasText"))
                    {
                        scene.fields.SetBool(number, "autoFit", true);
                        scene.fields.SetNumber(number, "autoFitMin", 18.0);
                        scene.fields.SetNumber(number, "autoFitMax", 24.0);
                    }
                }
                else if (partName == "Label Text")
                {
                    rect->SetAnchoredPosition(Vector2f(0.0f, -16.0f));
                    rect->SetSizeDelta(Vector2f(-12.0f, -32.0f));
                    if (MonoBehaviour* label = ScriptOn(scene, part, "MTX_CanvasText"))
                    {
                        scene.fields.SetNumber(label, "fontSize", 19.0);
                        scene.fields.SetNumber(label, "baseFontSize", 19.0);
                        scene.fields.SetBool(label, "autoFit", true);
                        scene.fields.SetNumber(label, "autoFitMin", 18.0);
                        scene.fields.SetNumber(label, "autoFitMax", 19.0);
                    }
                }
            }
        }
        // While a game is polished its release is one tap away, above the
        // card's left corner: over its right one it covered the lowest of the
        // side bar's entries.
        GameObject* release = Widgets::Button(scene, movable, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(85.0f, 30.0f), Vector2f(170.0f, 48.0f)),
                                              "ReleaseButton", "Release");
        LocalizedCaption(scene, CaptionOf(scene, release), "release_button");
        // In the office the card stands in the corner; with the status bar
        // docked over a panel it rises above that panel's foot.
        GameObject* anchorA = scene.UIObject("Anchor Undocked", display, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 40.0f), Vector2f(1.0f, 1.0f)));
        GameObject* anchorB = scene.UIObject("Anchor Docked", display, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 220.0f), Vector2f(1.0f, 1.0f)));
        std::vector<mrt::Ref<mrt::Object>> styles;
        for (int kind = 0; kind < 5; ++kind)
        {
            auto style = mrt::New<Game::BadgeStyle>();
            style->kind = kind;
            style->colour = kKindColours[kind];
            style->icon = mrt::As<VezozEngine::Sprite>(SceneFields::Managed(GeneratedArt::FindSprite(scene.build(), kKindIcons[kind])));
            styles.push_back(style);
        }

        MonoBehaviour* hud = Panel(scene, *object, "DevelopmentProgressHud");
        SceneFields& fields = scene.fields;
        fields.SetObject(hud, "settings", FindSceneScript(scene.build(), "GameConfig"));
        fields.SetObject(hud, "titleText", title);
        fields.SetObject(hud, "statusText", status);
        fields.SetObject(hud, "detailText", detail);
        fields.SetObject(hud, "progressImage", progress);
        for (int kind = 0; kind < 5; ++kind)
            fields.SetObject(hud, ("badge" + std::to_string(kind)).c_str(), badges[kind]);
        fields.SetObject(hud, "progressRoot", progressRoot);
        fields.SetObject(hud, "canvas", nested);
        fields.SetManagedList(hud, "kindStyles", styles);
        fields.SetObject(hud, "movable", movable->QueryComponent<Transform>());
        fields.SetObject(hud, "anchorA", anchorA->QueryComponent<Transform>());
        fields.SetObject(hud, "anchorB", anchorB->QueryComponent<Transform>());
        fields.SetObject(hud, "releaseButton", ButtonWidgetOf(scene, release));
        return scene.ok();
    }
}
