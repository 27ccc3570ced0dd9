/*
 * Builds the object trees of the basic widgets and plans them as prefabs. Sprite and Text each add
 * one graphic and fill in its fields; Face puts a button over a rounded image, and Button,
 * TapArea, Switch and Option start from it and add the game script that runs the widget. The
 * makers write only into the SceneAuthoring they are given, so one function serves both a prefab's
 * root and a part of a larger scene. An object or component is made before a field is pointed at
 * it. PlanWidgetPrefabs lists makers in a table and PlanPrefabs runs them, stopping at the first
 * failure.
 */
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"

namespace PlayerDataBuild::Widgets
{
    namespace
    {
        // The fill direction of both filled images in FillBar, written as the number the field
        // stores.
        constexpr int64_t kHorizontal = 0;

        const VezozEngine::Color kFace(0.15f, 0.40f, 0.72f, 1.0f);
        // FillBar reuses these channels, and those of kAccent, with a lower alpha of its own, so a
        // change of colour here reaches its half-clear layers too.
        const VezozEngine::Color kTrack(0.16f, 0.18f, 0.24f, 1.0f);
        const VezozEngine::Color kAccent(240.0f / 255.0f, 176.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        const VezozEngine::Color kText(1.0f, 1.0f, 1.0f, 1.0f);
        // White at half alpha, so a hint reads fainter than typed text in kText.
        const VezozEngine::Color kHint(1.0f, 1.0f, 1.0f, 0.5f);

        // A rounded face with the UI button over it.
        GameObject* Face(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, VezozEngine::Color color)
        {
            // The image goes on first because the button needs it as its target graphic, the one
            // it recolours when hovered or pressed. No game script is added here: each caller adds
            // its own, such as ButtonWidget or SwitchButtonWidget.
            GameObject* root = scene.UIObject(name, parent, layout);
            // Sliced, so the corners keep their size however far the layout stretches the face.
            MonoBehaviour* image = Sprite(scene, *root, "RoundedRect", color, kImageSliced);
            MonoBehaviour* button = scene.Script(*root, UIScript("Button"));
            scene.fields.SetObject(button, "m_TargetGraphic", image);
            return root;
        }

    }

    // The shape is the name of a generated sprite, looked up in the build this scene belongs to.
    // With kImageFilled the caller still has to set the fill method and amount on the returned
    // image, as FillBar does.
    MonoBehaviour* Sprite(SceneAuthoring& scene, GameObject& object, const char* shape, VezozEngine::Color color, int64_t type)
    {
        MonoBehaviour* image = scene.Graphic(object, UIScript("Image"));
        scene.fields.SetObject(image, "m_Sprite", GeneratedArt::FindSprite(scene.build(), shape));
        scene.fields.SetEnum(image, "m_Type", type);
        scene.fields.SetColor(image, "m_Color", color);
        // A clear image only catches taps (the office behind the main
        // screen, the overlay while the flow works): its renderer leaves out
        // a mesh that is transparent all over, which would cost a pass over
        // its whole rectangle and change no pixel. Raycasts still find it.
        if (color.a <= 0.0f)
            object.QueryComponent<UI::CanvasRenderer>()->SetCullTransparentMesh(true);
        return image;
    }

    // The size goes into both size fields, so the two agree from the start. Callers keep the
    // returned component when another script has to point at it, as TextInput does with its label
    // and placeholder.
    MonoBehaviour* Text(SceneAuthoring& scene, GameObject& object, const char* text, float size, VezozEngine::Color color,
                        int64_t alignment)
    {
        MonoBehaviour* mesh = scene.Graphic(object, TextMeshScript("MTX_CanvasText"));
        scene.fields.SetText(mesh, "text", text);
        scene.fields.SetObject(mesh, "fontAsset", DefaultFontAsset(scene.build()));
        scene.fields.SetNumber(mesh, "fontSize", size);
        scene.fields.SetNumber(mesh, "baseFontSize", size);
        scene.fields.SetColor(mesh, "color", color);
        // One number holds both directions: 513, 514 and 516 share 512 for the middle and add 1, 2
        // or 4 for left, centre or right.
        scene.fields.SetNumber(mesh, "alignment", alignment);
        scene.fields.SetBool(mesh, "alignmentMigrated", true);
        return mesh;
    }

    namespace
    {
        // The common tree of Button and TapArea, which differ only in caption and face colour. The
        // label is made even for an empty caption, so both have the same parts and the same
        // ButtonWidget on the root.
        GameObject* CaptionedButton(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* caption,
                                    VezozEngine::Color face)
        {
            GameObject* root = Face(scene, parent, layout, name, face);
            GameObject* label = scene.UIObject("Text", root, RectLayout::Stretch(8.0f, 4.0f, 8.0f, 4.0f));
            Text(scene, *label, caption, 28.0f, kText);
            scene.Script(*root, GameScript("ButtonWidget"));
            return root;
        }
    }

    GameObject* Button(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* caption)
    {
        return CaptionedButton(scene, parent, layout, name, caption, kFace);
    }

    GameObject* TapArea(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        // The alpha of exactly 0 is what makes Sprite turn on the culling of the clear mesh; even
        // a slight alpha would have the whole rectangle drawn.
        return CaptionedButton(scene, parent, layout, name, "", VezozEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    }

    GameObject* Switch(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = Face(scene, parent, layout, name, kTrack);
        GameObject* box = scene.UIObject("Box", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(8.0f, 0.0f), Vector2f(32.0f, 32.0f)));
        Sprite(scene, *box, "RoundedRect", kText, kImageSliced);
        // A child of the box, so it moves with it; insets of 4 on each side of the 32 by 32 box
        // leave the mark 24 by 24.
        GameObject* check = scene.UIObject("Check", box, RectLayout::Stretch(4.0f, 4.0f, 4.0f, 4.0f));
        MonoBehaviour* mark = Sprite(scene, *check, "CheckMark", kAccent);
        // The inset of 52 clears the box, whose offset and width make 8 + 32 = 40.
        GameObject* label = scene.UIObject("Text", root, RectLayout::Stretch(52.0f, 0.0f, 8.0f, 0.0f));
        Text(scene, *label, "Sound", 24.0f, kText, kAlignLeftMiddle);
        MonoBehaviour* widget = scene.Script(*root, GameScript("SwitchButtonWidget"));
        // This field takes the mark's image component, while Option's selectionMarker takes the
        // marker's whole object. Swapping the two kinds of reference would not fit the scripts'
        // fields.
        scene.fields.SetObject(widget, "checkMark", mark);
        return root;
    }

    GameObject* Option(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* text)
    {
        GameObject* root = Face(scene, parent, layout, name, kTrack);
        GameObject* marker = scene.UIObject("Marker", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(12.0f, 0.0f), Vector2f(24.0f, 24.0f)));
        Sprite(scene, *marker, "Circle", kAccent);
        // The marker's offset and width make 12 + 24 = 36, so the caption starts 8 further on.
        GameObject* label = scene.UIObject("Text", root, RectLayout::Stretch(44.0f, 0.0f, 8.0f, 0.0f));
        Text(scene, *label, text, 24.0f, kText, kAlignLeftMiddle);
        MonoBehaviour* widget = scene.Script(*root, GameScript("SelectableButtonWidget"));
        scene.fields.SetObject(widget, "selectionMarker", marker);
        return root;
    }

    GameObject* RadioRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        // The root has no script of its own; what can be selected lies in the three options below
        // it.
        GameObject* root = scene.UIObject(name, parent, layout);
        // Both arrays run in step with the loop, so another option needs an entry in each, a new
        // loop limit and a new divisor for the anchors.
        const char* const texts[] = {"Slow", "Normal", "Fast"};
        const char* const names[] = {"Option 1", "Option 2", "Option 3"};
        for (int i = 0; i < 3; ++i)
        {
            RectLayout third = RectLayout::Stretch();
            // The anchors cut the row into thirds that follow its width: the middle option (i = 1)
            // runs from 1/3 to 2/3. The divisor is a float because whole-number division would
            // give 0 for the first two edges.
            third.anchorMin = Vector2f(i / 3.0f, 0.0f);
            third.anchorMax = Vector2f((i + 1) / 3.0f, 1.0f);
            // Each option is 8 narrower than its third, which leaves gaps between them: in a row
            // 480 wide, 160 - 8 = 152.
            third.sizeDelta = Vector2f(-8.0f, 0.0f);
            Option(scene, root, third, names[i], texts[i]);
        }
        return root;
    }

    MonoBehaviour* PlainSlider(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, double highest,
                               VezozEngine::Color colour, VezozEngine::Color track)
    {
        GameObject* slider = scene.UIObject(name, parent, layout);
        // The track is made before the handle, so the handle is drawn over it.
        Sprite(scene, *scene.UIObject("Background", slider, RectLayout::Stretch(0.0f, 8.0f, 0.0f, 8.0f)), "BarFill", track, kImageSliced);
        // This is the rect's height only if the layout does not stretch vertically; with stretched
        // anchors sizeDelta is a difference from the parent's size. Callers must give a fixed
        // height.
        const float handleWidth = layout.sizeDelta.y;
        // Half a handle is taken off each end, so the round handle never sticks out: for a rect of
        // 300 by 40 its centre travels from 20 to 280.
        GameObject* area = scene.UIObject("Handle Slide Area", slider, RectLayout::Stretch(handleWidth / 2.0f, 0.0f, handleWidth / 2.0f, 0.0f));
        RectLayout handleLayout;
        // Both horizontal anchors at 0 put the handle at the low end, which agrees with the value
        // of 0 set below. The slider moves it by these anchors, while the vertical ones keep it as
        // high as the area.
        handleLayout.anchorMin = Vector2f(0.0f, 0.0f);
        handleLayout.anchorMax = Vector2f(0.0f, 1.0f);
        handleLayout.sizeDelta = Vector2f(handleWidth, 0.0f);
        GameObject* handle = scene.UIObject("Handle", area, handleLayout);
        MonoBehaviour* handleImage = Sprite(scene, *handle, "Circle", colour);
        MonoBehaviour* control = scene.Script(*slider, UIScript("Slider"));
        scene.fields.SetObject(control, "m_TargetGraphic", handleImage);
        scene.fields.SetObject(control, "m_HandleRect", handle->QueryComponent<UI::RectTransform>());
        scene.fields.SetNumber(control, "m_MinValue", 0);
        scene.fields.SetNumber(control, "m_MaxValue", highest);
        scene.fields.SetNumber(control, "m_Value", 0);
        return control;
    }

    GameObject* TextInput(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, const char* hint, MonoBehaviour** hintOut)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        MonoBehaviour* background = Sprite(scene, *root, "RoundedRect", kTrack, kImageSliced);
        GameObject* area = scene.UIObject("Text Area", root, RectLayout::Stretch(12.0f, 4.0f, 12.0f, 4.0f));
        // Clips whatever lies under the area, so text longer than the field does not run out over
        // its edges.
        scene.Script(*area, UIScript("RectMask2D"));
        GameObject* hintObject = scene.UIObject("Placeholder", area, RectLayout::Stretch());
        MonoBehaviour* hintText = Text(scene, *hintObject, hint, 24.0f, kHint, kAlignLeftMiddle);
        // The caller may leave this out; the prefab table below does, through the default null.
        if (hintOut != nullptr)
            *hintOut = hintText;
        // Fills the same area as the placeholder, with the same size and alignment, so typed text
        // appears just where the hint stood.
        GameObject* shown = scene.UIObject("Text", area, RectLayout::Stretch());
        MonoBehaviour* label = Text(scene, *shown, "", 24.0f, kText, kAlignLeftMiddle);
        MonoBehaviour* field = scene.Script(*root, TextMeshScript("MTX_TextInputField"));
        scene.fields.SetObject(field, "m_TargetGraphic", background);
        scene.fields.SetObject(field, "viewport", area->QueryComponent<UI::RectTransform>());
        scene.fields.SetObject(field, "label", label);
        scene.fields.SetObject(field, "placeholder", hintText);
        // Matches the size of 24 given to both texts above; change all three together.
        scene.fields.SetNumber(field, "globalFontSize", 24);
        MonoBehaviour* widget = scene.Script(*root, GameScript("TextInputWidget"));
        scene.fields.SetNumber(widget, "kind", 0);
        return root;
    }

    GameObject* FillBar(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        // A canvas group's alpha covers everything below it, so the whole bar can be faded as one.
        scene.Native<UI::CanvasGroup>(*root);
        GameObject* fill = scene.UIObject("Fill", root, RectLayout::Stretch());
        MonoBehaviour* fillImage = Sprite(scene, *fill, "BarFill", kFace, kImageFilled);
        scene.fields.SetEnum(fillImage, "m_FillMethod", kHorizontal);
        // The glow's amount and the "60%" of the caption repeat this value, so the bar agrees with
        // its text as authored.
        scene.fields.SetNumber(fillImage, "m_FillAmount", 0.6);
        GameObject* track = scene.UIObject("Track", root, RectLayout::Stretch());
        Sprite(scene, *track, "BarFill", VezozEngine::Color(kTrack.r, kTrack.g, kTrack.b, 0.5f), kImageSliced);
        GameObject* glow = scene.UIObject("Glow", root, RectLayout::Stretch(0.0f, 0.0f, 0.0f, 0.0f));
        MonoBehaviour* glowImage = Sprite(scene, *glow, "BarFill", VezozEngine::Color(kAccent.r, kAccent.g, kAccent.b, 0.35f), kImageFilled);
        scene.fields.SetEnum(glowImage, "m_FillMethod", kHorizontal);
        scene.fields.SetNumber(glowImage, "m_FillAmount", 0.6);
        GameObject* label = scene.UIObject("Text", root, RectLayout::Stretch());
        Text(scene, *label, "Design 60%", 20.0f, kText);
        MonoBehaviour* widget = scene.Script(*root, GameScript("FillBar"));
        scene.fields.SetObject(widget, "secondFill", glowImage);
        return root;
    }

    GameObject* Label(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name)
    {
        GameObject* root = scene.UIObject(name, parent, layout);
        GameObject* icon = scene.UIObject("Icon", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(28.0f, 28.0f)));
        Sprite(scene, *icon, "Arrow", kAccent);
        // The icon is 28 wide at the left edge, so 36 leaves 8 between it and the text.
        GameObject* text = scene.UIObject("Text", root, RectLayout::Stretch(36.0f, 0.0f, 0.0f, 0.0f));
        Text(scene, *text, "Week 3", 24.0f, kText, kAlignLeftMiddle);
        MonoBehaviour* widget = scene.Script(*root, GameScript("LabelWidget"));
        scene.fields.SetObject(widget, "extra", icon);
        return root;
    }

    // Each row gets an authoring of its own, which receives the error text to report through. An
    // empty table succeeds.
    bool PlanPrefabs(Build& build, std::span<const PrefabRow> rows, std::string& error)
    {
        for (const PrefabRow& row : rows)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, row.path, error);
            // No parent makes the tree's top object the prefab's root.
            row.make(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), row.size), row.name);
            // Makers return no failure themselves, so the authoring's state is asked once the tree
            // is done.
            if (!prefab.ok())
                return false;
        }
        return true;
    }

    bool PlanWidgetPrefabs(Build& build, std::string& error)
    {
        // Button and TextInput take more parameters than the row's function pointer allows, and
        // default arguments do not carry through a pointer, so captureless lambdas supply them.
        // The other makers fit the signature as they are.
        const PrefabRow rows[] = {
            {kButtonPath, [](SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name) { return Button(scene, parent, layout, name); },
             "Button", Vector2f(200.0f, 56.0f)},
            {kSwitchPath, &Switch, "Switch", Vector2f(200.0f, 48.0f)},
            {kRadioRowPath, &RadioRow, "Radio Row", Vector2f(480.0f, 48.0f)},
            {kTextInputPath, [](SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name) { return TextInput(scene, parent, layout, name); },
             "Text Input", Vector2f(320.0f, 48.0f)},
            {kFillBarPath, &FillBar, "Fill Bar", Vector2f(320.0f, 32.0f)},
            {kLabelPath, &Label, "Info Label", Vector2f(200.0f, 32.0f)},
        };
        if (!PlanPrefabs(build, rows, error))
            return false;
        // Each with the values its constructor gives.
        SceneAuthoring components = SceneAuthoring::Prefab(build, kFrameworkComponentsPath, error);
        GameObject* root = components.Object("Framework Components");
        // The class name also names the child, so each component can be found by the name of its
        // type.
        for (const char* className : {"CanvasGroupFader", "EffectItem", "EffectPlayer", "EmptyMarker", "LocalizedUiText", "SceneStartup"})
            components.Script(*components.Object(className, root), GameScript(className));
        return components.ok();
    }
}
