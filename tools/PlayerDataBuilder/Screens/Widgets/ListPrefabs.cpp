/*
 * Builds the object trees of the list, button and progress widgets. Each builder makes a root
 * under the given parent, hangs its parts below it, adds the game script and writes references to
 * the parts into that script's fields, then returns the root. The same builders serve two uses:
 * PlanListPrefabs runs them without a parent to plan standalone prefabs, and scene code such as
 * ListCheck calls them to place a tree directly. Part names and the order of creation matter,
 * since later siblings draw over earlier ones and ListCheck looks parts up by name and by child
 * index.
 */
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/CanvasGroup.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Widgets
{
    namespace
    {
        // Colour channels run from 0 to 1, hence the division: 240 / 255 is about 0.94. This is
        // the shared accent for markers and fills, and the highlights reuse its channels with a
        // lower alpha.
        const VezozEngine::Color kMarker(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kPanel(0.12f, 0.15f, 0.22f, 1.0f);
        const VezozEngine::Color kButtonFace(0.15f, 0.40f, 0.72f, 1.0f);
        const VezozEngine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
        const VezozEngine::Color kMuted(0.78f, 0.82f, 0.90f, 1.0f);
        const VezozEngine::Color kTrackColour(0.16f, 0.18f, 0.24f, 1.0f);
        // The number the engine's Image script stores for a horizontal fill; SetEnum writes it as
        // it is.
        constexpr int64_t kFillHorizontal = 0;
        // The selected tab's underline keeps clear of the tab's rounded corners.
        constexpr float kUnderlineInset = 10.0f;

        // A circle of the generated art in the colour.
        MonoBehaviour* Disc(SceneAuthoring& scene, GameObject& object, VezozEngine::Color color)
        {
            // No image type is set, unlike the sliced shapes, so the circle stretches with its
            // rectangle: the 8 x 32 marker of ResearchItemButton becomes a tall ellipse.
            MonoBehaviour* image = scene.Graphic(object, UIScript("Image"));
            scene.fields.SetObject(image, "m_Sprite", GeneratedArt::FindSprite(scene.build(), "Circle"));
            scene.fields.SetColor(image, "m_Color", color);
            return image;
        }
    }

    // The canvas group sits on the root, so a single alpha fades the label along with it. The
    // script is given no references here and shares its object with the group.
    GameObject* FadeGroup(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        scene.Native<UI::CanvasGroup>(*root);
        Label(scene, root, RectLayout::Stretch(), "Info Label");
        scene.Script(*root, GameScript("FadingWidget"));
        return root;
    }

    // The marker is added after the button's own parts, so it draws over the face. It is not
    // stored inactive here; a caller that wants the tab to start unmarked adds it to
    // storedInactive, as ListCheck does.
    GameObject* SectionTab(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = Button(scene, parent, layout, name);
        // The current section's tab is underlined along its foot, across
        // its width, whatever the tab's size: a dot under the caption went
        // unseen among the tabs' icons.
        RectLayout underline;
        // With the anchors spanning the tab's foot, sizeDelta.x is added to the tab's width: a tab
        // 148 wide gets a line of 148 - 20 = 128. The line covers heights 3 to 8 above the foot.
        underline.anchorMin = Vector2f(0.0f, 0.0f);
        underline.anchorMax = Vector2f(1.0f, 0.0f);
        underline.pivot = Vector2f(0.5f, 0.0f);
        underline.anchoredPosition = Vector2f(0.0f, 3.0f);
        underline.sizeDelta = Vector2f(-2.0f * kUnderlineInset, 5.0f);
        GameObject* marker = scene.UIObject("Selected", root, underline);
        MonoBehaviour* mark = Sprite(scene, *marker, "BarFill", kMarker, kImageSliced);
        // Pointer hits go through the line to the button face below it.
        scene.fields.SetBool(mark, "m_RaycastTarget", false);
        MonoBehaviour* tab = scene.Script(*root, GameScript("ListSectionTab"));
        scene.fields.SetObject(tab, "selectedMarker", marker);
        return root;
    }

    // Children are made from back to front. The highlight comes first and reaches 6 units past the
    // face on each side, 76 across for the 64-unit prefab, so it shows as a rim around the
    // picture.
    GameObject* StaffFace(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        // Lets the whole face, workload bar included, be faded or taken out of raycasts as one.
        scene.Native<UI::CanvasGroup>(*root);
        GameObject* highlight = scene.UIObject("Highlight", root, RectLayout::Stretch(-6.0f, -6.0f, -6.0f, -6.0f));
        Disc(scene, *highlight, VezozEngine::Color(kMarker.r, kMarker.g, kMarker.b, 0.6f));
        // The generated face in its own colours, until the member's own takes its place.
        GameObject* picture = scene.UIObject("Picture", root, RectLayout::Stretch());
        // The tint multiplies the sprite's colours, so white leaves them unchanged.
        MonoBehaviour* face = Sprite(scene, *picture, "face_0", VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        // The member's workload under the face: empty until the stage panel fills it.
        GameObject* bar = scene.UIObject("Workload", root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, -6.0f), Vector2f(44.0f, 6.0f)));
        Sprite(scene, *bar, "BarFill", kTrackColour, kImageSliced);
        // The fill always spans the whole bar; the amount, from 0 to 1, decides how much of it is
        // drawn. At 0 only the track shows, and 0.5 would draw 22 of the 44 units.
        GameObject* fillObject = scene.UIObject("Fill", bar, RectLayout::Stretch());
        MonoBehaviour* fill = Sprite(scene, *fillObject, "BarFill", kMarker, kImageFilled);
        scene.fields.SetEnum(fill, "m_FillMethod", kFillHorizontal);
        scene.fields.SetNumber(fill, "m_FillAmount", 0.0);
        MonoBehaviour* drag = scene.Script(*root, GameScript("DraggableFace"));
        // The highlight is passed as an object, which can be switched on and off, while the
        // picture and the fill are passed as image components.
        scene.fields.SetObject(drag, "highlight", highlight);
        scene.fields.SetObject(drag, "faceImage", face);
        scene.fields.SetObject(drag, "workloadFill", fill);
        return root;
    }

    namespace
    {
        // A button's face and engine button, with a caption; the widget class is the caller's.
        MonoBehaviour* ButtonRoot(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* caption,
                                  const char* widget, GameObject*& root)
        {
            // Hands back two things: the root through the reference parameter, for hanging further
            // parts, and the widget component as the result, for setting its fields. The root
            // carries both the engine's Button and the game script named by `widget`.
            root = scene.UIObject(name, parent, layout);
            MonoBehaviour* face = Sprite(scene, *root, "RoundedRect", kButtonFace, kImageSliced);
            MonoBehaviour* button = scene.Script(*root, UIScript("Button"));
            // The Button tints this graphic for its hover, pressed and disabled states.
            scene.fields.SetObject(button, "m_TargetGraphic", face);
            Text(scene, *scene.UIObject("Text", root, RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f)), caption, 22.0f, kWhite, kAlignLeftMiddle);
            return scene.Script(*root, GameScript(widget));
        }

        // A horizontal fill image of the bar shape.
        MonoBehaviour* Fill(SceneAuthoring& scene, GameObject* parent, const char* name, VezozEngine::Color colour, double amount)
        {
            // The image is stretched over its parent, so `amount` is a share of the parent's
            // width: 0.4 in a bar 300 wide draws 120 units.
            GameObject* fill = scene.UIObject(name, parent, RectLayout::Stretch());
            MonoBehaviour* image = Sprite(scene, *fill, "BarFill", colour, kImageFilled);
            scene.fields.SetEnum(image, "m_FillMethod", kFillHorizontal);
            scene.fields.SetNumber(image, "m_FillAmount", amount);
            return image;
        }
    }

    GameObject* DualLabelButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* button = ButtonRoot(scene, parent, layout, name, "Continue", "DualLabelButton", root);
        // The second label sits in the alternate look, shown instead of the first.
        GameObject* alternate = scene.UIObject("Alternate", root, RectLayout::Stretch());
        // An opaque face over the full button, made after the first caption, so it hides that
        // caption without the caption being switched off.
        Sprite(scene, *alternate, "RoundedRect", kMarker, kImageSliced);
        // A child of the alternate look, so it appears and disappears with it. Insets and size
        // match the first caption's, which keeps the text in place when the looks change.
        scene.fields.SetObject(button, "secondLabel", TextObject(scene, alternate, "Second Text", RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f), "Continue",
                                                                  22.0f, kPanel, kAlignLeftMiddle));
        scene.fields.SetObject(button, "alternateObject", alternate);
        return root;
    }

    GameObject* ResearchItemButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = nullptr;
        MonoBehaviour* button = ButtonRoot(scene, parent, layout, name, "Better graphics", "ResearchItemButton", root);
        // Anchored to the right edge, so the cost stays there whatever the button's width, while
        // the caption starts from the left.
        scene.fields.SetObject(button, "costText", TextObject(scene, root, "Cost", RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-50.0f, 0.0f), Vector2f(90.0f, 32.0f)),
                                                             "12K", 20.0f, kMarker, kAlignRightMiddle));
        // Anchored to the left edge in the same way, and passed to the script as an object so that
        // it can be shown or hidden whole.
        GameObject* marker = scene.UIObject("Selected", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(-8.0f, 0.0f), Vector2f(8.0f, 32.0f)));
        Disc(scene, *marker, kMarker);
        scene.fields.SetObject(button, "selectionMarker", marker);
        return root;
    }

    // ListCheck depends on the order here: the header must stay the root's first child, and the
    // highlight the header's first child. New parts belong after them.
    GameObject* SectionTemplate(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        Sprite(scene, *root, "RoundedRect", kPanel, kImageSliced);
        scene.Script(*root, GameScript("ListSectionView"));
        // Anchored to a point rather than stretched, so the header stays 300 x 40 in a section of
        // any width.
        GameObject* headerObject = scene.UIObject("Header", root, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -24.0f), Vector2f(300.0f, 40.0f)));
        MonoBehaviour* header = scene.Script(*headerObject, GameScript("ListSectionHeader"));
        // Made before the icon and the title so that it lies behind them; it reaches 4 units past
        // the header on each side, which makes it 308 x 48.
        GameObject* highlight = scene.UIObject("Highlight", headerObject, RectLayout::Stretch(-4.0f, -4.0f, -4.0f, -4.0f));
        Sprite(scene, *highlight, "RoundedRect", VezozEngine::Color(kMarker.r, kMarker.g, kMarker.b, 0.5f), kImageSliced);
        scene.fields.SetObject(header, "highlight", highlight);
        scene.fields.SetObject(header, "icon", Sprite(scene, *scene.UIObject("Icon", headerObject, Left(4.0f, 32.0f, 32.0f)), "category_icon_0", kMarker));
        // The left inset of 44 clears the icon, which ends at 4 + 32 = 36, and leaves 300 - 44 - 4
        // = 252 units for the text.
        MonoBehaviour* title = TextObject(scene, headerObject, "Title", RectLayout::Stretch(44.0f, 0.0f, 4.0f, 0.0f), "Graphics", 24.0f, kWhite);
        // A long category name shrinks to the section's width.
        scene.fields.SetBool(title, "autoFit", true);
        // The upper bound equals the title's normal size, so fitting only ever shrinks it, and
        // never below 18.
        scene.fields.SetNumber(title, "autoFitMin", 18.0);
        scene.fields.SetNumber(title, "autoFitMax", 24.0);
        scene.fields.SetObject(header, "title", title);
        return root;
    }

    // Back to front: the track, the start image, then the fill. The fill is opaque, so the start
    // image shows only where it extends beyond the fill; with both at 0.4 it is fully covered.
    GameObject* ProgressFill(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        scene.Native<UI::CanvasGroup>(*root);
        GameObject* track = scene.UIObject("Track", root, RectLayout::Stretch());
        Sprite(scene, *track, "BarFill", kTrackColour, kImageSliced);
        MonoBehaviour* start = Fill(scene, root, "Start", VezozEngine::Color(kMuted.r, kMuted.g, kMuted.b, 0.6f), 0.4);
        MonoBehaviour* fill = Fill(scene, root, "Fill", kMarker, 0.4);
        MonoBehaviour* widget = scene.Script(*root, GameScript("ProgressFillWidget"));
        scene.fields.SetObject(widget, "startImage", start);
        scene.fields.SetObject(widget, "fillImage", fill);
        // The right inset of 60 keeps the label off the end of the bar, where the done mark and
        // the count sit.
        scene.fields.SetObject(widget, "labelText", TextObject(scene, root, "Fill Label", RectLayout::Stretch(8.0f, 0.0f, 60.0f, 0.0f), "Design", 18.0f, kWhite));
        GameObject* done = scene.UIObject("Done", root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-40.0f, 0.0f), Vector2f(20.0f, 20.0f)));
        Sprite(scene, *done, "CheckMark", kWhite);
        scene.fields.SetObject(widget, "doneMarker", done);
        scene.fields.SetObject(widget, "countText", TextObject(scene, root, "Count", RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-14.0f, 0.0f), Vector2f(28.0f, 24.0f)),
                                                               "2", 18.0f, kWhite, kAlignCentreMiddle));
        return root;
    }

    GameObject* LoadingBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        // A fixed 400 x 16 at the bottom centre, independent of the root's size.
        GameObject* track = scene.UIObject("Track", root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 12.0f), Vector2f(400.0f, 16.0f)));
        Sprite(scene, *track, "BarFill", kTrackColour, kImageSliced);
        MonoBehaviour* display = scene.Script(*root, GameScript("LoadingProgressDisplay"));
        // Parented to the track, not the root, so that it fills exactly the track's rectangle; 0.1
        // draws 40 of the 400 units.
        scene.fields.SetObject(display, "bar", Fill(scene, track, "Bar", kMarker, 0.1));
        scene.fields.SetObject(display, "caption", TextObject(scene, root, "Loading Caption", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 40.0f), Vector2f(400.0f, 28.0f)),
                                                              "", 20.0f, kWhite, kAlignCentreMiddle));
        return root;
    }

    namespace
    {
        using MakeTree = GameObject* (*)(SceneAuthoring&, GameObject*, const RectLayout&, const char*);

        // Takes any builder with the MakeTree signature, which is why the builders above share the
        // same parameters even where they differ in content.
        bool PlanPrefab(Build& build, std::string& error, const char* path, MakeTree make, const char* name, Vector2f size)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            // A null parent makes the tree's root the prefab's root. The name is passed explicitly
            // because a call through a function pointer has no default arguments.
            make(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), size), name);
            // Asked only after the tree is built, so that a failure while building counts as well
            // as one on opening the prefab.
            return prefab.ok();
        }
    }

    bool PlanListPrefabs(Build& build, std::string& error)
    {
        // The chain stops at the first prefab that fails, so the ones after it are not planned and
        // `error` is not touched by them. The sizes apply to the standalone prefabs only; a scene
        // passes its own layout, such as 148 x 40 for ListCheck's tabs against 160 x 48 here.
        return PlanPrefab(build, error, kFadeGroupPath, &FadeGroup, "Fade Group", Vector2f(200.0f, 32.0f)) &&
               PlanPrefab(build, error, kSectionTabPath, &SectionTab, "Section Tab", Vector2f(160.0f, 48.0f)) &&
               PlanPrefab(build, error, kStaffFacePath, &StaffFace, "Staff Face", Vector2f(64.0f, 64.0f)) &&
               PlanPrefab(build, error, kDualLabelButtonPath, &DualLabelButton, "Dual Label Button", Vector2f(240.0f, 48.0f)) &&
               PlanPrefab(build, error, kResearchItemButtonPath, &ResearchItemButton, "Research Item Button", Vector2f(360.0f, 48.0f)) &&
               PlanPrefab(build, error, kSectionTemplatePath, &SectionTemplate, "Section Template", Vector2f(320.0f, 400.0f)) &&
               PlanPrefab(build, error, kProgressFillPath, &ProgressFill, "Progress Fill", Vector2f(300.0f, 32.0f)) &&
               PlanPrefab(build, error, kLoadingBarPath, &LoadingBar, "Loading Bar", Vector2f(480.0f, 80.0f));
    }
}
