/*
 * Lays out four dialogs of the in-game screen as scene data: founding a company, letting a staff
 * member go, picking a released game and creating a new one. Each public function takes a canvas,
 * builds a shaded card on it, hangs the parts under the card, then puts the panel script on the
 * root and hands it those parts. Parts are bound by field name as text, so a field renamed in a
 * panel script has to be renamed here too. The last step puts the root on the build's
 * `storedInactive` list, so the dialog starts closed.
 */
#include "tools/PlayerDataBuilder/Screens/InGame/SetupScreens.h"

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
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::InGame
{
    using namespace Screens;
    using VezozEngine::Color;

    namespace
    {
        // Tints for the portrait's layers. The hair tint goes on both the back layer and the front
        // hair layer, so one change here keeps the two alike.
        const Color kPortraitCard(0.24f, 0.30f, 0.40f, 1.0f);
        const Color kHair(0.36f, 0.23f, 0.13f, 1.0f);
        const Color kSkin(0.96f, 0.80f, 0.66f, 1.0f);
        const Color kShirt(0.20f, 0.50f, 0.85f, 1.0f);

        // From the parent's top left corner, y downwards.
        RectLayout TopLeft(float x, float y, float width, float height)
        {
            // The anchor is the parent's top left corner and the UI's y axis points up, so y is
            // negated here: a call with y 24 stores -24, which is 24 below the top edge. Callers
            // pass positive distances down.
            return RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, -y), Vector2f(width, height));
        }

        // A dialog's root over the whole canvas: the shade and a card of the
        // size in the middle (the root is written inactive by the caller).
        // With `backdrop`, a transparent tap area over the shade and behind
        // the card takes the taps outside the card (the panel's background
        // button).
        GameObject* ShadedCard(SceneAuthoring& scene, GameObject* canvas, const char* name, float width, float height, GameObject** root,
                               GameObject** backdrop = nullptr)
        {
            *root = scene.UIObject(name, canvas, RectLayout::Stretch());
            // The order of the children is the order of drawing and, reversed, the order of hits:
            // shade first, then the backdrop, then the card. A backdrop made after the card would
            // lie over it and take the taps meant for its buttons.
            Shade(scene, *root);
            // Without `backdrop` no tap area is made, and a tap beside the card meets only the
            // shade. The root, by contrast, is handed back on every call, since the caller needs
            // it for the panel script and for the stored-inactive list.
            if (backdrop != nullptr)
                *backdrop = Widgets::TapArea(scene, *root, RectLayout::Stretch(), "Backdrop");
            GameObject* card = scene.UIObject("Card", *root, Box(0.0f, 0.0f, width, height));
            // The face also stops taps on the card's bare parts: it lies in front of the backdrop,
            // so a near miss beside a button does not count as a tap outside the card.
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            return card;
        }

        // A list whose rows stack from the top at their own heights.
        GameObject* Column(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, double spacing)
        {
            GameObject* list = scene.UIObject("List", parent, layout);
            MonoBehaviour* column = scene.Script(*list, UIScript("VerticalLayoutGroup"));
            scene.fields.SetNumber(column, "m_Spacing", spacing);
            // With expanding on, spare height would be shared out among the rows and a short list
            // would spread down the whole box. With height control on, the group would set the
            // heights itself in place of the ones the rows were laid out with.
            scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
            scene.fields.SetBool(column, "m_ChildControlHeight", false);
            return list;
        }

        // A button whose script marks it selected (the gender choices).
        GameObject* ChoiceButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* caption)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* face = Widgets::Sprite(scene, *root, "RoundedRect", Color(0.16f, 0.19f, 0.25f, 1.0f), Widgets::kImageSliced);
            // The plain button goes on the same object as the widget below, and before it, because
            // a button widget finds its button when it wakes. The face is named as the target
            // graphic so that the button's state tints show on it.
            MonoBehaviour* button = scene.Script(*root, UIScript("Button"));
            scene.fields.SetObject(button, "m_TargetGraphic", face);
            // The marker's left edge is its pivot, so it covers x 28 to 52. The caption starts at
            // 56, which leaves 4 between them; a wider marker needs a larger left inset on the
            // caption too.
            GameObject* marker = scene.UIObject("Marker", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(28.0f, 0.0f), Vector2f(24.0f, 24.0f)));
            Widgets::Sprite(scene, *marker, "Circle", kHeading);
            GameObject* label = scene.UIObject("Text", root, RectLayout::Stretch(56.0f, 0.0f, 8.0f, 0.0f));
            Widgets::Text(scene, *label, caption, 28.0f, kBody);
            MonoBehaviour* selectable = scene.Script(*root, GameScript("SelectableButtonWidget"));
            scene.fields.SetObject(selectable, "selectionMarker", marker);
            return root;
        }

        // A small dialog over the card with its buttons in a column, opened
        // by its button.
        GameObject* ChoiceDialog(SceneAuthoring& scene, GameObject* card, const char* name, const std::vector<std::pair<const char*, const char*>>& buttons)
        {
            // Each button takes 84: 68 of height and a gap of 16. Three buttons give 292, with
            // tops at 28, 112 and 196; the last ends at 264 and leaves 28 below. One button gives
            // 124, runs from 28 to 96 and leaves the same 28. The 40 is the two margins of 28 less
            // the one gap that the last button does not need.
            const float height = 40.0f + 84.0f * (float)buttons.size();
            // Hung on the card itself, in its middle. The caller makes it after the card's other
            // parts, so that it is drawn over them and its buttons get the taps first.
            GameObject* dialog = scene.UIObject(name, card, Box(0.0f, 0.0f, 420.0f, height));
            Widgets::Sprite(scene, *dialog, "RoundedRect", Color(0.09f, 0.11f, 0.15f, 1.0f), Widgets::kImageSliced);
            // Placed by their top edges: 28 above the first and below the last
            // (placed from 62, the last one hung over the dialog's foot).
            for (size_t i = 0; i < buttons.size(); ++i)
                Widgets::Button(scene, dialog, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -28.0f - 84.0f * (float)i), Vector2f(360.0f, 68.0f)),
                                buttons[i].first, buttons[i].second);
            // Stored shown, so that its buttons wake with the panel; the
            // panel hides it when it opens.
            return dialog;
        }

        // The released game's detail row on a light plate (its profit reads
        // in black, a loss in red): the name, the platforms with the first
        // one's icon, the genre and topic icons, the audience badge, the
        // score's whole and fraction over the stars, and the seven figures
        // from one template row.
        MonoBehaviour* ReleasedGameRow(SceneAuthoring& scene, GameObject* parent)
        {
            const Color kPlate(0.93f, 0.91f, 0.86f, 1.0f);
            const Color kInk(0.10f, 0.11f, 0.13f, 1.0f);
            const Color kFaint(0.38f, 0.40f, 0.44f, 1.0f);
            SceneFields& f = scene.fields;
            // The whole row is one button, so a tap anywhere on it picks the game. It is as wide
            // as the picker's list: the card's 840 less 40 on either side is 760.
            GameObject* item = Widgets::Button(scene, parent, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(760.0f, 232.0f)), "GameRow", "");
            MonoBehaviour* view = scene.Script(*item, GameScript("ReleasedGameDetailView"));
            f.SetObject(view, "button", ButtonWidgetOf(scene, item));
            // The plate leaves 2 of the button's own face showing as a rim. It takes no hits, like
            // the other graphics laid on the row, so that a tap falls through to the button behind
            // it.
            GameObject* plate = scene.UIObject("Plate", item, RectLayout::Stretch(2.0f, 2.0f, 2.0f, 2.0f));
            f.SetBool(Widgets::Sprite(scene, *plate, "RoundedRect", kPlate, Widgets::kImageSliced), "m_RaycastTarget", false);
            // Makes one text of the row and binds it to the view's field in the same step. The
            // text is stored empty, so a text whose field name does not match the view's would
            // stay blank.
            const auto text = [&](const char* name, const RectLayout& layout, float size, const Color& colour, const char* field) {
                MonoBehaviour* mesh = nullptr;
                Label(scene, item, name, layout, "", size, colour, &mesh, Widgets::kAlignLeftMiddle);
                f.SetBool(mesh, "m_RaycastTarget", false);
                f.SetObject(view, field, mesh);
                return mesh;
            };
            // Binds the image to the view but returns the object that carries it, because the
            // second genre needs both: its image for the sprite and its object to be switched as a
            // whole.
            const auto icon = [&](const char* name, const RectLayout& layout, const char* field) {
                GameObject* object = scene.UIObject(name, item, layout);
                // The tiles in the plate's ink, so that they stand out of the pale plate.
                MonoBehaviour* image = Widgets::Sprite(scene, *object, "Circle", kInk);
                f.SetBool(image, "m_RaycastTarget", false);
                f.SetObject(view, field, image);
                return object;
            };
            text("Name", TopLeft(16.0f, 10.0f, 370.0f, 34.0f), 24.0f, kInk, "nameText");
            icon("PlatformIcon", TopLeft(16.0f, 50.0f, 30.0f, 30.0f), "platformIcon");
            text("Platforms", TopLeft(54.0f, 48.0f, 330.0f, 34.0f), 18.0f, kFaint, "platformsText");
            icon("GenreIcon", TopLeft(16.0f, 92.0f, 40.0f, 40.0f), "genreIcon");
            // Two bindings in one line: the inner call sets `secondGenreIcon` to the image, the
            // outer one sets `secondGenreObject` to the object around it. The topic icon has a
            // fixed place at 108, so a hidden second genre leaves its space from 62 to 102 empty.
            f.SetObject(view, "secondGenreObject", icon("SecondGenreIcon", TopLeft(62.0f, 92.0f, 40.0f, 40.0f), "secondGenreIcon"));
            icon("TopicIcon", TopLeft(108.0f, 92.0f, 40.0f, 40.0f), "topicIcon");
            GameObject* badge = scene.UIObject("Badge", item, TopLeft(162.0f, 98.0f, 130.0f, 28.0f));
            MonoBehaviour* badgeScript = scene.Script(*badge, GameScript("TagBadge"));
            MonoBehaviour* badgeImage = Widgets::Sprite(scene, *badge, "RoundedRect", Color(1.0f, 1.0f, 1.0f, 1.0f), Widgets::kImageSliced);
            f.SetBool(badgeImage, "m_RaycastTarget", false);
            MonoBehaviour* badgeLabel = nullptr;
            Label(scene, badge, "Label", RectLayout::Stretch(), "", 16.0f, kInk, &badgeLabel);
            f.SetBool(badgeLabel, "m_RaycastTarget", false);
            // The badge script gets its plate and its text apart from each other, and the view
            // gets only the badge script. The plate is stored plain white, so a tint set on it
            // later shows unchanged.
            f.SetObject(badgeScript, "graphic", badgeImage);
            f.SetObject(badgeScript, "label", badgeLabel);
            f.SetObject(view, "badge", badgeScript);
            text("Score", TopLeft(16.0f, 140.0f, 64.0f, 56.0f), 44.0f, kInk, "scoreText");
            text("Fraction", TopLeft(70.0f, 156.0f, 80.0f, 34.0f), 22.0f, kFaint, "fractionText");
            GameObject* stars = scene.UIObject("Stars", item, TopLeft(16.0f, 200.0f, 230.0f, 22.0f));
            // The bar is stored almost without width and has its pivot on its left edge, so when
            // it is widened it grows to the right from the start of the row. Its height of 22
            // equals the `starWidth` set below, which keeps a star as wide as it is high.
            GameObject* bar = scene.UIObject("Bar", stars, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(0.01f, 22.0f)));
            MonoBehaviour* starBar = scene.Script(*stars, GameScript("StarBar"));
            f.SetObject(starBar, "bar", Widgets::Sprite(scene, *bar, "BarFill", kHeading, Widgets::kImageSliced));
            f.SetNumber(starBar, "starWidth", 22);
            f.SetObject(view, "stars", starBar);

            // The figures: the view copies the template row seven times.
            // Each a caption wide enough for the longest ("Units sold" in
            // either language) and its figure right of it.
            GameObject* rows = Column(scene, item, TopLeft(400.0f, 10.0f, 344.0f, 212.0f), 0);
            f.SetObject(view, "rowsContainer", rows->QueryComponent<Transform>());
            // The template lies in the container that its copies go to. The column sets its
            // position, so the one given here only has to be sensible; the size of 344 by 30 does
            // count, as the column leaves heights alone.
            GameObject* figure = scene.UIObject("Figure", rows, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(172.0f, -15.0f), Vector2f(344.0f, 30.0f)));
            MonoBehaviour* kind = scene.Script(*figure, GameScript("KindRow"));
            GameObject* kindIcon = scene.UIObject("Icon", figure, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(24.0f, 24.0f)));
            MonoBehaviour* kindImage = Widgets::Sprite(scene, *kindIcon, "kind_icon_game", kHeading);
            f.SetBool(kindImage, "m_RaycastTarget", false);
            f.SetObject(kind, "icon", kindImage);
            MonoBehaviour* header = nullptr;
            // The header covers x 40 to 220. The value is 120 wide and ends 4 short of the right
            // edge of 344, so it starts at 220: the two boxes meet without overlapping. Widening
            // one means narrowing the other.
            Label(scene, figure, "Header", RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(40.0f, 0.0f), Vector2f(180.0f, 28.0f)), "", 18.0f, kFaint, &header,
                  Widgets::kAlignLeftMiddle);
            MonoBehaviour* value = nullptr;
            Label(scene, figure, "Value", RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-4.0f, 0.0f), Vector2f(120.0f, 28.0f)), "", 19.0f, kInk, &value,
                  Widgets::kAlignRightMiddle);
            f.SetBool(header, "m_RaycastTarget", false);
            f.SetBool(value, "m_RaycastTarget", false);
            f.SetObject(kind, "headerText", header);
            f.SetObject(kind, "valueText", value);
            // Returns the view script, not the row's object, since a picker binds the script as
            // its template. The caller still has to put the object on the stored-inactive list.
            return view;
        }
    }

    // Builds the dialog in two columns: the portrait with its look steps on the left, names and
    // choices on the right. The two small choice dialogs are made after the controls they cover,
    // then the tables of look names and sprites, and last the panel script, which is given the
    // parts by field name.
    void PlanNewCompany(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = nullptr;
        GameObject* card = ShadedCard(scene, canvas, "New Company", 1120.0f, 640.0f, &object);
        MonoBehaviour* title = nullptr;
        Label(scene, card, "Title", TopLeft(40.0f, 24.0f, 1040.0f, 56.0f), "Your new company", 34.0f, kHeading, &title);
        LocalizedCaption(scene, title, "caption_new_company_title");
        // The title's box runs from x 40 to 1080 and shares 40 to 174 with the back button. As it
        // takes no hits, only the button answers there.
        scene.fields.SetBool(title, "m_RaycastTarget", false);
        // The header's button, over the title's row: back to where the panel
        // was opened from (the back key presses it).
        GameObject* back = Widgets::Button(scene, card, TopLeft(24.0f, 20.0f, 150.0f, 60.0f), "BackButton", "Back");

        // The portrait: five layers on one square, the look steps below it.
        GameObject* portrait = scene.UIObject("Portrait", card, TopLeft(60.0f, 100.0f, 320.0f, 320.0f));
        // One row for each image of the portrait, from the rearmost to the front. The struct is
        // local because only the loop below reads it.
        struct Layer
        {
            const char* name;
            const char* sprite;
            Color color;
        };
        // The order counts twice. Later layers are drawn over earlier ones, so the front hair must
        // come after the face; and the panel's image fields are bound by index further down, with
        // 0 as the base and 4 as the front hair. A layer moved or added here needs those bindings
        // and the count of five changed with it.
        const Layer layers[] = {
            {"Base", "portrait_base", kPortraitCard}, {"Back", "portrait_back_0_a", kHair}, {"Body", "portrait_body_0", kShirt},
            {"LookA", "look_a_1", kSkin},             {"LookB", "look_b_1", kHair},
        };
        MonoBehaviour* images[5] = {};
        for (size_t i = 0; i < 5; ++i)
        {
            GameObject* layer = scene.UIObject(layers[i].name, portrait, RectLayout::Stretch());
            images[i] = Widgets::Sprite(scene, *layer, layers[i].sprite, layers[i].color);
        }
        // Returns the button's widget script, which is what the panel's fields take. The parameter
        // `back` only picks the arrow, and inside the lambda it hides the outer `back`, the
        // header's button.
        const auto step = [&](const char* name, float x, float y, bool back) {
            GameObject* button = Widgets::Button(scene, card, TopLeft(x, y, 72.0f, 64.0f), name, back ? "<" : ">");
            return ButtonWidgetOf(scene, button);
        };
        MonoBehaviour* faceLabel = nullptr;
        // Label and arrows together are as wide as the portrait above: the left arrow covers 60 to
        // 132, the label 140 to 300, the right arrow 308 to 380, with gaps of 8. The hair's row
        // repeats this 72 lower.
        Label(scene, card, "Face", TopLeft(140.0f, 436.0f, 160.0f, 64.0f), "Face", 26.0f, kBody, &faceLabel);
        LocalizedCaption(scene, faceLabel, "caption_new_company_face");
        MonoBehaviour* prevA = step("PrevLookA", 60.0f, 436.0f, true);
        MonoBehaviour* nextA = step("NextLookA", 308.0f, 436.0f, false);
        MonoBehaviour* hairLabel = nullptr;
        Label(scene, card, "Hair", TopLeft(140.0f, 508.0f, 160.0f, 64.0f), "Hair", 26.0f, kBody, &hairLabel);
        LocalizedCaption(scene, hairLabel, "caption_new_company_hair");
        MonoBehaviour* prevB = step("PrevLookB", 60.0f, 508.0f, true);
        MonoBehaviour* nextB = step("NextLookB", 308.0f, 508.0f, false);
        GameObject* random = Widgets::Button(scene, card, TopLeft(420.0f, 508.0f, 220.0f, 64.0f), "RandomLook", "Surprise me");
        LocalizedCaption(scene, CaptionOf(scene, random), "caption_new_company_random_look");
        FitCaption(scene, random, 20.0f);

        // The names, the founder's gender, the career's length and the tutorial.
        MonoBehaviour* caption = nullptr;
        // `caption` is used again for the next label: each call overwrites it, so its localized
        // key must be attached before the next label is made.
        Label(scene, card, "Company Label", TopLeft(420.0f, 100.0f, 240.0f, 60.0f), "Company", 26.0f, kMuted, &caption, Widgets::kAlignLeftMiddle);
        LocalizedCaption(scene, caption, "caption_new_company_company");
        GameObject* company = Widgets::TextInput(scene, card, TopLeft(660.0f, 100.0f, 420.0f, 60.0f), "CompanyName");
        Label(scene, card, "Founder Label", TopLeft(420.0f, 176.0f, 240.0f, 60.0f), "Founder", 26.0f, kMuted, &caption, Widgets::kAlignLeftMiddle);
        LocalizedCaption(scene, caption, "caption_new_company_founder");
        GameObject* founder = Widgets::TextInput(scene, card, TopLeft(660.0f, 176.0f, 420.0f, 60.0f), "FounderName");
        GameObject* first = ChoiceButton(scene, card, TopLeft(420.0f, 260.0f, 320.0f, 64.0f), "GenderToggle0", "He");
        GameObject* second = ChoiceButton(scene, card, TopLeft(760.0f, 260.0f, 320.0f, 64.0f), "GenderToggle1", "She");
        LocalizedCaption(scene, CaptionOf(scene, first), "caption_new_company_he");
        LocalizedCaption(scene, CaptionOf(scene, second), "caption_new_company_she");
        GameObject* length = Widgets::Button(scene, card, TopLeft(420.0f, 348.0f, 660.0f, 64.0f), "LengthButton", "");
        GameObject* tutorial = Widgets::Button(scene, card, TopLeft(420.0f, 428.0f, 660.0f, 64.0f), "TutorialButton", "");
        GameObject* start = Widgets::Button(scene, card, TopLeft(760.0f, 556.0f, 320.0f, 64.0f), "StartButton", "Start");
        // These come after the buttons they cover, so they are drawn in front of them. A control
        // added to the card after this point would show through an open dialog and take its taps.
        GameObject* lengthDialog = ChoiceDialog(scene, card, "Length Choices",
                                                {{"ShortChoice", "Short career"}, {"NormalChoice", "Normal career"}, {"LongChoice", "Long career"}});
        GameObject* tutorialDialog = ChoiceDialog(scene, card, "Tutorial Choice", {{"TutorialToggle", "Switch the tutorial"}});

        // The look names the panel asks for, in the atlas's names.
        GameObject* names = scene.UIObject("Look Names", object, RectLayout::Stretch());
        MonoBehaviour* table = scene.Script(*names, GameScript("NameTable"));
        std::vector<std::string> keys, texts;
        // Fills two lists that belong together by index, 24 entries each: the key "look_a_1"
        // stands at the same place as the text "portrait/look_a_1.png". Both lists must grow in
        // the same pass, or names after the gap would point to the wrong picture.
        for (const char* look : {"look_a_", "look_b_"})
            for (int i = 1; i <= 12; ++i)
            {
                keys.push_back(look + std::to_string(i));
                texts.push_back(std::string("portrait/") + look + std::to_string(i) + ".png");
            }
        scene.fields.SetTexts(table, "keys", keys);
        scene.fields.SetTexts(table, "texts", texts);
        std::vector<Object*> sprites;
        // The sprites are looked up in the build by the names the generated art gives them, so the
        // art has to be in the build before this screen is planned.
        for (const GeneratedArt::Shape& layer : GeneratedArt::PortraitLayers())
            sprites.push_back(GeneratedArt::FindSprite(scene.build(), layer.name));

        // After its parts, so that they have woken when it binds them.
        MonoBehaviour* panel = Panel(scene, *object, "NewCompanyPanel");
        SceneFields& fields = scene.fields;
        // This script is not made here but looked up by class name among the build's scene
        // scripts, so the part of the scene that holds it must be planned first.
        fields.SetObject(panel, "assetLookup", FindSceneScript(scene.build(), "GameConfig"));
        fields.SetObject(panel, "lookNames", table);
        fields.SetObject(panel, "prevLookAButton", prevA);
        fields.SetObject(panel, "nextLookAButton", nextA);
        fields.SetObject(panel, "prevLookBButton", prevB);
        fields.SetObject(panel, "nextLookBButton", nextB);
        fields.SetObject(panel, "randomButton", ButtonWidgetOf(scene, random));
        fields.SetObject(panel, "firstGenderToggle", ScriptOn(scene, first, "SelectableButtonWidget"));
        fields.SetObject(panel, "secondGenderToggle", ScriptOn(scene, second, "SelectableButtonWidget"));
        // The indexes follow the `layers` table above: base, back, body, face, front hair.
        fields.SetObject(panel, "baseLayerImage", images[0]);
        fields.SetObject(panel, "backLayerImage", images[1]);
        fields.SetObject(panel, "bodyLayerImage", images[2]);
        fields.SetObject(panel, "lookALayerImage", images[3]);
        fields.SetObject(panel, "lookBLayerImage", images[4]);
        fields.SetObject(panel, "founderNameInput", ScriptOn(scene, founder, "TextInputWidget"));
        fields.SetObject(panel, "companyNameInput", ScriptOn(scene, company, "TextInputWidget"));
        fields.SetObjects(panel, "spriteList", sprites);
        fields.SetObject(panel, "lengthButton", ButtonWidgetOf(scene, length));
        fields.SetObject(panel, "tutorialButton", ButtonWidgetOf(scene, tutorial));
        fields.SetObject(panel, "lengthDialog", lengthDialog);
        fields.SetObject(panel, "tutorialDialog", tutorialDialog);
        fields.SetObject(panel, "extraButton", ButtonWidgetOf(scene, start));
        fields.SetObject(panel, "headerButton", ButtonWidgetOf(scene, back));
        (void)title;
        (void)faceLabel;
        (void)hairLabel;
        // Only the root is put on the list. Its parts keep their own shown state, so they wake
        // together when the root is first switched on, the two choice dialogs among them.
        scene.build().storedInactive.push_back(object);
    }

    // Builds a question with two answers. The question's text is stored empty and bound to the
    // panel; the dialog has no backdrop button, so a tap beside the card presses nothing.
    void PlanStaffDismissal(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = nullptr;
        GameObject* card = ShadedCard(scene, canvas, "Staff Dismissal", 640.0f, 320.0f, &object);
        MonoBehaviour* question = nullptr;
        // Above the buttons, which reach 132 up from the card's foot.
        Label(scene, card, "Question", RectLayout::Stretch(32.0f, 148.0f, 32.0f, 32.0f), "", 28.0f, kBody, &question);
        // The text box is 576 wide and 140 high (320 less 148 below and 32 above). A long question
        // must break into lines to stay inside it.
        scene.fields.SetBool(question, "wrap", true);
        // The two buttons stand 150 either side of the middle and are 260 wide, so they cover -280
        // to -20 and 20 to 280. That leaves 40 between them and 40 to each edge of the card, which
        // is 640 wide.
        GameObject* confirm =
            Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(-150.0f, 60.0f), Vector2f(260.0f, 72.0f)), "ConfirmButton", "Let go");
        GameObject* cancel =
            Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(150.0f, 60.0f), Vector2f(260.0f, 72.0f)), "CancelButton", "Keep");

        MonoBehaviour* panel = Panel(scene, *object, "StaffDismissPanel");
        SceneFields& fields = scene.fields;
        fields.SetObject(panel, "questionText", question);
        fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
        fields.SetObject(panel, "cancelButton", ButtonWidgetOf(scene, cancel));
        scene.build().storedInactive.push_back(object);
    }

    // Builds a scrolling list that is stored empty, together with two hidden templates for its
    // entries. The field called `confirmButton` is bound to the button captioned "Back".
    void PlanGamePicker(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = nullptr;
        GameObject* card = ShadedCard(scene, canvas, "Game Picker", 840.0f, 640.0f, &object);
        MonoBehaviour* title = nullptr;
        Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(760.0f, 56.0f)), "", 30.0f, kHeading, &title);
        // The rows are tall: the page scrolls, and it ends above the back
        // button (48 to 112 from the card's foot) with a gap between.
        GameObject* list = ScrollingColumn(scene, card, RectLayout::Stretch(40.0f, 128.0f, 40.0f, 100.0f), 8);

        // The templates the picker copies: a released game's detail row and
        // a page button.
        MonoBehaviour* row = ReleasedGameRow(scene, card);
        // The list of inactive objects takes the object, while the panel's `itemPrefab` further
        // down takes the view script on it; hence the step from the script back to its object.
        scene.build().storedInactive.push_back(row->GetGameObjectPtr());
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
        scene.build().storedInactive.push_back(object);
    }

    // Builds two nested sets of pages on one card. The outer set is the choices and the confirm
    // page; inside the choices lie the home page and four pick pages. Title, hint and back bar sit
    // on the card itself, so they stay while the pages change. The lambdas build the repeated
    // pieces, and `pickPage` also collects the pages for the panel.
    void PlanGameCreation(SceneAuthoring& scene, GameObject* canvas)
    {
        GameObject* object = nullptr;
        // A tap beside the card cancels the creation, as the back key does.
        GameObject* backdrop = nullptr;
        GameObject* card = ShadedCard(scene, canvas, "Game Creation", 1120.0f, 640.0f, &object, &backdrop);
        MonoBehaviour* title = nullptr;
        Label(scene, card, "Title", TopLeft(40.0f, 20.0f, 1040.0f, 56.0f), "", 34.0f, kHeading, &title);
        SceneFields& fields = scene.fields;

        // The choices (the confirm pages' first): the home page and the pick
        // pages the home page's buttons open.
        GameObject* choices = scene.UIObject("Choices", card, RectLayout::Stretch(0.0f, 0.0f, 0.0f, 84.0f));
        MonoBehaviour* choicesView = scene.Script(*choices, GameScript("SwitchableView"));
        // Marks the choices as the default of the outer set. The home page gets the same mark for
        // the inner set; the two marks do not compete, as the panel is given the sets as separate
        // lists.
        fields.SetBool(choicesView, "isDefault", true);
        GameObject* home = scene.UIObject("Home", choices, RectLayout::Stretch());
        MonoBehaviour* homeView = scene.Script(*home, GameScript("SwitchableView"));
        fields.SetBool(homeView, "isDefault", true);

        // For captions whose row is not hidden as a whole: they hang on the home page, from x 40
        // up to the rows' start at 240. Rows that come and go use `rowCaption` instead.
        const auto caption = [&](const char* name, float y, const char* text, const char* key) {
            MonoBehaviour* mesh = nullptr;
            Label(scene, home, name, TopLeft(40.0f, y, 200.0f, 60.0f), text, 26.0f, kMuted, &mesh, Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, mesh, key);
        };
        // A row of buttons from x 240 to 1080.
        const auto row = [&](const char* name, float y, int count, const char* prefix, const char* const* captions, bool choice) {
            GameObject* line = scene.UIObject(name, home, TopLeft(240.0f, y, 840.0f, 60.0f));
            // The 840 less the gaps of 16, shared evenly. Four buttons: (840 - 48) / 4 = 198,
            // starting at 0, 214, 428 and 642, and the last ends at 840. Two buttons: 412 each, at
            // 0 and 428. The count must be at least one, as it is the divisor.
            const float width = (840.0f - 16.0f * (float)(count - 1)) / (float)count;
            for (int i = 0; i < count; ++i)
            {
                const std::string button = prefix + std::to_string(i);
                const RectLayout at = TopLeft((width + 16.0f) * (float)i, 0.0f, width, 60.0f);
                if (choice)
                {
                    // Four to a row the German sizes' longer words shrink
                    // rather than run over the selection marker.
                    GameObject* pick = ChoiceButton(scene, line, at, button.c_str(), captions[i]);
                    // Compared as a string and not as two pointers, so the test depends on the
                    // letters alone. The prefix therefore does more than name the buttons:
                    // changing "Audience" in the call would drop the second line of text.
                    const bool described = std::string(prefix) == "Audience";
                    if (MonoBehaviour* mesh = CaptionOf(scene, pick))
                    {
                        scene.fields.SetBool(mesh, "autoFit", true);
                        scene.fields.SetNumber(mesh, "autoFitMin", 18.0);
                        scene.fields.SetNumber(mesh, "autoFitMax", described ? 24.0 : 28.0);
                        // An audience's caption takes the upper part; who it is goes below.
                        if (auto* rect = described ? mesh->GetGameObjectPtr()->QueryComponent<UI::RectTransform>() : nullptr)
                        {
                            // The caption's rect is stretched over the button, so its size delta
                            // is relative: -24 turns the height of 60 into 36, and the shift of 12
                            // moves that to the top. The x parts are read back and kept, since
                            // they hold the insets of 56 and 8 at the sides.
                            rect->SetAnchoredPosition(Vector2f(rect->GetAnchoredPosition().x, 12.0f));
                            rect->SetSizeDelta(Vector2f(rect->GetSizeDelta().x, -24.0f));
                        }
                    }
                    if (described)
                    {
                        // The lower strip of the button: 1 from the foot and 33 from the top,
                        // which leaves 26 of the 60. The left inset of 56 equals the caption's, so
                        // both lines start at the same x.
                        GameObject* line2 = scene.UIObject("Description", pick, RectLayout::Stretch(56.0f, 1.0f, 8.0f, 33.0f));
                        MonoBehaviour* description = Widgets::Text(scene, *line2, "", 18.0f, kMuted);
                        scene.fields.SetBool(description, "autoFit", true);
                        // Smallest and largest size are equal, so the description stays at 18
                        // whatever its length. Raising only the largest would let short texts grow
                        // beyond the longer ones beside them.
                        scene.fields.SetNumber(description, "autoFitMin", 18.0);
                        scene.fields.SetNumber(description, "autoFitMax", 18.0);
                        scene.fields.SetObject(ScriptOn(scene, pick, "SelectableButtonWidget"), "secondaryText", description);
                    }
                }
                else
                {
                    // The genre's or platform's icon before its name; the panel hides it while none is picked.
                    GameObject* pick = Widgets::Button(scene, line, at, button.c_str(), "");
                    if (std::string(prefix) == "Platform")
                    {
                        // A chosen platform's filled face, under its icon, with its name in place of the caption.
                        GameObject* filled = scene.UIObject("Filled", pick, RectLayout::Stretch());
                        Widgets::Sprite(scene, *filled, "RoundedRect", kHeading, Widgets::kImageSliced);
                        // The icon covers x 12 to 52, so the name starts at 56 to keep clear of
                        // it. The text takes the card's dark colour because the filled face behind
                        // it has the heading's colour.
                        GameObject* name = scene.UIObject("Name", filled, RectLayout::Stretch(56.0f, 1.0f, 8.0f, 1.0f));
                        // A long name takes two lines before it shrinks.
                        MonoBehaviour* nameText = Widgets::Text(scene, *name, "", 22.0f, kCard);
                        scene.fields.SetBool(nameText, "wrap", true);
                        scene.fields.SetBool(nameText, "autoFit", true);
                        scene.fields.SetNumber(nameText, "autoFitMin", 14.0);
                        scene.fields.SetNumber(nameText, "autoFitMax", 22.0);
                        // The face alone is stored hidden while its button stays shown; the
                        // button's widget is given it as `filledObject` in the next step.
                        scene.build().storedInactive.push_back(filled);
                        scene.fields.SetObject(ButtonWidgetOf(scene, pick), "filledObject", filled);
                    }
                    GameObject* icon = scene.UIObject("Icon", pick, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(40.0f, 40.0f)));
                    Widgets::Sprite(scene, *icon, "Circle", kBody);
                    FitCaption(scene, pick, 16.0f, 60.0f);
                }
            }
            return line;
        };
        const char* const sizes[] = {"Casual", "Medium", "Large", "HUGE"};
        const char* const audiences[] = {"Young", "Everyone", "Mature"};
        // The size's and the audience's rows show only once their choice is
        // open to the company: each caption goes with its row.
        const auto rowCaption = [&](GameObject* line, const char* name, const char* text, const char* key) {
            // The label is a child of the row, so it disappears with it. The row starts at x 240,
            // and -200 from there is 40, in line with the captions that hang on the home page.
            MonoBehaviour* mesh = nullptr;
            GameObject* label = Label(scene, line, name, TopLeft(-200.0f, 0.0f, 200.0f, 60.0f), text, 26.0f, kMuted, &mesh, Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, mesh, key);
            return label;
        };
        GameObject* sizeRow = row("Sizes", 0.0f, 4, "Size", sizes, true);
        // The sizes come with their research, not always in their order (the
        // largest may come before the large one): the shown ones line up from
        // the left, so a size still to come leaves no gap between two shown.
        MonoBehaviour* sizeLine = scene.Script(*sizeRow, UIScript("HorizontalLayoutGroup"));
        fields.SetNumber(sizeLine, "m_Spacing", 16);
        // All four switches are off so that the buttons keep their own 198 by 60. Otherwise two
        // shown sizes would be spread or stretched over the full 840.
        for (const char* field : {"m_ChildForceExpandWidth", "m_ChildControlWidth", "m_ChildForceExpandHeight", "m_ChildControlHeight"})
            fields.SetBool(sizeLine, field, false);
        // The caption stands left of the row, outside its line-up.
        GameObject* sizeLabel = rowCaption(sizeRow, "Size Label", "Size", "caption_creation_size");
        // The label is a child of the row and would otherwise be lined up as a fifth item behind
        // the buttons. The audience row has no layout group, so its label needs no such mark.
        fields.SetBool(scene.Script(*sizeLabel, UIScript("LayoutElement")), "m_IgnoreLayout", true);
        caption("Genre Label", 76.0f, "Genre", "caption_creation_genre");
        GameObject* genreRow = row("Genres", 76.0f, 2, "Genre", nullptr, false);
        // How well the genres suit the topic: beside a lone genre button, or
        // under the row's caption once both genres show. Its x positions are
        // its top left corner's from the home page's centre (1120 wide).
        MonoBehaviour* fit = nullptr;
        // Stored in the place of the second genre button: that one starts at 240 + 428 = 668 and
        // is 412 wide, just as this label is. The two cannot show there together, hence the second
        // place below.
        GameObject* fitObject = Label(scene, home, "Genre Fit", TopLeft(668.0f, 76.0f, 412.0f, 60.0f), "", 26.0f, kBody, &fit, Widgets::kAlignLeftMiddle);
        MonoBehaviour* fitLayout = scene.Script(*fitObject, GameScript("TwoStateLayout"));
        // The page is 1120 wide, so its centre is at 560 and a left distance x becomes x - 560.
        // Off gives 108 with the width of 412; on gives -420 with a width of 100, which is the
        // strip from 140 to 240 that ends where the genre row begins.
        fields.SetNumber(fitLayout, "offX", 668.0 - 560.0);
        fields.SetNumber(fitLayout, "offWidth", 412.0);
        fields.SetNumber(fitLayout, "onX", 140.0 - 560.0);
        fields.SetNumber(fitLayout, "onWidth", 100.0);
        scene.build().storedInactive.push_back(fitObject);
        caption("Topic Label", 152.0f, "Topic", "caption_creation_topic");
        GameObject* topic = Widgets::Button(scene, home, TopLeft(240.0f, 152.0f, 412.0f, 60.0f), "TopicButton", "");
        GameObject* topicIcon = scene.UIObject("Icon", topic, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(40.0f, 40.0f)));
        Widgets::Sprite(scene, *topicIcon, "Circle", kBody);
        FitCaption(scene, topic, 16.0f, 60.0f);
        GameObject* engine = Widgets::Button(scene, home, TopLeft(668.0f, 152.0f, 412.0f, 60.0f), "EngineButton", "");
        caption("Platform Label", 228.0f, "Platforms", "caption_creation_platforms");
        GameObject* platformRow = row("Platforms", 228.0f, 3, "Platform", nullptr, false);
        GameObject* audienceRow = row("Audiences", 304.0f, 3, "Audience", audiences, true);
        rowCaption(audienceRow, "Audience Label", "Audience", "caption_creation_audience");
        GameObject* option = ChoiceButton(scene, home, TopLeft(240.0f, 380.0f, 412.0f, 60.0f), "OptionToggle", "Online services");
        LocalizedCaption(scene, CaptionOf(scene, option), "caption_creation_option");
        MonoBehaviour* cost = nullptr;
        Label(scene, home, "Cost", TopLeft(668.0f, 380.0f, 412.0f, 60.0f), "", 28.0f, kBody, &cost, Widgets::kAlignRightMiddle);

        // The pick pages, each with its title over its list of rows, which
        // scrolls; the rows' templates wait hidden beside the pages.
        std::vector<Object*> mainPages = {homeView};
        // Makes the page, its heading and its empty scrolling list, and adds the page's script to
        // `mainPages` on the way. It returns the script and hands the list out through `content`,
        // as the fields for list and template differ from page to page.
        const auto pickPage = [&](const char* name, const char* title, const char* key, const char* className, GameObject** content) {
            GameObject* page = scene.UIObject(name, choices, RectLayout::Stretch());
            MonoBehaviour* heading = nullptr;
            Label(scene, page, "Heading", TopLeft(40.0f, 0.0f, 1040.0f, 56.0f), title, 28.0f, kBody, &heading);
            LocalizedCaption(scene, heading, key);
            *content = ScrollingColumn(scene, page, RectLayout::Stretch(40.0f, 40.0f, 40.0f, 72.0f));
            MonoBehaviour* view = scene.Script(*page, GameScript(className));
            mainPages.push_back(view);
            return view;
        };
        // Puts a template row on the inactive list and returns the script to bind. The class name
        // must be that of a script the row builder has already put on the row, because it is
        // looked up here and not added.
        const auto hiddenRow = [&](GameObject* row, const char* className) {
            scene.build().storedInactive.push_back(row);
            return ScriptOn(scene, row, className);
        };
        GameObject* genreList = nullptr;
        MonoBehaviour* genrePage = pickPage("Genre Page", "Pick a genre", "caption_creation_pick_genre", "GenrePickPage", &genreList);
        // The template hangs on the choices and not on the page's list, so the list starts out
        // empty and the template is not laid out among the entries.
        fields.SetObject(genrePage, "itemPrefab",
                         hiddenRow(Rows::GenreRow(scene, choices, Box(0.0f, 0.0f, 360.0f, 56.0f), "Genre Entry"),
                                   "GenreEntryView"));
        fields.SetObject(genrePage, "listParent", genreList->QueryComponent<Transform>());
        GameObject* topicList = nullptr;
        MonoBehaviour* topicPage = pickPage("Topic Page", "Pick a topic", "caption_creation_pick_topic", "TopicPickPage", &topicList);
        fields.SetObject(topicPage, "entryPrefab", hiddenRow(Rows::TopicRow(scene, choices, Box(0.0f, 0.0f, 420.0f, 72.0f), "Topic Entry"), "TopicEntryView"));
        fields.SetObject(topicPage, "container", topicList->QueryComponent<Transform>());
        GameObject* platformList = nullptr;
        MonoBehaviour* platformPage = pickPage("Platform Page", "Pick a platform", "caption_creation_pick_platform", "PlatformSlotPickPage", &platformList);
        fields.SetObject(platformPage, "entryPrefab",
                         hiddenRow(Rows::PlatformRow(scene, choices, Box(0.0f, 0.0f, 620.0f, 132.0f), "Platform Entry"), "PlatformEntryView"));
        fields.SetObject(platformPage, "container", platformList->QueryComponent<Transform>());
        GameObject* engineList = nullptr;
        MonoBehaviour* enginePage = pickPage("Engine Page", "Pick an engine", "caption_creation_pick_engine", "ProjectItemPickPage", &engineList);
        fields.SetObject(enginePage, "listItemPrefab", hiddenRow(Rows::LabelRow(scene, choices, Box(0.0f, 0.0f, 620.0f, 56.0f), "Engine Entry"), "LabelEntryView"));
        fields.SetObject(enginePage, "listItemParent", engineList->QueryComponent<Transform>());
        // The same four pages once more, without the home page, so that each can be bound to a
        // field of its own. The indexes used in the bindings at the end follow this order.
        MonoBehaviour* pages[4] = {genrePage, topicPage, platformPage, enginePage};

        // The confirm page: the game's name, its features (one kind on a
        // toggle of its own) and the finish.
        GameObject* confirm = scene.UIObject("Confirm", card, RectLayout::Stretch(0.0f, 0.0f, 0.0f, 84.0f));
        MonoBehaviour* confirmView = scene.Script(*confirm, GameScript("EntryPickPage"));
        MonoBehaviour* nameCaption = nullptr;
        Label(scene, confirm, "Name Label", TopLeft(40.0f, 0.0f, 200.0f, 60.0f), "Name", 26.0f, kMuted, &nameCaption, Widgets::kAlignLeftMiddle);
        LocalizedCaption(scene, nameCaption, "caption_creation_name");
        GameObject* name = Widgets::TextInput(scene, confirm, TopLeft(240.0f, 0.0f, 840.0f, 60.0f), "GameName");
        // Runs from y 76 to 456 and so ends 16 above the toggle and the finish button at 472.
        // Longer feature lists scroll inside it.
        GameObject* featureList = ScrollingColumn(scene, confirm, TopLeft(240.0f, 76.0f, 840.0f, 380.0f));
        MonoBehaviour* featuresCaption = nullptr;
        Label(scene, confirm, "Features Label", TopLeft(40.0f, 76.0f, 200.0f, 60.0f), "Features", 26.0f, kMuted, &featuresCaption, Widgets::kAlignLeftMiddle);
        LocalizedCaption(scene, featuresCaption, "caption_creation_features");
        GameObject* special = ChoiceButton(scene, confirm, TopLeft(240.0f, 472.0f, 412.0f, 64.0f), "SpecialToggle", "");
        GameObject* finish = Widgets::Button(scene, confirm, TopLeft(760.0f, 472.0f, 320.0f, 64.0f), "FinishButton", "");
        // The page gets its own template, list, finish button and toggle here. The finish button
        // is bound a second time, to the panel itself, at the end.
        fields.SetObject(confirmView, "itemPrefab",
                         hiddenRow(Rows::ProjectFeatureRow(scene, confirm, Box(0.0f, 0.0f, 440.0f, 64.0f), "Feature Entry"), "ProjectFeatureEntryView"));
        fields.SetObject(confirmView, "listParent", featureList->QueryComponent<Transform>());
        fields.SetObject(confirmView, "confirmButton", ButtonWidgetOf(scene, finish));
        fields.SetObject(confirmView, "specialToggle", ScriptOn(scene, special, "SelectableButtonWidget"));

        // On the choices, so that it leaves with them for the confirm page, whose finish takes its place.
        GameObject* start = Widgets::Button(scene, choices, TopLeft(760.0f, 472.0f, 320.0f, 64.0f), "StartButton", "Next");
        LocalizedCaption(scene, CaptionOf(scene, start), "caption_creation_next");
        MonoBehaviour* hint = nullptr;
        // Hangs on the card, so it serves both the choices and the confirm page. It ends at x 740,
        // 20 short of the start and finish buttons, and is level with them: 84 + 472 = 556.
        Label(scene, card, "Hint", TopLeft(40.0f, 556.0f, 700.0f, 64.0f), "", 24.0f, kHeading, &hint, Widgets::kAlignLeftMiddle);
        scene.fields.SetBool(hint, "wrap", true);

        // The back bar: its button shows away from the home page and goes home
        // (the mouse's way back from a pick page, besides the back key).
        GameObject* backBar = scene.UIObject("Back Bar", card, TopLeft(24.0f, 20.0f, 80.0f, 56.0f));
        GameObject* back = Widgets::Button(scene, backBar, RectLayout::Stretch(), "BackButton", "<");
        MonoBehaviour* backHeader = scene.Script(*backBar, GameScript("PanelHeader"));
        fields.SetObject(backHeader, "backButton", ButtonWidgetOf(scene, back));

        // These two scripts share the root with the panel. They are added before it for the same
        // reason as the parts: they should have woken when the panel binds them.
        MonoBehaviour* timer = scene.Script(*object, GameScript("ElapsedTimeReporter"));
        MonoBehaviour* changes = scene.Script(*object, GameScript("CreationChangeSource"));
        MonoBehaviour* panel = Panel(scene, *object, "GameCreationPanel");
        fields.SetObjects(panel, "mainPageList", mainPages);
        // The order of the steps: choices first, confirm page second. The confirm page's script is
        // a pick page's, yet it stands in the same list as the plain view.
        fields.SetObjects(panel, "confirmPageList", {choicesView, confirmView});
        // The four rows are bound as whole objects, so their buttons have no fields of their own.
        // The size and audience rows also hold their caption, as the last child after the buttons;
        // code that walks the children has to allow for it.
        fields.SetObject(panel, "sizeRow", sizeRow);
        fields.SetObject(panel, "genreRow", genreRow);
        fields.SetObject(panel, "platformRow", platformRow);
        fields.SetObject(panel, "audienceRow", audienceRow);
        fields.SetObject(panel, "engineButton", ButtonWidgetOf(scene, engine));
        fields.SetObject(panel, "topicButton", ButtonWidgetOf(scene, topic));
        fields.SetObject(panel, "genrePage", pages[0]);
        fields.SetObject(panel, "topicPage", pages[1]);
        fields.SetObject(panel, "platformPage", pages[2]);
        fields.SetObject(panel, "enginePage", pages[3]);
        fields.SetObject(panel, "finishButton", ButtonWidgetOf(scene, finish));
        fields.SetObject(panel, "nameInput", ScriptOn(scene, name, "TextInputWidget"));
        fields.SetObject(panel, "timerSource", timer);
        fields.SetObject(panel, "optionToggle", ScriptOn(scene, option, "SelectableButtonWidget"));
        fields.SetObject(panel, "costText", cost);
        // The start button is bound twice: here as an object, to be shown or hidden, and next as
        // its widget, to be pressed. Both must name the same button.
        fields.SetObject(panel, "homeOnlyObject", start);
        fields.SetObject(panel, "startButton", ButtonWidgetOf(scene, start));
        fields.SetObject(panel, "changeSource", changes);
        fields.SetObject(panel, "titleText", title);
        fields.SetObject(panel, "hintText", hint);
        fields.SetObject(panel, "genreFitLabel", fit);
        fields.SetObject(panel, "genreFitLayout", fitLayout);
        fields.SetObject(panel, "backBar", backHeader);
        // The backdrop exists here because this dialog asked `ShadedCard` for one; the other three
        // dialogs pass none and have no such button to bind.
        fields.SetObject(panel, "backgroundButton", ButtonWidgetOf(scene, backdrop));
        scene.build().storedInactive.push_back(object);
    }
}
