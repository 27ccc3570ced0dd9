/*
 * Builds the charts, sales cards, focus sliders, review cards and cash rows as trees of UI
 * objects, and writes their scripts' stored fields. PlanChartPrefabs passes a table of builders to
 * Widgets::PlanPrefabs; each of them makes a root with its script, hangs children under it and
 * points the script's fields at those children. Larger pieces nest smaller ones: the board holds a
 * card of each kind, and a platform's card holds a platform chart. No state is kept here between
 * calls; it goes through the SceneAuthoring passed along. Scripts and fields are named by strings,
 * so a rename in a script must be repeated here.
 */
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Charts
{
    using Widgets::ButtonObject;
    using Widgets::Left;
    using Widgets::Sprite;
    using Widgets::Text;
    using Widgets::TextObject;
    using Widgets::Top;

    namespace
    {
        const VezozEngine::Color kPanel(0.11f, 0.13f, 0.18f, 1.0f);
        const VezozEngine::Color kInset(0.07f, 0.08f, 0.12f, 1.0f);
        const VezozEngine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
        const VezozEngine::Color kMuted(0.78f, 0.82f, 0.90f, 1.0f);
        const VezozEngine::Color kGold(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        // The fit grade's gold, pale enough to stay readable at the half
        // strength an uncertain grade shows in.
        const VezozEngine::Color kPaleGold(1.0f, 0.96f, 0.84f, 1.0f);
        const VezozEngine::Color kGreen(86.0f / 255.0f, 216.0f / 255.0f, 86.0f / 255.0f, 1.0f);
        const VezozEngine::Color kGuide(1.0f, 1.0f, 1.0f, 0.35f);
        // These are stored as plain numbers in an Image's m_FillMethod, so they have to follow the
        // order of that component's own enum: horizontal is 0, vertical is 1.
        constexpr int64_t kFillHorizontal = 0;
        constexpr int64_t kFillVertical = 1;

        // A row of columns: each column as wide as its share, as high as the row.
        void ColumnRow(SceneAuthoring& scene, GameObject& object, float spacing)
        {
            MonoBehaviour* row = scene.Script(object, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetNumber(row, "m_Spacing", spacing);
            // The row sizes its children itself, so the layout a child was created with gives way
            // to its share. Ten equal columns in a row 140 wide with spacing 3 get (140 - 9 * 3) /
            // 10 = 11.3 each.
            scene.fields.SetBool(row, "m_ChildControlWidth", true);
            scene.fields.SetBool(row, "m_ChildControlHeight", true);
            scene.fields.SetBool(row, "m_ChildForceExpandWidth", true);
            scene.fields.SetBool(row, "m_ChildForceExpandHeight", true);
        }

        // A bar that grows upwards from its slot's bottom by its vertical scale.
        MonoBehaviour* BarTemplate(SceneAuthoring& scene, GameObject* parent, const char* name)
        {
            RectLayout layout = RectLayout::Stretch();
            // The pivot on the bottom edge keeps the foot in place under scaling: in a slot 56
            // high, a vertical scale of 0.25 gives a bar from 0 to 14. A centred pivot would leave
            // it floating from 21 to 35.
            layout.pivot = Vector2f(0.5f, 0.0f);
            GameObject* bar = scene.UIObject(name, parent, layout);
            MonoBehaviour* chartBar = scene.Script(*bar, GameScript("ChartBar"));
            scene.fields.SetObject(chartBar, "graphic", Sprite(scene, *bar, "BarFill", kGreen, Widgets::kImageSliced));
            return chartBar;
        }

        // The fill method and amount only take effect on an image of the filled type, which is why
        // the type is fixed here and the caller chooses just the direction and the part shown. An
        // amount of 0.5 draws half of the rectangle without changing its size.
        MonoBehaviour* FilledImage(SceneAuthoring& scene, GameObject& object, VezozEngine::Color color, int64_t method, double amount)
        {
            MonoBehaviour* image = Sprite(scene, object, "BarFill", color, Widgets::kImageFilled);
            scene.fields.SetEnum(image, "m_FillMethod", method);
            scene.fields.SetNumber(image, "m_FillAmount", amount);
            return image;
        }

        // Stacks an empty disc, a half and a full disc on one spot and gives the script the two
        // upper objects, so that it can switch them separately. Stars are 36 wide on a step of 40:
        // index 0 starts at 4, and index 4 starts at 164 and ends at 200.
        MonoBehaviour* Star(SceneAuthoring& scene, GameObject* parent, int index)
        {
            const std::string name = "Star " + std::to_string(index + 1);
            GameObject* star = scene.UIObject(name.c_str(), parent, Left(4.0f + 40.0f * index, 36.0f, 36.0f));
            Sprite(scene, *star, "Circle", kInset);
            // The right inset of 18 is half of the star's width of 36, so this piece covers the
            // left half only. It has to change together with the star's size.
            GameObject* half = scene.UIObject("Half", star, RectLayout::Stretch(0.0f, 0.0f, 18.0f, 0.0f));
            Sprite(scene, *half, "BarFill", kGold);
            // Created after the half, so it is drawn over it: when both are on, the star looks
            // full.
            GameObject* full = scene.UIObject("Full", star, RectLayout::Stretch());
            Sprite(scene, *full, "Circle", kGold);
            MonoBehaviour* icon = scene.Script(*star, GameScript("StarIcon"));
            scene.fields.SetObject(icon, "half", half);
            scene.fields.SetObject(icon, "full", full);
            return icon;
        }

        // Lays one focus out from left to right: icon 0 to 40, name 48 to 258, slider 264 to 424,
        // effect 432 to 492, hint 496 to 560. That uses up the row's width of 560, so widening one
        // part means moving those after it. The index also picks the colour, so it must stay
        // within kFocusColours.
        MonoBehaviour* FocusRow(SceneAuthoring& scene, GameObject* parent, int index)
        {
            const std::string name = "Focus" + std::to_string(index);
            // The first row starts at 64, below the share bar that ends at 48. With a step of 56
            // the others start at 120 and 176, and the last one ends at 224.
            GameObject* row = scene.UIObject(name.c_str(), parent, Top(0.0f, 64.0f + 56.0f * index, 560.0f, 48.0f));
            MonoBehaviour* focus = scene.Script(*row, GameScript("FocusSlider"));
            GameObject* icon = scene.UIObject("Icon", row, Left(0.0f, 40.0f, 40.0f));
            Sprite(scene, *icon, "Circle", kFocusColours[index]);
            scene.fields.SetObject(focus, "icon", scene.Script(*icon, GameScript("VectorImage")));
            scene.fields.SetObject(focus, "nameText", TextObject(scene, row, "Name", Left(48.0f, 210.0f, 40.0f), "Gameplay", 24.0f, kWhite));

            GameObject* slider = scene.UIObject("Focus Slider", row, Left(264.0f, 160.0f, 24.0f));
            GameObject* track = scene.UIObject("Track", slider, RectLayout::Stretch(0.0f, 6.0f, 0.0f, 6.0f));
            scene.fields.SetObject(focus, "tint", Sprite(scene, *track, "BarFill", kFocusColours[index], Widgets::kImageSliced));
            // The inset of 12 on both sides is half of the knob's width, so the knob's edge meets
            // the track's end at the lowest and highest values instead of running past it. The
            // knob's centre travels 160 - 24 = 136.
            GameObject* area = scene.UIObject("Slide Area", slider, RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f));
            RectLayout handleLayout;
            // Both horizontal anchors lie on one point, so the width is the 24 of sizeDelta, while
            // the vertical anchors span the area and its height of 24. The slider moves the knob
            // by these horizontal anchors, so they must not be stretched.
            handleLayout.anchorMin = Vector2f(0.0f, 0.0f);
            handleLayout.anchorMax = Vector2f(0.0f, 1.0f);
            handleLayout.sizeDelta = Vector2f(24.0f, 0.0f);
            GameObject* handle = scene.UIObject("Knob", area, handleLayout);
            MonoBehaviour* handleImage = Sprite(scene, *handle, "Circle", kWhite);
            MonoBehaviour* control = scene.Script(*slider, UIScript("Slider"));
            scene.fields.SetObject(control, "m_TargetGraphic", handleImage);
            scene.fields.SetObject(control, "m_HandleRect", handle->QueryComponent<UI::RectTransform>());
            scene.fields.SetNumber(control, "m_MinValue", 0);
            scene.fields.SetNumber(control, "m_MaxValue", 1);
            // A third of the range, the same for each of the three rows, so the stored sliders add
            // up to one and agree with the equal parts of the share bar.
            scene.fields.SetNumber(control, "m_Value", 0.3333333);
            scene.fields.SetObject(focus, "slider", control);

            scene.fields.SetObject(focus, "effectText", TextObject(scene, row, "Effect", Left(432.0f, 60.0f, 40.0f), "Effect 3", 20.0f, kMuted));
            GameObject* hint = scene.UIObject("Hint", row, Left(496.0f, 64.0f, 40.0f));
            scene.fields.SetObject(focus, "hintText", Text(scene, *hint, "Good", 20.0f, kPaleGold, Widgets::kAlignLeftMiddle));
            // The script gets the text and its object separately: one to write the words and
            // colour, the other to switch the hint as a whole.
            scene.fields.SetObject(focus, "hintObject", hint);
            return focus;
        }
    }

    // Builds one card and returns its script, which the board stores as a template; SalesCard
    // wraps it for callers that want the object. The root keeps the card's place while the drawer
    // inside it carries everything visible, so the drawer can change its size without moving the
    // root.
    MonoBehaviour* SalesCardWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, int kind)
    {
        // Kind 3 gets a second chart inside the open part and no ActionB. That chart is added as a
        // child only: no field of the card is pointed at it.
        const bool platform = kind == 3;
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* card = scene.Script(*root, GameScript("GameCard"));
        SceneFields& f = scene.fields;
        GameObject* drawer = scene.UIObject("Drawer", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(480.0f, 120.0f)));
        // With anchor and pivot both in the top right corner, that corner stays put when the size
        // changes. Going from 320 by 72 to 480 by 120 moves the left edge 160 to the left and the
        // bottom edge 48 down.
        drawer->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(1.0f, 1.0f));
        Sprite(scene, *drawer, "RoundedRect", kPanel, Widgets::kImageSliced);
        f.SetObject(card, "panel", drawer->QueryComponent<UI::RectTransform>());
        // The two references draw nothing and only carry a rectangle each, folded and open. They
        // hang under the root and not under the drawer, so resizing the drawer leaves them as they
        // are. The texts end at 312 to fit the folded width of 320.
        f.SetObject(card, "collapsedReference", scene.UIObject("Collapsed Reference", root, Left(0.0f, 320.0f, 72.0f))->QueryComponent<UI::RectTransform>());
        f.SetObject(card, "expandedReference", scene.UIObject("Expanded Reference", root, Left(0.0f, 480.0f, 120.0f))->QueryComponent<UI::RectTransform>());
        // The name over its total and its chart place, each on the card's
        // folded width; a long name shrinks to stay on its line.
        MonoBehaviour* title = TextObject(scene, drawer, "Title", Top(16.0f, 4.0f, 296.0f, 32.0f), "Pixel Quest", 24.0f, kWhite);
        f.SetBool(title, "autoFit", true);
        f.SetNumber(title, "autoFitMin", 18.0);
        f.SetNumber(title, "autoFitMax", 24.0);
        f.SetObject(card, "titleText", title);
        // The total shrinks too: a long one in German ("Gesamt 612,9 Tsd.")
        // would run past the chart's number beside it.
        MonoBehaviour* total = TextObject(scene, drawer, "Left Text", Top(16.0f, 34.0f, 180.0f, 28.0f), "Total 12.5K", 20.0f, kGold);
        f.SetBool(total, "autoFit", true);
        f.SetNumber(total, "autoFitMin", 14.0);
        f.SetNumber(total, "autoFitMax", 20.0);
        f.SetObject(card, "leftText", total);
        f.SetObject(card, "rightText", TextObject(scene, drawer, "Right Text", Top(200.0f, 34.0f, 112.0f, 28.0f), "Chart #3", 20.0f, kMuted, Widgets::kAlignRightMiddle));

        // The chart stands right of the texts and the actions under them in
        // the open drawer; folded, the drawer's edge hides them (a mask over
        // the drawer), so that the chart never comes over the name and the
        // actions never hang below the card.
        GameObject* openPart = scene.UIObject("Open Part", drawer, RectLayout::Stretch());
        // The mask cuts to its own rectangle, which stretches with the drawer. The chart starts at
        // 328, past the folded width of 320, so none of it shows until the drawer widens.
        scene.Script(*openPart, UIScript("RectMask2D"));
        GameObject* chart = scene.UIObject("Chart", openPart, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(328.0f, 8.0f), Vector2f(140.0f, 56.0f)));
        // Anchor and pivot in the bottom left corner make the offset the chart's own corner: it
        // runs from 328 to 468 across and from 8 to 64 up, leaving 12 free at the right of the
        // open drawer.
        chart->QueryComponent<UI::RectTransform>()->SetPivot(Vector2f(0.0f, 0.0f));
        ColumnRow(scene, *chart, 3.0f);
        f.SetObject(card, "chartParent", chart->QueryComponent<UI::RectTransform>());
        f.SetObject(card, "barPrefab", BarTemplate(scene, chart, "Bar"));
        // A bare object without a graphic or script of its own. As a child of the chart it is
        // sized by the row like a bar.
        f.SetObject(card, "markerPrefab", scene.UIObject("Marker", chart, RectLayout::Stretch()));

        // The handle takes taps and drags along the drawer's left edge and
        // draws nothing: its face showed as a dark tab beside the card.
        MonoBehaviour* handle = ButtonObject(scene, drawer, "Drag Handle", RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(-10.0f, 0.0f), Vector2f(20.0f, 64.0f)),
                                             nullptr, nullptr);
        // Only the alpha goes to zero. The Image itself has to stay, since a button without a
        // graphic to hit gets no taps. The handle hangs under the drawer and not under the open
        // part, because it reaches over the left edge, where the mask would cut it off.
        if (MonoBehaviour* face = Screens::ScriptOn(scene, handle->GetGameObjectPtr(), "Image"))
            f.SetColor(face, "m_Color", VezozEngine::Color(kPanel.r, kPanel.g, kPanel.b, 0.0f));
        f.SetObject(card, "dragHandle", scene.Script(*handle->GetGameObjectPtr(), GameScript("DragPositionRelay")));
        // Each button keeps its place whichever the kind offers; the other
        // language's longer captions shrink to stay on their buttons.
        const auto action = [&](const char* field, const char* objectName, float x, const char* caption) {
            // The button goes into the open part, so the mask hides it with the chart, and into
            // the card field named by the caller.
            MonoBehaviour* button = ButtonObject(scene, openPart, objectName, Top(x, 70.0f, 120.0f, 40.0f), nullptr, caption);
            Screens::FitCaption(scene, button->GetGameObjectPtr(), 18.0f, 6.0f, 20.0f);
            f.SetObject(card, field, button);
        };
        // Kind 1 gets both actions, kind 2 only ActionB and kind 3 only ActionA. For an action
        // left out, no object is made and the card's field is not set, so code that uses these
        // fields has to allow for a missing button.
        if (kind != 2)
            action("actionA", "ActionA", 16.0f, "Withdraw");
        if (kind != 3)
            action("actionB", "ActionB", 144.0f, "Analyse");
        f.SetNumber(card, "expandDuration", 0.3);
        f.SetNumber(card, "slideDuration", 0.4);
        f.SetNumber(card, "alternateCollapsedHeight", 56);
        // A platform's second chart stands over the first, in the open part:
        // folded, the mask hides it with the first one.
        if (platform)
            // Its status line over it, in the drawer's top band.
            PlatformChart(scene, openPart, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(328.0f, 66.0f), Vector2f(140.0f, 28.0f)));
        return card;
    }

    GameObject* SalesCard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, int kind)
    {
        return SalesCardWidget(scene, parent, layout, name, kind)->GetGameObjectPtr();
    }

    // Builds the list and one card of each kind as the templates the board script refers to. The
    // board and the chart controller sit on the same root, and the controller is pointed at the
    // board.
    GameObject* SalesBoard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* board = scene.Script(*root, GameScript("SalesChartBoard"));
        GameObject* cards = scene.UIObject("Cards", root, RectLayout::Stretch());
        MonoBehaviour* column = scene.Script(*cards, UIScript("VerticalLayoutGroup"));
        scene.fields.SetNumber(column, "m_Spacing", 8);
        scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
        // The column places the cards but leaves their heights alone, so a card's own height
        // decides how far down the next one starts. At 72 each with spacing 8, the three templates
        // take 3 * 72 + 2 * 8 = 232.
        scene.fields.SetBool(column, "m_ChildControlHeight", false);
        const auto card = [&](const char* cardName, int kind) {
            return SalesCardWidget(scene, cards, Top(0.0f, 0.0f, 480.0f, 72.0f), cardName, kind);
        };
        scene.fields.SetObject(board, "kindTwoTemplate", card("Card Kind 2", 2));
        scene.fields.SetObject(board, "kindOneTemplate", card("Card Kind 1", 1));
        scene.fields.SetObject(board, "kindThreeTemplate", card("Card Kind 3", 3));
        scene.fields.SetNumber(board, "cardTweenDuration", 0.5);
        // The platform cards' charts, fed with the board.
        scene.fields.SetObject(scene.Script(*root, GameScript("PlatformChartController")), "board", board);
        return root;
    }

    // Splits the width between the columns and a gauge. Since its parts are anchored to the root's
    // edges, the same builder serves the prefab of 56 high and the card's version of 28.
    GameObject* PlatformChart(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* chart = scene.Script(*root, GameScript("PlatformChart"));
        SceneFields& f = scene.fields;
        // The 20 kept free at the right make room for the gauge, which is 12 wide. At a width of
        // 140 the area gets 120, and the columns 116 after their inset of 2 on each side.
        GameObject* area = scene.UIObject("Area", root, RectLayout::Stretch(0.0f, 0.0f, 20.0f, 0.0f));
        Sprite(scene, *area, "RoundedRect", kInset, Widgets::kImageSliced);
        f.SetObject(chart, "chartArea", area->QueryComponent<UI::RectTransform>());
        GameObject* columns = scene.UIObject("Columns", area, RectLayout::Stretch(2.0f, 0.0f, 2.0f, 0.0f));
        ColumnRow(scene, *columns, 2.0f);
        f.SetObject(chart, "columnParent", columns->QueryComponent<UI::RectTransform>());
        f.SetObject(chart, "barTemplate", BarTemplate(scene, columns, "Bar"));
        f.SetObject(chart, "columnTemplate", scene.UIObject("Column", columns, RectLayout::Stretch()));
        std::vector<Object*> lines;
        for (const char* line : {"Guide 66", "Guide 99"})
        {
            // Anchored across the whole width at the area's bottom, one unit thick. Both lines
            // start with the same rectangle, so their heights are not set here. They are created
            // after the columns and therefore drawn over the bars.
            RectLayout at;
            at.anchorMin = Vector2f(0.0f, 0.0f);
            at.anchorMax = Vector2f(1.0f, 0.0f);
            at.sizeDelta = Vector2f(0.0f, 1.0f);
            GameObject* guide = scene.UIObject(line, area, at);
            Sprite(scene, *guide, "BarFill", kGuide);
            lines.push_back(guide->QueryComponent<UI::RectTransform>());
        }
        f.SetObjects(chart, "guideLines", lines);
        // The gauge stands at the chart's right, as high as the chart.
        RectLayout gaugeLayout = RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-6.0f, 0.0f), Vector2f(12.0f, 0.0f));
        // Spreading the vertical anchors turns the zero height given above into the full height of
        // the root, while the width stays 12.
        gaugeLayout.anchorMin = Vector2f(1.0f, 0.0f);
        gaugeLayout.anchorMax = Vector2f(1.0f, 1.0f);
        GameObject* gauge = scene.UIObject("Gauge", root, gaugeLayout);
        f.SetObject(chart, "gauge", FilledImage(scene, *gauge, kGold, kFillVertical, 1.0));
        // Over the chart, at the smallest size the card's scale keeps
        // readable; a longer one (the other language's) shrinks to that.
        MonoBehaviour* status = TextObject(scene, root, "Status", Top(0.0f, -24.0f, 140.0f, 24.0f), "", 19.0f, kMuted);
        f.SetBool(status, "autoFit", true);
        f.SetNumber(status, "autoFitMin", 18.0);
        f.SetNumber(status, "autoFitMax", 19.0);
        f.SetObject(chart, "statusText", status);
        return root;
    }

    GameObject* FocusSliders(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        Sprite(scene, *root, "RoundedRect", kPanel, Widgets::kImageSliced);
        MonoBehaviour* group = scene.Script(*root, GameScript("FocusSliderGroup"));
        GameObject* share = scene.UIObject("Share Bar", root, Top(0.0f, 12.0f, 560.0f, 36.0f));
        std::vector<Object*> bars;
        // The three bars share one rectangle and later ones cover earlier ones, so the longest
        // must come first. They are filled to 1, 2/3 and 1/3 in the colours 2, 1 and 0, which
        // leaves a third of each to see. The bars are therefore stored in the reverse order of the
        // sliders: bars[0] has the colour of sliders[2].
        for (int i = 0; i < 3; ++i)
        {
            const std::string barName = "Share " + std::to_string(i);
            GameObject* bar = scene.UIObject(barName.c_str(), share, RectLayout::Stretch());
            bars.push_back(FilledImage(scene, *bar, kFocusColours[2 - i], kFillHorizontal, 1.0 - i / 3.0));
        }
        scene.fields.SetObjects(group, "bars", bars);
        std::vector<Object*> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(FocusRow(scene, root, i));
        scene.fields.SetObjects(group, "sliders", rows);
        return root;
    }

    // The texts on the left end at 316, clear of the score, which is anchored to the right edge.
    // The stars and the done mark are anchored to the bottom, so a card of another height moves
    // them away from the comment or towards it.
    GameObject* ReviewCard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        Sprite(scene, *root, "RoundedRect", kPanel, Widgets::kImageSliced);
        MonoBehaviour* card = scene.Script(*root, GameScript("ReviewCard"));
        SceneFields& f = scene.fields;
        f.SetObject(card, "nameText", TextObject(scene, root, "Name", Top(16.0f, 8.0f, 300.0f, 32.0f), "Pixel Weekly", 24.0f, kWhite));
        f.SetObject(card, "commentText", TextObject(scene, root, "Comment", Top(16.0f, 44.0f, 300.0f, 56.0f), "", 20.0f, kMuted));
        GameObject* score = scene.UIObject("Score", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-48.0f, -40.0f), Vector2f(72.0f, 56.0f)));
        f.SetObject(card, "scoreText", Text(scene, *score, "0", 44.0f, kGold));
        GameObject* top = scene.UIObject("Top Score", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-48.0f, -80.0f), Vector2f(72.0f, 20.0f)));
        Text(scene, *top, "TOP", 16.0f, kGold);
        f.SetObject(card, "topScore", top);
        GameObject* done = scene.UIObject("Done", root, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-24.0f, 26.0f), Vector2f(24.0f, 24.0f)));
        Sprite(scene, *done, "Circle", kGreen);
        f.SetObject(card, "doneMarker", done);
        f.SetObjects(card, "stars", ReviewStars(scene, root, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(110.0f, 26.0f), Vector2f(204.0f, 40.0f))));
        return root;
    }

    // Returns the star scripts from left to right, so a star's index in the list is its place in
    // the row. The row should be at least 200 wide to hold all five.
    std::vector<Object*> ReviewStars(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout)
    {
        GameObject* row = scene.UIObject("Stars", parent, layout);
        std::vector<Object*> stars;
        for (int i = 0; i < 5; ++i)
            stars.push_back(Star(scene, row, i));
        return stars;
    }

    GameObject* CashLogRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* row = scene.Script(*root, GameScript("CashLogRow"));
        SceneFields& f = scene.fields;
        f.SetObject(row, "layoutSize", scene.Script(*root, UIScript("LayoutElement")));
        f.SetObject(row, "canvasGroup", scene.Native<UI::CanvasGroup>(*root));
        // What is seen sits on a child, because a layout group sets the position of its direct
        // children. The slide can be moved inside the row while the root keeps the place, height
        // and fading for the whole entry.
        GameObject* slide = scene.UIObject("Slide", root, RectLayout::Stretch());
        // The row only tells: a tap on the office under it reaches the office.
        f.SetBool(Sprite(scene, *slide, "RoundedRect", kPanel, Widgets::kImageSliced), "m_RaycastTarget", false);
        f.SetObject(row, "slideRect", slide->QueryComponent<UI::RectTransform>());
        // The amount in a column of its own at the left, the label over the
        // rest of the row, whatever its width (the status HUD's rows are
        // narrower than the prefab). A long amount ("-12,3 Mio.") shrinks a
        // little; a long label ("Umzug in die Firmenzentrale") takes a second line.
        RectLayout amountColumn = Left(10.0f, 104.0f, 0.0f);
        // The anchors now span the row's height, so sizeDelta has to be set again: its -4 means 4
        // less than the row, 36 in a row of 40. The column runs from 10 to 114 and the label
        // starts at 124.
        amountColumn.anchorMin = Vector2f(0.0f, 0.0f);
        amountColumn.anchorMax = Vector2f(0.0f, 1.0f);
        amountColumn.sizeDelta = Vector2f(104.0f, -4.0f);
        MonoBehaviour* amount = TextObject(scene, slide, "Amount", amountColumn, "-1.2K", 20.0f, kGold, Widgets::kAlignRightMiddle);
        f.SetBool(amount, "autoFit", true);
        f.SetNumber(amount, "autoFitMin", 18.0);
        f.SetNumber(amount, "autoFitMax", 20.0);
        MonoBehaviour* label = TextObject(scene, slide, "Entry Label", RectLayout::Stretch(124.0f, 2.0f, 10.0f, 2.0f), "Rent", 18.0f, kMuted);
        f.SetBool(label, "wrap", true);
        f.SetObject(row, "amountText", amount);
        f.SetObject(row, "labelText", label);
        // Equal to the height of 40 that PlanChartPrefabs gives this prefab; change the two
        // together.
        f.SetNumber(row, "fullHeight", 40);
        f.SetNumber(row, "slideFactor", 1);
        f.SetColor(row, "positiveColour", kGreen);
        f.SetColor(row, "negativeColour", VezozEngine::Color(1.0f, 0.35f, 0.3f, 1.0f));
        return root;
    }

    // Each table row pairs a stored path with its builder, the root's name and the root's size.
    // The builders place many parts by fixed numbers, so a new size here needs a look at those
    // too: the board's 480, for instance, is also the width of its cards. The result and any error
    // text come from PlanPrefabs.
    bool PlanChartPrefabs(Build& build, std::string& error)
    {
        using Widgets::PrefabRow;
        const auto board = [](SceneAuthoring& s, GameObject* p, const RectLayout& l, const char* n) { return SalesBoard(s, p, l, n); };
        const auto chart = [](SceneAuthoring& s, GameObject* p, const RectLayout& l, const char* n) { return PlatformChart(s, p, l, n); };
        const auto focus = [](SceneAuthoring& s, GameObject* p, const RectLayout& l, const char* n) { return FocusSliders(s, p, l, n); };
        const auto review = [](SceneAuthoring& s, GameObject* p, const RectLayout& l, const char* n) { return ReviewCard(s, p, l, n); };
        const auto cash = [](SceneAuthoring& s, GameObject* p, const RectLayout& l, const char* n) { return CashLogRow(s, p, l, n); };
        const PrefabRow rows[] = {
            {kSalesBoardPath, board, "Sales Board", Vector2f(480.0f, 400.0f)},
            {kPlatformChartPath, chart, "Platform Chart", Vector2f(140.0f, 56.0f)},
            {kFocusSlidersPath, focus, "Focus Sliders", Vector2f(kFocusSlidersWidth, kFocusSlidersHeight)},
            {kReviewCardPath, review, "Review Card", Vector2f(420.0f, 160.0f)},
            {kCashLogRowPath, cash, "Cash Log Row", Vector2f(480.0f, 40.0f)},
        };
        return Widgets::PlanPrefabs(build, rows, error);
    }
}
