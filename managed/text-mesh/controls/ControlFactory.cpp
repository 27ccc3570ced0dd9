/*
 * Assembles UI controls whose labels are rich text. The UI package's DefaultControls supplies
 * plain objects and ready frames; the builders here add text components, colours and the
 * references between the parts. Each text goes through AddText, which creates the class chosen by
 * SetTextClass or else the canvas text, so that choice has to be made before a builder runs. Apart
 * from that one shared setting, the builders keep no state between calls.
 */
#include "managed/text-mesh/controls/ControlFactory.h"

#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/TextDropdown.h"
#include "managed/text-mesh/controls/TextInputField.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Utility/DefaultControls.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using UI::DefaultControls;

        // The UI package's builders take the same sprites under their names.
        DefaultControls::Resources AsPackageSprites(const MTX_ControlSprites& s)
        {
            // Filled by position, and all seven members are sprite references, so a changed order
            // in either struct would still compile and put sprites on the wrong parts.
            return {s.standardSprite, s.backgroundSprite, s.inputFieldSprite, s.extraSprite, s.checkmarkSprite, s.arrowSprite, s.maskSprite};
        }

        mrt::Ref<RectTransform> RectOf(const mrt::Ref<GameObject>& go) { return mrt::As<RectTransform>(go->get_transform()); }

        // Anchored to the parent's corners, inset by the offsets.
        void StretchInside(const mrt::Ref<GameObject>& go, Vector2 offsetMin, Vector2 offsetMax)
        {
            const mrt::Ref<RectTransform> rect = RectOf(go);
            rect->set_anchorMin(Vector2(0.0f, 0.0f));
            rect->set_anchorMax(Vector2(1.0f, 1.0f));
            rect->set_sizeDelta(Vector2(0.0f, 0.0f));
            // With the anchors on the parent's corners, the offsets are the margins. They are set
            // last because they determine the size and position, which a later sizeDelta would
            // overwrite. Offsets (10, 6) and (-10, -7) in a 160 by 30 parent leave 140 by 17.
            rect->set_offsetMin(offsetMin);
            rect->set_offsetMax(offsetMax);
        }

        // Returns a reference to the one stored class, so SetTextClass assigns through it and
        // AddText reads it. It starts as null, which stands for the canvas text.
        mrt::Ref<mrt::Type>& TextClass()
        {
            static mrt::Ref<mrt::Type> s_TextClass;
            return s_TextClass;
        }
    }

    mrt::Ref<GameObject> MTX_ControlFactory::MakeRootObject(const char* name, Vector2 size) { return DefaultControls::CreateUIElementRoot(name, size); }

    mrt::Ref<GameObject> MTX_ControlFactory::MakeChildObject(const char* name, const mrt::Ref<GameObject>& parent)
    {
        return DefaultControls::CreateUIObject(name, parent);
    }

    void MTX_ControlFactory::AttachToParent(const mrt::Ref<GameObject>& child, const mrt::Ref<GameObject>& parent)
    {
        DefaultControls::SetParentAndLayer(child, parent);
    }

    void MTX_ControlFactory::ApplyLayerToTree(const mrt::Ref<GameObject>& object, int32_t layer) { DefaultControls::SetLayerRecursively(object, layer); }

    // Sets just colour and size; alignment, wrapping and the text itself are left to each builder.
    void MTX_ControlFactory::ApplyTextDefaults(const mrt::Ref<MTX_TextBase>& text)
    {
        text->set_Color(labelTextColor);
        text->set_FontSize(kTextSize);
    }

    void MTX_ControlFactory::ApplyTransitionColours(const mrt::Ref<UI::Selectable>& selectable)
    {
        // The block is edited as a local copy and takes effect only through set_colors at the end.
        // Starting from the current block keeps the normal colour and the other settings it holds.
        UI::ColorBlock colors = selectable->get_colors();
        colors.set_highlightedColor(Color(0.882f, 0.882f, 0.882f, 1.0f));
        colors.set_pressedColor(Color(0.698f, 0.698f, 0.698f, 1.0f));
        colors.set_disabledColor(Color(0.521f, 0.521f, 0.521f, 1.0f));
        selectable->set_colors(colors);
    }

    // Applies to texts added from now on, in every builder, until it is set again; existing texts
    // keep their class.
    void MTX_ControlFactory::SetTextClass(const mrt::Ref<mrt::Type>& textClass) { TextClass() = textClass; }

    mrt::Ref<MTX_TextBase> MTX_ControlFactory::AddText(const mrt::Ref<GameObject>& object)
    {
        // The canvas text unless a test named another text class.
        const mrt::Ref<mrt::Type> textClass = TextClass() ? TextClass() : mrt::TypeOf<MTX_CanvasText>::Get()->GetTypeObject();
        // The component is created from a runtime type, so the named class has to derive from
        // MTX_TextBase, whose interface the builders use straight away.
        return mrt::As<MTX_TextBase>(object->AddComponent(textClass));
    }

    // The UI package builds the whole scrollbar, which contains no text; only the transition
    // colours are adjusted here.
    mrt::Ref<GameObject> MTX_ControlFactory::BuildScrollbar(const MTX_ControlSprites& resources)
    {
        const mrt::Ref<GameObject> root = DefaultControls::CreateScrollbar(AsPackageSprites(resources));
        ApplyTransitionColours(root->GetComponent<UI::Scrollbar>());
        return root;
    }

    // Builds root, then text area, then placeholder and text side by side. The root carries the
    // background and the field component, the text area is the clipped viewport, and the two texts
    // fill it.
    mrt::Ref<GameObject> MTX_ControlFactory::BuildInputField(const MTX_ControlSprites& resources)
    {
        const mrt::Ref<GameObject> root = MakeRootObject(kInputFieldName, tallControlSize);
        const mrt::Ref<GameObject> textArea = MakeChildObject(kTextAreaName, root);
        // The placeholder is created before the text and so comes earlier among the siblings,
        // which puts it beneath the text in drawing order.
        const mrt::Ref<GameObject> placeholderObject = MakeChildObject(kPlaceholderName, textArea);
        const mrt::Ref<GameObject> textObject = MakeChildObject(kTextName, textArea);

        const mrt::Ref<UI::Image> background = root->AddComponent<UI::Image>();
        background->set_sprite(resources.inputFieldSprite);
        background->set_type(UI::Image::Type::Sliced);
        background->set_color(controlColor);

        // The mask sits on the text area and not on the root, so long text is cut at the inner
        // margins while the background keeps its full size.
        textArea->AddComponent<UI::RectMask2D>();
        StretchInside(textArea, Vector2(10.0f, 6.0f), Vector2(-10.0f, -7.0f));

        const mrt::Ref<MTX_TextBase> text = AddText(textObject);
        text->set_Text(mrt::String::Empty());
        text->set_Wrap(false);
        text->set_PadExtra(true);
        text->set_TagsEnabled(true);
        ApplyTextDefaults(text);

        const mrt::Ref<MTX_TextBase> placeholder = AddText(placeholderObject);
        placeholder->set_Text(mrt::Str(kPlaceholderText));
        placeholder->set_FontSize(kTextSize);
        placeholder->set_StyleBits(StyleItalic);
        placeholder->set_Wrap(false);
        placeholder->set_PadExtra(true);
        // Derived from the text's colour, so ApplyTextDefaults(text) must have run already. The
        // alpha of 1 becomes 0.5 and the other channels stay the same.
        Color placeholderColor = text->get_Color();
        placeholderColor.a *= 0.5f;
        placeholder->set_Color(placeholderColor);

        for (const mrt::Ref<GameObject>& go : {placeholderObject, textObject})
            StretchInside(go, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));

        // The field is added once its parts exist, then given its viewport, label and placeholder.
        const mrt::Ref<MTX_TextInputField> field = root->AddComponent<MTX_TextInputField>();
        ApplyTransitionColours(field);
        field->set_Viewport(RectOf(textArea));
        field->set_Label(text);
        field->set_Placeholder(placeholder);
        // No font is set in this builder, so this is the one the new text component already has.
        field->set_GlobalFont(text->get_FontAsset());
        return root;
    }

    // The UI package's frame supplies the objects, images and scrollbar; the text components and
    // the dropdown component that ties them together are added here.
    mrt::Ref<GameObject> MTX_ControlFactory::BuildDropdown(const MTX_ControlSprites& resources)
    {
        const DefaultControls::DropdownFrame frame = DefaultControls::CreateDropdownFrame(AsPackageSprites(resources));
        ApplyTransitionColours(frame.scrollbar);

        const mrt::Ref<MTX_TextBase> itemLabel = AddText(frame.itemLabel);
        ApplyTextDefaults(itemLabel);
        itemLabel->set_Alignment(kLabelAlignment);
        // Sample text for the item row, the same as the first option.
        itemLabel->set_Text(mrt::Str(kOptionTexts[0]));

        const mrt::Ref<MTX_TextBase> label = AddText(frame.label);
        ApplyTextDefaults(label);
        label->set_Alignment(kLabelAlignment);

        const mrt::Ref<MTX_TextDropdown> dropdown = frame.root->AddComponent<MTX_TextDropdown>();
        // The background is the graphic that the transition colours tint.
        dropdown->set_targetGraphic(frame.background);
        ApplyTransitionColours(dropdown);
        dropdown->set_template(mrt::As<RectTransform>(frame.templateObject->get_transform()));
        dropdown->set_captionText(label);
        dropdown->set_itemText(itemLabel);
        const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> texts = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (const char* option : kOptionTexts)
            texts->Add(mrt::Str(option));
        // The options are appended after the caption and item texts are assigned, so the dropdown
        // already knows its labels when its list changes.
        dropdown->AppendOptions(texts);

        // The template is a model for the opened list and must not show in the closed control. It
        // is switched off last, when all the wiring is done.
        frame.templateObject->SetActive(false);
        return frame.root;
    }
}
