/*
 * Plans the screens that follow a finished game: the release report and the review reveal on one
 * canvas, the achievement toast on a higher one, and the developers' panel on a plain object. Each
 * canvas screen is built as a tree of objects first; its panel script is attached after them and
 * receives the parts by field name. ExperienceBar and Counter build repeated pieces and return
 * their scripts for that linking. One SceneAuthoring runs through all the steps, and its state is
 * read once at the end as the result.
 */
#include "tools/PlayerDataBuilder/Screens/Release/ReleaseScreens.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Release
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kTrack(0.25f, 0.29f, 0.36f, 1.0f);
        const VezozEngine::Color kFill(0.30f, 0.70f, 0.45f, 1.0f);
        // A review's top-score badge and its reveal's end marker.
        const VezozEngine::Color kReviewGold(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kReviewDone(86.0f / 255.0f, 216.0f / 255.0f, 86.0f / 255.0f, 1.0f);
        // The fill method is stored as a number; 0 fills an image along its width.
        constexpr int64_t kFillHorizontal = 0;
        // The stats column slides this far left to make room for the bars.
        constexpr float kSlide = -290.0f;
        // The status bar's foot, its captions under it, from the screen's top
        // (the bar's canvas units).
        constexpr float kBarFoot = 120.0f;

        // A bar of one award: name, level and the fill over its track.
        MonoBehaviour* ExperienceBar(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* script,
                                     MonoBehaviour** portraitOut = nullptr)
        {
            // The layout fixes only the outer box. The parts are placed by insets from its edges,
            // so the same code serves the 188-unit item bars and the 286-unit staff entries.
            GameObject* root = scene.UIObject(name, parent, layout);
            // The group stands on the root, so one alpha value fades the portrait, texts and track
            // together.
            Object* group = scene.Native<UI::CanvasGroup>(*root);
            float left = 8.0f;
            // The out pointer doubles as the switch: null means a bar without a portrait. With
            // one, the caller gets the script back and must link it itself, because the fields set
            // below are those that both kinds of bar share.
            if (portraitOut)
            {
                GameObject* face = scene.UIObject("Portrait", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(4.0f, 0.0f), Vector2f(44.0f, 44.0f)));
                Widgets::Sprite(scene, *face, "Circle", kEntry);
                *portraitOut = scene.Script(*face, GameScript("PortraitWidget"));
                // The name and the track start further right, clear of the 44-unit face.
                left = 60.0f;
            }
            MonoBehaviour* label = nullptr;
            // Insets run left, bottom, right, top. In a bar 64 units high the name takes the
            // lowest 30 (64 - 34), and the track lies from 36 to 54, which leaves 6 units between
            // them.
            Label(scene, root, "Name", RectLayout::Stretch(left, 0.0f, 8.0f, 34.0f), "", 18.0f, kBody, &label, Widgets::kAlignLeftMiddle);
            MonoBehaviour* level = nullptr;
            // The level is 44 units wide, and the track stops 52 short of the right edge to leave
            // it room. An item bar's track is therefore 188 - 8 - 52 = 128 units long.
            Label(scene, root, "Level", RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-4.0f, -4.0f), Vector2f(44.0f, 30.0f)), "1", 24.0f, kHeading, &level);
            // The name under the bar, the level at its end.
            GameObject* track = scene.UIObject("Track", root, RectLayout::Stretch(left, 36.0f, 52.0f, 10.0f));
            Widgets::Sprite(scene, *track, "BarFill", kTrack, Widgets::kImageSliced);
            GameObject* fillObject = scene.UIObject("Fill", track, RectLayout::Stretch());
            // The image must be of the filled kind for its fill amount to cut it. It starts at 0,
            // an empty bar, until the script sets a level's progress.
            MonoBehaviour* fill = Widgets::Sprite(scene, *fillObject, "BarFill", kFill, Widgets::kImageFilled);
            scene.fields.SetEnum(fill, "m_FillMethod", kFillHorizontal);
            scene.fields.SetNumber(fill, "m_FillAmount", 0.0);
            // The caller names the script, so whichever view it passes must have these four
            // fields.
            MonoBehaviour* bar = scene.Script(*root, GameScript(script));
            scene.fields.SetObject(bar, "canvasGroup", group);
            scene.fields.SetObject(bar, "nameText", label);
            scene.fields.SetObject(bar, "levelText", level);
            scene.fields.SetObject(bar, "fillImage", fill);
            return bar;
        }

        // Builds one stat line of the report: an icon, a number and a record mark. It returns the
        // script so that the panel can list its counters in order.
        MonoBehaviour* Counter(SceneAuthoring& scene, GameObject* parent, const char* name, float y, const char* shape)
        {
            GameObject* root = scene.UIObject(name, parent, Box(0.0f, y, 420.0f, 72.0f));
            Widgets::Sprite(scene, *root, "RoundedRect", VezozEngine::Color(0.18f, 0.22f, 0.28f, 1.0f), Widgets::kImageSliced);
            GameObject* iconObject = scene.UIObject("Icon", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(22.0f, 0.0f), Vector2f(48.0f, 48.0f)));
            MonoBehaviour* icon = Widgets::Sprite(scene, *iconObject, shape, kHeading);
            MonoBehaviour* count = nullptr;
            // The insets leave 88 units on the left for the icon and 96 on the right for the
            // record mark, so the number has 420 - 88 - 96 = 236 units.
            Label(scene, root, "Count", RectLayout::Stretch(88.0f, 0.0f, 96.0f, 0.0f), "0", 36.0f, kBody, &count, Widgets::kAlignLeftMiddle);
            GameObject* record = scene.UIObject("Record", root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-52.0f, 0.0f), Vector2f(88.0f, 36.0f)));
            Widgets::Sprite(scene, *record, "RoundedRect", kHeading, Widgets::kImageSliced);
            MonoBehaviour* recordText = nullptr;
            Label(scene, record, "Text", RectLayout::Stretch(), "Record!", 18.0f, kCard, &recordText);
            LocalizedCaption(scene, recordText, "caption_release_record");
            // The mark is stored hidden, with its caption under it. The counter holds the object
            // itself, so that it can switch both on together.
            scene.build().storedInactive.push_back(record);
            MonoBehaviour* counter = scene.Script(*root, GameScript("StatCounterWidget"));
            scene.fields.SetObject(counter, "countText", count);
            scene.fields.SetObject(counter, "icon", icon);
            scene.fields.SetObject(counter, "recordMark", record);
            return counter;
        }

        // Builds the report in three groups on one card: the sliding stats column, the awards area
        // and the two buttons. Pointers to the parts are kept in locals until the panel script
        // exists at the end.
        void PlanReport(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Release Report", canvas, RectLayout::Stretch());
            Shade(scene, object);
            GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 1160.0f, 660.0f));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);

            // The stats column, centred until the slide moves it aside.
            GameObject* slide = scene.UIObject("Slide", card, Box(0.0f, 20.0f, 500.0f, 600.0f));
            GameObject* titleRow = scene.UIObject("TitleRow", slide, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -34.0f), Vector2f(500.0f, 56.0f)));
            MonoBehaviour* title = nullptr;
            Label(scene, titleRow, "Title", RectLayout::Stretch(), "", 26.0f, kHeading, &title);
            // A long game name with the report's title shrinks to the column.
            scene.fields.SetBool(title, "autoFit", true);
            // The upper bound equals the title's own size, so a short title stays at 26 and a long
            // one goes no lower than 18.
            scene.fields.SetNumber(title, "autoFitMin", 18.0);
            scene.fields.SetNumber(title, "autoFitMax", 26.0);
            GameObject* input = Widgets::TextInput(scene, slide, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -96.0f), Vector2f(440.0f, 56.0f)), "NameInput");
            // Under the name: the game's genre and topic.
            GameObject* caption = scene.UIObject("Caption", slide, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -158.0f), Vector2f(500.0f, 34.0f)));
            MonoBehaviour* captionText = nullptr;
            Label(scene, caption, "Text", RectLayout::Stretch(), "", 24.0f, kMuted, &captionText);
            // The technology points, then the design points, each with the glyph the office shows for them.
            MonoBehaviour* first = Counter(scene, slide, "FirstCounter", 56.0f, "stat_icon_tech");
            MonoBehaviour* second = Counter(scene, slide, "SecondCounter", -24.0f, "stat_icon_design");
            GameObject* bonusArea = scene.UIObject("BonusArea", slide, Box(0.0f, -164.0f, 500.0f, 192.0f));
            std::vector<Object*> bonusRows;
            // The lines start 6, 44 and 82 units below the area's top. A step of 38 with a height
            // of 34 leaves 4 units between them, and the multiplier stands at the area's foot.
            // They begin empty, to be written by the panel.
            for (int i = 0; i < 3; ++i)
            {
                MonoBehaviour* row = nullptr;
                const std::string name = "Bonus" + std::to_string(i);
                Label(scene, bonusArea, name.c_str(), RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -6.0f - 38.0f * i), Vector2f(460.0f, 34.0f)), "", 22.0f, kBody,
                      &row, Widgets::kAlignLeftMiddle);
                bonusRows.push_back(row);
            }
            MonoBehaviour* multiplier = nullptr;
            Label(scene, bonusArea, "Multiplier", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 10.0f), Vector2f(460.0f, 56.0f)), "x1.0", 44.0f, kHeading,
                  &multiplier);

            // The bars appear beside the stats once they slid aside: three
            // rows of three item bars, then the team under its heading.
            GameObject* awards = scene.UIObject("Awards", card, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(280.0f, 20.0f), Vector2f(600.0f, 580.0f)));
            // Held as plain objects because the panel's list field takes them so. The order of the
            // list is the order of the rows from the top.
            std::vector<Object*> rows;
            for (int r = 0; r < 4; ++r)
            {
                const std::string name = "Row" + std::to_string(r);
                // The rows start at -10, -84, -158 and -232: 70 units of row and 4 of gap.
                GameObject* row = scene.UIObject(name.c_str(), awards, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -10.0f - 74.0f * r), Vector2f(600.0f, 70.0f)));
                rows.push_back(row);
                // The fourth row carries the team's heading instead of bars, so the loop leaves
                // after adding it to the list and before making items.
                if (r == 3)
                    break;
                for (int c = 0; c < 3; ++c)
                {
                    // Numbers run on across the rows: row 1, column 2 gives 1 x 3 + 2 = "Item5",
                    // and the last is "Item8".
                    const std::string item = "Item" + std::to_string(r * 3 + c);
                    // Columns step by 196 units, 188 of bar and 8 of gap. The returned script is
                    // dropped, since the panel is linked to the rows and not to their bars.
                    ExperienceBar(scene, row, item.c_str(), RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(8.0f + 196.0f * c, 0.0f), Vector2f(188.0f, 64.0f)),
                                  "ExperienceBarView");
                }
            }
            MonoBehaviour* teamLabel = nullptr;
            // The cast holds because the loop above puts nothing but game objects into the list.
            // It also needs the fourth row to exist, so the row count and this index must change
            // together.
            Label(scene, static_cast<GameObject*>(rows[3]), "Team", RectLayout::Stretch(), "The team", 24.0f, kHeading, &teamLabel, Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, teamLabel, "caption_release_team");
            GameObject* staff = scene.UIObject("Staff", awards, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -306.0f), Vector2f(584.0f, 200.0f)));
            // Two columns fill the width exactly: 2 x 286 + 12 = 584. The grid places its children
            // itself, so the position in the template's own layout does not matter.
            MonoBehaviour* grid = scene.Script(*staff, UIScript("GridLayoutGroup"));
            scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(286.0f, 64.0f));
            scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(12.0f, 8.0f));
            MonoBehaviour* portrait = nullptr;
            // This entry is the panel's template for the team's bars, and the panel gets the grid
            // as their parent. Asking for the portrait also shifts its texts to the right.
            MonoBehaviour* staffTemplate = ExperienceBar(scene, staff, "Staff Entry", Box(0.0f, 0.0f, 286.0f, 64.0f), "StaffAwardView", &portrait);
            // ExperienceBar links just the fields common to both bar scripts, so the portrait is
            // added here.
            scene.fields.SetObject(staffTemplate, "portrait", portrait);

            // The two buttons are 240 wide with centres at 400 and 140, so they cover 280 to 520
            // and 20 to 260, with 20 units between them.
            GameObject* release = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(400.0f, 56.0f), Vector2f(240.0f, 72.0f)), "ReleaseButton",
                                                  "Release");
            GameObject* discard = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(140.0f, 56.0f), Vector2f(240.0f, 72.0f)), "DiscardButton",
                                                  "Discard");
            LocalizedCaption(scene, CaptionOf(scene, discard), "caption_release_discard");

            // After its parts, so that they have woken when it wakes.
            MonoBehaviour* panel = Panel(scene, *object, "ReleaseReportPanel");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "titleText", title);
            fields.SetObject(panel, "staffEntryTemplate", staffTemplate);
            // The panel wants the rect transform rather than the object here, as it does for the
            // slide below.
            fields.SetObject(panel, "staffEntryParent", staff->QueryComponent<UI::RectTransform>());
            fields.SetObject(panel, "bonusArea", bonusArea);
            fields.SetObject(panel, "releaseButton", ButtonWidgetOf(scene, release));
            fields.SetObject(panel, "discardButton", ButtonWidgetOf(scene, discard));
            // Technology comes first and design second. The two stat icons set further down follow
            // the same order, so a swap must be made in both places.
            fields.SetList(panel, "statCounters", {first, second});
            fields.SetObjects(panel, "bonusRows", bonusRows);
            fields.SetObject(panel, "multiplierText", multiplier);
            fields.SetObjects(panel, "revealRows", rows);
            fields.SetObject(panel, "awardsArea", awards);
            fields.SetObject(panel, "captionArea", caption);
            fields.SetObject(panel, "slideTransform", slide->QueryComponent<UI::RectTransform>());
            fields.SetObject(panel, "nameInput", ScriptOn(scene, input, "TextInputWidget"));
            fields.SetObject(panel, "titleRow", titleRow);
            // Looked up by the same names that the counters were built with, so the generated art
            // must already hold both sprites.
            fields.SetObject(panel, "firstStatIcon", GeneratedArt::FindSprite(scene.build(), "stat_icon_tech"));
            fields.SetObject(panel, "secondStatIcon", GeneratedArt::FindSprite(scene.build(), "stat_icon_design"));
            fields.SetNumber(panel, "slideDuration", 0.5);
            // The column is 500 wide and starts centred, from -250 to 250. Moved by -290 it covers
            // -540 to -40, which clears the awards area whose left edge is at 280 - 300 = -20.
            fields.SetNumber(panel, "slideOffsetX", kSlide);
            SetEaseOutCurve(scene, panel, "slideCurve");
            fields.SetObject(panel, "captionText", captionText);
        }

        // Builds four review cards in a row with a heading and a Continue button. The panel is
        // linked to the entry scripts, which in turn reach the cards.
        void PlanReviews(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = scene.UIObject("Review Reveal", canvas, RectLayout::Stretch());
            Shade(scene, object);
            // Not linked to a field: the group belongs on the same object as the CanvasGroupFader
            // added below, so that a fade covers the whole screen.
            Object* group = scene.Native<UI::CanvasGroup>(*object);
            (void)group;
            GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 1100.0f, 600.0f));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            // The heading names the game; the reveal has no way back.
            MonoBehaviour* heading = Widgets::PanelHeaderWidget(scene, card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -20.0f), Vector2f(1040.0f, 60.0f)), "Heading");
            // The shared header widget brings a back button, which is found by name among its
            // direct children and stored hidden. If that name changes in the header, nothing
            // matches here and the button stays visible. Wrapping the name in a string compares
            // the text rather than the pointers.
            if (heading != nullptr)
                for (Transform* child : heading->GetGameObject().QueryComponent<Transform>()->GetChildren())
                    if (std::string(child->GetGameObject().GetName()) == "Back Button")
                        scene.build().storedInactive.push_back(&child->GetGameObject());
            std::vector<Object*> views;
            for (int i = 0; i < 4; ++i)
            {
                const std::string name = "Review" + std::to_string(i);
                // The centres are -390, -130, 130 and 390. With a width of 244 the cards stand 16
                // units apart, and the outermost edges at -512 and 512 stay inside the 1100-unit
                // card.
                GameObject* view = scene.UIObject(name.c_str(), card, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(-390.0f + 260.0f * i, 20.0f), Vector2f(244.0f, 340.0f)));
                Widgets::Sprite(scene, *view, "RoundedRect", VezozEngine::Color(0.18f, 0.22f, 0.28f, 1.0f), Widgets::kImageSliced);
                MonoBehaviour* score = nullptr;
                // Score, source and quote, top down.
                Label(scene, view, "Score", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -20.0f), Vector2f(200.0f, 80.0f)), "", 64.0f, kHeading, &score);
                MonoBehaviour* source = nullptr;
                Label(scene, view, "Source", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -104.0f), Vector2f(220.0f, 36.0f)), "", 22.0f, kMuted, &source);
                // The stars under the source, the quote below them.
                const std::vector<Object*> stars =
                    Charts::ReviewStars(scene, view, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -150.0f), Vector2f(204.0f, 40.0f)));
                MonoBehaviour* body = nullptr;
                // The insets leave the quote 244 - 28 = 216 units of width and 340 - 16 - 180 =
                // 144 of height, so it must wrap to fit.
                Label(scene, view, "Text", RectLayout::Stretch(14.0f, 16.0f, 14.0f, 180.0f), "", 20.0f, kBody, &body);
                scene.fields.SetBool(body, "wrap", true);
                GameObject* top = scene.UIObject("Top Score", view, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-28.0f, -28.0f), Vector2f(24.0f, 24.0f)));
                Widgets::Sprite(scene, *top, "Circle", kReviewGold);
                GameObject* done = scene.UIObject("Done", view, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-18.0f, 18.0f), Vector2f(16.0f, 16.0f)));
                Widgets::Sprite(scene, *done, "Circle", kReviewDone);
                // The card rolls the score and lights the stars; the entry
                // hands it each review.
                MonoBehaviour* reveal = scene.Script(*view, GameScript("ReviewCard"));
                // Two scripts on this object share the same three texts under different field
                // names: the source is "nameText" here and "sourceText" on the entry, and the
                // quote is "commentText" here and "bodyText" there.
                scene.fields.SetObject(reveal, "nameText", source);
                scene.fields.SetObject(reveal, "commentText", body);
                scene.fields.SetObject(reveal, "scoreText", score);
                scene.fields.SetObject(reveal, "topScore", top);
                scene.fields.SetObject(reveal, "doneMarker", done);
                scene.fields.SetObjects(reveal, "stars", stars);
                // Made after the card script because it links to it.
                MonoBehaviour* entry = scene.Script(*view, GameScript("ReviewRevealEntry"));
                scene.fields.SetObject(entry, "sourceText", source);
                scene.fields.SetObject(entry, "scoreText", score);
                scene.fields.SetObject(entry, "bodyText", body);
                scene.fields.SetObject(entry, "card", reveal);
                // The index in this list is the card's place from the left.
                views.push_back(entry);
            }
            GameObject* next = Widgets::Button(scene, card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 48.0f), Vector2f(280.0f, 64.0f)), "ContinueButton",
                                               "Continue");
            LocalizedCaption(scene, CaptionOf(scene, next), "caption_reviews_continue");
            // It sits on the root beside the canvas group, and the panel receives it for the
            // reveal's fade.
            MonoBehaviour* fader = scene.Script(*object, FrameworkScript("CanvasGroupFader"));
            scene.fields.SetNumber(fader, "duration", 0.3);

            // Attached once the cards, the button and the fader exist, since it is linked to them.
            MonoBehaviour* panel = Panel(scene, *object, "ReviewRevealPanel");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "continueButton", ButtonWidgetOf(scene, next));
            fields.SetObjects(panel, "reviewViews", views);
            fields.SetObject(panel, "fader", fader);
        }

        // Builds a full-width clipping area with two children, the toast and the anchor it hides
        // at. Both are measured from the area's top edge, so a change to the bar's height moves
        // them together.
        void PlanToast(SceneAuthoring& scene, GameObject* canvas)
        {
            // The toast slides in from under the status bar: its canvas
            // sorts over the bar's (it must come over the dialogs too), so
            // it is clipped to what lies below the bar and its captions.
            GameObject* object = scene.UIObject("Achievement Toast", canvas, RectLayout::Stretch(0.0f, 0.0f, 0.0f, kBarFoot));
            // The mask clips what hangs below this object, so the toast must remain its child to
            // vanish at the bar's edge.
            scene.Script(*object, UIScript("RectMask2D"));
            // At rest the top edge is 12 units below the clip line. The hidden anchor is at 112,
            // the toast's own height, so the full way is 124 units. A change of height must be
            // made at the anchor too.
            GameObject* toast = scene.UIObject("Toast", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -12.0f), Vector2f(760.0f, 112.0f)));
            Widgets::Sprite(scene, *toast, "RoundedRect", kCard, Widgets::kImageSliced);
            GameObject* iconObject = scene.UIObject("Icon", toast, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(16.0f, 0.0f), Vector2f(64.0f, 64.0f)));
            MonoBehaviour* icon = Widgets::Sprite(scene, *iconObject, "CheckMark", kHeading);
            MonoBehaviour* name = nullptr;
            // The name above its description.
            Label(scene, toast, "Name", RectLayout::Stretch(96.0f, 66.0f, 16.0f, 8.0f), "", 26.0f, kHeading, &name, Widgets::kAlignLeftMiddle);
            MonoBehaviour* description = nullptr;
            // The name keeps 112 - 66 - 8 = 38 units of height and the description 112 - 8 - 48 =
            // 56, room for wrapped lines. Both lie 96 units from the left, clear of the icon.
            Label(scene, toast, "Description", RectLayout::Stretch(96.0f, 8.0f, 16.0f, 48.0f), "", 20.0f, kBody, &description, Widgets::kAlignLeftMiddle);
            scene.fields.SetBool(description, "wrap", true);
            // A long description (or its other language's) shrinks to stay on the toast.
            for (MonoBehaviour* line : {name, description})
            {
                scene.fields.SetBool(line, "autoFit", true);
                scene.fields.SetNumber(line, "autoFitMin", 18.0);
                // The upper bound is the size the text was made with, so a short text looks the
                // same as without fitting.
                scene.fields.SetNumber(line, "autoFitMax", line == name ? 26.0 : 20.0);
            }
            MonoBehaviour* view = scene.Script(*toast, GameScript("AchievementView"));
            scene.fields.SetObject(view, "nameText", name);
            scene.fields.SetObject(view, "descriptionText", description);
            scene.fields.SetObject(view, "icon", icon);
            // Where the toast's top edge stands when it has slid wholly under the bar.
            GameObject* hidden = scene.UIObject("HiddenAnchor", object, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, 112.0f), Vector2f(0.0f, 0.0f)));

            // The panel stands on the clipping area rather than on the toast, which it moves as a
            // separate transform.
            MonoBehaviour* panel = Panel(scene, *object, "AchievementToastPanel");
            scene.fields.SetObject(panel, "toast", toast->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(panel, "achievementView", view);
            scene.fields.SetObject(panel, "hiddenAnchor", hidden->QueryComponent<UI::RectTransform>());
            // The curve below runs over fractions of this time: 0.08 x 6 = 0.48 seconds to slide
            // in, and the way out starts at 0.92 x 6 = 5.52.
            scene.fields.SetNumber(panel, "duration", 6.0);
            // In over the first half second, out over the last.
            SetCurve(scene, panel, "slideCurve",
                     {VezozEngine::Keyframe(0.0f, 0.0f), VezozEngine::Keyframe(0.08f, 1.0f), VezozEngine::Keyframe(0.92f, 1.0f), VezozEngine::Keyframe(1.0f, 0.0f)});
        }
    }

    // Plans the canvases and the debug object in one pass. The steps return nothing themselves;
    // whether they worked is read from the scene at the end, and the caller's error string is the
    // one given to it here.
    bool PlanReleaseScreens(Build& build, std::string& error)
    {
        SceneAuthoring scene(build, error);
        GameObject* release = Canvas(scene, "Release Canvas", 2);
        PlanReport(scene, release);
        PlanReviews(scene, release);
        // Separate from the Release Canvas because a toast may come while the report or a dialog
        // is open, and must draw over both.
        GameObject* toasts = Canvas(scene, "Toast Canvas", 5);
        PlanToast(scene, toasts);
        // The developers' panel draws with the immediate-mode GUI, over every canvas.
        GameObject* debug = scene.Object("Main Screen Debug");
        MonoBehaviour* debugPanel = scene.Script(*debug, GameScript("MainScreenDebugPanel"));
        // Both scripts are searched for in the scene planned so far, so the steps that add AppRoot
        // and GameConfig have to run before this one.
        scene.fields.SetObject(debugPanel, "appRoot", FindSceneScript(scene.build(), "AppRoot"));
        scene.fields.SetObject(debugPanel, "assetLookup", FindSceneScript(scene.build(), "GameConfig"));
        // The build ships no large atlases yet: its lists stay empty.
        scene.fields.SetObject(debugPanel, "atlasUnloader", scene.Script(*debug, GameScript("AtlasUnloader")));
        return scene.ok();
    }
}
