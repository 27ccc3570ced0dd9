/*
 * Builds game widgets as object trees: a builder makes a root under the given parent, hangs
 * graphics, scripts and child objects on it, and stores references to them in the script's fields
 * by name. Builders whose names end in Widget return the script, so a caller can wire it further;
 * thin wrappers return the game object instead, which is the form the prefab table calls. That
 * table, at the end, pairs builders with a path, a name and a size. Several builders place their
 * children at fixed numbers that add up to the table's size, so the two have to change together.
 */
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Widgets
{
    namespace
    {
        // The shared backing of the staff card, list row, panel header, skill popup and the
        // counter's info popup; a change here shows in all of them.
        const VezozEngine::Color kCardPanel(0.11f, 0.13f, 0.18f, 1.0f);
        // Dark enough that each kind's number colour reads on it.
        const VezozEngine::Color kCardBar(0.08f, 0.15f, 0.26f, 1.0f);
        // Dividing by 255 brings the channels into the 0 to 1 range: 240 becomes about 0.94, 176
        // about 0.69 and 48 about 0.19. The float literals matter, as an integer division would
        // give 0.
        const VezozEngine::Color kCardGold(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kCardWhite(1.0f, 1.0f, 1.0f, 1.0f);
        const VezozEngine::Color kCardMuted(0.78f, 0.82f, 0.90f, 1.0f);
        // Stands for points wherever they show: the counter's icon, the skill popup's icon and
        // gain, and the price tag's second line.
        const VezozEngine::Color kCardPoints(0.45f, 0.85f, 0.55f, 1.0f);
        // The price tag's room right of each amount for its glyph.
        constexpr float kPriceGlyphRoom = 26.0f;


        // Puts an amount's text and its PriceLabel script on one object and returns the script, so
        // a caller can hang a glyph under that same object and have it follow the line.
        MonoBehaviour* PriceLine(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* amount,
                                 VezozEngine::Color color, bool pattern)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* text = Text(scene, *root, amount, 22.0f, color, kAlignRightMiddle);
            // A price over a row's button leaves the tap to the button.
            scene.fields.SetBool(text, "m_RaycastTarget", false);
            MonoBehaviour* label = scene.Script(*root, GameScript("PriceLabel"));
            scene.fields.SetObject(label, "text", text);
            // formatSwitch is written only when a pattern is asked for. The price tag passes false
            // for both of its lines.
            if (pattern)
                scene.fields.SetText(label, "formatSwitch", "price");
            return label;
        }

        // Fits the card to the table's signature: the card's builder returns its script, and this
        // hands back the object the script sits on.
        GameObject* StaffCard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            return StaffCardWidget(scene, parent, layout, name)->GetGameObjectPtr();
        }

        // Leaves out bumpSwell, so the prefab gets the default from the declaration, while a
        // direct caller of HudCounterWidget may pass its own.
        GameObject* HudCounter(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            return HudCounterWidget(scene, parent, layout, name)->GetGameObjectPtr();
        }

        // The caption covers 0 to 180 and the number 188 to 268, which uses up the 268 of width in
        // the table. A longer caption means moving the number and widening the row there.
        GameObject* CountUpNumber(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* count = scene.Script(*root, GameScript("CountUpNumber"));
            scene.fields.SetObject(count, "captionText", TextObject(scene, root, "Caption Text", Left(0.0f, 180.0f, 32.0f), "Fans gained", 20.0f, kCardMuted));
            GameObject* number = scene.UIObject("Number", root, Left(188.0f, 80.0f, 32.0f));
            scene.fields.SetObject(count, "numberText", Text(scene, *number, "0", 26.0f, kCardGold, kAlignRightMiddle));
            // The number goes in twice, as the text to write and as the object it sits on. Having
            // its own object lets it be moved or hidden without touching the caption.
            scene.fields.SetObject(count, "numberObject", number);
            return root;
        }

        // Icon, header and value stand at 0 to 28, 36 to 196 and 200 to 300, filling the table's
        // width of 300. The value is aligned right, so figures in stacked rows end in one column.
        GameObject* KindRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* row = scene.Script(*root, GameScript("KindRow"));
            GameObject* icon = scene.UIObject("Icon", root, Left(0.0f, 28.0f, 28.0f));
            scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "kind_icon_game", kCardGold));
            scene.fields.SetObject(row, "headerText", TextObject(scene, root, "Header", Left(36.0f, 160.0f, 28.0f), "Games released", 20.0f, kCardMuted));
            scene.fields.SetObject(row, "valueText", TextObject(scene, root, "Value", Left(200.0f, 100.0f, 28.0f), "4", 22.0f, kCardWhite, kAlignRightMiddle));
            return root;
        }

        GameObject* StarBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            // Five stars of 22 make 110, and the bar is a hundredth wider than that. It is a child
            // of the root, so its width can change without resizing the object that carries the
            // script.
            GameObject* bar = scene.UIObject("Stars", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(110.01f, 22.0f)));
            MonoBehaviour* stars = scene.Script(*root, GameScript("StarBar"));
            scene.fields.SetObject(stars, "bar", Sprite(scene, *bar, "BarFill", kCardGold, kImageSliced));
            // The width of one star in the bar's own units; it has to change together with the
            // bar's size above.
            scene.fields.SetNumber(stars, "starWidth", 22);
            return root;
        }

        // The icon covers 6 to 34, the value 40 to 100 and the gain 100 to 150. In the table's
        // width of 156 that leaves 6 free on the right, the same as on the left.
        GameObject* SkillPopup(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            Sprite(scene, *root, "RoundedRect", kCardPanel, kImageSliced);
            MonoBehaviour* popup = scene.Script(*root, GameScript("SkillPopup"));
            GameObject* icon = scene.UIObject("Icon", root, Left(6.0f, 28.0f, 28.0f));
            scene.fields.SetObject(popup, "icon", Sprite(scene, *icon, "icon_points", kCardPoints));
            scene.fields.SetObject(popup, "valueText", TextObject(scene, root, "Value", Left(40.0f, 60.0f, 28.0f), "250", 22.0f, kCardWhite));
            scene.fields.SetObject(popup, "gainText", TextObject(scene, root, "Gain", Left(100.0f, 50.0f, 28.0f), "+50", 18.0f, kCardPoints));
            scene.fields.SetNumber(popup, "countDuration", 0.5);
            return root;
        }

        GameObject* ThreeLineText(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* block = scene.Script(*root, GameScript("ThreeLineText"));
            // These arrays run in step: entry i gives the field, the object name and the sample
            // text of line i. A fourth line needs an entry in each of them, and the 3 raised in
            // both the loop and the RowBand call.
            const char* const fields[] = {"lineOne", "lineTwo", "lineThree"};
            const char* const names[] = {"Line One", "Line Two", "Line Three"};
            const char* const texts[] = {"Released in week 12", "Sold 12.4K copies", "Rated 8 of 10"};
            for (int i = 0; i < 3; ++i)
            {
                GameObject* line = scene.UIObject(names[i], root, RowBand(i, 3));
                Text(scene, *line, texts[i], 18.0f, i == 0 ? kCardWhite : kCardMuted, kAlignLeftMiddle);
                // The block refers to the TextIconWidget on each line, not to the text script made
                // just before it on the same object.
                scene.fields.SetObject(block, fields[i], scene.Script(*line, GameScript("TextIconWidget")));
            }
            return root;
        }

        // The row script sits on the root, while the backing, the text and the selection script
        // hang on or under Content, which stretches with whatever size the row is given.
        GameObject* ListRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
        {
            GameObject* root = scene.UIObject(name, parent, layout);
            MonoBehaviour* row = scene.Script(*root, GameScript("ListRow"));
            GameObject* content = scene.UIObject("Content", root, RectLayout::Stretch());
            Sprite(scene, *content, "RoundedRect", kCardPanel, kImageSliced);
            TextObject(scene, content, "Text", RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f), "Row", 20.0f, kCardWhite);
            scene.Script(*content, GameScript("SelectableListItemBase"));
            scene.fields.SetNumber(row, "itemId", 0);
            return root;
        }
    }

    // Places a box from the parent's left edge, centred in height. The anchor serves as the pivot
    // too, so x is where the box begins: Left(36, 160, 28) covers 36 to 196 at any parent width.
    RectLayout Left(float x, float width, float height) { return RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(x, 0.0f), Vector2f(width, height)); }

    // Places a box from the parent's top left corner, with y counted downwards. UI positions grow
    // upwards, hence the minus: Top(120, 48, 240, 28) is anchored at (120, -48) and ends 76 below
    // the top.
    RectLayout Top(float x, float y, float width, float height)
    {
        return RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, -y), Vector2f(width, height));
    }

    // Splits the parent's height into equal bands by anchors alone, so they follow the parent's
    // size. Anchors count from the bottom while index 0 is the top band: of 3, band 0 runs from
    // 2/3 to 1 and band 2 from 0 to 1/3. The count must be above zero and the index from 0 to
    // count - 1, or the band falls outside the parent.
    RectLayout RowBand(int index, int count)
    {
        RectLayout row = RectLayout::Stretch();
        // The cast makes this a float division. Between ints, 1 / 3 is 0, and band 0 of 3 would
        // start and end at 1 with no height.
        row.anchorMin = Vector2f(0.0f, 1.0f - (index + 1) / (float)count);
        row.anchorMax = Vector2f(1.0f, 1.0f - index / (float)count);
        return row;
    }

    // Makes a new object for the text and returns the text script, so the result can go straight
    // into SetObject.
    MonoBehaviour* TextObject(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* text,
                              float size, VezozEngine::Color color, int64_t alignment)
    {
        return Text(scene, *scene.UIObject(name, parent, layout), text, size, color, alignment);
    }

    // The root carries the face, the Button and the ButtonWidget, and the last of these is
    // returned. A null shape leaves out the icon, a null label leaves out the text, and a null
    // faceColour gives the bar colour.
    MonoBehaviour* ButtonObject(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* shape,
                                const char* label, const VezozEngine::Color* faceColour)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* face = Sprite(scene, *root, "RoundedRect", faceColour ? *faceColour : kCardBar, kImageSliced);
        MonoBehaviour* button = scene.Script(*root, UIScript("Button"));
        // The Button shows its hover and pressed states on this graphic, so the face has to be
        // made first.
        scene.fields.SetObject(button, "m_TargetGraphic", face);
        // PanelHeaderWidget finds this child by the name "Icon"; a rename has to be made there as
        // well.
        if (shape)
            Sprite(scene, *scene.UIObject("Icon", root, RectLayout::Stretch(8.0f, 8.0f, 8.0f, 8.0f)), shape, kCardWhite);
        if (label)
            TextObject(scene, root, "Text", RectLayout::Stretch(6.0f, 2.0f, 6.0f, 2.0f), label, 20.0f, kCardWhite, kAlignCentreMiddle);
        return scene.Script(*root, GameScript("ButtonWidget"));
    }

    // All that is seen hangs under Content, which the card knows as contentRoot. Hiding that
    // object leaves the root, and the script on it, active.
    MonoBehaviour* StaffCardWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* card = scene.Script(*root, GameScript("StaffCard"));
        GameObject* content = scene.UIObject("Content", root, RectLayout::Stretch());
        Sprite(scene, *content, "RoundedRect", kCardPanel, kImageSliced);
        scene.fields.SetObject(card, "contentRoot", content);
        GameObject* portrait = scene.UIObject("Portrait", content, Top(12.0f, 12.0f, 96.0f, 96.0f));
        // The member's face shows in its own colours; without one, a plain disc.
        scene.fields.SetObject(card, "portraitImage", Sprite(scene, *portrait, "Circle", VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f)));
        // Shares the portrait's box and comes after it among the children, so it draws on top when
        // both show. The card's field takes the VectorImage script, not the graphic.
        GameObject* silhouette = scene.UIObject("Silhouette", content, Top(12.0f, 12.0f, 96.0f, 96.0f));
        Sprite(scene, *silhouette, "silhouette_first", kCardMuted);
        scene.fields.SetObject(card, "silhouetteImage", scene.Script(*silhouette, GameScript("VectorImage")));
        // A long name shrinks to stay on its line beside the face; the box
        // leaves room for the descenders.
        MonoBehaviour* nameText = TextObject(scene, content, "Name", Top(120.0f, 10.0f, 240.0f, 36.0f), "Ada Quill", 26.0f, kCardWhite);
        scene.fields.SetBool(nameText, "autoFit", true);
        scene.fields.SetNumber(nameText, "autoFitMin", 18.0);
        scene.fields.SetNumber(nameText, "autoFitMax", 26.0);
        scene.fields.SetObject(card, "nameText", nameText);
        scene.fields.SetObject(card, "levelText", TextObject(scene, content, "Level", Top(120.0f, 48.0f, 240.0f, 28.0f), "Level 3", 20.0f, kCardGold));
        const char* const skillFields[] = {"skillOneText", "skillTwoText", "skillThreeText", "skillFourText"};
        const char* const skillNames[] = {"Skill One", "Skill Two", "Skill Three", "Skill Four"};
        const char* const skillValues[] = {"300", "125", "50", "499"};
        // Each figure beside the tile of its skill: design, tech, research, speed.
        const char* const skillIcons[] = {"stat_icon_design", "stat_icon_tech", "category_icon_11", "stat_icon_speed"};
        // Each skill takes a step of 90: an icon of 24, a gap of 2, a figure of 58 and 6 before
        // the next icon. The fourth icon starts at 282 and its figure ends at 366, inside the
        // card's 372. The arrays above are read in step, so their order has to match.
        for (int i = 0; i < 4; ++i)
        {
            const std::string iconName = std::string(skillNames[i]) + " Icon";
            GameObject* icon = scene.UIObject(iconName.c_str(), content, Top(12.0f + 90.0f * i, 122.0f, 24.0f, 24.0f));
            Sprite(scene, *icon, skillIcons[i], kCardGold);
            scene.fields.SetObject(card, skillFields[i],
                                   TextObject(scene, content, skillNames[i], Top(38.0f + 90.0f * i, 120.0f, 58.0f, 28.0f), skillValues[i], 22.0f, kCardWhite,
                                              kAlignCentreMiddle));
        }
        MonoBehaviour* salaryCaption = TextObject(scene, content, "Salary Caption", Top(12.0f, 156.0f, 200.0f, 28.0f), "Salary per month", 18.0f, kCardMuted);
        Screens::LocalizedCaption(scene, salaryCaption, "caption_staff_card_salary");
        scene.fields.SetObject(card, "salaryCaptionText", salaryCaption);
        scene.fields.SetObject(card, "salaryAmountText", TextObject(scene, content, "Salary", Top(216.0f, 156.0f, 140.0f, 28.0f), "1.5K", 22.0f, kCardWhite));
        // Wide enough for the other language's caption ("Entlassen"), which
        // shrinks rather than run past the button.
        MonoBehaviour* fire = ButtonObject(scene, content, "FireButton", Top(236.0f, 196.0f, 124.0f, 36.0f), nullptr, "Fire");
        // ButtonObject returns the ButtonWidget rather than its label, so the caption is looked up
        // from the button's object.
        Screens::LocalizedCaption(scene, Screens::CaptionOf(scene, fire->GetGameObjectPtr()), "caption_staff_card_fire");
        Screens::FitCaption(scene, fire->GetGameObjectPtr(), 18.0f, 8.0f, 20.0f);
        scene.fields.SetObject(card, "fireButton", fire);
        return card;
    }

    // Returns the header's script. The title's text script goes out through titleText for callers
    // that want to wire or localize it; a null pointer there skips that.
    MonoBehaviour* PanelHeaderWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* title,
                                     MonoBehaviour** titleText)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        Sprite(scene, *root, "RoundedRect", kCardPanel, kImageSliced);
        MonoBehaviour* header = scene.Script(*root, GameScript("PanelHeader"));
        // Equal margins of 64 keep the title centred on the header. On the left they also clear
        // the back button, which ends at 8 + 48 = 56.
        MonoBehaviour* text = TextObject(scene, root, "Title", RectLayout::Stretch(64.0f, 0.0f, 64.0f, 0.0f), title, 28.0f, kCardWhite, kAlignCentreMiddle);
        scene.fields.SetObject(header, "titleText", text);
        if (titleText)
            *titleText = text;
        MonoBehaviour* back = ButtonObject(scene, root, "Back Button", Left(8.0f, 48.0f, 48.0f), "Arrow", nullptr);
        // The arrow art points on, to the right; the way back is turned round.
        Transform* button = back->GetGameObjectPtr()->QueryTransform();
        // The icon is searched for by name because ButtonObject does not hand it out. Comparing
        // with a std::string compares characters, not pointers. The quaternion (0, 0, 1, 0) is a
        // half turn about z, the sine of 90 degrees being 1 and the cosine 0.
        for (size_t i = 0; i < button->GetChildrenCount(); ++i)
            if (Transform* icon = button->GetChild((int)i); icon->GetGameObjectPtr()->GetName() == std::string("Icon"))
                icon->SetLocalRotation(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
        scene.fields.SetObject(header, "backButton", back);
        return header;
    }

    GameObject* PanelHeader(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return PanelHeaderWidget(scene, parent, layout, name)->GetGameObjectPtr();
    }

    MonoBehaviour* PriceTagWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* tag = scene.Script(*root, GameScript("PriceTag"));
        // Each amount ends beside the glyph of what it is paid in: the cash's
        // coin, and the research points' pad as the development card shows
        // them (a bare "20" under the price said nothing). The glyph is the
        // line's own, so it hides with it.
        const auto line = [&](const char* name, int index, const char* amount, VezozEngine::Color colour, const char* glyph) {
            // In a tag 160 wide, the band shrinks to 134 and moves left by 13, half of what it
            // lost. That keeps its left edge in place and takes all 26 from the right, where the
            // glyph goes.
            RectLayout band = RowBand(index, 2);
            band.sizeDelta.x -= kPriceGlyphRoom;
            band.anchoredPosition.x -= kPriceGlyphRoom * 0.5f;
            MonoBehaviour* label = PriceLine(scene, root, name, band, amount, colour, false);
            // Hangs past the line's right edge: with its right side 24 out, the glyph of 20 covers
            // 4 to 24 of the 26 left free.
            GameObject* icon = scene.UIObject("Glyph", label->GetGameObjectPtr(),
                                              RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(kPriceGlyphRoom - 2.0f, 0.0f), Vector2f(20.0f, 20.0f)));
            scene.fields.SetBool(Sprite(scene, *icon, glyph, colour), "m_RaycastTarget", false);
            return label;
        };
        // Cash takes the upper of the two bands and points the lower, 28 high each at the table's
        // height of 56.
        scene.fields.SetObject(tag, "cashLabel", line("Cash", 0, "1.5K", kCardGold, "icon_cash"));
        scene.fields.SetObject(tag, "pointsLabel", line("Points", 1, "20", kCardPoints, "kind_icon_game"));
        return tag;
    }

    GameObject* PriceTag(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return PriceTagWidget(scene, parent, layout, name)->GetGameObjectPtr();
    }

    // The group sits on the root with the counter script and the background, so fading it fades
    // the whole counter, its button and info popup included. bumpSwell is only passed on to the
    // bump's animation.
    MonoBehaviour* HudCounterWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, float bumpSwell)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        UI::CanvasGroup* group = scene.Native<UI::CanvasGroup>(*root);
        MonoBehaviour* counter = scene.Script(*root, GameScript("HudCounter"));
        // Set before it wakes: a counter under a hidden display fades before its first wake.
        scene.fields.SetObject(counter, "canvasGroup", group);
        scene.fields.SetObject(counter, "background", Sprite(scene, *root, "RoundedRect", kCardBar, kImageSliced));
        GameObject* icon = scene.UIObject("Icon", root, Left(6.0f, 28.0f, 28.0f));
        scene.fields.SetObject(counter, "icon", Sprite(scene, *icon, "icon_points", kCardPoints));
        // The number over its caption (the stretch margins are left, bottom, right, top).
        scene.fields.SetObject(counter, "numberText", TextObject(scene, root, "Number", RectLayout::Stretch(40.0f, 10.0f, 36.0f, 0.0f), "12", 24.0f, kCardWhite));
        // Takes the bottom 12 of the counter's 40, and the same width as the number: 140 - 40 - 36
        // = 64. It starts with no text.
        scene.fields.SetObject(counter, "labelText", TextObject(scene, root, "Label Text", RectLayout::Stretch(40.0f, 0.0f, 36.0f, 28.0f), "", 12.0f, kCardMuted));
        MonoBehaviour* info = ButtonObject(scene, root, "Info Button", RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-18.0f, 0.0f), Vector2f(28.0f, 28.0f)),
                                           nullptr, "?");
        scene.fields.SetObject(counter, "infoButton", info);
        GameObject* popup = scene.UIObject("Info Popup", root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, -30.0f), Vector2f(200.0f, 44.0f)));
        Sprite(scene, *popup, "RoundedRect", kCardPanel, kImageSliced);
        TextObject(scene, popup, "Text", RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f), "Design points of the game", 16.0f, kCardWhite, kAlignCentreMiddle);
        scene.fields.SetObject(counter, "infoPopup", popup);
        // The bump when the number grows.
        std::string error;
        // A bump that can't be planned does not stop the counter: the message goes to stderr under
        // the widget's name, and the animator field is left unset. The error string is local,
        // apart from the one PlanGameWidgetPrefabs is given.
        if (Animator* bump = PlanCounterBump(scene, *root, error, bumpSwell))
            scene.fields.SetObject(counter, "animator", bump);
        else
            std::fprintf(stderr, "PlayerDataBuilder: %s: %s\n", name, error.c_str());
        return counter;
    }

    // Returns what PlanPrefabs reports for the table. A new widget needs a builder that takes
    // scene, parent, layout and name and returns its object, plus a row here with its path.
    bool PlanGameWidgetPrefabs(Build& build, std::string& error)
    {
        // These are the sizes the builders were laid out for. The staff card's fire button, for
        // one, ends at 360 of 372 across and 232 of 244 down, leaving 12 on both sides; children
        // placed by fixed numbers do not shrink with a smaller size.
        const PrefabRow rows[] = {
            {kPanelHeaderPath, &PanelHeader, "Panel Header", Vector2f(640.0f, 64.0f)},
            {kPriceTagPath, &PriceTag, "Price Tag", Vector2f(160.0f, 56.0f)},
            {kStaffCardPath, &StaffCard, "Staff Card", Vector2f(372.0f, 244.0f)},
            {kHudCounterPath, &HudCounter, "HUD Counter", Vector2f(140.0f, 40.0f)},
            {kCountUpNumberPath, &CountUpNumber, "Count Up Number", Vector2f(268.0f, 32.0f)},
            {kKindRowPath, &KindRow, "Kind Row", Vector2f(300.0f, 32.0f)},
            {kStarBarPath, &StarBar, "Star Bar", Vector2f(220.0f, 22.0f)},
            {kSkillPopupPath, &SkillPopup, "Skill Popup", Vector2f(156.0f, 40.0f)},
            {kThreeLineTextPath, &ThreeLineText, "Three Line Text", Vector2f(300.0f, 72.0f)},
            {kListRowPath, &ListRow, "List Row", Vector2f(480.0f, 56.0f)},
        };
        return PlanPrefabs(build, rows, error);
    }
}
