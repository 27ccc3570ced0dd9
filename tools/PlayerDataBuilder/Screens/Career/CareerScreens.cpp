#include "tools/PlayerDataBuilder/Screens/Career/CareerScreens.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Career
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kInset(0.18f, 0.22f, 0.28f, 1.0f);

        void StoreHidden(SceneAuthoring& scene, GameObject* object) { scene.build().storedInactive.push_back(object); }

        constexpr float kStandWidth = 180.0f;
        constexpr float kMainHallWidth = 580.0f;
        const VezozEngine::Color kPictureColour(1.0f, 1.0f, 1.0f, 1.0f);

        // A picture of the show drawn in its own colours ("event_hall",
        // "event_stand_<tier>"), filling its object; it takes no taps.
        void ShowPicture(SceneAuthoring& scene, GameObject* parent, const char* name, const std::string& art)
        {
            GameObject* picture = scene.UIObject(name, parent, RectLayout::Stretch());
            scene.fields.SetBool(Widgets::Sprite(scene, *picture, art.c_str(), kPictureColour), "m_RaycastTarget", false);
        }

        // The card every one of these screens stands on, over the shade.
        GameObject* Card(SceneAuthoring& scene, GameObject* object, float width, float height)
        {
            Shade(scene, object);
            GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, width, height));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            return card;
        }

        MonoBehaviour* Heading(SceneAuthoring& scene, GameObject* card, const char* name, float width, const char* text)
        {
            MonoBehaviour* mesh = nullptr;
            Label(scene, card, name, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -44.0f), Vector2f(width, 56.0f)), text, 34.0f, kHeading, &mesh);
            return mesh;
        }

        // A rolling number: its digits are copies of the hidden digit, each
        // with the three overlays a roll squashes in and out.
        MonoBehaviour* RollingCounter(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, int digits, float digitWidth,
                                      float size)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            Widgets::Sprite(scene, *root, "RoundedRect", kInset, Widgets::kImageSliced);
            GameObject* row = scene.UIObject("Digits", root, RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f));
            MonoBehaviour* layoutGroup = scene.Script(*row, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetBool(layoutGroup, "m_ChildForceExpandWidth", false);
            scene.fields.SetBool(layoutGroup, "m_ChildControlWidth", false);
            GameObject* digit = scene.UIObject("Digit", root, Box(0.0f, 0.0f, digitWidth, size * 1.2f));
            MonoBehaviour* main = nullptr;
            Label(scene, digit, "Main", RectLayout::Stretch(), "0", size, kBody, &main);
            // Each overlay stands on a plate of the counter's own colour, so
            // that a rolling digit shows one value, never two on top of each
            // other; the old value's back is drawn first, under the two that move.
            const auto overlay = [&](const char* overlayName) {
                GameObject* o = scene.UIObject(overlayName, digit, RectLayout::Stretch());
                Widgets::Sprite(scene, *o, "RoundedRect", kInset, Widgets::kImageSliced);
                MonoBehaviour* text = nullptr;
                Label(scene, o, "Text", RectLayout::Stretch(), "0", size, kBody, &text);
                StoreHidden(scene, o);
                return std::pair<GameObject*, MonoBehaviour*>{o, text};
            };
            const auto [back, backText] = overlay("Back");
            const auto [outgoing, outgoingText] = overlay("Outgoing");
            const auto [incoming, incomingText] = overlay("Incoming");
            MonoBehaviour* rolling = scene.Script(*digit, GameScript("RollingDigit"));
            scene.fields.SetObject(rolling, "mainText", main);
            scene.fields.SetObject(rolling, "outgoingOverlay", outgoing->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(rolling, "incomingOverlay", incoming->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(rolling, "backOverlay", back->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(rolling, "outgoingText", outgoingText);
            scene.fields.SetObject(rolling, "incomingText", incomingText);
            scene.fields.SetObject(rolling, "backText", backText);
            StoreHidden(scene, digit);
            MonoBehaviour* number = scene.Script(*root, GameScript("RollingNumber"));
            scene.fields.SetNumber(number, "digitCount", digits);
            scene.fields.SetText(number, "initialText", "0");
            scene.fields.SetObject(number, "digitPrefab", rolling);
            scene.fields.SetObject(number, "digitParent", row->QueryComponent<UI::RectTransform>());
            return number;
        }

        void PlanBooking(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Yearly Event Booking", canvas, RectLayout::Stretch());
            // Wide enough for a stand's description on one line in either language.
            GameObject* card = Card(scene, object, 1120.0f, 680.0f);
            MonoBehaviour* title = Heading(scene, card, "Title", 1040.0f, "");
            GameObject* offers = scene.UIObject("Offers", card, RectLayout::Stretch(40.0f, 110.0f, 40.0f, 110.0f));
            MonoBehaviour* column = scene.Script(*offers, UIScript("VerticalLayoutGroup"));
            scene.fields.SetNumber(column, "m_Spacing", 10.0);
            scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
            scene.fields.SetBool(column, "m_ChildControlHeight", false);

            // One stand: its name and price on the first line, what it brings below.
            GameObject* offer = scene.UIObject("Offer Template", card, Box(0.0f, 0.0f, 1040.0f, 100.0f));
            Widgets::Sprite(scene, *offer, "RoundedRect", kInset, Widgets::kImageSliced);
            MonoBehaviour* button = Widgets::ButtonObject(scene, offer, "RowButton", RectLayout::Stretch(), nullptr, nullptr);
            MonoBehaviour* name = nullptr;
            Label(scene, offer, "Name", RectLayout::Stretch(20.0f, 46.0f, 220.0f, 8.0f), "", 26.0f, kHeading, &name, Widgets::kAlignLeftMiddle);
            MonoBehaviour* price = nullptr;
            Label(scene, offer, "Price", RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-110.0f, -24.0f), Vector2f(200.0f, 36.0f)), "", 24.0f, kBody, &price);
            MonoBehaviour* description = nullptr;
            Label(scene, offer, "Description", RectLayout::Stretch(20.0f, 4.0f, 20.0f, 48.0f), "", 18.0f, kMuted, &description, Widgets::kAlignLeftMiddle);
            // A longer one takes a second line.
            scene.fields.SetBool(description, "wrap", true);
            // The texts lie over the row's button: a tap on them is the button's.
            for (MonoBehaviour* text : {name, price, description})
                scene.fields.SetBool(text, "m_RaycastTarget", false);
            MonoBehaviour* view = scene.Script(*offer, GameScript("EventOfferView"));
            scene.fields.SetObject(view, "button", button);
            scene.fields.SetObject(view, "nameText", name);
            scene.fields.SetObject(view, "descriptionText", description);
            scene.fields.SetObject(view, "priceText", price);
            StoreHidden(scene, offer);

            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 60.0f), Vector2f(280.0f, 72.0f)), "ConfirmButton",
                                                  "Book");
            MonoBehaviour* panel = Panel(scene, *object, "YearlyEventBookingPanel");
            scene.fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            scene.fields.SetObject(panel, "contentRoot", offers->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(panel, "titleText", title);
            scene.fields.SetObject(panel, "offerPrefab", view);
            StoreHidden(scene, object);
        }

        void PlanResult(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Yearly Event Result", canvas, RectLayout::Stretch());
            GameObject* card = Card(scene, object, 1160.0f, 660.0f);
            MonoBehaviour* figure = RollingCounter(scene, card, "Figure", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -60.0f), Vector2f(460.0f, 76.0f)), 9,
                                                   46.0f, 48.0f);

            // What the visitors made of the stand: the panel's header, under the figure.
            GameObject* description = scene.UIObject("Description", card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -146.0f), Vector2f(1040.0f, 36.0f)));
            MonoBehaviour* descriptionText = nullptr;
            Label(scene, description, "Text", RectLayout::Stretch(), "", 24.0f, kBody, &descriptionText);
            scene.fields.SetBool(descriptionText, "autoFit", true);
            scene.fields.SetNumber(descriptionText, "autoFitMin", 18.0);
            scene.fields.SetNumber(descriptionText, "autoFitMax", 24.0);
            scene.fields.SetObject(scene.Script(*description, GameScript("PanelHeader")), "titleText", descriptionText);
            // The four stands from the smallest to the main hall, in the card's
            // left part beside the gains; the points land inside their areas.
            GameObject* stands = scene.UIObject("Stands", card, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(-240.0f, -20.0f), Vector2f(600.0f, 300.0f)));
            // The show's hall behind the booked stand: its floor, the back
            // wall over the stands' row and the show's bunting along it.
            ShowPicture(scene, stands, "Hall", "event_hall");
            std::vector<Object*> tiers;
            for (int i = 0; i < 4; ++i)
            {
                const std::string name = "Stand" + std::to_string(i);
                // In front of the hall's back wall: the three stands side by side, the main hall across them.
                const float width = i == 3 ? kMainHallWidth : kStandWidth;
                const RectLayout layout = i == 3 ? RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 30.0f), Vector2f(width, 170.0f))
                                                 : RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(-200.0f + 200.0f * i, -70.0f), Vector2f(width, 170.0f));
                GameObject* stand = scene.UIObject(name.c_str(), stands, layout);
                ShowPicture(scene, stand, "Picture", "event_stand_" + std::to_string(i + 1));
                GameObject* area = scene.UIObject("Area", stand, RectLayout::Stretch(10.0f, 10.0f, 10.0f, 40.0f));
                GameObject* points = scene.UIObject("Points", stand, RectLayout::Stretch());
                MonoBehaviour* tier = scene.Script(*stand, GameScript("EventTierWidget"));
                scene.fields.SetObject(tier, "area", area->QueryComponent<UI::RectTransform>());
                scene.fields.SetObject(tier, "pointContainer", points->QueryComponent<UI::RectTransform>());
                scene.fields.SetNumber(tier, "pointScale", i == 3 ? 1.0 : 0.8);
                scene.fields.SetNumber(tier, "sideThreshold", width * 0.15);
                tiers.push_back(tier);
            }
            // The stream's points are the visitors, seen from behind as they face the stand.
            GameObject* point = scene.UIObject("Point", card, Box(0.0f, 0.0f, 26.0f, 26.0f));
            MonoBehaviour* pointImage = Widgets::Sprite(scene, *point, "silhouette_first", kHeading);
            scene.fields.SetBool(pointImage, "m_RaycastTarget", false);
            StoreHidden(scene, point);
            std::vector<Object*> visitors;
            for (const char* look : {"silhouette_first", "silhouette_second"})
                visitors.push_back(GeneratedArt::FindSprite(scene.build(), look));

            GameObject* gains = scene.UIObject("Gains", card, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-60.0f, -10.0f), Vector2f(380.0f, 300.0f)));
            std::vector<Object*> rows;
            for (int i = 0; i < 3; ++i)
            {
                const std::string name = "Gain" + std::to_string(i);
                GameObject* row = scene.UIObject(name.c_str(), gains, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -50.0f - 96.0f * i), Vector2f(380.0f, 84.0f)));
                Widgets::Sprite(scene, *row, "RoundedRect", kInset, Widgets::kImageSliced);
                MonoBehaviour* label = nullptr;
                Label(scene, row, "Label", RectLayout::Stretch(16.0f, 44.0f, 16.0f, 6.0f), "", 20.0f, kMuted, &label, Widgets::kAlignLeftMiddle);
                MonoBehaviour* value = nullptr;
                Label(scene, row, "Value", RectLayout::Stretch(16.0f, 6.0f, 16.0f, 36.0f), "", 30.0f, kHeading, &value, Widgets::kAlignLeftMiddle);
                MonoBehaviour* widget = scene.Script(*row, GameScript("GainRowWidget"));
                scene.fields.SetObject(widget, "labelText", label);
                scene.fields.SetObject(widget, "valueText", value);
                StoreHidden(scene, row);
                rows.push_back(widget);
            }
            StoreHidden(scene, gains);
            GameObject* next = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 52.0f), Vector2f(280.0f, 68.0f)), "ContinueButton",
                                               "Continue");

            MonoBehaviour* panel = Panel(scene, *object, "YearlyEventResultPanel");
            scene.fields.SetObject(panel, "continueButton", ButtonWidgetOf(scene, next));
            scene.fields.SetObject(panel, "figureCounter", figure);
            scene.fields.SetObject(panel, "gainsArea", gains);
            scene.fields.SetObjects(panel, "gainRows", rows);
            scene.fields.SetObject(panel, "pointTemplate", pointImage);
            for (const char* list : {"centreSprites", "sideSpritesA", "sideSpritesB"})
                scene.fields.SetObjects(panel, list, visitors);
            scene.fields.SetObjects(panel, "tierWidgets", tiers);
            StoreHidden(scene, object);
        }

        void PlanFinalScore(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Final Score", canvas, RectLayout::Stretch());
            GameObject* card = Card(scene, object, 1160.0f, 940.0f);
            MonoBehaviour* company = Heading(scene, card, "Company", 1000.0f, "");
            // Every line of a long career in two columns of twelve, over the
            // score and the continue button along the card's foot.
            GameObject* lines = scene.UIObject("Lines", card, RectLayout::Stretch(40.0f, 100.0f, 40.0f, 100.0f));
            MonoBehaviour* grid = scene.Script(*lines, UIScript("GridLayoutGroup"));
            scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(535.0f, 56.0f));
            scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(10.0f, 5.0f));
            GameObject* line = scene.UIObject("Line Template", card, Box(0.0f, 0.0f, 535.0f, 56.0f));
            Widgets::Sprite(scene, *line, "RoundedRect", kInset, Widgets::kImageSliced);
            MonoBehaviour* lineText = nullptr;
            Label(scene, line, "Text", RectLayout::Stretch(10.0f, 2.0f, 10.0f, 2.0f), "", 18.0f, kBody, &lineText, Widgets::kAlignLeftMiddle);
            // The panel writes a line's text through the header below the row.
            scene.fields.SetObject(scene.Script(*line, GameScript("PanelHeader")), "titleText", lineText);
            StoreHidden(scene, line);
            // Each line first shows large in the middle of the card, then flies into the list.
            GameObject* flying = scene.UIObject("Flying Line", card, Box(0.0f, 0.0f, 620.0f, 110.0f));
            Widgets::Sprite(scene, *flying, "RoundedRect", kInset, Widgets::kImageSliced);
            MonoBehaviour* flyingText = nullptr;
            Label(scene, flying, "Text", RectLayout::Stretch(16.0f, 4.0f, 176.0f, 4.0f), "", 30.0f, kHeading, &flyingText);
            scene.fields.SetObject(scene.Script(*flying, GameScript("PanelHeader")), "titleText", flyingText);
            // The line's points count up beside its text.
            MonoBehaviour* flyingPoints = nullptr;
            Label(scene, flying, "Points", RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-88.0f, 0.0f), Vector2f(160.0f, 60.0f)), "", 30.0f, kHeading,
                  &flyingPoints, Widgets::kAlignRightMiddle);
            StoreHidden(scene, flying);
            MonoBehaviour* caption = nullptr;
            Label(scene, card, "Score Caption", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(40.0f, 16.0f), Vector2f(140.0f, 70.0f)), "Score", 26.0f, kMuted,
                  &caption, Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, caption, "caption_final_score_score");
            MonoBehaviour* score = RollingCounter(scene, card, "Score", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(190.0f, 16.0f), Vector2f(340.0f, 70.0f)), 8,
                                                  38.0f, 40.0f);
            GameObject* next = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 18.0f), Vector2f(280.0f, 66.0f)), "ContinueButton",
                                               "Continue");

            MonoBehaviour* panel = Panel(scene, *object, "FinalScorePanel");
            scene.fields.SetObject(panel, "companyNameText", company);
            scene.fields.SetObject(panel, "continueButton", ButtonWidgetOf(scene, next));
            scene.fields.SetObject(panel, "linesParent", lines->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(panel, "lineTemplate", line);
            scene.fields.SetObject(panel, "flyingLine", flying);
            scene.fields.SetObject(panel, "flyingPoints", flyingPoints);
            scene.fields.SetObject(panel, "scoreCounter", score);
            StoreHidden(scene, object);
        }

        void PlanEndDialog(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Game End Dialog", canvas, RectLayout::Stretch());
            GameObject* card = Card(scene, object, 960.0f, 600.0f);
            MonoBehaviour* header = Heading(scene, card, "Header", 860.0f, "");
            MonoBehaviour* bodyText = nullptr;
            GameObject* body = Label(scene, card, "Body", RectLayout::Stretch(56.0f, 130.0f, 56.0f, 96.0f), "", 24.0f, kBody, &bodyText, Widgets::kAlignLeftMiddle);
            scene.fields.SetBool(bodyText, "wrap", true);
            MonoBehaviour* typewriter = scene.Script(*body, GameScript("TypewriterText"));
            GameObject* primary = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(160.0f, 60.0f), Vector2f(280.0f, 68.0f)), "PrimaryButton",
                                                  "Next");
            GameObject* secondary = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-160.0f, 60.0f), Vector2f(280.0f, 68.0f)),
                                                    "SecondaryButton", "Title");
            MonoBehaviour* panel = Panel(scene, *object, "GameEndDialog");
            scene.fields.SetObject(panel, "headerText", header);
            scene.fields.SetObject(panel, "primaryButton", ButtonWidgetOf(scene, primary));
            scene.fields.SetObject(panel, "secondaryButton", ButtonWidgetOf(scene, secondary));
            scene.fields.SetObject(panel, "bodyTypewriter", typewriter);
            StoreHidden(scene, object);
        }

        void PlanStaffList(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Staff List", canvas, RectLayout::Stretch());
            GameObject* card = Card(scene, object, 1200.0f, 640.0f);
            LocalizedCaption(scene, Heading(scene, card, "Title", 800.0f, "Staff"), "caption_staff_list_title");
            GameObject* close = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-60.0f, -44.0f), Vector2f(80.0f, 56.0f)), "CloseButton",
                                                "X");
            GameObject* members = scene.UIObject("Members", card, RectLayout::Stretch(24.0f, 24.0f, 24.0f, 100.0f));
            MonoBehaviour* grid = scene.Script(*members, UIScript("GridLayoutGroup"));
            scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(372.0f, 244.0f));
            scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(14.0f, 14.0f));
            GameObject* member = scene.UIObject("Member Template", card, Box(0.0f, 0.0f, 372.0f, 244.0f));
            MonoBehaviour* button = Widgets::ButtonObject(scene, member, "RowButton", RectLayout::Stretch(), nullptr, nullptr);
            MonoBehaviour* row = scene.Script(*member, GameScript("StaffEntryView"));
            scene.fields.SetObject(row, "button", button);
            scene.fields.SetObject(row, "card", Widgets::StaffCardWidget(scene, member, RectLayout::Stretch(), "Staff Card"));
            StoreHidden(scene, member);
            MonoBehaviour* panel = Panel(scene, *object, "StaffListPanel");
            scene.fields.SetObject(panel, "closeButton", ButtonWidgetOf(scene, close));
            scene.fields.SetObject(panel, "itemPrefab", row);
            scene.fields.SetObject(panel, "listParent", members->QueryComponent<UI::RectTransform>());
            StoreHidden(scene, object);
        }

        // A research tab's icon: its inset from the tab's left edge, and its
        // size and the name's type in a wide tab and in a narrow one (the
        // research choice's ten).
        constexpr float kTabIconInset = 6.0f;
        constexpr float kWideTab = 160.0f;
        // The research lists' sections side by side in their strip.
        constexpr float kSectionWidth = 460.0f;
        constexpr float kSectionSpacing = 30.0f;
        // The research panels' title over their tabs: the band it adds to
        // the card, and the title's top below the card's.
        constexpr float kTitleBand = 70.0f;
        constexpr float kTitleTop = 28.0f;
        // The staff research's tabs stood lower already, beside the member's card.
        constexpr float kStaffTitleBand = 40.0f;
        // The tabs' top below their page's.
        constexpr float kTabsTop = 40.0f;

        // The game's sprites by id: the genres', topics' and platforms' glyphs
        // and the glyphs the office shows. The sprites answer by their own
        // names too. (The research categories' and the staff action groups'
        // glyphs are the settings', by their values.)
        void PlanAssetLookup(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Asset Lookup", canvas, RectLayout::Stretch());
            MonoBehaviour* lookup = scene.Script(*object, GameScript("GameAssetLookup"));
            std::vector<std::pair<std::string, std::string>> table;
            // The points rising over the labs' workers: a game pad for the
            // units of the studio's own platforms, a gear for a lab's
            // project, the display's point star for research.
            table.push_back({"icon_points_lab", "kind_icon_game"});
            table.push_back({"icon_points_lab_b", "kind_icon_engine"});
            table.push_back({"icon_points_research", "icon_points"});
            // The staff's points rising over them, each with the glyph of
            // the display's counter it flies to; the skill gains with the
            // point star.
            table.push_back({"bubble_tech", "kind_icon_engine"});
            table.push_back({"bubble_design", "icon_points"});
            table.push_back({"bubble_bug", "kind_icon_contract"});
            table.push_back({"bubble_other", "kind_icon_game"});
            table.push_back({"bubble_skill", "icon_points"});
            // The genres', topics' and platforms' glyphs, each under its own
            // name: the genre and topic rows ask by id key, the platform rows
            // by the icon name the catalogue gives, the office bubbles by
            // their symbols' graphic names.
            // The creation panel asks for a genre's and a topic's glyph by
            // the bare id, the achievement views for a medal by the
            // achievement's id.
            for (const GeneratedArt::Shape& shape : GeneratedArt::Icons())
            {
                const std::string name = shape.name;
                if (name.rfind("genre_icon_", 0) == 0 || name.rfind("topic_icon_", 0) == 0 || name.rfind("platform_", 0) == 0 ||
                    name.rfind("symbol_", 0) == 0 || name.rfind("research_icon_", 0) == 0 || name.rfind("feature_icon_", 0) == 0 ||
                    name.rfind("stat_icon_", 0) == 0 || name.rfind("notification_type_", 0) == 0)
                    table.push_back({name, name});
                for (const char* prefix : {"genre_icon_", "topic_icon_", "achievement_icon_"})
                    if (name.rfind(prefix, 0) == 0)
                        table.push_back({name.substr(std::string(prefix).size()), name});
            }
            // The staff's faces by look, at rest and busy.
            for (const bool busy : {false, true})
                for (int32_t look = 0; look < GeneratedArt::kFaceLooks; ++look)
                    table.push_back({GeneratedArt::FaceName(look, busy), GeneratedArt::FaceName(look, busy)});
            std::vector<std::string> ids;
            std::vector<Object*> sprites;
            for (const auto& [id, glyph] : table)
            {
                ids.push_back(id);
                sprites.push_back(GeneratedArt::FindSprite(scene.build(), glyph.c_str()));
            }
            scene.fields.SetTexts(lookup, "ids", ids);
            scene.fields.SetObjects(lookup, "sprites", sprites);
            scene.fields.SetObject(lookup, "defaultSpriteA", GeneratedArt::FindSprite(scene.build(), "Circle"));
            scene.fields.SetObject(lookup, "defaultSpriteB", GeneratedArt::FindSprite(scene.build(), "RoundedRect"));
        }

        // What both research panels share: a strip of sections that scrolls
        // sideways (one per category or kind) with a tab for each, the section
        // and row templates, and the confirm button.
        MonoBehaviour* ResearchList(SceneAuthoring& scene, GameObject& object, GameObject* card, GameObject* page, const char* className, int tabCount,
                                    float tabWidth, const RectLayout& stripLayout, float stripWidth, const char* confirmCaption, bool staffActions,
                                    MonoBehaviour** entryView = nullptr, float sectionHeight = 400.0f, int tabsInRow = 0)
        {
            // Many tabs go in rows, so that each keeps the width its name needs.
            if (tabsInRow <= 0)
                tabsInRow = tabCount;
            const int tabRows = (tabCount + tabsInRow - 1) / tabsInRow;
            constexpr float kTabRowStep = 60.0f;
            GameObject* strip = scene.UIObject("Strip", page, stripLayout);
            // Sections beyond the strip's edge scroll into view, clipped at it.
            scene.Script(*strip, UIScript("RectMask2D"));
            MonoBehaviour* scroll = scene.Script(*strip, UIScript("ScrollRect"));
            GameObject* content = scene.UIObject("Content", strip, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)));
            MonoBehaviour* row = scene.Script(*content, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetNumber(row, "m_Spacing", kSectionSpacing);
            scene.fields.SetBool(row, "m_ChildForceExpandWidth", false);
            scene.fields.SetBool(row, "m_ChildControlWidth", false);
            // Each section keeps its height and stacks its header and rows
            // from its top.
            scene.fields.SetBool(row, "m_ChildForceExpandHeight", false);
            scene.fields.SetBool(row, "m_ChildControlHeight", false);
            // The row is as wide as its sections, so that the strip can scroll
            // to its last one (a jump's end is clamped to the row's width).
            MonoBehaviour* fitter = scene.Script(*content, UIScript("ContentSizeFitter"));
            scene.fields.SetEnum(fitter, "m_HorizontalFit", 2);
            scene.fields.SetObject(scroll, "m_Content", content->QueryComponent<UI::RectTransform>());
            scene.fields.SetBool(scroll, "m_Vertical", false);
            const float tabsHeight = 64.0f + kTabRowStep * (float)(tabRows - 1);
            GameObject* tabs =
                scene.UIObject("Tabs", page, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -kTabsTop), Vector2f(tabWidth * tabsInRow, tabsHeight)));
            const bool wide = tabWidth >= kWideTab;
            const float kTabIcon = wide ? 28.0f : 20.0f;
            const double tabType = wide ? 18.0 : 15.0;
            for (int i = 0; i < tabCount; ++i)
            {
                const std::string name = "Tab" + std::to_string(i);
                const float x = tabWidth * (float)(i % tabsInRow) + 4.0f, y = -4.0f - kTabRowStep * (float)(i / tabsInRow);
                GameObject* tab = Widgets::SectionTab(scene, tabs, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, y), Vector2f(tabWidth - 8.0f, 56.0f)),
                                                      name.c_str());
                // The tab takes its section's icon and name when the list is
                // built: the icon at its left, the name beside it in small
                // type over two lines, so that the longest name ("Artificial
                // Intelligence") keeps within its tab.
                GameObject* icon = scene.UIObject("Icon", tab, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(kTabIconInset, 0.0f), Vector2f(kTabIcon, kTabIcon)));
                MonoBehaviour* image = Widgets::Sprite(scene, *icon, "Circle", kHeading);
                scene.fields.SetBool(image, "m_RaycastTarget", false);
                StoreHidden(scene, icon);
                scene.fields.SetObject(ScriptOn(scene, tab, "ListSectionTab"), "icon", image);
                if (MonoBehaviour* caption = CaptionOf(scene, tab))
                {
                    scene.fields.SetText(caption, "text", "");
                    scene.fields.SetNumber(caption, "fontSize", tabType);
                    scene.fields.SetNumber(caption, "baseFontSize", tabType);
                    scene.fields.SetBool(caption, "wrap", true);
                    if (UI::RectTransform* rect = caption->GetGameObjectPtr()->QueryComponent<UI::RectTransform>())
                    {
                        // Stretched over the tab right of the icon.
                        const float left = kTabIconInset + kTabIcon + 2.0f, right = 2.0f;
                        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
                        rect->SetAnchorMax(Vector2f(1.0f, 1.0f));
                        rect->SetAnchoredPosition(Vector2f((left - right) * 0.5f, 0.0f));
                        rect->SetSizeDelta(Vector2f(-(left + right), 0.0f));
                    }
                }
            }
            GameObject* start = scene.UIObject("Start", content, Box(0.0f, 0.0f, 20.0f, 400.0f));
            // The strip brings a section's middle to its own: a section as tall
            // as the strip starts at its top.
            // A tab's jump brings the section's pivot, its left edge, to the
            // strip's left edge and then on by the strip's width in layout
            // units (clamped to the row's ends): those units are set so that
            // the width is where the strip's last whole section begins, and
            // the section jumped to stands there, whole.
            RectLayout sectionLayout = Box(0.0f, 0.0f, kSectionWidth, sectionHeight);
            sectionLayout.pivot = Vector2f(0.0f, 0.5f);
            GameObject* section = Widgets::SectionTemplate(scene, page, sectionLayout, "Section");
            MonoBehaviour* column = scene.Script(*section, UIScript("VerticalLayoutGroup"));
            scene.fields.SetNumber(column, "m_Spacing", 8.0);
            scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
            scene.fields.SetBool(column, "m_ChildControlHeight", false);
            scene.fields.SetBool(column, "m_ChildForceExpandWidth", false);
            scene.fields.SetBool(column, "m_ChildControlWidth", false);
            StoreHidden(scene, section);
            // The research choice's rows show what a research costs; the staff
            // research's the member's actions with what each asks of him.
            GameObject* entry = staffActions ? Rows::StaffActionRow(scene, page, Box(0.0f, 0.0f, 440.0f, 88.0f), "Research Entry")
                                             : Rows::ResearchRow(scene, page, Box(0.0f, 0.0f, 440.0f, 64.0f), "Research Entry");
            StoreHidden(scene, entry);
            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 52.0f), Vector2f(300.0f, 68.0f)),
                                                  "ConfirmButton", confirmCaption);
            MonoBehaviour* panel = Panel(scene, object, className);
            scene.fields.SetObject(panel, "scrollView", scroll);
            const float sectionStep = kSectionWidth + kSectionSpacing;
            const float wholeSections = std::floor((stripWidth + kSectionSpacing) / sectionStep);
            // (Half a unit over, as the width in units is floored.)
            scene.fields.SetNumber(panel, "scaleFactor", ((wholeSections - 1.0f) * sectionStep + 0.5f) / stripWidth);
            scene.fields.SetObject(panel, "content", content->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(panel, "startPanel", start);
            scene.fields.SetObject(panel, "tabRoot", tabs->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(panel, "sectionTemplate", ScriptOn(scene, section, "ListSectionView"));
            MonoBehaviour* view = ScriptOn(scene, entry, staffActions ? "StaffActionEntryView" : "ResearchEntryView");
            scene.fields.SetObject(panel, "entryPrefab", view);
            if (entryView)
                *entryView = view;
            scene.fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            return panel;
        }

        void PlanResearchChoice(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Research Choice", canvas, RectLayout::Stretch());
            // Wide enough for three whole sections side by side; the others
            // scroll in.
            GameObject* card = Card(scene, object, 1480.0f, 720.0f + kTitleBand);
            // The home page holds the category sections under the panel's
            // title; the topic page is where the topic to research is picked.
            GameObject* home = scene.UIObject("HomePage", card, RectLayout::Stretch(0.0f, 0.0f, 0.0f, kTitleBand));
            // The title goes with the home page: the topic page shows its own in the header.
            MonoBehaviour* title = nullptr;
            Label(scene, home, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, kTitleBand - kTitleTop), Vector2f(1400.0f, 56.0f)),
                  "What shall we research next?", 34.0f, kHeading, &title);
            LocalizedCaption(scene, title, "caption_research_choice_title");
            // Below the header that shows with it, above the confirm button.
            GameObject* topics = scene.UIObject("TopicPage", card, RectLayout::Stretch(20.0f, 124.0f, 20.0f, 112.0f));
            StoreHidden(scene, topics);
            // The topics to research: the fresh ones, picked for this panel.
            GameObject* topicList = ScrollingColumn(scene, topics, RectLayout::Stretch());
            MonoBehaviour* topicPick = scene.Script(*topics, GameScript("TopicPickPage"));
            scene.fields.SetBool(topicPick, "researchMode", true);
            GameObject* topicRow = Rows::TopicRow(scene, topics, Box(0.0f, 0.0f, 420.0f, 72.0f), "Topic Entry");
            StoreHidden(scene, topicRow);
            scene.fields.SetObject(topicPick, "entryPrefab", ScriptOn(scene, topicRow, "TopicEntryView"));
            scene.fields.SetObject(topicPick, "container", topicList->QueryComponent<Transform>());
            // Over the topic page only: its way back home, under the page's own title.
            MonoBehaviour* header = Widgets::PanelHeaderWidget(scene, card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(1400.0f, 64.0f)),
                                                               "Header");
            // The topic page's own title in place of the header's placeholder.
            LocalizedCaption(scene, CaptionOf(scene, header->GetGameObjectPtr()), "caption_research_topic_page");
            // The chosen topic's mark: the panel hangs it on that topic's row.
            GameObject* marker = scene.UIObject("SelectionMarker", topics, Box(0.0f, 0.0f, 24.0f, 24.0f));
            scene.fields.SetBool(Widgets::Sprite(scene, *marker, "CheckMark", kHeading), "m_RaycastTarget", false);
            StoreHidden(scene, marker);
            MonoBehaviour* panel =
                ResearchList(scene, *object, card, home, "ResearchChoicePanel", 10, 280.0f, RectLayout::Stretch(20.0f, 110.0f, 20.0f, 170.0f), 1480.0f - 40.0f, "Research", false,
                             nullptr, 400.0f, 5);
            // The panel's navigator shows one page at a time, home first.
            MonoBehaviour* homeView = scene.Script(*home, GameScript("SwitchableView"));
            scene.fields.SetBool(homeView, "isDefault", true);
            scene.fields.SetObjects(panel, "pages", {homeView, topicPick});
            scene.fields.SetObject(panel, "header", header);
            scene.fields.SetObject(panel, "selectionMarker", marker);
            StoreHidden(scene, object);
        }

        void PlanStaffResearch(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Staff Research", canvas, RectLayout::Stretch());
            // Tall enough for a kind's five actions (the trainings) under its header.
            GameObject* card = Card(scene, object, 1390.0f, 780.0f + kStaffTitleBand);
            MonoBehaviour* title = nullptr;
            Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -kTitleTop), Vector2f(1300.0f, 56.0f)), "Choose a task", 34.0f,
                  kHeading, &title);
            LocalizedCaption(scene, title, "caption_staff_research_title");
            // The member's card on the left, its top level with the tabs, a
            // page per kind of work beside it under the title: the kinds'
            // tabs over two whole sections.
            MonoBehaviour* member = Widgets::StaffCardWidget(scene, card,
                                                             RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(24.0f, -(24.0f + kStaffTitleBand + kTabsTop)), Vector2f(372.0f, 244.0f)),
                                                             "Member Card");
            GameObject* pages = scene.UIObject("Pages", card, RectLayout::Stretch(410.0f, 0.0f, 30.0f, 24.0f + kStaffTitleBand));
            MonoBehaviour* row = nullptr;
            MonoBehaviour* panel =
                ResearchList(scene, *object, card, pages, "StaffResearchPanel", 5, 186.0f, RectLayout::Stretch(0.0f, 100.0f, 0.0f, 72.0f), 1390.0f - 410.0f - 30.0f, "Start", true, &row,
                             510.0f);
            scene.fields.SetObject(panel, "characterCard", member);
            // An action the member lacks the skill for blinks that skill on his card.
            scene.fields.SetObject(row, "staffCard", member);
            StoreHidden(scene, object);
        }
    }

    bool PlanCareerScreens(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "Career Canvas", 2);
        PlanAssetLookup(scene, canvas);
        PlanBooking(scene, canvas);
        PlanResult(scene, canvas);
        PlanFinalScore(scene, canvas);
        PlanEndDialog(scene, canvas);
        PlanStaffList(scene, canvas);
        PlanResearchChoice(scene, canvas);
        PlanStaffResearch(scene, canvas);
        return scene.ok();
    }
}
