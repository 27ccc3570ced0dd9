#include "managed/text-mesh/controls/ControlFactory.h"

#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/TextDropdown.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Selectable.h"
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
            return {s.standardSprite, s.backgroundSprite, s.inputFieldSprite, s.extraSprite, s.checkmarkSprite, s.arrowSprite, s.maskSprite};
        }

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

    void MTX_ControlFactory::ApplyTextDefaults(const mrt::Ref<MTX_TextBase>& text)
    {
        text->set_Color(labelTextColor);
        text->set_FontSize(kTextSize);
    }

    void MTX_ControlFactory::ApplyTransitionColours(const mrt::Ref<UI::Selectable>& selectable)
    {
        UI::ColorBlock colors = selectable->get_colors();
        colors.set_highlightedColor(Color(0.882f, 0.882f, 0.882f, 1.0f));
        colors.set_pressedColor(Color(0.698f, 0.698f, 0.698f, 1.0f));
        colors.set_disabledColor(Color(0.521f, 0.521f, 0.521f, 1.0f));
        selectable->set_colors(colors);
    }

    void MTX_ControlFactory::SetTextClass(const mrt::Ref<mrt::Type>& textClass) { TextClass() = textClass; }

    mrt::Ref<MTX_TextBase> MTX_ControlFactory::AddText(const mrt::Ref<GameObject>& object)
    {
        return mrt::As<MTX_TextBase>(object->AddComponent(TextClass()));
    }

    mrt::Ref<GameObject> MTX_ControlFactory::BuildScrollbar(const MTX_ControlSprites& resources)
    {
        const mrt::Ref<GameObject> root = DefaultControls::CreateScrollbar(AsPackageSprites(resources));
        ApplyTransitionColours(root->GetComponent<UI::Scrollbar>());
        return root;
    }

    mrt::Ref<GameObject> MTX_ControlFactory::BuildDropdown(const MTX_ControlSprites& resources)
    {
        const DefaultControls::DropdownFrame frame = DefaultControls::CreateDropdownFrame(AsPackageSprites(resources));
        ApplyTransitionColours(frame.scrollbar);

        const mrt::Ref<MTX_TextBase> itemLabel = AddText(frame.itemLabel);
        ApplyTextDefaults(itemLabel);
        itemLabel->set_Alignment(kLabelAlignment);
        itemLabel->set_Text(mrt::Str(kOptionTexts[0]));

        const mrt::Ref<MTX_TextBase> label = AddText(frame.label);
        ApplyTextDefaults(label);
        label->set_Alignment(kLabelAlignment);

        const mrt::Ref<MTX_TextDropdown> dropdown = frame.root->AddComponent<MTX_TextDropdown>();
        dropdown->set_targetGraphic(frame.background);
        ApplyTransitionColours(dropdown);
        dropdown->set_template(mrt::As<RectTransform>(frame.templateObject->get_transform()));
        dropdown->set_captionText(label);
        dropdown->set_itemText(itemLabel);
        const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> texts = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (const char* option : kOptionTexts)
            texts->Add(mrt::Str(option));
        dropdown->AppendOptions(texts);

        frame.templateObject->SetActive(false);
        return frame.root;
    }
}
