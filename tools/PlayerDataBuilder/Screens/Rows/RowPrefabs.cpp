/*
 * Builds the prefabs of the lists' rows and a few small widgets. PlanRowPrefabs holds a table of
 * asset path, builder, name and size and passes it to PlanPrefabs; the builders share one
 * signature so that the table can point to them, and other screens can call them directly.
 * Clickable rows start from RowRoot, which makes the root, the view script and the button;
 * ResearchRowRoot and OfferRowOf add the parts that their families share. A builder then places
 * its own parts and links them to the view by field name. The texts and glyphs given here are
 * samples in the fields that the views hold.
 */
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/AnimatorAssets.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Rows
{
    using namespace Widgets;

    namespace
    {
        const VezozEngine::Color kRowText(1.0f, 1.0f, 1.0f, 1.0f);
        const VezozEngine::Color kRowGlyph(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kRowMuted(0.78f, 0.82f, 0.90f, 1.0f);
        const VezozEngine::Color kChipFace(0.16f, 0.30f, 0.52f, 1.0f);
        // A button inside a row stands out from the row's own face.
        const VezozEngine::Color kBuyFace(0.15f, 0.40f, 0.72f, 1.0f);
        const VezozEngine::Color kChipMarker(0.45f, 0.85f, 0.55f, 1.0f);
        // The smallest text of an offer row: 12 px on the screen in the lists' scale.
        constexpr float kOfferSmallestText = 18.0f;
        // A requirement the company lacks.
        const VezozEngine::Color kMissingText(1.0f, 0.45f, 0.40f, 1.0f);

        // A row's text takes no taps: a tap on it goes to the row's button
        // under it, not to the text (which would keep it from the button).
        MonoBehaviour* RowText(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, const char* text, float size,
                               VezozEngine::Color color, int64_t alignment = kAlignLeftMiddle)
        {
            // The text is made like any other and then taken out of the tap search, so a row's
            // builder need not remember it for each text.
            MonoBehaviour* mesh = TextObject(scene, parent, name, layout, text, size, color, alignment);
            scene.fields.SetBool(mesh, "m_RaycastTarget", false);
            return mesh;
        }


        // The three-part grade indicator, one text per audience.
        MonoBehaviour* GradeIndicatorObject(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout)
        {
            // Takes 240 units of width: the three texts start at 0, 80 and 160 and are 76 wide, so
            // the last ends at 236. Callers pass a layout of that width.
            GameObject* fit = scene.UIObject("Fit Indicator", parent, layout);
            MonoBehaviour* indicator = scene.Script(*fit, GameScript("GradeIndicator"));
            // The two arrays go together by index: "first" is the text named "Young", "second" is
            // "Everyone" and "third" is "Mature". Reordering one alone would show grades under the
            // wrong audience.
            const char* const gradeFields[] = {"first", "second", "third"};
            const char* const gradeNames[] = {"Young", "Everyone", "Mature"};
            for (int i = 0; i < 3; ++i)
                scene.fields.SetObject(indicator, gradeFields[i],
                                       RowText(scene, fit, gradeNames[i], Left(80.0f * i, 76.0f, 24.0f), "Good", 16.0f, kRowText, kAlignCentreMiddle));
            return indicator;
        }

        // A row's root with its view and its click button "RowButton" over the whole row.
        MonoBehaviour* RowRoot(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* view,
                               GameObject*& root)
        {
            // The new object goes back through the reference and the view script through the
            // return value, since builders need both: the one as the parent of further parts, the
            // other to link them.
            root = scene.UIObject(name, parent, layout);
            MonoBehaviour* row = scene.Script(*root, GameScript(view));
            // Made before the row's other parts, so they draw over it. A button added later, such
            // as a row's Buy button, lies on top and takes its own taps.
            MonoBehaviour* button = ButtonObject(scene, root, "RowButton", RectLayout::Stretch(), nullptr, nullptr);
            scene.fields.SetObject(row, "button", button);
            // The list's selection shows through the button's animator.
            std::string error;
            // A failure here is reported on the error stream and does not stop the build: the row
            // is still returned, without the look of a selected row.
            if (PlanSelectedLook(scene, *button->GetGameObjectPtr(), error) == nullptr)
                std::fprintf(stderr, "PlayerDataBuilder: %s: %s\n", name, error.c_str());
            return row;
        }

        // A UI material of its own tint, made once per build as a global asset.
        Material* TintMaterial(Build& build, const char* name, const ColorRGBAf& tint)
        {
            // The name is the key. A second call with the same name returns the first material and
            // ignores its own tint, so different tints need different names. The cast also relies
            // on no other kind of global asset bearing that name.
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.object != nullptr && asset.object->GetName() == std::string(name))
                    return static_cast<Material*>(asset.object);
            Material* material = build.Make<Material>();
            material->SetName(name);
            // The shader is looked up among those already in the build, so "UI/Default" has to be
            // there before a row asks for a tint.
            material->SetShader(FindBuiltShader(build, "UI/Default"));
            // The shader multiplies this colour into the image: white leaves a glyph as it is, and
            // 0.45 in each channel darkens it to under half.
            const int32_t id = GetPropertyNameId("_Color");
            material->GetSavedProperties().m_Colors[id] = tint;
            material->SetColor(id, tint);
            // Registering the material is what lets the next call find it in the loop above.
            build.globalAssets.push_back({"", material, nullptr});
            return material;
        }

        // A row of one stretched text, its "text".
        GameObject* TextOnlyRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* view,
                                const char* sample)
        {
            // The text is inset by 12 units at the sides and uses the full height, so it stands
            // centred in a row of whatever height the caller gives.
            GameObject* root = nullptr;
            MonoBehaviour* row = RowRoot(scene, parent, layout, name, view, root);
            scene.fields.SetObject(row, "text", RowText(scene, root, "Text", RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f), sample, 20.0f, kRowText));
            return root;
        }

        // A vector image over its image, showing the glyph.
        MonoBehaviour* VectorIcon(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* glyph, const char* name = "Icon")
        {
            // Returns the VectorImage script, not the image under it, so a field linked to this
            // must expect that script. The sprite below is what the image shows to begin with.
            GameObject* icon = scene.UIObject(name, parent, layout);
            // A tap on the icon is the row's: it takes none itself.
            scene.fields.SetBool(Sprite(scene, *icon, glyph, kRowGlyph), "m_RaycastTarget", false);
            return scene.Script(*icon, GameScript("VectorImage"));
        }

        // The tick that marks a chosen row, at its right end (a dot in the
        // corner was a few pixels on the screen).
        GameObject* MarkerObject(SceneAuthoring& scene, GameObject* parent)
        {
            // Left active here. The view is linked to the object and decides whether the tick
            // shows.
            GameObject* marker = scene.UIObject("Marker", parent, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-16.0f, 0.0f), Vector2f(24.0f, 24.0f)));
            scene.fields.SetBool(Sprite(scene, *marker, "CheckMark", kChipMarker), "m_RaycastTarget", false);
            return marker;
        }

        // A horizontal fill over its track.
        MonoBehaviour* ProgressFill(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout)
        {
            // The track is the muted text colour at 35 percent opacity, so the row's face shows
            // through it.
            GameObject* bar = scene.UIObject("Bar", parent, layout);
            Sprite(scene, *bar, "BarFill", VezozEngine::Color(kRowMuted.r, kRowMuted.g, kRowMuted.b, 0.35f), kImageSliced);
            GameObject* fill = scene.UIObject("Fill", bar, RectLayout::Stretch());
            // The fill stretches over the whole track and is cut by its fill amount, not by its
            // width. The sample 0.6 on a track of 220 units shows 132 of them.
            MonoBehaviour* image = Sprite(scene, *fill, "BarFill", kChipMarker, kImageFilled);
            scene.fields.SetEnum(image, "m_FillMethod", 0);
            scene.fields.SetNumber(image, "m_FillAmount", 0.6);
            return image;
        }

        // A row's price tag, right of its texts: its amounts end where they
        // did before their glyphs stood beside them, which take the room the
        // tag's right used to leave free.
        RectLayout PriceTagPlace() { return RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-66.0f, 0.0f), Vector2f(160.0f, 56.0f)); }

        // The research rows' shared parts: name, category glyph, price tag and marker.
        MonoBehaviour* ResearchRowRoot(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* view,
                                       const char* glyph, const char* caption, GameObject*& root, bool nameOnTwoLines = false)
        {
            // Five builders share this base, and the view script that each of them names must have
            // the fields "icon", "nameText", "price" and "marker". Callers add parts under the
            // returned root and link them to the returned script.
            MonoBehaviour* row = RowRoot(scene, parent, layout, name, view, root);
            // The glyph takes 40 units from x = 10, so it ends at 50 and the name starts at 60.
            scene.fields.SetObject(row, "icon", VectorIcon(scene, root, Left(10.0f, 40.0f, 40.0f), glyph));
            // The name ends before the price tag on the right; where nothing
            // stands under it, a long name takes a second line.
            MonoBehaviour* nameText =
                RowText(scene, root, "Name", Top(60.0f, 6.0f, nameOnTwoLines ? 210.0f : 250.0f, nameOnTwoLines ? 54.0f : 30.0f), caption, nameOnTwoLines ? 19.0f : 20.0f, kRowText);
            // The two ways exclude each other. A name on two lines wraps at size 19 in a box of
            // 210 x 54, which ends at 60 of the row's 64 units; a name on one line shrinks in a
            // box of 250 x 30 and leaves the space below it to the caller.
            if (nameOnTwoLines)
                scene.fields.SetBool(nameText, "wrap", true);
            else
            {
                // On one line a long name ("Single-Platform Support") shrinks to its box.
                scene.fields.SetBool(nameText, "autoFit", true);
                // The upper bound equals the size the text was made with, so short names stay at
                // 20.
                scene.fields.SetNumber(nameText, "autoFitMin", 16.0);
                scene.fields.SetNumber(nameText, "autoFitMax", 20.0);
            }
            scene.fields.SetObject(row, "nameText", nameText);
            scene.fields.SetObject(row, "price", PriceTagWidget(scene, root, PriceTagPlace()));
            scene.fields.SetObject(row, "marker", MarkerObject(scene, root));
            return row;
        }

        // An icon widget over its image, showing the glyph.
        MonoBehaviour* IconObject(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* glyph)
        {
            // Unlike VectorIcon, this links the image to the widget through a field, so the script
            // can change the picture it shows.
            GameObject* icon = scene.UIObject("Icon", parent, layout);
            MonoBehaviour* image = Sprite(scene, *icon, glyph, kRowGlyph);
            MonoBehaviour* widget = scene.Script(*icon, GameScript("IconWidget"));
            scene.fields.SetObject(widget, "image", image);
            return widget;
        }
    }

    // The icon goes in as an IconWidget and not as a bare image, because that is what this view's
    // "icon" field is given.
    GameObject* GenreRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "GenreEntryView", root);
        scene.fields.SetObject(row, "icon", IconObject(scene, root, Left(12.0f, 40.0f, 40.0f), "genre_icon_action"));
        scene.fields.SetObject(row, "nameText", RowText(scene, root, "Name", RectLayout::Stretch(64.0f, 0.0f, 12.0f, 0.0f), "Action", 22.0f, kRowText));
        return root;
    }

    // A chip has no row button, so it is not made through RowRoot. It returns the script because
    // PlatformRow needs the chips as a list; the prefab table uses GenreChip below, which returns
    // the object.
    MonoBehaviour* GenreChipWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        // One group over the whole chip, handed to the script so that face, icon and grade fade as
        // one.
        UI::CanvasGroup* group = scene.Native<UI::CanvasGroup>(*root);
        Sprite(scene, *root, "RoundedRect", kChipFace, kImageSliced);
        MonoBehaviour* chip = scene.Script(*root, GameScript("GenreChip"));
        scene.fields.SetObject(chip, "group", group);
        // The icon takes 4 to 36 and the grade 38 to 68, which suits the prefab's width of 72.
        GameObject* icon = scene.UIObject("Icon", root, Left(4.0f, 32.0f, 32.0f));
        scene.fields.SetObject(chip, "icon", Sprite(scene, *icon, "genre_icon_puzzle", kRowGlyph));
        scene.fields.SetObject(chip, "gradeText", RowText(scene, root, "Grade", Left(38.0f, 30.0f, 32.0f), "A", 20.0f, kRowText, kAlignCentreMiddle));
        GameObject* marker = scene.UIObject("Marker", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-6.0f, -6.0f), Vector2f(10.0f, 10.0f)));
        Sprite(scene, *marker, "Circle", kChipMarker);
        scene.fields.SetObject(chip, "marker", marker);
        return chip;
    }

    // The same chip in the form that the prefab table requires, with the object as the result.
    GameObject* GenreChip(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return GenreChipWidget(scene, parent, layout, name)->GetGameObjectPtr();
    }

    // A row in three bands: the name from 8, the three columns from 44 to 92, and the grades from
    // 96 to 120, inside the 132 units that the prefab table gives it. Changing a band's height
    // means moving those below it.
    GameObject* PlatformRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "PlatformEntryView", root);
        GameObject* icon = scene.UIObject("Icon", root, Top(12.0f, 12.0f, 64.0f, 64.0f));
        scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "platform_alt_pc", kRowGlyph));
        // The name has the row's width above the columns (a long one ran past a narrower box).
        scene.fields.SetObject(row, "nameText", RowText(scene, root, "Name", Top(88.0f, 8.0f, 500.0f, 32.0f), "Desktop computer", 24.0f, kRowText));
        // Three caption-and-figure columns: units, market share, price; the
        // captions at the smallest readable size in the list's scale.
        const char* const captionFields[] = {"label1Text", "label2Text", "label3Text"};
        // The four arrays run in step: index 0 is units, 1 is market share and 2 is the price. A
        // column is linked through the caption field and the figure field at the same index.
        const char* const captions[] = {"Units sold", "Market share", "Licence"};
        const char* const figureFields[] = {"figureText", "shareText", "priceText"};
        const char* const figures[] = {"1.2M", "34.5%", "20K"};
        // The third column is made ahead of the loop because the view also needs it as an object
        // of its own, to switch caption and price together. Its x is the place the loop would
        // compute: 88 + 2 x 136 = 360.
        GameObject* priceBlock = scene.UIObject("Price Block", root, Top(360.0f, 44.0f, 130.0f, 48.0f));
        for (int i = 0; i < 3; ++i)
        {
            // The first two columns start at 88 and 224; the third reuses the price block.
            GameObject* column = i == 2 ? priceBlock : scene.UIObject(i == 0 ? "Units" : "Share", root, Top(88.0f + 136.0f * i, 44.0f, 130.0f, 48.0f));
            // The column is split into two equal bands, 24 units each: band 0 holds the caption
            // and band 1 the figure.
            scene.fields.SetObject(row, captionFields[i], RowText(scene, column, "Column Caption", RowBand(0, 2), captions[i], 19.0f, kRowMuted));
            scene.fields.SetObject(row, figureFields[i], RowText(scene, column, "Column Figure", RowBand(1, 2), figures[i], 20.0f, kRowText));
        }
        scene.fields.SetObject(row, "priceBlock", priceBlock);
        // Starts 10 units after the price column's end at 490 and ends at 600, within the row's
        // 620.
        scene.fields.SetObject(row, "buyButton", ButtonObject(scene, root, "BuyButton", Top(500.0f, 48.0f, 100.0f, 40.0f), nullptr, "Buy", &kBuyFace));

        MonoBehaviour* indicator = GradeIndicatorObject(scene, root, Top(88.0f, 96.0f, 240.0f, 24.0f));
        scene.fields.SetObject(row, "fitIndicator", indicator);

        // Six chips at a step of 45 units fill the 270: the last starts at 225 and ends at 267. A
        // seventh genre would need narrower steps.
        GameObject* chips = scene.UIObject("Genre Chips", root, Top(340.0f, 96.0f, 270.0f, 24.0f));
        MonoBehaviour* list = scene.Script(*chips, GameScript("GenreGradeList"));
        // One chip per genre, in the genres' order.
        const auto chip = [&](int i, const char* genre) { return GenreChipWidget(scene, chips, Left(45.0f * i, 42.0f, 24.0f), genre); };
        // The elements of a braced list are evaluated from left to right, so the chips are also
        // created in this order. The list's index stands for the genre, so a change of order here
        // changes which grade a chip shows.
        scene.fields.SetList(list, "rows",
                             {chip(0, "Action"), chip(1, "Adventure"), chip(2, "Roleplaying"), chip(3, "Simulation"), chip(4, "Strategy"), chip(5, "Puzzle")});
        scene.fields.SetObject(row, "genreChips", list);
        return root;
    }

    // The grades stand under the name and stay in place for a locked topic, while the lock's text
    // and the name share one spot.
    GameObject* TopicRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "TopicEntryView", root);
        GameObject* icon = scene.UIObject("Icon", root, Left(12.0f, 48.0f, 48.0f));
        scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "topic_icon_topic_pirates", kRowGlyph));
        scene.fields.SetObject(row, "nameText", RowText(scene, root, "Name", Top(72.0f, 6.0f, 280.0f, 32.0f), "Pirates", 22.0f, kRowText));
        scene.fields.SetObject(row, "gradeIndicator", GradeIndicatorObject(scene, root, Top(72.0f, 40.0f, 240.0f, 24.0f)));
        // A topic not yet open says so where its name would stand.
        GameObject* lock = scene.UIObject("Lock", root, Top(72.0f, 6.0f, 400.0f, 32.0f));
        Screens::LocalizedCaption(scene, RowText(scene, lock, "Lock Caption", RectLayout::Stretch(), "Not researched yet", 20.0f, kRowMuted), "caption_topic_locked");
        scene.fields.SetObject(row, "lockObject", lock);
        return root;
    }

    // The card widget fills the row and does the showing; the view holds it in one field.
    // ApplicantRow below has the same tree under another view script.
    GameObject* StaffRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "StaffEntryView", root);
        scene.fields.SetObject(row, "card", StaffCardWidget(scene, root, RectLayout::Stretch(), "Staff Card"));
        return root;
    }

    // Kept apart from StaffRow because the view script differs, though the card and its layout are
    // the same.
    GameObject* ApplicantRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "ApplicantEntryView", root);
        scene.fields.SetObject(row, "card", StaffCardWidget(scene, root, RectLayout::Stretch(), "Staff Card"));
        return root;
    }

    // A row of one sample text, built by the shared helper, which links it as "text".
    GameObject* TextRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return TextOnlyRow(scene, parent, layout, name, "TextEntryView", "Week 3");
    }

    // Much like TextOnlyRow, but with a mark for the chosen row, for which it needs the view
    // script that the helper does not return.
    GameObject* LabelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "LabelEntryView", root);
        scene.fields.SetObject(row, "text", RowText(scene, root, "Text", RectLayout::Stretch(12.0f, 0.0f, 12.0f, 0.0f), "Marketing", 20.0f, kRowText));
        // The chosen row's look: a bar along its left edge, hidden until chosen.
        GameObject* marker = scene.UIObject("Selected", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(5.0f, 0.0f), Vector2f(6.0f, 30.0f)));
        // The bar takes no taps either, so a tap at the row's left edge still reaches the button.
        scene.fields.SetBool(Sprite(scene, *marker, "RoundedRect", kChipMarker, kImageSliced), "m_RaycastTarget", false);
        // Stored hidden, so a row that has not been chosen needs no call to look right.
        scene.build().storedInactive.push_back(marker);
        scene.fields.SetObject(row, "selectedMarker", marker);
        return root;
    }

    // Hands out the object of the view below, as the prefab table requires.
    GameObject* AchievementView(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return AchievementViewWidget(scene, parent, layout, name)->GetGameObjectPtr();
    }

    // Serves both as a prefab of its own and as the inside of AchievementRow. It has no button; a
    // row that should take taps supplies one around it.
    MonoBehaviour* AchievementViewWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* view = scene.Script(*root, GameScript("AchievementView"));
        GameObject* icon = scene.UIObject("Icon", root, Left(8.0f, 56.0f, 56.0f));
        scene.fields.SetObject(view, "icon", Sprite(scene, *icon, "icon_points", kRowGlyph));
        // Coloured while unlocked, grey while locked.
        scene.fields.SetObject(view, "unlockedMaterial", TintMaterial(scene.build(), "Achievement Unlocked", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
        // Both materials are shared: the prefab and the achievement row ask for the same names and
        // get the same two assets. The view swaps materials rather than colours, so the glyph's
        // own tint is kept under either.
        scene.fields.SetObject(view, "lockedMaterial", TintMaterial(scene.build(), "Achievement Locked", ColorRGBAf(0.45f, 0.45f, 0.45f, 1.0f)));
        scene.fields.SetObject(view, "nameText", RowText(scene, root, "Name", Top(72.0f, 6.0f, 300.0f, 30.0f), "First release", 22.0f, kRowText));
        scene.fields.SetObject(view, "descriptionText",
                               RowText(scene, root, "Description", Top(72.0f, 36.0f, 300.0f, 28.0f), "Release your first game.", 16.0f, kRowMuted));
        return view;
    }

    namespace
    {
        // The offer row's tree; the two variants differ in their look only.
        // A text that shrinks to its box where the other language's is longer.
        MonoBehaviour* Fitted(SceneAuthoring& scene, MonoBehaviour* text, float smallest, float size)
        {
            // Returns the text it was given, so that a call can wrap the one that makes it. A text
            // made at the smallest size gets equal bounds, 18 and 18 in the offer rows, and so
            // keeps its size.
            scene.fields.SetBool(text, "autoFit", true);
            scene.fields.SetNumber(text, "autoFitMin", smallest);
            scene.fields.SetNumber(text, "autoFitMax", size);
            return text;
        }

        // The simple form (a work contract): the name and its weeks, the two
        // amounts of work under their captions, and what it pays and costs.
        MonoBehaviour* SimpleOfferParts(SceneAuthoring& scene, GameObject* root, MonoBehaviour* row)
        {
            // Makes a text, sets its fitting range and links it to the view in one step. The first
            // name is the script's field and the second the object's, so renaming an object does
            // not break the link.
            const auto text = [&](const char* field, const char* object, const RectLayout& at, const char* sample, float size, VezozEngine::Color colour) {
                MonoBehaviour* mesh = Fitted(scene, RowText(scene, root, object, at, sample, size, colour), kOfferSmallestText, size);
                scene.fields.SetObject(row, field, mesh);
                return mesh;
            };
            // Three columns across the row: the name and weeks from 16 to 298, the two figures
            // from 304 to 522, and the amounts from 526 to 752. Widening one means moving the
            // next.
            text("nameText", "Name", Top(16.0f, 6.0f, 282.0f, 36.0f), "Port a driving game", 24.0f, kRowText);
            text("countText", "Count", Top(16.0f, 44.0f, 282.0f, 32.0f), "5 weeks", 20.0f, kRowMuted);
            // Four arrays in step, one entry for design and one for technology: translation key,
            // sample caption, field and object name.
            const char* const captions[] = {"requirement_design", "requirement_tech"};
            const char* const samples[] = {"Design", "Technology"};
            const char* const fields[] = {"figure1Text", "figure2Text"};
            const char* const names[] = {"Figure 1", "Figure 2"};
            for (int i = 0; i < 2; ++i)
            {
                // Gives 304 and 414. With a width of 108 the columns are 2 units apart.
                const float x = 304.0f + 110.0f * i;
                // The caption is bound to a translation key and not to the view, so the view has
                // just the figure under it to fill in.
                Screens::LocalizedCaption(scene, RowText(scene, root, "Figure Caption", Top(x, 6.0f, 108.0f, 30.0f), samples[i], kOfferSmallestText, kRowMuted),
                                          captions[i]);
                text(fields[i], names[i], Top(x, 40.0f, 108.0f, 36.0f), "12", 24.0f, kRowText);
            }
            // Wide enough for the longer language's penalty ("Vertragsstrafe: 15 Tsd.").
            text("amountAText", "Amount A", Top(526.0f, 6.0f, 226.0f, 36.0f), "Pays 20K", 22.0f, kRowGlyph);
            text("amountBText", "Amount B", Top(526.0f, 44.0f, 226.0f, 32.0f), "Penalty: 5K", kOfferSmallestText, kRowMuted);
            return row;
        }

        // The detailed form (a client's game): on the left the title, the
        // client's request, the topic it lacks and the platform with its buy
        // button; on the right the terms.
        MonoBehaviour* DetailedOfferParts(SceneAuthoring& scene, GameObject* root, MonoBehaviour* row)
        {
            // As in the simple form, but the parent is a parameter: the platform line hangs in its
            // block, while its link still goes to the row's view.
            const auto text = [&](GameObject* under, const char* field, const char* object, const RectLayout& at, const char* sample, float size,
                                  VezozEngine::Color colour) {
                MonoBehaviour* mesh = Fitted(scene, RowText(scene, under, object, at, sample, size, colour), kOfferSmallestText, size);
                scene.fields.SetObject(row, field, mesh);
                return mesh;
            };
            // The left column runs from 16 to 452 and the right one from 464 to 752. On the left,
            // name, request, topic line and platform block follow each other at 6, 44, 122 and
            // 154.
            text(root, "nameText", "Name", Top(16.0f, 6.0f, 436.0f, 36.0f), "Pirates / Strategy", 24.0f, kRowText);
            MonoBehaviour* description = text(root, "descriptionText", "Description", Top(16.0f, 44.0f, 436.0f, 76.0f),
                                              "A client needs a game by spring, and pays for it well.", kOfferSmallestText, kRowMuted);
            // The request gets 76 units of height, so it runs over several lines; at the smallest
            // size it could not shrink to fit one.
            scene.fields.SetBool(description, "wrap", true);
            // Starts empty and in the colour of a missing requirement, so nothing shows until the
            // view has a topic to name.
            text(root, "topicLineText", "Topic Line", Top(16.0f, 122.0f, 436.0f, 30.0f), "", kOfferSmallestText, kMissingText);
            // One text for three terms, divided by line breaks, which is why its box is 86 high.
            text(root, "detailsText", "Details", Top(464.0f, 6.0f, 288.0f, 86.0f), "Minimum score: 7\nSize: small\nAudience: everyone", kOfferSmallestText,
                 kRowMuted);
            text(root, "percentText", "Percent", Top(464.0f, 94.0f, 288.0f, 30.0f), "Client's share: 12%", kOfferSmallestText, kRowMuted);
            text(root, "amountAText", "Amount A", Top(464.0f, 126.0f, 288.0f, 34.0f), "Payment: 120K", 22.0f, kRowGlyph);
            text(root, "amountBText", "Amount B", Top(464.0f, 162.0f, 288.0f, 30.0f), "Penalty: 150K", kOfferSmallestText, kRowMuted);
            // The form turns the block on; a row of the other form never shows it.
            GameObject* block = scene.UIObject("Platform Block", root, Top(16.0f, 154.0f, 436.0f, 40.0f));
            scene.build().storedInactive.push_back(block);
            scene.fields.SetObject(row, "platformBlock", block);
            // The icon, the line and the button are children of the block, so switching the block
            // hides them together. Their positions count from its corner, not from the row's.
            GameObject* icon = scene.UIObject("Platform Icon", block, Left(0.0f, 36.0f, 36.0f));
            scene.fields.SetObject(row, "platformIcon", Sprite(scene, *icon, "platform_alt_pc", kRowGlyph));
            // Inside the 436-unit block the line runs from 44 to 314 and the button from 322 to
            // 436, flush with the right end.
            text(block, "platformLineText", "Platform Line", Top(44.0f, 2.0f, 270.0f, 36.0f), "Desktop (not owned)", 20.0f, kRowText);
            // This button lies over the row's own, so a tap on it buys the platform's licence and
            // does not choose the offer.
            scene.fields.SetObject(row, "buyButton", ButtonObject(scene, block, "BuyButton", Top(322.0f, 0.0f, 114.0f, 40.0f), nullptr, "Buy", &kBuyFace));
            return row;
        }

        MonoBehaviour* OfferRowOf(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* view, bool detailed,
                                  GameObject*& root)
        {
            // The root, the view and the row button come first, then the parts of one form. The
            // view's name and the flag are separate parameters and must agree, because the two
            // forms link different fields: "figure1Text" exists in the simple one, "platformBlock"
            // in the detailed one.
            MonoBehaviour* row = RowRoot(scene, parent, layout, name, view, root);
            return detailed ? DetailedOfferParts(scene, root, row) : SimpleOfferParts(scene, root, row);
        }

        // The four requirement lines of a staff action, by key.
        void RequirementRows(SceneAuthoring& scene, GameObject* root, MonoBehaviour* row)
        {
            // The keys are what the line scripts store to tell which requirement they show; the
            // labels are the visible samples. The two arrays go by index.
            const char* const keys[] = {"design", "tech", "research", "speed"};
            const char* const labels[] = {"Design", "Tech", "Research", "Speed"};
            std::vector<Object*> lines;
            for (int i = 0; i < 4; ++i)
            {
                // Four columns between the name's start and the price tag.
                GameObject* lineObject = scene.UIObject(labels[i], root, Top(60.0f + 54.0f * i, 40.0f, 52.0f, 40.0f));
                // The columns start at 60, 114, 168 and 222 and are 52 wide, so the last ends at
                // 274. Vertically they take 40 to 80 of the staff action row's 88.
                MonoBehaviour* line = scene.Script(*lineObject, GameScript("RequirementRow"));
                scene.fields.SetText(line, "key", keys[i]);
                scene.fields.SetObject(line, "labelText", RowText(scene, lineObject, "Requirement Label", RowBand(0, 2), labels[i], 11.0f, kRowMuted));
                // Half of the 40-unit column, under the label in the other half.
                scene.fields.SetObject(line, "gradeText", RowText(scene, lineObject, "Requirement Grade", RowBand(1, 2), "Helpful", 12.0f, kRowText));
                lines.push_back(line);
            }
            // The list is linked after the loop, once the lines have their keys and texts.
            scene.fields.SetObjects(row, "requirementRows", lines);
        }
    }

    // For callers that need the view script itself. It picks the script's name from the same flag
    // as the parts, so the two cannot disagree; the root is dropped, as it can be reached from the
    // script.
    MonoBehaviour* OfferRowView(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, bool detailed, const char* name)
    {
        GameObject* root = nullptr;
        return OfferRowOf(scene, parent, layout, name, detailed ? "OfferEntryViewVariant2" : "OfferEntryViewVariant1", detailed, root);
    }

    // The simple form for the prefab table. The view script is dropped here, since a prefab is
    // passed on by its root object.
    GameObject* OfferRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        OfferRowOf(scene, parent, layout, name, "OfferEntryViewVariant1", false, root);
        return root;
    }

    // The same for the detailed form, which needs a taller row: its lowest text ends at 162 + 30 =
    // 192.
    GameObject* DetailedOfferRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        OfferRowOf(scene, parent, layout, name, "OfferEntryViewVariant2", true, root);
        return root;
    }

    // Nothing is added under the name, so the name may use two lines.
    GameObject* ResearchRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        ResearchRowRoot(scene, parent, layout, name, "ResearchEntryView", "category_icon_0", "Better graphics", root, true);
        return root;
    }

    // Keeps the name on one line by leaving out the last argument, and adds no parts of its own.
    GameObject* ResearchLevelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        ResearchRowRoot(scene, parent, layout, name, "ResearchLevelEntryView", "category_icon_6", "Engine level 2", root);
        return root;
    }

    // Adds a price under the name, which ends at 6 + 30 = 36; the price takes 38 to 62 of the
    // row's 64 units. It is separate from the price tag on the right, which the shared base links
    // as "price".
    GameObject* ProjectFeatureRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = ResearchRowRoot(scene, parent, layout, name, "ProjectFeatureEntryView", "category_icon_2", "Stereo sound", root);
        GameObject* price = scene.UIObject("Feature Price", root, Top(60.0f, 38.0f, 120.0f, 24.0f));
        // The text sits directly on this object, so the view gets it twice: as an object to switch
        // on and off, and as a text to write.
        scene.fields.SetObject(row, "priceObject", price);
        scene.fields.SetObject(row, "priceText", Text(scene, *price, "4K", 18.0f, kRowGlyph));
        return root;
    }

    // Places its price where ProjectFeatureRow does, but the view is given the text alone and no
    // object to switch.
    GameObject* FeatureTypeRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = ResearchRowRoot(scene, parent, layout, name, "FeatureTypeEntryView", "category_icon_3", "Level design", root);
        scene.fields.SetObject(row, "priceText", RowText(scene, root, "Feature Price", Top(60.0f, 38.0f, 120.0f, 24.0f), "6K", 18.0f, kRowGlyph));
        return root;
    }

    // Two lines stand under the name, at 38 to 60 and 60 to 82, which is why the prefab table
    // makes this row 88 high instead of 64.
    GameObject* ResearchCostRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = ResearchRowRoot(scene, parent, layout, name, "ResearchCostEntryView", "category_icon_11", "Topic research", root);
        scene.fields.SetObject(row, "descriptionText", RowText(scene, root, "Description", Top(60.0f, 38.0f, 240.0f, 22.0f), "Find a new topic.", 14.0f, kRowMuted));
        scene.fields.SetObject(row, "detailsText", RowText(scene, root, "Details", Top(60.0f, 60.0f, 240.0f, 22.0f), "Weeks: 4", 14.0f, kRowMuted));
        // Takes exactly the icon's place and lies over it, being made later. The view holds both,
        // so that it can show the one or the other.
        scene.fields.SetObject(row, "picture", VectorIcon(scene, root, Left(10.0f, 40.0f, 40.0f), "category_icon_11", "Picture"));
        return root;
    }

    // The requirement columns start at 40, just under the one-line name, so this row cannot use
    // the two-line form.
    GameObject* StaffActionRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = ResearchRowRoot(scene, parent, layout, name, "StaffActionEntryView", "category_icon_4", "Design document", root);
        RequirementRows(scene, root, row);
        return root;
    }

    // A line that shows progress and is not chosen: it has no RowRoot and therefore no button, and
    // its script is linked directly.
    GameObject* ItemProgressRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* entry = scene.Script(*root, GameScript("ItemProgressEntry"));
        scene.fields.SetObject(entry, "icon", VectorIcon(scene, root, Left(8.0f, 40.0f, 40.0f), "category_icon_6"));
        scene.fields.SetObject(entry, "titleText", RowText(scene, root, "Title", Top(56.0f, 4.0f, 220.0f, 24.0f), "Engine level 2", 18.0f, kRowText));
        // The bar lies under the title with the same left edge and width, 56 to 276; the value
        // starts at 284. The link goes to the fill image, whose fill amount the entry can set.
        scene.fields.SetObject(entry, "fill", ProgressFill(scene, root, Top(56.0f, 30.0f, 220.0f, 14.0f)));
        scene.fields.SetObject(entry, "valueText", RowText(scene, root, "Value", Top(284.0f, 4.0f, 90.0f, 24.0f), "Points: 12", 16.0f, kRowMuted));
        // The tick stands under the value, from 26 to 50 of the 56 units, so both can be seen at
        // once. The entry holds the object to switch it.
        GameObject* done = scene.UIObject("Done", root, Top(284.0f, 26.0f, 24.0f, 24.0f));
        Sprite(scene, *done, "CheckMark", kChipMarker);
        scene.fields.SetObject(entry, "doneObject", done);
        return root;
    }

    // The same layout as ItemProgressRow, with a staff member's face in place of the glyph, so
    // changes to one row's places usually belong in both.
    GameObject* StaffProgressRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* entry = scene.Script(*root, GameScript("StaffProgressEntry"));
        GameObject* faceObject = scene.UIObject("Face", root, Left(8.0f, 40.0f, 40.0f));
        // The face is a widget with its own links. The entry refers to the widget alone and does
        // not reach into its image or badge.
        MonoBehaviour* face = scene.Script(*faceObject, GameScript("StaffFaceWidget"));
        GameObject* faceImage = scene.UIObject("Face Image", faceObject, RectLayout::Stretch());
        // The member's face in its own colours.
        scene.fields.SetObject(face, "faceImage", Sprite(scene, *faceImage, "Circle", VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f)));
        GameObject* badge = scene.UIObject("Specialty", faceObject, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-6.0f, 6.0f), Vector2f(16.0f, 16.0f)));
        scene.fields.SetObject(face, "specialtyBadge", badge);
        // The glyph is a child of the badge and fills it, so hiding the badge for a member without
        // a specialty hides both.
        scene.fields.SetObject(face, "specialtyIcon", VectorIcon(scene, badge, RectLayout::Stretch(), "category_icon_5"));
        scene.fields.SetObject(entry, "face", face);
        scene.fields.SetObject(entry, "titleText", RowText(scene, root, "Title", Top(56.0f, 4.0f, 220.0f, 24.0f), "Ada Quill", 18.0f, kRowText));
        scene.fields.SetObject(entry, "fill", ProgressFill(scene, root, Top(56.0f, 30.0f, 220.0f, 14.0f)));
        scene.fields.SetObject(entry, "valueText", RowText(scene, root, "Value", Top(284.0f, 4.0f, 90.0f, 24.0f), "Points: 40", 16.0f, kRowMuted));
        GameObject* done = scene.UIObject("Done", root, Top(284.0f, 26.0f, 24.0f, 24.0f));
        Sprite(scene, *done, "CheckMark", kChipMarker);
        scene.fields.SetObject(entry, "doneObject", done);
        return root;
    }

    // Wraps the achievement view in a row with a button. Both prefabs are 400 x 72, so the
    // stretched view keeps the places it has on its own.
    GameObject* AchievementRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "AchievementEntryView", root);
        scene.fields.SetObject(row, "view", AchievementViewWidget(scene, root, RectLayout::Stretch(), "Achievement View"));
        return root;
    }

    // The count starts at 60, past the icon's end at 50, and runs to 12 units from the right. The
    // tick is made last and so draws over it.
    GameObject* IconCountRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "IconCountEntryView", root);
        GameObject* icon = scene.UIObject("Icon", root, Left(10.0f, 40.0f, 40.0f));
        scene.fields.SetObject(row, "icon", Sprite(scene, *icon, "icon_points", kRowGlyph));
        scene.fields.SetObject(row, "countText", RowText(scene, root, "Count", RectLayout::Stretch(60.0f, 0.0f, 12.0f, 0.0f), "x 3", 20.0f, kRowText));
        scene.fields.SetObject(row, "marker", MarkerObject(scene, root));
        return root;
    }

    // The same tree as TextRow under its own view script, so that the list can fill it with
    // project options.
    GameObject* ProjectOptionRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return TextOnlyRow(scene, parent, layout, name, "ProjectOptionEntryView", "Marketing");
    }

    // Again a single text; what sets it apart from the rows above is the view script.
    GameObject* EnumLabelRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        return TextOnlyRow(scene, parent, layout, name, "EnumLabelEntryView", "Highlight");
    }

    // Two lines of text end at 12 + 220 = 232, with the price tag to their right. The fields are
    // called "firstText" and "secondText", so this view does not say what the lines mean.
    GameObject* PricedItemRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "PricedItemEntryView", root);
        scene.fields.SetObject(row, "firstText", RowText(scene, root, "First", Top(12.0f, 6.0f, 220.0f, 28.0f), "Sound studio", 20.0f, kRowText));
        scene.fields.SetObject(row, "secondText", RowText(scene, root, "Second", Top(12.0f, 34.0f, 220.0f, 24.0f), "Better music", 16.0f, kRowMuted));
        scene.fields.SetObject(row, "price", PriceTagWidget(scene, root, PriceTagPlace()));
        return root;
    }

    // Matches PricedItemRow in layout, but its view names the lines "nameText" and
    // "descriptionText". The two builders cannot be swapped without changing the links.
    GameObject* LocalizedPricedRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* row = RowRoot(scene, parent, layout, name, "LocalizedPricedEntryView", root);
        scene.fields.SetObject(row, "nameText", RowText(scene, root, "Name", Top(12.0f, 6.0f, 220.0f, 28.0f), "Team outing", 20.0f, kRowText));
        scene.fields.SetObject(row, "descriptionText", RowText(scene, root, "Description", Top(12.0f, 34.0f, 220.0f, 24.0f), "Everyone rests.", 16.0f, kRowMuted));
        scene.fields.SetObject(row, "price", PriceTagWidget(scene, root, PriceTagPlace()));
        return root;
    }

    // Not a row: the root has a script and a button that fills it, with an arrow and no caption.
    // The button is a child, so the script's object and the part that takes taps are separate.
    GameObject* SlotMenuButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* widget = scene.Script(*root, GameScript("SlotMenuButton"));
        scene.fields.SetObject(widget, "button", ButtonObject(scene, root, "MenuButton", RectLayout::Stretch(), "Arrow", nullptr));
        return root;
    }

    bool PlanRowPrefabs(Build& build, std::string& error)
    {
        // An entry pairs a path with the function that builds it and the size of its root. The
        // size is more than a default, since builders place parts at fixed offsets: the platform
        // row's chips end at 340 + 270 = 610 and 96 + 24 = 120, which needs its 620 x 132. A new
        // row needs an entry here to become a prefab.
        const PrefabRow rows[] = {
            {kGenreRowPath, &GenreRow, "Genre Row", Vector2f(360.0f, 56.0f)},
            {kGenreChipPath, &GenreChip, "Genre Chip", Vector2f(72.0f, 40.0f)},
            {kPlatformRowPath, &PlatformRow, "Platform Row", Vector2f(620.0f, 132.0f)},
            {kTopicRowPath, &TopicRow, "Topic Row", Vector2f(420.0f, 72.0f)},
            {kStaffRowPath, &StaffRow, "Staff Row", Vector2f(372.0f, 244.0f)},
            {kApplicantRowPath, &ApplicantRow, "Applicant Row", Vector2f(372.0f, 244.0f)},
            {kTextRowPath, &TextRow, "Text Row", Vector2f(360.0f, 48.0f)},
            {kLabelRowPath, &LabelRow, "Label Row", Vector2f(360.0f, 48.0f)},
            {kAchievementViewPath, &AchievementView, "Achievement View", Vector2f(400.0f, 72.0f)},
            {kOfferRowPath, &OfferRow, "Offer Row", Vector2f(kOfferRowWidth, kOfferRowHeight)},
            {kDetailedOfferRowPath, &DetailedOfferRow, "Detailed Offer Row", Vector2f(kOfferRowWidth, kDetailedOfferRowHeight)},
            {kResearchRowPath, &ResearchRow, "Research Row", Vector2f(440.0f, 64.0f)},
            {kResearchLevelRowPath, &ResearchLevelRow, "Research Level Row", Vector2f(440.0f, 64.0f)},
            {kProjectFeatureRowPath, &ProjectFeatureRow, "Project Feature Row", Vector2f(440.0f, 64.0f)},
            {kFeatureTypeRowPath, &FeatureTypeRow, "Feature Type Row", Vector2f(440.0f, 64.0f)},
            {kResearchCostRowPath, &ResearchCostRow, "Research Cost Row", Vector2f(440.0f, 88.0f)},
            {kStaffActionRowPath, &StaffActionRow, "Staff Action Row", Vector2f(440.0f, 88.0f)},
            {kItemProgressRowPath, &ItemProgressRow, "Item Progress Entry", Vector2f(380.0f, 56.0f)},
            {kStaffProgressRowPath, &StaffProgressRow, "Staff Progress Entry", Vector2f(380.0f, 56.0f)},
            {kAchievementRowPath, &AchievementRow, "Achievement Row", Vector2f(400.0f, 72.0f)},
            {kIconCountRowPath, &IconCountRow, "Icon Count Row", Vector2f(200.0f, 56.0f)},
            {kProjectOptionRowPath, &ProjectOptionRow, "Project Option Row", Vector2f(360.0f, 48.0f)},
            {kEnumLabelRowPath, &EnumLabelRow, "Enum Label Row", Vector2f(360.0f, 48.0f)},
            {kPricedItemRowPath, &PricedItemRow, "Priced Item Row", Vector2f(440.0f, 64.0f)},
            {kLocalizedPricedRowPath, &LocalizedPricedRow, "Localized Priced Row", Vector2f(440.0f, 64.0f)},
            {kSlotMenuButtonPath, &SlotMenuButton, "Slot Menu Button", Vector2f(48.0f, 48.0f)},
        };
        // The result and the error text go to the caller just as PlanPrefabs leaves them.
        return PlanPrefabs(build, rows, error);
    }
}
