/*
 * Builds ready-made UI controls as small object trees, with components attached, sprites taken
 * from the caller's Resources and rects laid out by fixed numbers. Each Create function makes a
 * parentless root, hangs named children under it, adds graphics, wires the control component to
 * them and returns the root for the caller to place. Children take their layer from the parent, so
 * a subtree is moved with SetParentAndLayer. In the rects, sizeDelta is the size beyond the span
 * of the anchors: zero on a stretched rect fills the parent and a negative value insets it.
 */
#include "managed/ui/Utility/DefaultControls.h"

#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Text.h"

namespace VezozEngine::UI
{
    namespace
    {
        using N = DefaultControls::Names;

        // Works only once a RectTransform has been added to the object, which the two creation
        // helpers below do first.
        mrt::Ref<RectTransform> RectOf(const mrt::Ref<GameObject>& go) { return mrt::As<RectTransform>(go->get_transform()); }

        // Ties the corners to the parent's corners but leaves size and position alone, so callers
        // set sizeDelta or the offsets to fix the margins.
        void Stretch(const mrt::Ref<RectTransform>& rect)
        {
            rect->set_anchorMin(Vector2(0.0f, 0.0f));
            rect->set_anchorMax(Vector2(1.0f, 1.0f));
        }

        // With sliced false the image keeps its default type, as the slider's round knob does.
        // Slicing keeps a sprite's borders undistorted when the rect is resized.
        mrt::Ref<Image> AddImage(const mrt::Ref<GameObject>& go, const mrt::Ref<Sprite>& sprite, bool sliced, Color color)
        {
            const mrt::Ref<Image> image = go->AddComponent<Image>();
            image->set_sprite(sprite);
            if (sliced)
                image->set_type(Image::Type::Sliced);
            image->set_color(color);
            return image;
        }
    }

    // The result has no parent and stays on its default layer until the caller attaches it.
    mrt::Ref<GameObject> DefaultControls::CreateUIElementRoot(const char* name, Vector2 size)
    {
        const mrt::Ref<GameObject> root = GameObject::New(mrt::Str(name));
        // Adding a RectTransform replaces the plain transform, so it comes before anything that
        // asks for the object's transform.
        root->AddComponent<RectTransform>()->set_sizeDelta(size);
        return root;
    }

    // With a null parent the object is still created, but as a root.
    mrt::Ref<GameObject> DefaultControls::CreateUIObject(const char* name, const mrt::Ref<GameObject>& parent)
    {
        const mrt::Ref<GameObject> go = GameObject::New(mrt::Str(name));
        go->AddComponent<RectTransform>();
        SetParentAndLayer(go, parent);
        return go;
    }

    void DefaultControls::SetParentAndLayer(const mrt::Ref<GameObject>& child, const mrt::Ref<GameObject>& parent)
    {
        if (!Object::op_Implicit(parent))
            return;
        // Passing false keeps the local values instead of the world position, so the child's
        // layout is read relative to its new parent.
        child->get_transform()->SetParent(parent->get_transform(), false);
        // Recursive because the child may already have its own subtree, as the scrollbars attached
        // below do.
        SetLayerRecursively(child, parent->get_layer());
    }

    // Walks the tree depth first, setting the object before its children, inactive ones included.
    void DefaultControls::SetLayerRecursively(const mrt::Ref<GameObject>& go, int32_t layer)
    {
        go->set_layer(layer);
        const mrt::Ref<Transform> t = go->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            SetLayerRecursively(t->GetChild(i)->get_gameObject(), layer);
    }

    // Sets the colour before the font; callers that derive another colour from this text, such as
    // the input field, must do so after this call.
    void DefaultControls::SetDefaultTextValues(const mrt::Ref<Text>& text)
    {
        text->set_color(s_TextColor);
        text->AssignDefaultFont();
    }

    // The greys are built but not applied: the created selectables keep the
    // default colour block.
    void DefaultControls::SetDefaultColorTransitionValues(const mrt::Ref<Selectable>& selectable)
    {
        ColorBlock colors = selectable->get_colors();
        colors.set_highlightedColor(Color(0.882f, 0.882f, 0.882f));
        colors.set_pressedColor(Color(0.698f, 0.698f, 0.698f));
        colors.set_disabledColor(Color(0.521f, 0.521f, 0.521f));
    }

    mrt::Ref<GameObject> DefaultControls::CreatePanel(const Resources& resources)
    {
        const mrt::Ref<GameObject> panel = CreateUIElementRoot(N::kPanel, s_ThickElementSize);
        const mrt::Ref<RectTransform> rect = RectOf(panel);
        // The size given to the root is dropped here: with stretched anchors and a zero sizeDelta,
        // the panel covers whatever parent it is given.
        Stretch(rect);
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        rect->set_sizeDelta(Vector2(0.0f, 0.0f));
        AddImage(panel, resources.background, true, s_PanelColor);
        return panel;
    }

    mrt::Ref<GameObject> DefaultControls::CreateButton(const Resources& resources)
    {
        const mrt::Ref<GameObject> button = CreateUIElementRoot(N::kButton, s_ThickElementSize);
        // Built by hand, in the same steps as CreateUIObject: object, rect, then parent and layer.
        const mrt::Ref<GameObject> label = GameObject::New(mrt::Str(N::kText));
        label->AddComponent<RectTransform>();
        SetParentAndLayer(label, button);

        AddImage(button, resources.standard, true, s_DefaultSelectableColor);
        // The button is added after its image, so a graphic is already on the object when the
        // control is created.
        SetDefaultColorTransitionValues(button->AddComponent<Button>());

        const mrt::Ref<Text> text = label->AddComponent<Text>();
        text->set_text(mrt::Str(N::kButton));
        text->set_alignment(TextAnchor::MiddleCenter);
        SetDefaultTextValues(text);

        const mrt::Ref<RectTransform> labelRect = RectOf(label);
        // The label fills the button, and its middle-centre alignment then puts the caption in the
        // middle at any button size.
        Stretch(labelRect);
        labelRect->set_sizeDelta(Vector2(0.0f, 0.0f));
        return button;
    }

    // The resources go unused, since a text needs a font and no sprite.
    mrt::Ref<GameObject> DefaultControls::CreateText(const Resources&)
    {
        const mrt::Ref<GameObject> go = CreateUIElementRoot(N::kText, s_ThickElementSize);
        const mrt::Ref<Text> text = go->AddComponent<Text>();
        text->set_text(mrt::Str(kTextControlText));
        SetDefaultTextValues(text);
        return go;
    }

    // The image starts without a sprite, to be assigned by the caller.
    mrt::Ref<GameObject> DefaultControls::CreateImage(const Resources&)
    {
        const mrt::Ref<GameObject> go = CreateUIElementRoot(N::kImage, s_ImageElementSize);
        go->AddComponent<Image>();
        return go;
    }

    mrt::Ref<GameObject> DefaultControls::CreateRawImage(const Resources&)
    {
        const mrt::Ref<GameObject> go = CreateUIElementRoot(N::kRawImage, s_ImageElementSize);
        go->AddComponent<RawImage>();
        return go;
    }

    // Fill and handle each sit in an area of their own, so the slider can move them by their
    // anchors while the areas hold the margins.
    mrt::Ref<GameObject> DefaultControls::CreateSlider(const Resources& resources)
    {
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kSlider, s_ThinElementSize);
        const mrt::Ref<GameObject> background = CreateUIObject(N::kBackground, root);
        const mrt::Ref<GameObject> fillArea = CreateUIObject(N::kFillArea, root);
        const mrt::Ref<GameObject> fill = CreateUIObject(N::kFill, fillArea);
        const mrt::Ref<GameObject> handleArea = CreateUIObject(N::kHandleSlideArea, root);
        const mrt::Ref<GameObject> handle = CreateUIObject(N::kHandle, handleArea);

        AddImage(background, resources.background, true, s_DefaultSelectableColor);
        const mrt::Ref<RectTransform> backgroundRect = RectOf(background);
        // The bar takes the middle half of the height: 10 units on a root 20 high.
        backgroundRect->set_anchorMin(Vector2(0.0f, 0.25f));
        backgroundRect->set_anchorMax(Vector2(1.0f, 0.75f));
        backgroundRect->set_sizeDelta(Vector2(0.0f, 0.0f));

        const mrt::Ref<RectTransform> fillAreaRect = RectOf(fillArea);
        fillAreaRect->set_anchorMin(Vector2(0.0f, 0.25f));
        fillAreaRect->set_anchorMax(Vector2(1.0f, 0.75f));
        // On a root 160 wide with centred pivots, the area is 140 wide and, shifted by -5, runs
        // from 5 to 145. The uneven margins are made up for by the extra width of the fill.
        fillAreaRect->set_anchoredPosition(Vector2(-5.0f, 0.0f));
        fillAreaRect->set_sizeDelta(Vector2(-20.0f, 0.0f));

        AddImage(fill, resources.standard, true, s_DefaultSelectableColor);
        const mrt::Ref<RectTransform> fillRect = RectOf(fill);
        // Adds 5 units on each side of the anchors. At full value the fill ends at 145 + 5 = 150,
        // and at zero it ends at 5 + 5 = 10, in both cases under the centre of the handle.
        fillRect->set_sizeDelta(Vector2(10.0f, 0.0f));

        const mrt::Ref<RectTransform> handleAreaRect = RectOf(handleArea);
        // Insets the area by 10 units at each end, half the handle's width. On a root 160 wide the
        // handle's centre travels from 10 to 150, so its edges never leave the root.
        handleAreaRect->set_sizeDelta(Vector2(-20.0f, 0.0f));
        Stretch(handleAreaRect);

        const mrt::Ref<Image> handleImage = AddImage(handle, resources.knob, false, s_DefaultSelectableColor);
        const mrt::Ref<RectTransform> handleRect = RectOf(handle);
        // The width is fixed, while zero height follows the span of the vertical anchors.
        handleRect->set_sizeDelta(Vector2(20.0f, 0.0f));

        const mrt::Ref<Slider> slider = root->AddComponent<Slider>();
        // The rects tell the slider what to move; the target graphic is what it tints on hover and
        // press.
        slider->set_fillRect(fillRect);
        slider->set_handleRect(handleRect);
        slider->set_targetGraphic(handleImage);
        slider->set_direction(Slider::Direction::LeftToRight);
        SetDefaultColorTransitionValues(slider);
        return root;
    }

    // Also used as a part by the dropdown and the scroll view, which rename the result, attach it
    // and change its rect.
    mrt::Ref<GameObject> DefaultControls::CreateScrollbar(const Resources& resources)
    {
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kScrollbar, s_ThinElementSize);
        const mrt::Ref<GameObject> slidingArea = CreateUIObject(N::kSlidingArea, root);
        const mrt::Ref<GameObject> handle = CreateUIObject(N::kHandle, slidingArea);

        AddImage(root, resources.background, true, s_DefaultSelectableColor);
        const mrt::Ref<Image> handleImage = AddImage(handle, resources.standard, true, s_DefaultSelectableColor);

        const mrt::Ref<RectTransform> slidingAreaRect = RectOf(slidingArea);
        // The area is 20 units smaller than the bar each way and the handle adds the 20 back. On a
        // 160 by 20 bar the area is 140 by 0, and a handle spanning all of it measures 160 by 20.
        // A very short handle still keeps 20 units.
        slidingAreaRect->set_sizeDelta(Vector2(-20.0f, -20.0f));
        Stretch(slidingAreaRect);
        const mrt::Ref<RectTransform> handleRect = RectOf(handle);
        handleRect->set_sizeDelta(Vector2(20.0f, 20.0f));

        const mrt::Ref<Scrollbar> scrollbar = root->AddComponent<Scrollbar>();
        scrollbar->set_handleRect(handleRect);
        scrollbar->set_targetGraphic(handleImage);
        SetDefaultColorTransitionValues(scrollbar);
        return root;
    }

    mrt::Ref<GameObject> DefaultControls::CreateToggle(const Resources& resources)
    {
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kToggle, s_ThinElementSize);
        const mrt::Ref<GameObject> background = CreateUIObject(N::kBackground, root);
        // The checkmark is a child of the box, so it moves with it.
        const mrt::Ref<GameObject> checkmark = CreateUIObject(N::kCheckmark, background);
        const mrt::Ref<GameObject> label = CreateUIObject(N::kLabel, root);

        const mrt::Ref<Toggle> toggle = root->AddComponent<Toggle>();
        toggle->set_isOn(true);
        const mrt::Ref<Image> backgroundImage = AddImage(background, resources.standard, true, s_DefaultSelectableColor);
        const mrt::Ref<Image> checkmarkImage = checkmark->AddComponent<Image>();
        checkmarkImage->set_sprite(resources.checkmark);
        const mrt::Ref<Text> labelText = label->AddComponent<Text>();
        labelText->set_text(mrt::Str(N::kToggle));
        SetDefaultTextValues(labelText);

        // Two different roles: this graphic appears and disappears with the on state, while the
        // target graphic is tinted as the pointer interacts.
        toggle->graphic = checkmarkImage;
        toggle->set_targetGraphic(backgroundImage);
        SetDefaultColorTransitionValues(toggle);

        const mrt::Ref<RectTransform> backgroundRect = RectOf(background);
        // Pinned to the upper left corner. With its centre at (10, -10) and a size of 20, the box
        // touches the root's top and left edges.
        backgroundRect->set_anchorMin(Vector2(0.0f, 1.0f));
        backgroundRect->set_anchorMax(Vector2(0.0f, 1.0f));
        backgroundRect->set_anchoredPosition(Vector2(10.0f, -10.0f));
        backgroundRect->set_sizeDelta(Vector2(20.0f, 20.0f));

        const mrt::Ref<RectTransform> checkmarkRect = RectOf(checkmark);
        // Centred in the box and equal to it in size.
        checkmarkRect->set_anchorMin(Vector2(0.5f, 0.5f));
        checkmarkRect->set_anchorMax(Vector2(0.5f, 0.5f));
        checkmarkRect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        checkmarkRect->set_sizeDelta(Vector2(20.0f, 20.0f));

        const mrt::Ref<RectTransform> labelRect = RectOf(label);
        Stretch(labelRect);
        // The label starts at 23, which leaves a gap of 3 after the 20 unit box. The other margins
        // are 1 below, 5 on the right and 2 above.
        labelRect->set_offsetMin(Vector2(23.0f, 1.0f));
        labelRect->set_offsetMax(Vector2(-5.0f, -2.0f));
        return root;
    }

    mrt::Ref<GameObject> DefaultControls::CreateInputField(const Resources& resources)
    {
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kInputField, s_ThickElementSize);
        const mrt::Ref<GameObject> placeholder = CreateUIObject(N::kPlaceholder, root);
        // Created after the placeholder, so as the later sibling the typed text is drawn on top.
        const mrt::Ref<GameObject> textGo = CreateUIObject(N::kText, root);

        AddImage(root, resources.inputField, true, s_DefaultSelectableColor);
        const mrt::Ref<InputField> inputField = root->AddComponent<InputField>();
        SetDefaultColorTransitionValues(inputField);

        const mrt::Ref<Text> text = textGo->AddComponent<Text>();
        text->set_text(mrt::String::Empty());
        // Typed markup has to appear as the characters entered, not be interpreted as styling.
        text->set_supportRichText(false);
        SetDefaultTextValues(text);

        const mrt::Ref<Text> placeholderText = placeholder->AddComponent<Text>();
        placeholderText->set_text(mrt::Str(kPlaceholderText));
        placeholderText->set_fontStyle(FontStyle::Italic);
        // Read after the default colour was applied to the typed text, so the placeholder has the
        // same hue at half the alpha.
        Color placeholderColor = text->get_color();
        placeholderColor.a *= 0.5f;
        placeholderText->set_color(placeholderColor);

        // Typed text and placeholder get identical rects, so the hint sits where typing will
        // begin.
        for (const mrt::Ref<GameObject>& go : {textGo, placeholder})
        {
            const mrt::Ref<RectTransform> rect = RectOf(go);
            Stretch(rect);
            rect->set_sizeDelta(Vector2(0.0f, 0.0f));
            // The offsets decide the final rect and replace the zero size set before them. Margins
            // of 6 below and 7 above leave 17 units of height on a root 30 high.
            rect->set_offsetMin(Vector2(10.0f, 6.0f));
            rect->set_offsetMax(Vector2(-10.0f, -7.0f));
        }

        // Handed over last, when both texts already have their content and style.
        inputField->set_textComponent(text);
        inputField->set_placeholder(placeholderText);
        return root;
    }

    // Builds everything in a dropdown except its text components and the dropdown control itself.
    // The label objects come back empty in the frame, for the caller to fill.
    DefaultControls::DropdownFrame DefaultControls::CreateDropdownFrame(const Resources& resources)
    {
        DropdownFrame frame;
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kDropdown, s_ThickElementSize);
        const mrt::Ref<GameObject> label = CreateUIObject(N::kLabel, root);
        const mrt::Ref<GameObject> arrow = CreateUIObject(N::kArrow, root);
        // The list template nests as template, viewport, content and item. The item is the pattern
        // for one option row.
        const mrt::Ref<GameObject> templateGo = CreateUIObject(N::kTemplate, root);
        const mrt::Ref<GameObject> viewport = CreateUIObject(N::kViewport, templateGo);
        const mrt::Ref<GameObject> content = CreateUIObject(N::kContent, viewport);
        const mrt::Ref<GameObject> item = CreateUIObject(N::kItem, content);
        const mrt::Ref<GameObject> itemBackground = CreateUIObject(N::kItemBackground, item);
        const mrt::Ref<GameObject> itemCheckmark = CreateUIObject(N::kItemCheckmark, item);
        const mrt::Ref<GameObject> itemLabel = CreateUIObject(N::kItemLabel, item);

        // Arrives as a separate root with its own children, so it is attached afterwards and its
        // whole subtree takes the template's layer.
        const mrt::Ref<GameObject> scrollbarGo = CreateScrollbar(resources);
        scrollbarGo->set_name(mrt::Str(N::kScrollbar));
        SetParentAndLayer(scrollbarGo, templateGo);
        const mrt::Ref<Scrollbar> scrollbar = scrollbarGo->GetComponent<Scrollbar>();
        // The true argument asks for the rect to be turned along with the direction, so the width
        // read below is the bar's thickness. The anchors are set afterwards, as the final word on
        // its placement.
        scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
        const mrt::Ref<RectTransform> scrollbarRect = RectOf(scrollbarGo);
        // Runs along the right edge at full height: the anchors span the height, so the zero in
        // sizeDelta adds nothing to it.
        scrollbarRect->set_anchorMin(Vector2(1.0f, 0.0f));
        scrollbarRect->set_anchorMax(Vector2(1.0f, 1.0f));
        scrollbarRect->set_pivot(Vector2(1.0f, 1.0f));
        scrollbarRect->set_sizeDelta(Vector2(scrollbarRect->get_sizeDelta().x, 0.0f));

        const mrt::Ref<Image> itemBackgroundImage = itemBackground->AddComponent<Image>();
        itemBackgroundImage->set_color(Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f));

        const mrt::Ref<Image> itemCheckmarkImage = itemCheckmark->AddComponent<Image>();
        itemCheckmarkImage->set_sprite(resources.checkmark);

        const mrt::Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
        // The row's background reacts to the pointer, and its checkmark marks the selected option.
        itemToggle->set_targetGraphic(itemBackgroundImage);
        itemToggle->graphic = itemCheckmarkImage;
        itemToggle->set_isOn(true);

        const mrt::Ref<Image> templateImage = templateGo->AddComponent<Image>();
        templateImage->set_sprite(resources.standard);
        templateImage->set_type(Image::Type::Sliced);
        const mrt::Ref<ScrollRect> templateScrollRect = templateGo->AddComponent<ScrollRect>();
        templateScrollRect->set_content(RectOf(content));
        templateScrollRect->set_viewport(RectOf(viewport));
        // Only vertical scrolling is allowed, and clamping stops the list at its ends instead of
        // letting it bounce.
        templateScrollRect->set_horizontal(false);
        templateScrollRect->set_movementType(ScrollRect::MovementType::Clamped);
        templateScrollRect->set_verticalScrollbar(scrollbar);
        // The bar disappears when the rows fit, and the viewport then takes over its space. The
        // spacing of -3 lets bar and viewport overlap slightly.
        templateScrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        templateScrollRect->set_verticalScrollbarSpacing(-3.0f);

        // The mask clips rows to the shape of the image added next, while the image itself stays
        // invisible.
        viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
        const mrt::Ref<Image> viewportImage = viewport->AddComponent<Image>();
        viewportImage->set_sprite(resources.mask);
        viewportImage->set_type(Image::Type::Sliced);

        arrow->AddComponent<Image>()->set_sprite(resources.dropdown);

        frame.background = AddImage(root, resources.standard, true, s_DefaultSelectableColor);

        const mrt::Ref<RectTransform> labelRect = RectOf(label);
        Stretch(labelRect);
        labelRect->set_offsetMin(Vector2(10.0f, 6.0f));
        // The right margin of 25 leaves room for the arrow, whose rect reaches from 25 to 5 units
        // inside the right edge.
        labelRect->set_offsetMax(Vector2(-25.0f, -7.0f));

        const mrt::Ref<RectTransform> arrowRect = RectOf(arrow);
        arrowRect->set_anchorMin(Vector2(1.0f, 0.5f));
        arrowRect->set_anchorMax(Vector2(1.0f, 0.5f));
        arrowRect->set_sizeDelta(Vector2(20.0f, 20.0f));
        // A centre 15 units inside the right edge and a width of 20 put the arrow between 25 and 5
        // units from that edge.
        arrowRect->set_anchoredPosition(Vector2(-15.0f, 0.0f));

        const mrt::Ref<RectTransform> templateRect = RectOf(templateGo);
        // Anchored to the root's bottom edge with the pivot at its own top, so the list hangs
        // below the control. The offset of 2 lifts it to overlap the root slightly, and the list
        // is 150 high.
        templateRect->set_anchorMin(Vector2(0.0f, 0.0f));
        templateRect->set_anchorMax(Vector2(1.0f, 0.0f));
        templateRect->set_pivot(Vector2(0.5f, 1.0f));
        templateRect->set_anchoredPosition(Vector2(0.0f, 2.0f));
        templateRect->set_sizeDelta(Vector2(0.0f, 150.0f));

        const mrt::Ref<RectTransform> viewportRect = RectOf(viewport);
        Stretch(viewportRect);
        // Leaves an 18 unit strip for the scrollbar. With the pivot at the upper left, the whole
        // strip is on the right.
        viewportRect->set_sizeDelta(Vector2(-18.0f, 0.0f));
        viewportRect->set_pivot(Vector2(0.0f, 1.0f));

        const mrt::Ref<RectTransform> contentRect = RectOf(content);
        // Held to the top of the viewport, so added height grows downwards. At 28 high around a
        // centred row of 20, it leaves 4 units above and below.
        contentRect->set_anchorMin(Vector2(0.0f, 1.0f));
        contentRect->set_anchorMax(Vector2(1.0f, 1.0f));
        contentRect->set_pivot(Vector2(0.5f, 1.0f));
        contentRect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        contentRect->set_sizeDelta(Vector2(0.0f, 28.0f));

        const mrt::Ref<RectTransform> itemRect = RectOf(item);
        itemRect->set_anchorMin(Vector2(0.0f, 0.5f));
        itemRect->set_anchorMax(Vector2(1.0f, 0.5f));
        itemRect->set_sizeDelta(Vector2(0.0f, 20.0f));

        const mrt::Ref<RectTransform> itemBackgroundRect = RectOf(itemBackground);
        Stretch(itemBackgroundRect);
        itemBackgroundRect->set_sizeDelta(Vector2(0.0f, 0.0f));

        const mrt::Ref<RectTransform> itemCheckmarkRect = RectOf(itemCheckmark);
        itemCheckmarkRect->set_anchorMin(Vector2(0.0f, 0.5f));
        itemCheckmarkRect->set_anchorMax(Vector2(0.0f, 0.5f));
        itemCheckmarkRect->set_sizeDelta(Vector2(20.0f, 20.0f));
        // The checkmark covers the first 20 units of the row, which is where the item label's left
        // offset begins.
        itemCheckmarkRect->set_anchoredPosition(Vector2(10.0f, 0.0f));

        const mrt::Ref<RectTransform> itemLabelRect = RectOf(itemLabel);
        Stretch(itemLabelRect);
        itemLabelRect->set_offsetMin(Vector2(20.0f, 1.0f));
        itemLabelRect->set_offsetMax(Vector2(-10.0f, -2.0f));

        // The caller gets only the objects it still has to complete or connect; the rest is
        // reachable through the hierarchy.
        frame.root = root;
        frame.label = label;
        frame.templateObject = templateGo;
        frame.itemLabel = itemLabel;
        frame.scrollbar = scrollbar;
        return frame;
    }

    // Completes the shared frame with text components, the control and three sample options.
    mrt::Ref<GameObject> DefaultControls::CreateDropdown(const Resources& resources)
    {
        const DropdownFrame frame = CreateDropdownFrame(resources);

        const mrt::Ref<Text> itemLabelText = frame.itemLabel->AddComponent<Text>();
        SetDefaultTextValues(itemLabelText);
        itemLabelText->set_alignment(TextAnchor::MiddleLeft);

        const mrt::Ref<Text> labelText = frame.label->AddComponent<Text>();
        SetDefaultTextValues(labelText);
        labelText->set_alignment(TextAnchor::MiddleLeft);

        const mrt::Ref<Dropdown> dropdown = frame.root->AddComponent<Dropdown>();
        dropdown->set_targetGraphic(frame.background);
        SetDefaultColorTransitionValues(dropdown);
        dropdown->set_template(RectOf(frame.templateObject));
        // The caption shows the current choice on the closed control, while the item text is the
        // pattern copied for each row.
        dropdown->set_captionText(labelText);
        dropdown->set_itemText(itemLabelText);

        itemLabelText->set_text(mrt::Str(kOptionA));
        const mrt::Ref<Dropdown::OptionList> options = dropdown->get_options();
        // The options go straight into the list, past the dropdown's own methods, so the caption
        // has to be refreshed by hand afterwards.
        options->Add(mrt::New<Dropdown::OptionData>(mrt::Str(kOptionA)));
        options->Add(mrt::New<Dropdown::OptionData>(mrt::Str(kOptionB)));
        options->Add(mrt::New<Dropdown::OptionData>(mrt::Str(kOptionC)));
        dropdown->RefreshShownValue();

        // Hidden last, once all of its parts are wired. It serves as a pattern for the opened list
        // and must not show while the dropdown is closed.
        frame.templateObject->SetActive(false);
        return frame.root;
    }

    mrt::Ref<GameObject> DefaultControls::CreateScrollView(const Resources& resources)
    {
        const mrt::Ref<GameObject> root = CreateUIElementRoot(N::kScrollView, Vector2(200.0f, 200.0f));
        const mrt::Ref<GameObject> viewport = CreateUIObject(N::kViewport, root);
        const mrt::Ref<GameObject> content = CreateUIObject(N::kContent, viewport);

        // Each call builds an independent scrollbar, which is then renamed so the two can be told
        // apart in the hierarchy.
        const mrt::Ref<GameObject> horizontal = CreateScrollbar(resources);
        horizontal->set_name(mrt::Str(N::kScrollbarHorizontal));
        SetParentAndLayer(horizontal, root);
        const mrt::Ref<RectTransform> horizontalRect = RectOf(horizontal);
        horizontalRect->set_anchorMin(Vector2(0.0f, 0.0f));
        horizontalRect->set_anchorMax(Vector2(1.0f, 0.0f));
        horizontalRect->set_pivot(Vector2(0.0f, 0.0f));
        // Keeps the bar's thickness and drops its length, which now comes from the anchors along
        // the bottom edge.
        horizontalRect->set_sizeDelta(Vector2(0.0f, horizontalRect->get_sizeDelta().y));

        const mrt::Ref<GameObject> vertical = CreateScrollbar(resources);
        vertical->set_name(mrt::Str(N::kScrollbarVertical));
        SetParentAndLayer(vertical, root);
        // Turned before the rect is adjusted, because the line that keeps the thickness reads the
        // width of a vertical bar.
        vertical->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
        const mrt::Ref<RectTransform> verticalRect = RectOf(vertical);
        verticalRect->set_anchorMin(Vector2(1.0f, 0.0f));
        verticalRect->set_anchorMax(Vector2(1.0f, 1.0f));
        verticalRect->set_pivot(Vector2(1.0f, 1.0f));
        verticalRect->set_sizeDelta(Vector2(verticalRect->get_sizeDelta().x, 0.0f));

        const mrt::Ref<RectTransform> viewportRect = RectOf(viewport);
        Stretch(viewportRect);
        viewportRect->set_sizeDelta(Vector2(0.0f, 0.0f));
        // Keeps the upper left corner in place when the viewport is resized to make room for a
        // bar.
        viewportRect->set_pivot(Vector2(0.0f, 1.0f));

        const mrt::Ref<RectTransform> contentRect = RectOf(content);
        contentRect->set_anchorMin(Vector2(0.0f, 1.0f));
        contentRect->set_anchorMax(Vector2(1.0f, 1.0f));
        // As wide as the viewport and 300 high. The root is 200 high, so about 100 units are out
        // of view and there is something to scroll from the start.
        contentRect->set_sizeDelta(Vector2(0.0f, 300.0f));
        contentRect->set_pivot(Vector2(0.0f, 1.0f));

        const mrt::Ref<ScrollRect> scrollRect = root->AddComponent<ScrollRect>();
        scrollRect->set_content(contentRect);
        scrollRect->set_viewport(viewportRect);
        // Looks the components up on the roots, since CreateScrollbar returns the object and not
        // the control.
        scrollRect->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
        scrollRect->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
        // Each bar hides on its own when the content fits in its direction, and the viewport grows
        // into the freed strip.
        scrollRect->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        scrollRect->set_horizontalScrollbarSpacing(-3.0f);
        scrollRect->set_verticalScrollbarSpacing(-3.0f);

        AddImage(root, resources.background, true, s_PanelColor);

        // The viewport's image gives the mask its shape but is not drawn; the visible backdrop is
        // the panel-coloured image on the root.
        viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
        const mrt::Ref<Image> viewportImage = viewport->AddComponent<Image>();
        viewportImage->set_sprite(resources.mask);
        viewportImage->set_type(Image::Type::Sliced);
        return root;
    }
}
