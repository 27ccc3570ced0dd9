/*
 * Puts texts, fills, colours and icons on prefab parts and scales an object while it is pressed.
 * Where a widget has an Awake, it looks the parts up once and the setters work on the kept
 * references. Some label and rect lookups are repeated on first use, so those setters also work
 * before Awake; the icons and the canvas group have no such fallback. A missing part is either
 * skipped or, through Required, raised as a null-reference error.
 */
#include "game/foundation/ui/DisplayWidgets.h"

#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VezozEngine::TextMesh::MTX_TextBase;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Turns an absent part into the managed null-reference error instead of a native crash.
        // The result is a plain reference, meant for immediate use while the widget's own Ref
        // keeps the part alive.
        template<class T>
        T& Required(const mrt::Ref<T>& part)
        {
            if (!part)
                mrt::ThrowNullReference();
            return *part;
        }
    }

    // FillBar

    void FillBar::Awake()
    {
        fill = WidgetParts::InSelfOrChildren<VUI::Image>(this);
        label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        rect = get_CachedRectTransform();
        // Taken from the bar's own object only; a group on a child does not count for the alpha
        // methods.
        canvasGroup = get_gameObject()->GetComponent<VE::CanvasGroup>();
    }

    // Lets the bar be positioned before Awake has run.
    mrt::Ref<VE::RectTransform> FillBar::GetRect()
    {
        if (!rect)
            rect = get_CachedRectTransform();
        return rect;
    }

    // Both alpha methods throw before Awake or when the object has no canvas group.
    float FillBar::GetAlpha() { return Required(canvasGroup).get_alpha(); }
    void FillBar::SetAlpha(float alpha) { Required(canvasGroup).set_alpha(alpha); }

    // Overwrites the images' whole colour, alpha included; the fade of SetAlpha is separate, as it
    // sits on the canvas group.
    void FillBar::SetColor(float r, float g, float b, float a)
    {
        const VE::Color color(r, g, b, a);
        if (fill)
            fill->set_color(color);
        if (secondFill)
            secondFill->set_color(color);
    }

    float FillBar::GetFillAmount()
    {
        if (fill)
            return fill->get_fillAmount();
        if (secondFill)
            return secondFill->get_fillAmount();
        return 0.0f;
    }

    // The amount is handed on as given, with no range check here. Writing both images is what lets
    // GetFillAmount read just one of them.
    void FillBar::SetFillAmount(float amount)
    {
        if (fill)
            fill->set_fillAmount(amount);
        if (secondFill)
            secondFill->set_fillAmount(amount);
    }

    void FillBar::SetAnchoredPosition(float x, float y) { GetRect()->set_anchoredPosition(VE::Vector2(x, y)); }

    void FillBar::SetText(const mrt::Ref<mrt::String>& text)
    {
        // There is no lookup on first use here: before Awake, or on a bar without a label, the
        // text is dropped silently.
        if (label)
            RtlTextSetter::SetCanvasText(label, text);
    }

    void FillBar::Bind(mrt::ClassBuilder<FillBar>& c)
    {
        // The other parts are found in Awake; this one is registered because it has to be set from
        // outside.
        c.Field("secondFill", &FillBar::secondFill);
        c.Method("Awake", &FillBar::Awake);
        c.Method("SetFillAmount", &FillBar::SetFillAmount, {"amount"});
        c.Method("GetFillAmount", &FillBar::GetFillAmount);
    }

    // TextIconWidget

    void TextIconWidget::Awake()
    {
        label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        iconImage = WidgetParts::InSelfOrChildren<VUI::Image>(this);
        iconVector = WidgetParts::InSelfOrChildren<VectorImage>(this);
    }

    void TextIconWidget::SetText(const mrt::Ref<mrt::String>& text)
    {
        // Covers a text set before Awake. If the search finds nothing, the setter below is called
        // with a null label.
        if (!label)
            label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        RtlTextSetter::SetCanvasText(label, text);
    }

    // Needs Awake to have found a vector image; otherwise it throws.
    void TextIconWidget::SetVectorIcon(const mrt::Ref<VE::Sprite>& sprite) { Required(iconVector).set_sprite(sprite); }

    // Switches the whole object, text and icon together.
    void TextIconWidget::SetActive(bool active) { get_CachedGameObject()->SetActive(active); }

    void TextIconWidget::Bind(mrt::ClassBuilder<TextIconWidget>& c)
    {
        c.Method("Awake", &TextIconWidget::Awake);
        c.Method("SetText", &TextIconWidget::SetText, {"text"});
    }

    // LabelWidget

    void LabelWidget::Awake()
    {
        label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        rect = get_CachedRectTransform();
        iconImage = WidgetParts::InChildren<VUI::Image>(this);
        iconVector = WidgetParts::InChildren<VectorImage>(this);
    }

    // Only a found label is kept: while there is none, each call searches again and may return
    // null.
    mrt::Ref<MTX_TextBase> LabelWidget::GetLabel()
    {
        if (!label)
            label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        return label;
    }

    void LabelWidget::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(GetLabel(), text); }

    // Works before Awake thanks to GetLabel, but throws when the prefab has no label.
    VE::Color LabelWidget::GetTextColor() { return Required(GetLabel()).get_color(); }

    void LabelWidget::SetTextColor(float r, float g, float b, float a) { Required(GetLabel()).set_color(VE::Color(r, g, b, a)); }

    // Changes the sprite alone and leaves the enabled flag as it is, so an image switched off by
    // HideIcons is not switched on here.
    void LabelWidget::SetIconSprite(const mrt::Ref<VE::Sprite>& sprite) { Required(iconImage).set_sprite(sprite); }

    void LabelWidget::SetVectorIcon(const mrt::Ref<VE::Sprite>& sprite) { Required(iconVector).set_sprite(sprite); }

    // Disables the drawing components and leaves their objects active. Either icon may be missing;
    // before Awake both are, and the call does nothing.
    void LabelWidget::HideIcons()
    {
        if (iconVector)
            iconVector->set_enabled(false);
        if (iconImage)
            iconImage->set_enabled(false);
    }

    void LabelWidget::SetAnchoredPosition(float x, float y)
    {
        if (!rect)
            rect = get_CachedRectTransform();
        rect->set_anchoredPosition(VE::Vector2(x, y));
    }

    void LabelWidget::Bind(mrt::ClassBuilder<LabelWidget>& c)
    {
        c.Field("extra", &LabelWidget::extra);
        c.Method("Awake", &LabelWidget::Awake);
        c.Method("SetText", &LabelWidget::SetText, {"text"});
    }

    // PressScaleEffect

    void PressScaleEffect::Start() { target = get_transform(); }

    // Read at every press, so a scale changed between two presses is the one given back.
    void PressScaleEffect::CaptureRestScale() { restScale = Required(target).get_localScale(); }

    // Computed from the kept rest scale, not the current one, so calling it twice does not shrink
    // twice: a rest scale of 2.0 gives 1.7 each time with the default factor.
    void PressScaleEffect::ApplyPressedScale() { Required(target).set_localScale(restScale * pressedFactor); }

    void PressScaleEffect::ApplyRestScale() { Required(target).set_localScale(restScale); }

    void PressScaleEffect::OnPointerDown(const mrt::Ref<VUI::PointerEventData>&)
    {
        // Must come before the shrinking: from 1.0 the press keeps 1.0 and shows 0.85. In the
        // opposite order 0.85 would be kept, and the release would leave the object small.
        CaptureRestScale();
        ApplyPressedScale();
    }

    void PressScaleEffect::OnPointerUp(const mrt::Ref<VUI::PointerEventData>&) { ApplyRestScale(); }

    void PressScaleEffect::Bind(mrt::ClassBuilder<PressScaleEffect>& c)
    {
        c.Field("unused", &PressScaleEffect::unused);
        // A value set here before Start is replaced there by the object's own transform.
        c.Field("target", &PressScaleEffect::target);
        c.Field("pressedFactor", &PressScaleEffect::pressedFactor);
        c.Field("restScale", &PressScaleEffect::restScale);
        c.Method("Start", &PressScaleEffect::Start);
    }

    void TagBadge::SetText(const mrt::Ref<mrt::String>& text)
    {
        // This badge has no Awake: a label set through the field is used as it is, and the search
        // runs only when there is none.
        if (!label)
            label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        RtlTextSetter::SetCanvasText(label, text);
    }

    void TagBadge::Bind(mrt::ClassBuilder<TagBadge>& c)
    {
        c.Field("label", &TagBadge::label);
        // Never searched for, so it stays null unless set from outside.
        c.Field("graphic", &TagBadge::graphic);
    }

    void RegisterDisplayWidgetClasses(mrt::Assembly& a)
    {
        a.Register<FillBar>("Game", "FillBar");
        a.Register<TextIconWidget>("Game", "TextIconWidget");
        a.Register<LabelWidget>("Game", "LabelWidget");
        a.Register<TagBadge>("Game", "TagBadge");
        // The event system finds its press and release handlers by type.
        a.Register<PressScaleEffect>("Game", "PressScaleEffect");
        // Registered along with the widgets whose icon lookups ask for this type.
        a.Register<VectorImage>("Game", "VectorImage");
    }
}
